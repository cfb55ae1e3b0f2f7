// A new user's first project of their own, through the real windows of the
// staged editor: File > New, a device dragged from the library and named,
// its diagram opened with a double click, three functions dragged onto it and
// two of them joined by a line, Save All; the editor closed and started
// again, the project opened from Open Recent, and Project > Compile with
// Continue building the device locally through the real tool chain. And an
// I/O module dropped before a controller, which gets no image and is named.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "drawing/line.h"
#include "editor/windows/blockpropsform.h"
#include "editor/windows/childwin.h"
#include "editor/windows/createblockform.h"
#include "editor/windows/dragcontroller.h"
#include "editor/windows/libbrowser.h"
#include "editor/windows/qttext.h"
#include "editor/windows/qtuserask.h"
#include "model/algoblock.h"
#include "model/devicetable.h"
#include "model/libfunction.h"
#include "model/pars.h"
#include "model/projectexport.h"
#include "tests/editor/windows/dialogsteps.h"
#include "tests/editor/windows/editorfixture.h"
#include "tests/model/testenvironment.h"
#include "tests/support/runprogram.h"
#include "xml/codepage.h"
#include "xml/pathname.h"

namespace fs = std::filesystem;

namespace {

class FirstProjectTest : public TEditorTest {
  protected:
    void SetUp() override {
        fs::create_directories(Temp / "tmp");
        FHome = Home();
    }
    void TearDown() override { StopEditor(); }

    // The editor as the program starts it on the staged tree, with the
    // library, the device templates and make/make beside it.
    void StartEditor() {
        Form = std::make_unique<TMainForm>(TEditorFolders::ForProgramFolder(StagedProgramFolder()), "");
        MainForm = Form.get();
        CreateForms(Form.get());
        Form->resize(1400, 900);
        Form->show();
        ASSERT_TRUE(WaitFor([this] { return !Form->Timer1->isActive(); }));
    }
    void StopEditor() {
        if (ErrorRepForm) ErrorRepForm->close();
        // Everything was saved: a question now is a fault of the test.
        User.Buttons.assign({mbNoToAll});
        Form.reset();
    }

    std::string Projects() const { return FHome + "/Tovalik/Projects"; }
    std::string ProjectFolder(const std::string& name = "Plant1") const {
        return Projects() + "/" + name + ".m";
    }

    // Answers the name dialog once it shows (a drag runs events before the
    // drop opens it) with name and OK; a refused name fails the test and
    // closes the dialog.
    void AnswerName(const char* name) {
        TCreateBlockForm& names = CreateBlockForm();
        FPolls.push_back(WhenShown(names, [this, &names, name] {
            names.NameEdit->setText(name);
            EXPECT_TRUE(names.CreateDirCheckBox->isChecked()) << "a folder of its own is offered";
            QTest::mouseClick(names.OKButton, Qt::LeftButton);
            if (!names.isVisible()) return;
            ADD_FAILURE() << name
                          << " refused: " << (User.Shown.empty() ? "" : User.Shown.back().Text);
            names.reject();
        }));
    }

    // File > New: a project of its own named name, its diagram maximized.
    TMDIChild* NewProject(const char* name) {
        AnswerName(name);
        Form->FileNewItem->trigger();
        TAlgoBlock* project = Form->GetBlock();
        EXPECT_NE(project, nullptr);
        EXPECT_TRUE(fs::is_regular_file(ProjectFolder(name) + "/" + name + ".m.ab"));
        TMDIChild* window = Form->ActiveDiagram();
        if (!project || !window || window->GetBlock() != project) {
            ADD_FAILURE() << "File > New opened no diagram of the project";
            return nullptr;
        }
        if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            frame->showMaximized();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }

    void DragFromLibrary(const std::string& function, TMDIChild& window, QPoint at) {
        ::DragFromLibrary(*Form, function, window, at);
    }

    static void Click(TMDIChild& window, QPoint at) {
        auto [control, there] = ControlUnder(window, at);
        QTest::mouseClick(control, Qt::LeftButton, {}, there);
    }

    // The device's Properties... from its menu on the window's page: the
    // role and the network number typed as a user does, then Close.
    void SetRoleAndNumber(TMDIChild& window, TAlgoBlock& device, bool master, int number) {
        TBlockPropsForm& dialog = BlockPropsForm();
        bool shown = false;
        std::unique_ptr<QTimer> user = WhenShown(dialog, [&dialog, &shown, master, number] {
            shown = true;
            dialog.TypeCombo->setCurrentIndex(master ? 1 : 0);
            Type(dialog.NetNumEdit, QString::number(number));
            QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
            if (!dialog.isVisible()) return;
            ADD_FAILURE() << "the properties dialog stayed open";
            dialog.reject();
        });
        User.MenuPicks = {1};
        ASSERT_TRUE(Settled(window));
        auto [control, there] = ControlUnder(window, BlockMiddle(window, device));
        QTest::mouseClick(control, Qt::RightButton, {}, there);
        user.reset();
        ASSERT_FALSE(User.Menus.empty()) << "no menu for the device";
        ASSERT_GT(User.Menus.back().size(), 1u);
        EXPECT_EQ(User.Menus.back()[1], "Properties...");
        ASSERT_TRUE(shown) << "Properties... showed no dialog";
        EXPECT_EQ(device.GetDeviceType(), master ? nrMaster : nrSlave);
        EXPECT_EQ(device.GetNetNum(), number);
    }

    // Project > Compile, then Continue: the message window's lines once the
    // build is read, and its count of warnings; the build reports no error.
    void CompileAndContinue(std::vector<std::string>& lines, int32_t& warnings) {
        Form->WritexItem->trigger();
        ASSERT_TRUE(ErrorRepForm->isVisible());
        ASSERT_TRUE(ErrorRepForm->ContinueBut->isEnabled()) << testing::PrintToString(Lines());
        QTest::mouseClick(ErrorRepForm->ContinueBut, Qt::LeftButton);
        int32_t errors = 0;
        ErrorRepForm->GetCounts(errors, warnings);
        EXPECT_EQ(errors, 0) << testing::PrintToString(Lines());
        lines = Lines();
    }

    // A device's image as the build leaves it: a code image, not a message.
    static void ExpectCodeImage(const fs::path& image) {
        const std::string bytes = ReadWholeFile(image.string());
        ASSERT_GT(bytes.size(), 5u) << image;
        EXPECT_NE(bytes.substr(0, 5), std::string(5, '\0')) << image << " is no code image";
    }

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const TMessageLine& line : ErrorRepForm->GetMessages().GetLines()) lines.push_back(line.Text);
        return lines;
    }

    TEnvironment TmpDir{"TMPDIR", (Temp / "tmp").c_str()};
    // The user's home folder, where the projects folder lies below.
    std::string FHome;
    std::unique_ptr<TMainForm> Form;
    // The name dialogs' answers still to come.
    std::vector<std::unique_ptr<QTimer>> FPolls;
    // A dialog the road does not expect (a block's properties where its
    // diagram should open) fails the test instead of waiting for an answer.
    TUnansweredWindows Unanswered;
};

// The children of a diagram by function name.
TAlgoBlock* ChildOf(TAlgoBlock& diagram, const std::string& function) {
    for (TAlgoBlock* child = diagram.GetItems(); child; child = ChainNext(child))
        if (child->GetFunctionName() == function) return child;
    return nullptr;
}

TPars* ParOf(TAlgoBlock& block, const std::string& name) {
    for (TPars* par = block.GetPars(); par; par = ChainNext(par))
        if (par->GetParameterName() == name) return par;
    return nullptr;
}

TEST_F(FirstProjectTest, FromANewProjectToTheDevicesCodeImage) {
    ASSERT_NO_FATAL_FAILURE(StartEditor());

    // File > New, named Plant1, in a folder of its own.
    TMDIChild* projectWindow = NewProject("Plant1");
    ASSERT_NE(projectWindow, nullptr);
    TAlgoBlock* project = Form->GetBlock();
    const std::string projectFile = ProjectFolder() + "/Plant1.m.ab";

    // A CTRL51 dropped on the project's diagram and named: a device with a
    // folder and a file of its own, copied from the library's template.
    AnswerName("Boiler");
    ASSERT_NO_FATAL_FAILURE(DragFromLibrary("CTRL51", *projectWindow, QPoint(150, 120)));
    TAlgoBlock* device = project->GetItems();
    ASSERT_NE(device, nullptr) << "the drop made no device";
    EXPECT_TRUE(device->GetContainer());
    EXPECT_EQ(device->GetFunctionName(), "CTRL51");
    EXPECT_EQ(device->GetDeviceName(), "Boiler");
    const std::string deviceFile = ProjectFolder() + "/Boiler/Boiler.ab";
    EXPECT_EQ(device->GetFileName(), deviceFile);
    EXPECT_TRUE(fs::is_regular_file(deviceFile));
    EXPECT_TRUE(fs::is_regular_file(ProjectFolder() + "/Boiler.alg"));

    // A double click opens its diagram in a window of its own.
    ASSERT_TRUE(Settled(*projectWindow));
    {
        auto [control, there] = ControlUnder(*projectWindow, BlockMiddle(*projectWindow, *device));
        QTest::mouseDClick(control, Qt::LeftButton, {}, there);
    }
    TMDIChild* deviceWindow = Form->ActiveDiagram();
    ASSERT_NE(deviceWindow, nullptr);
    ASSERT_EQ(deviceWindow->GetBlock(), device) << "the double click did not open the device";
    if (auto* frame = qobject_cast<QMdiSubWindow*>(deviceWindow->parentWidget())) frame->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(deviceWindow));

    // A clock, an adder and an alarm from the library; the adder's output
    // drawn to the alarm's input.
    const std::pair<const char*, QPoint> drops[] = {
        {"CLOCK", QPoint(100, 100)}, {"ADD", QPoint(100, 300)}, {"ALARM", QPoint(400, 300)}};
    for (const auto& [function, at] : drops)
        ASSERT_NO_FATAL_FAILURE(DragFromLibrary(function, *deviceWindow, at));
    TAlgoBlock* adder = ChildOf(*device, "ADD");
    TAlgoBlock* alarm = ChildOf(*device, "ALARM");
    ASSERT_NE(ChildOf(*device, "CLOCK"), nullptr);
    ASSERT_NE(adder, nullptr);
    ASSERT_NE(alarm, nullptr);
    ASSERT_TRUE(Settled(*deviceWindow));
    TUnitPoint out = adder->GetPinPosition(0, 1);
    TUnitPoint in = alarm->GetPinPosition(0, 0);
    Click(*deviceWindow, PagePixel(*deviceWindow, {out.X + 5, out.Y}));
    Click(*deviceWindow, PagePixel(*deviceWindow, {in.X + 5, in.Y}));
    TPars* alarmIn = ParOf(*alarm, "IN");
    ASSERT_NE(alarmIn, nullptr);
    ASSERT_NE(alarmIn->GetLine(), nullptr) << "no line was drawn";
    EXPECT_EQ(alarmIn->GetLine()->GetOwner1(), ParOf(*adder, "OUT"));

    // Save All, and the editor closes without a question.
    Form->SaveAll1->trigger();
    User.Shown.clear();
    User.Buttons.clear();
    Form.reset();
    EXPECT_TRUE(User.Shown.empty()) << User.Shown.front().Text;

    // Started again, Open Recent lists the project first and opens it.
    ASSERT_NO_FATAL_FAILURE(StartEditor());
    ASSERT_TRUE(Form->Recent->menuAction()->isVisible()) << "Open Recent is empty";
    ASSERT_FALSE(Form->Recent->actions().isEmpty());
    QAction* recent = Form->Recent->actions().front();
    EXPECT_EQ(QToPath(recent->text()), projectFile);
    recent->trigger();
    project = Form->GetBlock();
    ASSERT_NE(project, nullptr) << "Open Recent opened nothing";
    EXPECT_EQ(project->GetFileName(), projectFile);
    device = project->GetItems();
    ASSERT_NE(device, nullptr);
    Form->OpenBlockWindow(device);
    deviceWindow = Form->ActiveDiagram();
    ASSERT_NE(deviceWindow, nullptr);
    ASSERT_EQ(deviceWindow->GetBlock(), device);
    std::vector<std::string> functions;
    for (TAlgoBlock* child = device->GetItems(); child; child = ChainNext(child))
        functions.push_back(child->GetFunctionName());
    EXPECT_EQ(functions, (std::vector<std::string>{"CLOCK", "ADD", "ALARM"}));
    adder = ChildOf(*device, "ADD");
    alarm = ChildOf(*device, "ALARM");
    ASSERT_TRUE(adder && alarm);
    alarmIn = ParOf(*alarm, "IN");
    ASSERT_NE(alarmIn->GetLine(), nullptr) << "the line was not kept";
    EXPECT_EQ(alarmIn->GetLine()->GetOwner1(), ParOf(*adder, "OUT"));

    // Project > Compile, then Continue: the local road through the tool
    // chain puts the device's code image in its folder beside the project.
    std::vector<std::string> lines;
    int32_t warnings = 0;
    ASSERT_NO_FATAL_FAILURE(CompileAndContinue(lines, warnings));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Compilation complete. Total 0 error(s), " +
                                           std::to_string(warnings) + " warning(s)");
    ExpectCodeImage(fs::path(ProjectFolder()) / "1" / "Boiler.bin");
}

// An I/O module dropped before a controller: the controller is built into
// its folder as ever, and the message window names the module, which gets
// no image, in the language of the build report (code page 1251 here).
TEST_F(FirstProjectTest, AnIoModuleBeforeAControllerIsNamedAndTheControllerBuilt) {
    ASSERT_NO_FATAL_FAILURE(StartEditor());
    TMDIChild* projectWindow = NewProject("Plant2");
    ASSERT_NE(projectWindow, nullptr);
    TAlgoBlock* project = Form->GetBlock();

    AnswerName("Io");
    ASSERT_NO_FATAL_FAILURE(DragFromLibrary("IOX8", *projectWindow, QPoint(150, 120)));
    AnswerName("Ctl");
    ASSERT_NO_FATAL_FAILURE(DragFromLibrary("CTRL51", *projectWindow, QPoint(450, 120)));
    std::vector<TAlgoBlock*> devices;
    for (TAlgoBlock* child = project->GetItems(); child; child = ChainNext(child))
        devices.push_back(child);
    ASSERT_EQ(devices.size(), 2u) << "the drops made no two devices";
    TAlgoBlock& module = *devices[0];
    TAlgoBlock& controller = *devices[1];
    ASSERT_EQ(module.GetFunctionName(), "IOX8");
    ASSERT_EQ(controller.GetFunctionName(), "CTRL51");
    EXPECT_EQ(module.GetDeviceName(), "Io");
    EXPECT_EQ(controller.GetDeviceName(), "Ctl");
    ASSERT_NO_FATAL_FAILURE(SetRoleAndNumber(*projectWindow, module, false, 1));
    ASSERT_NO_FATAL_FAILURE(SetRoleAndNumber(*projectWindow, controller, true, 2));

    // Project > Compile (which saves the project), then Continue.
    User.Buttons.assign({mbYesToAll});
    std::vector<std::string> lines;
    int32_t warnings = 0;
    ASSERT_NO_FATAL_FAILURE(CompileAndContinue(lines, warnings));
    const std::string note =
        "Io (IOX8, \xF1\xE5\xF2\xE5\xE2\xEE\xE9 \xED\xEE\xEC\xE5\xF0 1) "
        "\xED\xE5 \xEF\xEE\xEB\xF3\xF7\xE0\xE5\xF2 \xEE\xE1\xF0\xE0\xE7\xE0: \xF3 "
        "\xF2\xE8\xEF\xE0 \xF3\xF1\xF2\xF0\xEE\xE9\xF1\xF2\xE2\xE0 \xED\xE5\xF2 "
        "\xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB \xE8\xEB\xE8 \xEA\xE0\xF0\xF2\xFB "
        "\xEF\xE0\xEC\xFF\xF2\xE8";
    ASSERT_GE(lines.size(), 3u) << testing::PrintToString(lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), note), 1) << testing::PrintToString(lines);
    EXPECT_EQ(lines[lines.size() - 3], note) << "the note comes before the totals";
    EXPECT_EQ(lines[lines.size() - 2], "Compilation complete. Total 0 error(s), " +
                                           std::to_string(warnings) + " warning(s)");
    ExpectCodeImage(fs::path(ProjectFolder("Plant2")) / "2" / "Ctl.bin");
    EXPECT_FALSE(fs::exists(fs::path(ProjectFolder("Plant2")) / "1")) << "the module has no folder";
}

// A home folder's name, as the system gives it (UTF-8).
struct THomeRow {
    const char* Label;
    const char* Name;
};

// Names typed in Cyrillic under code page 1251, with the projects folder
// below a home folder whose own name is Cyrillic, or holds a character the
// code page lacks: the folder is the user's, and works all the same.
class CyrillicNamesTest : public FirstProjectTest, public testing::WithParamInterface<THomeRow> {
  protected:
    void SetUp() override {
        FirstProjectTest::SetUp();
        SetCodePage(1251);
        FHome = Home() + "/" + GetParam().Name;
        fs::create_directories(FHome);
        setenv("HOME", FHome.c_str(), 1);
    }
    void TearDown() override {
        FirstProjectTest::TearDown();
        SetCodePage(FOldCodePage);
    }

    // File > Open through Qt's own file dialog, as a user works it: the
    // dialog must list the file in its folder before its name is typed.
    void OpenThroughQtDialog(const std::string& folder, const std::string& name) {
        TQtUserAsk qtAsk;
        SetUserAsk(&qtAsk);
        bool listed = false;
        int polls = 0;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            if (polls++ == 0) dialog->setDirectory(PathToQ(folder));
            // What the dialog's list shows of the folder, once it is read.
            auto* view = dialog->findChild<QAbstractItemView*>("listView");
            if (view && view->model()) {
                const QModelIndex root = view->rootIndex();
                for (int row = 0; row < view->model()->rowCount(root); ++row)
                    if (view->model()->index(row, 0, root).data().toString() == PathToQ(name))
                        listed = true;
            }
            if (!listed && polls < 250) return;
            user.stop();
            if (!listed) {
                dialog->reject();
                return;
            }
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            edit->setText(PathToQ(name));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        user.start(20);
        Form->FileOpenItem->trigger();
        user.stop();
        SetUserAsk(&User);
        EXPECT_TRUE(listed) << "Qt's file dialog did not list " << name;
    }

    int32_t FOldCodePage = GetCodePage();
};

// Each name as the code page keeps it inside the files.
std::string Cp(const char* utf8) {
    std::string text;
    EXPECT_TRUE(PathToText(utf8, text)) << utf8;
    return text;
}

// Every name below folder, by its path relative to it; a name that is no
// strict UTF-8 fails the test.
std::vector<std::string> NamesBelow(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const QString decoded = QString::fromUtf8(name);
        EXPECT_EQ(decoded.toUtf8().toStdString(), name)
            << "no UTF-8: " << testing::PrintToString(name);
        EXPECT_FALSE(decoded.contains(QChar::ReplacementCharacter)) << name;
        names.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(CyrillicNamesTest, TypedNamesAreUtf8OnDiskAndTheProjectOpensEveryWay) {
    const char* boilerRoom = "Котельная";
    const char* pump = "Насос";
    const char* input = "Вход";
    ASSERT_NO_FATAL_FAILURE(StartEditor());
    TMDIChild* projectWindow = NewProject(boilerRoom);
    ASSERT_NE(projectWindow, nullptr);
    TAlgoBlock* project = Form->GetBlock();
    AnswerName(input);
    ASSERT_NO_FATAL_FAILURE(DragFromLibrary("IOX8", *projectWindow, QPoint(150, 120)));
    AnswerName(pump);
    ASSERT_NO_FATAL_FAILURE(DragFromLibrary("CTRL51", *projectWindow, QPoint(450, 120)));
    std::vector<TAlgoBlock*> devices;
    for (TAlgoBlock* child = project->GetItems(); child; child = ChainNext(child))
        devices.push_back(child);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]->GetDeviceName(), Cp(input));
    EXPECT_EQ(devices[1]->GetDeviceName(), Cp(pump));
    EXPECT_EQ(devices[1]->GetName(), Cp(pump));
    ASSERT_NO_FATAL_FAILURE(SetRoleAndNumber(*projectWindow, *devices[0], false, 1));
    ASSERT_NO_FATAL_FAILURE(SetRoleAndNumber(*projectWindow, *devices[1], true, 2));
    Form->SaveAll1->trigger();
    User.Shown.clear();
    User.Buttons.clear();
    Form.reset();
    EXPECT_TRUE(User.Shown.empty()) << User.Shown.front().Text;

    // Every name below the projects folder is UTF-8 and reads as typed; the
    // files keep the names in the code page.
    const std::string folder = ProjectFolder(boilerRoom);
    const std::string projectFile = folder + "/" + boilerRoom + ".m.ab";
    const std::vector<std::string> names = NamesBelow(Projects());
    for (const std::string& name : {std::string(boilerRoom) + ".m.alg",
                                    std::string(boilerRoom) + ".m/" + boilerRoom + ".m.ab",
                                    std::string(boilerRoom) + ".m/" + pump + ".alg",
                                    std::string(boilerRoom) + ".m/" + pump + "/" + pump + ".ab",
                                    std::string(boilerRoom) + ".m/" + input + ".alg",
                                    std::string(boilerRoom) + ".m/" + input + "/" + input + ".ab"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
            << name << " is not among " << testing::PrintToString(names);
    EXPECT_NE(ReadWholeFile(folder + "/" + pump + ".alg")
                  .find("FILE = \"" + Cp(pump) + "\\\\" + Cp(pump) + ".ab\""),
              std::string::npos);
    EXPECT_NE(ReadWholeFile(projectFile).find(".\\" + Cp(pump) + "\\" + Cp(pump) + ".ab"),
              std::string::npos);

    // The projects folder is kept in the settings as it is.
    EXPECT_EQ(
        ReadWholeFile(Temp / "config/Tovalik/Config/projdir.conf").rfind(Projects() + "\r\n", 0),
        0u);

    // Started again: Qt's File > Open dialog lists the project and opens it.
    ASSERT_NO_FATAL_FAILURE(StartEditor());
    ASSERT_NO_FATAL_FAILURE(OpenThroughQtDialog(folder, std::string(boilerRoom) + ".m.ab"));
    ASSERT_NE(Form->GetBlock(), nullptr) << "File > Open opened nothing";
    EXPECT_EQ(Form->GetBlock()->GetFileName(), projectFile);
    ASSERT_NE(Form->GetBlock()->GetItems(), nullptr) << "the devices did not load";
    EXPECT_EQ(Form->ActiveDiagram()->windowTitle().left(int(QString::fromUtf8(projectFile).size())),
              QString::fromUtf8(projectFile));
    Form->CloseAllItem->trigger();
    ASSERT_EQ(Form->GetBlock(), nullptr);

    // Open Recent shows the path as it is and opens it.
    ASSERT_FALSE(Form->Recent->actions().isEmpty());
    QAction* recent = Form->Recent->actions().front();
    EXPECT_EQ(recent->text(), QString::fromUtf8(projectFile));
    recent->trigger();
    ASSERT_NE(Form->GetBlock(), nullptr) << "Open Recent opened nothing";
    EXPECT_EQ(Form->GetBlock()->GetFileName(), projectFile);
    Form->CloseAllItem->trigger();

    // The Projects page lists it by its name and opens it.
    ASSERT_EQ(Form->ProjectsList->topLevelItemCount(), 1);
    QTreeWidgetItem* item = Form->ProjectsList->topLevelItem(0);
    EXPECT_EQ(item->text(0), QString::fromUtf8(boilerRoom));
    QTest::mouseClick(Form->ProjectsList->viewport(), Qt::LeftButton, {},
                      Form->ProjectsList->visualItemRect(item).center());
    ASSERT_NE(Form->GetBlock(), nullptr) << "the Projects page opened nothing";
    EXPECT_EQ(Form->GetBlock()->GetFileName(), projectFile);

    // The controller's image is written under its name as typed.
    User.Buttons.assign({mbYesToAll});
    std::vector<std::string> lines;
    int32_t warnings = 0;
    ASSERT_NO_FATAL_FAILURE(CompileAndContinue(lines, warnings));
    ExpectCodeImage(fs::path(folder) / "2" / (std::string(pump) + ".bin"));
}

// A project carried over from the earlier platform: its folders and files
// carry UTF-8 names on disk while its block files and descriptions name them
// in the code page. It opens from the Projects page, builds and saves with
// no name changed on disk and no byte changed in any file it had.
TEST_P(CyrillicNamesTest, ACarriedOverProjectOpensBuildsSimulatesAndSavesUnchanged) {
    const std::string boilerRoom = "Котельная", pump = "Насос";
    const fs::path samples = SourceDir() / "data/samples";
    const fs::path folder = fs::path(Projects()) / (boilerRoom + ".m");
    fs::create_directories(folder / pump);
    const auto patch = [](std::string bytes, const std::string& from, const std::string& to) {
        size_t at = bytes.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) bytes.replace(at, from.size(), to);
        return bytes;
    };
    // The project's own file names the device by its path, one item.
    const std::string stored = ".\\" + Cp("Насос") + "\\" + Cp("Насос") + ".ab";
    WriteWholeFile((folder / (boilerRoom + ".m.ab")).string(),
                   patch(ReadWholeFile((samples / "heating.m/heating.m.ab").string()),
                         "\x14.\\Heating\\Heating.ab", char(stored.size()) + stored));
    fs::copy_file(samples / "heating.m/Heating/Heating.ab", folder / pump / (pump + ".ab"));
    WriteWholeFile(
        (folder / (pump + ".alg")).string(),
        patch(ReadWholeFile((samples / "heating.m/Heating.alg").string()),
              "\"Heating\\\\Heating.ab\"", "\"" + Cp("Насос") + "\\\\" + Cp("Насос") + ".ab\""));
    WriteWholeFile(
        Projects() + "/" + boilerRoom + ".m.alg",
        patch(ReadWholeFile((samples / "heating.m.alg").string()), "\"heating.m\\\\heating.m.ab\"",
              "\"" + Cp("Котельная") + ".m\\\\" + Cp("Котельная") + ".m.ab\""));
    const std::map<std::string, std::string> before = FilesBelow(Projects());

    ASSERT_NO_FATAL_FAILURE(StartEditor());
    ASSERT_EQ(Form->ProjectsList->topLevelItemCount(), 1);
    QTreeWidgetItem* item = Form->ProjectsList->topLevelItem(0);
    EXPECT_EQ(item->text(0), QString::fromUtf8(boilerRoom));
    QTest::mouseClick(Form->ProjectsList->viewport(), Qt::LeftButton, {},
                      Form->ProjectsList->visualItemRect(item).center());
    TAlgoBlock* project = Form->GetBlock();
    ASSERT_NE(project, nullptr) << "the Projects page opened nothing";
    TAlgoBlock* device = project->GetItems();
    ASSERT_NE(device, nullptr) << "the device did not load";
    EXPECT_EQ(device->GetFileName(), (folder / pump / (pump + ".ab")).string());
    EXPECT_EQ(device->GetName(), Cp("Насос"));

    User.Buttons.assign({mbYesToAll});
    std::vector<std::string> lines;
    int32_t warnings = 0;
    ASSERT_NO_FATAL_FAILURE(CompileAndContinue(lines, warnings));
    const int32_t number = device->GetNetNum();
    ExpectCodeImage(folder / std::to_string(number) / (pump + ".bin"));

    // The engine reads the simulation export written beside the project.
    TDeviceTable simulated;
    const std::string simulation =
        ExportForSimulation(*project, {ErrorRepForm->GetMessages(), simulated});
    ASSERT_FALSE(simulation.empty());
    EXPECT_EQ(simulation.rfind(folder.string() + "/", 0), 0u) << simulation;
    TProgramRun engine =
        RunProgram({(StageDir() / "Simulator/sim").string(), simulation}, "<<COM;CYCLE<<DAT;");
    EXPECT_EQ(engine.ExitCode, 0) << engine.Stderr;
    EXPECT_EQ(engine.Stdout.rfind("<<SUC;", 0), 0u) << engine.Stdout;
    fs::remove(simulation);

    Form->SaveAll1->trigger();
    const std::map<std::string, std::string> after = FilesBelow(Projects());
    for (const auto& [name, bytes] : before) {
        auto at = after.find(name);
        ASSERT_NE(at, after.end()) << name << " is gone";
        EXPECT_EQ(at->second, bytes) << name << " changed";
    }
    for (const auto& [name, bytes] : after)
        EXPECT_TRUE(before.count(name) || name.find(".~") != std::string::npos ||
                    name.rfind(boilerRoom + ".m/" + std::to_string(number) + "/", 0) == 0 ||
                    name.find(".des") != std::string::npos)
            << "new: " << name;
}

INSTANTIATE_TEST_SUITE_P(
    Homes, CyrillicNamesTest,
    testing::Values(THomeRow{"cyrillic_home", "\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD"},
                    THomeRow{"home_outside_the_code_page", "\xCE\xA9mega"}),
    [](const testing::TestParamInfo<THomeRow>& info) { return std::string(info.param.Label); });

}  // namespace
