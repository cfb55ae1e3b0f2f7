/*
 * Shows a project's devices with their parameter and extra lists in one tree, and the parameters
 * of the clicked list in a sortable view beside it. Rebuild makes the tree from FProject; ShowList
 * finds a node's list in its device again, and AddRows walks the device's blocks to fill the rows.
 * FDevice, FShownName and FShownExtra remember what is on show, so Refresh can bring it back after
 * a rebuild. Device nodes and rows hold bare addresses, so BlockFreed must be told when a block
 * goes.
 */
#include "editor/windows/listspreview.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "editor/windows/blockpropsform.h"
#include "editor/windows/editorforms.h"
#include "editor/windows/mainform.h"
#include "editor/windows/qttext.h"
#include "model/algoblock.h"
#include "model/checks.h"
#include "model/extralist.h"
#include "model/parlist.h"
#include "model/pars.h"

namespace {

// Set by the constructor and cleared by the destructor, so ExistingLists can look for the window
// without making one.
TLists* Instance = nullptr;

// What a device node or a row stands for.
constexpr int kObjectRole = Qt::UserRole;
// A list node's position among its device's extra lists; -1 for a
// parameter list, -2 for a device node.
constexpr int kPositionRole = Qt::UserRole + 1;
// A list node's list name. A list node keeps no pointer: a list freed while
// the node shows it must not be reached through the node.
constexpr int kNameRole = Qt::UserRole + 2;
constexpr int kDeviceNode = -2;
constexpr int kParListNode = -1;

// The address comes back from an integer with no type check, so T must be the type that was
// stored. An item without the role gives nullptr.
template <class T>
T* NodeObject(const QTreeWidgetItem* item) {
    return item ? reinterpret_cast<T*>(item->data(0, kObjectRole).value<quintptr>()) : nullptr;
}

void SetNodeObject(QTreeWidgetItem* item, const void* object) {
    item->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
}

// A node without the role would read as 0, which is a real extra list position, so every node
// added to the tree must have its position set.
int NodePosition(const QTreeWidgetItem* node) { return node->data(0, kPositionRole).toInt(); }

std::string NodeListName(const QTreeWidgetItem* node) {
    return node->data(0, kNameRole).toByteArray().toStdString();
}

// The name is stored as raw bytes, not as converted text, so it compares equal to the model's own
// name later.
void SetListNode(QTreeWidgetItem* node, const std::string& name, int position) {
    node->setData(0, kPositionRole, position);
    node->setData(0, kNameRole, QByteArray::fromStdString(name));
}

// The list a node names, as the device holds it now; nullptr when the
// device no longer has it.
const TOneDirect* LiveList(const TAlgoBlock& device, int position, const std::string& name) {
    if (position == kParListNode) {
        for (const TParList* list = device.GetParLists(); list; list = ChainNext(list))
            if (list->GetListName() == name) return list;
        return nullptr;
    }
    // The position alone is not enough once lists come or go. With lists A, B, C and B removed,
    // the node for B (position 1) reaches C, whose name differs, and the node for C (position 2)
    // runs off the end; both give nullptr.
    const TExtraList* list = device.GetExtraLists();
    for (int at = 0; list && at < position; ++at) list = ChainNext(list);
    return list && list->GetListName() == name ? list : nullptr;
}

// Searches the block's own parameters and then its whole subtree. The parameter is compared by
// address and never followed, so the caller may pass one that has since been freed.
bool HoldsPar(const TAlgoBlock& block, const TPars* par) {
    for (const TPars* own = block.GetPars(); own; own = ChainNext(own))
        if (own == par) return true;
    for (const TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child))
        if (HoldsPar(*child, par)) return true;
    return false;
}

QAction* NewItem(QObject* owner, const char* name, const QKeySequence& shortcut = {}) {
    auto* action = new QAction(owner);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    return action;
}

}  // namespace

TLists::TLists(QWidget* parent) : QDialog(parent, Qt::Tool) {
    Instance = this;
    setObjectName("Lists");
    setModal(false);
    resize(760, 420);
    ListsTree = new QTreeWidget;
    ListsTree->setObjectName("ListsTree");
    ListsTree->setHeaderHidden(true);
    ListsTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListsTree->setMouseTracking(true);
    ParsView = new QTreeWidget;
    ParsView->setObjectName("ParsView");
    ParsView->setRootIsDecorated(false);
    ParsView->setColumnCount(3);
    ParsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ParsView->setSelectionMode(QAbstractItemView::SingleSelection);
    ParsView->setSortingEnabled(true);
    ParsView->sortByColumn(0, Qt::AscendingOrder);
    ParsView->header()->resizeSection(0, 150);
    ParsView->header()->resizeSection(2, 350);
    ParsView->setContextMenuPolicy(Qt::CustomContextMenu);
    CloseButton = NewDialogButton(this, "CloseButton");

    ParPopup = new QMenu(this);
    ParPopup->setObjectName("ParPopup");
    EditItem = NewItem(this, "EditItem");
    FindItem = NewItem(this, "FindItem", QKeySequence("Ctrl+F"));
    Clipb = NewItem(this, "Clipb", QKeySequence("Ctrl+C"));
    ParPopup->addActions({EditItem, FindItem, Clipb});
    // These actions belong to the parameter view and answer their keys only while the focus is in
    // it or a child of it.
    for (QAction* item : {FindItem, Clipb}) {
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        ParsView->addAction(item);
    }

    auto* panes = new QHBoxLayout;
    panes->addWidget(ListsTree, 1);
    panes->addWidget(ParsView, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panes);
    layout->addLayout(ButtonRow({CloseButton}));

    connect(CloseButton, &QPushButton::clicked, this, &TLists::CloseButtonClick);
    connect(EditItem, &QAction::triggered, this, &TLists::EditItemClick);
    connect(FindItem, &QAction::triggered, this, &TLists::FindItemClick);
    connect(Clipb, &QAction::triggered, this, &TLists::ClipbClick);
    // Item views get their mouse events on the viewport, and itemAt expects viewport coordinates,
    // so the filter sits there and not on the tree itself.
    ListsTree->viewport()->installEventFilter(this);
    connect(ParsView, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        EditItem->setEnabled(ParsView->currentItem() != nullptr);
        ParPopup->popup(ParsView->viewport()->mapToGlobal(point));
    });
}

TLists::~TLists() {
    if (Instance == this) Instance = nullptr;
}

TLists& Lists() {
    // The result of new is not kept here because the constructor stores it in Instance; with a
    // main window as parent, that window owns the form.
    if (!Instance) new TLists(MainForm);
    return *Instance;
}

TLists* ExistingLists() { return Instance; }

void TLists::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setWindowTitle(Tr("Lists Preview"));
    ParsView->setHeaderLabels(
        {Tr("Parameter Name"), Tr("Value"), Tr("Additional Lists")});
    CloseButton->setText(Tr("Close"));
    EditItem->setText(Tr("Edit..."));
    FindItem->setText(Tr("Find Block"));
    Clipb->setText(Tr("Copy parameters' names"));
}

bool TLists::eventFilter(QObject* watched, QEvent* event) {
    // The release is acted on but not swallowed: the filter goes on to the base class, so the tree
    // still does its own selecting and expanding.
    if (watched == ListsTree->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (QTreeWidgetItem* node = ListsTree->itemAt(mouse->position().toPoint())) ShowList(node);
    }
    // The hand shows where a click opens a list; every move asks again, so
    // the hand goes as soon as the mouse leaves the node for empty space.
    if (watched == ListsTree->viewport() && event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QTreeWidgetItem* node = ListsTree->itemAt(mouse->position().toPoint());
        bool onList = node && NodePosition(node) != kDeviceNode;
        ListsTree->viewport()->setCursor(onList ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    return QDialog::eventFilter(watched, event);
}

void TLists::ShowLists(TAlgoBlock* project) {
    FProject = project;
    Refill(nullptr, std::string(), nullptr);
    show();
    raise();
    activateWindow();
}

// Rebuilds the tree and, when a device and list name are given, opens that list with the parameter
// selected. Without them the parameter view stays empty. Either kind of list may match, and
// parameter lists are met first because AddDevices adds them first.
void TLists::Refill(TAlgoBlock* device, const std::string& listName, TPars* par) {
    Rebuild();
    if (!device || listName.empty()) return;
    if (QTreeWidgetItem* node = FindListNode(device, listName, std::nullopt))
        ShowListNode(node, par);
}

void TLists::Rebuild() {
    FStale = false;
    ListsTree->clear();
    ParsView->clear();
    // The rebuild forgets the shown device, so a caller that wants to return to it must copy
    // FDevice beforehand, as Refresh does.
    FDevice = nullptr;
    if (FProject) AddDevices(*FProject);
}

// The device is only compared with the nodes' addresses. When extra is set, the kind must match
// too: if a parameter list and an extra list are both named X, true skips the first and returns
// the second.
QTreeWidgetItem* TLists::FindListNode(const TAlgoBlock* device, const std::string& listName,
                                      std::optional<bool> extra) const {
    for (int i = 0; i < ListsTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* deviceNode = ListsTree->topLevelItem(i);
        if (NodeObject<TAlgoBlock>(deviceNode) != device) continue;
        for (int j = 0; j < deviceNode->childCount(); ++j) {
            QTreeWidgetItem* node = deviceNode->child(j);
            if (NodeListName(node) != listName) continue;
            if (extra && *extra != (NodePosition(node) != kParListNode)) continue;
            return node;
        }
        return nullptr;
    }
    return nullptr;
}

// Making the node current does not fill the rows, so ShowList is called as well, and the parameter
// is searched for only among the rows it has just made.
void TLists::ShowListNode(QTreeWidgetItem* node, const TPars* par) {
    ListsTree->setCurrentItem(node);
    ShowList(node);
    for (int row = 0; par && row < ParsView->topLevelItemCount(); ++row)
        if (RowPar(ParsView->topLevelItem(row)) == par)
            ParsView->setCurrentItem(ParsView->topLevelItem(row));
}

void TLists::ListsChanged() { MarkStale(this, FStale, &TLists::Refresh); }

void TLists::Refresh() {
    // Rebuild clears the flag, so once a click has refreshed the window early, a later call finds
    // nothing to do and keeps the user's selection.
    if (!FStale) return;
    TAlgoBlock* device = FDevice;
    const bool extra = FShownExtra;
    const std::string name = FShownName;
    // Only compared with the rows of the new list, never followed.
    const TPars* par = RowPar(ParsView->currentItem());
    Rebuild();
    if (!device) return;
    if (QTreeWidgetItem* node = FindListNode(device, name, extra)) ShowListNode(node, par);
}

// Devices are listed where they are found; one inside another is not.
void TLists::AddDevices(TAlgoBlock& block) {
    for (TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child)) {
        if (!IsDevice(*child)) {
            AddDevices(*child);
            continue;
        }
        auto* deviceNode = new QTreeWidgetItem(ListsTree, {FromCodePage(child->GetDeviceCaption())});
        SetNodeObject(deviceNode, child);
        deviceNode->setData(0, kPositionRole, kDeviceNode);
        for (TParList* list = child->GetParLists(); list; list = ChainNext(list)) {
            auto* node = new QTreeWidgetItem(deviceNode, {FromCodePage(list->GetListName())});
            SetListNode(node, list->GetListName(), kParListNode);
        }
        int position = 0;
        for (TExtraList* list = child->GetExtraLists(); list; list = ChainNext(list), ++position) {
            // The skipped list still uses up a position, since continue runs the loop's increment.
            // With lists A, _UPPERLEVEL, B the node for B gets position 2, which is where LiveList
            // and the parameters' flags expect it.
            if (list->GetListName() == "_UPPERLEVEL") continue;
            // The user sees the comment, while the node is found again by the list's name.
            auto* node = new QTreeWidgetItem(deviceNode, {FromCodePage(list->GetComment())});
            SetListNode(node, list->GetListName(), position);
        }
        deviceNode->setExpanded(true);
    }
}

void TLists::ShowList(QTreeWidgetItem* node) {
    // Device nodes have no parent, so a click on one leaves the current list on show.
    if (!node || !node->parent()) return;
    FDevice = NodeObject<TAlgoBlock>(node->parent());
    ParsView->clear();
    const int position = NodePosition(node);
    FShownExtra = position != kParListNode;
    FShownName = NodeListName(node);
    // The list is looked up in the device as it is now.
    const TOneDirect* list = FDevice ? LiveList(*FDevice, position, FShownName) : nullptr;
    if (!list) return;
    // With sorting on, the view would sort again as rows are added and their captions set. Turning
    // it back on sorts once, by the column and order in the header.
    ParsView->setSortingEnabled(false);
    AddRows(*FDevice, *list, position);
    ParsView->setSortingEnabled(true);
}

// Children first, each with its subtree, then the block's own parameters.
void TLists::AddRows(TAlgoBlock& block, const TOneDirect& list, int32_t position) {
    for (TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child))
        AddRows(*child, list, position);
    for (TPars* par = block.GetPars(); par; par = ChainNext(par)) {
        if (position == kParListNode) {
            if (par->GetListName() == static_cast<const TParList&>(list).GetListName())
                AddRow(par->GetParName(), *par);
            continue;
        }
        // A flag past the parameter's last slot reads as no membership.
        if (!par->GetExtraListInc(position)) continue;
        // A list with renaming shows its own name for the parameter. Otherwise a parameter whose
        // parameter list is missing appears only under a non-empty _ALARMS name and is left out if
        // it has none; the rest show their plain name.
        if (static_cast<const TExtraList&>(list).GetRename()) {
            AddRow(par->GetExtraListName(position), *par);
        } else if (IsParListMissing(block, *par)) {
            std::string alarmName;
            if (par->IsInExtraList("_ALARMS", block.GetExtraLists(), &alarmName) &&
                !alarmName.empty())
                AddRow(alarmName, *par);
        } else {
            AddRow(par->GetParName(), *par);
        }
    }
}

void TLists::AddRow(const std::string& caption, TPars& par) {
    auto* row = new QTreeWidgetItem(ParsView);
    row->setText(0, FromCodePage(caption));
    row->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(&par)));
    row->setText(1, FromCodePage(par.GetValueText()));
    // The third column is worked out from the project's extra lists, not from those of the shown
    // device.
    if (FProject) row->setText(2, FromCodePage(par.GetExtraListsText(FProject->GetExtraLists())));
    QStyle* look = style();
    if (par.IsListFedInput(FindSignalSource(par) != nullptr))
        row->setIcon(0, look->standardIcon(QStyle::SP_ArrowRight));
    else if (par.GetIOType() == ioOutput && par.GetConst())
        row->setIcon(0, look->standardIcon(QStyle::SP_DialogApplyButton));
}

TPars* TLists::RowPar(const QTreeWidgetItem* row) { return NodeObject<TPars>(row); }

// The row's address is trusted only after it is found among the parameters FDevice holds now;
// otherwise the answer is nullptr and the menu actions do nothing.
TPars* TLists::SelectedPar() const {
    TPars* par = RowPar(ParsView->currentItem());
    return par && FDevice && HoldsPar(*FDevice, par) ? par : nullptr;
}

void TLists::EditItemClick() {
    // Pending changes are brought in first, so the selection is read from current rows.
    Refresh();
    TPars* par = SelectedPar();
    if (!par) return;
    auto* block = static_cast<TAlgoBlock*>(par->GetOwner());
    if (!block) return;
    // Copied before the dialog runs, because the parameter may be gone afterwards and its name
    // could not be asked for.
    const std::string listName = par->GetListName();
    if (!BlockPropsForm().Execute(block, nullptr, 1,
                                  MainForm ? MainForm->GetPortability() : nullptr, par))
        return;
    // The dialog may have removed the entry with an array element; then the
    // list it was in is shown without it.
    bool kept = false;
    // Looks for the address in the block's chain without following it, since the parameter may no
    // longer exist.
    for (TPars* p = block->GetPars(); p && !kept; p = ChainNext(p)) kept = p == par;
    // The entry stays in view under the list it may have moved to.
    if (kept)
        Refill(FDevice, par->GetListName(), par);
    else
        Refill(FDevice, listName, nullptr);
}

void TLists::FindItemClick() {
    hide();
    Refresh();
    TPars* par = SelectedPar();
    if (par && par->GetOwner() && MainForm) MainForm->ShowFoundBlock(par->GetOwner());
}

// Copies the first column in the order shown, each name followed by a line break, including the
// last: rows A and B give two full lines. With no rows the clipboard gets an empty text.
void TLists::ClipbClick() {
    QString names;
    for (int row = 0; row < ParsView->topLevelItemCount(); ++row)
        names += ParsView->topLevelItem(row)->text(0) + '\n';
    QGuiApplication::clipboard()->setText(names);
}

void TLists::BlockFreed(const TAlgoBlock& block) {
    // Rows may point to parameters of any block under the device, so they all go, whichever block
    // is freed. FDevice is kept if it is another block, and a later Refresh can then fill the view
    // again.
    ParsView->clear();
    if (&block == FProject) {
        FProject = nullptr;
        FDevice = nullptr;
        ListsTree->clear();
        return;
    }
    if (&block == FDevice) FDevice = nullptr;
    // The block is only compared by address. AddDevices gives a device one node, so the index
    // shift after a removal passes over no second match.
    for (int i = 0; i < ListsTree->topLevelItemCount(); ++i)
        if (NodeObject<TAlgoBlock>(ListsTree->topLevelItem(i)) == &block)
            delete ListsTree->takeTopLevelItem(i);
}
