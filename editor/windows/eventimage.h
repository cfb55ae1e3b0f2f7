// The picture control of block pictures and text region views: it shows a
// picture and hands its mouse and drag events on with the point moved into
// its parent's coordinates, so that a press on a picture reads like a press
// on whatever lies under it. An event nobody listens to is swallowed.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

class TCanvasPicture;

// Where a drag stands when it passes over a control.
enum class TDragState { Enter, Leave, Move };

class TEventImage : public QWidget {
    Q_OBJECT
  public:
    explicit TEventImage(QWidget* parent = nullptr);

    // Points are in the parent's pixels; shift carries the keys held.
    using TMouseHandler = std::function<void(TEventImage& sender, Qt::MouseButton button,
                                             Qt::KeyboardModifiers shift, bool doubleClick,
                                             int x, int y)>;
    using TMoveHandler =
        std::function<void(TEventImage& sender, Qt::KeyboardModifiers shift, int x, int y)>;
    // source: the control the drag began on.
    using TDragOverHandler = std::function<void(TEventImage& sender, QObject* source, int x,
                                                int y, TDragState state, bool& accept)>;
    using TDragDropHandler =
        std::function<void(TEventImage& sender, QObject* source, int x, int y)>;

    TMouseHandler OnMsDown;
    TMoveHandler OnMsMove;
    TMouseHandler OnMsUp;
    TDragOverHandler OnDrOver;
    TDragDropHandler OnDrDrop;
    // A right click on a picture with a menu of its own opens that menu;
    // without one the click is its parent's.
    std::function<void(TEventImage& sender)> OnPopup;

    // A picture scaled into the control (not owned; nullptr shows nothing),
    // or a bitmap drawn at its own size.
    void SetPicture(const TCanvasPicture* picture);
    const TCanvasPicture* GetPicture() const { return FPicture; }
    void SetImage(const QImage& image);
    const QImage& GetImage() const { return FImage; }
    // The page the control lies on (the parent's pixels; not owned, nullptr
    // for none): what is drawn dark on it under the control, the captions a
    // block draws over its picture's place, shows over the picture.
    void SetUnderlay(const QImage* page) { FUnderlay = page; }

    // What a drag controller calls while a drag passes over or ends on this
    // control; the point is in the control's own pixels. accept stays false
    // when nobody listens.
    void DragOver(QObject* source, int x, int y, TDragState state, bool& accept);
    void DragDrop(QObject* source, int x, int y);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    const TCanvasPicture* FPicture = nullptr;
    QImage FImage;
    const QImage* FUnderlay = nullptr;
};
