// The project commands and the project tree through the real main window, as
// a new user meets them on an empty documents folder: New, Close All, the
// Projects page, Open Recent, Save, Rename, Reload, the scale box and one
// window per block.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest/QTest>

#include "drawing/line.h"
#include "editor/windows/childwin.h"
#include "editor/windows/createblockform.h"
#include "editor/windows/dragcontroller.h"
#include "editor/windows/libbrowser.h"
#include "editor/windows/projectcommands.h"
#include "editor/windows/projecttree.h"
#include "editor/windows/qttext.h"
#include "editor/windows/qtuserask.h"
#include "editor/windows/workspaceform.h"
#include "model/algoblock.h"
#include "model/fileutils.h"
#include "model/libfunction.h"
#include "model/pars.h"
#include "tests/editor/windows/dialogsteps.h"
#include "tests/editor/windows/editorfixture.h"

namespace fs = std::filesystem;

namespace {

// The name dialog answered: the name typed and OK pressed, or cancelled for
// an empty name.
void AnswerName(const std::string& name, bool locate = true) {
    TCreateBlockForm& dialog = CreateBlockForm();
    WhileShown(dialog, [&dialog, name, locate] {
        if (name.empty()) {
            QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
            return;
        }
        dialog.NameEdit->setText(FromCodePage(name));
        dialog.CreateDirCheckBox->setChecked(locate);
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    });
}

bool TabShown(const TMainForm& form, QWidget* page) {
    return form.LibFilesTab->isTabVisible(form.LibFilesTab->indexOf(page));
}

std::vector<std::string> Items(const QTreeWidget* tree) {
    std::vector<std::string> items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        items.push_back(tree->topLevelItem(i)->text(0).toStdString());
    return items;
}

// Every path below the folder, in the order the folder lists them.
std::vector<std::string> TreeOf(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        paths.push_back(entry.path().string());
    return paths;
}

void ReleaseOver(QTreeWidget* tree, QTreeWidgetItem* item) {
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

class ProjectsTest : public TEditorTest {
  protected:
    ProjectsTest() { setenv("XDG_DATA_HOME", (Temp / "data").c_str(), 1); }
    ~ProjectsTest() override {
        if (Form) {
            // Nothing to save is asked at the end of a test.
            User.Buttons.clear();
            User.Buttons.push_back(mbNoToAll);
            Form.reset();
        }
        unsetenv("XDG_DATA_HOME");
    }

    // The real main window, started as the program starts it.
    TMainForm& StartEditor(const std::string& commandLine = "") {
        Form = Start<TMainForm>(commandLine);
        return *Form;
    }
    // Windows closed by a command are gone once its events have run.
    size_t Windows() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Form->DiagramWindows().size();
    }
    std::string Projects() const { return Home() + "/Tovalik/Projects"; }
    std::string PlantFile() const { return Projects() + "/Plant.m/Plant.m.ab"; }
    // A project Plant made with New, its file placed by the editor.
    void NewPlant() {
        AnswerName("Plant");
        Form->FileNew1Execute();
        ASSERT_NE(Form->GetBlock(), nullptr);
    }

    // The editor started over a program folder that holds the library, and
    // a project Plant made with New, its diagram maximized and shown; that
    // diagram's window, or nullptr.
    TMDIChild* NewPlantWithLibrary() {
        if (!fs::exists(ProgramFolder() + "/LIBRARY"))
            fs::copy(StagedProgramFolder() + "/LIBRARY", ProgramFolder() + "/LIBRARY",
                     fs::copy_options::recursive);
        StartEditor();
        NewPlant();
        TMDIChild* window = Form->ActiveDiagram();
        if (!window) return nullptr;
        if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            frame->showMaximized();
        return QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    // The project file opened, its first device's window in front; that
    // window, or nullptr when the project did not open.
    TMDIChild* OpenFirstDevice(const std::string& root) {
        if (!Form->OpenFile(root)) return nullptr;
        Form->OpenBlockWindow(Form->GetBlock()->GetItems());
        return Form->ActiveDiagram();
    }

    std::unique_ptr<TMainForm> Form;
};

TEST_F(ProjectsTest, NewProjectIsWrittenListedAndOpenedFromTheProjectsPage) {
    TMainForm& form = StartEditor();
    EXPECT_TRUE(Items(form.ProjectsList).empty());
    NewPlant();
    EXPECT_TRUE(fs::is_regular_file(PlantFile()));
    EXPECT_TRUE(fs::is_regular_file(Projects() + "/Plant.m.alg"));
    EXPECT_EQ(form.GetBlock()->GetFileName(), PlantFile());
    EXPECT_EQ(form.GetBlock()->GetComment(), "Plant");
    EXPECT_EQ(form.GetBlock()->GetDeviceName(), "Plant");
    ASSERT_EQ(Windows(), 1u);
    EXPECT_EQ(form.ActiveDiagram()->GetBlock(), form.GetBlock());
    EXPECT_EQ(Items(form.ChildrenTree), (std::vector<std::string>{"Project - Plant"}));
    EXPECT_TRUE(TabShown(form, form.LibTab));
    EXPECT_TRUE(TabShown(form, form.FilesTab));
    EXPECT_FALSE(TabShown(form, form.ProjectsPage));
    EXPECT_EQ(form.LibFilesTab->currentWidget(), form.LibTab);

    // The project is named before its first save: whole on disk, it has
    // nothing to ask, and its description holds the name.
    form.CloseAllItem->trigger();
    EXPECT_TRUE(User.Shown.empty()) << User.Shown[0].Text;
    EXPECT_NE(ReadWholeFile(Projects() + "/Plant.m.alg").find("COMMENT = \"Plant\";"),
              std::string::npos);
    EXPECT_EQ(form.GetBlock(), nullptr);
    EXPECT_EQ(Windows(), 0u);
    EXPECT_EQ(form.ChildrenTree->topLevelItemCount(), 0);
    EXPECT_FALSE(TabShown(form, form.LibTab));
    EXPECT_TRUE(TabShown(form, form.ProjectsPage));
    EXPECT_EQ(form.LibFilesTab->currentWidget(), form.ProjectsPage);
    ASSERT_EQ(Items(form.ProjectsList), (std::vector<std::string>{"Plant"}));

    ReleaseOver(form.ProjectsList, form.ProjectsList->topLevelItem(0));
    ASSERT_NE(form.GetBlock(), nullptr);
    EXPECT_EQ(form.GetBlock()->GetFileName(), PlantFile());
    EXPECT_EQ(form.GetBlock()->GetComment(), "Plant");
    ASSERT_EQ(Windows(), 1u);
    EXPECT_EQ(form.ActiveDiagram()->windowTitle().toStdString(), form.GetBlock()->GetTitle());
    EXPECT_EQ(form.LibFilesTab->currentWidget(), form.LibTab);
}

// Quitting right after New asks nothing, and what the project leaves on disk
// holds the name typed.
TEST_F(ProjectsTest, ANewProjectQuitsWithoutAQuestion) {
    TMainForm& form = StartEditor();
    NewPlant();
    User.Shown.clear();
    form.FileExitItem->trigger();
    EXPECT_TRUE(User.Shown.empty()) << User.Shown[0].Text;
    EXPECT_TRUE(form.IsClosing());
    EXPECT_EQ(form.GetBlock(), nullptr);
    TLibFunction description;
    ASSERT_TRUE(description.LoadFromFile(Projects() + "/Plant.m.alg"));
    EXPECT_EQ(description.GetComment(), "Plant");
    TAlgoBlock saved(nullptr, nullptr, false);
    saved.SetFileName(PlantFile());
    ASSERT_TRUE(saved.LoadFromFile(PlantFile()));
    EXPECT_EQ(saved.GetComment(), "Plant");
    EXPECT_EQ(saved.GetDeviceName(), "Plant");
}

TEST_F(ProjectsTest, NewOverAnExistingProjectAsksFirst) {
    const struct {
        TMsgButton Answer;
        bool Open;
    } rows[] = {{mbNo, false}, {mbYes, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Open);
        TMainForm& form = StartEditor();
        if (!fs::exists(PlantFile())) {
            NewPlant();
            form.CloseAllItem->trigger();
        }
        std::string before = ReadWholeFile(PlantFile());
        User.Shown.clear();
        User.Buttons.push_back(row.Answer);
        AnswerName("Plant");
        form.FileNewItem->trigger();
        ASSERT_EQ(User.Shown.size(), 1u);
        EXPECT_EQ(User.Shown[0].Text, "File " + PlantFile() +
                                          " already exists\ndo you want to overwrite it?");
        EXPECT_EQ(User.Shown[0].Type, TMsgDlgType::mtWarning);
        EXPECT_EQ(User.Shown[0].Buttons, mbYes | mbNo);
        EXPECT_EQ(form.GetBlock() != nullptr, row.Open);
        EXPECT_EQ(Windows(), row.Open ? 1u : 0u);
        // Refused, the pages stay as they were and the file is untouched.
        EXPECT_EQ(TabShown(form, form.ProjectsPage), !row.Open);
        EXPECT_EQ(TabShown(form, form.LibTab), row.Open);
        if (!row.Open) {
            EXPECT_EQ(ReadWholeFile(PlantFile()), before);
        }
        User.Buttons.assign({mbNoToAll});
        Form.reset();
        User.Buttons.clear();
    }
}

// A description left without its project folder is what the save of a new
// project of that name would replace: New asks about it first.
TEST_F(ProjectsTest, NewOverALeftDescriptionAsksFirst) {
    const std::string description = Projects() + "/Plant.m.alg";
    for (TMsgButton answer : {mbNo, mbYes}) {
        SCOPED_TRACE(answer == mbYes ? "Yes" : "No");
        fs::create_directories(Projects());
        WriteWholeFile(description, "the user's own");
        TMainForm& form = StartEditor();
        User.Shown.clear();
        User.Buttons.push_back(answer);
        AnswerName("Plant");
        form.FileNewItem->trigger();
        ASSERT_EQ(User.Shown.size(), 1u);
        EXPECT_EQ(User.Shown[0].Text,
                  "File " + description + " already exists\ndo you want to overwrite it?");
        EXPECT_EQ(form.GetBlock() != nullptr, answer == mbYes);
        if (answer == mbNo) EXPECT_EQ(ReadWholeFile(description), "the user's own");
        else EXPECT_NE(ReadWholeFile(description), "the user's own");
        User.Buttons.assign({mbNoToAll});
        Form.reset();
        User.Buttons.clear();
    }
}

// A New refused (at the overwrite question, or for a description that is
// no file) or whose save fails leaves no folder it made; a project folder
// that was there before stays as it was. Each refusal is said.
TEST_F(ProjectsTest, ARefusedNewLeavesNoFolderItMade) {
    const std::string description = Projects() + "/Plant.m.alg";
    const std::string folder = Projects() + "/Plant.m";
    enum class TLeft { File, Folder, Nothing };
    const struct {
        const char* Name;
        bool FolderBefore;
        TLeft Description;
        // A folder in the block file's place makes the save fail.
        bool FileIsAFolder;
        const char* Message;
    } rows[] = {
        {"refused", false, TLeft::File, false,
         "File {description} already exists\ndo you want to overwrite it?"},
        {"refused into a folder there before", true, TLeft::File, false,
         "File {description} already exists\ndo you want to overwrite it?"},
        {"description that is a folder", false, TLeft::Folder, false,
         "Plant.m.alg already exists"},
        {"failed save into a folder there before", true, TLeft::Nothing, true,
         "Unable to save file {file}\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        fs::remove_all(Projects());
        fs::create_directories(Projects());
        if (row.FolderBefore) fs::create_directories(folder);
        if (row.FileIsAFolder) fs::create_directories(PlantFile());
        if (row.Description == TLeft::Folder) fs::create_directories(description);
        if (row.Description == TLeft::File) WriteWholeFile(description, "the user's own");
        const std::vector<std::string> before = TreeOf(Projects());
        TMainForm& form = StartEditor();
        User.Shown.clear();
        User.Buttons.push_back(mbNo);
        AnswerName("Plant");
        form.FileNewItem->trigger();
        EXPECT_EQ(form.GetBlock(), nullptr);
        EXPECT_EQ(Windows(), 0u);
        ASSERT_EQ(User.Shown.size(), 1u);
        std::string message = row.Message;
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"{description}", description},
                                         {"{file}", PlantFile()}})
            if (size_t at = message.find(key); at != std::string::npos)
                message.replace(at, key.size(), value);
        EXPECT_EQ(User.Shown[0].Text.substr(0, message.size()), message);
        EXPECT_EQ(TreeOf(Projects()), before);
        if (row.Description == TLeft::File) {
            EXPECT_EQ(ReadWholeFile(description), "the user's own");
        }
        User.Buttons.assign({mbNoToAll});
        Form.reset();
        User.Buttons.clear();
    }
}

// A New whose save fails over a project file the user agreed to replace
// leaves that file as it was: the save takes away only a file it made.
TEST_F(ProjectsTest, AFailedNewKeepsTheFileItWasToReplace) {
    // A name that fits a file, but not the save's temporary file beside it.
    const std::string name(245, 'p');
    const std::string file = Projects() + "/" + name + ".m/" + name + ".m.ab";
    fs::create_directories(Projects() + "/" + name + ".m");
    WriteWholeFile(file, "the user's own");
    TMainForm& form = StartEditor();
    User.Shown.clear();
    User.Buttons.push_back(mbYes);
    AnswerName(name);
    form.FileNewItem->trigger();
    EXPECT_EQ(form.GetBlock(), nullptr);
    ASSERT_EQ(User.Shown.size(), 2u);
    EXPECT_EQ(User.Shown[0].Text, "File " + file + " already exists\ndo you want to overwrite it?");
    EXPECT_EQ(User.Shown[1].Text.rfind("Unable to save file " + file, 0), 0u) << User.Shown[1].Text;
    EXPECT_EQ(ReadWholeFile(file), "the user's own");
}

TEST_F(ProjectsTest, CancelledNewShowsTheProjectsPage) {
    TMainForm& form = StartEditor();
    AnswerName("");
    form.FileNew1Execute();
    EXPECT_EQ(form.GetBlock(), nullptr);
    EXPECT_EQ(Windows(), 0u);
    EXPECT_TRUE(TabShown(form, form.ProjectsPage));
    EXPECT_FALSE(TabShown(form, form.FilesTab));
    EXPECT_TRUE(fs::is_empty(Projects()));
}

TEST_F(ProjectsTest, UnplacedProjectAsksForAMainBlockFileOnSave) {
    TMainForm& form = StartEditor();
    AnswerName("Plant", false);
    form.FileNew1Execute();
    ASSERT_NE(form.GetBlock(), nullptr);
    EXPECT_TRUE(form.GetBlock()->GetFileName().empty());
    EXPECT_TRUE(fs::is_empty(Projects()));
    std::string chosen = Temp / "elsewhere/Plant.m.ab";
    fs::create_directories(Temp / "elsewhere");
    User.FileNames.push_back(chosen);
    form.FileSaveItem->trigger();
    ASSERT_EQ(User.FileDialogs.size(), 1u);
    EXPECT_EQ(User.FileDialogs[0].Filter, "Main algoblock files (*.m.ab)|*.m.ab");
    EXPECT_EQ(User.FileDialogs[0].DefaultExt, "m.ab");
    EXPECT_EQ(User.FileDialogs[0].InitialDir, Projects());
    EXPECT_EQ(User.ProposedFiles[0], "Plant");
    EXPECT_TRUE(fs::is_regular_file(chosen));
    EXPECT_EQ(form.GetBlock()->GetFileName(), chosen);
    EXPECT_EQ(form.ActiveDiagram()->windowTitle().toStdString(), form.GetBlock()->GetTitle());
    // A second save goes to the same file without asking.
    form.FileSaveItem->trigger();
    EXPECT_EQ(User.FileDialogs.size(), 1u);
}

TEST(ProposedSaveNameTest, NamesThatCannotBeFilesBecomeNoname) {
    const struct {
        const char* File;
        const char* Comment;
        const char* Proposed;
    } rows[] = {
        {"", "Plant", "Plant"},
        {"", "Plant: north", "NONAME"},
        {"", "a/b", "NONAME"},
        {"", "..", "NONAME"},
        {"", "~", "NONAME"},
        {"", "~a", "~a"},
        {"/p/Plant.m/Plant.m.ab", "a:b", "/p/Plant.m/Plant.m.ab"},
        {"/p/a:b/Plant.ab", "", "/p/a:b/Plant.ab"},
        {"/p/x?.ab", "", "NONAME"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.File) + "|" + row.Comment);
        TAlgoBlock block(nullptr, nullptr, false);
        block.SetFileName(row.File);
        block.SetComment(row.Comment);
        EXPECT_EQ(ProposedSaveName(block), row.Proposed);
    }
}

TEST_F(ProjectsTest, SaveAsNeverRenamesOverATakenName) {
    // The rename never replaces: the taken file is only replaced by the save,
    // which keeps it as the backup.
    fs::create_directories(Temp / "p");
    TAlgoBlock block(nullptr, nullptr, false);
    block.SetContainer(true);
    block.SetComment("Mixer");
    ASSERT_TRUE(block.SaveToFile(Temp / "p/Mixer.ab"));
    WriteWholeFile(Temp / "p/Taken.ab", "taken");
    TMainForm& form = StartEditor();
    User.FileNames.push_back(Temp / "p/Taken.ab");
    EXPECT_TRUE(form.SaveBlockAs(block));
    EXPECT_TRUE(fs::exists(Temp / "p/Mixer.ab"));
    EXPECT_EQ(ReadWholeFile(Temp / "p/Taken.~ab"), "taken");
    EXPECT_EQ(block.GetFileName(), Temp / "p/Taken.ab");

}

// The desktop's list with the newest entry last, as it grows.
std::string RecentList(const std::vector<std::string>& files) {
    std::string xbel =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\">\n";
    int minute = 10;
    for (const std::string& file : files) {
        std::string time = "2026-01-02T10:" + std::to_string(minute++) + ":00.000001Z";
        xbel += "  <bookmark href=\"file://" + file + "\" added=\"" + time + "\" modified=\"" +
                time + "\"/>\n";
    }
    return xbel + "</xbel>\n";
}

TEST_F(ProjectsTest, OpenRecentListsTheDesktopsBlockFiles) {
    // Without the list nothing is offered.
    {
        TMainForm& form = StartEditor();
        EXPECT_FALSE(form.Recent->menuAction()->isVisible());
        EXPECT_EQ(form.OpenButton->menu(), nullptr);
        NewPlant();
        form.CloseAllItem->trigger();
        Form.reset();
    }
    std::string gone = Temp / "gone.ab";
    fs::create_directories(Temp / "data");
    WriteWholeFile(Temp / "data/recently-used.xbel",
                   RecentList({PlantFile(), Temp / "notes.txt", gone}));
    TMainForm& form = StartEditor();
    ASSERT_TRUE(form.Recent->menuAction()->isVisible());
    ASSERT_EQ(form.OpenButton->menu(), form.OpenDropDown);
    std::vector<std::string> captions;
    for (QAction* item : form.Recent->actions()) captions.push_back(QToPath(item->text()));
    EXPECT_EQ(captions, (std::vector<std::string>{gone, PlantFile()}));
    ASSERT_EQ(form.OpenDropDown->actions().size(), 2);

    // A file that is gone opens nothing and asks nothing.
    User.Shown.clear();
    form.Recent->actions()[0]->trigger();
    EXPECT_EQ(form.GetBlock(), nullptr);
    EXPECT_TRUE(User.Shown.empty());
    form.OpenDropDown->actions()[1]->trigger();
    ASSERT_NE(form.GetBlock(), nullptr);
    EXPECT_EQ(form.GetBlock()->GetFileName(), PlantFile());
    EXPECT_EQ(Windows(), 1u);
}

// The menus list what this run opened or stored at once, newest first:
// after New, Open, Save As of a project without a file and Open Recent
// itself, before any restart.
TEST_F(ProjectsTest, OpenRecentOffersWhatThisRunOpenedAtOnce) {
    const std::string other = CopySample(Temp / "proj");
    const std::string placed = Temp / "elsewhere/Unplaced.m.ab";
    fs::create_directories(Temp / "elsewhere");
    TMainForm& form = StartEditor();
    ASSERT_FALSE(form.Recent->menuAction()->isVisible());
    const auto offered = [&form] {
        std::vector<std::string> captions[2];
        for (int k = 0; k < 2; ++k)
            for (QAction* item : (k == 0 ? form.Recent : form.OpenDropDown)->actions())
                captions[k].push_back(QToPath(item->text()));
        EXPECT_EQ(captions[0], captions[1]) << "Open Recent and the Open button differ";
        EXPECT_TRUE(form.Recent->menuAction()->isVisible());
        EXPECT_EQ(form.OpenButton->menu(), form.OpenDropDown);
        return captions[0];
    };
    using TFiles = std::vector<std::string>;

    NewPlant();
    EXPECT_EQ(offered(), (TFiles{PlantFile()}));

    User.FileNames.push_back(other);
    form.FileOpenItem->trigger();
    ASSERT_NE(form.GetBlock(), nullptr);
    EXPECT_EQ(offered(), (TFiles{other, PlantFile()}));

    AnswerName("Unplaced", false);
    form.FileNewItem->trigger();
    ASSERT_NE(form.GetBlock(), nullptr);
    EXPECT_EQ(offered(), (TFiles{other, PlantFile()}));
    User.FileNames.push_back(placed);
    form.FileSaveItem->trigger();
    ASSERT_EQ(form.GetBlock()->GetFileName(), placed);
    EXPECT_EQ(offered(), (TFiles{placed, other, PlantFile()}));

    // The item picked goes first; it is the one just clicked that the
    // menus let go.
    User.Buttons.push_back(mbNoToAll);
    form.Recent->actions()[2]->trigger();
    ASSERT_NE(form.GetBlock(), nullptr);
    EXPECT_EQ(form.GetBlock()->GetFileName(), PlantFile());
    EXPECT_EQ(offered(), (TFiles{PlantFile(), placed, other}));
    form.OpenDropDown->actions()[1]->trigger();
    ASSERT_NE(form.GetBlock(), nullptr);
    EXPECT_EQ(form.GetBlock()->GetFileName(), placed);
    EXPECT_EQ(offered(), (TFiles{placed, PlantFile(), other}));
}

// The name dialog answered once it shows, as a drag runs events before
// the drop opens it; a name the dialog itself refuses cancels it. The
// timer gives up with the test.
void AnswerNameOnceShown(QObject& owner, const std::string& name) {
    TCreateBlockForm& names = CreateBlockForm();
    auto* user = new QTimer(&owner);
    QObject::connect(user, &QTimer::timeout, &names, [&names, user, name] {
        if (!names.isVisible()) return;
        user->stop();
        user->deleteLater();
        names.NameEdit->setText(FromCodePage(name));
        QTest::mouseClick(names.OKButton, Qt::LeftButton);
        if (names.isVisible()) {
            ADD_FAILURE() << name << " refused by the dialog";
            names.reject();
        }
    });
    user->start(5);
}

int TreeNodes(QTreeWidget* tree) {
    int nodes = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) ++nodes;
    return nodes;
}

// A device dropped from the library or pasted never takes a name whose
// folder or description is there already: the save would write the
// description beside the folder, over the user's file. The refusal says
// which name is taken and leaves diagram, tree and disk as they were.
TEST_F(ProjectsTest, ANewDeviceNeverReplacesAFile) {
    TMDIChild* window = NewPlantWithLibrary();
    ASSERT_NE(window, nullptr);
    TMainForm& form = *Form;
    TAlgoBlock* project = form.GetBlock();
    const std::string folder = Projects() + "/Plant.m";
    WriteWholeFile(folder + "/Solo.alg", "the user's own");
    // A name with a point: its description is not its folder's name with
    // another extension.
    WriteWholeFile(folder + "/PUMP.2.alg", "the user's own");
    fs::create_symlink("elsewhere.alg", folder + "/Linked.alg");
    fs::create_directories(folder + "/Taken");

    // A drop under a free name makes the device, for the paste below.
    AnswerNameOnceShown(form, "Boiler");
    ASSERT_NO_FATAL_FAILURE(DragFromLibrary(form, "CTRL51", *window, QPoint(150, 120)));
    TAlgoBlock* boiler = project->GetItems();
    ASSERT_NE(boiler, nullptr) << (User.Shown.empty() ? "" : User.Shown.back().Text);
    EXPECT_TRUE(fs::is_regular_file(folder + "/Boiler.alg"));
    ASSERT_TRUE(Settled(*window));
    const int nodes = TreeNodes(form.ChildrenTree);

    const struct {
        const char* Name;
        bool Paste;
        const char* Message;
    } rows[] = {
        {"Solo", false, "Solo.alg already exists"},
        {"Linked", false, "Linked.alg already exists"},
        {"Taken", false, "Taken already exists"},
        {"PUMP.2", false, "PUMP.2.alg already exists"},
        {"Solo", true, "Solo.alg already exists"},
        {"Linked", true, "Linked.alg already exists"},
        {"PUMP.2", true, "PUMP.2.alg already exists"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Name) + (row.Paste ? " pasted" : " dropped"));
        User.Shown.clear();
        const std::vector<std::string> before = TreeOf(folder);
        if (row.Paste) {
            form.Clipboard.Set(boiler, false);
            window->RightPress(40, 400);
            AnswerName(row.Name);
            window->GetGestures()->Paste();
        } else {
            AnswerNameOnceShown(form, row.Name);
            ASSERT_NO_FATAL_FAILURE(DragFromLibrary(form, "CTRL51", *window, QPoint(400, 120)));
        }
        EXPECT_EQ(TreeOf(folder), before);
        EXPECT_EQ(ChainCount(project->GetItems()), 1);
        EXPECT_EQ(TreeNodes(form.ChildrenTree), nodes);
        ASSERT_EQ(User.Shown.size(), 1u);
        EXPECT_EQ(User.Shown[0].Text, row.Message);
        EXPECT_EQ(ReadWholeFile(folder + "/Solo.alg"), "the user's own");
        EXPECT_EQ(ReadWholeFile(folder + "/PUMP.2.alg"), "the user's own");
        EXPECT_EQ(fs::read_symlink(folder + "/Linked.alg"), "elsewhere.alg");
    }
}

// A click of the right button on the window's page, the menu event after
// the release, and the item of that caption picked from menu, the one that
// shows there: the block menu over a block, the page's over empty space.
// What the item does (a name dialog) runs after the click is over.
void PickFromMenu(TScriptedUser& user, TMDIChild& window, QPoint at, QMenu* menu,
                  const std::string& caption) {
    int32_t place = 0;
    for (QAction* action : menu->actions()) {
        if (action->text().toStdString() == caption) break;
        if (action->isVisible()) ++place;
    }
    user.MenuPicks = {place};
    const size_t menus = user.Menus.size();
    window.activateWindow();
    auto [control, there] = ControlUnder(window, at);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, there, control->mapToGlobal(there));
    // A block's menu shows on the release; what is picked there may take
    // the block's picture away.
    QPointer<QWidget> alive(control);
    QTest::mousePress(control, Qt::RightButton, {}, there);
    QTest::mouseRelease(control, Qt::RightButton, {}, there);
    if (alive) QApplication::sendEvent(control, &menuEvent);
    ASSERT_EQ(user.Menus.size(), menus + 1) << caption;
    ASSERT_LT(size_t(place), user.Menus.back().size());
    EXPECT_EQ(user.Menus.back()[size_t(place)], caption);
    // The page's own menu is back before the next click.
    QTest::qWait(150);
}

// The nodes below the project's node: each one's caption and block.
std::vector<std::pair<std::string, TOneDirect*>> DeviceNodes(const QTreeWidget* tree) {
    std::vector<std::pair<std::string, TOneDirect*>> nodes;
    const QTreeWidgetItem* root = tree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        nodes.emplace_back(root->child(i)->text(0).toStdString(), TreeNodeObject(root->child(i)));
    return nodes;
}

// What the user does to the project's devices shows in the project tree at
// once: a device dropped from the library, pasted, cut and pasted under
// another name, deleted and renamed, each through the diagram's menus.
TEST_F(ProjectsTest, TheProjectTreeFollowsTheDevices) {
    TMDIChild* window = NewPlantWithLibrary();
    ASSERT_NE(window, nullptr);
    TMainForm& form = *Form;
    TAlgoBlock* project = form.GetBlock();
    const std::string folder = Projects() + "/Plant.m";
    using TNodes = std::vector<std::pair<std::string, TOneDirect*>>;

    AnswerNameOnceShown(form, "Boiler");
    ASSERT_NO_FATAL_FAILURE(DragFromLibrary(form, "CTRL51", *window, QPoint(150, 120)));
    TAlgoBlock* boiler = project->GetItems();
    ASSERT_NE(boiler, nullptr);
    ASSERT_TRUE(Settled(*window));
    EXPECT_EQ(DeviceNodes(form.ChildrenTree), (TNodes{{"CTRL51 - Boiler", boiler}}));

    ASSERT_NO_FATAL_FAILURE(
        PickFromMenu(User, *window, BlockMiddle(*window, *boiler), window->BlockPopupMenu, "Copy"));
    AnswerName("Boiler2");
    ASSERT_NO_FATAL_FAILURE(
        PickFromMenu(User, *window, QPoint(450, 120), window->CommentPopup, "Paste"));
    ASSERT_EQ(ChainCount(project->GetItems()), 2);
    TAlgoBlock* copy = ChainNext(boiler);
    EXPECT_EQ(DeviceNodes(form.ChildrenTree),
              (TNodes{{"CTRL51 - Boiler", boiler}, {"CTRL51 - Boiler2", copy}}));

    ASSERT_TRUE(Settled(*window));
    ASSERT_NO_FATAL_FAILURE(
        PickFromMenu(User, *window, BlockMiddle(*window, *copy), window->BlockPopupMenu, "Cut"));
    AnswerName("Boiler3");
    ASSERT_NO_FATAL_FAILURE(
        PickFromMenu(User, *window, QPoint(150, 400), window->CommentPopup, "Paste"));
    ASSERT_EQ(ChainCount(project->GetItems()), 2);
    TAlgoBlock* moved = ChainNext(boiler);
    EXPECT_FALSE(fs::exists(folder + "/Boiler2"));
    EXPECT_FALSE(fs::exists(folder + "/Boiler2.alg"));
    EXPECT_TRUE(fs::exists(folder + "/Boiler3/Boiler3.ab"));
    EXPECT_EQ(DeviceNodes(form.ChildrenTree),
              (TNodes{{"CTRL51 - Boiler", boiler}, {"CTRL51 - Boiler3", moved}}));

    ASSERT_TRUE(Settled(*window));
    User.Buttons.push_back(mbNo);
    ASSERT_NO_FATAL_FAILURE(PickFromMenu(User, *window, BlockMiddle(*window, *moved),
                                         window->BlockPopupMenu, "Delete"));
    ASSERT_EQ(ChainCount(project->GetItems()), 1);
    EXPECT_EQ(DeviceNodes(form.ChildrenTree), (TNodes{{"CTRL51 - Boiler", boiler}}));

    // The node opens the device, and Rename... moves it: the tree, built
    // again, still has one node for it, which leads to it under its new
    // name (the caption shows the comment, which the rename leaves).
    ReleaseOver(form.ChildrenTree, form.ChildrenTree->topLevelItem(0)->child(0));
    ASSERT_EQ(form.ActiveDiagram()->GetBlock(), boiler);
    AnswerName("Valve");
    form.FileSaveAsItem->trigger();
    ASSERT_EQ(boiler->GetFileName(), folder + "/Valve/Valve.ab");
    ASSERT_EQ(DeviceNodes(form.ChildrenTree).size(), 1u);
    EXPECT_EQ(DeviceNodes(form.ChildrenTree)[0].second, boiler);
    form.OpenBlockWindow(project);
    ReleaseOver(form.ChildrenTree, form.ChildrenTree->topLevelItem(0)->child(0));
    EXPECT_EQ(form.ActiveDiagram()->GetBlock(), boiler);
    EXPECT_EQ(Windows(), 2u);
}

// Delete, "Remove the file as well?": Yes takes the device's folder and the
// description its save wrote beside it, so that a new device may take the
// name; No keeps both, and the name stays taken.
TEST_F(ProjectsTest, ADeletedDevicesNameIsFreeOnceItsFilesAreRemoved) {
    const std::string folder = Projects() + "/Plant.m";
    for (TMsgButton answer : {mbYes, mbNo}) {
        SCOPED_TRACE(answer == mbYes ? "Yes" : "No");
        fs::remove_all(Projects());
        TMDIChild* window = NewPlantWithLibrary();
        ASSERT_NE(window, nullptr);
        TMainForm& form = *Form;
        TAlgoBlock* project = form.GetBlock();
        AnswerNameOnceShown(form, "Boiler");
        ASSERT_NO_FATAL_FAILURE(DragFromLibrary(form, "CTRL51", *window, QPoint(150, 120)));
        ASSERT_NE(project->GetItems(), nullptr);
        ASSERT_TRUE(Settled(*window));
        const std::string description = ReadWholeFile(folder + "/Boiler.alg");
        ASSERT_FALSE(description.empty());

        User.Shown.clear();
        User.Buttons.push_back(answer);
        ASSERT_NO_FATAL_FAILURE(PickFromMenu(User, *window,
                                             BlockMiddle(*window, *project->GetItems()),
                                             window->BlockPopupMenu, "Delete"));
        ASSERT_EQ(User.Shown.size(), 1u);
        EXPECT_EQ(User.Shown[0].Text.rfind("Remove the file as well?", 0), 0u);
        EXPECT_EQ(project->GetItems(), nullptr);
        EXPECT_EQ(fs::exists(folder + "/Boiler"), answer == mbNo);
        EXPECT_EQ(fs::exists(folder + "/Boiler.alg"), answer == mbNo);

        User.Shown.clear();
        AnswerNameOnceShown(form, "Boiler");
        ASSERT_NO_FATAL_FAILURE(DragFromLibrary(form, "CTRL51", *window, QPoint(150, 120)));
        if (answer == mbYes) {
            EXPECT_TRUE(User.Shown.empty()) << User.Shown[0].Text;
            ASSERT_NE(project->GetItems(), nullptr);
            EXPECT_EQ(project->GetItems()->GetFileName(), folder + "/Boiler/Boiler.ab");
            EXPECT_TRUE(fs::is_regular_file(folder + "/Boiler.alg"));
            EXPECT_EQ(DeviceNodes(form.ChildrenTree).size(), 1u);
        } else {
            ASSERT_EQ(User.Shown.size(), 1u);
            EXPECT_EQ(User.Shown[0].Text, "Boiler already exists");
            EXPECT_EQ(project->GetItems(), nullptr);
            EXPECT_EQ(ReadWholeFile(folder + "/Boiler.alg"), description);
        }
        User.Buttons.assign({mbNoToAll});
        Form.reset();
        User.Buttons.clear();
    }
}

// A project named in Cyrillic: its folder and files carry the name in UTF-8,
// as every other program reads it, and the desktop's list keeps that path.
// The Projects page lists its name and Open Recent its path as the window's
// title shows them, and each opens that very file again.
TEST_F(ProjectsTest, ACyrillicProjectIsListedAndOpenedFromThePageAndOpenRecent) {
    const std::string cat = "\xca\xee\xf2";  // "Кот" in code page 1251
    const std::string file =
        Projects() + "/\xD0\x9A\xD0\xBE\xD1\x82.m/\xD0\x9A\xD0\xBE\xD1\x82.m.ab";
    {
        TMainForm& form = StartEditor();
        AnswerName(cat);
        form.FileNew1Execute();
        ASSERT_NE(form.GetBlock(), nullptr);
        form.CloseAllItem->trigger();
        Form.reset();
    }
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_NE(ReadWholeFile(Temp / "data/recently-used.xbel")
                  .find("/%D0%9A%D0%BE%D1%82.m/%D0%9A%D0%BE%D1%82.m.ab\""),
              std::string::npos);
    TMainForm& form = StartEditor();
    ASSERT_EQ(form.ProjectsList->topLevelItemCount(), 1);
    EXPECT_EQ(form.ProjectsList->topLevelItem(0)->text(0), QString::fromUtf8("Кот"));
    ReleaseOver(form.ProjectsList, form.ProjectsList->topLevelItem(0));
    ASSERT_NE(form.GetBlock(), nullptr);
    EXPECT_EQ(form.GetBlock()->GetFileName(), file);
    form.CloseAllItem->trigger();
    ASSERT_EQ(form.GetBlock(), nullptr);

    ASSERT_EQ(form.Recent->actions().size(), 1);
    ASSERT_EQ(form.OpenDropDown->actions().size(), 1);
    for (QMenu* menu : {form.Recent, form.OpenDropDown})
        EXPECT_EQ(menu->actions()[0]->text(),
                  PathToQ(Projects()) + QString::fromUtf8("/Кот.m/Кот.m.ab"));
    form.Recent->actions()[0]->trigger();
    ASSERT_NE(form.GetBlock(), nullptr);
    EXPECT_EQ(form.GetBlock()->GetFileName(), file);
    ASSERT_NE(form.ActiveDiagram(), nullptr);
    EXPECT_TRUE(form.ActiveDiagram()->windowTitle().startsWith(form.Recent->actions()[0]->text() + " ("))
        << form.ActiveDiagram()->windowTitle().toStdString();
}

// A project description whose name the code page cannot hold is named, not
// listed under a garbled name.
TEST_F(ProjectsTest, AProjectNamedOutsideTheCodePageIsNamedNotListed) {
    fs::create_directories(Projects());
    WriteWholeFile(Projects() + "/Plant.m.alg", "");
    WriteWholeFile(Projects() + "/\xCE\xA9mega.m.alg", "");
    TMainForm& form = StartEditor();
    EXPECT_EQ(Items(form.ProjectsList), (std::vector<std::string>{"Plant"}));
    ASSERT_EQ(User.Shown.size(), 1u);
    EXPECT_EQ(User.Shown[0].Name, "\xCE\xA9mega.m.alg");
    EXPECT_EQ(User.Shown[0].Type, TMsgDlgType::mtWarning);
}

TEST_F(ProjectsTest, ADescriptionThatDoesNotReadOpensNothing) {
    fs::create_directories(Projects());
    WriteWholeFile(Projects() + "/Broken.m.alg", "CAPTION = \"unterminated;\nPARAMETER = {");
    WriteWholeFile(Projects() + "/Empty.m.alg", "");
    WriteWholeFile(Projects() + "/Other.alg", "");
    TMainForm& form = StartEditor();
    ASSERT_EQ(Items(form.ProjectsList), (std::vector<std::string>{"Broken", "Empty"}));
    for (int i = 0; i < 2; ++i) ReleaseOver(form.ProjectsList, form.ProjectsList->topLevelItem(i));
    EXPECT_EQ(form.GetBlock(), nullptr);
    EXPECT_EQ(Windows(), 0u);
    EXPECT_TRUE(User.Shown.empty());
}

// A device whose file is damaged leaves the diagram with a box that says
// why, and the project's file keeps it: opening and closing change no byte,
// a later save keeps its record and the lines from it, and once its file is
// mended the device is back whole.
TEST_F(ProjectsTest, ADeviceWhoseFileIsDamagedStaysInTheProjectFile) {
    const std::string root = CopySample(Temp / "proj");
    const std::string boiler = Temp / "proj/two-devices.m/Boiler/Boiler.ab";
    const std::string project = ReadWholeFile(root);
    const std::string device = ReadWholeFile(boiler);
    ASSERT_EQ(project.size(), 13608u);
    WriteWholeFile(boiler, device.substr(0, device.size() / 2));

    TMainForm& form = StartEditor();
    ASSERT_TRUE(form.OpenFile(root));
    ASSERT_EQ(User.Shown.size(), 1u);
    const std::string& told = User.Shown[0].Text;
    EXPECT_EQ(User.Shown[0].Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(told.substr(0, told.find(' ', 6)), "Block " + boiler);
    EXPECT_NE(told.find("\nhas been deleted\n" + boiler + ": the block file is damaged at byte "),
              std::string::npos)
        << told;
    ASSERT_EQ(ChainCount(form.GetBlock()->GetItems()), 1);
    TAlgoBlock* outdoor = form.GetBlock()->GetItems();
    EXPECT_NE(outdoor->GetFileName(), boiler);
    EXPECT_TRUE(form.GetBlock()->IsUnchanged());

    form.CloseAllItem->trigger();
    EXPECT_EQ(User.Shown.size(), 1u) << "nothing to save is asked about";
    EXPECT_EQ(ReadWholeFile(root), project);

    ASSERT_TRUE(form.OpenFile(root));
    outdoor = form.GetBlock()->GetItems();
    outdoor->SetX(outdoor->GetX() + 20);
    form.SaveAll1->trigger();
    EXPECT_EQ(ReadWholeFile(root).size(), project.size());
    EXPECT_NE(ReadWholeFile(root), project);
    form.CloseAllItem->trigger();

    WriteWholeFile(boiler, device);
    User.Shown.clear();
    ASSERT_TRUE(form.OpenFile(root));
    EXPECT_TRUE(User.Shown.empty());
    ASSERT_EQ(ChainCount(form.GetBlock()->GetItems()), 2);
    TAlgoBlock* back = form.GetBlock()->GetItems();
    outdoor = ChainNext(back);
    EXPECT_EQ(back->GetFileName(), boiler);
    EXPECT_EQ(back->GetDeviceName(), "Boiler room");
    // The lines between the two devices, both ways, are there again.
    auto linesFrom = [](const TAlgoBlock* source, const TAlgoBlock* target) {
        int lines = 0;
        for (const TPars* par = target->GetPars(); par; par = ChainNext(par))
            if (par->GetLine() && par->GetLine()->GetOwner1() &&
                par->GetLine()->GetOwner1()->GetOwner() == source)
                ++lines;
        return lines;
    };
    EXPECT_EQ(linesFrom(back, outdoor), 2);
    EXPECT_EQ(linesFrom(outdoor, back), 2);
}

// A file that does not read closes the open project, says once which file
// and why, and leaves the Projects page; so does one named on the command
// line.
TEST_F(ProjectsTest, AFileThatDoesNotReadSaysWhy) {
    const std::string root = CopySample(Temp / "proj");
    const std::string project = ReadWholeFile(root);
    std::string inverted = project;
    for (size_t at = inverted.size() / 2; at < inverted.size() / 2 + 8; ++at)
        inverted[at] = static_cast<char>(~inverted[at]);
    const struct {
        const char* Name;
        std::string File;
        std::string Bytes;
        // A folder stands under the file's name.
        bool Folder = false;
    } rows[] = {
        {"truncated", Temp / "cut.m.ab", project.substr(0, project.size() / 3)},
        {"lengthened", Temp / "long.m.ab", project + std::string(22, 'x')},
        {"bytes inverted", Temp / "inverted.m.ab", inverted},
        {"no block file", Temp / "notes.m.ab", "Nothing but words.\n"},
        {"export", Temp / "two-devices.xml",
         ReadWholeFile((SourceDir() / "data/samples/two-devices.xml").string())},
        {"folder", Temp / "folder.m.ab", "", true},
    };
    TMainForm& form = StartEditor();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        if (row.Folder)
            std::filesystem::create_directory(row.File);
        else
            WriteWholeFile(row.File, row.Bytes);
        ASSERT_TRUE(form.OpenFile(root));
        User.Shown.clear();
        User.Buttons.push_back(mbNoToAll);
        User.FileNames.push_back(row.File);
        form.FileOpenItem->trigger();
        // The open project may ask to be saved first.
        ASSERT_FALSE(User.Shown.empty());
        EXPECT_EQ(std::count_if(User.Shown.begin(), User.Shown.end(),
                                [](const auto& box) { return box.Type == TMsgDlgType::mtError; }),
                  1);
        EXPECT_EQ(User.Shown.back().Type, TMsgDlgType::mtError);
        EXPECT_EQ(User.Shown.back().Text.rfind("Invalid file format\n" + row.File + ": ", 0), 0u)
            << User.Shown.back().Text;
        EXPECT_EQ(form.GetBlock(), nullptr);
        EXPECT_EQ(Windows(), 0u);
        EXPECT_FALSE(TabShown(form, form.LibTab));
        EXPECT_FALSE(TabShown(form, form.FilesTab));
        EXPECT_TRUE(TabShown(form, form.ProjectsPage));
        EXPECT_EQ(form.LibFilesTab->currentWidget(), form.ProjectsPage);
    }
    Form.reset();
    User.Shown.clear();
    TMainForm& started = StartEditor(rows[0].File);
    ASSERT_TRUE(WaitFor([&] { return !User.Shown.empty(); }));
    EXPECT_EQ(User.Shown[0].Text.rfind("Invalid file format\n" + rows[0].File + ": ", 0), 0u);
    EXPECT_EQ(started.GetBlock(), nullptr);
    EXPECT_FALSE(TabShown(started, started.LibTab));
    EXPECT_EQ(started.LibFilesTab->currentWidget(), started.ProjectsPage);
}

TEST_F(ProjectsTest, ScaleBoxAndZoomActOnTheActiveWindow) {
    TMainForm& form = StartEditor();
    NewPlant();
    TMDIChild* window = form.ActiveDiagram();
    ASSERT_NE(window, nullptr);
    const struct {
        const char* Typed;
        int32_t Scale;
    } rows[] = {{"125", 125}, {"125%", 125}, {"abc", 100}, {"75 %", 100}, {"500", 300}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Typed);
        window->Zoom(100.0f / float(window->GetScale()));
        ASSERT_EQ(window->GetScale(), 100);
        QLineEdit* box = form.ScaleCombo->lineEdit();
        box->selectAll();
        QTest::keyClicks(box, row.Typed);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(window->GetScale(), row.Scale);
        EXPECT_EQ(form.ScaleCombo->currentText().toStdString(), std::to_string(row.Scale) + "%");
    }
    window->Zoom(100.0f / float(window->GetScale()));
    form.ZoomInItem->trigger();
    EXPECT_EQ(window->GetScale(), 200);
    EXPECT_EQ(form.ScaleCombo->currentText().toStdString(), "200%");
    form.ZoomInItem->trigger();
    EXPECT_EQ(window->GetScale(), 300);
    form.ZoomOutItem->trigger();
    EXPECT_EQ(window->GetScale(), 150);
    // A listed scale is taken when picked.
    emit form.ScaleCombo->textActivated("75%");
    EXPECT_EQ(window->GetScale(), 75);
}

// A project Plant with one container block Pump stored in a folder of its
// own, as a drop from the library leaves it.
TAlgoBlock* AddPump(TAlgoBlock& plant, const std::string& name = "Pump") {
    TAlgoBlock* pump = plant.AddChild(nullptr, false);
    pump->SetContainer(true);
    pump->SetCaption("Block");
    pump->SetComment(name);
    std::string folder = plant.GetProjectDir() + "/" + name;
    EXPECT_TRUE(CreateFolderTree(folder));
    EXPECT_TRUE(pump->SaveToFile(folder + "/" + name + ".ab"));
    EXPECT_TRUE(plant.SaveToFile(plant.GetFileName()));
    return pump;
}

// Counts the cancels of a pending gesture that a window passes on.
class TCancelCount final : public TChildGestures {
  public:
    explicit TCancelCount(int& count) : FCount(count) {}
    void RightPress(int x, int y) override {
        if (x == 0 && y == 0) ++FCount;
    }

  private:
    int& FCount;
};

// A switch between diagram windows is heard by both: the one left drops
// its gesture, and the scale box, Rename... and I/O Connections... follow
// the one clicked.
TEST_F(ProjectsTest, SwitchingWindowsMakesTheCommandsFollowTheWindowClicked) {
    TMainForm& form = StartEditor();
    NewPlant();
    TAlgoBlock* pump = AddPump(*form.GetBlock());
    QMdiSubWindow* rootFrame = form.MdiArea->activeSubWindow();
    form.OpenBlockWindow(pump);
    QMdiSubWindow* pumpFrame = form.MdiArea->activeSubWindow();
    ASSERT_NE(pumpFrame, rootFrame);
    TMDIChild* pumpWindow = form.ActiveDiagram();
    int cancels = 0;
    pumpWindow->SetGestures(std::make_unique<TCancelCount>(cancels));
    form.ZoomInItem->trigger();
    ASSERT_EQ(form.ScaleCombo->currentText().toStdString(), "200%");
    EXPECT_TRUE(form.FileSaveAsItem->isEnabled());

    cancels = 0;
    form.MdiArea->setActiveSubWindow(rootFrame);
    ASSERT_EQ(form.MdiArea->activeSubWindow(), rootFrame);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(form.ScaleCombo->currentText().toStdString(), "100%");
    EXPECT_FALSE(form.FileSaveAsItem->isEnabled());
    EXPECT_FALSE(form.IOConnectionsItem->isEnabled());
    // Enter in the box takes the scale it shows.
    QTest::keyClick(form.ScaleCombo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(form.ActiveDiagram()->GetScale(), 100);

    form.MdiArea->setActiveSubWindow(pumpFrame);
    EXPECT_EQ(form.ScaleCombo->currentText().toStdString(), "200%");
    EXPECT_TRUE(form.FileSaveAsItem->isEnabled());
    EXPECT_EQ(cancels, 1);
}

// A device cut and pasted under a new name: its old window goes with its
// frame, so the workspace holds no empty window.
TEST_F(ProjectsTest, ACutDeviceTakesItsWindowFrameAlong) {
    const std::string root = CopySample(Temp / "proj");
    TMainForm& form = StartEditor();
    ASSERT_NE(OpenFirstDevice(root), nullptr);
    TMDIChild* top = form.BlockWindow(form.GetBlock());
    TAlgoBlock* boiler = form.GetBlock()->GetItems();
    ASSERT_EQ(form.MdiArea->subWindowList().size(), 2);
    form.Clipboard.Set(boiler, true);
    form.MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(top->parentWidget()));
    top->RightPress(40, 400);
    AnswerName("Boiler2");
    top->GetGestures()->Paste();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(ChainCount(form.GetBlock()->GetItems()), 2);
    EXPECT_TRUE(fs::exists(Temp / "proj/two-devices.m/Boiler2/Boiler2.ab"));
    EXPECT_FALSE(fs::exists(Temp / "proj/two-devices.m/Boiler"));
    const QList<QMdiSubWindow*> frames = form.MdiArea->subWindowList();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0]->widget(), top);
}

// The diagram as the window shows it once drawn.
QImage Drawn(TMDIChild& window) {
    window.Repaint();
    EXPECT_TRUE(Settled(window));
    return window.Snapshot().convertToFormat(QImage::Format_RGB32);
}

// A language may name a library of its own, whose captions differ: after
// the switch every open diagram shows its blocks as a window opened under
// the new language shows them.
TEST_F(ProjectsTest, ALanguageSwitchDrawsEveryOpenDiagramAgain) {
    for (const char* library : {"/LIBRARY", "/LIBRARY2"})
        fs::copy(StagedProgramFolder() + "/LIBRARY", ProgramFolder() + library,
                 fs::copy_options::recursive);
    const std::string adder = ProgramFolder() + "/LIBRARY2/Analog/ADD.alg";
    std::string description = ReadWholeFile(adder);
    const std::string caption = "CAPTION = \"Add\";";
    ASSERT_NE(description.find(caption), std::string::npos);
    description.replace(description.find(caption), caption.size(), "CAPTION = \"Summe\";");
    WriteWholeFile(adder, description);
    WriteWholeFile(ConfigData() + "/russian.xml", "<r><T><N>LIBRARY</N><V>LIBRARY2</V></T></r>");

    const std::string root = CopySample(Temp / "proj");
    TMainForm& form = StartEditor();
    TMDIChild* device = OpenFirstDevice(root);
    ASSERT_NE(device, nullptr);
    TMDIChild* top = form.BlockWindow(form.GetBlock());
    TAlgoBlock* boiler = form.GetBlock()->GetItems();
    TAlgoBlock* add = boiler->GetItems();
    while (add && add->GetFunctionName() != "ADD") add = ChainNext(add);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->GetDisplayCaption(), "Add");
    Drawn(*top);
    Drawn(*device);
    const QList<QAction*> languages = form.LangItem->actions();
    ASSERT_GE(languages.size(), 2);
    languages[1]->trigger();
    EXPECT_EQ(add->GetDisplayCaption(), "Summe");
    const QImage switched[] = {Drawn(*top), Drawn(*device)};

    User.Buttons.push_back(mbNoToAll);
    form.CloseAllItem->trigger();
    device = OpenFirstDevice(root);
    ASSERT_NE(device, nullptr);
    top = form.BlockWindow(form.GetBlock());
    EXPECT_TRUE(SamePicture(switched[0], Drawn(*top), "project"));
    EXPECT_TRUE(SamePicture(switched[1], Drawn(*device), "device"));
}

TEST_F(ProjectsTest, OneWindowPerBlockAndATreeOfContainers) {
    TMainForm& form = StartEditor();
    NewPlant();
    TAlgoBlock* pump = AddPump(*form.GetBlock());
    form.BuildProjectTree(pump, form.GetBlock());
    QTreeWidgetItem* root = form.ChildrenTree->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0).toStdString(), "Block - Pump");
    EXPECT_EQ(form.FindTreeNode(pump, root), root->child(0));
    EXPECT_EQ(form.FindTreeNode(pump, nullptr), root->child(0));
    EXPECT_EQ(form.FindTreeNode(form.GetBlock(), root->child(0)), nullptr);

    ReleaseOver(form.ChildrenTree, root->child(0));
    ASSERT_EQ(Windows(), 2u);
    EXPECT_EQ(form.ActiveDiagram()->GetBlock(), pump);
    // A new window fills the workspace but for a small margin, below the
    // caption of the window before it, and lies in the workspace whole.
    const QRect first = form.MdiArea->subWindowList().front()->geometry();
    const QRect second = form.MdiArea->activeSubWindow()->geometry();
    EXPECT_EQ(first.size(), form.MdiArea->viewport()->size() - QSize(4, 4));
    EXPECT_TRUE(form.MdiArea->viewport()->rect().contains(second))
        << second.x() << "," << second.y();
    EXPECT_GT(second.top(), first.top());
    EXPECT_GT(second.left(), first.left());
    EXPECT_EQ(second.bottomRight(), first.bottomRight());
    EXPECT_TRUE(form.FileSaveAsItem->isEnabled());
    ReleaseOver(form.ChildrenTree, root);
    ReleaseOver(form.ChildrenTree, root->child(0));
    form.OpenBlockWindow(form.GetBlock());
    EXPECT_EQ(Windows(), 2u);
    EXPECT_EQ(form.ActiveDiagram()->GetBlock(), form.GetBlock());

    pump->SetComment("Main pump");
    form.UpdateProjectTreeNode(pump);
    EXPECT_EQ(root->child(0)->text(0).toStdString(), "Block - Main pump");
    // Building again leaves one node per block.
    form.BuildProjectTree(pump, form.GetBlock());
    EXPECT_EQ(root->childCount(), 1);

    // A freed block takes its window and its node with it.
    form.GetBlock()->DeleteChild(pump);
    EXPECT_EQ(Windows(), 1u);
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_EQ(form.FindTreeNode(pump, nullptr), nullptr);
}

TEST_F(ProjectsTest, ANonContainerRootLeavesTheTreeEmpty) {
    TMainForm& form = StartEditor();
    TAlgoBlock block(nullptr, nullptr, false);
    form.BuildProjectTree(&block, nullptr);
    EXPECT_EQ(form.ChildrenTree->topLevelItemCount(), 0);
}

TEST_F(ProjectsTest, CancelledRenameKeepsTheEditsAndTheOwnersFile) {
    TMainForm& form = StartEditor();
    NewPlant();
    TAlgoBlock* pump = AddPump(*form.GetBlock());
    form.OpenBlockWindow(pump);
    ASSERT_EQ(form.ActiveDiagram()->GetBlock(), pump);
    std::string owner = ReadWholeFile(PlantFile());
    pump->SetComment("not saved yet");
    AnswerName("");
    form.FileSaveAsItem->trigger();
    EXPECT_EQ(pump->GetComment(), "not saved yet");
    EXPECT_EQ(ReadWholeFile(PlantFile()), owner);
    EXPECT_TRUE(fs::exists(Projects() + "/Plant.m/Pump/Pump.ab"));
}

// Rename... of a device onto a name whose folder or description is taken
// (by a file, a link or a folder) is refused with the reason, before
// anything is saved or moved: the save after the move would replace that
// description. Its own name moves nothing; a free name still renames.
TEST_F(ProjectsTest, ARenameNeverReplacesAFile) {
    TMainForm& form = StartEditor();
    NewPlant();
    TAlgoBlock* pump = AddPump(*form.GetBlock());
    form.OpenBlockWindow(pump);
    ASSERT_EQ(form.ActiveDiagram()->GetBlock(), pump);
    const std::string folder = Projects() + "/Plant.m";
    const std::string pumpFile = folder + "/Pump/Pump.ab";
    WriteWholeFile(folder + "/Solo.alg", "the user's own");
    fs::create_symlink("elsewhere.alg", folder + "/Linked.alg");
    fs::create_directories(folder + "/Taken");
    const std::string owner = ReadWholeFile(PlantFile());
    const std::string saved = ReadWholeFile(pumpFile);
    pump->SetComment("not saved yet");

    const struct {
        const char* Name;
        const char* Message;
    } rows[] = {
        {"Solo", "Solo.alg already exists"},
        {"Linked", "Linked.alg already exists"},
        {"Taken", "Taken already exists"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::vector<std::string> before = TreeOf(folder);
        User.Shown.clear();
        AnswerName(row.Name);
        form.FileSaveAsItem->trigger();
        ASSERT_EQ(User.Shown.size(), 1u);
        EXPECT_EQ(User.Shown[0].Text, row.Message);
        EXPECT_EQ(User.Shown[0].Type, TMsgDlgType::mtError);
        EXPECT_EQ(TreeOf(folder), before);
        EXPECT_EQ(ReadWholeFile(folder + "/Solo.alg"), "the user's own");
        EXPECT_EQ(fs::read_symlink(folder + "/Linked.alg"), "elsewhere.alg");
        // Refused, the block, its edit, its file and its owner's are as they were.
        EXPECT_EQ(pump->GetFileName(), pumpFile);
        EXPECT_EQ(pump->GetComment(), "not saved yet");
        EXPECT_EQ(ReadWholeFile(pumpFile), saved);
        EXPECT_EQ(ReadWholeFile(PlantFile()), owner);
        EXPECT_EQ(form.ActiveDiagram()->GetBlock(), pump);
    }

    // The name it has: nothing to move, nothing refused, the edit saved.
    User.Shown.clear();
    AnswerName("Pump");
    form.FileSaveAsItem->trigger();
    EXPECT_TRUE(User.Shown.empty()) << User.Shown[0].Text;
    ASSERT_NE(form.ActiveDiagram(), nullptr);
    pump = form.ActiveDiagram()->GetBlock();
    EXPECT_EQ(pump->GetFileName(), pumpFile);
    EXPECT_EQ(pump->GetComment(), "not saved yet");

    AnswerName("Valve");
    form.FileSaveAsItem->trigger();
    EXPECT_TRUE(User.Shown.empty()) << User.Shown[0].Text;
    EXPECT_EQ(form.ActiveDiagram()->GetBlock()->GetFileName(), folder + "/Valve/Valve.ab");
    EXPECT_TRUE(fs::is_regular_file(folder + "/Valve.alg"));
    EXPECT_EQ(ReadWholeFile(folder + "/Solo.alg"), "the user's own");
    // Its description went along: the old name is free to go back to.
    EXPECT_FALSE(fs::exists(folder + "/Pump.alg"));
    AnswerName("Pump");
    form.FileSaveAsItem->trigger();
    EXPECT_TRUE(User.Shown.empty()) << User.Shown[0].Text;
    EXPECT_EQ(form.ActiveDiagram()->GetBlock()->GetFileName(), pumpFile);
    EXPECT_TRUE(fs::is_regular_file(folder + "/Pump.alg"));
    EXPECT_FALSE(fs::exists(folder + "/Valve.alg"));
}

// The whole road through the menus: created, listed, opened, a block
// renamed, reloaded, closed.
TEST_F(ProjectsTest, AProjectLivesThroughTheMenus) {
    TMainForm& form = StartEditor();
    AnswerName("Plant");
    form.FileNewItem->trigger();
    ASSERT_NE(form.GetBlock(), nullptr);
    AddPump(*form.GetBlock());
    User.Buttons.push_back(mbYesToAll);
    form.CloseAllItem->trigger();
    ASSERT_EQ(Items(form.ProjectsList), (std::vector<std::string>{"Plant"}));

    ReleaseOver(form.ProjectsList, form.ProjectsList->topLevelItem(0));
    ASSERT_NE(form.GetBlock(), nullptr);
    TAlgoBlock* pump = form.GetBlock()->GetItems();
    ASSERT_NE(pump, nullptr);
    ASSERT_EQ(form.ChildrenTree->topLevelItem(0)->childCount(), 1);
    ReleaseOver(form.ChildrenTree, form.ChildrenTree->topLevelItem(0)->child(0));
    ASSERT_EQ(form.ActiveDiagram()->GetBlock(), pump);

    // Renamed with an edit not yet saved: the edit survives the move.
    pump->SetComment("Valve of the north line");
    AnswerName("Valve");
    form.FileSaveAsItem->trigger();
    std::string valve = Projects() + "/Plant.m/Valve/Valve.ab";
    EXPECT_EQ(pump->GetFileName(), valve);
    EXPECT_TRUE(fs::is_regular_file(valve));
    EXPECT_FALSE(fs::exists(Projects() + "/Plant.m/Pump"));
    EXPECT_EQ(pump->GetComment(), "Valve of the north line");
    EXPECT_EQ(form.ActiveDiagram()->windowTitle().toStdString(), pump->GetTitle());

    // The owner's file now leads to the new folder.
    User.Shown.clear();
    User.Buttons.push_back(mbYes);
    form.OpenBlockWindow(form.GetBlock());
    form.ReloadItem->trigger();
    ASSERT_EQ(User.Shown.size(), 1u);
    EXPECT_EQ(User.Shown[0].Text, "Do you really want to reload\n" + PlantFile() + "?");
    ASSERT_NE(form.GetBlock()->GetItems(), nullptr);
    EXPECT_EQ(form.GetBlock()->GetItems()->GetFileName(), valve);
    EXPECT_EQ(form.GetBlock()->GetItems()->GetComment(), "Valve of the north line");

    User.Shown.clear();
    form.CloseAllItem->trigger();
    EXPECT_TRUE(User.Shown.empty());
    EXPECT_EQ(form.GetBlock(), nullptr);
    EXPECT_EQ(Windows(), 0u);
    EXPECT_EQ(Items(form.ProjectsList), (std::vector<std::string>{"Plant"}));
}

// Save All stops when the user gives no file name for a container dropped
// into a device (it has no folder of its own yet): the device and the
// project stay unsaved, and the user is told so.
TEST_F(ProjectsTest, SaveAllThatStopsSaysNothingWasSaved) {
    const std::string project = CopySample(Temp.Path());
    TMainForm& form = StartEditor();
    ASSERT_TRUE(form.OpenFile(project));
    TAlgoBlock* boiler = form.GetBlock()->GetItems();
    ASSERT_NE(boiler, nullptr);
    boiler->AddChild(nullptr, false)->SetContainer(true);
    boiler->SetX(boiler->GetX() + 100);
    const std::vector<std::string> files = {"two-devices.m/two-devices.m.ab",
                                            "two-devices.m/Boiler/Boiler.ab",
                                            "two-devices.m/Outdoor/Outdoor.ab"};
    std::vector<std::string> before;
    for (const std::string& file : files) before.push_back(ReadWholeFile(Temp / file));

    User.Shown.clear();
    form.SaveAll1->trigger();
    EXPECT_EQ(User.FileDialogs.size(), 1u);
    ASSERT_EQ(User.Shown.size(), 1u);
    EXPECT_EQ(User.Shown[0].Text, "Save All stopped: nothing was saved");
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(ReadWholeFile(Temp / files[i]) == before[i]) << files[i];
    EXPECT_FALSE(fs::exists(Temp / "two-devices.m/Boiler/Boiler.~ab"));
}

// Closing a project with three changed devices through the real question
// box: Yes to All saves all three after one question, No to All saves none
// and asks once.
TEST_F(ProjectsTest, ToAllAnswersTheQuestionForEveryChangedDevice) {
    const struct {
        const char* Project;
        const char* Button;  // as the box shows it
        bool Saved;
    } rows[] = {{"YesToAll", "Yes to &All", true}, {"NoToAll", "N&o to All", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Button);
        TMainForm& form = StartEditor();
        AnswerName(row.Project);
        form.FileNew1Execute();
        ASSERT_NE(form.GetBlock(), nullptr);
        std::vector<std::string> files;
        for (const char* name : {"North", "South", "West"}) {
            TAlgoBlock* device = AddPump(*form.GetBlock(), name);
            files.push_back(device->GetFileName());
        }
        std::vector<std::string> before;
        for (const std::string& file : files) before.push_back(ReadWholeFile(file));
        // A change each device keeps in its own file.
        for (TAlgoBlock* device = form.GetBlock()->GetItems(); device; device = ChainNext(device))
            device->AddChild(nullptr, false)->SetComment("new");

        // The boxes as the user meets them, each answered with the button.
        std::vector<std::vector<std::string>> boxes;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            std::vector<std::string> buttons;
            QAbstractButton* answer = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                buttons.push_back(button->text().toStdString());
                if (button->text() == row.Button) answer = button;
            }
            boxes.push_back(buttons);
            if (!answer) {
                box->reject();
                return;
            }
            QTest::mouseClick(answer, Qt::LeftButton);
        });
        user.start(10);
        TQtUserAsk realBoxes;
        SetUserAsk(&realBoxes);
        form.CloseAllItem->trigger();
        SetUserAsk(&User);
        user.stop();

        ASSERT_EQ(boxes.size(), 1u) << "one question for the three devices";
        std::vector<std::string> offered = boxes[0];
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, (std::vector<std::string>{"&No", "&Yes", "Cancel", "N&o to All",
                                                      "Yes to &All"}));
        EXPECT_EQ(form.GetBlock(), nullptr) << "the project closes";
        for (size_t k = 0; k < files.size(); ++k)
            EXPECT_EQ(ReadWholeFile(files[k]) != before[k], row.Saved) << files[k];
        Form.reset();
    }
}

// Workspace... on the project's window: a width whose thousandths the block
// cannot store is refused with a message, and the dialog stays open for a
// size that fits.
TEST_F(ProjectsTest, WorkspaceRefusesASizeTheBlockCannotStore) {
    StartEditor();
    NewPlant();
    TMDIChild* window = Form->ActiveDiagram();
    ASSERT_NE(window, nullptr);
    TAlgoBlock* block = window->GetBlock();
    ASSERT_NE(block, nullptr);
    TWorkSpaceForm& dialog = WorkSpaceForm();
    bool stayed = false;
    QString shownAfter;
    WhileShown(dialog, [&] {
        Type(dialog.WidthEdit, "-3000000");
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
        stayed = dialog.isVisible();
        shownAfter = dialog.WidthEdit->text();
        Type(dialog.WidthEdit, "500");
        Type(dialog.HeightEdit, "420");
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    });
    User.Shown.clear();
    Form->Workspace1->trigger();
    EXPECT_TRUE(stayed) << "OK closed the dialog on a size that was refused";
    EXPECT_NE(shownAfter, "-3000000");
    ASSERT_EQ(User.Shown.size(), 1u);
    EXPECT_EQ(User.Shown[0].Text, "Workspace size out of range\n'-3000000'");
    EXPECT_EQ(User.Shown[0].Type, TMsgDlgType::mtError);
    EXPECT_EQ(block->GetWorkspWidth(), 500);
    EXPECT_EQ(block->GetWorkspHeight(), 420);
    int32_t width = 0, height = 0;
    window->GetWorkspaceSizeMm(width, height);
    EXPECT_NEAR(width, 500, 1);
    EXPECT_NEAR(height, 420, 1);
}

}  // namespace
