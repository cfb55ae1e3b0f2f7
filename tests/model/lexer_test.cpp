/*
 * Feeds short texts to the word, quoted string, number and count readers and to the whole
 * description parser, and checks what is accepted, what comes out and where the buffer stops. A
 * table row becomes a TMembuf, passes through one reader, and the result is compared with the
 * row's expected values. Two later tests go the other way: EscapeWord or WriteKeyValue produces
 * the text, and reading it must give the original value. Each case builds its own buffer or
 * TLibFunction, so the order of the rows does not matter.
 */
#include "model/lexer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "model/libfunction.h"
#include "model/valuetext.h"

namespace {

// Picks the reader in TokenTest's switch. A new value needs a case there: without one, read stays
// false and a row that expects a failure would pass with no reader called.
enum TToken { Word, Quoted, Number };

struct TTokenCase {
    const char* Name;
    TToken Kind;
    std::string Input;
    bool Read;
    std::string Text;   // the token when read
    char Next;          // the character the buffer stands on afterwards
};

class TokenTest : public testing::TestWithParam<TTokenCase> {};

TEST_P(TokenTest, ReadsAndStopsWhereItShould) {
    const TTokenCase& row = GetParam();
    TMembuf buf(row.Input);
    // A failed read must leave the output argument as it was. For "\"abc" the reader meets three
    // good characters before the text ends, and this marker shows whether any of them leaked out.
    std::string text = "untouched";
    bool read = false;
    switch (row.Kind) {
        case Word: read = ReadWord(buf, text); break;
        case Quoted: read = ReadQuotedString(buf, text); break;
        case Number: read = ReadNumberText(buf, text); break;
    }
    EXPECT_EQ(read, row.Read);
    EXPECT_EQ(text, row.Read ? row.Text : "untouched");
    // The stopping place is checked only after a successful read; failing rows carry a 0 in Next
    // that is not compared.
    if (row.Read) {
        EXPECT_EQ(buf.Peek(), row.Next);
    }
    // Nothing ever stands beyond the text plus the one NUL behind it.
    EXPECT_LE(buf.GetPosition(), buf.GetSize() + 1);
}

// The two lengths straddle the limit for words and quoted strings alike: 255 characters are read,
// 256 are refused. Both must stay defined above kTokens, which copies them while it is being
// initialised.
const std::string k255(255, 'w');
const std::string k256(256, 'w');

// A point may open a word but ends it later on, so ".5x.y" gives ".5x" and stops on the second
// point. An escaped NUL cuts the text but not the reading: "ab\0cd e" yields "ab", yet the buffer
// stands on the blank after "cd". Words and quoted strings leave a following blank unread, while
// "5. ;" already stands on the semicolon. In a number the point is dropped before a blank or the
// end of the text, but "5.;" fails.
const TTokenCase kTokens[] = {
    {"WordToBlank", Word, "  abc def", true, "abc", ' '},
    {"WordToDelimiter", Word, "abc;", true, "abc", ';'},
    {"WordEndsTheText", Word, "abc", true, "abc", '\0'},
    {"WordMayStartWithPoint", Word, ".5x.y", true, ".5x", '.'},
    {"WordNotFromDelimiter", Word, "=x", false, "", 0},
    {"WordNotAtEnd", Word, " \t\r\n", false, "", 0},
    {"WordEscapedBlank", Word, "a\\ b\\;c d", true, "a b;c", ' '},
    {"WordEscapeLetter", Word, "a\\tb", true, "a\tb", '\0'},
    {"WordNulEndsText", Word, "ab\\0cd e", true, "ab", ' '},
    {"WordBackslashLast", Word, "ab\\", true, "ab", '\0'},
    {"Word255", Word, k255 + ";", true, k255, ';'},
    {"Word256", Word, k256 + ";", false, "", 0},
    {"QuotedKeepsDelimiters", Quoted, " \"a;{b}\n=c\" ;", true, "a;{b}\n=c", ' '},
    {"QuotedEscapedQuote", Quoted, "\"say \\\"hi\\\"\";", true, "say \"hi\"", ';'},
    // Decoded left to right: the second backslash is escaped, the quote ends it.
    {"QuotedBackslashLast", Quoted, "\"fn\\\\\";X = \"y\";", true, "fn\\", ';'},
    {"QuotedNoOctal", Quoted, "\"\\01\";", true, "", ';'},  // NUL, then an ordinary "1"
    {"QuotedUnclosed", Quoted, "\"abc", false, "", 0},
    {"QuotedBackslashAtEnd", Quoted, "\"abc\\", false, "", 0},
    {"QuotedNeedsQuote", Quoted, "abc", false, "", 0},
    {"Quoted255", Quoted, "\"" + k255 + "\"", true, k255, '\0'},
    {"Quoted256", Quoted, "\"" + k256 + "\"", false, "", 0},
    {"NumberPlain", Number, "12;", true, "12", ';'},
    {"NumberPointBlank", Number, "5. ;", true, "5", ';'},
    {"NumberFraction", Number, "5.25;", true, "5.25", ';'},
    {"NumberMinusBlank", Number, "- 7;", true, "-7", ';'},
    {"NumberPointSemicolon", Number, "5.;", false, "", 0},
    {"NumberPointLast", Number, "5.", true, "5", '\0'},
    {"NumberEmpty", Number, "  ", false, "", 0},
    {"NumberMinusOnly", Number, "-", false, "", 0},
};

// The row's Name becomes part of the test name, so it must be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Lexer, TokenTest, testing::ValuesIn(kTokens),
                         [](const auto& info) { return std::string(info.param.Name); });

// Each escape of a description reads as the C compiler reads the same
// escape in a literal.
TEST(Lexer, EscapesAsCReadsThem) {
    // Description doubles its backslashes so that the reader does the decoding, while in CLiteral
    // the compiler does it. For "x\0yz" the std::string constructor stops at the NUL and keeps
    // "x", which the reader has to match.
    const struct {
        const char* Description;
        std::string CLiteral;
    } rows[] = {
        {"\"\\a\\b\\f\\n\\r\\t\\v\"", "\a\b\f\n\r\t\v"},
        {"\"\\\\ \\' \\\" \\?\"", "\\ \' \" \?"},
        {"\"x\\0yz\"", std::string("x\0yz")},  // NUL ends the text, as it ends a C string
        {"\"\\q\\%\"", "q%"},                                   // others stand for themselves
    };
    for (const auto& row : rows) {
        TMembuf buf(row.Description);
        std::string text;
        ASSERT_TRUE(ReadQuotedString(buf, text)) << row.Description;
        EXPECT_EQ(text, row.CLiteral) << row.Description;
    }
}

struct TReadCase {
    const char* Name;
    std::string Text;
    bool Read;
};

class DescriptionRead : public testing::TestWithParam<TReadCase> {};

TEST_P(DescriptionRead, Outcome) {
    TLibFunction item;
    EXPECT_EQ(item.LoadFromText(GetParam().Text), GetParam().Read) << GetParam().Text;
}

// Unknown keys pass only with a quoted value. An unclosed TERMINAL fails at once, but an unclosed
// PARAMETER does not, which is why the rows with a bad DIM add a CAPTION record: that record turns
// the broken count into a visible failure.
const TReadCase kReads[] = {
    {"Empty", "", true},
    {"BlanksOnly", " \r\n\t ", true},
    {"LowerCaseNoBlanks", "level=device;", true},
    {"CaptionUnquoted", "CAPTION = word;", false},
    {"UnknownQuoted", "WHATEVER = \"x\";", true},
    {"UnknownNumber", "WHATEVER = 5;", false},
    {"UnknownWord", "WHATEVER = x;", false},
    {"MissingSemicolon", "CAPTION = \"x\"", false},
    {"MissingEquals", "CAPTION \"x\";", false},
    {"QuotedAcrossLines", "COMMENT = \"a;\n{b}\";", true},
    {"DimPointBlank", "ARRAY = A{ DIM = 5. ; }", true},
    {"BlockThenSemicolon", "TERMINAL = 0{ NAME = \"x\"; };", false},
    {"TerminalAnyName", "TERMINAL = anything{ NAME = \"x\"; }", true},
    {"TerminalUnclosed", "TERMINAL = 0{ NAME = \"x\";", false},
    {"ExtraListBadType", "EXTRALIST = _W{ TYPE = WORD; }", false},
    {"RenameEmpty", "EXTRALIST = _W{ RENAME = ; }", true},
    {"RenameWithFlag", "EXTRALIST = _W{ RENAME = TRUE; }", false},
    {"NameLength", "EXTRALIST = _W{ NAMELENGTH = 12; }", true},
    {"LevelUnknown", "LEVEL = FLOOR;", false},
    {"FlagUnknown", "LIST = MAYBE;", false},
    // A broken declaration does not fail by itself; the key behind it does.
    {"ParameterTextEnds", "PARAMETER = P{ TYPE = INT;", true},
    {"ParameterBadValueOnly", "PARAMETER = P{ TYPE = INT; VALUE = \"x\"; }", true},
    {"ParameterBadTypeThenKey", "PARAMETER = P{ TYPE = WORD; } CAPTION = \"c\";", false},
    {"CountTooLarge", "ARRAY = A{ DIM = 4294967296; } CAPTION = \"c\";", false},
    {"CountSigned", "ARRAY = A{ DIM = -1; } CAPTION = \"c\";", false},
    {"CountFraction", "ARRAY = A{ DIM = 1.5; } CAPTION = \"c\";", false},
    {"BackslashLastByte", "CAPTION = \"x\"; a\\", false},
    {"PointLastByte", "ARRAY = A{ DIM = 5.", true},
};

INSTANTIATE_TEST_SUITE_P(Lexer, DescriptionRead, testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.Name); });

// A count has to fit a non-negative int32_t, so 2147483647 is the last one accepted. "5. ;" counts
// as 5 because its point is dropped, whereas "5.0;" is a fraction and fails.
TEST(Lexer, CountLimits) {
    const struct {
        const char* Text;
        bool Read;
        int32_t Count;
    } rows[] = {
        {"2147483647;", true, 2147483647}, {"2147483648;", false, 0}, {"007 ;", true, 7},
        {"5. ;", true, 5},                 {"5.0;", false, 0},        {"x;", false, 0},
    };
    for (const auto& row : rows) {
        TMembuf buf(row.Text);
        // No row expects -1, so a read that reports success without storing a count is caught.
        int32_t count = -1;
        EXPECT_EQ(ReadCountValue(buf, count), row.Read) << row.Text;
        if (row.Read) {
            EXPECT_EQ(count, row.Count) << row.Text;
        }
    }
}

TEST(Lexer, WordsEscapedForWritingReadBack) {
    for (std::string name : {"plain", "with blank", "q\"uote's", "semi;colon{}=.,:", "back\\slash",
                             ".lead", "tab\tand\nline"}) {
        // The bare brace added here must end the word, while the braces inside "semi;colon{}=.,:"
        // must not. Finding the buffer on it afterwards shows that exactly the escaped name was
        // consumed.
        TMembuf buf(EscapeWord(name) + "{");
        std::string read;
        ASSERT_TRUE(ReadWord(buf, read)) << name;
        EXPECT_EQ(read, name);
        EXPECT_EQ(buf.Peek(), '{');
    }
}

TEST(Lexer, CrLfReadsAsLf) {
    // The backslash stands before a CR LF pair, which has to act as a single LF: the escaped LF
    // stands for itself and no CR reaches the text.
    TMembuf buf("\"a\\\r\nb\r\n\";\r");
    std::string text;
    ASSERT_TRUE(ReadQuotedString(buf, text));
    EXPECT_EQ(text, "a\nb\n");
}

}  // namespace

namespace {

// Values written by the key writer read back unchanged, and a value ending
// in a backslash does not swallow the records behind it.
TEST(Lexer, WrittenValuesReadBack) {
    // The value with CR LF comes back whole only if its CR is written as an escape, because a raw
    // CR LF is read as a lone LF.
    for (std::string value : {std::string("fn\\"), std::string("tab\there,\nline \"d\" 's' ?"),
                              std::string("\\\\"), std::string("cr\r\nlf"), std::string()}) {
        std::ostringstream out;
        WriteKeyValue("CAPTION", value, out, true);
        WriteKeyValue("COMMENT", "after", out, true);
        TLibFunction item;
        ASSERT_TRUE(item.LoadFromText(out.str())) << out.str();
        EXPECT_EQ(item.GetCaption(), value);
        EXPECT_EQ(item.GetComment(), "after");
    }
}

}  // namespace
