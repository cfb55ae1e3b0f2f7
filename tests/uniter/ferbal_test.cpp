/*
 * Runs the staged ferbal as a separate program and judges it from outside, by its exit code, its
 * stderr and the files it leaves. The tests that need input write it into a temporary folder under
 * names starting with x, then pass the folder plus x as the prefix. The failure tests expect a
 * single line on stderr. The rebuild test has no stored expectation: it compares the outputs of
 * two folders with each other.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/runprogram.h"

namespace {

std::string Ferbal() {
    return StagedProgramFolder() + "/ferbal";
}

TEST(Ferbal, WithoutPrefixSaysHowToCallIt) {
    auto run = RunProgram({Ferbal()});
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_TRUE(IsOneLine(run.Stderr)) << run.Stderr;
    EXPECT_NE(run.Stderr.find("usage"), std::string::npos) << run.Stderr;
}

// A configuration that cannot be read is one line naming the file and why.
TEST(Ferbal, UnreadableConfigurationSaysWhy) {
    struct {
        const char* name;
        const char* content;  // nullptr: a folder in its place
        const char* message;
    } const cases[] = {
        {"folder", nullptr, "x.conf.xml: cannot read: Is a directory"},
        {"broken", "<r>\n<D><N>SLAVE</N></D>\n <D A/></r>",
         "x.conf.xml:3:2: not a complete XML document"},
        {"cut", "<r>\n<D>",
         "x.conf.xml: not a complete XML document: it ends early: <D> of line 2 is not closed"},
        {"cut_tag", "<r>\n<D><K>200</K</K></D></r>",
         "x.conf.xml:2:13: not a complete XML document: \"<\" inside a tag"},
    };
    for (const auto& c : cases) {
        TTempFolder dir;
        if (c.content)
            WriteWholeFile(dir / "x.conf.xml", c.content);
        else
            std::filesystem::create_directory(dir / "x.conf.xml");
        auto run = RunProgram({Ferbal(), dir / "x"});
        EXPECT_EQ(run.ExitCode, 1) << c.name;
        EXPECT_TRUE(IsOneLine(run.Stderr)) << c.name << ": " << run.Stderr;
        // The whole of stderr is compared; the folder's path goes before the message, so each
        // message has to start with the file name.
        EXPECT_EQ(run.Stderr, "ferbal: " + (dir / c.message) + "\n") << c.name;
    }
}

// An output that cannot be written fails the run, and the result stream is
// not left behind half-written.
TEST(Ferbal, OutputThatCannotBeWrittenFailsWithoutAStream) {
    TTempFolder dir;
    WriteWholeFile(dir / "x.conf.xml", "<r><D><N>SLAVE</N><U>1</U><C>512</C></D></r>");
    WriteWholeFile(dir / "xa0.bin", std::string(80, 'c'));
    // A folder under the output's name cannot be opened for writing, not even by a privileged
    // user, who could still write to a read-only file.
    std::filesystem::create_directory(dir / "x0.uni.bin");
    auto run = RunProgram({Ferbal(), dir / "x"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(IsOneLine(run.Stderr)) << run.Stderr;
    EXPECT_NE(run.Stderr.find("x0.uni.bin"), std::string::npos) << run.Stderr;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.general"));
    // The search covers whole paths, so the path of the temporary folder itself must not contain
    // .tmp either.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

// Outputs are written over the last build's files in place: old files
// longer than the new ones must not leave their tails behind.
TEST(Ferbal, RebuildOverLongerOutputsWritesTheSameFiles) {
    const std::string config =
        "<r><D><N>MASTER</N><U>1</U><C>512</C><R>400</R></D>"
        "<D><N>SLAVE</N><U>2</U><C>512</C></D></r>";
    const char* const outputs[] = {"x0.uni.bin",  "x0.msg.bin", "x0.uni1.bin",
                                   "x1.uni.bin",  "x1.msg.bin", "x1.uni1.bin",
                                   "x.trans.bin", "xd.general", "x.general"};
    TTempFolder fresh;
    TTempFolder rebuilt;
    for (const TTempFolder* dir : {&fresh, &rebuilt}) {
        WriteWholeFile(*dir / "x.conf.xml", config);
        WriteWholeFile(*dir / "xa0.bin", std::string(80, 'c'));
        WriteWholeFile(*dir / "xa1.bin", std::string(90, 'd'));
        WriteWholeFile(*dir / "xt.bin", std::string(7, 't'));
    }
    // An output that the run leaves untouched keeps these 100000 bytes, so it differs from the
    // fresh folder's file as well.
    for (const char* name : outputs) WriteWholeFile(rebuilt / name, std::string(100000, 'o'));
    for (const TTempFolder* dir : {&fresh, &rebuilt}) {
        auto run = RunProgram({Ferbal(), *dir / "x"});
        ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    }
    for (const char* name : outputs) {
        EXPECT_EQ(ReadWholeFile(rebuilt / name), ReadWholeFile(fresh / name)) << name;
    }
}

}  // namespace
