// The real engine over pipes: every request form, every refusal, and how the
// engine starts and ends.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sim/simprocess.h"
#include "tests/support/runprogram.h"

namespace {

// Runs the engine as a child process, writes requests to its input and compares what comes back as
// exact text. The exchange rows send one request at a time and read its reply before the next, so
// state set by one request is seen by the later ones of the same row. The single tests cover what
// a table cannot show: values in a cycle's document, broken and split input, and the ways the
// engine ends. The two failure suites start it with unusable arguments or libraries and check exit
// code, stderr and stdout. A test that waits for the exit first closes the input or sends a
// signal, because that is what ends an engine that is serving.
std::string SampleExport() {
    return (SourceDir() / "data" / "samples" / "simulation.xml").string();
}

// The whole reply to an accepted SET or SETPAR, line end included. The reply to a GET has its
// value between the token and the line end, as in "<<SUC;0.5\n", so it never equals this text.
const char kSuccess[] = "<<SUC;\n";
const char kFailure[] = "<<FLR;\n";

// One conversation with one engine. Requests and Replies are paired by index and the test does not
// check their lengths, so a request added without its reply would read past the end of Replies.
struct TExchangeRow {
    const char* Name;
    std::vector<std::string> Requests;
    std::vector<std::string> Replies;  // "<<SUC;<A>" stands for a cycle document
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// row type. Without it a parameter would be printed as raw bytes.
void PrintTo(const TExchangeRow& row, std::ostream* os) {
    *os << row.Name;
}

// Identities in the sample export.
constexpr long kSetAn = 3, kSetAnIn = 4, kPid = 25, kPidX = 26, kPidK = 29, kButton = 54,
               kButtonIn = 55, kDevice = 2, kDeviceAi = 85, kDeviceDo = 77, kDaily = 47,
               kDailyTo = 49, kSetDate = 57, kSetDateIn = 58, kSetInt = 60, kSetIntIn = 61,
               kProgram = 6, kProgramValue1 = 8, kClock = 44, kClockNow = 45;

// Each row gets an engine of its own, so rows do not depend on their order. Rows with refusals
// mostly end in a GET, which proves that the refused requests left the value alone: InvalidTime
// sets 1200, has five times refused and still reads 1200. Replies also pin the output form: a time
// set as "930" reads back as "0930", and "0,25" as "0.25".
const TExchangeRow kExchanges[] = {
    {"GetCycleAtStart", {GetRequest("CYCLE")}, {"<<SUC;1\n"}},
    {"SetCycle", {SetRequest("CYCLE", "0.5"), GetRequest("CYCLE")}, {kSuccess, "<<SUC;0.5\n"}},
    {"SetCycleWithComma",
     {SetRequest("CYCLE", "0,25"), GetRequest("CYCLE")},
     {kSuccess, "<<SUC;0.25\n"}},
    // Read back as set, not as the float's nine digits (0.699999988).
    {"CycleReadsBackAsSet",
     {SetRequest("CYCLE", "0.7"), GetRequest("CYCLE"), SetRequest("CYCLE", "0,9"),
      GetRequest("CYCLE"), SetRequest("CYCLE", "1.3"), GetRequest("CYCLE"),
      SetRequest("CYCLE", "0.35"), GetRequest("CYCLE"), SetRequest("CYCLE", "1.9"),
      GetRequest("CYCLE"), SetRequest("CYCLE", "0.001"), GetRequest("CYCLE")},
     {kSuccess, "<<SUC;0.7\n", kSuccess, "<<SUC;0.9\n", kSuccess, "<<SUC;1.3\n", kSuccess,
      "<<SUC;0.35\n", kSuccess, "<<SUC;1.9\n", kSuccess, "<<SUC;0.001\n"}},
    {"CycleNotAboveZero",
     {SetRequest("CYCLE", "0"), SetRequest("CYCLE", "-1"), SetRequest("CYCLE", "x"),
      GetRequest("CYCLE")},
     {kFailure, kFailure, kFailure, "<<SUC;1\n"}},
    {"SetTime",
     {SetRequest("SIMUTIME", "2359"), GetRequest("SIMUTIME"), SetRequest("SIMUTIME", "930"),
      GetRequest("SIMUTIME")},
     {kSuccess, "<<SUC;2359\n", kSuccess, "<<SUC;0930\n"}},
    {"InvalidTime",
     {SetRequest("SIMUTIME", "1200"), SetRequest("SIMUTIME", "2400"),
      SetRequest("SIMUTIME", "1260"), SetRequest("SIMUTIME", "12:30"),
      SetRequest("SIMUTIME", "12300"), SetRequest("SIMUTIME", ""), GetRequest("SIMUTIME")},
     {kSuccess, kFailure, kFailure, kFailure, kFailure, kFailure, "<<SUC;1200\n"}},
    {"SetDate",
     {SetRequest("SIMUDATE", "3112"), GetRequest("SIMUDATE"), SetRequest("SIMUDATE", "511"),
      GetRequest("SIMUDATE")},
     {kSuccess, "<<SUC;3112\n", kSuccess, "<<SUC;0511\n"}},
    {"InvalidDate",
     {SetRequest("SIMUDATE", "0101"), SetRequest("SIMUDATE", "2902"),
      SetRequest("SIMUDATE", "3104"), SetRequest("SIMUDATE", "0013"),
      SetRequest("SIMUDATE", "0001"), SetRequest("SIMUDATE", "0012"), GetRequest("SIMUDATE")},
     {kSuccess, kFailure, kFailure, kFailure, kFailure, kFailure, "<<SUC;0101\n"}},
    {"Weekday",
     {SetRequest("WEEKDAY", "6"), GetRequest("WEEKDAY"), SetRequest("WEEKDAY", "7"),
      SetRequest("WEEKDAY", "-1"), SetRequest("WEEKDAY", "06"), GetRequest("WEEKDAY")},
     {kSuccess, "<<SUC;6\n", kFailure, kFailure, kFailure, "<<SUC;6\n"}},
    {"UnknownVariable",
     {SetRequest("CLOCK", "1"), GetRequest("CLOCK"), GetRequest("cycle")},
     {kFailure, kFailure, kFailure}},
    {"UnknownCommand",
     {"<<COM;STEP<<DAT;", "<<COM;cycle<<DAT;", "<<COM;<<DAT;"},
     {kFailure, kFailure, kFailure}},
    {"WrongCount",
     {"<<COM;GET<<CNT;2<<ARG;CYCLE<<DAT;", "<<COM;GET<<ARG;CYCLE<<DAT;",
      "<<COM;SET<<CNT;1<<ARG;CYCLE<<DAT;", "<<COM;CYCLE<<CNT;1<<ARG;1<<DAT;",
      "<<COM;GET<<CNT;x<<ARG;CYCLE<<DAT;", "<<COM;GET<<CNT;1<<ARG;CYCLE<<ARG;CYCLE<<DAT;",
      "<<COM;CYCLE<<CNT;0<<DAT;"},
     {kFailure, kFailure, kFailure, kFailure, kFailure, kFailure, "<<SUC;<A>"}},
    {"UnknownToken",
     {"<<COM;GET<<CNT;1<<XYZ;CYCLE<<DAT;", "<<COM;GET<<CNT;1<<SUC;CYCLE<<DAT;",
      GetRequest("CYCLE")},
     {kFailure, kFailure, "<<SUC;1\n"}},
    {"Cycle", {CycleRequest(), CycleRequest()}, {"<<SUC;<A>", "<<SUC;<A>"}},
    {"SetParOfEachType",
     {SetParRequest(kSetAn, kSetAnIn, "3,5"), SetParRequest(kPid, kPidK, "1.25"),
      SetParRequest(kButton, kButtonIn, "1"), SetParRequest(kButton, kButtonIn, "TRUE"),
      SetParRequest(kButton, kButtonIn, "false"), SetParRequest(kDaily, kDailyTo, "0745"),
      SetParRequest(kSetDate, kSetDateIn, "0102"), SetParRequest(kSetInt, kSetIntIn, "-12"),
      SetParRequest(kProgram, kProgramValue1, "42"), SetParRequest(kDevice, kDeviceAi, "3"),
      SetParRequest(kClock, kClockNow, "1015")},
     {kSuccess, kSuccess, kSuccess, kSuccess, kSuccess, kSuccess, kSuccess, kSuccess, kSuccess,
      kSuccess, kSuccess}},
    {"SetParRefused",
     {SetParRequest(kSetAn, 999, "1"), SetParRequest(999, kSetAnIn, "1"),
      SetParRequest(kPid, kSetAnIn, "1"), SetParRequest(kSetAn, kSetAnIn, "warm"),
      SetParRequest(kButton, kButtonIn, "2"), SetParRequest(kDaily, kDailyTo, "2460"),
      SetParRequest(kSetInt, kSetIntIn, "1.5"), SetParRequest(kPid, kPidX, "1"),
      SetParRequest(kDevice, kDeviceDo, "1"), "<<COM;SETPAR<<CNT;2<<ARG;3<<ARG;4<<DAT;"},
     {kFailure, kFailure, kFailure, kFailure, kFailure, kFailure, kFailure, kFailure, kFailure,
      kFailure}},
};

class TExchangeTest : public ::testing::TestWithParam<TExchangeRow> {};

// Send and read alternate, so a missing or additional reply shows up at the request where the
// replies go out of step.
TEST_P(TExchangeTest, RepliesInTurn) {
    const TExchangeRow& row = GetParam();
    TSimProcess sim({SampleExport()});
    ASSERT_TRUE(sim.Started());
    for (std::size_t i = 0; i < row.Requests.size(); ++i) {
        ASSERT_TRUE(sim.Send(row.Requests[i]));
        std::string reply = sim.ReadReply();
        const std::string& expected = row.Replies[i];
        // A cycle's document is checked at its two ends, not in full. The second check takes the
        // first "</A>" with a line end behind it and wants it to be the last 5 characters of the
        // reply, so a line end after an earlier closing tag fails as well.
        if (expected == "<<SUC;<A>") {
            EXPECT_EQ(reply.rfind(expected, 0), 0u) << "request " << i << ": " << reply;
            EXPECT_EQ(reply.size() - reply.find("</A>\n"), 5u) << "request " << i;
        } else {
            EXPECT_EQ(reply, expected) << "request " << i << ": " << row.Requests[i];
        }
    }
    // With the input closed the engine must end by itself with 0, and Rest shows that no reply was
    // left over after the last expected one.
    sim.CloseInput();
    EXPECT_EQ(sim.Wait(), 0);
    EXPECT_EQ(sim.Rest(), "");
}

// Names the tests after their rows instead of by number. GoogleTest requires these names to be
// unique in the suite and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Requests, TExchangeTest, ::testing::ValuesIn(kExchanges),
                         [](const auto& info) { return std::string(info.param.Name); });

// A refused SETPAR changes nothing; an accepted one shows in the next
// document with the engine's own value form.
TEST(ProtocolTest, SetParShowsInTheDocument) {
    TSimProcess sim({SampleExport()});
    // The parameter takes a number, so this text is refused. The failure reply alone does not
    // prove that the old value survived; the 21.5 in the document below does.
    sim.Send(SetParRequest(kSetAn, kSetAnIn, "oops"));
    EXPECT_EQ(sim.ReadReply(), kFailure);
    sim.Send(SetParRequest(kSetDate, kSetDateIn, "0102"));
    EXPECT_EQ(sim.ReadReply(), kSuccess);
    sim.Send(SetParRequest(kDevice, kDeviceAi, "-2,75"));
    EXPECT_EQ(sim.ReadReply(), kSuccess);
    sim.Send(CycleRequest());
    std::string document = sim.ReadReply();
    EXPECT_EQ(ValueIn(document, kSetAnIn), "21.5");
    EXPECT_EQ(ValueIn(document, kSetDateIn), "0102");
    // The value was set on the input and is looked up here under another identity, which shows
    // that the cycle computed with it and did not just write it back.
    EXPECT_EQ(ValueIn(document, 59), "0102");  // the block copied it
    // A decimal comma is accepted on input, but the document writes a point.
    EXPECT_EQ(ValueIn(document, kDeviceAi), "-2.75");
}

// A document writes each float in the fewest digits that read back as the
// same float, with an exponent only where %.9g wrote one.
TEST(ProtocolTest, DocumentFloatsAreShortest) {
    // Set is the text sent and Shown the text expected in the next document. 123456789 has no
    // exact float: neighbours are 8 apart there and the nearest is 123456792. The digits
    // 1.2345679e+08 would read back as the same float, but %.9g writes no exponent for this size,
    // so all nine digits stay. 1e10 has too many digits for %.9g and keeps its exponent.
    const struct {
        const char* Set;
        const char* Shown;
    } rows[] = {{"0.7", "0.7"},         {"1.9", "1.9"},       {"-0.35", "-0.35"},
                {"0.0001", "0.0001"},   {"0.00001", "1e-05"}, {"100000", "100000"},
                {"1234567", "1234567"}, {"123456789", "123456792"},
                {"1e10", "1e+10"},      {"0", "0"}};
    // One engine serves all rows, since each SETPAR overwrites the value of the row before it.
    TSimProcess sim({SampleExport()});
    for (const auto& row : rows) {
        sim.Send(SetParRequest(kSetAn, kSetAnIn, row.Set));
        EXPECT_EQ(sim.ReadReply(), kSuccess) << row.Set;
        sim.Send(CycleRequest());
        EXPECT_EQ(ValueIn(sim.ReadReply(), kSetAnIn), row.Shown) << row.Set;
    }
}

// Text before "<<COM;" (a line end, a prompt, half a token) is passed over,
// and a request that starts anew drops the broken one without a reply.
TEST(ProtocolTest, SkipsTextBeforeARequest) {
    TSimProcess sim({SampleExport()});
    // The GET breaks off after its count when the SET starts, and is dropped. The half tokens in
    // front end in "<" or "<<COM", so the reader has to find a new "<<COM;" right behind a failed
    // one. The ">" and line end between the two whole requests are passed over too.
    sim.Send("\r\nhello <<CO<<<COM<<COM;GET<<CNT;1" + SetRequest("WEEKDAY", "3") + ">\n" +
             GetRequest("WEEKDAY"));
    EXPECT_EQ(sim.ReadReply(), kSuccess);
    EXPECT_EQ(sim.ReadReply(), "<<SUC;3\n");
    // Two replies are due for the three requests begun; the silence shows that the dropped GET is
    // not answered late.
    EXPECT_TRUE(sim.Quiet(50));
}

// A broken token fails its request, and a request hidden behind it is still
// found.
TEST(ProtocolTest, FindsARequestBehindABrokenToken) {
    TSimProcess sim({SampleExport()});
    // After GET come three "<": the first two do not begin a token, which fails the GET, yet the
    // second and third begin the "<<COM;" of the SET. A reader that threw away both characters of
    // the failed token would lose the SET, and the last GET would not read 4. Unlike a request cut
    // off by a whole "<<COM;", this one does get a failure reply.
    sim.Send("<<COM;GET<<<COM;SET<<CNT;2<<ARG;WEEKDAY<<ARG;4<<DAT;" + GetRequest("WEEKDAY"));
    EXPECT_EQ(sim.ReadReply(), kFailure);
    EXPECT_EQ(sim.ReadReply(), kSuccess);
    EXPECT_EQ(sim.ReadReply(), "<<SUC;4\n");
}

// A request arriving in pieces is answered when "<<DAT;" is complete, not
// before, and not only when more input comes.
TEST(ProtocolTest, AnswersSplitWritesAtTheEnd) {
    TSimProcess sim({SampleExport()});
    std::string request = SetRequest("SIMUTIME", "1745") + GetRequest("SIMUTIME");
    // Stops one character before the one in front of the first line end. That held-back character
    // is sent alone below and has to bring the reply by itself.
    std::string first = request.substr(0, request.find('\n') - 1);
    // Pieces of three characters cut "<<COM;" in half, so the reader must keep part of a token
    // from one read to the next. The last piece may be shorter, as substr stops at the end of the
    // text.
    for (std::size_t at = 0; at < first.size(); at += 3) {
        sim.Send(first.substr(at, 3));
        EXPECT_TRUE(sim.Quiet(2)) << "replied after " << at + 3 << " bytes";
    }
    sim.Send(request.substr(first.size(), 1));
    EXPECT_EQ(sim.ReadReply(), kSuccess);
    // Starts with the line end that follows the first request, which must not count as part of the
    // next one.
    std::string second = request.substr(first.size() + 1);
    for (char c : second.substr(0, second.size() - 1)) sim.Send(std::string(1, c));
    EXPECT_TRUE(sim.Quiet(20));
    sim.Send(second.substr(second.size() - 1));
    EXPECT_EQ(sim.ReadReply(), "<<SUC;1745\n");
}

TEST(ProtocolTest, EndOfInputEndsQuietly) {
    TSimProcess sim({SampleExport()});
    sim.Send(CycleRequest());
    // Takes the cycle's document off the pipe, so that Rest below sees just what the unfinished
    // request might cause.
    sim.ReadReply();
    // Cut inside an argument. End of input here is a normal end: no failure reply, nothing on
    // stderr and exit code 0.
    sim.Send("<<COM;GET<<CNT;1<<ARG;CY");
    sim.CloseInput();
    EXPECT_EQ(sim.Wait(), 0);
    EXPECT_EQ(sim.Rest(), "");
    EXPECT_EQ(sim.Stderr(), "");
}

TEST(ProtocolTest, TerminationEndsWithZero) {
    TSimProcess sim({SampleExport()});
    // The answered request proves that the engine has finished starting and is serving before the
    // signal arrives; a signal sent during the start would test something else.
    sim.Send(GetRequest("CYCLE"));
    EXPECT_EQ(sim.ReadReply(), "<<SUC;1\n");
    // The input stays open, so it is the signal that ends the engine. The default action of
    // SIGTERM would kill the process instead of letting it exit with 0.
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.Wait(), 0);
}

// The language file that the launcher passes on is accepted and not needed.
TEST(ProtocolTest, TakesALanguageFile) {
    // The path does not exist, so the start would fail if the engine insisted on reading the file.
    // Just the beginning of the reply is compared because the weekday itself does not matter here.
    TSimProcess sim({SampleExport(), "/nonexistent/lang-en.xml"});
    sim.Send(GetRequest("WEEKDAY"));
    EXPECT_EQ(sim.ReadReply().rfind("<<SUC;", 0), 0u);
}

struct TStartRow {
    const char* Name;
    std::vector<std::string> Args;  // "@" stands for the sample export
    // Looked for as a part of the line on stderr, so a row can pin the whole message or just the
    // name or number that helps the user.
    const char* Named;               // what the one line must name
};

void PrintTo(const TStartRow& row, std::ostream* os) {
    *os << row.Name;
}

class TStartFailureTest : public ::testing::TestWithParam<TStartRow> {};

// Writes all the broken exports for each row, though a row uses at most one, so a new row can pick
// any of them by name.
TEST_P(TStartFailureTest, OneLineAndExitOne) {
    const TStartRow& row = GetParam();
    TTempFolder folder;
    WriteWholeFile(folder / "garbage.xml", "<?xml version='1.0' ?>\n<A><I>1</I><P>");
    WriteWholeFile(folder / "root.xml", "<?xml version='1.0' ?>\n<r><I>1</I></r>");
    WriteWholeFile(folder / "cut.xml", "<A>\n<I>1</I</A>");
    WriteWholeFile(folder / "noid.xml", "<A><F>MAIN</F><A><F>FILTER</F></A></A>");
    WriteWholeFile(folder / "twice.xml", "<A><I>1</I><A><I>1</I></A></A>");
    WriteWholeFile(folder / "source.xml",
                   "<A><I>1</I><P><I>2</I><N>X</N><P>77</P><B>1</B></P></A>");
    // Parameter 2 exists, but it lies in block 1 while the link names block 3. This differs from
    // source.xml, where parameter 77 exists nowhere.
    WriteWholeFile(folder / "wrongblock.xml",
                   "<A><I>1</I><P><I>2</I><N>X</N></P><A><I>3</I><P><I>4</I><N>Y</N><P>2</P><B>3</"
                   "B></P></A></A>");
    std::vector<std::string> args;
    // "@" becomes the sample, an absolute path stays as it is, and any other name is placed in the
    // temporary folder. "missing.xml" is never written there, which makes it the missing file.
    for (const std::string& a : row.Args)
        args.push_back(a == "@" ? SampleExport() : a[0] == '/' ? a : folder / a);
    TSimProcess sim(args);
    // If the engine started in spite of the bad arguments, the end of input would let it exit with
    // 0, so the test would fail on the exit code and not hang in Wait.
    sim.CloseInput();
    EXPECT_EQ(sim.Wait(), 1);
    EXPECT_TRUE(IsOneLine(sim.Stderr())) << sim.Stderr();
    EXPECT_NE(sim.Stderr().find(row.Named), std::string::npos) << sim.Stderr();
    EXPECT_EQ(sim.Rest(), "");
}

const TStartRow kStartFailures[] = {
    {"NoArgument", {}, "usage"},
    {"TooMany", {"@", "lang.xml", "more"}, "usage"},
    {"MissingExport", {"missing.xml"}, "missing.xml"},
    {"NotAnExport", {"garbage.xml"},
     "garbage.xml: not a complete XML document: it ends early: <P> of line 2 is not closed"},
    {"CutTag", {"cut.xml"}, "cut.xml:2:8: not a complete XML document: \"<\" inside a tag"},
    {"RootNotABlock", {"root.xml"}, "no block"},
    {"BlockWithoutIdentity", {"noid.xml"}, "identity"},
    {"IdentityTwice", {"twice.xml"}, "1 is used twice"},
    {"UnknownSource", {"source.xml"}, "77"},
    {"SourceOfAnotherBlock", {"wrongblock.xml"}, "source 2 of block 3"},
};

INSTANTIATE_TEST_SUITE_P(Start, TStartFailureTest, ::testing::ValuesIn(kStartFailures),
                         [](const auto& info) { return std::string(info.param.Name); });

// The engine beside copies of the libraries: one missing, or one that lacks
// the block exports (another library under its name).
struct TLibraryRow {
    const char* Name;
    // Empty when nothing is left out, since an empty text equals none of the library names; the
    // same holds for Swapped.
    const char* Missing;  // left out
    const char* Swapped;  // replaced by brantol.so
    const char* Named;
};

class TLibraryFailureTest : public ::testing::TestWithParam<TLibraryRow> {};

// Copies the program and its libraries into a temporary folder and runs that copy, so the staged
// files stay untouched for other tests.
TEST_P(TLibraryFailureTest, OneLineAndExitOne) {
    const TLibraryRow& row = GetParam();
    TTempFolder folder;
    namespace fs = std::filesystem;
    fs::path staged = StageDir() / "Simulator";
    fs::copy_file(staged / "sim", folder / "sim");
    for (const char* library : {"mopleth.so", "quivane.so", "brantol.so"}) {
        // Comparing through std::string compares the text; two plain char pointers would compare
        // addresses.
        if (std::string(library) == row.Missing) continue;
        // The swapped library keeps the expected file name but has the contents of brantol.so. It
        // can therefore be found and loaded, and the failure comes later, when the block's
        // function is looked up.
        fs::copy_file(std::string(library) == row.Swapped ? staged / "brantol.so" : staged / library,
                      folder / library);
    }
    // The second argument runs the copied program instead of the default one. The sample export is
    // good, so the libraries are the one reason left for the start to fail.
    TSimProcess sim({SampleExport()}, folder / "sim");
    sim.CloseInput();
    EXPECT_EQ(sim.Wait(), 1);
    EXPECT_TRUE(IsOneLine(sim.Stderr())) << sim.Stderr();
    EXPECT_NE(sim.Stderr().find(row.Named), std::string::npos) << sim.Stderr();
    EXPECT_EQ(sim.Rest(), "");
}

// The first two rows expect the missing file's name. The last expects the library together with
// the function it lacks, because the file itself is present.
const TLibraryRow kLibraryFailures[] = {
    {"MissingQuivane", "quivane.so", "", "quivane.so"},
    {"MissingBrantol", "brantol.so", "", "brantol.so"},
    {"MopleThWithoutBlocks", "", "mopleth.so", "mopleth.so does not export _FILTER_SIM"},
};

INSTANTIATE_TEST_SUITE_P(Libraries, TLibraryFailureTest, ::testing::ValuesIn(kLibraryFailures),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
