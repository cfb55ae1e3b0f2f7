/*
 * Checks how parameter values turn into text and back: floats, integers, times, dates, strings and
 * truth words, then the names, escapes and date stamp used beside them. Most tests are tables
 * whose rows go through CheckBothWays, which sets a text on a fresh parameter, compares the stored
 * 32-bit word and reads the text out again. The decimal separator and the loaded translation are
 * shared by the whole program, so the ValueTextTest fixture resets them around its tests. The date
 * stamp depends on environment variables instead, which its test pins for one row at a time.
 */
#include "model/valuetext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "model/pars.h"
#include "tests/model/testenvironment.h"
#include "tests/support/runprogram.h"
#include "xml/i18n.h"

namespace {

// A parameter of one type, as a block would hold it.
class TTypedPar : public TPars {
  public:
    // The type is set at once because the same text means different things to different types: "1"
    // is a valid integer but no truth word.
    explicit TTypedPar(TParType type) : TPars(nullptr, 0, 0) { SetType(type); }
};

// Word holds the raw bits whatever the type, such as 0x3fc00000 for the float 1.5 or 0x0905 for
// the time 9:05. In rows with Valid false, Word and Shown are not looked at.
struct TTextCase {
    const char* Text;
    bool Valid;
    uint32_t Word;       // expected value word when valid
    const char* Shown;   // GetValueText afterwards (separator ","); nullptr: as typed
};

// Runs one row both ways. For an accepted row, "+7" as an integer must store the word 7 and read
// back as "7"; a row without Shown must read back exactly as typed. The trace names the type and
// text, since all rows of a table fail at the same lines.
void CheckBothWays(TParType type, const TTextCase& row) {
    SCOPED_TRACE(testing::Message() << GetTypeName(type) << " \"" << row.Text << "\"");
    TTypedPar par(type);
    constexpr int32_t kBefore = 0x5A5A;
    // A preset other than zero lets both mistakes show: a refused text that clears the value, and
    // an accepted "0" that never stores anything.
    par.SetValue(kBefore);
    EXPECT_EQ(par.SetValueText(row.Text), row.Valid);
    if (!row.Valid) {
        EXPECT_EQ(par.GetValue(), kBefore);  // a refused text changes nothing
        return;
    }
    // Compared unsigned so that words with the top bit set, such as 0x80000000 for -2147483648 or
    // the bits of a negative float, can be written plainly in the tables.
    EXPECT_EQ(static_cast<uint32_t>(par.GetValue()), row.Word);
    EXPECT_EQ(par.GetValueText(), row.Shown ? row.Shown : row.Text);
}

class ValueTextTest : public testing::Test {
  protected:
    void SetUp() override { SetDecimalSeparator(','); }
    // Runs even when an ASSERT ends a test early, so a translation or a point separator left
    // behind cannot change the words and numbers the next test sees.
    void TearDown() override {
        I18N.Clear();
        SetDecimalSeparator(',');
    }
};

// Bits from Python's struct.pack('<f', float(text)).
TEST_F(ValueTextTest, FloatTexts) {
    // Point and comma are both read, but the comma is written. Output is rounded to seven
    // significant digits, so 3.4028235E38, the largest float, shows as 3,402823E38. 1e39 lies
    // beyond that limit and is refused rather than stored as infinity.
    const TTextCase rows[] = {
        {"1.5", true, 0x3fc00000, "1,5"},
        {"1,5", true, 0x3fc00000, "1,5"},
        {"-0,1", true, 0xbdcccccd, "-0,1"},
        {"+2", true, 0x40000000, "2"},
        {"-2.", true, 0xc0000000, "-2"},
        {".3", true, 0x3e99999a, "0,3"},
        {"0", true, 0x0, "0"},
        {"123456.7", true, 0x47f1205a, "123456,7"},
        {"1e10", true, 0x501502f9, "1E10"},
        {"3.4028235E38", true, 0x7f7fffff, "3,402823E38"},
        {"1,5e0", true, 0x3fc00000, "1,5"},
        {"", false, 0, nullptr},
        {"-", false, 0, nullptr},
        {".", false, 0, nullptr},
        {",e5", false, 0, nullptr},
        {"1.5.2", false, 0, nullptr},
        {"1,5,", false, 0, nullptr},
        {"1e", false, 0, nullptr},
        {"1e+", false, 0, nullptr},
        {" 1", false, 0, nullptr},
        {"1 ", false, 0, nullptr},
        {"inf", false, 0, nullptr},
        {"nan", false, 0, nullptr},
        {"0x10", false, 0, nullptr},
        {"1e39", false, 0, nullptr},
        {"-1e39", false, 0, nullptr},
        {"12abc", false, 0, nullptr},
    };
    for (const TTextCase& row : rows) CheckBothWays(ptFloat, row);
}

TEST_F(ValueTextTest, ParsingAFloatPutsTheCommaBack) {
    // ParseFloatText has a side effect on the shared separator: it leaves a comma whether or not
    // the text is accepted. The point is therefore set again before the second call, so that
    // success and refusal are each proved.
    SetDecimalSeparator('.');
    EXPECT_EQ(FormatFloatText(2.5, 15), "2.5");
    float value = 0;
    EXPECT_FALSE(ParseFloatText("x", value));  // even a refused text
    EXPECT_EQ(GetDecimalSeparator(), ',');
    EXPECT_EQ(FormatFloatText(2.5, 15), "2,5");
    SetDecimalSeparator('.');
    EXPECT_TRUE(ParseFloatText("7", value));
    EXPECT_EQ(FormatFloatText(2.5, 15), "2,5");
    // Fifteen digits bring out the rounding error of the float nearest to 0.1, which seven digits
    // hide.
    EXPECT_EQ(FormatFloatText(0.1f, 15), "0,100000001490116");
    // The exponent form begins below 1E-5 and where the whole part needs more digits than asked
    // for: 0.000012345 stays plain while a tenth of it does not, and 1234567 fits in seven digits
    // while 12345678 is rounded to 1,234568E7.
    EXPECT_EQ(FormatFloatText(-0.0000012345, 7), "-1,2345E-6");
    EXPECT_EQ(FormatFloatText(0.000012345, 7), "0,000012345");
    EXPECT_EQ(FormatFloatText(1234567, 7), "1234567");
    EXPECT_EQ(FormatFloatText(12345678, 7), "1,234568E7");
}

TEST_F(ValueTextTest, IntTexts) {
    // The rows sit on both edges of the signed 32-bit range and one step outside. The twenty nines
    // overflow 64 bits as well, so a wider intermediate number would not be enough to catch them.
    const TTextCase rows[] = {
        {"0", true, 0, nullptr},
        {"2147483647", true, 0x7fffffff, nullptr},
        {"-2147483648", true, 0x80000000, nullptr},
        {"+7", true, 7, "7"},
        {"-0", true, 0, "0"},
        {"007", true, 7, "7"},
        {"2147483648", false, 0, nullptr},
        {"-2147483649", false, 0, nullptr},
        {"99999999999999999999", false, 0, nullptr},
        {"", false, 0, nullptr},
        {"-", false, 0, nullptr},
        {"12a", false, 0, nullptr},
        {" 1", false, 0, nullptr},
        {"1.0", false, 0, nullptr},
        {"$10", false, 0, nullptr},
    };
    for (const TTextCase& row : rows) CheckBothWays(ptInt, row);
}

TEST_F(ValueTextTest, TimeTexts) {
    // A time is stored as decimal digits in nibbles, hours in the high byte: 23:59 becomes 0x2359,
    // not a count of minutes. The hour may have one digit, but the minutes need two, so "9:05"
    // passes and "12:3" does not.
    const TTextCase rows[] = {
        {"9:05", true, 0x0905, "09:05"},
        {"7:05", true, 0x0705, "07:05"},
        {"23:59", true, 0x2359, nullptr},
        {"00:00", true, 0x0000, nullptr},
        {"12:345", true, 0x1234, "12:34"},  // not looked at beyond the fifth character
        {"24:00", false, 0, nullptr},
        {"12:60", false, 0, nullptr},
        {"12:3", false, 0, nullptr},
        {"1:2", false, 0, nullptr},
        {"123:45", false, 0, nullptr},
        {"12.30", false, 0, nullptr},
        {":30", false, 0, nullptr},
        {"1a:30", false, 0, nullptr},
        {"12:3a", false, 0, nullptr},
        {"", false, 0, nullptr},
    };
    for (const TTextCase& row : rows) CheckBothWays(ptTime, row);
}

TEST_F(ValueTextTest, DateTexts) {
    // Day in the high byte, month in the low one, again a digit per nibble: 25.12 becomes 0x2512.
    // No year is stored. The month needs both digits, so "1.01" passes and "5.1" fails.
    const TTextCase rows[] = {
        {"25.12", true, 0x2512, nullptr},
        {"29.02", true, 0x2902, nullptr},  // February always has 29 days
        {"1.01", true, 0x0101, "01.01"},
        {"31.12", true, 0x3112, nullptr},
        {"30.04", true, 0x3004, nullptr},
        {"30.02", false, 0, nullptr},
        {"31.04", false, 0, nullptr},
        {"1.13", false, 0, nullptr},
        {"0.01", false, 0, nullptr},
        {"10.00", false, 0, nullptr},
        {"5.1", false, 0, nullptr},
        {"12:05", false, 0, nullptr},
        {"32.01", false, 0, nullptr},
    };
    for (const TTextCase& row : rows) CheckBothWays(ptDate, row);
}

TEST_F(ValueTextTest, StringAndBoolTextsInEnglish) {
    const TTextCase boolRows[] = {
        {"TRUE", true, 1, nullptr},
        {"false", true, 0, "FALSE"},  // the value dialog's text is upper-cased first
        {"True", true, 1, "TRUE"},
        {"1", false, 0, nullptr},
        {"YES", false, 0, nullptr},
        {"", false, 0, nullptr},
    };
    for (const TTextCase& row : boolRows) CheckBothWays(ptBool, row);
    TTypedPar text(ptString);
    // A string parameter keeps its text apart from the value word, so the 9 must survive the new
    // text.
    text.SetValue(9);
    EXPECT_TRUE(text.SetValueText("any; text"));
    EXPECT_EQ(text.GetStringValue(), "any; text");
    EXPECT_EQ(text.GetValue(), 9);
    EXPECT_EQ(text.GetValueText(), "any; text");
}

TEST_F(ValueTextTest, WordsFollowTheLoadedTranslation) {
    TTempFolder folder;
    // Code page 1251: "ДА", "НЕТ", "ЦЕЛ".
    WriteWholeFile(folder / "lang.xml",
                   "<lang><T><N>TRUE</N><V>\xc4\xc0</V></T>"
                   "<T><N>FALSE</N><V>\xcd\xc5\xd2</V></T>"
                   "<T><N>INT</N><V>\xd6\xc5\xcb</V></T></lang>");
    // The expectations below all rest on these three entries, hence the stop if loading fails.
    ASSERT_TRUE(I18N.Load((folder / "lang.xml").c_str()));

    const TTextCase rows[] = {
        {"\xc4\xc0", true, 1, nullptr},
        {"\xe4\xe0", true, 1, "\xc4\xc0"},  // lower case, upper-cased by the code page
        {"\xcd\xc5\xd2", true, 0, nullptr},
        {"TRUE", false, 0, nullptr},
        {"FALSE", false, 0, nullptr},
    };
    for (const TTextCase& row : rows) CheckBothWays(ptBool, row);

    bool flag = false;
    EXPECT_TRUE(ParseBoolWord("\xc4\xc0", flag));
    EXPECT_TRUE(flag);
    // ParseBoolText takes the word as it is; the upper-casing seen in the rows above happens
    // before the comparison, on the way through SetValueText.
    EXPECT_FALSE(ParseBoolText("\xe4\xe0", flag));  // exact comparison
    EXPECT_FALSE(ParseBoolWord("TRUE", flag));
    EXPECT_FALSE(ParseBoolWord(nullptr, flag));
    EXPECT_EQ(GetBoolText(false), "\xcd\xc5\xd2");
    EXPECT_EQ(ParseTypeName("\xd6\xc5\xcb"), ptInt);
    // A translated word replaces the English one instead of joining it, so INT is now unknown and
    // gives -1.
    EXPECT_EQ(ParseTypeName("INT"), -1);
    EXPECT_EQ(ParseTypeName("FLOAT"), ptFloat);  // no entry: the English word stands
    EXPECT_EQ(GetTypeName(ptInt), "\xd6\xc5\xcb");
}

TEST_F(ValueTextTest, TypeAndDirectionNames) {
    // One number is tried as a type and as a direction. Directions end at 1 and types at 5;
    // numbers outside give an empty name, not a null pointer.
    const struct {
        int32_t Number;
        const char* Type;
        const char* XmlType;
        const char* Direction;
    } rows[] = {
        {0, "BOOL", "bool", "input"}, {1, "INT", "int", "output"}, {2, "FLOAT", "float", ""},
        {3, "TIME", "time", ""},      {4, "DATE", "date", ""},     {5, "STRING", "string", ""},
        {6, "", "", ""},              {-1, "", "", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(GetTypeName(row.Number), row.Type) << row.Number;
        EXPECT_STREQ(GetParTypeXmlName(row.Number), row.XmlType) << row.Number;
        EXPECT_STREQ(GetIODirectionXmlName(row.Number), row.Direction) << row.Number;
        // Numbers without a name cannot make the round trip: an empty name parses to -1, which
        // would not match 6.
        if (*row.Type) {
            EXPECT_EQ(ParseTypeName(row.Type), row.Number);
        }
    }
    EXPECT_EQ(ParseTypeName("bool"), -1);
    EXPECT_EQ(ParseTypeName(""), -1);
}

TEST_F(ValueTextTest, TimesAndDatesAreMadeValidBeforeAnExport) {
    // An invalid time becomes midnight and an invalid date the first of January: 0x3102, 31
    // February, turns into 0x0101. The integer row shows that other types pass unchanged even when
    // the bits would be a bad time.
    const struct {
        TParType Type;
        int32_t Stored;
        int32_t Exported;
        const char* Text;  // the four digits an export writes
    } rows[] = {
        {ptTime, 0x2400, 0x0000, "0000"},
        {ptTime, 0x1260, 0x0000, "0000"},
        {ptTime, 0x2359, 0x2359, "2359"},
        {ptTime, -0x0100, 0x0000, "0000"},
        {ptTime, 0x0930, 0x0930, "0930"},
        {ptDate, 0x3102, 0x0101, "0101"},
        {ptDate, 0x2902, 0x2902, "2902"},
        {ptDate, 0x3104, 0x0101, "0101"},
        {ptDate, 0x3112, 0x3112, "3112"},
        {ptDate, 0x3210, 0x0101, "0101"},
        {ptDate, 0x0113, 0x0101, "0101"},
        {ptDate, 0x0000, 0x0101, "0101"},
        {ptDate, 0x0500, 0x0101, "0101"},
        // Month bytes 0x0A..0x0F are not checked; each nibble stays one
        // digit, so the translator reads the same word back.
        {ptDate, 0x010A, 0x010A, "010A"},
        {ptDate, 0x3A0F, 0x3A0F, "3A0F"},
        {ptInt, 0x2400, 0x2400, "2400"},
    };
    for (const auto& row : rows) {
        TTypedPar par(row.Type);
        par.SetValue(row.Stored);
        EXPECT_EQ(par.NormaliseValue(), row.Exported) << std::hex << row.Stored;
        EXPECT_EQ(par.GetValue(), row.Exported) << std::hex << row.Stored;  // kept
        EXPECT_EQ(FormatBcdPair(par.GetValue(), '\0'), row.Text) << std::hex << row.Stored;
    }
    EXPECT_EQ(FormatBcdPair(0x0930, ':'), "09:30");
    EXPECT_EQ(FormatBcdPair(0x0930, '\0'), "0930");
    EXPECT_EQ(FormatBcdPair(0x010A, '.'), "01.0A");
}

TEST_F(ValueTextTest, IntegerTexts) {
    // This check is looser than setting an integer value: the empty text and a lone minus pass
    // here, though SetValueText refuses both. A minus counts only in front, and NoMinus rules it
    // out there too.
    const struct {
        const char* Text;
        bool NoMinus;
        bool Expected;
    } rows[] = {
        {"", false, true},    {"123", true, true},  {"-12", false, true}, {"-12", true, false},
        {"1-2", false, false}, {"12a", false, false}, {"-", false, true},   {" 1", false, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsIntegerText(row.Text, row.NoMinus), row.Expected) << row.Text;
}

TEST_F(ValueTextTest, EscapedOutput) {
    // Each special character gets a backslash in front and stays itself: a tab becomes a backslash
    // followed by a real tab, not by the letter t.
    EXPECT_EQ(EscapeCString("a\tb\nc\\d'e\"f?g\a\b\f\r\vh"),
              "a\\\tb\\\nc\\\\d\\'e\\\"f\\?g\\\a\\\b\\\f\\\r\\\vh");
    EXPECT_EQ(EscapeCString("plain {;} text"), "plain {;} text");
    EXPECT_EQ(EscapeXmlText("a<b&c>"), "a&lt;b&amp;c&gt;");
    // Text that is already escaped is escaped again, so escaping must happen exactly once.
    EXPECT_EQ(EscapeXmlText("&amp;"), "&amp;amp;");

    std::ostringstream out;
    WriteKeyValue("CAPTION", "say \"hi\"", out, true);
    WriteKeyValue("LEVEL", "DEVICE", out, false);
    WriteNumberKey("DIM", -4, out);
    // An empty value produces no V element at all, not an empty pair of tags.
    WriteXmlElement("V", "", out);
    WriteXmlElement("V", "1<2", out);
    WriteTabs(out, 2);
    EXPECT_EQ(out.str(),
              "CAPTION = \"say \\\"hi\\\"\";\nLEVEL = DEVICE;\nDIM = -4;\n\n<V>1&lt;2</V>\t\t");
}

}  // namespace

namespace {

TEST(DateStamp, FollowsTheBuildClockInLocalTime) {
    // The stamp is day, month and two-digit year. In a TZ text the sign runs against common use,
    // so EST-3 is three hours ahead of UTC: 22:13:20 on the 14th becomes 01:13:20 on the 15th.
    const struct {
        const char* Epoch;
        const char* Zone;
        const char* Stamp;
    } rows[] = {
        {"1700000000", "UTC0", "141123"},    // 2023-11-14 22:13:20 UTC
        {"1700000000", "EST-3", "151123"},   // already the next day three hours east
        {"946684799", "UTC0", "311299"},     // the last second of 1999
        {"946684800", "UTC0", "010100"},
    };
    for (const auto& row : rows) {
        // Both guards must live until the stamp is read; they put the old variables back at the
        // end of each round.
        TEnvironment epoch("SOURCE_DATE_EPOCH", row.Epoch);
        TEnvironment zone("TZ", row.Zone);
        EXPECT_EQ(GetDateStamp(), row.Stamp) << row.Epoch << " " << row.Zone;
    }
}

}  // namespace
