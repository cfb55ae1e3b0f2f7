/*
 * Runs the welkrid program from the staged folder as a child process and checks its exit code, its
 * streams and the file it writes. A table gives exact input and output bytes; the tests after it
 * cover missing arguments, unreadable input, an output that cannot be created, and one file used
 * as both input and output. The last test builds random sources and compares the program's result
 * with what sed and grep make of the same bytes. Each test works in a temporary folder of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/runprogram.h"

namespace {

std::string Welkrid() {
    return StagedProgramFolder() + "/welkrid";
}

struct TCopyCase {
    const char* Name;
    std::string Input;
    std::string Output;
};

// Without this a failing case would be printed from its members, with lines of 20000 characters
// among them.
void PrintTo(const TCopyCase& c, std::ostream* os) {
    *os << c.Name;
}

class WelkridCopyTest : public ::testing::TestWithParam<TCopyCase> {};

TEST_P(WelkridCopyTest, WritesTheKeptLinesWithCrLf) {
    const auto& c = GetParam();
    TTempFolder dir;
    WriteWholeFile(dir / "in.c", c.Input);
    auto run = RunProgram({Welkrid(), dir / "in.c", dir / "out.c"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Stderr, "");
    EXPECT_EQ(run.Stdout, "");
    EXPECT_EQ(ReadWholeFile(dir / "out.c"), c.Output);
}

const std::string kLong(20000, 'x');

// Blanks and carriage returns at the end of a line are cut before the line is matched: "
// X_VAR(a,IINTBLANK); \r" ends in "BLANK);" only after the cut, and is left out. A last line
// without a line feed is treated like the others and, if kept, gets CR LF; so "a\n  " yields two
// lines, the second one empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, WelkridCopyTest,
    ::testing::Values(
        TCopyCase{"blank_call_with_trailing_blanks", "a;\n  X_VAR(a,IINTBLANK); \r\nb;\n",
                  "a;\r\nb;\r\n"},
        TCopyCase{"comment_after_call_keeps_it", "x_VAR(a,bBLANK); // note\n",
                  "x_VAR(a,bBLANK); // note\r\n"},
        TCopyCase{"no_underscore_before_var", "VAR(x,yBLANK);\na_b VAR(x, BLANK);\n",
                  "VAR(x,yBLANK);\r\n"},
        TCopyCase{"last_line_without_end_kept", "int a;\nint b;", "int a;\r\nint b;\r\n"},
        TCopyCase{"last_line_without_end_left_out", "int a;\nx_VAR(a,bBLANK);", "int a;\r\n"},
        TCopyCase{"crlf_input", "a\r\nb\r\n", "a\r\nb\r\n"},
        TCopyCase{"trailing_blanks_cut", "a \t \r\n\tb\t\n", "a\r\n\tb\r\n"},
        TCopyCase{"blank_line_stays_empty", "a\n \t\nb\n", "a\r\n\r\nb\r\n"},
        TCopyCase{"empty_input", "", ""},
        TCopyCase{"only_blanks_without_end", "a\n  ", "a\r\n\r\n"},
        TCopyCase{"long_line_kept_whole", kLong + "\nend\n", kLong + "\r\nend\r\n"},
        TCopyCase{"long_line_left_out", kLong + "_VAR(a,bBLANK);\nend\n", "end\r\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Welkrid, MissingArgumentsFailWithOneLine) {
    TTempFolder dir;
    WriteWholeFile(dir / "in.c", "a\n");
    // The first run has no argument at all, the second lacks only the output path.
    for (const auto& args :
         {std::vector<std::string>{Welkrid()}, std::vector<std::string>{Welkrid(), dir / "in.c"}}) {
        auto run = RunProgram(args);
        EXPECT_NE(run.ExitCode, 0);
        EXPECT_NE(run.Stderr.find("welkrid"), std::string::npos);
        EXPECT_TRUE(IsOneLine(run.Stderr)) << run.Stderr;
    }
}

TEST(Welkrid, UnreadableInputFailsAndCreatesNoOutput) {
    TTempFolder dir;
    std::filesystem::create_directory(dir / "folder.c");
    // The first name does not exist, the second is a folder. On Linux a folder can be opened for
    // reading and fails only when read, so the output may not be created before a read has
    // succeeded.
    for (const char* input : {"missing.c", "folder.c"}) {
        auto run = RunProgram({Welkrid(), dir / input, dir / "out.c"});
        EXPECT_NE(run.ExitCode, 0);
        EXPECT_NE(run.Stderr.find(input), std::string::npos) << run.Stderr;
        EXPECT_TRUE(IsOneLine(run.Stderr)) << run.Stderr;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.c"));
    }
}

TEST(Welkrid, OutputThatCannotBeCreatedFailsAndKeepsTheInput) {
    TTempFolder dir;
    WriteWholeFile(dir / "in.c", "a\n");
    // The parent folder is absent, so out.c cannot be created there.
    auto run = RunProgram({Welkrid(), dir / "in.c", dir / "no-such-folder/out.c"});
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_NE(run.Stderr.find("out.c"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(dir / "in.c"), "a\n");
}

TEST(Welkrid, InputMayBeTheOutput) {
    TTempFolder dir;
    WriteWholeFile(dir / "x.c", "a;\nq_VAR(p,IINTBLANK);\nb;\n");
    auto run = RunProgram({Welkrid(), dir / "x.c", dir / "x.c"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(ReadWholeFile(dir / "x.c"), "a;\r\nb;\r\n");
    // The folder must hold x.c alone: a helper file left behind would make the count 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Random lines: half of them follow the blank call's skeleton with junk
// between its pieces and one random change (a piece dropped or moved, text
// after the end), the rest are random pieces. Blanks, carriage returns and
// bytes above 127 occur anywhere; some inputs end without a line feed, some
// lines are longer than any fixed line buffer.
std::string RandomSource(std::mt19937& rng) {
    static const char* const kJunk[] = {"_",   "VAR(", ",",    "BLANK);", "BLANK", ");", "VAR",
                                        "(",   "x",    "IINT", " ",       "\t",    "\r", "_VAR(",
                                        "a,b", "\xe9", ";",    "$smth$",  "\x7f"};
    static const char* const kSkeleton[] = {"_", "VAR(", ",", "BLANK);"};
    // Gives 0 to n - 1, so n must be at least 1.
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Joins 0 to most random pieces; the result may be empty.
    auto junk = [&](int most) {
        std::string text;
        for (int k = pick(most + 1); k > 0; --k) text += kJunk[pick(std::size(kJunk))];
        return text;
    };
    std::string text;
    for (int line = pick(41); line > 0; --line) {
        // About one line in 200 starts with 12000 extra characters.
        if (pick(200) == 0) text += std::string(12000, 'q');
        if (pick(2) == 0) {
            text += junk(12);
        } else {
            std::vector<std::string> pieces(std::begin(kSkeleton), std::end(kSkeleton));
            switch (pick(4)) {
                case 0:
                    pieces.erase(pieces.begin() + pick(4));
                    break;
                case 1:
                    // Both picks may give the same index, which leaves the skeleton in order.
                    std::swap(pieces[pick(4)], pieces[pick(4)]);
                    break;
                case 2:
                    pieces.push_back(junk(2));
                    break;
                default:
                    break;
            }
            // Junk goes in front of each piece and can itself supply a dropped one, so whether a
            // line is a blank call is decided by the tools, not here.
            for (const auto& piece : pieces) text += junk(2) + piece;
            if (pick(3) == 0) text += pick(2) ? " \t" : "\r";
        }
        text += '\n';
    }
    // Removes the last line feed in about a third of the sources.
    if (!text.empty() && pick(3) == 0) text.pop_back();
    return text;
}

std::string CrLfToLf(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a carriage return directly before a line feed is dropped: "\r\r\n" becomes "\r\n".
        // Any other one stays and shows up as a difference in the comparison.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

// sed cuts the trailing blanks, grep drops the blank calls: the same
// filtering by independent tools.
TEST(Welkrid, AgreesWithSedAndGrepOnGeneratedSources) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(20240607);
    TTempFolder dir;
    std::size_t linesIn = 0, linesKept = 0;
    for (int round = 0; round < 60; ++round) {
        std::string source = RandomSource(rng);
        WriteWholeFile(dir / "in.c", source);
        auto ours = RunProgram({Welkrid(), dir / "in.c", dir / "out.c"});
        ASSERT_EQ(ours.ExitCode, 0) << ours.Stderr;
        auto trimmed = RunProgram({"/usr/bin/sed", "-e", "s/[ \\t\\r]*$//", dir / "in.c"});
        ASSERT_EQ(trimmed.ExitCode, 0) << trimmed.Stderr;
        WriteWholeFile(dir / "trimmed.c", trimmed.Stdout);
        // -a makes grep treat bytes above 127 as text, and -v keeps the lines that do not match.
        // The $ works because sed has already cut the trailing blanks.
        auto kept = RunProgram(
            {"/usr/bin/grep", "-a", "-v", "-E", "_.*VAR\\(.*,.*BLANK\\);$", dir / "trimmed.c"});
        // grep exits with 1 when it selects no line, which is a valid result here; 2 or more means
        // an error.
        ASSERT_LE(kept.ExitCode, 1) << kept.Stderr;
        std::string expected = kept.Stdout;
        EXPECT_EQ(CrLfToLf(ReadWholeFile(dir / "out.c")), expected) << "round " << round;
        linesIn += std::count(source.begin(), source.end(), '\n');
        linesKept += std::count(expected.begin(), expected.end(), '\n');
    }
    // The inputs must hold both kinds of line for the comparison to mean anything.
    EXPECT_GT(linesKept, linesIn / 10);
    EXPECT_LT(linesKept, linesIn - linesIn / 10);
}

}  // namespace
