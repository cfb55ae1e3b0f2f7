/*
 * Shows one block's diagram in a scrolling window: a page bitmap holds the lines and captions, and
 * small child controls laid over it show the pictures of the child blocks. Drawing reaches the
 * bitmap through a canvas proxy that reports the touched area, and one queued update then brings
 * it to the screen and re-syncs the controls. Mouse and drag events from the page or from a
 * control meet in the same Image... methods, in paint box pixels, and go on to the gestures object
 * if there is one. Full redraws run from a 1 ms timer, so a burst of requests ends in one. The
 * window only borrows its block and has to let go of it before the block is freed or the window
 * closes.
 */
#include "editor/windows/childwin.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "drawing/dispmatrix.h"
#include "editor/settings/editorfolders.h"
#include "editor/windows/blockpropsform.h"
#include "editor/windows/ioconnectform.h"
#include "editor/windows/mainform.h"
#include "editor/windows/metas.h"
#include "editor/windows/qttext.h"
#include "editor/windows/textregionview.h"
#include "model/algoblock.h"
#include "model/modelhost.h"
#include "model/userask.h"
#include "qtcanvas/qtcanvas.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

namespace {

// A function-local static is built on first use, so the factory can be set even during static
// initialisation elsewhere. It stays empty until SetGesturesFactory is called, and windows built
// before that have no gestures.
TMDIChild::TGesturesFactory& GesturesFactory() {
    static TMDIChild::TGesturesFactory factory;
    return factory;
}

// Packs the Qt modifiers and the double-click flag into one bit set: a double click with Shift and
// Ctrl gives ssDouble, ssShift and ssCtrl together. QtShift reverses the modifiers but has no
// place for ssDouble, which BlockMouseDown therefore reads from the bits itself.
int32_t SlotShift(Qt::KeyboardModifiers shift, bool doubleClick) {
    int32_t bits = doubleClick ? ssDouble : 0;
    if (shift & Qt::ShiftModifier) bits |= ssShift;
    if (shift & Qt::AltModifier) bits |= ssAlt;
    if (shift & Qt::ControlModifier) bits |= ssCtrl;
    return bits;
}

Qt::KeyboardModifiers QtShift(int32_t bits) {
    Qt::KeyboardModifiers shift;
    if (bits & ssShift) shift |= Qt::ShiftModifier;
    if (bits & ssAlt) shift |= Qt::AltModifier;
    if (bits & ssCtrl) shift |= Qt::ControlModifier;
    return shift;
}

// Buttons other than right and middle, such as the extra side buttons, become mbLeft and come back
// from QtButton as the left button.
int32_t SlotButton(Qt::MouseButton button) {
    switch (button) {
        case Qt::RightButton: return mbRight;
        case Qt::MiddleButton: return mbMiddle;
        default: return mbLeft;
    }
}

Qt::MouseButton QtButton(int32_t button) {
    switch (button) {
        case mbRight: return Qt::RightButton;
        case mbMiddle: return Qt::MiddleButton;
        default: return Qt::LeftButton;
    }
}

}  // namespace

// Draws into the paint box's bitmap through a painter that lives only while
// drawing goes on: the paint box ends it before it shows or resizes the
// bitmap, and the pen, brush and font carry over to the next one.
class TPaintBox::TCanvasProxy final : public TCanvas {
  public:
    // Just stores the reference: the paint box is still being constructed when this runs, so its
    // members must not be used here.
    explicit TCanvasProxy(TPaintBox& box) : FBox(box) {}

    // Destroying the canvas ends its painter. Qt must not have a painter active on an image that
    // is about to be replaced, so this comes before each change of bitmap; the next drawing call
    // opens a new one.
    void Flush() { FCanvas.reset(); }

    // The setters remember the value and pass it on only if a painter is open. Choosing a pen,
    // brush or font thus never opens one by itself.
    void SetPen(TColor colour, int32_t width, TPenMode mode) override {
        FPenColour = colour, FPenWidth = width, FPenMode = mode;
        if (FCanvas) FCanvas->SetPen(colour, width, mode);
    }
    void SetBrush(TColor colour, TBrushStyle style) override {
        FBrushColour = colour, FBrushStyle = style;
        if (FCanvas) FCanvas->SetBrush(colour, style);
    }
    void SetFont(const TFontSpec& font) override {
        FFont = font;
        if (FCanvas) FCanvas->SetFont(font);
    }
    void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override {
        // The line covers more than its end points by the pen's width. From (10,10) to (20,10)
        // with width 3 the reported corners are (7,7) and (24,14), enough for the caps and the
        // thickness.
        int32_t margin = std::max(1, FPenWidth);
        Touch(std::min(x0, x1) - margin, std::min(y0, y1) - margin, std::max(x0, x1) + margin + 1,
              std::max(y0, y1) + margin + 1);
        Canvas().Line(x0, y0, x1, y1);
    }
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        int32_t margin = std::max(1, FPenWidth);
        Touch(left - margin, top - margin, right + margin, bottom + margin);
        Canvas().Ellipse(left, top, right, bottom);
    }
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        Touch(left, top, right, bottom);
        Canvas().FillRect(left, top, right, bottom);
    }
    void TextRect(int32_t clipLeft, int32_t clipTop, int32_t clipRight, int32_t clipBottom,
                  int32_t x, int32_t y, std::string_view text) override {
        // The clip rectangle is reported instead of the text's own extent, which would have to be
        // measured first.
        Touch(clipLeft, clipTop, clipRight, clipBottom);
        Canvas().TextRect(clipLeft, clipTop, clipRight, clipBottom, x, y, text);
    }
    // Measuring needs an open painter with the current font, but it changes no pixel and so
    // reports no touched area.
    TTextExtent TextExtent(std::string_view text) override { return Canvas().TextExtent(text); }
    void DrawPicture(const TCanvasPicture& picture, int32_t left, int32_t top, int32_t right,
                     int32_t bottom) override {
        Touch(left, top, right, bottom);
        Canvas().DrawPicture(picture, left, top, right, bottom);
    }

  private:
    // Opens the painter on demand. A new canvas knows nothing of the earlier settings, so the
    // remembered pen, brush and font are replayed before anything is drawn.
    TQtCanvas& Canvas() {
        if (!FCanvas) {
            FCanvas.emplace(FBox.FBitmap);
            FCanvas->SetPen(FPenColour, FPenWidth, FPenMode);
            FCanvas->SetBrush(FBrushColour, FBrushStyle);
            FCanvas->SetFont(FFont);
        }
        return *FCanvas;
    }
    // A QRect made from two points includes both corners, so 0,0,10,10 is reported as 11 by 11
    // pixels. The update may be a pixel too large but not too small, and Drawn cuts it to the
    // bitmap.
    void Touch(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        FBox.Drawn(QRect(QPoint(left, top), QPoint(right, bottom)));
    }

    TPaintBox& FBox;
    // Empty while no painter is open. Code that reads, shows or replaces the bitmap has to flush
    // first.
    std::optional<TQtCanvas> FCanvas;
    TColor FPenColour = clBlack;
    int32_t FPenWidth = 1;
    TPenMode FPenMode = TPenMode::Copy;
    TColor FBrushColour = clWhite;
    TBrushStyle FBrushStyle = TBrushStyle::Solid;
    TFontSpec FFont;
};

TPaintBox::TPaintBox(TMDIChild& window, QWidget* parent)
    : QWidget(parent), FWindow(window), FCanvas(std::make_unique<TCanvasProxy>(*this)) {
    setMouseTracking(true);
    // paintEvent fills the exposed area from the bitmap, so Qt need not clear the background
    // beforehand, which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Gives the canvas a valid bitmap from the start. The proxy has to exist already, because
    // Resize flushes it.
    Resize(1, 1);
}

// Defined here because the unique_ptr can delete the proxy only where TCanvasProxy is a complete
// type.
TPaintBox::~TPaintBox() = default;

// Ends the painter first, so that the caller can copy the image or paint from it with no drawing
// still open on it.
const QImage& TPaintBox::GetBitmap() {
    FCanvas->Flush();
    return FBitmap;
}

TCanvas* TPaintBox::GetCanvas() { return FCanvas.get(); }

// The contents are lost even if the size stays the same, so the caller has to arrange a redraw, as
// SizePaintBox does. Sizes below 1 are raised to 1, since a QImage without width or height is null
// and cannot be painted on.
void TPaintBox::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    FCanvas->Flush();
    if (FBitmap.width() != width || FBitmap.height() != height)
        FBitmap = QImage(width, height, QImage::Format_RGB32);
    FBitmap.fill(Qt::white);
    resize(width, height);
}

// The whole page is marked as our own before the update. Otherwise the paint event would count as
// foreign and arm Timer1, whose handler clears the page again, and the window would redraw without
// end.
void TPaintBox::Clear() {
    FCanvas->Flush();
    FBitmap.fill(Qt::white);
    MarkOwn(rect());
    update();
}

// Collects touched areas until the event loop runs again. Strokes wholly outside the bitmap are
// dropped and cause neither an update nor a picture sync.
void TPaintBox::Drawn(const QRect& rect) {
    QRect shown = rect.intersected(FBitmap.rect());
    if (shown.isEmpty()) return;
    // One update for a whole batch of strokes, posted once: a region grown
    // stroke by stroke would cost more than the strokes.
    bool first = FPendingDirty.isEmpty();
    // The union is one bounding rectangle: strokes within (0,0)-(10,10) and (90,90)-(100,100) give
    // a single update of 101 by 101 pixels.
    FPendingDirty = FPendingDirty.united(shown);
    if (first) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The pending area is emptied as it is taken, so the next stroke finds it empty
                // and posts a new batch. A leftover rectangle here would stop all later updates.
                QRect dirty = FPendingDirty;
                FPendingDirty = QRect();
                FOwnDirty += dirty;
                update(dirty);
            },
            Qt::QueuedConnection);
        // Drawing may have moved a slot or changed its picture, so the controls have to be brought
        // in line as well.
        FWindow.SchedulePictureSync();
    }
}

void TPaintBox::MarkOwn(const QRect& rect) { FOwnDirty += rect; }

// Copies the exposed part of the bitmap to the screen and tells the window whether the exposure
// came from its own drawing.
void TPaintBox::paintEvent(QPaintEvent* event) {
    FCanvas->Flush();
    QPainter painter(this);
    painter.drawImage(event->rect(), FBitmap, event->rect());
    // Foreign means that some part was exposed that nobody here had marked. With columns 0 to 50
    // marked and 0 to 80 exposed, columns 51 to 80 remain and the paint counts as foreign.
    bool foreign = !event->region().subtracted(FOwnDirty).isEmpty();
    // The marks are dropped whether or not this event covered them. One kept too long could hide a
    // real foreign exposure later.
    FOwnDirty = QRegion();
    if (foreign) ++FForeignExposes;
    FWindow.PaintBoxPainted(foreign);
}

void TPaintBox::mousePressEvent(QMouseEvent* event) {
    QPoint at = event->position().toPoint();
    // A click is a left press followed by a left release on the page. A double click clears the
    // flag, so its second release does not count as another click.
    FClickPending = event->button() == Qt::LeftButton;
    FWindow.ImageMouseDown(event->button(), event->modifiers(), false, at.x(), at.y());
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QPoint at = event->position().toPoint();
    FClickPending = false;
    FWindow.ImageMouseDown(event->button(), event->modifiers(), true, at.x(), at.y());
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event) {
    QPoint at = event->position().toPoint();
    FWindow.ImageMouseMove(event->modifiers(), at.x(), at.y());
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    QPoint at = event->position().toPoint();
    // Decided before the flag is cleared but delivered after ImageMouseUp, so the gesture sees the
    // release before the focus moves.
    bool click = FClickPending && event->button() == Qt::LeftButton;
    FClickPending = false;
    FWindow.ImageMouseUp(event->button(), event->modifiers(), at.x(), at.y());
    if (click) FWindow.ImageClick();
}

void TPaintBox::contextMenuEvent(QContextMenuEvent* event) {
    // Accepting keeps Qt from offering the event to the parent widget too.
    event->accept();
    FWindow.ImageContextMenu(event->pos().x(), event->pos().y(),
                             event->reason() == QContextMenuEvent::Mouse);
}

// Affects only windows constructed afterwards; one that already exists gets its gestures through
// SetGestures.
void TMDIChild::SetGesturesFactory(TGesturesFactory factory) {
    GesturesFactory() = std::move(factory);
}

TMDIChild::TMDIChild(QWidget* parent)
    : QWidget(parent), FTextRegions(std::make_unique<TTextRegionViews>(*this)) {
    FPixelsPerInch = ModelHost().ScreenPPI();
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // This may come before FScroll exists, although resizeEvent uses it: Qt holds back the resize
    // event of a hidden widget until the widget is shown.
    resize(842, 590);

    FScroll = new QScrollArea(this);
    FScroll->setFrameShape(QFrame::NoFrame);
    // The page has its own size, set through Resize; the scroll area must not stretch it to the
    // viewport.
    FScroll->setWidgetResizable(false);
    FScroll->setPalette(white);
    FScroll->viewport()->setPalette(white);
    // Created without a parent because setWidget below hands it over to the scroll area. It has to
    // exist before EImage and FGrid, which both draw on its canvas.
    Image = new TPaintBox(*this, nullptr);
    FScroll->setWidget(Image);
    FScroll->setGeometry(rect());
    connect(FScroll->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { ScrollMoved(); });
    connect(FScroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { ScrollMoved(); });

    // The surface is over the paint box's canvas, which outlives every
    // bitmap the paint box takes. That bitmap keeps the whole page and is
    // what scrolls into view, so every draw and erase reaches all of it.
    EImage = std::make_unique<TExtImage>(Image->GetCanvas());
    EImage->SetWholePage(true);
    EImage->SetViewSize(FScroll->viewport()->width(), FScroll->viewport()->height());
    FGrid = std::make_unique<TDispersedMatrix>(Image->GetCanvas(), 100);

    // Drives the full redraw. Starting a running timer restarts it, so many requests made in one
    // go lead to a single redraw once control returns to the event loop.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Turns the page's automatic menu on again 100 ms after the last ArmTimer2 call.
    Timer2 = new QTimer(this);
    Timer2->setSingleShot(true);
    Timer2->setInterval(100);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });

    BlockPopupMenu = new QMenu(this);
    connect(BlockPopupMenu, &QMenu::aboutToShow, this, [this] { BlockPopupMenuPopup(); });
    // The actions start without text; TranslateCaptions fills them in once they all exist.
    OpenBlockItem = BlockPopupMenu->addAction(QString());
    connect(OpenBlockItem, &QAction::triggered, this, [this] { OpenBlockItemClick(); });
    BlockPropertiesItem = BlockPopupMenu->addAction(QString());
    connect(BlockPropertiesItem, &QAction::triggered, this, [this] { BlockPropertiesItemClick(); });
    IOConnectionsItem = BlockPopupMenu->addAction(QString());
    connect(IOConnectionsItem, &QAction::triggered, this, [this] { IOConnectionsItemClick(); });
    BlockPopupMenu->addSeparator();
    Copy1 = BlockPopupMenu->addAction(QString());
    connect(Copy1, &QAction::triggered, this, [this] { Copy1Click(); });
    Cut1 = BlockPopupMenu->addAction(QString());
    connect(Cut1, &QAction::triggered, this, [this] { Cut1Click(); });
    Delete1 = BlockPopupMenu->addAction(QString());
    // Goes through the main window's own action, so deleting from this menu and from the main
    // window runs the same code. Nothing happens without a main window.
    connect(Delete1, &QAction::triggered, this, [] {
        if (MainForm && MainForm->DeleteItem) MainForm->DeleteItem->trigger();
    });
    BlockPopupMenu->addSeparator();
    Help1 = BlockPopupMenu->addAction(QString());
    connect(Help1, &QAction::triggered, this, [this] { Help1Click(); });

    LinkMenu = new QMenu(this);

    CommentPopup = new QMenu(this);
    connect(CommentPopup, &QMenu::aboutToShow, this, [this] { CommentPopupPopup(); });
    Paste1 = CommentPopup->addAction(QString());
    connect(Paste1, &QAction::triggered, this, [this] {
        if (FGestures) FGestures->Paste();
    });
    CommentPopup->addSeparator();
    AddComment = CommentPopup->addAction(QString());
    connect(AddComment, &QAction::triggered, this, [this] { AddCommentClick(); });

    TMDIChild::TranslateCaptions();
    // Last step, so the factory receives a window whose surface, timers and menus are in place.
    // With no factory set, FGestures stays null.
    if (auto& factory = GesturesFactory()) FGestures = factory(*this);
}

TMDIChild::~TMDIChild() {
    // Gestures may hold a move buffer of the block: they go first.
    FGestures.reset();
    // Takes the block's lines out of the grid, so this has to come before the grid is destroyed.
    ReleaseBlock();
    FGrid.reset();
}

// The former gestures object is destroyed without a BlockChanging call. Null is allowed, since the
// uses of FGestures in this class check for it.
void TMDIChild::SetGestures(std::unique_ptr<TChildGestures> gestures) {
    FGestures = std::move(gestures);
}

// Returns null for a null block. Without an MDI area, an open window on the block is reused unless
// it has been closed, and a new window is returned without being shown, which is left to the
// caller.
TMDIChild* TMDIChild::OpenBlock(TAlgoBlock* block) {
    if (!block) return nullptr;
    // The main window keeps one window per block.
    if (MainForm && MainForm->MdiArea) return MainForm->OpenWindow(BlockTitle(*block), block);
    if (MainForm)
        for (TMDIChild* window : MainForm->DiagramWindows())
            if (window->GetBlock() == block && !window->DoneClose) {
                if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
                    MainForm->MdiArea->setActiveSubWindow(sub);
                return window;
            }
    auto* window = new TMDIChild();
    // The pictures have to be chosen before SetBlock, which hands them to the child blocks before
    // drawing them.
    window->ChoosePictures(block->GetLevel() == blDevice);
    window->SetBlock(block);
    window->setWindowTitle(BlockTitle(*block));
    if (MainForm && MainForm->MdiArea) {
        QMdiSubWindow* sub = MainForm->MdiArea->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        if (MainForm->FileSaveAsItem) MainForm->FileSaveAsItem->setEnabled(block->GetOwnerBlock() != nullptr);
    }
    return window;
}

// Picks two sets of three pictures: the device level uses sets 0 and 1, other levels 2 and 3.
// Without a main window or a collection the present pictures stay.
void TMDIChild::ChoosePictures(bool deviceLevel) {
    TMetaCollection* metas = MainForm ? MainForm->GetMetaCollection() : nullptr;
    if (!metas) return;
    int32_t normal = deviceLevel ? 0 : 2;
    SetPictures(metas->GetHandle(normal, 0), metas->GetHandle(normal, 1),
                metas->GetHandle(normal, 2), metas->GetHandle(normal + 1, 0),
                metas->GetHandle(normal + 1, 1), metas->GetHandle(normal + 1, 2));
}

// Stores the handles only. Children that are already hooked keep their old look until HookChildren
// runs again.
void TMDIChild::SetPictures(const TPictureHandle& head, const TPictureHandle& body,
                            const TPictureHandle& feet, const TPictureHandle& sHead,
                            const TPictureHandle& sBody, const TPictureHandle& sFeet) {
    FPictures[0] = head, FPictures[1] = body, FPictures[2] = feet;
    FPictures[3] = sHead, FPictures[4] = sBody, FPictures[5] = sFeet;
}

// Lets go of a block that is still alive. The gestures are told first, while the block can still
// be used. A second call finds EBlock null and does nothing, so closing the window and then
// destroying it is fine.
void TMDIChild::ReleaseBlock() {
    if (!EBlock) return;
    if (FGestures) FGestures->BlockChanging();
    FTextRegions->Free();
    for (auto& [slot, control] : FPictureControls) delete control;
    FPictureControls.clear();
    EBlock->RegisterLines(nullptr);
    EBlock = nullptr;
    FPopupBlock = nullptr;
}

// Switches the window to another block, or to none. The former block must still exist, because its
// lines are taken out of the grid here. Its picture controls go at the end, when SyncPictures no
// longer finds their slots.
void TMDIChild::SetBlock(TAlgoBlock* block) {
    if (EBlock) {
        if (FGestures) FGestures->BlockChanging();
        EBlock->RegisterLines(nullptr);
    }
    EBlock = block;
    FPopupBlock = nullptr;
    if (!block) {
        FTextRegions->Free();
        SyncPictures();
        return;
    }
    // The lines have to be known to the grid before they are anchored and updated below.
    block->RegisterLines(FGrid.get());
    HookChildren();
    // Sets the size of the page and blanks it, so it has to come before the first drawing.
    SetWorkspaceSizeMm(block->GetWorkspWidth(), block->GetWorkspHeight());
    // Children read from a file have not been drawn yet: their pins lie
    // where their drawing will put them only once their heights fit, and
    // lines moved to any other place would be a change nobody made.
    for (TAlgoBlock* child = block->GetItems(); child; child = ChainNext(child))
        child->FitHeightToPins();
    block->AnchorInputLines(*EImage);
    block->AnchorOutputLines(*EImage);
    block->UpdateAllLines();
    block->MarkChildrenForRedraw();
    block->DrawChildren(*EImage);
    // These items belong to the main window and are shared by the diagram windows, which is why
    // FormActivate sets them again.
    if (MainForm) {
        if (MainForm->IOConnectionsItem)
            MainForm->IOConnectionsItem->setEnabled(block->GetTerminals() != nullptr);
        if (MainForm->ToLibItem) MainForm->ToLibItem->setEnabled(block->IsFolderBlock());
    }
    FTextRegions->Create(*block, GetScale());
    SyncPictures();
}

// Gives the child blocks their pictures and sends their mouse and drag events to this window. The
// handlers take the child as an argument, so one set on the parent serves them all.
void TMDIChild::HookChildren() {
    if (!EBlock) return;
    EBlock->SetChildrenLook(this, FPictures[0], FPictures[1], FPictures[2], FPictures[3],
                            FPictures[4], FPictures[5]);
    EBlock->SetOnMsDown([this](TAlgoBlock& block, const TSlotEvent& e) { BlockMouseDown(block, e); });
    EBlock->SetOnMsMove([this](TAlgoBlock& block, const TSlotEvent& e) { BlockMouseMove(block, e); });
    EBlock->SetOnMsUp([this](TAlgoBlock& block, const TSlotEvent& e) { BlockMouseUp(block, e); });
    EBlock->SetOnDrOver([this](TAlgoBlock& block, const TSlotEvent& e) { BlockDragOver(block, e); });
    EBlock->SetOnDrDrop([this](TAlgoBlock& block, const TSlotEvent& e) { BlockDragDrop(block, e); });
    SchedulePictureSync();
}

// Queues at most one sync at a time. The flag is cleared by SyncPictures itself, so a direct call
// in between lets a new request queue again; the older queued call then merely repeats the work.
void TMDIChild::SchedulePictureSync() {
    if (FPictureSyncPending) return;
    FPictureSyncPending = true;
    QMetaObject::invokeMethod(this, [this] { SyncPictures(); }, Qt::QueuedConnection);
}

TEventImage* TMDIChild::PictureOf(const TPictureSlot* slot) const {
    auto at = FPictureControls.find(slot);
    return at == FPictureControls.end() ? nullptr : at->second;
}

// Accepts only direct children of the shown block. The sync comes first so that new slots have
// controls to repaint. A null slot is harmless: no control is ever stored under null.
void TMDIChild::RepaintPictures(TAlgoBlock& child) {
    if (!EBlock || child.GetOwner() != EBlock) return;
    SyncPictures();
    for (TPictureSlot* slot : {child.GetHeadSlot(), child.GetBodySlot(), child.GetFeetSlot()})
        if (TEventImage* control = PictureOf(slot)) control->update();
}

// Brings the controls in line with the slots of the current children: missing ones are created,
// the others placed and wired again, and those whose slot was not met are deleted. Without a block
// no slot is met, so all controls go.
void TMDIChild::SyncPictures() {
    FPictureSyncPending = false;
    std::unordered_set<const TPictureSlot*> seen;
    if (EBlock)
        for (TAlgoBlock* child = EBlock->GetItems(); child; child = ChainNext(child))
            for (TPictureSlot* slot :
                 {child->GetHeadSlot(), child->GetBodySlot(), child->GetFeetSlot()}) {
                if (!slot) continue;
                seen.insert(slot);
                // A reference into the map: a slot seen for the first time gets a null entry,
                // which the assignment below fills in place.
                TEventImage*& control = FPictureControls[slot];
                if (!control) {
                    control = new TEventImage(Image);
                    control->SetUnderlay(&Image->GetShownBitmap());
                }
                // The slot holds the parent's pixels as they were when the
                // block was drawn; the control sits on the paint box.
                QRect at(QPoint(slot->Rect.Left - EImage->GetControlLeft(),
                                slot->Rect.Top - EImage->GetControlTop()),
                         QPoint(slot->Rect.Right - EImage->GetControlLeft() - 1,
                                slot->Rect.Bottom - EImage->GetControlTop() - 1));
                // The slot's right and bottom edges are exclusive while QRect's are inclusive,
                // hence the -1 above. With the page scrolled to -30, a slot from 70 to 110 becomes
                // columns 100 to 139, again 40 pixels wide.
                control->setGeometry(at);
                control->SetPicture(dynamic_cast<const TCanvasPicture*>(slot->Picture.get()));
                control->setVisible(slot->Picture && at.width() > 0 && at.height() > 0 &&
                                    child->GetHead());
                // The handlers keep this pointer and the slot's, so a control must not outlive its
                // block. BlockFreed therefore deletes the controls at once instead of waiting for
                // the next sync.
                TAlgoBlock* owner = child;
                // The control reports the paint box's pixels; the slot's
                // handlers take the pixels of the paint box's parent.
                auto forward = [this, owner, slot](TSlotHandler TPictureSlot::*event,
                                                   TSlotEvent e) {
                    e.X += Image->x();
                    e.Y += Image->y();
                    if (slot->*event) (slot->*event)(*owner, e);
                };
                control->OnMsDown = [forward](TEventImage&, Qt::MouseButton button,
                                              Qt::KeyboardModifiers shift, bool doubleClick,
                                              int x, int y) {
                    forward(&TPictureSlot::OnMsDown,
                            {x, y, SlotButton(button), SlotShift(shift, doubleClick)});
                };
                // A move has no button of its own; mbLeft only fills the field, and BlockMouseMove
                // ignores it.
                control->OnMsMove = [forward](TEventImage&, Qt::KeyboardModifiers shift, int x,
                                              int y) {
                    forward(&TPictureSlot::OnMsMove, {x, y, mbLeft, SlotShift(shift, false)});
                };
                control->OnMsUp = [forward](TEventImage&, Qt::MouseButton button,
                                            Qt::KeyboardModifiers shift, bool, int x, int y) {
                    forward(&TPictureSlot::OnMsUp,
                            {x, y, SlotButton(button), SlotShift(shift, false)});
                };
                // The event carries the address of the caller's accept flag, so it is valid only
                // while this call lasts and must not be kept.
                control->OnDrOver = [forward](TEventImage&, QObject* source, int x, int y,
                                              TDragState state, bool& accept) {
                    TSlotEvent e{x, y};
                    e.Source = source;
                    e.State = int32_t(state);
                    e.Accept = &accept;
                    forward(&TPictureSlot::OnDrOver, e);
                };
                control->OnDrDrop = [forward](TEventImage&, QObject* source, int x, int y) {
                    TSlotEvent e{x, y};
                    e.Source = source;
                    forward(&TPictureSlot::OnDrDrop, e);
                };
            }
    // Erasing returns the next position, which is why the loop header does not advance by itself.
    for (auto at = FPictureControls.begin(); at != FPictureControls.end();) {
        if (seen.count(at->first)) {
            ++at;
            continue;
        }
        delete at->second;
        at = FPictureControls.erase(at);
    }
}

// Scrolls to the origin, then changes the surface's scale first, because the paint box takes its
// size from the surface. The text regions and the grid get the new scale before the timer redraws
// them.
void TMDIChild::Zoom(float factor) {
    FScroll->horizontalScrollBar()->setValue(0);
    FScroll->verticalScrollBar()->setValue(0);
    EImage->Zoom(factor);
    SizePaintBox();
    FTextRegions->SetScale(GetScale());
    FGrid->SetScale(GetScale());
    Repaint();
}

// Converts millimetres to unscaled pixels. At 96 pixels per inch, 297 mm gives 28512 / 25.4 =
// 1122.5, plus 1, cut to 1123. The extra pixel lets GetWorkspaceSizeMm return the same value: 1123
// * 25.4 / 96 gives 297, while 1122 would give 296.
void TMDIChild::SetWorkspaceSizeMm(int32_t width, int32_t height) {
    auto units = [this](int32_t mm) {
        // The product is formed in 64 bits, since a large size times the resolution could overflow
        // 32.
        int64_t product = int64_t(mm) * FPixelsPerInch;
        return int32_t(std::trunc(double(product) * (1.0 / 25.4) + 1.0));
    };
    EImage->SetUnscaledSize(units(width), units(height));
    SizePaintBox();
}

void TMDIChild::GetWorkspaceSizeMm(int32_t& width, int32_t& height) const {
    TUnitPoint units = EImage->GetUnscaledSize();
    // Keeps the divisions below from dividing by zero.
    int32_t ppi = std::max(1, FPixelsPerInch);
    width = int32_t(std::trunc(units.X * 25.4)) / ppi;
    height = int32_t(std::trunc(units.Y * 25.4)) / ppi;
}

// Resizing blanks the bitmap, so a repaint has to follow. The position is read again in between,
// because a new size can move the page within the scroll area.
void TMDIChild::SizePaintBox() {
    Image->Resize(EImage->GetControlWidth(), EImage->GetControlHeight());
    ScrollMoved();
    Repaint();
}

// Copies the page's position into the surface; it is negative once scrolled. Conversions to model
// units and the placing of the picture controls rely on it being current.
void TMDIChild::ScrollMoved() {
    EImage->SetControlPos(Image->x(), Image->y());
    EImage->SetViewSize(FScroll->viewport()->width(), FScroll->viewport()->height());
    // The text regions lie beside the page, not on it: they follow it.
    FTextRegions->Place();
}

// The point is kept in model units, so later scrolling or zooming does not shift where
// AddCommentClick inserts a text region.
void TMDIChild::RightPress(int32_t x, int32_t y) {
    FLastRightPress = EImage->ToModel(x, y);
    if (FGestures) FGestures->RightPress(x, y);
}

void TMDIChild::DeleteSelected() {
    if (!EBlock) return;
    // The windows of every block that goes close with it, before the
    // question about its files: no window may keep a freed block.
    if (MainForm)
        for (TAlgoBlock* child = EBlock->GetItems(); child; child = ChainNext(child))
            if (child->IsSelected())
                for (TMDIChild* window : MainForm->DiagramWindows())
                    if (window != this && window->GetBlock() &&
                        child->IsAncestorOrSelf(window->GetBlock()))
                        window->CloseWindow();
    // Erasing needs the blocks that are about to go, so it comes before they are deleted.
    EraseDiagram();
    EBlock->DeleteSelected();
    RedrawDiagram();
    SyncPictures();
}

void TMDIChild::Reload(bool ask) {
    if (!EBlock || !FileExists(EBlock->GetFileName())) return;
    if (ask && UserAsk().MessageBox(I18N.Translate("Do you really want to reload") + "\n" +
                                        ShownPath(EBlock->GetFileName()) + "?",
                                    TMsgDlgType::mtConfirmation, mbYes | mbNo) != mbYes)
        return;
    // Kept in a local, because SetBlock(nullptr) clears EBlock. The block object itself survives
    // the reload; only what lies below it is replaced.
    TAlgoBlock* block = EBlock;
    // The blocks below are freed by a reload that reads; their windows close
    // as they go. One that fails keeps every block and window.
    SetBlock(nullptr);
    block->Reload();
    // Hooks up, measures and draws the children as they are now, whether they were read anew or
    // kept.
    SetBlock(block);
    Repaint();
    // The tree may still refer to blocks that were replaced, so it is built again from the main
    // window's block.
    if (MainForm) MainForm->BuildProjectTree(MainForm->GetBlock(), nullptr);
}

void TMDIChild::TranslateCaptions() {
    AddComment->setText(Tr("Insert Text Region"));
    // Copies the caption of the matching main window item, so both menus use the same words. The
    // main window therefore has to be translated first, or the old language is copied. The
    // fallback is translated here when there is no such item.
    auto fromMain = [](QAction* own, QAction* main, const char* fallback) {
        own->setText(main ? main->text() : Tr(fallback));
    };
    fromMain(OpenBlockItem, MainForm ? MainForm->FileOpenItem : nullptr, "Open");
    fromMain(BlockPropertiesItem, MainForm ? MainForm->BlockPropertiesItem : nullptr,
             "Properties...");
    fromMain(IOConnectionsItem, MainForm ? MainForm->IOConnectionsItem : nullptr,
             "I/O Connections");
    fromMain(Delete1, MainForm ? MainForm->DeleteItem : nullptr, "Delete");
    Paste1->setText(Tr("Paste"));
    Copy1->setText(Tr("Copy"));
    Cut1->setText(Tr("Cut"));
    Help1->setText(Tr("Help..."));
}

// Marks the children before erasing them, because a RedrawDiagram that follows does not mark them
// itself.
void TMDIChild::EraseDiagram() {
    if (!EBlock) return;
    EBlock->MarkChildrenForRedraw();
    EBlock->EraseChildren(*EImage);
}

void TMDIChild::DrawDiagramOn(TExtImage& surface) {
    if (!EBlock) return;
    EBlock->DrawChildren(surface);
    EBlock->DrawEdgePins(surface, 0);
}

// Draws over what is on the page, with no clearing and no updating of lines; Timer1Timer does both
// beforehand. The title is set here too, so a changed block title appears with the next redraw.
void TMDIChild::RedrawDiagram() {
    if (!EBlock) return;
    DrawDiagramOn(*EImage);
    setWindowTitle(BlockTitle(*EBlock));
    ++FRedrawCount;
}

// Builds an image of the whole page with pictures, captions and text regions. It works on a copy,
// so the bitmap on screen is left as it is.
QImage TMDIChild::Snapshot() {
    const QImage& page = Image->GetBitmap();
    QImage shot = page.copy();
    if (EBlock) {
        {
            // The inner scope ends this canvas before the QPainter below opens, since an image can
            // have only one active painter.
            TQtCanvas canvas(shot);
            EBlock->PaintToBitmap(canvas, EImage->GetControlLeft(), EImage->GetControlTop());
        }
        // As the window shows it: captions over the pictures (TEventImage).
        QPainter painter(&shot);
        // The pictures have just covered the captions. Multiplying the page back in leaves a
        // picture pixel as it is where the page is white (200 * 255 / 255 = 200) and makes it
        // black where the page has black text.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.drawImage(0, 0, page);
    }
    FTextRegions->PaintToBitmap(shot, 0, 0);
    return shot;
}

// Shows the bitmap again and asks for a full redraw. During a section drag or while a dialog is
// open only the first part happens, so the redraw does not disturb them.
void TMDIChild::Repaint() {
    Image->MarkOwn(Image->rect());
    Image->update();
    if (!(FGestures && FGestures->IsDraggingSection()) && !FDialogOpen) ArmTimer1();
}

// Paints caused by our own drawing are ignored; answering them with a redraw would start a cycle
// of paint and redraw.
void TMDIChild::PaintBoxPainted(bool foreign) {
    if (!foreign) return;
    if (FGestures && FGestures->IsDraggingSection()) return;
    if (FDialogOpen) return;
    ArmTimer1();
}

void TMDIChild::ArmTimer1() { Timer1->start(); }

bool TMDIChild::IsTimer1Armed() const { return Timer1->isActive(); }

// Draws the page anew: the lines are updated first, then the children are marked and drawn, so
// lines and pins are drawn where the blocks are now.
void TMDIChild::Timer1Timer() {
    Timer1->stop();
    // Each redraw starts from an empty page, as a paint box's starts from
    // its background: drawn over again, the bitmap would keep what no erase
    // reaches (pin captions of a moved block) and smoothed text would
    // darken with every pass.
    Image->Clear();
    if (EBlock) {
        EBlock->UpdateMovedLines(*EBlock);
        EBlock->UpdateAllLines();
        EBlock->MarkChildrenForRedraw();
        FTextRegions->Place();
        RedrawDiagram();
    }
    // The grid is painted last, over the fresh page, and also when there is no block.
    FGrid->Paint(false);
}

void TMDIChild::ArmTimer2() { Timer2->start(); }

void TMDIChild::Timer2Timer() {
    Timer2->stop();
    Image->SetAutoPopup(true);
}

// Runs on each show. Closing has released the block, so a window shown again stays empty until
// SetBlock is called.
void TMDIChild::FormShow() {
    TMDIChild::TranslateCaptions();
    DoneClose = false;
    FScroll->horizontalScrollBar()->setValue(0);
    FScroll->verticalScrollBar()->setValue(0);
}

// Sets the shared items of the main window for this block; with no block, saving under another
// name is switched off.
void TMDIChild::FormActivate() {
    if (!MainForm) return;
    MainForm->ShowScale();
    if (!EBlock) {
        if (MainForm->FileSaveAsItem) MainForm->FileSaveAsItem->setEnabled(false);
        return;
    }
    if (MainForm->IOConnectionsItem)
        MainForm->IOConnectionsItem->setEnabled(EBlock->GetTerminals() != nullptr);
    // The block's terminals may have changed while this window was not in front, so the lines are
    // anchored and updated again.
    EBlock->AnchorInputLines(*EImage);
    EBlock->AnchorOutputLines(*EImage);
    EBlock->UpdateAllLines();
    if (MainForm->FileSaveAsItem) MainForm->FileSaveAsItem->setEnabled(EBlock->GetOwnerBlock() != nullptr);
    if (MainForm->ToLibItem) MainForm->ToLibItem->setEnabled(EBlock->IsFolderBlock());
}

// Also replaces the point remembered for a new text region, as does each resize.
void TMDIChild::FormDeactivate() { RightPress(0, 0); }

void TMDIChild::FormResize() {
    RightPress(0, 0);
    ScrollMoved();
}

// Has to be called while the block can still be compared and asked for its slots. It handles the
// shown block, the block of the open menu and the direct children; other blocks change nothing.
void TMDIChild::BlockFreed(TAlgoBlock& block) {
    if (&block == EBlock) {
        // Nothing of the block may be touched any more: its lines go with it.
        if (FGestures) FGestures->BlockChanging();
        FTextRegions->Free();
        // Cleared before the two calls below: SyncPictures then deletes the controls without
        // visiting the block, and the ReleaseBlock run by closing returns at once instead of
        // unregistering lines.
        EBlock = nullptr;
        FPopupBlock = nullptr;
        SyncPictures();
        CloseWindow();
        return;
    }
    if (&block == FPopupBlock) FPopupBlock = nullptr;
    // Deletes the child's controls right away, as a mouse event before the next sync would reach
    // handlers that hold pointers to the freed block.
    if (EBlock && block.GetOwner() == EBlock)
        for (TPictureSlot* slot : {block.GetHeadSlot(), block.GetBodySlot(), block.GetFeetSlot()}) {
            auto at = FPictureControls.find(slot);
            if (at == FPictureControls.end()) continue;
            delete at->second;
            FPictureControls.erase(at);
        }
}

void TMDIChild::ImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift,
                               bool doubleClick, int x, int y) {
    if (button != Qt::RightButton) {
        if (FGestures) FGestures->MouseDown(button, shift, doubleClick, x, y);
        return;
    }
    // Stored before the gestures run, because they may open a menu whose commands use this point.
    FLastRightPress = EImage->ToModel(x, y);
    // Comparing the count before and after shows whether the press itself opened a menu.
    // ImageContextMenu needs to know, since the context menu event for the same press is still to
    // come.
    int shown = FMenusShown;
    if (FGestures) FGestures->MouseDown(button, shift, doubleClick, x, y);
    FPressShowedMenu = FMenusShown != shown;
}

// Shows the page's menu. After a mouse press it stays away if that press already showed a menu,
// which is forgiven once, or if the pointer is over a child block. A request from the keyboard
// skips both checks.
void TMDIChild::ImageContextMenu(int x, int y, bool byMouse) {
    if (byMouse) {
        if (FPressShowedMenu) {
            FPressShowedMenu = false;
            return;
        }
        TUnitPoint at = EImage->ToModel(x, y);
        if (EBlock && EBlock->FindChildAt(at.X, at.Y)) return;
    }
    if (Image->GetAutoPopup()) PopupMenu(CommentPopup);
}

void TMDIChild::ImageClick() { setFocus(Qt::MouseFocusReason); }

void TMDIChild::ImageMouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    if (FGestures) FGestures->MouseMove(shift, x, y);
}

void TMDIChild::ImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    if (FGestures) FGestures->MouseUp(button, shift, x, y);
}

// Refuses by default, so a drop is not accepted without gestures.
void TMDIChild::ImageDragOver(QObject* source, int x, int y, TDragState state, bool& accept) {
    accept = false;
    if (FGestures) FGestures->DragOver(source, x, y, state, accept);
}

void TMDIChild::ImageDragDrop(QObject* source, int x, int y) {
    if (FGestures) FGestures->DragDrop(source, x, y);
}

// The slot's events are in pixels of the paint box's parent, so the page's position is taken off
// again. With the page at -30, a control's 140 was sent as 110 and becomes 140 here.
void TMDIChild::BlockMouseDown(TAlgoBlock&, const TSlotEvent& event) {
    ImageMouseDown(QtButton(event.Button), QtShift(event.Shift), event.Shift & ssDouble,
                   event.X - Image->x(), event.Y - Image->y());
}

void TMDIChild::BlockMouseMove(TAlgoBlock&, const TSlotEvent& event) {
    ImageMouseMove(QtShift(event.Shift), event.X - Image->x(), event.Y - Image->y());
}

void TMDIChild::BlockMouseUp(TAlgoBlock&, const TSlotEvent& event) {
    ImageMouseUp(QtButton(event.Button), QtShift(event.Shift), event.X - Image->x(),
                 event.Y - Image->y());
}

void TMDIChild::BlockDragOver(TAlgoBlock&, const TSlotEvent& event) {
    // A local flag, since Accept may be null. The cast below relies on Source having been set from
    // a QObject pointer, as SyncPictures does.
    bool accept = false;
    ImageDragOver(static_cast<QObject*>(event.Source), event.X - Image->x(),
                  event.Y - Image->y(), TDragState(event.State), accept);
    if (event.Accept) *event.Accept = accept;
}

void TMDIChild::BlockDragDrop(TAlgoBlock&, const TSlotEvent& event) {
    ImageDragDrop(static_cast<QObject*>(event.Source), event.X - Image->x(),
                  event.Y - Image->y());
}

void TMDIChild::TextRegionMouseDown(TTextRegionView& view, Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton) return;
    if (FGestures) FGestures->TextRegionMouseDown(view, x, y);
}

// Offers the menu's items through UserAsk and triggers the one picked; the QMenu itself is never
// shown and only serves as the list of actions.
void TMDIChild::PopupMenu(QMenu* menu) {
    NoteMenuShown();
    // Qt sends this signal only when it shows a menu itself. Sending it by hand lets the handlers
    // enable or disable items, and it must come before the items are read.
    emit menu->aboutToShow();
    // Items that do not apply now are shown greyed, so that the user sees
    // what the menu offers; only hidden items are left out.
    std::vector<TMenuItem> items;
    // Runs parallel to items, with null for separators, so the picked index leads straight to its
    // action.
    std::vector<QAction*> byItem;
    for (QAction* action : menu->actions()) {
        if (!action->isVisible()) continue;
        if (action->isSeparator()) {
            // A separator is added only after a real item, so hidden items leave no leading or
            // doubled ones; the loop below removes those at the end. Separator, Open, separator,
            // separator, Copy, separator becomes Open, separator, Copy.
            if (!items.empty() && items.back().Caption != "-") {
                items.push_back({"-", {}});
                byItem.push_back(nullptr);
            }
            continue;
        }
        items.push_back({ToCodePage(action->text()), {}, action->isEnabled()});
        byItem.push_back(action);
    }
    while (!items.empty() && items.back().Caption == "-") {
        items.pop_back();
        byItem.pop_back();
    }
    int32_t picked = UserAsk().PopupMenu(items);
    // A negative index means that nothing was chosen. It is tested first, because as size_t it
    // would become a huge number.
    if (picked < 0 || size_t(picked) >= byItem.size()) return;
    QAction* action = byItem[size_t(picked)];
    if (action && action->isEnabled()) action->trigger();
}

// Makes the block the only selected one and shows its menu. FPopupBlock is set first, since the
// menu's handlers read it. With a null block no menu appears, but Timer2 is still armed.
void TMDIChild::ShowBlockMenu(TAlgoBlock* block) {
    FPopupBlock = block;
    if (block && EBlock) {
        EBlock->DeselectAll();
        block->SetSelected(true);
        EBlock->DrawChildren(*EImage);
        PopupMenu(BlockPopupMenu);
    }
    ArmTimer2();
}

// Opening needs a container, connections need terminals as well, and copying or cutting needs a
// folder block. Without a block all four are greyed.
void TMDIChild::BlockPopupMenuPopup() {
    TAlgoBlock* block = FPopupBlock;
    bool container = block && block->GetContainer();
    OpenBlockItem->setEnabled(container);
    IOConnectionsItem->setEnabled(container && block->GetTerminals());
    bool folder = container && block->IsFolderBlock();
    Copy1->setEnabled(folder);
    Cut1->setEnabled(folder);
}

void TMDIChild::OpenBlockItemClick() {
    if (FPopupBlock && FPopupBlock->GetContainer()) OpenBlock(FPopupBlock);
}

void TMDIChild::BlockPropertiesItemClick() {
    TAlgoBlock* block = FPopupBlock;
    if (!block) return;
    // While the dialog is open, repaints do not arm the redraw timer. The call after it is closed
    // makes up for the redraws skipped meanwhile.
    SetDialogOpen(true);
    if (BlockPropsForm().Execute(block, EImage.get(), 0,
                                 MainForm ? MainForm->GetPortability() : nullptr, nullptr) &&
        MainForm)
        MainForm->UpdateProjectTreeNode(block);
    SetDialogOpen(false);
    ArmTimer1();
}

void TMDIChild::IOConnectionsItemClick() {
    if (FPopupBlock) IOConnectForm().Execute(FPopupBlock, EImage.get());
}

void TMDIChild::Copy1Click() {
    if (FGestures) FGestures->Copy(false);
}

void TMDIChild::Cut1Click() {
    if (FGestures) FGestures->Copy(true);
}

void TMDIChild::Help1Click() {
    if (MainForm && FPopupBlock) MainForm->ShowHelpByName(FPopupBlock->GetFunctionName());
}

// Asked each time the menu opens, because what can be pasted may have changed since the last time.
void TMDIChild::CommentPopupPopup() {
    Paste1->setEnabled(FGestures && FGestures->CanPaste());
}

// Uses the point of the last right press, not the pointer, which has moved to the menu item by
// now. A menu opened from the keyboard uses the last remembered point too.
void TMDIChild::AddCommentClick() {
    if (!EBlock) return;
    FTextRegions->Add(*EBlock, FLastRightPress.X, FLastRightPress.Y, GetScale());
}

// Inside an MDI area the surrounding sub window has to be closed, or its empty frame would stay
// behind.
void TMDIChild::CloseWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// With a block present, BlockChanging is called here and again by ReleaseBlock, so gestures have
// to cope with two calls in a row.
void TMDIChild::closeEvent(QCloseEvent* event) {
    if (FGestures) FGestures->BlockChanging();
    ReleaseBlock();
    // The object can live on after closing; this flag keeps OpenBlock from reusing it.
    DoneClose = true;
    QWidget::closeEvent(event);
}

void TMDIChild::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TMDIChild::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages the scroll area, so it is fitted by hand, before FormResize passes the
    // viewport's size to the surface.
    FScroll->setGeometry(rect());
    FormResize();
}

// Scrolls vertically if the page is taller than the view, otherwise horizontally. One usual notch
// of 120 moves 120 pixels, and the scroll bar limits the result: from 100, a notch up gives -20,
// which becomes 0.
void TMDIChild::wheelEvent(QWheelEvent* event) {
    int delta = event->angleDelta().y();
    QScrollBar* vertical = FScroll->verticalScrollBar();
    QScrollBar* horizontal = FScroll->horizontalScrollBar();
    if (vertical->maximum() > 0)
        vertical->setValue(vertical->value() - delta);
    else if (horizontal->maximum() > 0)
        horizontal->setValue(horizontal->value() - delta);
    // Accepted even if nothing scrolled, so that the event does not go on to a parent widget.
    event->accept();
}

// Only losing activation matters; when it is gained, isActiveWindow is true and nothing is done
// here.
void TMDIChild::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) FormDeactivate();
}
