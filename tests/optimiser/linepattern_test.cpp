#include "optimiser/linepattern.h"

#include <gtest/gtest.h>

#include "optimiser/sourcecopy.h"
#include "tests/support/testname.h"

namespace {

struct TMatchCase {
    const char* Pattern;
    const char* Line;
    bool Matches;
};

void PrintTo(const TMatchCase& c, std::ostream* os) {
    *os << c.Pattern << " / " << c.Line;
}

class LinePatternTest : public ::testing::TestWithParam<TMatchCase> {};

TEST_P(LinePatternTest, MatchesAsTheWildcardRulesSay) {
    const auto& c = GetParam();
    EXPECT_EQ(matchLinePattern(c.Line, c.Pattern), c.Matches)
        << "pattern \"" << c.Pattern << "\" line \"" << c.Line << "\"";
}

// The pattern the optimiser leaves lines out by.
const char* const kBlank = kBlankCallPattern.data();

INSTANTIATE_TEST_SUITE_P(
    Cases, LinePatternTest,
    ::testing::Values(
        // The blank-call pattern of the optimiser.
        TMatchCase{kBlank, "X_VAR(a,IINTBLANK);", true},
        TMatchCase{kBlank, "  _VAR(,BLANK);", true}, TMatchCase{kBlank, "a_b VAR(x, BLANK);", true},
        TMatchCase{kBlank, "VAR(x,yBLANK);", false},
        TMatchCase{kBlank, "x_VAR(a,bBLANK); // note", false},
        TMatchCase{kBlank, "_VAR(a,bBLANK);BLANK);", true},
        TMatchCase{kBlank, "_VAR(aBLANK);,b", false}, TMatchCase{kBlank, "_,VAR(aBLANK);", false},
        TMatchCase{kBlank, "_VAR(a,BLANK)", false}, TMatchCase{kBlank, "VAR(_x,BLANK);", false},
        TMatchCase{kBlank, "", false},
        // Without wildcard only the same text matches.
        TMatchCase{"abc", "abc", true}, TMatchCase{"abc", "xabc", false},
        TMatchCase{"abc", "", false},
        // A leading wildcard takes one character; the first piece is not anchored.
        TMatchCase{"$smth$abc", "abc", false}, TMatchCase{"$smth$abc", "xabc", true},
        TMatchCase{"a$smth$c", "xxabc", true},
        // A trailing wildcard takes the rest of the line.
        TMatchCase{"abc$smth$", "abc", true}, TMatchCase{"abc$smth$", "zabcdef", true},
        // Wildcards side by side need a character between their neighbours.
        TMatchCase{"a$smth$$smth$b", "ab", false}, TMatchCase{"a$smth$$smth$b", "axb", true},
        // The last piece may not start before the end of the one before it.
        TMatchCase{"ab$smth$ba", "aba", false}, TMatchCase{"ab$smth$ba", "abba", true}),
    [](const auto& info) {
        const TMatchCase& c = info.param;
        const std::string pattern = c.Pattern == kBlank ? "blank_call" : TestName(c.Pattern);
        return pattern + "_on_" + TestName(c.Line);
    });

struct TSplitCase {
    const char* Text;
    const char* Separator;
    std::vector<std::optional<std::string>> Pieces;
};

TEST(SplitAtSeparator, CutsLeftToRightAndHoldsEmptyPiecesAsNone) {
    const TSplitCase cases[] = {
        {"a,b,,c", ",", {"a", "b", std::nullopt, "c"}},
        {",", ",", {std::nullopt, std::nullopt}},
        {"abc", ",", {}},
        {"", ",", {}},
        {"aaa", "aa", {std::nullopt, "a"}},
        {"x$smth$y", "$smth$", {"x", "y"}},
        {"abc", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitAtSeparator(c.Text, c.Separator), c.Pieces)
            << "text \"" << c.Text << "\" separator \"" << c.Separator << "\"";
    }
}

}  // namespace
