/*
 * Passes a diagram window's mouse events, drags and drops to the gesture core FCore, and carries
 * out what the core asks for in return on the window, its dialogs, the clipboard and the project
 * tree. Block moves, text region moves and library drags all start in the shared TDragController
 * and come back through the target kind that Install registers. DropWindow then finds the window
 * and pixel, and DragObjectOf turns the source widget into what is carried. The controller, the
 * library lookup and the screen cursor are shared by the whole program, so a window gives up its
 * drag and cursor when it goes.
 */
#include "editor/windows/childgestures.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "editor/windows/createblockform.h"
#include "editor/windows/dragcontroller.h"
#include "editor/windows/ioform.h"
#include "editor/windows/linknumberform.h"
#include "editor/windows/mainform.h"
#include "editor/windows/qttext.h"
#include "editor/windows/textregionview.h"
#include "model/algoblock.h"
#include "model/userask.h"

namespace {

// Default and any value not listed give the arrow. SetScreenCursor deals with Default before it
// gets here, so only the image cursor is set to the arrow that way.
Qt::CursorShape QtCursor(TGestureCursor cursor) {
    switch (cursor) {
        case TGestureCursor::HSplit:
            return Qt::SplitHCursor;
        case TGestureCursor::VSplit:
            return Qt::SplitVCursor;
        case TGestureCursor::SizeWE:
            return Qt::SizeHorCursor;
        case TGestureCursor::SizeNS:
            return Qt::SizeVerCursor;
        case TGestureCursor::HandPoint:
            return Qt::PointingHandCursor;
        default:
            return Qt::ArrowCursor;
    }
}

// The diagram window whose paint box (or a control on it) that is.
TMDIChild* WindowOfPaintBox(QWidget* control) {
    // A control that is no paint box leaves box null, so the loop never runs and the result is
    // nullptr. Otherwise the nearest enclosing diagram window decides, and only its own Image
    // counts.
    auto* box = qobject_cast<TPaintBox*>(control);
    for (QWidget* at = box; at; at = at->parentWidget())
        if (auto* window = qobject_cast<TMDIChild*>(at)) return window->Image == box ? window : nullptr;
    return nullptr;
}

// The window whose view of the page control is. Text regions lie there,
// beside the page, so that they can reach past its edge.
TMDIChild* WindowOfPageView(QWidget* control) {
    // The walk ends at the first diagram window above the control. Only the viewport of its scroll
    // area matches; a widget lying deeper in that viewport gives nullptr.
    for (QWidget* at = control; at; at = at->parentWidget())
        if (auto* window = qobject_cast<TMDIChild*>(at))
            return window->GetScrollArea()->viewport() == control ? window : nullptr;
    return nullptr;
}

// The window a drop on control at point goes to, with the paint box's pixel
// there in inBox: the paint box itself, or its view where a text region
// lies over the page.
TMDIChild* DropWindow(QWidget* control, QPoint point, QPoint& inBox) {
    // point is a copy, so a caller may pass one variable as both point and inBox.
    inBox = point;
    if (TMDIChild* window = WindowOfPaintBox(control)) return window;
    TMDIChild* window = WindowOfPageView(control);
    if (!window) return nullptr;
    // The page's position in the view goes negative as it is scrolled. With the page at (-100, 0),
    // a drop at (30, 40) in the view is pixel (130, 40) of the paint box. Drops beside the page
    // are refused.
    inBox = point - window->Image->pos();
    return window->Image->rect().contains(inBox) ? window : nullptr;
}

// The library item that a drag from the tree carries: its selected node's.
std::function<const TLibFunction*(const QTreeWidgetItem*)>& LibraryItemOf() {
    // One function for the whole program, empty until WatchLibraryTree sets it, so its users test
    // it before calling.
    static std::function<const TLibFunction*(const QTreeWidgetItem*)> itemOf;
    return itemOf;
}

// Starts a drag of the selected library item from a press in the tree.
class TLibraryTreeWatch final : public QObject {
  public:
    explicit TLibraryTreeWatch(QTreeWidget* tree) : QObject(tree), FTree(tree) {}

  protected:
    // Watches the tree's viewport, which is where an item view gets its mouse events and whose
    // coordinates itemAt expects. Folders and empty space start no drag.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        QTreeWidgetItem* node = FTree->itemAt(mouse->position().toPoint());
        auto& itemOf = LibraryItemOf();
        if (node && itemOf && itemOf(node))
            TDragController::Instance().BeginDrag(FTree->viewport(),
                                                  mouse->globalPosition().toPoint(), 5);
        // The press is passed on, so the tree still selects the node. DragObjectOf relies on this:
        // it reads the tree's current item later and remembers nothing from the press.
        return false;
    }

  private:
    QTreeWidget* FTree;
};

}  // namespace

TWindowGestures::TWindowGestures(TMDIChild& window) : FWindow(window), FCore(*this) {}

// The drag's end callback holds a bare pointer to this object, so a drag from this window must not
// outlive it. The override cursor belongs to the application and would otherwise stay after the
// window is gone.
TWindowGestures::~TWindowGestures() {
    CancelOwnDrag();
    SetScreenCursor(TGestureCursor::Default);
}

void TWindowGestures::Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    TMDIChild::SetGesturesFactory(
        [](TMDIChild& window) { return std::make_unique<TWindowGestures>(window); });
    // A drop anywhere on a diagram's paint box (its block pictures and text
    // regions included) reaches the window at the paint box's pixel under
    // the mouse, however far the window is scrolled.
    TDragController::Instance().AddTargetKind(
        {[](QWidget* control) {
             // The same two places that DropWindow resolves. A view is taken as a target as a
             // whole, and points off the page are turned down later.
             return WindowOfPaintBox(control) != nullptr || WindowOfPageView(control) != nullptr;
         },
         [](QWidget* control, QObject* source, QPoint point, TDragStep step) {
             // Stays false for a Leave step and for a point off the page; the window is not asked
             // in either case.
             bool accept = false;
             TMDIChild* window = DropWindow(control, point, point);
             if (window && step != TDragStep::Leave)
                 window->ImageDragOver(source, point.x(), point.y(),
                                       step == TDragStep::Enter ? TDragState::Enter
                                                                : TDragState::Move,
                                       accept);
             return accept;
         },
         [](QWidget* control, QObject* source, QPoint point) {
             if (TMDIChild* window = DropWindow(control, point, point))
                 window->ImageDragDrop(source, point.x(), point.y());
         }});
}

void TWindowGestures::WatchLibraryTree(QTreeWidget* tree,
                                       std::function<const TLibFunction*(const QTreeWidgetItem*)> itemOf) {
    // Stored even without a tree. The watcher below is a child of the tree and is deleted with it.
    LibraryItemOf() = std::move(itemOf);
    if (tree) tree->viewport()->installEventFilter(new TLibraryTreeWatch(tree));
}

void TWindowGestures::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                bool doubleClick, int x, int y) {
    if (button == Qt::LeftButton) {
        // BeginBlockDrag starts from this point, so it is recorded before the core sees the press.
        FPressGlobal = FWindow.Image->mapToGlobal(QPoint(x, y));
        FCore.LeftPress(x, y, shift & Qt::ShiftModifier, doubleClick);
    } else if (button == Qt::RightButton) {
        FCore.RightPress(x, y);
    }
}

void TWindowGestures::MouseMove(Qt::KeyboardModifiers, int x, int y) {
    // During a drag the moves arrive through DragOver, so the core must not also take them as
    // plain mouse moves.
    if (TDragController::Instance().IsDragging()) return;
    FCore.MouseMove(x, y);
}

void TWindowGestures::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (button == Qt::LeftButton) {
        FCore.LeftRelease(x, y);
        return;
    }
    // Any button but the left ends here, even the middle one, whose press MouseDown ignores. The
    // window's popup block is set after the core has handled the release, so that the menu
    // commands act on the block the core names.
    FCore.OtherRelease(x, y);
    FWindow.SetPopupBlock(FCore.GetPopupBlock());
}

void TWindowGestures::RightPress(int x, int y) {
    // The window calls it with (0, 0) to end whatever is going on.
    if (x == 0 && y == 0) {
        // A real right press on pixel (0, 0) comes through MouseDown, which goes straight to the
        // core, so it is not mistaken for this call.
        CancelOwnDrag();
        FCore.Cancel();
    } else {
        FCore.RightPress(x, y);
    }
}

// The source widget alone tells the kind of drag: a paint box is a block move, a region's picture
// a text region, and a child of a tree widget, such as its viewport, a library item.
TDragObject TWindowGestures::DragObjectOf(QObject* source) const {
    TDragObject object;
    if (auto* box = qobject_cast<TPaintBox*>(source)) {
        object.Kind = TDragKind::BlockMove;
        // A drag from this window's own paint box carries the address of its core, one from
        // another window that window's paint box. This keeps a move inside the diagram distinct
        // from one coming from elsewhere.
        object.Origin = box == FWindow.Image ? static_cast<const void*>(&FCore) : box;
    } else if (TTextRegionView* view = FWindow.GetTextRegions().ViewOf(source)) {
        object.Kind = TDragKind::TextRegion;
        object.TextRegion = view;
    } else if (source && qobject_cast<QTreeWidget*>(source->parent())) {
        auto* tree = static_cast<QTreeWidget*>(source->parent());
        auto& itemOf = LibraryItemOf();
        object.Kind = TDragKind::LibraryItem;
        // Looked up anew on each drag step, from the node that is current at that moment.
        object.Item = itemOf ? itemOf(tree->currentItem()) : nullptr;
    } else {
        // Nothing this window takes: a library drag without an item.
        object.Kind = TDragKind::LibraryItem;
    }
    return object;
}

void TWindowGestures::DragOver(QObject* source, int x, int y, TDragState, bool& accept) {
    accept = FCore.DragOver(DragObjectOf(source), x, y);
}

void TWindowGestures::DragDrop(QObject* source, int x, int y) {
    FCore.DragDrop(DragObjectOf(source), x, y);
}

void TWindowGestures::TextRegionMouseDown(TTextRegionView& view, int x, int y) {
    // x and y are relative to the widget that holds the paint box; subtracting the box's position
    // gives its pixel. With the box at (-50, 0), x = 20 becomes 70. The comment keeps that pixel
    // as its drag start.
    QPoint inBox(x - FWindow.Image->x(), y - FWindow.Image->y());
    view.Comment().SetDragX(inBox.x());
    view.Comment().SetDragY(inBox.y());
    TDragController::Instance().BeginDrag(view.GetPicture(), FWindow.Image->mapToGlobal(inBox), 5);
}

// Ends this window's drag and clears the core's state before another block takes the diagram, then
// gives the screen cursor back.
void TWindowGestures::BlockChanging() {
    CancelOwnDrag();
    FCore.Forget();
    SetScreenCursor(TGestureCursor::Default);
}

void TWindowGestures::CancelOwnDrag() {
    TDragController& drag = TDragController::Instance();
    QWidget* source = drag.GetSourceWidget();
    // The controller serves all windows, so a drag whose source lies outside this one is left
    // running.
    if (drag.IsArmed() && source && (source == &FWindow || FWindow.isAncestorOf(source)))
        drag.Cancel();
}

void TWindowGestures::SetContextMenuEnabled(bool enabled) { FWindow.Image->SetAutoPopup(enabled); }

void TWindowGestures::SetImageCursor(TGestureCursor cursor) {
    FWindow.Image->setCursor(QtCursor(cursor));
}

// Qt keeps override cursors on a stack. FScreenCursorSet holds this window to at most one entry:
// the first cursor pushes, later ones replace it, and Default pops it once. Repeated calls with
// Default do nothing.
void TWindowGestures::SetScreenCursor(TGestureCursor cursor) {
    // The screen's cursor stands over every control's own (the paint box
    // sets its own on every move) until it is put back.
    if (cursor == TGestureCursor::Default) {
        if (FScreenCursorSet) QGuiApplication::restoreOverrideCursor();
        FScreenCursorSet = false;
    } else if (FScreenCursorSet) {
        QGuiApplication::changeOverrideCursor(QtCursor(cursor));
    } else {
        QGuiApplication::setOverrideCursor(QtCursor(cursor));
        FScreenCursorSet = true;
    }
}

// The paint box is the source, which DragObjectOf reads as a block move. The callback ignores its
// flag and tells the core of the end either way.
void TWindowGestures::BeginBlockDrag() {
    TDragController::Instance().BeginDrag(FWindow.Image, FPressGlobal, 10,
                                          [this](bool) { FCore.EndBlockDrag(); });
}

void TWindowGestures::ShowBlockProperties(TAlgoBlock& child) {
    // The command takes no argument, so the block is handed over as the window's popup block
    // first.
    FWindow.SetPopupBlock(&child);
    FWindow.BlockPropertiesItemClick();
}

void TWindowGestures::ShowBlockMenu(TAlgoBlock& child, int32_t, int32_t) {
    FWindow.SetPopupBlock(&child);
    FWindow.PopupMenu(FWindow.BlockPopupMenu);
}

void TWindowGestures::ShowIOForm(TAlgoBlock& block, TPars& par, bool onDiagram) {
    // The window is marked as having a dialog open for as long as Execute runs, and repainted once
    // the mark is off. Off the diagram the form gets no surface to draw on.
    FWindow.SetDialogOpen(true);
    IOForm().Execute(&block, &par, onDiagram ? &FWindow.GetSurface() : nullptr);
    FWindow.SetDialogOpen(false);
    FWindow.Repaint();
}

void TWindowGestures::EditLinkNumber(TLink& link) {
    FWindow.SetDialogOpen(true);
    LinkNumForm().Execute(link, FWindow.GetSurface());
    FWindow.SetDialogOpen(false);
    FWindow.Repaint();
}

TLinkMenuChoice TWindowGestures::PopupLinkMenu(const std::vector<TLinkMenuItem>& items, int32_t,
                                               int32_t) {
    FWindow.NoteMenuShown();
    // One menu: each link opens its own items beside it.
    auto caption = [](const TLinkMenuItem& item) {
        if (item.Kind == TLinkMenuKind::Delete && MainForm && MainForm->DeleteItem)
            return ToCodePage(MainForm->DeleteItem->text());
        return item.Caption;
    };
    std::vector<TMenuItem> entries;
    // Runs parallel to entries: hidden items are in neither, so a picked index leads back to its
    // item. If the first of three items is hidden, pick 1 means the third.
    std::vector<const TLinkMenuItem*> shown;
    for (const TLinkMenuItem& item : items) {
        if (!item.Visible) continue;
        TMenuItem entry{caption(item), {}};
        for (const TLinkMenuItem& sub : item.SubItems)
            if (sub.Visible) entry.SubItems.push_back(caption(sub));
        entries.push_back(std::move(entry));
        shown.push_back(&item);
    }
    TMenuPick pick = UserAsk().PopupSubMenus(entries);
    // A dismissed menu or an index out of range gives the default choice.
    if (pick.Item < 0 || size_t(pick.Item) >= shown.size()) return {};
    const TLinkMenuItem* picked = shown[size_t(pick.Item)];
    if (picked->Kind == TLinkMenuKind::Link) {
        // The sub-items are filtered just as they were for the menu, so pick.Sub counts visible
        // ones only. A link picked without a sub-item gives the default choice.
        std::vector<const TLinkMenuItem*> subs;
        for (const TLinkMenuItem& sub : picked->SubItems)
            if (sub.Visible) subs.push_back(&sub);
        if (pick.Sub < 0 || size_t(pick.Sub) >= subs.size()) return {};
        picked = subs[size_t(pick.Sub)];
    }
    return {picked->Kind, picked->LinkIndex};
}

void TWindowGestures::RenderTextRegions() { FWindow.GetTextRegions().Render(); }

void TWindowGestures::DropLibraryItem(const TLibFunction& item, TUnitPoint at) {
    // The leading :: picks the free function; without it the name would mean this method. It
    // receives this object to ask for the new block's name and to update trees and windows.
    if (TAlgoBlock* block = GetBlock()) ::DropLibraryItem(*block, item, at, GetSurface(), *this);
}

void TWindowGestures::MoveTextRegion(void* region, int32_t x, int32_t y) {
    // The pointer must be a TTextRegionView, which is what DragObjectOf puts into the drag. The
    // comment takes the new position first, then the view is placed by it.
    auto* view = static_cast<TTextRegionView*>(region);
    if (!view) return;
    view->Comment().DragTo(x, y);
    view->Place();
}

void TWindowGestures::Copy(bool cut) {
    if (MainForm && FWindow.GetPopupBlock()) MainForm->Clipboard.Set(FWindow.GetPopupBlock(), cut);
}

bool TWindowGestures::CanPaste() const {
    return MainForm && FWindow.GetBlock() && MainForm->Clipboard.CanPaste(*FWindow.GetBlock());
}

void TWindowGestures::Paste() {
    // Also guards the pointers used below, since CanPaste is false without a main form or a block.
    // The block goes where the right button was last pressed.
    if (!CanPaste()) return;
    PasteBlock(*FWindow.GetBlock(), MainForm->Clipboard, FWindow.GetLastRightPress(), GetSurface(),
               *this);
}

bool TWindowGestures::AskNewBlock(TAlgoBlock& child, TAlgoBlock& owner, bool folderTicked,
                                  bool folderLocked, TNewBlockAnswer& answer) {
    TCreateBlockForm& form = CreateBlockForm();
    // Set before Execute shows the form. When the form is refused, answer keeps what it held.
    form.CreateDirCheckBox->setChecked(folderTicked);
    if (!form.Execute(&child, &owner, false, folderLocked)) return false;
    answer.CreateDir = form.CreateDir;
    answer.Name = form.nName;
    answer.DirName = form.DirName;
    answer.FileName = form.FileName;
    return true;
}

void TWindowGestures::BuildProjectTree(TAlgoBlock& block, TAlgoBlock& owner) {
    if (MainForm) MainForm->BuildProjectTree(&block, &owner);
}

void TWindowGestures::RemoveProjectTreeNode(TAlgoBlock& block) {
    if (MainForm) MainForm->RemoveProjectTreeNode(&block);
}

void TWindowGestures::CloseWindowOf(TAlgoBlock& block) {
    if (!MainForm) return;
    // Goes through all diagram windows without stopping at the first match, so every one that
    // shows the block is closed.
    for (TMDIChild* window : MainForm->DiagramWindows())
        // The workspace frame goes with it.
        if (window->GetBlock() == &block) window->CloseWindow();
}

void TWindowGestures::EraseWindowsOf(TAlgoBlock& owner) {
    if (!MainForm) return;
    // Matches windows that show the owner itself, since its children are drawn there.
    for (TMDIChild* window : MainForm->DiagramWindows())
        if (window->GetBlock() == &owner) window->EraseDiagram();
}

void TWindowGestures::RedrawWindowsOf(TAlgoBlock& owner) {
    if (!MainForm) return;
    for (TMDIChild* window : MainForm->DiagramWindows())
        if (window->GetBlock() == &owner) window->RedrawDiagram();
}
