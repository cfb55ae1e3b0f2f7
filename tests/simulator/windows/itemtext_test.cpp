/*
 * Checks how texts become numbers, how a watch line is split into its value, and which texts each
 * parameter type accepts. The cases are tables: each row turns into a test of its own, named after
 * its text, and the number table is run through both the double and the float reader. The PrintTo
 * overloads are found by GoogleTest through the row type, so a failure shows the text instead of
 * raw bytes. Names have to be unique within a suite, which is why they are spelled out from the
 * text and, for typed values, prefixed with the type.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "simulator/simu/itemtext.h"
#include "simulator/windows/dialogs.h"
#include "tests/support/testname.h"

namespace {

// Value counts only where a read is expected to succeed; in refused rows its 0 is a filler.
struct TNumberCase {
    const char* Text;
    bool Reads;
    double Value;
    bool ReadsAsFloat;  // Value fits a float as well
};

void PrintTo(const TNumberCase& row, std::ostream* out) { *out << '"' << row.Text << '"'; }

class StrToFloatAnySepTest : public testing::TestWithParam<TNumberCase> {};

TEST_P(StrToFloatAnySepTest, ReadsEitherSeparator) {
    const TNumberCase& row = GetParam();
    // A start value that no row contains, so finding it afterwards proves that a refused text
    // wrote nothing.
    double value = -12345;
    EXPECT_EQ(StrToFloatAnySep(row.Text, &value), row.Reads) << row.Text;
    if (row.Reads)
        EXPECT_DOUBLE_EQ(value, row.Value) << row.Text;
    else
        EXPECT_EQ(value, -12345) << "a refused text must leave the value alone: " << row.Text;
}

// The pointer type selects the float overload. It has to refuse what a double holds but a float
// does not: 1e39 is above the float maximum of about 3.4e38, and 1e-50 is below the smallest float
// above zero, about 1.4e-45, and would turn into 0.
TEST_P(StrToFloatAnySepTest, ReadsAFloatOnlyWhereOneHoldsIt) {
    const TNumberCase& row = GetParam();
    float value = -12345;
    EXPECT_EQ(StrToFloatAnySep(row.Text, &value), row.ReadsAsFloat) << row.Text;
    if (row.ReadsAsFloat)
        EXPECT_FLOAT_EQ(value, float(row.Value)) << row.Text;
    else
        EXPECT_EQ(value, -12345) << "a refused text must leave the value alone: " << row.Text;
}

// A single comma or point is a decimal separator, but "1.000,5" with both is refused, so there is
// no thousands grouping. Blanks around a number are accepted, blanks alone are not. "inf", "nan"
// and "0x10" are forms the C library's strtod accepts and this reader must not. "1e999" overflows
// even a double, while "3,4e38" lies just inside the float range.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToFloatAnySepTest,
    testing::Values(TNumberCase{"2.5", true, 2.5, true}, TNumberCase{"2,5", true, 2.5, true},
                    TNumberCase{"0.520", true, 0.52, true}, TNumberCase{"-1,25", true, -1.25, true},
                    TNumberCase{"+3", true, 3, true}, TNumberCase{" 10 ", true, 10, true},
                    TNumberCase{"1e3", true, 1000, true}, TNumberCase{"1e+5", true, 1e5, true},
                    TNumberCase{"", false, 0, false}, TNumberCase{"   ", false, 0, false},
                    TNumberCase{"abc", false, 0, false}, TNumberCase{"2.5s", false, 0, false},
                    TNumberCase{"1.000,5", false, 0, false}, TNumberCase{"inf", false, 0, false},
                    TNumberCase{"-Infinity", false, 0, false}, TNumberCase{"nan", false, 0, false},
                    TNumberCase{"0x10", false, 0, false}, TNumberCase{"1e999", false, 0, false},
                    TNumberCase{"07:30", false, 0, false}, TNumberCase{"3,4e38", true, 3.4e38, true},
                    TNumberCase{"1e39", true, 1e39, false}, TNumberCase{"-1e39", true, -1e39, false},
                    TNumberCase{"1e-50", true, 1e-50, false}),
    [](const auto& info) { return SpelledName(info.param.Text); });

// Pins only the quoted text at the start and leaves the rest of the wording open.
TEST(NotANumberMessageTest, NamesTheText) {
    EXPECT_TRUE(NotANumberMessage("12q").startsWith("'12q' "));
}

// Numeric is the expected kind of the line and Value the exact text to the right of its separator,
// after any conversion.
struct TLineCase {
    const char* Line;
    bool Numeric;
    const char* Value;
};

void PrintTo(const TLineCase& row, std::ostream* out) { *out << '"' << row.Line << '"'; }

class ItemLineTest : public testing::TestWithParam<TLineCase> {};

TEST_P(ItemLineTest, ValuePart) {
    const TLineCase& row = GetParam();
    EXPECT_EQ(IsNumericItemText(row.Line), row.Numeric) << row.Line;
    EXPECT_EQ(ExtractItemValue(row.Line), row.Value) << row.Line;
}

// In these rows only the time and the date are not numeric; a line with an empty value or none at
// all still is. Exactly "TRUE" and "FALSE" become "1" and "0", while "true" and "TRUE2" come back
// unchanged. "a=b (x) = 4" yields "4", so an equals sign inside the name must not be taken for the
// separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemLineTest,
    testing::Values(TLineCase{"Outside air (C) = 21.5", true, "21.5"},
                    TLineCase{"Clock () = 07:30", false, "07:30"},
                    TLineCase{"Holiday () = 24/12", false, "24/12"},
                    TLineCase{"Alarm () = TRUE", true, "1"},
                    TLineCase{"Alarm () = FALSE", true, "0"},
                    TLineCase{"Alarm () = true", true, "true"},
                    TLineCase{"Alarm () = TRUE2", true, "TRUE2"},
                    TLineCase{"Missing (C) = ", true, ""},
                    TLineCase{"a=b (x) = 4", true, "4"},
                    TLineCase{"Boiler house", true, ""}),
    NameFrom<&TLineCase::Line>);

struct TTypedCase {
    simu::TParType Type;
    const char* Text;
    bool Taken;
};

void PrintTo(const TTypedCase& row, std::ostream* out) {
    *out << row.Type << " \"" << row.Text << '"';
}

class ValueTextOfTypeTest : public testing::TestWithParam<TTypedCase> {};

// The form each type's value takes, as the engine reads what dravex sends.
TEST_P(ValueTextOfTypeTest, HasTheFormOfItsType) {
    EXPECT_EQ(IsValueTextOfType(GetParam().Type, GetParam().Text), GetParam().Taken);
}

using simu::ptBool, simu::ptInt, simu::ptFloat, simu::ptTime, simu::ptDate;

// The type is used as an index, so kTypes has to keep the order of the enum values. The prefix is
// needed because the empty text occurs under several types and would give the same name twice.
std::string TypedCaseName(const testing::TestParamInfo<TTypedCase>& info) {
    static const char* const kTypes[] = {"Bool", "Int", "Float", "Time", "Date"};
    return std::string(kTypes[info.param.Type]) + "_" + SpelledName(info.param.Text);
}

// The integer rows sit on the 32-bit limit: 2147483647 is taken and one more is refused. A time
// may leave out its colon, as in "0730", but 24:00 and 12:60 are out of range. A date is day/month
// without a year, so February ends at 28 and "29/02" is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueTextOfTypeTest,
    testing::Values(
        TTypedCase{ptBool, "1", true}, TTypedCase{ptBool, "0", true},
        TTypedCase{ptBool, "true", true}, TTypedCase{ptBool, "FALSE", true},
        TTypedCase{ptBool, "yes", false}, TTypedCase{ptBool, "2", false},
        TTypedCase{ptBool, "", false}, TTypedCase{ptInt, "-12", true},
        TTypedCase{ptInt, "+7", true}, TTypedCase{ptInt, "2147483647", true},
        TTypedCase{ptInt, "2147483648", false}, TTypedCase{ptInt, "2.5", false},
        TTypedCase{ptInt, "", false}, TTypedCase{ptInt, "+", false},
        TTypedCase{ptInt, "3 ", false}, TTypedCase{ptFloat, "2,5", true},
        TTypedCase{ptFloat, "1.7x", false}, TTypedCase{ptFloat, "1e39", false},
        // Blanks pass the window's own number reading but not the engine's.
        TTypedCase{ptFloat, " 2.5", false},
        TTypedCase{ptFloat, "", false}, TTypedCase{ptTime, "18:30", true},
        TTypedCase{ptTime, "0730", true}, TTypedCase{ptTime, "23:59", true},
        TTypedCase{ptTime, "24:00", false}, TTypedCase{ptTime, "12:60", false},
        TTypedCase{ptTime, "1:2:3:4:5", false}, TTypedCase{ptTime, "12:345", false},
        TTypedCase{ptTime, "", false}, TTypedCase{ptDate, "24/12", true},
        TTypedCase{ptDate, "28/02", true}, TTypedCase{ptDate, "29/02", false},
        TTypedCase{ptDate, "31/04", false}, TTypedCase{ptDate, "00/01", false},
        TTypedCase{ptDate, "01/13", false}, TTypedCase{ptDate, "a1/01", false}),
    TypedCaseName);

}  // namespace
