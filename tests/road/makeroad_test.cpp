// The build entry make/make and build.mk, with stand-ins for the translator
// and the uniter, so that the road itself is tested on its own: the prefix
// reaches every program unchanged, and a build that fails anywhere leaves no
// build result stream.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "make/buildentry.h"
#include "tests/support/runprogram.h"

namespace fs = std::filesystem;

namespace {

void WriteScript(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "#!/bin/sh\n" << text;
    fs::permissions(path, fs::perms::owner_all);
}

// A private installed tree: the real make folder, and a translator that
// copies the hand-written sources and an uniter that writes a marker result,
// each steered by words in the export.
class MakeRoad : public testing::Test {
  protected:
    void SetUp() override {
        fs::copy(StageDir() / "make", FRoot / "make", fs::copy_options::recursive);
        fs::create_directories(FRoot / "TOVALIK");
        fs::copy(SourceDir() / "tests/road/fixtures/library", FRoot / "TOVALIK/LIBRARY");
        const fs::path fixtures = SourceDir() / "tests/road/fixtures/two-devices";
        WriteScript(FRoot / "TOVALIK/gorlix",
                    "grep -q translator-fails \"$1\" && { echo 'gorlix: failed' >&2; exit 1; }\n"
                    "cp '" +
                        fixtures.string() +
                        "/x.conf.xml' \"$2.conf.xml\" || exit 1\n"
                        "for f in '" +
                        fixtures.string() +
                        "'/x*.[ch]; do\n"
                        "  b=$(basename \"$f\"); cp \"$f\" \"$2${b#x}\" || exit 1\n"
                        "done\n"
                        "grep -q broken-c \"$1\" && echo 'int (broken' >> \"$2main1.c\"\n"
                        // Devices not made are not compiled: a fault further
                        // on needs no code images.
                        "grep -q first-not-made \"$1\" &&\n"
                        "  sed -i '0,/<L>TRUE</s//<L>FALSE</' \"$2.conf.xml\"\n"
                        "grep -q none-made \"$1\" && sed -i 's/<L>TRUE</<L>FALSE</' \"$2.conf.xml\"\n"
                        "exit 0\n");
        WriteScript(FRoot / "TOVALIK/ferbal",
                    "grep -q uniter-fails \"$1.xml\" &&\n"
                    "  { printf 'result' > \"$1.general\"; exit 1; }\n"
                    "[ -f \"$1a0.bin\" ] && [ -f \"$1a1.m51\" ] || exit 3\n"
                    "printf 'result' > \"$1.general\"\n"
                    "exit 0\n");
        FBuild = FRoot / "build $x (1), \"a\" 'b'";
        fs::create_directories(FBuild);
        FPrefix = (FBuild / "x").string();
    }

    TProgramRun Build(const std::string& exportText) {
        std::ofstream(FPrefix + ".xml") << exportText;
        return RunProgram({(FRoot / "make/make").string(), FPrefix});
    }

    TTempFolder FTemp;
    const fs::path FRoot{FTemp.Path()};
    fs::path FBuild;
    std::string FPrefix;
};

TEST_F(MakeRoad, RunsTheWholeRoadOnAPrefixWithBlanksAndQuotes) {
    const TProgramRun run = Build("<A/>");
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr, "");
    EXPECT_EQ(ReadWholeFile(FPrefix + ".general"), "result");
    EXPECT_TRUE(fs::exists(FPrefix + "a0.bin"));
    EXPECT_TRUE(fs::exists(FPrefix + "a1.m51"));
}

struct TFailure {
    const char* Name;
    const char* Export;
    const char* Says;  // what stderr must name
};

void PrintTo(const TFailure& c, std::ostream* os) {
    *os << c.Name;
}

class MakeRoadFailures : public MakeRoad, public testing::WithParamInterface<TFailure> {};

TEST_P(MakeRoadFailures, LeaveNoBuildResult) {
    // A result of an earlier build in the same folder must not pass for this one's.
    std::ofstream(FPrefix + ".general") << "stale";
    const TProgramRun run = Build(GetParam().Export);
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_NE(run.Stderr.find(GetParam().Says), std::string::npos) << run.Stderr;
    EXPECT_FALSE(fs::exists(FPrefix + ".general"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MakeRoadFailures,
    testing::Values(TFailure{"TranslatorFails", "translator-fails", "gorlix: failed"},
                    TFailure{"BrokenCText", "broken-c first-not-made",
                             "sdcc-stage: compiling xmain1.c failed"},
                    TFailure{"UniterFails", "uniter-fails none-made", "unite"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MakeRoad, WithoutPrefixSaysHowToCallIt) {
    const TProgramRun run = RunProgram({(FRoot / "make/make").string()});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Stderr, "make: usage: make <build prefix>\n");
}

// The entry is called make itself; a PATH that holds its own folder first
// must still lead to GNU make.
TEST_F(MakeRoad, FindsGnuMakeButNotItself) {
    const std::string self = (FRoot / "make/make").string();
    const std::string gnu = FindMakeProgram("/usr/bin:/bin", "");
    ASSERT_FALSE(gnu.empty());
    EXPECT_EQ(FindMakeProgram((FRoot / "make").string() + ":/usr/bin:/bin", self), gnu);
    EXPECT_EQ(FindMakeProgram((FRoot / "make").string() + "::", self), "");
    EXPECT_EQ(FindMakeProgram("", self), "");
}

}  // namespace
