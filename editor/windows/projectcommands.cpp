// TMainForm: the project commands.
#include "editor/windows/projectcommands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>

#include "base/pathparts.h"
#include "editor/settings/dirsconf.h"
#include "editor/settings/editorfolders.h"
#include "editor/settings/recentfiles.h"
#include "editor/windows/childwin.h"
#include "editor/windows/createblockform.h"
#include "editor/windows/mainform.h"
#include "editor/windows/projecttree.h"
#include "editor/windows/qttext.h"
#include "model/algoblock.h"
#include "model/descriptor.h"
#include "model/fileutils.h"
#include "model/libfunction.h"
#include "model/userask.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

namespace {

std::string FileNamePart(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOfPath(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The process's current folder follows the project, as the open and save
// dialogs expect; a folder that cannot be entered leaves it where it was.
void EnterFolder(const std::string& folder) {
    if (!folder.empty()) QDir::setCurrent(PathToQ(folder));
}

class TWaitCursor {
  public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace

std::string ProposedSaveName(const TAlgoBlock& block) {
    const std::string name =
        block.GetFileName().empty() ? TextToPath(block.GetComment()) : block.GetFileName();
    // A comment is a name of its own; a file is judged by its last part.
    std::string part = block.GetFileName().empty() ? name : FileNamePart(name);
    if (part == "." || part == ".." || part == "~" ||
        part.find_first_of(ForbiddenNameChars) != std::string::npos)
        return "NONAME";
    return name;
}

void TMainForm::ConnectProjectCommands() {
    OpenDropDown = new QMenu(this);
    OpenDropDown->setObjectName("OpenDropDown");
    connect(FileNewItem, &QAction::triggered, this, &TMainForm::FileNew1Execute);
    connect(FileOpenItem, &QAction::triggered, this, &TMainForm::FileOpen1Execute);
    connect(FileSaveItem, &QAction::triggered, this, &TMainForm::FileSave1Execute);
    connect(SaveAll1, &QAction::triggered, this, &TMainForm::SaveAllActionExecute);
    connect(FileSaveAsItem, &QAction::triggered, this, &TMainForm::FileSaveAs1Execute);
    connect(CloseAllItem, &QAction::triggered, this, &TMainForm::CloseAllActionExecute);
    connect(ReloadItem, &QAction::triggered, this, &TMainForm::ReloadItemClick);
    connect(DeleteItem, &QAction::triggered, this, &TMainForm::EditDeleteExecute);
    connect(RefreshProjects, &QAction::triggered, this, &TMainForm::RefreshProjectsClick);
    connect(ZoomInItem, &QAction::triggered, this, &TMainForm::ZoomInItemClick);
    connect(ZoomOutItem, &QAction::triggered, this, &TMainForm::ZoomOutItemClick);
    connect(Workspace1, &QAction::triggered, this, &TMainForm::Workspace1Click);
    connect(BlockPropertiesItem, &QAction::triggered, this, &TMainForm::BlockPropertiesItemClick);
    connect(IOConnectionsItem, &QAction::triggered, this, &TMainForm::IOConnectionsItemClick);
    ScaleCombo->setEditable(true);
    ScaleCombo->setInsertPolicy(QComboBox::NoInsert);
    connect(ScaleCombo, &QComboBox::textActivated, this, [this](const QString& item) {
        ScaleCombo->setEditText(item);
        ScaleComboChange(false);
    });
    // Enter and leaving the box.
    connect(ScaleCombo->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { ScaleComboChange(true); });
    HookTreeClicks(ProjectsList, [this](QTreeWidgetItem* item) { ProjectsListMouseUp(item); });
    HookTreeClicks(ChildrenTree, [this](QTreeWidgetItem* item) { ChildrenTreeMouseUp(item); });
}

void TMainForm::ShowProjectPages(bool project) {
    LibFilesTab->setTabVisible(LibFilesTab->indexOf(LibTab), project);
    LibFilesTab->setTabVisible(LibFilesTab->indexOf(FilesTab), project);
    LibFilesTab->setTabVisible(LibFilesTab->indexOf(ProjectsPage), !project);
    if (project) {
        LibFilesTab->setCurrentWidget(LibTab);
    } else {
        ListProjects();
        LibFilesTab->setCurrentWidget(ProjectsPage);
    }
}

void TMainForm::FillRecentMenu() {
    // Open Recent itself fills the menus again: the item that was clicked
    // lives on until its click has been handled.
    for (QMenu* menu : {Recent, OpenDropDown})
        for (QAction* item : menu->actions()) {
            menu->removeAction(item);
            item->deleteLater();
        }
    std::string path = RecentListPath();
    // The desktop's list: a pipe or a device in its place is never opened.
    std::string bytes;
    if (!ReadRegularFile(path, bytes)) bytes.clear();
    for (const std::string& file : RecentBlockFiles(bytes)) {
        // A caption is a file path: no accelerator is made of it.
        QString caption = PathToQ(file);
        caption.replace('&', "&&");
        for (QMenu* menu : {Recent, OpenDropDown})
            connect(menu->addAction(caption), &QAction::triggered, this,
                    [this, file] { RecentItemClick(file); });
    }
    bool any = !Recent->isEmpty();
    Recent->menuAction()->setVisible(any);
    OpenButton->setMenu(any ? OpenDropDown : nullptr);
    OpenButton->setPopupMode(any ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
}

void TMainForm::RecentItemClick(const std::string& fileName) {
    if (FileExists(fileName) && CloseProject()) OpenFile(fileName);
}

void TMainForm::NoteRecentFile(const std::string& fileName) {
    std::string list = RecentListPath();
    if (list.empty()) return;
    std::error_code failed;
    std::string full = std::filesystem::absolute(fileName, failed).lexically_normal().string();
    // The list is the desktop's: one that cannot take the file is left as
    // it is, and the file is open or saved all the same.
    if (!failed && AddToRecentList(list, full, RecentStamp(std::chrono::system_clock::now())))
        FillRecentMenu();
}

void TMainForm::NameForeignFiles(const std::vector<std::string>& names,
                                 std::vector<std::string>& named) {
    // A listing made again (each start shows the page twice) names the same
    // files only once.
    if (names == named) return;
    named = names;
    if (names.empty()) return;
    std::string listed;
    for (const std::string& name : names) listed += (listed.empty() ? "" : "\n") + name;
    UserAsk().NameMessage(I18N.Translate("The code page cannot hold the names of these files:"),
                          listed, TMsgDlgType::mtWarning, mbOK);
}

void TMainForm::ListProjects() {
    ProjectsList->clear();
    // The node keeps the name it came from, so that the click opens that
    // very description.
    std::string ending = ".m." + TextToPath(I18N.Translate("alg"));
    auto endsWith = [&ending](const std::string& name) {
        if (name.size() < ending.size()) return false;
        return std::equal(ending.begin(), ending.end(), name.end() - ending.size(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    std::vector<std::string> foreign;
    std::error_code failed;
    for (std::filesystem::directory_iterator it(Projects, failed), end; !failed && it != end;
         it.increment(failed)) {
        std::string name = it->path().filename().string();
        std::error_code ignored;
        if (!endsWith(name) || !it->is_regular_file(ignored)) continue;
        // A project whose name the code page cannot hold could not keep it
        // in its files: it is named, not listed.
        if (!FirstForeignCharacter(name).empty()) {
            foreign.push_back(name);
            continue;
        }
        auto* node =
            new QTreeWidgetItem(QStringList{PathToQ(StripExtension(StripExtension(name)))});
        node->setData(0, Qt::UserRole, QByteArray::fromStdString(name));
        ProjectsList->addTopLevelItem(node);
    }
    NameForeignFiles(foreign, FForeignProjects);
}

void TMainForm::ProjectsListMouseUp(QTreeWidgetItem* item) {
    if (!item) return;
    std::string name = item->data(0, Qt::UserRole).toByteArray().toStdString();
    if (name.empty()) name = QToPath(item->text(0)) + ".m." + TextToPath(I18N.Translate("alg"));
    std::string path = Projects + "/" + name;
    // A description that is missing or names no file opens nothing.
    if (!FileExists(path)) return;
    TLibFunction description;
    if (!description.LoadFromFile(path) || description.GetFileName().empty()) return;
    std::string file = TextToPath(description.GetFileName());
    for (char& c : file)
        if (c == '\\') c = '/';
    OpenFile(file[0] == '/' ? file : description.GetPath() + "/" + file);
}

bool TMainForm::CloseProject() {
    if (Block) {
        bool yesToAll = false, noToAll = false;
        if (!Block->AskSaveChanges(yesToAll, noToAll)) return false;
    }
    for (TMDIChild* window : DiagramWindows())
        if (!window->DoneClose) {
            if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
                frame->close();
        }
    FreeProject();
    EnterFolder(Projects);
    return true;
}

// The tree goes first, so that the freed blocks find no node to remove.
void TMainForm::FreeProject() {
    if (!Block) return;
    ChildrenTree->clear();
    FTreeNodes.clear();
    TAlgoBlock* block = Block;
    Block = nullptr;
    delete block;
}

bool TMainForm::OpenFile(const std::string& fileName) {
    TWaitCursor wait;
    auto block = std::make_unique<TAlgoBlock>(nullptr, nullptr, false);
    block->SetFileName(fileName);
    EnterFolder(FolderOfPath(fileName));
    std::string reason;
    bool told = false;
    if (!block->LoadFromFile(fileName, &reason, &told)) {
        // The reason names the file.
        if (!told)
            UserAsk().MessageBox(I18N.Translate("Invalid file format") + "\n" + reason,
                                 TMsgDlgType::mtError, mbOK);
        ShowProjectPages(false);
        return false;
    }
    Block = block.release();
    NoteRecentFile(fileName);
    if (TMDIChild* window = OpenWindow(Tr("NONAME"), Block))
        window->setWindowTitle(BlockTitle(*Block));
    BuildProjectTree(Block, nullptr);
    ShowProjectPages(true);
    return true;
}

void TMainForm::FileNew1Execute() {
    if (!CloseProject()) return;
    Block = new TAlgoBlock(Function.get(), nullptr, true);
    TCreateBlockForm& dialog = CreateBlockForm();
    if (!dialog.Execute(Block, nullptr, false, false)) {
        FreeProject();
        ShowProjectPages(false);
        return;
    }
    // Named before its first save, the new project is whole on disk: its
    // description holds the name, and nothing is left to ask on closing.
    Block->SetComment(dialog.nName);
    Block->SetDeviceName(dialog.nName);
    if (dialog.CreateDir) {
        std::string folder = Projects + "/" + dialog.DirName;
        std::string path = folder + "/" + dialog.FileName;
        // The save writes the description beside the folder as well: one
        // left without its project is not replaced without the question,
        // and anything else of that name (a folder, a link that leads to
        // no file) not at all. Both are settled before anything is made.
        std::string description = BlockDescriptionPath(path);
        std::string taken = FileExists(path) ? path : description;
        struct stat status {};
        if (!FileExists(description) && ::lstat(description.c_str(), &status) == 0) {
            UserAsk().MessageBox(
                ShownPath(GetFileNamePart(description)) + " " + I18N.Translate("already exists"),
                TMsgDlgType::mtError, mbOK);
            FreeProject();
        } else if (FileExists(taken) &&
                   UserAsk().MessageBox(I18N.Translate("File") + " " + ShownPath(taken) + " " +
                                            I18N.Translate("already exists") + "\n" +
                                            I18N.Translate("do you want to overwrite it?"),
                                        TMsgDlgType::mtWarning, mbYes | mbNo) != mbYes) {
            FreeProject();
        }
        // A New refused or failed leaves nothing it made: neither its
        // folders nor a block file its save wrote before failing.
        std::vector<std::string> created;
        if (Block && !CreateFolderTree(folder, &created)) {
            UserAsk().MessageBox(I18N.Translate("Unable to locate the file"),
                                 TMsgDlgType::mtError, mbOK);
            FreeProject();
        }
        bool hadFile = ::lstat(path.c_str(), &status) == 0;
        // A failed save has said why; no project is left half made.
        if (Block && !Block->SaveToFile(path)) {
            if (!hadFile) ::unlink(path.c_str());
            FreeProject();
        }
        if (Block) NoteRecentFile(path);
        else RemoveCreatedFolders(created);
    }
    if (!Block) return;
    OpenWindow(Tr("NONAME"), Block);
    BuildProjectTree(Block, nullptr);
    ShowProjectPages(true);
}

void TMainForm::FileOpen1Execute() {
    if (!CloseProject()) return;
    TFileDialogArgs args;
    args.Filter = "Main block files (*.m.ab)|*.m.ab|Algoblock files (*.ab)|*.ab;*.~ab";
    args.InitialDir = OpenDialogDir;
    std::string file;
    if (UserAsk().OpenFileName(args, &file))
        OpenFile(file);
    else
        ShowProjectPages(false);
}

bool TMainForm::SaveWindowBlock(TMDIChild& window) {
    TAlgoBlock* block = window.GetBlock();
    if (!block) return false;
    if (!block->GetFileName().empty()) return block->SaveToFile(block->GetFileName());
    bool saved = SaveBlockAs(*block);
    window.setWindowTitle(BlockTitle(*block));
    return saved;
}

bool TMainForm::SaveBlockAs(TAlgoBlock& block) {
    if (block.IsFolderBlock()) {
        TCreateBlockForm& dialog = CreateBlockForm();
        if (!dialog.Execute(&block, block.GetOwnerBlock(), true, false)) return false;
        // The name it has already leaves nothing to move; any other name
        // whose folder or description is taken is refused before anything
        // is saved, as a new device of that name would be.
        bool moving = dialog.DirName != GetFileNamePart(FolderOfPath(block.GetFileName()));
        std::string refusal =
            moving ? block.RenameFolderRefusal(dialog.FileName, dialog.DirName) : "";
        if (!refusal.empty()) {
            UserAsk().MessageBox(refusal, TMsgDlgType::mtError, mbOK);
            return false;
        }
        // The folder moves as it is on disk, and the block is read from
        // there again: what was not saved yet goes with it first.
        if (!block.SaveAll()) return false;
        if (moving && !block.RenameFolder(dialog.FileName, dialog.DirName, &refusal)) {
            UserAsk().MessageBox(refusal, TMsgDlgType::mtError, mbOK);
            return false;
        }
        // What was written into the old folder while it was copied stays.
        if (!refusal.empty()) UserAsk().MessageBox(refusal, TMsgDlgType::mtWarning, mbOK);
        block.SetDeviceName(dialog.nName);
        return true;
    }
    TFileDialogArgs args;
    if (block.GetFunctionName() == "MAIN") {
        args.DefaultExt = "m.ab";
        args.Filter = "Main algoblock files (*.m.ab)|*.m.ab";
    } else {
        args.DefaultExt = "ab";
        args.Filter = "Algoblock files (*.ab)|*.ab";
    }
    args.InitialDir = block.GetProjectDir().empty() ? LastSaveDir : block.GetProjectDir();
    args.OverwritePrompt = true;
    std::string file = ProposedSaveName(block);
    if (!UserAsk().SaveFileName(args, &file)) return false;
    // A rename never replaces a file: where the new name is taken, the old
    // files keep theirs and the save below replaces the taken one.
    std::string alg = "." + TextToPath(I18N.Translate("alg"));
    std::string oldFile = block.GetFileName();
    std::string oldDescription = oldFile.empty() ? "" : ChangeExtension(oldFile, alg);
    std::string newDescription = ChangeExtension(file, alg);
    bool movedDescription = !oldFile.empty() && RenameNoReplace(oldDescription, newDescription);
    bool movedFile = !oldFile.empty() && RenameNoReplace(oldFile, file);
    LastSaveDir = FolderOfPath(file);
    block.SetProjectDir(LastSaveDir);
    if (block.SaveToFile(file)) {
        NoteRecentFile(file);
        return true;
    }
    // The save has said why. When the block kept its old file, so do the
    // old files their names.
    if (block.GetFileName() == oldFile) {
        if (movedFile) RenameNoReplace(file, oldFile);
        if (movedDescription) RenameNoReplace(newDescription, oldDescription);
    }
    return false;
}

bool TMainForm::SaveAll() {
    if (Block) Block->SaveAllAndReport();
    return true;
}

void TMainForm::FileSave1Execute() {
    if (TMDIChild* window = ActiveDiagram()) SaveWindowBlock(*window);
}

void TMainForm::FileSaveAs1Execute() {
    TMDIChild* window = ActiveDiagram();
    if (!window || !window->GetBlock()) return;
    TAlgoBlock* block = window->GetBlock();
    bool folderBlock = block->IsFolderBlock();
    // After a cancel or a failed rename the block and its files are as they
    // were: nothing is read again and the owner keeps its file.
    if (!SaveBlockAs(*block)) return;
    window->setWindowTitle(BlockTitle(*block));
    if (folderBlock) window->Reload(false);
    if (TAlgoBlock* owner = block->GetOwnerBlock()) owner->SaveAll();
}

void TMainForm::CloseAllActionExecute() {
    if (!CloseProject()) return;
    ShowProjectPages(false);
}

void TMainForm::ReloadItemClick() {
    if (TMDIChild* window = ActiveDiagram()) window->Reload(true);
}

void TMainForm::EditDeleteExecute() {
    if (TMDIChild* window = ActiveDiagram()) {
        window->DeleteSelected();
        window->Repaint();
    }
}
