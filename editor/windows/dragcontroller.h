// Drag and drop inside the editor, without the desktop's: a press on a
// source arms a drag, and once the mouse has moved far enough with the
// button held the source takes the mouse; every move then asks the control
// under the mouse whether it takes what is dragged, the release drops it
// there when it did, and the source hears of the end, dropped or not.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

// Where a drag stands when it passes over a control.
enum class TDragStep { Enter, Leave, Move };

// A kind of control that takes drops: which controls are of the kind, and
// what they say while a drag passes over them (whether they would take the
// drop) and when it is dropped on them. Points are in the control's pixels.
struct TDropTargetKind {
    std::function<bool(QWidget* control)> Takes;
    std::function<bool(QWidget* control, QObject* source, QPoint point, TDragStep step)> Over;
    std::function<void(QWidget* control, QObject* source, QPoint point)> Drop;
};

class TDragController : public QObject {
    Q_OBJECT
  public:
    // The one controller of the program.
    static TDragController& Instance();

    // Adds a kind of target; kinds added later are asked first.
    void AddTargetKind(TDropTargetKind kind);

    // Arms a drag of source from the global point: it starts once the
    // mouse moves threshold pixels or more along either axis with the
    // button held, and ends with the release; onEnd hears whether it was
    // dropped. A drag still armed or running is cancelled first.
    void BeginDrag(QWidget* source, QPoint globalPress, int threshold,
                   std::function<void(bool dropped)> onEnd = nullptr);
    bool IsArmed() const { return FArmed; }
    bool IsDragging() const { return FDragging; }
    QObject* GetSource() const { return FSource; }
    QWidget* GetSourceWidget() const { return FSourceWidget; }
    // Ends the drag without a drop.
    void Cancel();

    // What the mouse did, in global pixels (the controller's event filter
    // calls these; tests may too).
    void MouseMoved(QPoint global);
    void MouseReleased(QPoint global);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TDragController() = default;
    // The innermost control under the point that a target kind takes, with
    // that kind; nullptr when none.
    QWidget* TargetAt(QPoint global, const TDropTargetKind*& kind) const;
    void Finish(bool dropped);

    std::vector<TDropTargetKind> FKinds;
    QPointer<QWidget> FSourceWidget;
    QObject* FSource = nullptr;
    QPoint FPress;
    int FThreshold = 0;
    bool FArmed = false;
    bool FDragging = false;
    QPointer<QWidget> FTarget;
    const TDropTargetKind* FTargetKind = nullptr;
    bool FAccepted = false;
    std::function<void(bool)> FOnEnd;
};
