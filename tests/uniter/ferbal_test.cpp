#include <gtest/gtest.h>

#include <filesystem>

#include "tests/optimiser/runprogram.h"

namespace {

std::string Ferbal() {
    return StagedProgramFolder() + "/ferbal";
}

bool OneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}

TEST(Ferbal, WithoutPrefixSaysHowToCallIt) {
    auto run = RunProgram({Ferbal()});
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_TRUE(OneLine(run.Stderr)) << run.Stderr;
    EXPECT_NE(run.Stderr.find("usage"), std::string::npos) << run.Stderr;
}

// An output that cannot be written fails the run, and the result stream is
// not left behind half-written.
TEST(Ferbal, OutputThatCannotBeWrittenFailsWithoutAStream) {
    TTempFolder dir;
    WriteWholeFile(dir / "x.conf.xml", "<r><D><N>SLAVE</N><U>1</U><C>512</C></D></r>");
    WriteWholeFile(dir / "xa0.bin", std::string(80, 'c'));
    std::filesystem::create_directory(dir / "x0.uni.bin");
    auto run = RunProgram({Ferbal(), dir / "x"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(OneLine(run.Stderr)) << run.Stderr;
    EXPECT_NE(run.Stderr.find("x0.uni.bin"), std::string::npos) << run.Stderr;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.general"));
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

}  // namespace
