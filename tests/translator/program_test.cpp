/*
 * Runs the built gorlix executable as a child process and judges it by its exit code, its output
 * streams and the files it leaves behind. Tests on the GorlixProgram fixture run a private copy of
 * the program: they may first change the library held in memory, then write it beside the copy,
 * then run. GorlixRerun and GorlixSamples instead run the staged program in place with the library
 * staged next to it. Inputs and outputs of the fixture tests share one temporary folder, so the
 * entry counts checked after a failed run include the input files a test put there.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/translator/fixture.h"
#include "tests/support/testname.h"

namespace {

using gorlixtest::Document;
using gorlixtest::ReadText;
using gorlixtest::TTempDir;
using gorlixtest::WriteText;

std::string StagedGorlix() {
    return StagedProgramFolder() + "/gorlix";
}

// Runs program with args (no shell), feeding input on its standard input,
// or a folder or nothing there.
TProgramRun RunGorlix(const std::string& program, std::vector<std::string> args,
                const std::string& input = "", TStandardInput kind = TStandardInput::Text) {
    // The argument vector given to RunProgram starts with the program itself, so callers pass only
    // what follows it.
    args.insert(args.begin(), program);
    return RunProgram(args, input, kind);
}

// Counts direct entries without descending, so a subfolder counts as one, whatever it holds.
std::size_t FilesIn(const std::string& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

// A copy of the program in a folder of its own, with the library beside it.
class GorlixProgram : public ::testing::Test {
  protected:
    // The program looks for its library beside its own file. Copied into an empty folder, it can
    // find only what a test puts there and not the staged library.
    void SetUp() override {
        Program = Install.Path() + "gorlix";
        std::filesystem::copy_file(StagedGorlix(), Program);
        // The library is held in memory at first, so that a test can replace a single description
        // before anything reaches the disk.
        Library = gorlixtest::StandardLibrary();
    }
    // Call this after the last change to Library and before the run; later changes to the map do
    // not reach the program.
    void WriteLibrary() { gorlixtest::WriteFiles(Install.Path() + "LIBRARY/", Library); }

    TTempDir Install;
    // Kept apart from Install, so that counting entries here never picks up the program or its
    // library.
    TTempDir Output;
    std::string Program;
    gorlixtest::TFiles Library;
};

// The smallest project these tests translate: root block 1 holds one master device, block 10 with
// network number 1, and in it one function block with an output.
const char* kProject =
    "<A><I>1</I><A><I>10</I><T>DEVICE</T><F>PLC-M</F><Y>MASTER</Y><U>1</U>"
    "<A><I>11</I><F>F</F><P><I>111</I><N>OUT</N></P></A></A></A>";

// One command line with its expected outcome. An argument that starts with "@" is placed in the
// output folder, and message needs to be only a part of the error line.
struct CommandCase {
    const char* name;
    std::vector<std::string> args;
    const char* input;
    const char* message;  // nullptr: success
    int exitCode;         // 2 for a usage error, 1 for a failure, 0
    TStandardInput kind = TStandardInput::Text;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case name in its
// reports instead of the raw bytes of the struct.
void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class GorlixCommandLine : public GorlixProgram,
                          public ::testing::WithParamInterface<CommandCase> {};

// All cases get the same four entries in the output folder, whether they use them or not, so that
// one count fits every failing run.
TEST_P(GorlixCommandLine, OneLineOnFailureNothingOnSuccess) {
    const auto& c = GetParam();
    WriteLibrary();
    WriteText(Output.Path() + "project.xml", Document(kProject));
    WriteText(Output.Path() + "bad.xml", Document("<A><A><T>MODULE</T></A></A>"));
    std::filesystem::create_directory(Output.Path() + "folder");
    WriteText(Output.Path() + "broken.xml", "<A>\n  <I>1</I>\n  <A I></A>\n</A>");
    std::vector<std::string> args;
    for (std::string arg : c.args) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. "@x" becomes the output folder followed by "x", while "-x" stays as it is.
        if (arg.rfind("@", 0) == 0) arg = Output.Path() + arg.substr(1);
        args.push_back(arg);
    }
    TProgramRun outcome = RunGorlix(Program, args, c.input, c.kind);
    EXPECT_EQ(outcome.Stdout, "");
    // A success row is held to exit code 0 and complete silence; its exitCode field is not
    // consulted.
    if (c.message == nullptr) {
        EXPECT_EQ(outcome.ExitCode, 0);
        EXPECT_EQ(outcome.Stderr, "");
        return;
    }
    EXPECT_EQ(outcome.ExitCode, c.exitCode);
    EXPECT_EQ(outcome.Stderr.rfind("gorlix: ", 0), 0u) << outcome.Stderr;
    EXPECT_NE(outcome.Stderr.find(c.message), std::string::npos) << outcome.Stderr;
    // Needed by the next check: for an empty text, size() - 1 wraps around to npos, which is also
    // what find returns, and the comparison would pass.
    ASSERT_FALSE(outcome.Stderr.empty());
    // The first line break must be the last character, so there is exactly one line and it is
    // terminated.
    EXPECT_EQ(outcome.Stderr.find('\n'), outcome.Stderr.size() - 1) << "one line";
    // The four are project.xml, bad.xml, broken.xml and the folder named "folder", all written
    // above.
    EXPECT_EQ(FilesIn(Output.Path()), 4u) << "a failed run writes nothing";
}

// Positions are line:column, both counted from 1. In broken.xml the bad tag begins after two
// spaces on the third line, hence 3:3. For the cut tag the place is the offending "<" itself: in
// "<I>17</I</A>" the second closing tag starts at column 9. Input that merely ends has no such
// place, so the message names the element still open and its line.
INSTANTIATE_TEST_SUITE_P(
    Arguments, GorlixCommandLine,
    ::testing::Values(
        CommandCase{"NoArguments", {}, "", "missing arguments", 2},
        CommandCase{"OnlyTheExport", {"@project.xml"}, "", "missing arguments", 2},
        CommandCase{"ExportFile", {"@project.xml", "@x"}, "", nullptr, 0},
        CommandCase{"FurtherArgumentsIgnored", {"@project.xml", "@x", "more", "-x"}, "", nullptr, 0},
        CommandCase{"StandardInput", {"-x", "@x"}, "",
                    "standard input: not a complete XML document: it ends early", 1},
        CommandCase{"BrokenExportSaysWhere", {"@broken.xml", "@x"}, "",
                    "broken.xml:3:3: not a complete XML document", 1},
        CommandCase{"BrokenStandardInputSaysWhere", {"-x", "@x"}, "<A>\n<A I></A></A>",
                    "gorlix: standard input:2:1: not a complete XML document", 1},
        CommandCase{"CutTagSaysWhere", {"-x", "@x"}, "<A>\n<I>17</I</A>",
                    "gorlix: standard input:2:9: not a complete XML document: \"<\" inside a "
                    "tag", 1},
        CommandCase{"EndsEarlySaysWhere", {"-x", "@x"}, "<A>\n<A><I>2</I>",
                    "gorlix: standard input: not a complete XML document: it ends early: <A> of "
                    "line 2 is not closed", 1},
        CommandCase{"UpperCaseXIsAFileName", {"-X", "@x"}, "",
                    "-X: cannot be opened: No such file or directory", 1},
        CommandCase{"MissingExport", {"@none.xml", "@x"}, "",
                    "none.xml: cannot be opened: No such file or directory", 1},
        CommandCase{"ExportIsAFolder", {"@folder", "@x"}, "",
                    "folder: cannot read: Is a directory", 1},
        CommandCase{"StandardInputIsAFolder", {"-x", "@x"}, "",
                    "gorlix: standard input: cannot read: Is a directory", 1,
                    TStandardInput::Folder},
        CommandCase{"StandardInputClosed", {"-x", "@x"}, "",
                    "gorlix: standard input: cannot read: Bad file descriptor", 1,
                    TStandardInput::Closed},
        CommandCase{
            "RefusedExport", {"@bad.xml", "@x"}, "", "bad.xml: block -1: TYPE \"MODULE\"", 1}),
    NameFrom<&CommandCase::name>);

// No export file is written here, so the blocks can come only from the piped text.
TEST_F(GorlixProgram, ReadsTheExportFromStandardInput) {
    WriteLibrary();
    TProgramRun outcome = RunGorlix(Program, {"-x", Output.Path() + "x"}, Document(kProject));
    EXPECT_EQ(outcome.ExitCode, 0) << outcome.Stderr;
    EXPECT_EQ(outcome.Stderr, "");
}

// WriteLibrary is deliberately not called: the folder of the program has no library, and the only
// one on disk lies beside the export.
TEST_F(GorlixProgram, LooksForTheLibraryBesideItself) {
    WriteText(Output.Path() + "project.xml", Document(kProject));
    // A library in the current folder or beside the export does not count.
    gorlixtest::WriteFiles(Output.Path() + "LIBRARY/", Library);
    // The error has to name the path below Install, which shows where the program looked and not
    // only that it failed.
    TProgramRun outcome = RunGorlix(Program, {Output.Path() + "project.xml", Output.Path() + "x"});
    EXPECT_NE(outcome.ExitCode, 0);
    EXPECT_NE(outcome.Stderr.find(Install.Path() + "LIBRARY/library.20.xml: cannot be opened"),
              std::string::npos)
        << outcome.Stderr;
}

struct ExportCase {
    const char* name;
    const char* project;  // the blocks inside the root
    int status;
    const char* stderrText;  // whole, the program name in front of each line
};

void PrintTo(const ExportCase& c, std::ostream* os) {
    *os << c.name;
}

class GorlixExport : public GorlixProgram, public ::testing::WithParamInterface<ExportCase> {};

// A device with a memory map is built by the uniter, so its network number
// is checked before any file is written; what the library does not know is
// left out with a word.
TEST_P(GorlixExport, SaysWhatItRefusesOrLeavesOut) {
    const auto& c = GetParam();
    // Must come before WriteLibrary, which puts the map on disk as it is at that moment.
    Library["plcm.xml"] = Document(
        "<r><W><C>main</C><D>TRUE</D></W><T>100</T><V>400</V><F><S>4096</S></F></r>");
    WriteLibrary();
    // The root gets the ID 1 and the name "root" because the expected warnings quote both.
    WriteText(Output.Path() + "project.xml",
              Document(std::string("<A><I>1</I><N>root</N>") + c.project + "</A>"));
    TProgramRun outcome = RunGorlix(Program, {Output.Path() + "project.xml", Output.Path() + "x"});
    EXPECT_EQ(outcome.ExitCode, c.status);
    // Compared whole, so a row with an empty text also demands that no warning appears.
    EXPECT_EQ(outcome.Stderr, c.stderrText);
    if (c.status != 0) {
        // The one entry is project.xml, the input itself.
        EXPECT_EQ(FilesIn(Output.Path()), 1u) << "a refused export writes nothing";
    }
}

// count devices that are not built, numbered from block 100, then more; kept
// for the whole run.
const char* Devices(int count, const std::string& more = "") {
    // The cases keep only the pointer, so the text must outlive this call and stay where it is.
    // Appending to a deque does not move its elements; a vector would move them when it grows, and
    // the characters of a short string move with it.
    static std::deque<std::string> texts;
    std::string text;
    // Devices(255) uses the blocks 100 to 354, which keeps clear of the root, block 1, and of
    // block 20 that some cases add.
    for (int i = 0; i < count; ++i)
        text += "<A><I>" + std::to_string(100 + i) + "</I><T>DEVICE</T><F>PLC-M</F><U>0</U></A>";
    return texts.emplace_back(text + more).c_str();
}

// Leaves the device element open: the argument is joined on by literal concatenation and has to
// supply the closing tag, after any number or inner blocks.
#define DEVICE(number) "<A><I>10</I><N>boiler</N><T>DEVICE</T><F>PLC-M</F><Y>MASTER</Y>" number
// The rows sit on both sides of each limit: 253 passes and 254 fails, 255 devices pass and 256
// fail. A missing number is reported as -1, and one too long for an int as the largest int,
// 2147483647. A device marked FALSE in K is not checked, so its 300 passes. Unknown names give
// warnings with status 0, and a device left out with blocks inside it gives one warning for itself
// and none for those blocks.
INSTANTIATE_TEST_SUITE_P(
    Exports, GorlixExport,
    ::testing::Values(
        ExportCase{"NetworkNumber253", DEVICE("<U>253</U></A>"), 0, ""},
        ExportCase{"NetworkNumber0IsNotBuilt", DEVICE("<U>0</U></A>"), 0, ""},
        ExportCase{"NoNetworkNumber", DEVICE("</A>"), 1,
                   "gorlix: device block 10 \"boiler\": the network number -1 is outside 0 to "
                   "253 (the device has none)\n"},
        ExportCase{"NetworkNumber254", DEVICE("<U>254</U></A>"), 1,
                   "gorlix: device block 10 \"boiler\": the network number 254 is outside 0 "
                   "to 253\n"},
        ExportCase{"NetworkNumberTooBigForInt", DEVICE("<U>100000000000000000000000</U></A>"), 1,
                   "gorlix: device block 10 \"boiler\": the network number 2147483647 is "
                   "outside 0 to 253\n"},
        ExportCase{"NotMadeKeepsItsNumber", DEVICE("<U>300</U><K>FALSE</K></A>"), 0, ""},
        ExportCase{"UnknownFunction",
                   DEVICE("<U>1</U><A><I>11</I><N>alarm</N><F>AL4RM</F></A>"
                          "<A><I>12</I><F>CTRL5n</F></A><A><I>13</I><F>F</F></A></A>"),
                   0,
                   "gorlix: warning: block 11 \"alarm\" of block 10 \"boiler\": the function "
                   "\"AL4RM\" is not in the library; the block is left out\n"
                   "gorlix: warning: block 12 of block 10 \"boiler\": the function \"CTRL5n\" "
                   "is not in the library; the block is left out\n"},
        ExportCase{"UnknownDeviceType",
                   "<A><I>20</I><N>panel</N><T>DEVICE</T><F>CTRL5n</F><U>2</U></A>", 0,
                   "gorlix: warning: device block 20 \"panel\" of block 1 \"root\": the device "
                   "type \"CTRL5n\" is not in the library; the device is left out\n"},
        // The count byte of the build result stream holds 255.
        ExportCase{"Devices255", Devices(255), 0, ""},
        ExportCase{"Devices256", Devices(256), 1,
                   "gorlix: the export holds 256 devices, more than the 255 that the build "
                   "result stream can count\n"},
        ExportCase{"LeftOutDeviceIsNotCounted",
                   Devices(255, "<A><I>20</I><N>panel</N><T>DEVICE</T><F>CTRL5n</F></A>"), 0,
                   "gorlix: warning: device block 20 \"panel\" of block 1 \"root\": the device "
                   "type \"CTRL5n\" is not in the library; the device is left out\n"},
        ExportCase{"UnknownDeviceTypeWithBlocks",
                   "<A><I>20</I><N>panel</N><T>DEVICE</T><F>CTRL5n</F><U>2</U>"
                   "<A><I>21</I><N>alarm</N><F>F</F></A></A>",
                   0,
                   "gorlix: warning: device block 20 \"panel\" of block 1 \"root\": the device "
                   "type \"CTRL5n\" is not in the library; the device is left out\n"}),
    NameFrom<&ExportCase::name>);
#undef DEVICE

// The description takes the place of library.20.xml as a whole, and message is a part of the
// expected error.
struct LibraryCase {
    const char* name;
    const char* description;
    const char* message;
};

void PrintTo(const LibraryCase& c, std::ostream* os) {
    *os << c.name;
}

class GorlixBadLibrary : public GorlixProgram, public ::testing::WithParamInterface<LibraryCase> {};

TEST_P(GorlixBadLibrary, StopsBeforeReadingTheExport) {
    Library["library.20.xml"] = Document(GetParam().description);
    WriteLibrary();
    // The piped text is no XML. Had the export been read first, the error would be about standard
    // input and the search for the library message would fail.
    TProgramRun outcome = RunGorlix(Program, {"-x", Output.Path() + "x"}, "not read at all");
    EXPECT_NE(outcome.ExitCode, 0);
    EXPECT_NE(outcome.Stderr.find(GetParam().message), std::string::npos) << outcome.Stderr;
    // Nothing was put into the output folder beforehand, so even a single entry would come from
    // the run.
    EXPECT_EQ(FilesIn(Output.Path()), 0u);
}

// The cycle is reported as a path that ends on the name it began with: F includes G and G includes
// F, which gives F -> G -> F.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, GorlixBadLibrary,
    ::testing::Values(
        LibraryCase{
            "IncludeCycle",
            "<r><T><N>F</N><T>f.xml</T><C><F>G</F></C></T><T><N>G</N><C><F>F</F></C></T></r>",
            "library.20.xml: INCLUDE cycle: F -> G -> F"},
        LibraryCase{"BadFlag", "<r><T><N>F</N><T>f.xml</T><C><F>G</F><D>YES</D></C></T></r>",
                    "library.20.xml: a flag is not TRUE, FALSE, 1 or 0"},
        LibraryCase{"NoDocument", "<r><T>", "library.20.xml: not a complete XML document"}),
    NameFrom<&LibraryCase::name>);

// The files of a folder by name with their contents.
using TFolder = std::map<std::string, std::string>;
// A folder is recorded by a fixed marker instead of being read, so a folder standing in the place
// of an output takes part in the comparison like a file.
TFolder FolderContents(const std::string& folder) {
    TFolder files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] =
            entry.is_directory() ? "(folder)" : ReadText(entry.path().string());
    return files;
}

// The names of the files that are not the same in both, for a short message.
std::string Differences(const TFolder& a, const TFolder& b) {
    // The first pass reports names that b lacks or holds with other text, the second those only b
    // has, so no name appears twice. With x=1, y=2 against y=3, z=4 the result is " x y z"; equal
    // folders give an empty text.
    std::string names;
    for (const auto& [name, text] : a)
        if (!b.contains(name) || b.at(name) != text) names += " " + name;
    for (const auto& [name, text] : b)
        if (!a.contains(name)) names += " " + name;
    return names;
}

// The parameter is the name of the output file whose place gets blocked.
class GorlixRerun : public ::testing::TestWithParam<const char*> {};

// A run that cannot write one of its outputs (here: a folder stands where
// it goes) leaves every output of the run before as it was, and a run that
// can replaces them all.
TEST_P(GorlixRerun, ReplacesAllOutputsOrNone) {
    const std::string sample = (SourceDir() / "data/samples/two-devices.xml").string();
    // The runs must write the same build stamp.
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    TTempDir output;
    const std::string prefix = output.Path() + "x";
    // This first run supplies the reference contents and the list of files a complete run writes.
    ASSERT_EQ(RunGorlix(StagedGorlix(), {sample, prefix}).ExitCode, 0);
    const std::map<std::string, std::string> fresh = FolderContents(output.Path());
    ASSERT_TRUE(fresh.contains(GetParam())) << GetParam();
    // Marked with other text because a second run would produce the same bytes again; without the
    // marks a replaced file could not be told from an untouched one.
    for (const auto& [name, text] : fresh) WriteText(output.Path() + name, "old " + name);
    const std::string blocked = output.Path() + GetParam();
    std::filesystem::remove(blocked);
    // A folder cannot be opened for writing as a file, whatever the rights of the user who runs
    // the test.
    std::filesystem::create_directory(blocked);
    // Taken after the folder is in place, so it covers the blocked entry too. A file the failed
    // run left behind in addition would show up as a difference.
    const std::map<std::string, std::string> old = FolderContents(output.Path());

    const TProgramRun failed = RunGorlix(StagedGorlix(), {sample, prefix});
    EXPECT_EQ(failed.ExitCode, 1);
    EXPECT_NE(failed.Stderr.find(blocked + ": Is a directory"), std::string::npos)
        << failed.Stderr;
    EXPECT_EQ(Differences(FolderContents(output.Path()), old), "") << failed.Stderr;

    // This removes the folder only while it is empty, and it clears the way for a run that can
    // write everything.
    std::filesystem::remove(blocked);
    const TProgramRun good = RunGorlix(StagedGorlix(), {sample, prefix});
    EXPECT_EQ(good.ExitCode, 0) << good.Stderr;
    // Matching the first run byte for byte works because the pinned clock gives both runs the same
    // stamp.
    EXPECT_EQ(Differences(FolderContents(output.Path()), fresh), "");
}

// The first file a run writes, one in the middle and the last.
INSTANTIATE_TEST_SUITE_P(Outputs, GorlixRerun,
                         ::testing::Values("xe0.txt", "xp1.bin", "x.conf.xml"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // GoogleTest accepts only letters, digits and underscores in the name
                             // of a parameter, so "x.conf.xml" turns into "x_conf_xml". The cast
                             // is needed because isalnum is undefined for negative values, which a
                             // plain char can have.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The sample compilation exports that come with the installed library; the
// simulation exports among them are for the simulation engine, whose block
// names the controller library does not know.
TEST(GorlixSamples, EveryExportTranslates) {
    const std::filesystem::path samples = SourceDir() / "data" / "samples";
    ASSERT_TRUE(std::filesystem::exists(samples)) << samples;
    ASSERT_TRUE(std::filesystem::exists(StagedProgramFolder() + "/LIBRARY/library.20.xml"))
        << "the build stages the library beside gorlix";
    // Counts the translated exports, so that a folder with none to translate fails at the end
    // instead of passing without a check.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(samples)) {
        if (entry.path().extension() != ".xml" || entry.path().stem() == "simulation" ||
            entry.path().stem() == "heating")
            continue;
        // A folder for each export, as all runs use the same prefix "x" and would otherwise
        // overwrite each other's files.
        TTempDir output;
        TProgramRun outcome = RunGorlix(StagedGorlix(), {entry.path().string(), output.Path() + "x"});
        EXPECT_EQ(outcome.ExitCode, 0) << entry.path() << ": " << outcome.Stderr;
        // A block left out gives only a warning and exit code 0, so the silence is what shows that
        // the library knew every block.
        EXPECT_EQ(outcome.Stderr, "") << entry.path();
        ++count;
    }
    EXPECT_GT(count, 0);
}

}  // namespace
