/*
 * A drag inside the application is run from an event filter on qApp, without Qt's own drag and
 * drop. BeginDrag arms the controller, MouseMoved starts the drag once the threshold is reached
 * and tells targets of enter, move and leave, and MouseReleased drops or ends it. Finish takes the
 * filter off and resets the state, whichever way the drag ends. The end callback gets true only
 * after a drop handler was called.
 */
#include "editor/windows/dragcontroller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>

// The post routine deletes the controller when the application object is destroyed. The pointer is
// reset too, so a later call would build a new one.
TDragController& TDragController::Instance() {
    static TDragController* controller = nullptr;
    if (!controller) {
        controller = new TDragController;
        qAddPostRoutine([] {
            delete controller;
            controller = nullptr;
        });
    }
    return *controller;
}

void TDragController::AddTargetKind(TDropTargetKind kind) {
    // Pointers into the list are held only while a drag runs.
    if (FArmed) Cancel();
    // The newest kind goes to the front, so it wins over older kinds that take the same widget.
    FKinds.insert(FKinds.begin(), std::move(kind));
}

// A drag still armed is cancelled first, and its callback gets false, even when source is null and
// no new drag follows. Until the threshold is reached, the press counts as a possible click.
void TDragController::BeginDrag(QWidget* source, QPoint globalPress, int threshold,
                                std::function<void(bool dropped)> onEnd) {
    if (FArmed) Cancel();
    if (!source) return;
    FSourceWidget = source;
    FSource = source;
    FPress = globalPress;
    FThreshold = threshold;
    FArmed = true;
    FDragging = false;
    FTarget = nullptr;
    FTargetKind = nullptr;
    FAccepted = false;
    FOnEnd = std::move(onEnd);
    qApp->installEventFilter(this);
}

// The search climbs from the widget under the point through its parents, so a child inside a
// target finds that target. It stops after the first window, so a dialog does not pass the drag to
// the window that is its parent.
QWidget* TDragController::TargetAt(QPoint global, const TDropTargetKind*& kind) const {
    for (QWidget* control = QApplication::widgetAt(global); control;
         control = control->parentWidget()) {
        for (const TDropTargetKind& candidate : FKinds)
            if (candidate.Takes(control)) {
                kind = &candidate;
                return control;
            }
        if (control->isWindow()) break;
    }
    kind = nullptr;
    return nullptr;
}

void TDragController::MouseMoved(QPoint global) {
    if (!FArmed) return;
    if (!FDragging) {
        QPoint moved = global - FPress;
        // One axis is enough to start: with a threshold of 5, a move by (4, -4) is still a click,
        // while (5, 0) starts the drag.
        if (std::abs(moved.x()) < FThreshold && std::abs(moved.y()) < FThreshold) return;
        if (!FSourceWidget) {
            Cancel();
            return;
        }
        FDragging = true;
        FSourceWidget->grabMouse();
    }
    const TDropTargetKind* kind = nullptr;
    QWidget* target = TargetAt(global, kind);
    // The old target hears Leave before the new one hears Enter. FTargetKind still belongs to the
    // old target here, so this has to come before both members are replaced.
    if (FTarget && target != FTarget)
        FTargetKind->Over(FTarget, FSource, FTarget->mapFromGlobal(global), TDragStep::Leave);
    TDragStep step = target == FTarget ? TDragStep::Move : TDragStep::Enter;
    FTarget = target;
    FTargetKind = kind;
    // Without a target, kind is null; the test of target keeps it from being used.
    FAccepted = target && kind->Over(target, FSource, target->mapFromGlobal(global), step);
    if (FSourceWidget)
        FSourceWidget->setCursor(FAccepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void TDragController::MouseReleased(QPoint global) {
    if (!FArmed) return;
    if (!FDragging) {
        Finish(false);
        return;
    }
    // The drop goes where the last move was accepted, and only there.
    MouseMoved(global);
    // The handler, source and callback are copied out because Finish clears the members. The
    // QPointer turns null if the target widget is destroyed before the drop.
    QPointer<QWidget> target = FAccepted ? FTarget : nullptr;
    auto drop = target ? FTargetKind->Drop : nullptr;
    QObject* source = FSource;
    auto onEnd = std::move(FOnEnd);
    // Emptying FOnEnd keeps Finish from reporting false; the callback runs once, after the drop,
    // with the real result.
    FOnEnd = nullptr;
    // A drop may ask the user (the name of a new device) in a dialog of its
    // own: the drag is over before it, so that the mouse grab and this
    // filter leave the dialog's clicks alone.
    Finish(false);
    bool dropped = target && drop;
    if (dropped) drop(target, source, target->mapFromGlobal(global));
    if (onEnd) onEnd(dropped);
}

void TDragController::Cancel() {
    if (FArmed) Finish(false);
}

void TDragController::Finish(bool dropped) {
    qApp->removeEventFilter(this);
    if (FSourceWidget) {
        if (FDragging) FSourceWidget->releaseMouse();
        FSourceWidget->unsetCursor();
    }
    FArmed = false;
    FDragging = false;
    FSourceWidget = nullptr;
    FSource = nullptr;
    FTarget = nullptr;
    FTargetKind = nullptr;
    FAccepted = false;
    // The callback is taken out and called last, when the state is already reset, so it may begin
    // another drag.
    auto onEnd = std::move(FOnEnd);
    FOnEnd = nullptr;
    if (onEnd) onEnd(dropped);
}

bool TDragController::eventFilter(QObject* watched, QEvent* event) {
    // Qt also sends mouse events to the window object behind a widget; counting only widgets keeps
    // one event from being handled twice.
    if (!watched->isWidgetType()) return false;
    switch (event->type()) {
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!(mouse->buttons() & Qt::LeftButton)) {
                // The button went up where the controller could not see it.
                if (FDragging) MouseReleased(mouse->globalPosition().toPoint());
                else Cancel();
                return false;
            }
            MouseMoved(mouse->globalPosition().toPoint());
            // A running drag keeps the moves from the controls below it.
            return FDragging;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            // MouseReleased resets FDragging, so it is read first. The release of a mere click
            // goes on to the control; that of a drag is swallowed.
            bool dragging = FDragging;
            MouseReleased(mouse->globalPosition().toPoint());
            return dragging;
        }
        case QEvent::KeyPress:
            if (FDragging && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                Cancel();
                return true;
            }
            return false;
        default:
            return false;
    }
}
