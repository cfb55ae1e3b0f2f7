// The compile road through the real windows: the message window's Continue
// runs the main window's Compile on the road the compile settings choose,
// Done and Details follow, and closing the window deletes the export.
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "base/resultstream.h"
#include "editor/settings/httpconfig.h"
#include "editor/windows/httpprops.h"
#include "editor/windows/report1.h"
#include "editor/windows/server.h"
#include "model/algoblock.h"
#include "tests/editor/windows/dialogsteps.h"
#include "tests/editor/windows/editorfixture.h"
#include "tests/model/testenvironment.h"
#include "tests/support/httpservers.h"
#include "tests/support/netnamespace.h"

namespace fs = std::filesystem;

namespace {

// The server tests serve HTTP on 127.0.0.2:80 in a network of their own,
// entered before the application starts its threads.
const std::string NetworkError = [] {
    // Static initialisers run before main, where no assertion can report a failure, so the reason
    // is kept as text. An empty string means the network was entered. StartServer checks it, so
    // only the tests that need a server fail when it was not.
    std::string error;
    EnterPrivateNetwork(error);
    return error;
}();

// The main window with the real compile road; the compile server answers
// as the test says.
class TCompileMainForm : public TMainForm {
  public:
    using TMainForm::TMainForm;
    // Answers are used up from the front, one per call, and an empty queue answers false. With
    // {false, true} the main server fails and the alternative, asked next, succeeds. A set
    // ServerFailure is thrown before the call is recorded, so such an exchange leaves ServerCalls
    // unchanged.
    bool CompileOnServer(const std::string& exportPath, bool alternative) override {
        if (!ServerFailure.empty()) throw std::runtime_error(ServerFailure);
        ServerCalls.push_back({exportPath, alternative});
        bool answer = ServerAnswers.empty() ? false : ServerAnswers.front();
        if (!ServerAnswers.empty()) ServerAnswers.erase(ServerAnswers.begin());
        return answer;
    }
    // Takes the settings away after SetUp has checked that they were there, which lets a test
    // compile with none.
    void DropSettings() { HttpConfig.reset(); }

    // One entry per exchange in call order: the export path and whether the alternative server was
    // asked.
    std::vector<std::pair<std::string, bool>> ServerCalls;
    // Set by the test before the compile; CompileOnServer removes what it uses.
    std::vector<bool> ServerAnswers;
    // Thrown by the exchange when not empty.
    std::string ServerFailure;
};

// Builds a result for two devices of which only the first succeeds. Each device record starts with
// five bytes: in record 1 they are not all zero and an image follows, in record 2 they are all
// zero and the rest is an error text.
std::string Stream() {
    std::ostringstream out;
    WriteResultCount(out, 2);
    std::string error;
    // The length 5 is needed because the literal begins with a zero byte and would otherwise give
    // an empty string. "boiler" is a literal of its own because a hex escape takes every hex digit
    // that follows, so its "b" would be read as part of \x40.
    WriteResultRecord(out, 1, std::string("\x00\x40\x00\x00\x40", 5) + "boiler", &error);
    // The line end at the close of this text becomes two spaces in the message list, which is why
    // the expected line reads "CODE overflows" with two blanks after it.
    WriteResultRecord(out, 2, std::string(5, '\0') + "CODE overflows\r\n", &error);
    WriteResultRecord(out, kReportRecord, "report\n", &error);
    return out.str();
}

class TCompileWindowTest : public TEditorTest {
  protected:
    // The members below are initialised before this body runs, so the paths and environment
    // variables are already set. The files they name are written here, before any form exists.
    TCompileWindowTest() {
        // The stand-in make where the editor looks for make/make.
        fs::create_directories(Installed() + "/make");
        fs::copy_file(SourceDir() / "tests/editor/compile/fixtures/make/make", Installed() + "/make/make");
        WriteWholeFile(StreamPath, Stream());
        WriteWholeFile(ExportPath, "<export/>");
        fs::create_directories(Temp / "tmp");
    }
    // MainForm is set before CreateForms makes the other windows, and the report and message
    // windows can be filled only after that. A fatal failure here makes the test framework skip
    // the test body but still call TearDown.
    void SetUp() override {
        Form = std::make_unique<TCompileMainForm>(Folders(), "");
        MainForm = Form.get();
        CreateForms(Form.get());
        Form->show();
        // Start-up work ends when Timer1 stops; the settings are looked at only after that.
        ASSERT_TRUE(WaitFor([this] { return !Form->Timer1->isActive(); }));
        ASSERT_NE(Form->GetHttpConfig(), nullptr);
        // What the preparation leaves: the export, its devices, the window.
        Form->SetExportFile(ExportPath);
        ReportForm->StartReport();
        // This row gives record 1 of the stream its place: the tests look for its image at
        // 1/Boiler.bin in the project folder.
        ReportForm->Devices().AddDevice("Boiler", "v1", Project / "Boiler/Boiler.ab", 5, 1);
        ReportForm->ShowNewLines();
        ErrorRepForm->Clear();
        ErrorRepForm->show();
        // This warning is counted into the totals after the compile, so a run with one failed
        // device ends with "1 error(s), 1 warning(s)". It does not keep Continue from being
        // enabled.
        ErrorRepForm->AddMessage(svWarning, "no master");
        ErrorRepForm->UpdateButtons();
    }
    // The message window closes first, while the main form that knows the export file still
    // exists, because closing it may delete that file.
    void TearDown() override {
        ErrorRepForm->close();
        Form.reset();
    }
    // Copies the texts in list order. They carry their "Warning: " or "Error: " prefix, so
    // comparing them also checks the kind of each message.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const TMessageLine& line : ErrorRepForm->GetMessages().GetLines()) lines.push_back(line.Text);
        return lines;
    }
    // The click runs the handler to its end before it returns, so callers can check the results at
    // once. When the button is disabled the assertion leaves only this helper, and the caller goes
    // on to its own checks.
    void Continue() {
        ASSERT_TRUE(ErrorRepForm->ContinueBut->isEnabled());
        QTest::mouseClick(ErrorRepForm->ContinueBut, Qt::LeftButton);
    }

    // The order of these members matters: ExportPath is built from Project, and Canned takes its
    // value from StreamPath. Form comes last so that it is destroyed before the folders and
    // variables it works with.
    TTempFolder Project;
    std::string ExportPath = Project / "X0.des";
    std::string StreamPath = Temp / "canned.general";
    // Sends the build root into the test's own folder, where the tests look for it under tmp with
    // the user's id in its name.
    TEnvironment TmpDir{"TMPDIR", (Temp / "tmp").c_str()};
    TEnvironment Log{"STUB_MAKE_LOG", (Temp / "make.log").c_str()};
    TEnvironment Canned{"STUB_MAKE_STREAM", StreamPath.c_str()};
    std::unique_ptr<TCompileMainForm> Form;
};

// One device fails and the other builds, so this covers both outcomes in one run: the good image
// is written although the compile counts an error.
TEST_F(TCompileWindowTest, ContinueBuildsLocallyAndClosingDeletesTheExport) {
    THTTPConfig& settings = *Form->GetHttpConfig();
    settings.SetLocal(true);
    settings.SetComDir("/opt/c51");
    // With this set the build root must be gone after the compile, as checked below; the next test
    // turns it off to look inside.
    settings.SetDelete(true);

    Continue();

    // The five leading bytes belong to the image and are written to the file with the rest.
    EXPECT_EQ(ReadWholeFile(Project / "1/Boiler.bin"), std::string("\x00\x40\x00\x00\x40", 5) + "boiler");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Warning: no master", "Error: CODE overflows  ",
                                                 "Compilation complete. Total 1 error(s), 1 warning(s)",
                                                 "Compiler Version 1.2"}));
    // The visible list must hold as many rows as there are messages, here the warning, the error,
    // the total and the version.
    EXPECT_EQ(ErrorRepForm->ErrorList->topLevelItemCount(), 4);
    EXPECT_TRUE(ErrorRepForm->DoneBut->isVisible());
    EXPECT_FALSE(ErrorRepForm->ContinueBut->isVisible());
    EXPECT_FALSE(ErrorRepForm->ExitBut->isVisible());
    EXPECT_TRUE(ErrorRepForm->DetailsBut->isVisible());
    // The stream's report ends in a bare line feed; the details hold it with a carriage return
    // added.
    EXPECT_EQ(ErrorRepForm->GetMessages().GetDetails(), "report\r\n");
    // The compiler folder from the settings reaches make as the last part of its logged line,
    // after a colon.
    EXPECT_TRUE(ReadWholeFile(Temp / "make.log").ends_with(":/opt/c51\n"));
    EXPECT_FALSE(fs::exists(Temp / ("tmp/tovalik-" + std::to_string(getuid()))));

    // The compile itself must leave the export alone. Without this check the last one would also
    // pass if the file had gone too early.
    ASSERT_TRUE(fs::exists(ExportPath));
    QTest::mouseClick(ErrorRepForm->DoneBut, Qt::LeftButton);
    EXPECT_FALSE(ErrorRepForm->isVisible());
    EXPECT_FALSE(fs::exists(ExportPath));
}

// A $TMPDIR that is missing is made with the build root below it, which is
// still this user's alone.
TEST_F(TCompileWindowTest, AMissingTmpdirIsMadeForALocalBuild) {
    // Neither "gone" nor "gone/tmp" exists when Continue is pressed, so more than one level has to
    // be made. Deleting is switched off because the folders must survive the build to be examined.
    THTTPConfig& settings = *Form->GetHttpConfig();
    settings.SetLocal(true);
    settings.SetDelete(false);
    const std::string tmp = Temp / "gone/tmp";
    // Replaces the fixture's TMPDIR, which names a folder that does exist. It is set before
    // Continue because the compile is what makes the folder.
    TEnvironment missing{"TMPDIR", tmp.c_str()};

    Continue();

    EXPECT_EQ(ReadWholeFile(Project / "1/Boiler.bin"), std::string("\x00\x40\x00\x00\x40", 5) + "boiler");
    // The total is the last line but one, since the compiler version follows it.
    EXPECT_EQ(Lines()[Lines().size() - 2], "Compilation complete. Total 1 error(s), 1 warning(s)");
    const fs::path root = tmp + "/tovalik-" + std::to_string(getuid());
    ASSERT_TRUE(fs::is_directory(root / "F1"));
    // Masking with perms::all leaves the nine access bits. They must equal the owner's three
    // exactly, so one bit for group or others fails the test.
    EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
}

// An exception out of the compile leaves Continue; the window closes
// afterwards as it would have before. (Continue's handler is called as the
// button calls it: an exception through the button's own code would pass
// through toolkit frames built without unwinding, which leak.)
TEST_F(TCompileWindowTest, AnExceptionInTheCompileLeavesTheWindowFreeToClose) {
    // The server road is chosen because the override of CompileOnServer is where the exception
    // comes from.
    THTTPConfig& settings = *Form->GetHttpConfig();
    settings.SetLocal(false);
    Form->ServerFailure = "connection table full";

    // Calling the handler directly bypasses the button, so its enabled state has to be checked
    // separately.
    ASSERT_TRUE(ErrorRepForm->ContinueBut->isEnabled());
    EXPECT_THROW(ErrorRepForm->ContinueButClick(), std::runtime_error);

    // Whatever Compile sets for its duration must be undone while the exception passes through. A
    // wait cursor left behind, or a mark that a compile is still running, would show here or in
    // the refused close.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor stayed";
    EXPECT_TRUE(Form->close()) << "the main window refuses to close";
    EXPECT_FALSE(Form->isVisible());
}

// Missing settings must end as an ordinary failed compile: one error is counted, the total and
// version lines still follow, no server is asked, and Details stays hidden.
TEST_F(TCompileWindowTest, WithoutSettingsContinueFailsOnEitherRoad) {
    Form->DropSettings();
    Continue();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Warning: no master", "Error: Compilation failed",
                                                 "Compilation complete. Total 1 error(s), 1 warning(s)",
                                                 "Compiler Version 1.2"}));
    EXPECT_TRUE(Form->ServerCalls.empty());
    EXPECT_FALSE(ErrorRepForm->DetailsBut->isVisible());
}

// Runs through the choices after a server failure by calling Compile directly. For "alternative
// made main" the main server answers false, the first Yes leads to a second call that answers
// true, and the second Yes swaps the two hosts and marks the settings modified.
TEST_F(TCompileWindowTest, AFailedServerOffersTheAlternative) {
    // A row gives the alternative host, the servers' answers and the user's answers, then the
    // expected number of questions and server calls and whether the hosts are swapped.
    struct TCase {
        const char* Name;
        const char* AltHost;
        std::vector<bool> Server;
        std::deque<TMsgButton> Answers;
        size_t Questions;
        size_t Calls;
        bool Swapped;
    };
    const TCase cases[] = {
        {"main server builds", "alt", {true}, {}, 0, 1, false},
        {"no alternative", "", {false}, {}, 0, 1, false},
        {"alternative refused", "alt", {false}, {mbNo}, 1, 1, false},
        {"alternative fails", "alt", {false, false}, {mbYes}, 1, 2, false},
        {"alternative kept as alternative", "alt", {false, true}, {mbYes, mbNo}, 2, 2, false},
        {"alternative made main", "alt", {false, true}, {mbYes, mbYes}, 2, 2, true},
    };
    for (const TCase& c : cases) {
        // All rows share one form, so each pass sets the hosts, the queues and the messages
        // afresh. The modified flag is cleared after the hosts are set, so what is read at the end
        // is the work of Compile.
        THTTPConfig& settings = *Form->GetHttpConfig();
        settings.SetLocal(false);
        settings.SetHost("main");
        settings.SetAltHost(c.AltHost);
        settings.SetModified(false);
        Form->ServerCalls.clear();
        Form->ServerAnswers = c.Server;
        User.Shown.clear();
        User.Buttons = c.Answers;
        ErrorRepForm->GetMessages().Clear();

        Form->Compile();

        ASSERT_EQ(User.Shown.size(), c.Questions) << c.Name;
        const char* const questions[] = {"Compilation failed\nSwitch to the alternative server?",
                                         "Save alternative server as main?"};
        // The questions come in a fixed order, so a row expecting one question expects the first.
        // In "alternative fails" saving is not offered, because the second server did not build
        // either.
        for (size_t i = 0; i < c.Questions; ++i) EXPECT_EQ(User.Shown[i].Text, questions[i]) << c.Name;
        ASSERT_EQ(Form->ServerCalls.size(), c.Calls) << c.Name;
        // The second call, if there is one, must be the one to the alternative server and must
        // post the same export.
        for (size_t i = 0; i < c.Calls; ++i)
            EXPECT_EQ(Form->ServerCalls[i], std::make_pair(ExportPath, i == 1)) << c.Name;
        EXPECT_EQ(settings.GetHost(), c.Swapped ? "alt" : "main") << c.Name;
        EXPECT_EQ(settings.GetAltHost(), c.Swapped ? "main" : c.AltHost) << c.Name;
        EXPECT_EQ(settings.GetModified(), c.Swapped) << c.Name;
        EXPECT_EQ(Lines().back(), "Compiler Version 1.2") << c.Name;
    }
}

// The sample project of a master and a slave, opened through File > Open and
// compiled with Ctrl+T and Continue: locally on the stage's build road
// (gorlix, SDCC and ferbal behind make/make), or by the compile server in
// this program's private network.
class TCompileRoadTest : public TEditorTest {
  protected:
    // The sample is copied because opening and compiling write into its folder; the source tree
    // stays as it was. The .alg file lies beside the .m folder and is copied separately.
    void SetUp() override {
        const fs::path samples = SourceDir() / "data/samples";
        fs::copy(samples / "two-devices.m", Project / "two-devices.m", fs::copy_options::recursive);
        fs::copy_file(samples / "two-devices.m.alg", Project / "two-devices.m.alg");
        fs::create_directories(Temp / "tmp");
        // An assertion in a helper leaves only that helper. This wrapper carries the failure on,
        // so the lines below do not use a form that never started.
        ASSERT_NO_FATAL_FAILURE(StartEditor());
        ASSERT_NE(Form->GetHttpConfig(), nullptr);
        ASSERT_TRUE(Form->GetHttpConfig()->GetLocal()) << "the installed default builds locally";
    }
    void TearDown() override { StopEditor(); }

    // The editor as the program starts it, on the staged tree: make/make
    // beside the program folder, and the programs it runs.
    void StartEditor() {
        // A test can call this again after StopEditor to see what a new run reads from the saved
        // settings.
        Form = std::make_unique<TMainForm>(TEditorFolders::ForProgramFolder(StagedProgramFolder()), "");
        MainForm = Form.get();
        CreateForms(Form.get());
        Form->show();
        ASSERT_TRUE(WaitFor([this] { return !Form->Timer1->isActive(); }));
    }
    // The program ends, saving its settings as it goes.
    void StopEditor() {
        // The message window may not exist yet when SetUp stopped early, so it is checked before
        // use.
        if (ErrorRepForm) ErrorRepForm->close();
        Form.reset();
    }

    // Server Settings: the web road to these servers.
    void ChooseServers(const std::string& main, const std::string& alternative) {
        // The steps are registered first because triggering the menu item shows the dialog, and
        // the steps run while it is up. The final check proves that the dialog's choice reached
        // the settings.
        THTTPForm& dialog = HTTPForm();
        WhileShown(dialog, [&] {
            dialog.WebCompile->click();
            Type(dialog.HostEdit, QString::fromStdString(main));
            Type(dialog.AltHostEdit, QString::fromStdString(alternative));
            QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        });
        Form->SSMenuItem->trigger();
        ASSERT_FALSE(Form->GetHttpConfig()->GetLocal());
    }

    // File > Open on the sample, then Ctrl+T: the message window offers
    // Continue.
    void OpenAndPrepare() {
        // The file name is queued before the menu item is triggered, since the open dialog's
        // answer is taken from User.
        User.FileNames.push_back(SampleFolder() + "/two-devices.m.ab");
        Form->FileOpenItem->trigger();
        ASSERT_NE(Form->GetBlock(), nullptr) << "the sample did not open";
        Form->activateWindow();
        // Qt matches a shortcut only in the active window, so Ctrl+T sent any earlier could be
        // lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        QTest::keyClick(Form.get(), Qt::Key_T, Qt::ControlModifier);

        ASSERT_TRUE(ErrorRepForm->isVisible());
        const std::string exportFile = Form->GetExportFile();
        ASSERT_FALSE(exportFile.empty()) << "the export was not written";
        ASSERT_TRUE(fs::exists(exportFile));
        // The export must lie in the sample folder itself; ASecondCompileDeletesTheFirstExport
        // searches there for leftovers.
        EXPECT_EQ(fs::path(exportFile).parent_path(), fs::path(SampleFolder()));
        // Only the start of the line is compared, which requires no errors but leaves the number
        // of warnings open.
        EXPECT_TRUE(Lines().back().starts_with("Preparing to compilation complete. 0 error(s), "));
        ASSERT_TRUE(ErrorRepForm->ContinueBut->isEnabled());
        ASSERT_EQ(ReportForm->GetDevices().GetRows().size(), 2u);
    }

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const TMessageLine& line : ErrorRepForm->GetMessages().GetLines()) lines.push_back(line.Text);
        return lines;
    }
    std::string SampleFolder() const { return Project / "two-devices.m"; }
    // Follows from TMPDIR as set below. Tests that replace TMPDIR work out their own root instead.
    std::string BuildRoot() const { return Temp / ("tmp/tovalik-" + std::to_string(getuid())); }
    // The compile server over root, its posts kept below Temp/work.
    void StartServer(const std::string& root, const std::vector<std::string>& faults = {}) {
        // Reports here why the private network could not be entered, instead of letting the start
        // of the server fail for a less clear reason.
        ASSERT_TRUE(NetworkError.empty()) << NetworkError;
        fs::create_directories(Temp / "work");
        std::string error;
        ASSERT_TRUE(StartCompileServer(Server, root, Temp / "work", Temp / "server.log", faults, error))
            << error;
    }

    TTempFolder Project;
    TEnvironment TmpDir{"TMPDIR", (Temp / "tmp").c_str()};
    std::unique_ptr<TMainForm> Form;
    TServerProcess Server;
};

// The parameter picks the road: false builds locally, true through the server.
class TCompileRoadsTest : public TCompileRoadTest, public testing::WithParamInterface<bool> {};

// Both roads must give the same files and messages. They differ only in what is left in the build
// root, and on the server road the posted export can be compared too.
TEST_P(TCompileRoadsTest, TheSampleProjectCompilesIntoDeviceImagesBesideIt) {
    const bool onServer = GetParam();
    if (onServer) {
        // The server works on the same staged tree that the local road uses. With an empty
        // alternative, a failure would end the compile without a question.
        ASSERT_NO_FATAL_FAILURE(StartServer(StageDir().string()));
        ASSERT_NO_FATAL_FAILURE(ChooseServers(TestServerAddress, ""));
    }
    ASSERT_NO_FATAL_FAILURE(OpenAndPrepare());
    const std::string exportFile = Form->GetExportFile();

    QTest::mouseClick(ErrorRepForm->ContinueBut, Qt::LeftButton);

    const std::vector<std::string> lines = Lines();
    // Guards the index two from the end used below.
    ASSERT_GE(lines.size(), 2u);
    int32_t errors = 0, warnings = 0;
    ErrorRepForm->GetCounts(errors, warnings);
    EXPECT_EQ(errors, 0) << testing::PrintToString(lines);
    // The warning count is taken from the window, so the test does not depend on how many the real
    // tools give.
    EXPECT_EQ(lines[lines.size() - 2], "Compilation complete. Total 0 error(s), " +
                                           std::to_string(warnings) + " warning(s)");
    EXPECT_EQ(lines.back(), "Compiler Version 1.2");
    EXPECT_TRUE(ErrorRepForm->DoneBut->isVisible());
    EXPECT_TRUE(ErrorRepForm->DetailsBut->isVisible());
    EXPECT_NE(ErrorRepForm->GetMessages().GetDetails().find("\r\n"), std::string::npos);

    // Each device's image beside the project, named after its block.
    const std::pair<const char*, const char*> images[] = {{"1", "Boiler.bin"}, {"2", "Outdoor.bin"}};
    for (const auto& [folder, name] : images) {
        const fs::path image = fs::path(SampleFolder()) / folder / name;
        std::string bytes = ReadWholeFile(image);
        // More than five bytes means that something follows the leading five.
        ASSERT_GT(bytes.size(), 5u) << image;
        // Five zero bytes at the start mark an error text in the result stream, so a file
        // beginning with them would be a message saved as an image.
        EXPECT_NE(bytes.substr(0, 5), std::string(5, '\0')) << image << " is no code image";
        // Counts the folder's entries: exactly one, so no intermediate file was left beside the
        // image.
        EXPECT_EQ(std::distance(fs::directory_iterator(image.parent_path()), fs::directory_iterator()), 1)
            << "the image alone in " << folder;
    }
    if (onServer) {
        EXPECT_EQ(ReadWholeFile(Temp / "work/P1/x.xml"), ReadWholeFile(exportFile))
            << "the server built the export";
        // On the server road the root itself stays and only its contents go, while a local build
        // removes the root as well.
        EXPECT_TRUE(fs::is_empty(BuildRoot())) << "the answer is not left behind";
    } else {
        EXPECT_FALSE(fs::exists(BuildRoot())) << "the build folders go after the build";
    }

    QTest::mouseClick(ErrorRepForm->DoneBut, Qt::LeftButton);
    EXPECT_FALSE(fs::exists(exportFile)) << "closing the message window deletes the export";
}

INSTANTIATE_TEST_SUITE_P(Roads, TCompileRoadsTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "OnTheServer" : "Locally";
                         });

// A stream as the stand-in make leaves it for the sample: both devices'
// images and the report.
std::string SampleStream() {
    // Neither record starts with five zero bytes, so both count as images. The angle brackets in
    // the report let a test see that such characters come back from the server unchanged.
    std::ostringstream out;
    WriteResultCount(out, 2);
    std::string error;
    WriteResultRecord(out, 1, std::string("\x02\x00\x10\x00\x00", 5) + "master", &error);
    WriteResultRecord(out, 2, std::string("\x02\x00\x20\x00\x00", 5) + "slave", &error);
    WriteResultRecord(out, kReportRecord, "built <<none>>\n", &error);
    return out.str();
}

// The compile server over an installed tree whose make is the stand-in,
// leaving SampleStream.
class TCompileServerTest : public TCompileRoadTest {
  protected:
    // The base SetUp comes first, since a failed editor start makes the server pointless. The
    // environment variables are members, so they are set before the server is started here.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TCompileRoadTest::SetUp());
        fs::create_directories(Temp / "stub/make");
        fs::copy_file(SourceDir() / "tests/editor/compile/fixtures/make/make", Temp / "stub/make/make");
        WriteWholeFile(StreamPath, SampleStream());
        ASSERT_NO_FATAL_FAILURE(StartServer(Temp / "stub", Faults));
    }

    // The server's fault rules.
    std::vector<std::string> Faults;
    std::string StreamPath = Temp / "sample.general";
    TEnvironment Log{"STUB_MAKE_LOG", (Temp / "make.log").c_str()};
    TEnvironment Canned{"STUB_MAKE_STREAM", StreamPath.c_str()};
};

// Every Compile writes a new export; the one before goes, whether or not
// the message window was closed in between.
TEST_F(TCompileRoadTest, ASecondCompileDeletesTheFirstExport) {
    ASSERT_NO_FATAL_FAILURE(OpenAndPrepare());
    const std::string first = Form->GetExportFile();
    // Starts a second preparation from the menu while the message window of the first is still
    // open.
    Form->WritexItem->trigger();
    const std::string second = Form->GetExportFile();
    ASSERT_FALSE(second.empty());
    EXPECT_TRUE(fs::exists(second));
    std::vector<std::string> exports;
    for (const auto& entry : fs::directory_iterator(SampleFolder()))
        if (entry.path().extension() == ".des") exports.push_back(entry.path().string());
    // Comparing the whole list shows both that the first export is gone and that nothing but the
    // second is there.
    EXPECT_EQ(exports, std::vector<std::string>{second}) << "first export " << first;
    // No compile has run, so the window is left through Exit, which must delete the export just as
    // Done does.
    QTest::mouseClick(ErrorRepForm->ExitBut, Qt::LeftButton);
    EXPECT_FALSE(fs::exists(second));
}

// The server's answer waits in a build root that a missing $TMPDIR no longer
// keeps from being made.
TEST_F(TCompileServerTest, AMissingTmpdirIsMadeForTheServersAnswer) {
    ASSERT_NO_FATAL_FAILURE(ChooseServers(TestServerAddress, ""));
    ASSERT_NO_FATAL_FAILURE(OpenAndPrepare());
    const std::string tmp = Temp / "gone/tmp";
    // Set only now, so the missing folder concerns the compile alone and not the preparation
    // before it.
    TEnvironment missing{"TMPDIR", tmp.c_str()};

    QTest::mouseClick(ErrorRepForm->ContinueBut, Qt::LeftButton);

    EXPECT_EQ(ReadWholeFile(SampleFolder() + "/1/Boiler.bin"), std::string("\x02\x00\x10\x00\x00", 5) + "master")
        << testing::PrintToString(Lines());
    const fs::path root = tmp + "/tovalik-" + std::to_string(getuid());
    // The root stays after the answer has been used, so its access rights can still be checked.
    ASSERT_TRUE(fs::is_directory(root));
    EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(TCompileServerTest, TheAlternativeServerBuildsAndBecomesTheMainOne) {
    // Nothing listens on the main server.
    ASSERT_NO_FATAL_FAILURE(ChooseServers("127.0.0.3", TestServerAddress));
    ASSERT_NO_FATAL_FAILURE(OpenAndPrepare());
    // Lines from the preparation come first; this count is the index of the first line the compile
    // adds.
    const size_t prepared = Lines().size();
    // The first Yes switches to the alternative server, the second saves it as the main one.
    User.Buttons = {mbYes, mbYes};

    QTest::mouseClick(ErrorRepForm->ContinueBut, Qt::LeftButton);

    ASSERT_EQ(User.Shown.size(), 2u);
    EXPECT_EQ(User.Shown[0].Text, "Compilation failed\nSwitch to the alternative server?");
    EXPECT_EQ(User.Shown[1].Text, "Save alternative server as main?");
    const std::vector<std::string> lines = Lines();
    // Three lines are added: the failed connection, the total and the version. The first server's
    // error stays in the total although the alternative then built everything.
    ASSERT_EQ(lines.size(), prepared + 3) << testing::PrintToString(lines);
    EXPECT_EQ(lines[prepared], "Error: Unable to open connection to the server 127.0.0.3");
    EXPECT_THAT(lines[prepared + 1], testing::StartsWith("Compilation complete. Total 1 error(s), "));
    EXPECT_EQ(ReadWholeFile(SampleFolder() + "/1/Boiler.bin"), std::string("\x02\x00\x10\x00\x00", 5) + "master");
    EXPECT_EQ(ReadWholeFile(SampleFolder() + "/2/Outdoor.bin"), std::string("\x02\x00\x20\x00\x00", 5) + "slave");
    EXPECT_EQ(ErrorRepForm->GetMessages().GetDetails(), "built <<none>>\r\n");
    EXPECT_EQ(Form->GetHttpConfig()->GetHost(), TestServerAddress);

    // The swap is written when the editor ends, and the next run starts
    // from it.
    StopEditor();
    // The file is compared only after StopEditor, because the settings are saved as the form goes.
    EXPECT_EQ(ReadWholeFile(PerUserConfig() + "/config-http.xml"),
              ReadWholeFile((SourceDir() / "tests/editor/compile/golden/config-http.xml").string()));
    ASSERT_NO_FATAL_FAILURE(StartEditor());
    ASSERT_NE(Form->GetHttpConfig(), nullptr);
    // The two addresses must have changed places in the file, so a new run starts with the server
    // that worked.
    EXPECT_EQ(Form->GetHttpConfig()->GetHost(), TestServerAddress);
    EXPECT_EQ(Form->GetHttpConfig()->GetAltHost(), "127.0.0.3");
    EXPECT_FALSE(Form->GetHttpConfig()->GetLocal());
}

// Counts the paint events of one widget.
class TPaintCounter : public QObject {
  public:
    explicit TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    // Returning false passes the event on, so the watched widget still paints as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Paints;
        return false;
    }
    int Paints = 0;
};

// A server that sends its answer a byte at a time, each within the idle
// limit: only the deadline of the whole exchange ends the wait.
class TDrippingServerTest : public TCompileServerTest {
  protected:
    void SetUp() override {
        // Set before the base SetUp, which starts the server with these rules; later they would
        // have no effect.
        Faults = {"drip=200*all"};
        TCompileServerTest::SetUp();
    }
};

TEST_F(TDrippingServerTest, TheDeadlineEndsTheWaitAsAFailureWhileTheWindowsPaint) {
    ASSERT_NO_FATAL_FAILURE(ChooseServers(TestServerAddress, "127.0.0.3"));
    // The limits are shortened to keep the test quick. Bytes keep arriving within the idle limit
    // of 1000 ms, so the wait goes on until the 2000 ms deadline.
    Form->CompileLimits.IdleMs = 1000;
    Form->CompileLimits.DeadlineMs = 2000;
    ASSERT_NO_FATAL_FAILURE(OpenAndPrepare());
    const size_t prepared = Lines().size();
    User.Buttons = {mbNo};
    // Half a second into the wait the message list is asked to repaint.
    TPaintCounter counter(ErrorRepForm->ErrorList->viewport());
    bool timerRan = false;
    QTimer::singleShot(500, ErrorRepForm, [&] {
        timerRan = true;
        // Paints from before this moment are dropped. The update only queues a repaint, so a count
        // above zero means that events were handled again after the timer ran.
        counter.Paints = 0;
        ErrorRepForm->ErrorList->viewport()->update();
    });

    QTest::mouseClick(ErrorRepForm->ContinueBut, Qt::LeftButton);

    // Nothing ran the event loop since the click but the click itself.
    EXPECT_TRUE(timerRan) << "the window thread waited without handling its events";
    EXPECT_GT(counter.Paints, 0) << "the message window did not paint while waiting";
    ASSERT_EQ(User.Shown.size(), 1u);
    EXPECT_EQ(User.Shown[0].Text, "Compilation failed\nSwitch to the alternative server?");
    const std::vector<std::string> lines = Lines();
    ASSERT_GT(lines.size(), prepared) << testing::PrintToString(lines);
    // The connection was made, so the message is the one for a failed post and not "Unable to open
    // connection".
    EXPECT_EQ(lines[prepared], std::string("Error: Unable to post data to the server ") + TestServerAddress);
    EXPECT_FALSE(fs::exists(SampleFolder() + "/1/Boiler.bin"));
    EXPECT_TRUE(fs::is_empty(BuildRoot())) << "the answer is not left behind";
}

// The close waits for the compile's end, not only for the server: the
// question that follows the failed exchange runs the event loop too.
TEST_F(TDrippingServerTest, AWindowClosedWhileTheServerIsAwaitedClosesWhenTheCompileEnds) {
    ASSERT_NO_FATAL_FAILURE(ChooseServers(TestServerAddress, "127.0.0.3"));
    Form->CompileLimits.IdleMs = 1000;
    Form->CompileLimits.DeadlineMs = 1500;
    ASSERT_NO_FATAL_FAILURE(OpenAndPrepare());
    const size_t prepared = Lines().size();
    User.Buttons = {mbNo};
    bool shownDuringTheQuestion = false;
    // Handles pending events while the question is up. A close that was put off only until the
    // server exchange ended would take effect here and hide the window.
    User.WhileShown = [&] {
        QCoreApplication::processEvents();
        shownDuringTheQuestion = Form->isVisible();
    };
    // Starts as true so that the test also fails if the timer never runs.
    bool closedDuringTheWait = true;
    // Fires 300 ms after it is set, well before the 1500 ms deadline, so the close meets a compile
    // still waiting for the server. It must be refused for the moment, giving false.
    QTimer::singleShot(300, Form.get(), [&] { closedDuringTheWait = Form->close(); });

    QTest::mouseClick(ErrorRepForm->ContinueBut, Qt::LeftButton);

    EXPECT_FALSE(closedDuringTheWait) << "the project was closed under the compile";
    EXPECT_TRUE(shownDuringTheQuestion) << "the window closed under the compile's question";
    // The postponed close needs another turn of the event loop, so the window is still there when
    // the click returns.
    EXPECT_TRUE(Form->isVisible());
    ASSERT_GT(Lines().size(), prepared);
    EXPECT_EQ(Lines()[prepared], std::string("Error: Unable to post data to the server ") + TestServerAddress);
    // Nothing was edited, so the close asks nothing and ends the window.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(TCompileServerTest, ThroughAProxyTheLogInIsAskedAndSent) {
    TServerProcess proxy;
    std::string error;
    ASSERT_TRUE(StartTinyproxy(proxy, "Aladdin", "sesame", Temp.Path(), error)) << error;
    ASSERT_NO_FATAL_FAILURE(ChooseServers(TestServerAddress, ""));
    THTTPConfig& settings = *Form->GetHttpConfig();
    // The proxy is set directly in the settings, while the servers were chosen through the dialog.
    // Proxy and server share one address and differ by port.
    settings.SetUseProxy(true);
    settings.SetProxy(TestServerAddress);
    settings.SetPort(TestProxyPort);
    ASSERT_NO_FATAL_FAILURE(OpenAndPrepare());
    const size_t prepared = Lines().size();

    TServerForm& login = ServerForm();
    // Registered before the click because the log-in window opens in the middle of the compile,
    // which waits for its answer.
    WhileShown(login, [&] {
        Type(login.UserEdit, "Aladdin");
        Type(login.PassEdit, "sesame");
        QTest::mouseClick(login.Button1, Qt::LeftButton);
    });
    QTest::mouseClick(ErrorRepForm->ContinueBut, Qt::LeftButton);

    // Only the total and the version are added; a refused log-in would have brought an error line
    // as well.
    EXPECT_EQ(Lines().size(), prepared + 2) << testing::PrintToString(Lines());
    EXPECT_EQ(ReadWholeFile(SampleFolder() + "/2/Outdoor.bin"), std::string("\x02\x00\x20\x00\x00", 5) + "slave");
    // What was typed is kept in the settings object after the compile.
    EXPECT_EQ(settings.GetUser(), "Aladdin");
    EXPECT_EQ(settings.GetPassword(), "sesame");
}

}  // namespace
