/*
 * Checks what the editor starts outside itself by putting small shell scripts where the started
 * programs would be and reading back what they logged. The help and folder commands reach a script
 * named xdg-open that comes first on PATH; the simulator start reaches one at the path
 * LauncherPath gives. Started scripts run on their own, so a test waits until the log holds enough
 * lines before it compares them. Where nothing may start, the check is that no log file exists.
 */
#include "editor/windows/shellcommands.h"

#include <QAction>
#include <QPushButton>

#include <filesystem>

#include <sys/stat.h>

#include "editor/windows/errorrep.h"
#include "model/libfunction.h"
#include "tests/editor/windows/toolsfixture.h"

namespace fs = std::filesystem;

namespace {

using P = TProjectTree;

// A program that writes its working folder and then its arguments, one a
// line, to <its path>.log, appending; the lines of one call appear whole.
void WriteRecorder(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    // Each call first collects its lines in a file named after its own process id, then appends
    // that file with a single cat. Writing straight to the log would let the lines of calls
    // running at once mix.
    WriteWholeFile(path,
                   "#!/bin/sh\n"
                   "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$0.$$\"\n"
                   "cat \"$0.$$\" >> \"$0.log\"\n"
                   "rm -f \"$0.$$\"\n");
    // Without the execute bit the script could not be started, and a search along PATH would pass
    // over it.
    chmod(path.c_str(), 0755);
}

// Only text that ends in a line feed counts: "a\nb" gives just "a". A last line still being
// written is therefore not taken for a whole one.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

class ShellCommands : public TToolsTest {
  protected:
    ShellCommands() {
        WriteRecorder(Temp / "bin/xdg-open");
        const char* path = getenv("PATH");
        FPath = path ? path : "";
        // The recorder's folder goes in front, as in "<temp>/bin:/usr/bin", so it is found before
        // a real xdg-open while sh, cat and rm are still found behind it.
        setenv("PATH", (Temp / "bin:" + FPath).c_str(), 1);
    }
    // The environment belongs to the whole process, so later tests would otherwise inherit this
    // search path.
    ~ShellCommands() override { setenv("PATH", FPath.c_str(), 1); }

    // The lines the recorder at path wrote, once it wrote count calls of
    // lines each.
    std::vector<std::string> Recorded(const std::string& path, size_t lines) {
        // lines is the total over all calls, not a number of calls. Lines beyond it are returned
        // too, so the caller's comparison can notice a call too many.
        EXPECT_TRUE(WaitFor([&] { return Lines(ReadWholeFile(path + ".log")).size() >= lines; }))
            << path;
        return Lines(ReadWholeFile(path + ".log"));
    }

  private:
    std::string FPath;
};

TEST_F(ShellCommands, HelpPagesAndFoldersOpenOnTheDesktop) {
    auto item = MakeItem("CAPTION = \"Controller\"; FUNCTION = \"PIDREG\";\n");
    Main->Help2->trigger();
    // The bench's main window observes library help; the window's own is
    // called past it.
    Main->TMainForm::ShowLibFunctionHelp(item.get());
    Main->TMainForm::ShowLibFunctionHelp(nullptr);
    Main->ShowHelpByName("NOSUCHFUNCTION");
    // The unknown name reaches the bench as a null function; the two qualified calls above leave
    // no entry here.
    EXPECT_EQ(Main->HelpShown, std::vector<const TLibFunction*>{nullptr});
    Main->ExplProjectsDirOpen->trigger();
    Main->ExplBlocksDirOpen->trigger();
    const std::string help = ProgramFolder() + "/help/";
    std::vector<std::string> calls;
    // Five calls of two lines each, the working folder and then the one argument, make 10. The
    // arguments are at the odd indices 1, 3, 5, 7 and 9.
    std::vector<std::string> lines = Recorded(Temp / "bin/xdg-open", 10);
    for (size_t i = 1; i < lines.size(); i += 2) calls.push_back(lines[i]);
    // Each call is started on its own: any order.
    std::sort(calls.begin(), calls.end());
    std::vector<std::string> expected{help + "index.html", help + "PIDREG.html",
                                      help + "default.html", Main->GetProjects(),
                                      Main->GetCustomBlocks()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(calls, expected);
}

class SimulatorStart : public ShellCommands {
  protected:
    // Device 3 "Dev1" of a project in its own folder; an adder inside with
    // B left open (a warning) and two watch entries.
    SimulatorStart() : Dev(AddDevice(3, "Dev1")), Adder(Tree->AddFunction(Dev)) {
        fs::create_directories(Temp / "proj");
        Dev.SetProjectDir(Temp / "proj");
        P::Par(Adder, "A").SetConst(true);
        P::Join(P::Par(Adder, "A"), xWatch, "Temp");
        P::Join(P::Par(Adder, "Q"), xWatch, "Flow");
        // With the recorder at the launcher's path, a start that succeeds leaves its working
        // folder and arguments in the log.
        WriteRecorder(LauncherPath(ProgramFolder()));
    }
    bool Start() {
        // Messages of an earlier start would otherwise be counted with those of this one.
        ErrorRepForm->Clear();
        return StartSimulation(Dev, ProgramFolder(), SimuFile, *ErrorRepForm);
    }
    std::string Launcher() const { return LauncherPath(ProgramFolder()); }

    // The blanks are deliberate: the recorder prints one argument a line, so a path split at them
    // would give more than the three lines expected.
    const std::string SimuFile = "/opt/lang files/sim ru.xml";
    TAlgoBlock& Dev;
    TAlgoBlock& Adder;
};

TEST_F(SimulatorStart, TheLauncherGetsTheExportAndTheLanguageFile) {
    ASSERT_TRUE(Start());
    int32_t errors = 0, warnings = 0;
    ErrorRepForm->GetCounts(errors, warnings);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(warnings, 1);
    const std::string exported = Temp / "proj/!simu!.tmp";
    std::vector<std::string> recorded = Recorded(Launcher(), 3);
    ASSERT_EQ(recorded.size(), 3u);
    // pwd may print a path with links resolved, so both sides are brought to the same form first.
    EXPECT_EQ(fs::canonical(recorded[0]), fs::canonical(ProgramFolder()));
    EXPECT_EQ(std::vector<std::string>(recorded.begin() + 1, recorded.end()),
              (std::vector<std::string>{exported, SimuFile}));
    EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(ProgramFolder()));
    EXPECT_EQ(ReadWholeFile(exported).rfind("<?xml version='1.0' encoding='Windows-1251' ?>", 0), 0u);
    EXPECT_FALSE(ErrorRepForm->isVisible());
}

TEST_F(SimulatorStart, AListErrorStartsNothingUntilMended) {
    // The adder's A is already watched as "Temp", so the list now holds that name twice.
    P::Join(P::Par(Adder, "Q"), xWatch, "Temp");
    EXPECT_FALSE(Start());
    EXPECT_TRUE(ErrorRepForm->isVisible());
    EXPECT_EQ(ErrorRepForm->GetMessages().GetLines().back().Text,
              "Error: Duplicate parameter name \"Temp\" in list  Watch list device 3 (Dev1)");
    EXPECT_TRUE(ErrorRepForm->ExitBut->isEnabled());
    EXPECT_FALSE(ErrorRepForm->ContinueBut->isEnabled());
    EXPECT_FALSE(fs::exists(Launcher() + ".log"));

    P::Par(Adder, "Q").SetExtraListName(xWatch, "Flow");
    ErrorRepForm->close();
    ASSERT_TRUE(Start());
    EXPECT_EQ(Recorded(Launcher(), 3).size(), 3u);
}

TEST_F(SimulatorStart, AnExportThatCannotBeWrittenStartsNothing) {
    // This folder is never created, so the export has nowhere to go.
    Dev.SetProjectDir(Temp / "none");
    EXPECT_FALSE(Start());
    EXPECT_TRUE(ErrorRepForm->isVisible());
    EXPECT_FALSE(fs::exists(Launcher() + ".log"));
}

}  // namespace
