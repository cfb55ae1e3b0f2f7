/*
 * Shows either an SVG picture stretched to the control or a bitmap at its own size, and passes
 * mouse and drag events to the handlers set on it. SetPicture and SetImage each drop what the
 * other set, so one of the two is shown at a time. The mouse and drag methods add the control's
 * position to the point before handing it on.
 */
#include "editor/windows/eventimage.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

#include "qtcanvas/qtcanvas.h"

TEventImage::TEventImage(QWidget* parent) : QWidget(parent) {
    // Pictures lie over a white diagram: what the SVG leaves open shows it.
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
}

void TEventImage::SetPicture(const TCanvasPicture* picture) {
    // Asking for the picture already shown repaints nothing. The bitmap is checked too: after
    // SetImage FPicture is nullptr, and SetPicture(nullptr) still has to clear the bitmap.
    if (picture == FPicture && FImage.isNull()) return;
    FPicture = picture;
    FImage = QImage();
    update();
}

void TEventImage::SetImage(const QImage& image) {
    FPicture = nullptr;
    FImage = image;
    update();
}

void TEventImage::DragOver(QObject* source, int x, int y, TDragState state, bool& accept) {
    accept = false;
    // With the control at (100, 40) in its parent, the point (5, 6) goes out as (105, 46).
    if (OnDrOver) OnDrOver(*this, source, x + this->x(), y + this->y(), state, accept);
}

void TEventImage::DragDrop(QObject* source, int x, int y) {
    if (OnDrDrop) OnDrDrop(*this, source, x + this->x(), y + this->y());
}

void TEventImage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (!FImage.isNull()) {
        painter.drawImage(0, 0, FImage);
    } else if (auto* svg = dynamic_cast<const TSvgPicture*>(FPicture)) {
        svg->Renderer().render(&painter, QRectF(rect()));
        // Multiplied, the page's white leaves the picture as it is and its
        // black captions come out black over the picture's fill and edges.
        if (FUnderlay) {
            painter.setCompositionMode(QPainter::CompositionMode_Multiply);
            painter.drawImage(event->rect(), *FUnderlay, event->rect().translated(pos()));
        }
    }
}

void TEventImage::mousePressEvent(QMouseEvent* event) {
    QPoint at = event->position().toPoint() + pos();
    if (OnMsDown) OnMsDown(*this, event->button(), event->modifiers(), false, at.x(), at.y());
}

// Qt sends this in place of the second press, so OnMsDown hears a double click as two calls, the
// second with doubleClick true.
void TEventImage::mouseDoubleClickEvent(QMouseEvent* event) {
    QPoint at = event->position().toPoint() + pos();
    if (OnMsDown) OnMsDown(*this, event->button(), event->modifiers(), true, at.x(), at.y());
}

void TEventImage::mouseMoveEvent(QMouseEvent* event) {
    QPoint at = event->position().toPoint() + pos();
    if (OnMsMove) OnMsMove(*this, event->modifiers(), at.x(), at.y());
}

void TEventImage::mouseReleaseEvent(QMouseEvent* event) {
    QPoint at = event->position().toPoint() + pos();
    if (OnMsUp) OnMsUp(*this, event->button(), event->modifiers(), false, at.x(), at.y());
}

void TEventImage::contextMenuEvent(QContextMenuEvent* event) {
    if (!OnPopup) {
        event->ignore();
        return;
    }
    event->accept();
    OnPopup(*this);
}
