// TMainForm: its diagram windows, the project tree and the commands that act
// on the active diagram window.
#include "editor/windows/projecttree.h"

#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>

#include <charconv>

#include "editor/windows/blockpropsform.h"
#include "editor/windows/childwin.h"
#include "editor/windows/ioconnectform.h"
#include "editor/windows/mainform.h"
#include "editor/windows/qttext.h"
#include "editor/windows/textregionview.h"
#include "editor/windows/workspaceform.h"
#include "model/algoblock.h"

namespace {

// A tree's viewport events turned into the panel's cursor and clicks.
class TTreeClicks : public QObject {
  public:
    // The filter is a child of the tree, so it is destroyed with the tree and FTree cannot outlive
    // its target.
    TTreeClicks(QTreeWidget* tree, std::function<void(QTreeWidgetItem*)> onRelease)
        : QObject(tree), FTree(tree), FOnRelease(std::move(onRelease)) {}

  protected:
    // Watches the viewport, whose mouse positions are already in the coordinates itemAt expects.
    // Moves and releases away from an item go on to the base class, so the tree still handles them
    // itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            bool over = FTree->itemAt(mouse->position().toPoint()) != nullptr;
            FTree->viewport()->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (QTreeWidgetItem* item = FTree->itemAt(mouse->position().toPoint())) {
                // The release may close the tree's page; the tree stays.
                FOnRelease(item);
                // The item is not touched after the callback, which may have deleted it: a project
                // that fails to load makes ListProjects clear the list. Returning false still lets
                // the tree see the release, so it can finish its own press handling.
                return false;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QTreeWidget* FTree;
    std::function<void(QTreeWidgetItem*)> FOnRelease;
};

// The whole text when it has no "%", else the part before it, as a whole
// number; false when it is none.
bool ScaleFromText(const std::string& text, int32_t& scale) {
    // Without a "%" find gives npos and substr keeps the whole text. "150%" leaves "150", while
    // "75 %" leaves "75 " and is refused below for its trailing blank.
    std::string number = text.substr(0, text.find('%'));
    size_t start = number.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    const char* first = number.data() + start;
    const char* last = number.data() + number.size();
    // from_chars takes a minus sign but no plus, so a leading plus is stepped over here. A lone
    // "+" then leaves an empty range, which fails.
    if (*first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, scale);
    // A number too large for int32_t comes back as an error, and text after the digits, as in
    // "12x", leaves end short of last.
    return error == std::errc() && end == last;
}

}  // namespace

TOneDirect* TreeNodeObject(const QTreeWidgetItem* node) {
    // The pointer went into the node as a TOneDirect*, and a void* may only be cast back to the
    // type it was made from. Callers that need a block use dynamic_cast on the result.
    return node ? static_cast<TOneDirect*>(node->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

void HookTreeClicks(QTreeWidget* tree, std::function<void(QTreeWidgetItem*)> onRelease) {
    // Without tracking, moves arrive only while a button is held, and the hand cursor would not
    // follow the mouse.
    tree->setMouseTracking(true);
    tree->viewport()->installEventFilter(new TTreeClicks(tree, std::move(onRelease)));
}

// Keeps one live window per block: a block already shown has its window brought forward, and the
// caption is then ignored. Otherwise a new window is indexed in FBlockWindows, framed, given its
// block and activated.
TMDIChild* TMainForm::OpenWindow(const QString& caption, TAlgoBlock* block) {
    if (!block) return nullptr;
    if (ShowBlockWindow(block)) return BlockWindow(block);
    auto* window = new TMDIChild;
    FBlockWindows[block] = window;
    // A window marked DoneClose may still await destruction when its block is opened again and the
    // entry replaced. Comparing the window keeps the late signal of the old one from erasing the
    // entry of the new one.
    connect(window, &QObject::destroyed, this, [this, block, window] {
        auto at = FBlockWindows.find(block);
        if (at != FBlockWindows.end() && at->second == window) FBlockWindows.erase(at);
    });
    QMdiSubWindow* frame = MdiArea->addSubWindow(window);
    // Closing the frame deletes it together with the diagram window, which fires the destroyed
    // handler above and clears the index.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // A new window fills the workspace but for a small margin, each one a
    // title bar lower and further right than the one before, as windows
    // cascade, so that every caption stays in sight.
    const int step = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
    // The list already counts the new frame, so the first window gets shift 0 and the third two
    // steps; with the ninth, (9 - 1) % 8 starts again at 0.
    const int shift = step * int((MdiArea->subWindowList().size() - 1) % 8);
    frame->move(shift, shift);
    // The shift is taken off the size as well, so the right and bottom edges stay WindowMargin
    // inside the viewport wherever the window starts.
    frame->resize(MdiArea->viewport()->size() -
                  QSize(WindowMargin + shift, WindowMargin + shift));
    window->ChoosePictures(block->GetLevel() == blDevice);
    window->SetBlock(block);
    window->setWindowTitle(caption);
    frame->show();
    MdiArea->setActiveSubWindow(frame);
    // Save As is disabled when the window just opened shows the project's root block.
    FileSaveAsItem->setEnabled(block != Block);
    return window;
}

// A window that has finished closing counts as none, even while its entry is still in the index.
TMDIChild* TMainForm::BlockWindow(const TAlgoBlock* block) const {
    auto at = FBlockWindows.find(block);
    if (at == FBlockWindows.end() || at->second->DoneClose) return nullptr;
    return at->second;
}

bool TMainForm::ShowBlockWindow(TAlgoBlock* block) {
    TMDIChild* window = BlockWindow(block);
    if (!window) return false;
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (frame) {
        if (frame->isMinimized()) frame->showNormal();
        MdiArea->setActiveSubWindow(frame);
    }
    return true;
}

void TMainForm::OpenBlockWindow(TAlgoBlock* block) {
    if (block) OpenWindow(BlockTitle(*block), block);
}

// A block is drawn in its owner's diagram, so that is the window opened; the root block has no
// owner and is not shown this way.
void TMainForm::ShowFoundBlock(TOneDirect* object) {
    auto* block = dynamic_cast<TAlgoBlock*>(object);
    if (!block || !block->GetOwnerBlock()) return;
    OpenBlockWindow(block->GetOwnerBlock());
    TMDIChild* window = ActiveDiagram();
    if (!window || !window->GetBlock()) return;
    TAlgoBlock* shown = window->GetBlock();
    // Everything is deselected first, so that the toggle below can only switch the found block on.
    shown->DeselectAll();
    if (TAlgoBlock* child = shown->FindChildByPID(block->GetPID())) child->ToggleSelected();
    window->Repaint();
}

void TMainForm::RepaintBlockWindows(TAlgoBlock* block) {
    for (TMDIChild* window : DiagramWindows())
        if (TAlgoBlock* shown = window->GetBlock(); shown && (shown == block || shown->IsParentOf(block)))
            window->Repaint();
}

void TMainForm::CloseBlockWindows(TAlgoBlock* block) {
    for (TMDIChild* window : DiagramWindows())
        if (window->GetBlock() == block && !window->DoneClose) {
            auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
            if (frame)
                frame->close();
            else
                window->close();
        }
}

// With no parent the whole tree is rebuilt; otherwise the block's branch is added below the
// parent's node, or at top level when the parent has none. A block without a container changes
// nothing.
void TMainForm::BuildProjectTree(TAlgoBlock* block, TOneDirect* parent) {
    if (!block || !block->GetContainer()) return;
    QTreeWidgetItem* under = nullptr;
    if (!parent) {
        ChildrenTree->clear();
        // The index holds bare pointers to nodes that clear() has just deleted, so both are
        // emptied together.
        FTreeNodes.clear();
    } else {
        under = FindTreeNode(parent, nullptr);
    }
    AddTreeNodes(block, under);
    if (QTreeWidgetItem* first = ChildrenTree->topLevelItem(0)) first->setExpanded(true);
}

// One node per container: a block built again loses its old node first.
QTreeWidgetItem* TMainForm::AddTreeNodes(TAlgoBlock* block, QTreeWidgetItem* parent) {
    RemoveProjectTreeNode(block);
    auto* node = new QTreeWidgetItem;
    node->setText(0, FromCodePage(FormatCaptionComment(*block)));
    // The cast to TOneDirect* before the void* must match the one in TreeNodeObject, or the
    // pointer read back could be wrong.
    node->setData(0, Qt::UserRole, QVariant::fromValue<void*>(static_cast<TOneDirect*>(block)));
    if (parent)
        parent->addChild(node);
    else
        ChildrenTree->addTopLevelItem(node);
    FTreeNodes[block] = node;
    // Children without a container get no node, and the walk does not go below them.
    for (TAlgoBlock* child = block->GetItems(); child; child = ChainNext(child))
        if (child->GetContainer()) AddTreeNodes(child, node);
    return node;
}

// Each object has one node at most, so the node found by the index is the
// first one a walk from start would meet, when it lies below start.
QTreeWidgetItem* TMainForm::FindTreeNode(const TOneDirect* object, QTreeWidgetItem* start) const {
    auto at = FTreeNodes.find(object);
    if (at == FTreeNodes.end()) return nullptr;
    if (!start) return at->second;
    // Climbs from the node towards the root, so the cost is the node's depth and not the size of
    // the tree; start itself counts as a match.
    for (QTreeWidgetItem* node = at->second; node; node = node->parent())
        if (node == start) return at->second;
    return nullptr;
}

// Deleting a tree item deletes its children too, so the whole branch leaves the index, and it must
// do so before the delete while the nodes can still be read.
void TMainForm::ForgetTreeNodes(QTreeWidgetItem* node) {
    FTreeNodes.erase(TreeNodeObject(node));
    for (int i = 0; i < node->childCount(); ++i) ForgetTreeNodes(node->child(i));
}

void TMainForm::RemoveProjectTreeNode(const TOneDirect* object) {
    QTreeWidgetItem* node = FindTreeNode(object, nullptr);
    if (!node) return;
    ForgetTreeNodes(node);
    // The item's destructor also takes it out of its parent or the tree.
    delete node;
}

void TMainForm::UpdateProjectTreeNode(const TOneDirect* object) {
    if (QTreeWidgetItem* node = FindTreeNode(object, nullptr))
        node->setText(0, FromCodePage(FormatCaptionComment(*object)));
}

void TMainForm::ChildrenTreeMouseUp(QTreeWidgetItem* item) {
    // The window keeps its own caption up to date.
    if (auto* block = dynamic_cast<TAlgoBlock*>(TreeNodeObject(item))) OpenWindow(QString(), block);
}

void TMainForm::ShowScale() {
    if (TMDIChild* window = ActiveDiagram())
        ScaleCombo->setEditText(QString::number(window->GetScale()) + "%");
}

void TMainForm::ZoomActive(float factor) {
    TMDIChild* window = ActiveDiagram();
    if (!window) return;
    window->RightPress(0, 0);
    window->Zoom(factor);
    ShowScale();
    window->Repaint();
}

// Text that is no number is replaced by the window's present scale. Picking from the list passes
// false, while Enter or leaving the box passes true and rewrites the text from the scale the
// window ended with.
void TMainForm::ScaleComboChange(bool showScale) {
    TMDIChild* window = ActiveDiagram();
    if (!window) return;
    window->RightPress(0, 0);
    int32_t scale = 0;
    if (!ScaleFromText(ScaleCombo->currentText().toStdString(), scale)) {
        ShowScale();
        return;
    }
    // Zoom takes a factor relative to the present scale, not a percentage: 150 typed at 100 gives
    // 1.5, and 50 typed at 200 gives 0.25.
    window->Zoom(float(double(scale) / window->GetScale()));
    if (showScale) ShowScale();
}

void TMainForm::Workspace1Click() {
    TMDIChild* window = ActiveDiagram();
    if (!window || !window->GetBlock()) return;
    int32_t width = 0, height = 0;
    window->GetWorkspaceSizeMm(width, height);
    // The dialog starts from the present size in millimetres and changes both values in place; a
    // cancel returns before the window or the block is touched.
    if (!WorkSpaceForm().Execute(width, height)) return;
    window->SetWorkspaceSizeMm(width, height);
    TAlgoBlock* block = window->GetBlock();
    block->SetWorkspWidth(width);
    block->SetWorkspHeight(height);
    // The frame moved: the lines at the block's own pins follow it.
    block->AnchorInputLines(window->GetSurface());
    block->AnchorOutputLines(window->GetSurface());
    block->UpdateAllLines();
    window->GetTextRegions().Place();
    window->Repaint();
}

// Gives null for the root block and also when the owner's diagram is not open, so callers must be
// ready to work without a surface.
TMDIChild* TMainForm::OwnerWindow(const TAlgoBlock* block) const {
    const TAlgoBlock* owner = block ? block->GetOwnerBlock() : nullptr;
    if (!owner) return nullptr;
    for (TMDIChild* window : DiagramWindows())
        if (window->GetBlock() == owner && !window->DoneClose) return window;
    return nullptr;
}

void TMainForm::BlockPropertiesItemClick() {
    TMDIChild* window = ActiveDiagram();
    if (!window || !window->GetBlock()) return;
    TAlgoBlock* block = window->GetBlock();
    // The block is drawn in its owner's diagram; on its own page it would
    // leave a stray copy of itself.
    TMDIChild* owner = OwnerWindow(block);
    // The owner's window is told that a dialog is open for just as long as Execute runs; the
    // matching false below must be reached on every path.
    if (owner) owner->SetDialogOpen(true);
    BlockPropsForm().Execute(block, owner ? &owner->GetSurface() : nullptr, 0, GetPortability(),
                             nullptr);
    if (owner) {
        owner->SetDialogOpen(false);
        owner->Repaint();
    }
    // The dialog may have changed the text that the node's caption is made from.
    UpdateProjectTreeNode(block);
    // Pins shown or hidden move the frame pins: the lines there follow.
    block->AnchorInputLines(window->GetSurface());
    block->AnchorOutputLines(window->GetSurface());
    block->UpdateAllLines();
    window->Repaint();
}

void TMainForm::IOConnectionsItemClick() {
    TMDIChild* window = ActiveDiagram();
    if (!window || !window->GetBlock()) return;
    TMDIChild* owner = OwnerWindow(window->GetBlock());
    IOConnectForm().Execute(window->GetBlock(), owner ? &owner->GetSurface() : nullptr);
}

// The pictures are repainted in the owner's diagram; if that is not open there is nothing to do.
void TMainForm::RepaintPictures(TAlgoBlock& block) {
    if (TMDIChild* window = OwnerWindow(&block)) window->RepaintPictures(block);
}
