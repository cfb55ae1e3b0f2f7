// The compile road without windows: build result streams read into device
// folders, block references in the build report, the per-user build root
// and a local build through a stand-in make.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "base/resultstream.h"
#include "editor/compile/compiledriver.h"
#include "model/devicetable.h"
#include "model/libfunction.h"
#include "model/messagelist.h"
#include "tests/model/testenvironment.h"
#include "tests/support/runprogram.h"

namespace fs = std::filesystem;

namespace {

// Puts byte streams together from numbered records, has them read by ReadBuildResult or by
// CompileLocally after a make run, and judges the outcome by the files below a temporary project
// folder and by the texts in the message list. Stream joins the records, Image and Message shape
// their data, and Tree and Lines turn folder and messages into values that compare directly. The
// stream cases are a table over one seeded project folder, so what must survive is checked along
// with what is made. Block references, the build root and the failures of a local build have
// tables of their own.
struct TRecord {
    int Number;
    std::string Data;
};

// The count is not the number of records: streams with none, one or three records are read under
// the same 2.
std::string Stream(const std::vector<TRecord>& records, int count = 2) {
    std::ostringstream out;
    WriteResultCount(out, count);
    for (const TRecord& record : records) {
        std::string error;
        // The writer can refuse a record; reporting that here keeps a badly built stream from
        // looking like an error of the reader.
        EXPECT_TRUE(WriteResultRecord(out, record.Number, record.Data, &error)) << error;
    }
    return out.str();
}

// A device image starts with its code section's header, never five zeros.
std::string Image(const std::string& body) { return std::string("\x00\x40\x00\x00\x40", 5) + body; }
// Five zeros ahead of the text mark the data as a message and not an image. For a device the text
// becomes an error line and no image is stored.
std::string Message(const std::string& text) { return std::string(5, '\0') + text; }

// Everything below folder, links not followed: a file maps to its bytes, a
// folder to "<folder>", a link to "-> " and its target.
std::map<std::string, std::string> Tree(const std::string& folder) {
    // Sorted by path, so the order in which the system lists a folder does not matter when trees
    // are compared.
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = entry.path().lexically_relative(folder).string();
        // Links are asked for first because is_directory looks through them; a link to a folder
        // would otherwise be taken for a folder.
        if (entry.is_symlink())
            tree[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            tree[name] = "<folder>";
        else
            tree[name] = ReadWholeFile(entry.path());
    }
    return tree;
}

std::vector<std::string> Lines(const TMessageList& messages) {
    std::vector<std::string> lines;
    for (const TMessageLine& line : messages.GetLines()) lines.push_back(line.Text);
    return lines;
}

// The library of the tests: one item, PID.
class TLibrary {
  public:
    TLibrary() {
        // The comment contains a reference itself, so its replacement does too. This shows whether
        // replaced text is searched again, which would expand PID without end. EXPECT is used
        // because gtest's ASSERT cannot stand in a constructor.
        EXPECT_TRUE(FPid.LoadFromText("CAPTION = \"PID\";\nCOMMENT = \"Controller <<PID>>\";\n"));
    }
    // The lookup keeps a pointer to this library and hands out pointers into it, so the library
    // must outlive both.
    TLibLookup Lookup() {
        return [this](std::string_view name) -> const TLibFunction* {
            ++Asked;
            return name == "PID" ? &FPid : nullptr;
        };
    }
    int Asked = 0;

  private:
    TLibFunction FPid;
};

// Describes one stream and what reading it must leave. Bytes is a std::string because streams
// contain zeros, at which a C string would end.
struct TStreamCase {
    const char* Name;
    std::string Bytes;
    // The expected return value. False does not by itself mean that nothing was stored, as the
    // case with the linked folder shows.
    bool Read;
    // The project folder afterwards, beside what the seed left as it was.
    std::map<std::string, std::string> Made;
    // Whether the seeded old image of device 2 is still there.
    bool OldImageStays;
    // Full texts in their order; an entry left empty stands for a line with the temporary path in
    // it, which the table cannot know.
    std::vector<std::string> Lines;
    const char* Details;  // nullptr: no details
};

// gtest prints a failing parameter through this; the default would dump the bytes of the struct.
void PrintTo(const TStreamCase& c, std::ostream* out) { *out << c.Name; }

const std::string kBoiler = Image("boiler code");
// The first rule in a report ends its head. The expected details spell it out again, so a wrong
// length here would show.
const std::string kRule(57, '-');
const std::string kPump = Image("pump code");

// Listed devices get an image named after them, an unlisted one gets load.bin. Record 254 makes an
// empty folder and fills the details, each line ending in CR LF. A new image replaces the old one,
// and an overflow message removes it as well, while other files stay. In that message CR and LF
// each turn into a blank, hence the double blanks. A device folder that is a link fails the read,
// yet the record after it is still stored.
std::vector<TStreamCase> StreamCases() {
    const std::string empty(5, '\0');
    std::vector<TStreamCase> cases = {
        {"two devices",
         Stream({{1, kBoiler}, {2, kPump}, {254, "built\n"}}),
         true,
         {{"1", "<folder>"}, {"1/Boiler.bin", kBoiler}, {"2/Pump.bin", kPump}, {"254", "<folder>"}},
         false,
         {},
         "built\r\n"},
        {"an empty transfer image between the devices",
         Stream({{1, kBoiler}, {255, empty}, {2, kPump}}),
         true,
         {{"1", "<folder>"}, {"1/Boiler.bin", kBoiler}, {"2/Pump.bin", kPump}},
         false,
         {},
         nullptr},
        {"an overflow text with CR LF",
         Stream({{1, kBoiler}, {2, Message("CODE overflows\r\nby 12 bytes\r\n")}}),
         true,
         {{"1", "<folder>"}, {"1/Boiler.bin", kBoiler}},
         false,
         {"Error: CODE overflows  by 12 bytes  "},
         nullptr},
        {"a report naming a known and an unknown block",
         Stream({{254, "<<PID>> at 3\r\nand <<XYZ>>\n"}}),
         true,
         {{"254", "<folder>"}},
         true,
         {},
         "PID - Controller <<PID>> at 3\r\nand <<XYZ>>\r\n"},
        {"a report with << and no >>",
         Stream({{254, "a << b\nc\n"}}),
         true,
         {{"254", "<folder>"}},
         true,
         {},
         "a << b\r\nc\r\n"},
        {"a device the table does not list",
         Stream({{7, kPump}}),
         true,
         {{"7", "<folder>"}, {"7/load.bin", kPump}},
         true,
         {},
         nullptr},
        {"a device folder that is a link",
         Stream({{3, kPump}, {1, kBoiler}}),
         false,
         {{"1", "<folder>"}, {"1/Boiler.bin", kBoiler}},
         true,
         {"", "Error: Compilation failed"},
         nullptr},
        // The notes ahead of the report's first rule are lines of their own,
        // neither errors nor warnings; the details keep the whole report.
        {"a report whose head names a device without image",
         Stream({{2, kPump},
                 {254, "Io (IOX8, network number 3) gets no image\n" + kRule +
                           "\n-----\r\nDevice 3 (<<IOX8>>)\r\n"}}),
         true,
         {{"2/Pump.bin", kPump}, {"254", "<folder>"}},
         false,
         {"Io (IOX8, network number 3) gets no image"},
         "Io (IOX8, network number 3) gets no image\r\n"
         "---------------------------------------------------------\r\n"
         "-----\r\nDevice 3 (<<IOX8>>)\r\n"},
        {"a count byte alone", Stream({}), true, {}, true, {}, nullptr},
        {"an empty stream", "", false, {}, true, {"Error: Compilation failed"}, nullptr},
    };
    // Cut inside a record's data and inside its head.
    const std::string whole = Stream({{1, kBoiler}, {2, kPump}});
    // A record's head has four bytes, so the second cut leaves two of the last head. Although the
    // first record is complete in both streams, none of it may be stored and the old image must
    // stay: the stream is refused before anything is written.
    for (std::size_t cut : {whole.size() - 1, whole.size() - kPump.size() - 2})
        cases.push_back({"a stream cut inside a record", whole.substr(0, cut), false, {}, true,
                         {"Error: Compilation failed"}, nullptr});
    return cases;
}

class TReadBuildResult : public testing::TestWithParam<TStreamCase> {};

TEST_P(TReadBuildResult, StoresImagesAndReportsTexts) {
    const TStreamCase& c = GetParam();
    TTempFolder project;
    // Device 2 built before, with a note beside its image; device 3's folder
    // a link to a folder elsewhere.
    fs::create_directories(project / "2");
    // Only old.bin is an image. The other two files show that cleaning up goes by the exact
    // ending: notes.txt has another one and old.bin1 merely begins like it.
    WriteWholeFile(project / "2/old.bin", "old image");
    WriteWholeFile(project / "2/notes.txt", "notes");
    WriteWholeFile(project / "2/old.bin1", "not an image");
    TTempFolder elsewhere;
    // Has the ending of an image, so it would be removed if the cleaning went through the link.
    WriteWholeFile(elsewhere / "keep.bin", "keep");
    fs::create_directory_symlink(elsewhere.Path(), project / "3");

    TMessageList messages;
    TDeviceTable devices;
    devices.StartReport();
    devices.AddDevice("Boiler", "v1", "/p/Boiler/Boiler.ab", 5, 1);
    devices.AddDevice("Pump", "v1", "/p/Pump/Pump.ab", 5, 2);
    TLibrary library;
    TResultReport report{messages, devices, library.Lookup()};

    EXPECT_EQ(ReadBuildResult(c.Bytes, project.Path(), report), c.Read);

    // The case lists what the stream adds; the seeded files are joined to it here, so the
    // comparison below covers the whole folder and also finds surplus files.
    std::map<std::string, std::string> expected = c.Made;
    expected["2"] = "<folder>";
    expected["2/notes.txt"] = "notes";
    expected["2/old.bin1"] = "not an image";
    if (c.OldImageStays) expected["2/old.bin"] = "old image";
    // The link must still be one, with its old target, and not have been replaced by a folder.
    expected["3"] = "-> " + elsewhere.Path();
    EXPECT_EQ(Tree(project.Path()), expected);
    EXPECT_EQ(ReadWholeFile(elsewhere / "keep.bin"), "keep") << "nothing is removed through a link";

    std::vector<std::string> lines = Lines(messages);
    // Stops here on a wrong number, because the loop below uses one index for both lists.
    ASSERT_EQ(lines.size(), c.Lines.size()) << testing::PrintToString(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // An empty expected line stands for one that names the link.
        if (c.Lines[i].empty())
            EXPECT_NE(lines[i].find(project / "3"), std::string::npos) << lines[i];
        else
            EXPECT_EQ(lines[i], c.Lines[i]);
    }
    int32_t errors = 0, warnings = 0;
    messages.GetCounts(errors, warnings);
    // The expected number comes from the same list of lines: those starting with \"Error: \" and
    // the empty ones, which stand for an error too. Any other line, such as a note from a report's
    // head, must not be counted.
    EXPECT_EQ(errors, std::count_if(c.Lines.begin(), c.Lines.end(), [](const std::string& line) {
                  return line.empty() || line.starts_with("Error: ");
              }));
    EXPECT_EQ(warnings, 0);
    // Details that are absent and details that are empty are different things, hence the null
    // pointer in the table.
    EXPECT_EQ(messages.GetDetailsPresent(), c.Details != nullptr);
    if (c.Details) {
        EXPECT_EQ(messages.GetDetails(), c.Details);
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, TReadBuildResult, testing::ValuesIn(StreamCases()),
                         [](const testing::TestParamInfo<TStreamCase>& info) {
                             // The case names contain blanks, which gtest does not accept, so
                             // other characters become underscores. The index keeps names apart
                             // that occur twice, as with the two cut streams.
                             std::string name = info.param.Name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name + "_" + std::to_string(info.index);
                         });

// Every prefix of a stream is either whole (and read) or touches nothing.
TEST(ReadBuildResult, APrefixIsReadWholeOrNotAtAll) {
    TDeviceTable devices;
    devices.AddDevice("Boiler", "v1", "Boiler.ab", 5, 1);
    const std::string bytes = Stream({{1, kBoiler}, {255, std::string(5, '\0')}, {254, "r"}});
    // The lengths at which a stream is whole: the count byte, then after each record its head of 4
    // bytes and its data. The boiler image has 16 bytes, so these are 1, 21, 30 and 35; a reader
    // that accepts any other length fails here.
    const std::size_t ends[] = {1, 1 + 4 + kBoiler.size(), 1 + 8 + kBoiler.size() + 5, bytes.size()};
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        // A new folder and list for each length, so that nothing stored by a longer or shorter
        // prefix is seen.
        TTempFolder project;
        TMessageList messages;
        bool whole = std::find(std::begin(ends), std::end(ends), length) != std::end(ends);
        EXPECT_EQ(ReadBuildResult(std::string_view(bytes).substr(0, length), project.Path(),
                                  {messages, devices, nullptr}),
                  whole)
            << length;
        // The count byte alone is a whole stream but makes nothing, so length 1 is read and still
        // leaves the folder empty.
        EXPECT_EQ(project.Names().empty(), length <= 1 || !whole) << length;
        // A refused prefix gives a single line, however far it got.
        EXPECT_EQ(messages.GetLines().size(), whole ? 0u : 1u) << length;
    }
}

TEST(ExpandBlockReferences, ReplacesKnownNamesOnceFromLeftToRight) {
    struct TCase {
        const char* Text;
        const char* Expanded;
    };
    // A name reaches from its << to the next >>, so <<x<<PID>> asks for \"x<<PID\", which is
    // unknown, and stays as it is. An empty or unknown name stays too, and the search goes on
    // behind it. A bare line feed gets a CR, while one that has it is left alone.
    const TCase cases[] = {
        {"<<PID>>", "PID - Controller <<PID>>"},
        {"<<PID>> and <<PID>>", "PID - Controller <<PID>> and PID - Controller <<PID>>"},
        {"<<ABC>> <<PID>>", "<<ABC>> PID - Controller <<PID>>"},
        {"x >> y <<PID>>", "x >> y PID - Controller <<PID>>"},
        {"x >> <<PID", "x >> <<PID"},
        {"<<>><<PID>>", "<<>>PID - Controller <<PID>>"},
        {"<<x<<PID>>", "<<x<<PID>>"},
        {"<<PID", "<<PID"},
        {"a\nb\r\nc\n", "a\r\nb\r\nc\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"", ""},
    };
    TLibrary library;
    for (const TCase& c : cases) EXPECT_EQ(ExpandBlockReferences(c.Text, library.Lookup()), c.Expanded) << c.Text;
    // Without a lookup no name is known, so the references stay.
    EXPECT_EQ(ExpandBlockReferences("<<PID>>", nullptr), "<<PID>>");
}

// A caption that ends in CR, standing before a line feed of the text, gets
// no second CR.
TEST(ExpandBlockReferences, LineEndsAcrossAReplacement) {
    TLibFunction item;
    // The doubled backslash puts an escape into the library text, and loading turns it into a real
    // CR. The assertion below makes sure of that, as the test means nothing without it.
    ASSERT_TRUE(item.LoadFromText("CAPTION = \"A\";\nCOMMENT = \"b\\r\";\n"));
    ASSERT_EQ(item.GetFullCaption(), "A - b\r");
    auto lookup = [&item](std::string_view name) { return name == "A" ? &item : nullptr; };
    // The CR comes from the caption and the line feed from the text, so the check for an existing
    // CR has to look at the text already put out.
    EXPECT_EQ(ExpandBlockReferences("<<A>>\nz", lookup), "A - b\r\nz");
}

TEST(BuildRoot, IsAPrivateFolderOfTheUserBelowTmpdir) {
    TTempFolder temp;
    {
        // The slash at the end of TMPDIR must not be doubled in the path.
        TEnvironment tmpdir("TMPDIR", (temp.Path() + "/").c_str());
        EXPECT_EQ(BuildRootPath(), temp / ("tovalik-" + std::to_string(getuid())));
    }
    {
        // An empty TMPDIR leads to /tmp and not to a folder directly below the file system's root.
        TEnvironment tmpdir("TMPDIR", "");
        EXPECT_EQ(BuildRootPath(), "/tmp/tovalik-" + std::to_string(getuid()));
    }

    const std::string root = temp / "root";
    std::string error;
    ASSERT_TRUE(PrepareBuildRoot(root, &error)) << error;
    struct stat status {};
    ASSERT_EQ(stat(root.c_str(), &status), 0);
    // The mask leaves only the permission bits. 0700 keeps the group and everybody else out,
    // whatever the usual mode of new folders is.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_TRUE(PrepareBuildRoot(root, &error)) << "an existing root is used again: " << error;
    // Missing parents are made; the root is still the user's alone.
    const std::string deep = temp / "missing/tmp/root";
    ASSERT_TRUE(PrepareBuildRoot(deep, &error)) << error;
    ASSERT_EQ(stat(deep.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    struct TRefused {
        const char* Name;
        const char* Path;
        // false when the case cannot be set up here.
        std::function<bool(const std::string&)> Make;
    };
    // Each Make puts something in the way that cannot serve as root. The link leads to a root that
    // was accepted above, so being a link is the only ground for refusing it. The last case puts a
    // file where the parent should be. A comma gives true after calls whose own result does not
    // matter.
    const TRefused refused[] = {
        {"a file", "file", [](const std::string& path) { return WriteWholeFile(path, ""), true; }},
        {"a link to a folder of the user", "link",
         [&root](const std::string& path) { return fs::create_directory_symlink(root, path), true; }},
        {"a folder of another user", "other",
         [](const std::string& path) {
             // Only the superuser may give a folder away.
             return fs::create_directory(path) && chown(path.c_str(), getuid() + 1, getgid()) == 0;
         }},
        {"a folder below a file", "plain/root",
         [&temp](const std::string&) { return WriteWholeFile(temp / "plain", ""), true; }},
    };
    for (const TRefused& r : refused) {
        const std::string path = temp / r.Path;
        // Giving a folder away fails for an ordinary user; that case is then left out and not
        // counted as a failure.
        if (!r.Make(path)) continue;
        // The text is emptied so that the path found below comes from this refusal and not from
        // the one before.
        error.clear();
        EXPECT_FALSE(PrepareBuildRoot(path, &error)) << r.Name;
        EXPECT_NE(error.find(path), std::string::npos) << r.Name << ": " << error;
    }
}

// A local build through the stand-in make of the fixture tree, which notes
// its arguments and PATH and leaves the stream it is given.
class TLocalBuildTest : public testing::Test {
  protected:
    TLocalBuildTest() {
        WriteWholeFile(ExportPath, "<export of the project/>");
        Devices.AddDevice("Boiler", "v1", "Boiler.ab", 5, 1);
        Devices.AddDevice("Pump", "v1", "Pump.ab", 5, 2);
        WriteWholeFile(StreamPath, Stream({{1, kBoiler}, {2, kPump}, {254, "report"}}));
    }
    // The root is asked for at the time of the call, when TMPDIR already points into the test's
    // own folder.
    TLocalBuild Build(const std::string& comDir, bool remove) const {
        return {(SourceDir() / "tests/editor/compile/fixtures/make/make").string(), BuildRootPath(), comDir,
                remove};
    }
    // The lookup is null, so the report text of the stream reaches the details without replaced
    // references.
    bool Compile(const TLocalBuild& build) {
        return CompileLocally(ExportPath, build, {Messages, Devices, nullptr});
    }
    // How make was started: the argument count, the arguments, PATH.
    std::vector<std::string> MakeLog() const {
        std::vector<std::string> lines;
        std::istringstream in(ReadWholeFile(Temp / "make.log"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Members are set up in the order they stand in: the environment entries and paths below use
    // Temp, Project and StreamPath, which must therefore come first.
    TTempFolder Temp;
    TTempFolder Project;
    // Puts the build root below Temp, so each test starts without one and can count on the names
    // F1 and F2.
    TEnvironment TmpDir{"TMPDIR", Temp.Path().c_str()};
    TEnvironment Log{"STUB_MAKE_LOG", (Temp / "make.log").c_str()};
    std::string StreamPath = Temp / "canned.general";
    TEnvironment Canned{"STUB_MAKE_STREAM", StreamPath.c_str()};
    // CompileLocally is told no project folder; the images turn up beside this file.
    std::string ExportPath = Project / "X0.des";
    TMessageList Messages;
    TDeviceTable Devices;
};

TEST_F(TLocalBuildTest, RunsMakeOnAFreshBuildFolderAndStoresTheImages) {
    const std::string path = std::getenv("PATH");
    const std::string root = BuildRootPath();

    ASSERT_TRUE(Compile(Build("/opt/c51", false))) << testing::PrintToString(Lines(Messages));
    // make gets a single argument, the path of the export in the build folder without its ending,
    // and COMDIR is added behind the existing PATH.
    EXPECT_EQ(MakeLog(), (std::vector<std::string>{"1", root + "/F1/x", path + ":/opt/c51"}));
    EXPECT_EQ(ReadWholeFile(Temp / "make.log.xml"), "<export of the project/>");
    // Still there after the build because remove is false.
    EXPECT_EQ(ReadWholeFile(root + "/F1/x.xml"), "<export of the project/>");
    EXPECT_EQ(ReadWholeFile(Project / "1/Boiler.bin"), kBoiler);
    EXPECT_EQ(ReadWholeFile(Project / "2/Pump.bin"), kPump);
    // The report has no line end, and none is added.
    EXPECT_EQ(Messages.GetDetails(), "report");
    EXPECT_TRUE(Messages.GetLines().empty());
    EXPECT_EQ(std::getenv("PATH"), path) << "the editor's own PATH does not grow";

    // The next build takes the next folder; without COMDIR PATH is make's
    // as it is the editor's.
    ASSERT_TRUE(Compile(Build("", false)));
    // F1 was kept, so the second build has to take the next number and may not write over the
    // first.
    EXPECT_EQ(MakeLog(), (std::vector<std::string>{"1", root + "/F2/x", path}));
    EXPECT_TRUE(fs::exists(root + "/F1/x.xml"));
}

TEST_F(TLocalBuildTest, DeleteRemovesTheRootWithoutFollowingLinks) {
    const std::string root = BuildRootPath();
    std::string error;
    // The root is made ahead of the build so that a link can wait where the first build folder
    // would go.
    ASSERT_TRUE(PrepareBuildRoot(root, &error)) << error;
    TTempFolder elsewhere;
    WriteWholeFile(elsewhere / "kept", "kept");
    fs::create_directory_symlink(elsewhere.Path(), root + "/F1");

    ASSERT_TRUE(Compile(Build("", true)));
    EXPECT_EQ(MakeLog()[1], root + "/F2/x") << "a link is no free build folder";
    // Asks about the root itself without following links, so even a link pointing nowhere would
    // count as still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    EXPECT_EQ(ReadWholeFile(elsewhere / "kept"), "kept");
    // The images were stored in the project before the root was deleted.
    EXPECT_EQ(ReadWholeFile(Project / "2/Pump.bin"), kPump);
}

TEST_F(TLocalBuildTest, AFailedBuildSaysSoOnceBeforeTheTotals) {
    struct TCase {
        const char* Name;
        // Gets the build by reference, since some cases change its make or use its root, while
        // others change the environment or the stream file.
        std::function<void(TLocalBuild&)> Spoil;
        int32_t Errors;  // the root's refusal names the root first
    };
    // The cut stream keeps 9 bytes: the count, the 4 bytes of the head and 4 of the 16 bytes of
    // data. The taken root is a plain file at its path, so that build fails before make is
    // started.
    const TCase cases[] = {
        {"make leaves no stream", [](TLocalBuild&) { setenv("STUB_MAKE_STREAM", "", 1); }, 1},
        {"make leaves a cut stream",
         [this](TLocalBuild&) { WriteWholeFile(StreamPath, Stream({{1, kBoiler}}).substr(0, 9)); },
         1},
        {"make is missing", [](TLocalBuild& build) { build.Make += "-missing"; }, 1},
        {"the root is taken", [](TLocalBuild& build) { WriteWholeFile(build.Root, ""); }, 2},
    };
    for (const TCase& c : cases) {
        TLocalBuild build = Build("", true);
        // Variable and file are set again in each round because the cases before may have spoiled
        // them; otherwise a later case could fail for an earlier reason.
        setenv("STUB_MAKE_STREAM", StreamPath.c_str(), 1);
        WriteWholeFile(StreamPath, Stream({{1, kBoiler}}));
        c.Spoil(build);
        Messages.Clear();
        EXPECT_FALSE(Compile(build)) << c.Name;
        AddCompileTotals(Messages);
        std::vector<std::string> lines = Lines(Messages);
        // The totals add two lines to the errors, which makes 3 for most cases and 4 for the taken
        // root. It also ensures that there are three lines to keep below.
        ASSERT_EQ(lines.size(), size_t(c.Errors) + 2) << c.Name;
        // Only the last three lines are compared, which drops the extra line about the root and
        // leaves the common failure line just ahead of the totals.
        lines.erase(lines.begin(), lines.end() - 3);
        EXPECT_EQ(lines, (std::vector<std::string>{"Error: Compilation failed",
                                                   "Compilation complete. Total " +
                                                       std::to_string(c.Errors) +
                                                       " error(s), 0 warning(s)",
                                                   "Compiler Version 1.2"}))
            << c.Name;
        EXPECT_FALSE(fs::exists(Project / "1")) << c.Name;
        // Clears away the plain file of the last case. It does nothing when the root is already
        // gone and throws on a folder with something in it, so a failed build that left its files
        // behind would show up here.
        fs::remove(build.Root);
    }
}

}  // namespace
