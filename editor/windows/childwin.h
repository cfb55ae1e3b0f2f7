// A diagram window inside the main window: one block of the project tree
// edited on a scaled drawing surface. The main window's commands tell
// diagram windows from other windows by this type.
//
// The surface is a retained bitmap that the paint box shows; the model draws
// into it through the canvas, and only exposes the window did not cause
// itself ask for a redraw. Block pictures and text regions are controls
// over the paint box. Mouse and drag events go to the gestures.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "drawing/image.h"
#include "editor/windows/eventimage.h"
#include "model/pictureloader.h"

class QAction;
class QMenu;
class QScrollArea;
class QTimer;
class TAlgoBlock;
class TDispersedMatrix;
class TMDIChild;
class TQtCanvas;
class TTextRegionView;
class TTextRegionViews;
struct TPictureSlot;
struct TSlotEvent;

// What the window's mouse and drags turn into: the gestures of the diagram
// (selecting, moving, lines, links, drops). Points are in the paint box's
// pixels. The window owns one for its whole life.
class TChildGestures {
  public:
    virtual ~TChildGestures() = default;
    virtual void MouseDown(Qt::MouseButton /*button*/, Qt::KeyboardModifiers /*shift*/,
                           bool /*doubleClick*/, int /*x*/, int /*y*/) {}
    virtual void MouseMove(Qt::KeyboardModifiers /*shift*/, int /*x*/, int /*y*/) {}
    virtual void MouseUp(Qt::MouseButton /*button*/, Qt::KeyboardModifiers /*shift*/, int /*x*/,
                         int /*y*/) {}
    // A right press, or (0, 0) to cancel a pending gesture; the window has
    // stored the point as its last right press already.
    virtual void RightPress(int /*x*/, int /*y*/) {}
    virtual void DragOver(QObject* /*source*/, int /*x*/, int /*y*/, TDragState /*state*/,
                          bool& accept) {
        accept = false;
    }
    virtual void DragDrop(QObject* /*source*/, int /*x*/, int /*y*/) {}
    // A left press on a text region's picture, in the window's client pixels.
    virtual void TextRegionMouseDown(TTextRegionView& /*view*/, int /*x*/, int /*y*/) {}
    // While a line section is dragged, exposes do not redraw.
    virtual bool IsDraggingSection() const { return false; }
    // The shown block is about to change or go: forget everything of it.
    virtual void BlockChanging() {}
    // The block clipboard: the popup block copied or cut, and a paste at
    // the last right press.
    virtual void Copy(bool /*cut*/) {}
    virtual bool CanPaste() const { return false; }
    virtual void Paste() {}
};

// The paint box: shows the retained surface and hands its mouse on.
class TPaintBox : public QWidget {
    Q_OBJECT
  public:
    explicit TPaintBox(TMDIChild& window, QWidget* parent);
    ~TPaintBox() override;

    // The retained picture, valid until the next drawing call.
    const QImage& GetBitmap();
    // The picture as last shown, without what is still to be drawn.
    const QImage& GetShownBitmap() const { return FBitmap; }
    // The canvas the model draws through; it keeps its pen, brush and font
    // over resizes.
    TCanvas* GetCanvas();
    // New size in pixels; the content goes (white).
    void Resize(int width, int height);
    // An empty (white) page, shown without asking for a redraw.
    void Clear();
    // What the last paint showed that the window's own drawing had not
    // asked for.
    int ForeignExposes() const { return FForeignExposes; }
    // The automatic context menu (the window's CommentPopup).
    void SetAutoPopup(bool on) { FAutoPopup = on; }
    bool GetAutoPopup() const { return FAutoPopup; }
    // The window shows rect itself: its paint asks for no redraw.
    void MarkOwn(const QRect& rect);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    class TCanvasProxy;
    friend class TCanvasProxy;
    // The model drew into rect: show it without asking for a redraw.
    void Drawn(const QRect& rect);

    TMDIChild& FWindow;
    QImage FBitmap;
    std::unique_ptr<TCanvasProxy> FCanvas;
    QRegion FOwnDirty;
    QRect FPendingDirty;
    int FForeignExposes = 0;
    bool FAutoPopup = true;
    // A left press that is no double click: its release is a click.
    bool FClickPending = false;
};

class TMDIChild : public QWidget {
    Q_OBJECT
  public:
    explicit TMDIChild(QWidget* parent = nullptr);
    ~TMDIChild() override;

    using TGesturesFactory = std::function<std::unique_ptr<TChildGestures>(TMDIChild&)>;
    // What every new window takes its gestures from; none leaves the mouse
    // without effect.
    static void SetGesturesFactory(TGesturesFactory factory);
    TChildGestures* GetGestures() const { return FGestures.get(); }
    void SetGestures(std::unique_ptr<TChildGestures> gestures);

    // Opens (or brings to the front) the window of a block in the main
    // window's workspace; the window that shows it.
    static TMDIChild* OpenBlock(TAlgoBlock* block);
    // Shows the block (nullptr: none).
    void SetBlock(TAlgoBlock* block);
    TAlgoBlock* GetBlock() const { return EBlock; }
    // The picture set: the device look (entries 0 and 1 of the picture
    // settings) or every other block's (2 and 3).
    void ChoosePictures(bool deviceLevel);
    void SetPictures(const TPictureHandle& head, const TPictureHandle& body,
                     const TPictureHandle& feet, const TPictureHandle& sHead,
                     const TPictureHandle& sBody, const TPictureHandle& sFeet);

    // Scale by factor (held within 10..300); the page keeps its size in
    // drawing units.
    void Zoom(float factor);
    int32_t GetScale() const { return EImage->GetScale(); }
    // Pixels per inch the workspace size is measured with.
    int32_t GetPixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int32_t ppi) { FPixelsPerInch = ppi; }
    void GetWorkspaceSizeMm(int32_t& width, int32_t& height) const;
    void SetWorkspaceSizeMm(int32_t width, int32_t height);

    // Cancels a pending gesture with (0, 0); a right press at a point in
    // the paint box's pixels otherwise.
    void RightPress(int32_t x, int32_t y);
    // The selected children and lines go, with the windows of every block
    // that goes.
    void DeleteSelected();
    // Reads the block again from its file, after asking when ask is set;
    // the block stays as it was when the file does not read.
    void Reload(bool ask);
    virtual void TranslateCaptions();
    void EraseDiagram();
    void RedrawDiagram();
    void DrawDiagramOn(TExtImage& surface);
    // After children were added or their pictures replaced.
    void HookChildren();
    // Asks for a redraw now, as an expose would.
    void Repaint();
    // The diagram as the window shows it: the surface with the block
    // pictures and the text regions over it.
    QImage Snapshot();

    // Form events.
    void FormShow();
    virtual void FormActivate();
    void FormDeactivate();
    void FormResize();
    // The model frees a block: a window of it closes, its pictures go.
    void BlockFreed(TAlgoBlock& block);
    // Closes the window (and its frame in the workspace, which frees it).
    void CloseWindow();

    // What the paint box, the block pictures and the text regions report.
    void ImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick,
                        int x, int y);
    void ImageMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void ImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // The context menu asked for at x, y in the paint box's pixels: after
    // the right press on X11, after the release elsewhere, or from the
    // keyboard (byMouse false). A block under the mouse shows its own menu
    // at the release, so only empty space, or the keyboard, gets the
    // diagram's menu; a right press that popped a menu itself gets none.
    void ImageContextMenu(int x, int y, bool byMouse);
    // A menu popped up over the diagram.
    void NoteMenuShown() { ++FMenusShown; }
    // A click on the diagram takes the keyboard focus (from a text region
    // being typed, which ends its editing).
    void ImageClick();
    // x, y in the paint box's pixels.
    void ImageDragOver(QObject* source, int x, int y, TDragState state, bool& accept);
    void ImageDragDrop(QObject* source, int x, int y);
    // Points in the window's client pixels, as the pictures report them.
    void BlockMouseDown(TAlgoBlock& block, const TSlotEvent& event);
    void BlockMouseMove(TAlgoBlock& block, const TSlotEvent& event);
    void BlockMouseUp(TAlgoBlock& block, const TSlotEvent& event);
    void BlockDragOver(TAlgoBlock& block, const TSlotEvent& event);
    void BlockDragDrop(TAlgoBlock& block, const TSlotEvent& event);
    void TextRegionMouseDown(TTextRegionView& view, Qt::MouseButton button, int x, int y);

    // Deferred redraw: armed by exposes, fires once.
    void Timer1Timer();
    bool IsTimer1Armed() const;
    void ArmTimer1();
    // How often the diagram was drawn again.
    int GetRedrawCount() const { return FRedrawCount; }
    // Switches the paint box's automatic context menu on again 100 ms later.
    void ArmTimer2();
    void Timer2Timer();

    // Printing and simulation.
    // The diagram as printed, at the window's zoom, the window scrolled to
    // its top left first; a null image when the picture is too large.
    QImage PaintDiagramBitmap();
    // Prints the diagram through lp; an error box says why when it cannot.
    void PrintDiagram();
    // Starts the simulation of the block from the program folder; the
    // message window shows what stopped it.
    void StartSimulator(const std::string& programFolder);

    // Menus. A menu pops up through the user interface's menu question:
    // its enabled items in order.
    void PopupMenu(QMenu* menu);
    void BlockPopupMenuPopup();
    void OpenBlockItemClick();
    void BlockPropertiesItemClick();
    void IOConnectionsItemClick();
    void Copy1Click();
    void Cut1Click();
    void Help1Click();
    void CommentPopupPopup();
    void AddCommentClick();
    // Pops the block menu for the child (the popup block) at the point.
    void ShowBlockMenu(TAlgoBlock* block);

    // The window's parts, for the gestures and the main window.
    TExtImage& GetSurface() { return *EImage; }
    TDispersedMatrix* GetGrid() const { return FGrid.get(); }
    TTextRegionViews& GetTextRegions() { return *FTextRegions; }
    QScrollArea* GetScrollArea() const { return FScroll; }
    // The last right press, in drawing units.
    TUnitPoint GetLastRightPress() const { return FLastRightPress; }
    // While a dialog opened from this window is up, exposes do not redraw.
    void SetDialogOpen(bool open) { FDialogOpen = open; }
    bool IsDialogOpen() const { return FDialogOpen; }
    TAlgoBlock* GetPopupBlock() const { return FPopupBlock; }
    void SetPopupBlock(TAlgoBlock* block) { FPopupBlock = block; }
    // The picture control of a block picture; nullptr when it has none.
    TEventImage* PictureOf(const TPictureSlot* slot) const;
    // A child's picture controls show its slots now and paint again.
    void RepaintPictures(TAlgoBlock& child);

    // Set once the window closes; it no longer shows its block.
    bool DoneClose = false;

    TPaintBox* Image;
    QMenu* BlockPopupMenu;
    QAction* OpenBlockItem;
    QAction* BlockPropertiesItem;
    QAction* IOConnectionsItem;
    QAction* Copy1;
    QAction* Cut1;
    QAction* Delete1;
    QAction* Help1;
    QMenu* LinkMenu;
    QMenu* CommentPopup;
    QAction* Paste1;
    QAction* AddComment;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    friend class TPaintBox;
    // Brings the picture controls in line with the children's slots.
    void SyncPictures();
    void SchedulePictureSync();
    void PaintBoxPainted(bool foreign);
    void SizePaintBox();
    void ScrollBy(int dx, int dy);
    // The scroll position as the surface sees it.
    void ScrollMoved();
    // Releases the block: its pictures, text regions and lines on the grid.
    void ReleaseBlock();

    std::unique_ptr<TExtImage> EImage;
    TAlgoBlock* EBlock = nullptr;
    std::unique_ptr<TDispersedMatrix> FGrid;
    std::unique_ptr<TChildGestures> FGestures;
    std::unique_ptr<TTextRegionViews> FTextRegions;
    QScrollArea* FScroll;
    QTimer* Timer1;
    QTimer* Timer2;
    TPictureHandle FPictures[6];
    std::unordered_map<const TPictureSlot*, TEventImage*> FPictureControls;
    TAlgoBlock* FPopupBlock = nullptr;
    TUnitPoint FLastRightPress;
    int32_t FPixelsPerInch = 96;
    int FRedrawCount = 0;
    bool FDialogOpen = false;
    int FMenusShown = 0;
    // The last right press popped a menu (a pin's links): its context
    // menu event is answered.
    bool FPressShowedMenu = false;
    bool FPictureSyncPending = false;
};
