// Where the export program finds its data: the main project description
// beside its own file, the language of the user's settings or of the
// installed defaults, English without either.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "model/algoblock.h"

#include "tests/export/exportenvironment.h"
#include "tests/support/runprogram.h"
#include "tests/support/scripteduser.h"
#include "tests/support/testname.h"
#include "xml/i18n.h"

namespace fs = std::filesystem;

namespace {

const fs::path kProject = SourceDir() / "tests/export/golden/simulate-watch/project.m/project.m.ab";

class ExportProgram : public testing::Test {
  protected:
    void SetUp() override { PinExportEnvironment(FSettings.Path()); }

    // The program copied alone into a folder of its own, with the files named.
    std::string CopyProgram(const std::vector<std::string>& beside) {
        const fs::path folder = fs::path(FTemp.Path()) / "bin";
        fs::create_directories(folder);
        const fs::path staged = StageDir() / "TOVALIK";
        fs::copy(staged / "tovalik-export", folder / "tovalik-export");
        for (const std::string& name : beside)
            fs::copy(staged / name, folder / name, fs::copy_options::recursive);
        return (folder / "tovalik-export").string();
    }
    // The user's settings choose the language that default-lang.xml lists second.
    void ChooseSecondLanguage() {
        const fs::path config = fs::path(FSettings.Path()) / "Tovalik/Config";
        fs::create_directories(config);
        std::string list = ReadWholeFile((StageDir() / "TOVALIK/CONFIG/default-lang.xml").string());
        const size_t first = list.find("<A>TRUE</A>");
        const size_t second = list.find("<A>FALSE</A>");
        ASSERT_TRUE(first != std::string::npos && second != std::string::npos && first < second);
        list.replace(second, 12, "<A>TRUE</A>");
        list.replace(first, 11, "<A>FALSE</A>");
        WriteWholeFile((config / "config-lang.xml").string(), list);
    }
    TProgramRun Export(const std::string& program) {
        return RunProgram({program, "compile", kProject.string(), Output()});
    }
    std::string Output() const { return FTemp / "export.xml"; }
    std::string Staged() const { return (StageDir() / "TOVALIK/tovalik-export").string(); }

    TTempFolder FSettings;
    TTempFolder FTemp;
};

TEST_F(ExportProgram, FailsWithoutTheMainDescriptionBesideIt) {
    const TProgramRun run = Export(CopyProgram({}));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(IsOneLine(run.Stderr)) << run.Stderr;
    EXPECT_NE(run.Stderr.find("MAIN.alg"), std::string::npos) << run.Stderr;
    EXPECT_EQ(run.Stdout, "");
    EXPECT_FALSE(fs::exists(Output()));
}

TEST_F(ExportProgram, RunsFromAnyFolderWithTheMainDescription) {
    const TProgramRun staged = Export(Staged());
    ASSERT_EQ(staged.ExitCode, 0) << staged.Stderr;
    const std::string expected = ReadWholeFile(Output());
    fs::remove(Output());
    // The language the user chose has no translation without CONFIG.
    ChooseSecondLanguage();
    const TProgramRun copy = Export(CopyProgram({"MAIN.alg"}));
    ASSERT_EQ(copy.ExitCode, 0) << copy.Stderr;
    EXPECT_EQ(copy.Stdout, staged.Stdout);
    EXPECT_TRUE(ReadWholeFile(Output()) == expected);
}

TEST_F(ExportProgram, ReportsInTheLanguageOfTheUsersSettings) {
    ChooseSecondLanguage();
    const TProgramRun run = Export(Staged());
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    TI18N second;
    ASSERT_TRUE(second.Load((StageDir() / "TOVALIK/CONFIG/russian.xml").string().c_str()));
    const std::string warning = second.Translate("Warning: ");
    ASSERT_NE(warning, "Warning: ");
    ASSERT_FALSE(run.Stdout.empty());
    EXPECT_EQ(run.Stdout.compare(0, warning.size(), warning), 0) << run.Stdout;
}

// A child that cannot be loaded is dropped and the export goes on; the box
// that says why comes out as well as the one that says it was dropped.
struct TDroppedCase {
    const char* Name;
    // Files the chain of containers takes: the first holds a container
    // child stored in the second, and so on; the last names the first again
    // when it loops.
    int32_t Files;
    bool Loops;
    const char* Reason;
};

class ExportDropped : public testing::TestWithParam<TDroppedCase> {
  protected:
    void SetUp() override { PinExportEnvironment(FSettings.Path()); }
    TTempFolder FSettings;
    TTempFolder FTemp;
};

TEST_P(ExportDropped, PrintsEveryBoxOnALineOfItsOwn) {
    const TDroppedCase& row = GetParam();
    auto name = [&](int32_t i) { return FTemp / ("c" + std::to_string(i) + ".ab"); };
    {
        TScriptedUser quiet;
        for (int32_t i = 0; i < row.Files; ++i) {
            TAlgoBlock block(nullptr, nullptr, false);
            block.SetContainer(true);
            if (i + 1 < row.Files || row.Loops) {
                TAlgoBlock* child = block.AddChild(nullptr, false);
                child->SetContainer(true);
                child->SetFileName(name(i + 1 < row.Files ? i + 1 : 0));
            }
            ASSERT_TRUE(block.SaveToFile(name(i))) << i;
        }
    }
    const std::string output = FTemp / "export.xml";
    const TProgramRun run = RunProgram(
        {(StageDir() / "TOVALIK/tovalik-export").string(), "compile", name(0), output});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_TRUE(std::filesystem::exists(output));
    std::vector<std::string> lines;
    std::istringstream in(run.Stderr);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << run.Stderr;
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("tovalik-export: ", 0), 0u) << line;
    EXPECT_NE(lines[0].find(row.Reason), std::string::npos) << lines[0];
    // The second names the dropped file and gives the same reason.
    EXPECT_NE(lines[1].find("has been deleted"), std::string::npos) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(".ab: " + std::string(row.Reason))) << lines[1];
}

INSTANTIATE_TEST_SUITE_P(
    Chains, ExportDropped,
    testing::Values(TDroppedCase{"contains_itself", 2, true, "cannot contain itself"},
                    TDroppedCase{"nested_too_deeply", 70, false, "Blocks are nested too deeply"}),
    NameFrom<&TDroppedCase::Name>);

}  // namespace
