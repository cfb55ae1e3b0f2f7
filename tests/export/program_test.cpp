// Where the export program finds its data: the main project description
// beside its own file, the language of the user's settings or of the
// installed defaults, English without either.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/export/exportenvironment.h"
#include "tests/support/runprogram.h"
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

}  // namespace
