// The block library browser of the main window: the tree of library
// folders and items, its popup menu, and Add to Library.
#include "editor/windows/libbrowser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "editor/windows/childwin.h"
#include "editor/windows/dirdialogform.h"
#include "editor/windows/mainform.h"
#include "editor/windows/qttext.h"
#include "model/algoblock.h"
#include "model/fileutils.h"
#include "model/folder.h"
#include "model/libfunction.h"
#include "model/userask.h"
#include "qtcanvas/qtcanvas.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

namespace fs = std::filesystem;

// The node takes over the folder. The type kType is what lets NodeFolder and NodeFunction
// recognise such a node before they cast it.
TLibNode::TLibNode(std::unique_ptr<TFolder> folder)
    : QTreeWidgetItem(kType), FFolder(std::move(folder)) {}

TLibNode::TLibNode(std::unique_ptr<TLibFunction> function)
    : QTreeWidgetItem(kType), FFunction(std::move(function)) {}

TLibNode::~TLibNode() = default;

// Null for no node, for an item of another type and for a node without a folder, so callers can
// pass LibNode or currentItem() unchecked.
TFolder* NodeFolder(const QTreeWidgetItem* node) {
    return node && node->type() == TLibNode::kType ? static_cast<const TLibNode*>(node)->GetFolder()
                                                    : nullptr;
}

TLibFunction* NodeFunction(const QTreeWidgetItem* node) {
    return node && node->type() == TLibNode::kType
               ? static_cast<const TLibNode*>(node)->GetFunction()
               : nullptr;
}

// Walks the tree with a stack of its own, a node before its children. Siblings are pushed last to
// first: for A, B, C the stack gives back A, then all below A, then B. Each list in FNodes is
// therefore in the order of the tree, on which FindLibFunction and FindFolderMetafiles rely.
void TLibIndex::Build(const QTreeWidget& tree) {
    FNodes.clear();
    std::vector<QTreeWidgetItem*> pending;
    for (int i = tree.topLevelItemCount(); i-- > 0;) pending.push_back(tree.topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem* node = pending.back();
        pending.pop_back();
        if (const TLibFunction* item = NodeFunction(node))
            FNodes[item->GetFunction()].push_back(node);
        for (int i = node->childCount(); i-- > 0;) pending.push_back(node->child(i));
    }
}

const std::vector<QTreeWidgetItem*>& TLibIndex::Find(std::string_view function) const {
    // The result is a reference, so a miss needs an empty list that outlives the call.
    static const std::vector<QTreeWidgetItem*> none;
    auto at = FNodes.find(std::string(function));
    return at == FNodes.end() ? none : at->second;
}

std::vector<TLibEntry> ListLibraryFolder(const std::string& folder) {
    std::vector<TLibEntry> entries;
    std::error_code error;
    // A folder that cannot be opened gives an empty list; an error on the way ends the loop and
    // keeps the entries read so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        // The link itself is looked at, not what it points to, so links are left out and a scan
        // cannot run in a circle through one.
        fs::file_type type = it->symlink_status(statusError).type();
        if (statusError) continue;
        if (type == fs::file_type::directory || type == fs::file_type::regular)
            entries.push_back({it->path().filename().string(), type == fs::file_type::directory});
    }
    // The order in which a directory is read is not defined; sorting gives the same tree each
    // time. Names compare by bytes, so "B" comes before "a".
    std::sort(entries.begin(), entries.end(),
              [](const TLibEntry& a, const TLibEntry& b) { return a.Name < b.Name; });
    return entries;
}

namespace {

// A block as the tree shows it: a box with a pin on either side.
QIcon BlockImage(const QColor& fill) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0, 0, 0));
    painter.drawLine(0, 5, 3, 5);
    painter.drawLine(0, 10, 3, 10);
    painter.drawLine(12, 8, 15, 8);
    painter.setBrush(fill);
    // An outline drawn with a pen reaches one pixel past its size: from x = 3 to 3 + 9 = 12, where
    // the pins on both sides meet it.
    painter.drawRect(3, 2, 9, 11);
    return QIcon(pixmap);
}

// Without following a link.
bool IsPlainFile(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Any failure but "no such entry" counts as taken, so a path that cannot be examined is never
// treated as free. A link with a missing target is taken too.
bool PathTaken(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

// A folder, a file or a link, whatever stands there; true when it is gone.
bool RemovePath(const std::string& path) {
    struct stat status {};
    // A path that is already missing is a success.
    if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT;
    // A link to a folder is not a folder for lstat, so it goes to unlink below and the folder it
    // points to is kept.
    if (S_ISDIR(status.st_mode)) return DeleteFolderTree(path);
    return ::unlink(path.c_str()) == 0;
}

// The extension with its point, as the name ends; empty without one.
std::string_view Extension(std::string_view name) {
    // The last point counts: "a.b.alg" gives ".alg". The view points into the caller's string and
    // must not outlive it.
    size_t point = name.rfind('.');
    return point == std::string_view::npos ? std::string_view() : name.substr(point);
}

// Watches the presses on the tree; the tree handles them as well.
class TLibTreeMouse final : public QObject {
  public:
    TLibTreeMouse(TMainForm* form, QObject* parent) : QObject(parent), FForm(form) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            FForm->LibTreeMouseDown(static_cast<QMouseEvent*>(event));
        return false;
    }

  private:
    TMainForm* FForm;
};

// F1 in the tree is help on the item under the last press, not the general
// help that F1 is everywhere else.
class TLibTreeHelpKey final : public QObject {
  public:
    TLibTreeHelpKey(TMainForm* form, QObject* parent) : QObject(parent), FForm(form) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
        // Taking the override keeps the window's F1 shortcut from firing.
        event->accept();
        // One press of F1 can arrive twice, first as ShortcutOverride and then as KeyPress. Both
        // are taken, but help opens only on the second.
        if (event->type() == QEvent::KeyPress) FForm->HelpItemClick();
        return true;
    }

  private:
    TMainForm* FForm;
};

}  // namespace

std::vector<QIcon> LibraryTreeImages() {
    QStyle* style = QApplication::style();
    // The positions are the image numbers used in the rest of the code: 0 closed folder, 1 open
    // folder, 2 a device's block, 3 any other block. Pictures of roots are appended after them.
    return {style->standardIcon(QStyle::SP_DirClosedIcon),
            style->standardIcon(QStyle::SP_DirOpenIcon), BlockImage(QColor(255, 255, 192)),
            BlockImage(QColor(192, 224, 255))};
}

void TMainForm::CreateLibraryBrowser() {
    TreeImageList = LibraryTreeImages();
    // Mouse presses reach a tree's viewport and keys the tree itself, hence the two places. Both
    // filters are children of the tree and are freed with it.
    LibTree->viewport()->installEventFilter(new TLibTreeMouse(this, LibTree));
    LibTree->installEventFilter(new TLibTreeHelpKey(this, LibTree));
    // Shown beside the popup's item; the tree's own filter acts on it.
    HelpItem->setShortcut(QKeySequence(Qt::Key_F1));
    HelpItem->setShortcutContext(Qt::WidgetShortcut);
    connect(LibTree, &QTreeWidget::itemCollapsed, this, &TMainForm::LibTreeCollapsed);
    connect(LibTree, &QTreeWidget::itemExpanded, this, &TMainForm::LibTreeExpanded);
    connect(LibPopUp, &QMenu::aboutToShow, this, &TMainForm::LibPopUpPopup);
    connect(HelpItem, &QAction::triggered, this, &TMainForm::HelpItemClick);
    connect(RefreshItem, &QAction::triggered, this, &TMainForm::BuildLibraryTree);
    connect(DirsItem, &QAction::triggered, this, &TMainForm::DirsItemClick);
    connect(DirsItem1, &QAction::triggered, this, &TMainForm::DirsItemClick);
    connect(RemoveBlock1, &QAction::triggered, this, &TMainForm::RemoveBlock1Click);
    connect(ToLibItem, &QAction::triggered, this, &TMainForm::ToLibItemClick);
}

void TMainForm::SetNodeImage(QTreeWidgetItem* node, int32_t image) {
    // The number is stored even when the list has no such image; the icon then stays as it was.
    node->setData(0, TLibNode::kImageRole, image);
    if (image >= 0 && size_t(image) < TreeImageList.size())
        node->setIcon(0, TreeImageList[size_t(image)]);
}

void TMainForm::BuildLibraryTree() {
    // One repaint for the whole tree instead of one per node.
    LibTree->setUpdatesEnabled(false);
    // LibNode and the index point to nodes of the tree, so both are emptied before clear() deletes
    // the nodes.
    LibNode = nullptr;
    FLibIndex.Clear();
    LibTree->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FForeignNames.clear();
    // Each root is inserted at the top, so the last one added comes first: with user folders A and
    // B the tree reads B, A, custom blocks, program library. FindLibFunction takes the first match
    // in that order, so a block in B is found before one of the same function in the program's
    // library.
    AddLibraryRoot(Folders.Program + "/" + TextToPath(I18N.Translate("LIBRARY")), true, false);
    AddLibraryRoot(CustomBlocks, false, true);
    for (const std::string& folder : UserDirs) AddLibraryRoot(folder, false, false);
    QApplication::restoreOverrideCursor();
    // Only now, when all scans are done: a scan deletes nodes that turn out empty, and the index
    // must not point to them.
    FLibIndex.Build(*LibTree);
    LibTree->setUpdatesEnabled(true);
    NameForeignFiles(FForeignNames, FForeignLibraryNamed);
}

void TMainForm::AddLibraryRoot(const std::string& folder, bool library, bool custom) {
    if (!FolderExists(folder)) return;
    TSvgPictureLoader loader;
    auto description = std::make_unique<TFolder>(folder, true);
    bool described = false;
    if (library) {
        std::string path =
            folder + "/" + TextToPath(I18N.Translate("LIBRARY") + "." + I18N.Translate("dir"));
        if (IsPlainFile(path)) {
            described = description->LoadFromFile(path, loader);
            // A failed load may leave the folder partly filled, so a fresh one takes its place.
            if (!described) description = std::make_unique<TFolder>(folder, true);
        }
    }
    // Ownership goes to the node on the next line; this pointer is good for as long as the root
    // lives.
    TFolder* rootFolder = description.get();
    auto* root = new TLibNode(std::move(description));
    // A root without a description is captioned with its path as it is.
    root->setText(0, described ? FromCodePage(rootFolder->GetComment()) : PathToQ(folder));
    LibTree->insertTopLevelItem(0, root);
    // The picture lies beside the folder, named like it.
    QPixmap picture(PathToQ(folder + "." + TextToPath(I18N.Translate("bmp"))));
    // 0 is the closed folder and also means that the root has no picture of its own, which the
    // last line of this function tests.
    int32_t image = 0;
    if (!picture.isNull()) {
        // White parts of the picture become transparent.
        picture.setMask(picture.createMaskFromColor(Qt::white));
        TreeImageList.push_back(QIcon(picture));
        image = int32_t(TreeImageList.size()) - 1;
    }
    SetNodeImage(root, image);
    // On false the scan has deleted root, and rootFolder with it; neither may be touched after
    // that.
    if (!ScanLibraryFolder(folder, root, custom)) return;
    if (custom) {
        root->setText(0, Tr("Custom Blocks"));
        rootFolder->SetCustom(true);
    }
    // The root and its first level open; opening shows the open folder,
    // but a root keeps its own picture.
    root->setExpanded(true);
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->childCount() > 0) root->child(i)->setExpanded(true);
    // Expanding has just run LibTreeExpanded, which gave the root image 1; its own picture is put
    // back.
    if (image != 0) SetNodeImage(root, image);
}

// Adds the folder's contents below parent, sub-folders by recursion. When parent ends up without
// children it is deleted and the result is false, so the caller must not use it any more.
bool TMainForm::ScanLibraryFolder(const std::string& folder, QTreeWidgetItem* parent, bool custom) {
    TSvgPictureLoader loader;
    const std::string itemExtension = "." + TextToPath(I18N.Translate("alg"));
    const std::string folderExtension = "." + TextToPath(I18N.Translate("dir"));
    for (const TLibEntry& entry : ListLibraryFolder(folder)) {
        std::string path = folder + "/" + entry.Name;
        // The model keeps names in the code page: an item or folder whose
        // name it cannot hold is named after the scan instead of shown
        // under a garbled one.
        bool listed = entry.Folder || Extension(entry.Name) == itemExtension;
        if (listed && !FirstForeignCharacter(entry.Name).empty()) {
            FForeignNames.push_back(path);
            continue;
        }
        if (entry.Folder) {
            // A custom block keeps its files in a folder named like its
            // description, and so does a library item that brings a block
            // file (a device's template); that folder is no library folder.
            if (custom || IsPlainFile(path + itemExtension)) continue;
            auto sub = std::make_unique<TFolder>(path, false);
            std::string description = path + "/" + entry.Name + folderExtension;
            // As for a root, a description that fails to load is dropped for a fresh folder, so
            // the sub-folder still appears.
            if (IsPlainFile(description) && !sub->LoadFromFile(description, loader))
                sub = std::make_unique<TFolder>(path, false);
            // Read before the move below, which empties sub.
            QString caption = FromCodePage(sub->GetComment());
            auto* node = new TLibNode(std::move(sub));
            node->setText(0, caption);
            SetNodeImage(node, 0);
            parent->addChild(node);
            // The result can be ignored, since node is not used again. If it was empty, its
            // deletion has already taken it out of parent, so the count at the end is right.
            ScanLibraryFolder(path, node, custom);
        } else if (Extension(entry.Name) == itemExtension) {
            auto item = std::make_unique<TLibFunction>();
            item->SetCustom(custom);
            // One bad file costs a warning and its own entry; the rest of the folder is still
            // read.
            if (!item->LoadFromFile(path)) {
                // Its name was seen to fit the code page above.
                UserAsk().MessageBox(
                    I18N.Translate("Invalid file format") + " '" + ShownPath(entry.Name) + "'",
                    TMsgDlgType::mtWarning, mbOK);
                continue;
            }
            int32_t image = item->GetUnderLevel() == blDevice ? 2 : 3;
            QString caption = FromCodePage(item->GetFullCaption());
            auto* node = new TLibNode(std::move(item));
            node->setText(0, caption);
            SetNodeImage(node, image);
            parent->addChild(node);
        }
    }
    // Empty folders, and roots without any block, are not shown.
    if (parent->childCount() > 0) return true;
    delete parent;
    return false;
}

TLibFunction* TMainForm::FindLibFunction(std::string_view function) const {
    const std::vector<QTreeWidgetItem*>& nodes = FLibIndex.Find(function);
    // Several items may share a function; the first in tree order is taken.
    return nodes.empty() ? nullptr : NodeFunction(nodes.front());
}

void TMainForm::FindFolderMetafiles(std::string_view function, TPictureHandle& metafile,
                                    TPictureHandle& sMetafile) const {
    // Remembering one root is enough, because the index lists nodes in tree order and those of one
    // root therefore stand together.
    const QTreeWidgetItem* triedRoot = nullptr;
    for (const QTreeWidgetItem* node : FLibIndex.Find(function)) {
        const QTreeWidgetItem* root = node;
        while (root->parent()) root = root->parent();
        // Only the first item of each root counts.
        if (root == triedRoot) continue;
        triedRoot = root;
        // Climbs from the item and stops at the nearest folder with either picture. If that folder
        // has only one, the other is not looked for higher up. When no folder in any root has a
        // picture, both arguments keep the values they came with.
        for (const QTreeWidgetItem* up = node->parent(); up; up = up->parent()) {
            const TFolder* folder = NodeFolder(up);
            if (!folder || (!folder->GetMetafile() && !folder->GetSMetafile())) continue;
            if (folder->GetMetafile()) metafile = folder->GetMetafile();
            if (folder->GetSMetafile()) sMetafile = folder->GetSMetafile();
            return;
        }
    }
}

const TLibFunction* TMainForm::FindLibItem(std::string_view functionName) {
    return FindLibFunction(functionName);
}

TPictureHandle TMainForm::FindFolderPicture(std::string_view functionName, bool selected) {
    // Both start empty, so an empty handle is returned when no folder has a picture or the nearest
    // one lacks the wanted kind.
    TPictureHandle metafile, sMetafile;
    FindFolderMetafiles(functionName, metafile, sMetafile);
    return selected ? sMetafile : metafile;
}

TLibFunction* TMainForm::SelectedLibFunction() const {
    return NodeFunction(LibTree->currentItem());
}

void TMainForm::LibTreeMouseDown(QMouseEvent* event) {
    // Set before the popup opens, because LibPopUpPopup and the menu's commands work on LibNode. A
    // press beside the items makes it null, and those commands then do nothing.
    LibNode = LibTree->itemAt(event->position().toPoint());
    if (event->button() == Qt::RightButton)
        LibPopUp->popup(LibTree->viewport()->mapToGlobal(event->position().toPoint()));
}

void TMainForm::LibTreeCollapsed(QTreeWidgetItem* node) { SetNodeImage(node, 0); }

void TMainForm::LibTreeExpanded(QTreeWidgetItem* node) { SetNodeImage(node, 1); }

void TMainForm::LibPopUpPopup() {
    const TLibFunction* item = NodeFunction(LibNode);
    // Only custom blocks can be removed; the command checks the same again before it deletes
    // anything.
    RemoveBlock1->setEnabled(item && item->GetCustom());
}

void TMainForm::HelpItemClick() {
    if (const TLibFunction* item = NodeFunction(LibNode)) ShowLibFunctionHelp(item);
}

void TMainForm::DirsItemClick() {
    if (DirDialogForm().Execute(UserDirs)) BuildLibraryTree();
}

void TMainForm::RemoveBlock1Click() {
    const TLibFunction* item = NodeFunction(LibNode);
    if (!item || !item->GetCustom()) return;
    if (UserAsk().MessageBox(I18N.Translate("Do you really want to remove the block") + "\n" +
                                 item->GetFullCaption() + "\n" +
                                 I18N.Translate("from the library?"),
                             TMsgDlgType::mtConfirmation, mbYes | mbNo) != mbYes)
        return;
    // A custom block is a description file and a folder of the same name without the extension,
    // and both go. The name is copied first, and item is not used after the rebuild, which deletes
    // it.
    std::string description = item->GetDescrFileName();
    DeleteFolderTree(StripExtension(description));
    ::unlink(description.c_str());
    BuildLibraryTree();
}

void TMainForm::ToLibItemClick() {
    TMDIChild* diagram = ActiveDiagram();
    if (TAlgoBlock* block = diagram ? diagram->GetBlock() : nullptr) AddToLibrary(*block);
}

// Stores a copy of the block as a description file with a folder of the same name beside it. The
// order keeps a failure from costing an existing folder: ask, save the block, move the old folder
// aside, copy, and only then delete the old one or move it back.
bool TMainForm::AddToLibrary(TAlgoBlock& block) {
    if (!block.IsFolderBlock()) return false;
    TFileDialogArgs args;
    args.Filter = "Algorythm files (*.alg)|*.alg";
    args.DefaultExt = "alg";
    args.InitialDir = CustomBlocks;
    args.OverwritePrompt = true;
    std::string fileName = CustomBlocks + "/" + TextToPath(block.GetComment()) + ".alg";
    if (!UserAsk().SaveFileName(args, &fileName)) return false;

    std::string source = block.GetLocation();
    // For "x/foo.alg" the files go to "x/foo", the pairing by which ScanLibraryFolder knows that a
    // folder belongs to an item.
    std::string target = StripExtension(fileName);
    // Copying a folder onto itself, into itself or over a folder that holds
    // it would destroy the block being copied.
    if (FoldersOverlap(source, target)) {
        UserAsk().MessageBox(I18N.Translate("A block cannot be stored in its own folder") + "\n'" +
                                 ShownPath(target) + "'",
                             TMsgDlgType::mtError, mbOK);
        return false;
    }
    // The file dialog is set to ask about the description file only, so a folder already there
    // needs its own question.
    bool replacing = PathTaken(target);
    if (replacing && UserAsk().MessageBox(I18N.Translate("The folder already exists") + "\n'" +
                                              ShownPath(target) + "'\n" +
                                              I18N.Translate("Do you want to replace it?"),
                                          TMsgDlgType::mtConfirmation, mbYes | mbNo) != mbYes)
        return false;
    // The copy is taken from the files on disk, so the block is saved first. Nothing in the
    // library has been touched yet if this fails.
    if (!block.SaveToFile(block.GetFileName())) return false;

    // The folder being replaced steps aside until its successor is whole.
    std::string aside;
    if (replacing) {
        // aside is empty at first, so the body runs at least once: it tries "foo.~0", then
        // "foo.~1", until a name is free. The name lies beside the target, so a plain rename can
        // do the move.
        for (int32_t n = 0; aside.empty() || PathTaken(aside); ++n)
            aside = target + ".~" + std::to_string(n);
        // An empty aside from here on means that the old folder is still in its place; the copy
        // below is then not attempted.
        if (::rename(target.c_str(), aside.c_str()) != 0) aside.clear();
    }
    std::string reason;
    // The parts run in order and stop at the first failure, so the description is written only for
    // a folder that was copied whole.
    bool stored = (!replacing || !aside.empty()) && CopyBlockFolder(source, target) &&
                  block.WriteDescription(fileName, &reason);
    if (stored) {
        if (!aside.empty()) RemovePath(aside);
    } else {
        // The target is removed only when what stands there is the unfinished copy: either nothing
        // was there before, or the old folder has been moved away. If the move failed, the target
        // is still the old folder and stays.
        if (!replacing || !aside.empty()) RemovePath(target);
        if (!aside.empty()) ::rename(aside.c_str(), target.c_str());
        UserAsk().MessageBox(I18N.Translate("Unable to save file ") + ShownPath(fileName) +
                                 (reason.empty() ? "" : "\n" + reason),
                             TMsgDlgType::mtError, mbOK);
    }
    // Done after a failure as well, so the tree shows what is on disk either way.
    BuildLibraryTree();
    return stored;
}
