#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "simulator/simu/itemtext.h"
#include "simulator/windows/dialogs.h"
#include "tests/support/testname.h"

namespace {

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
    double value = -12345;
    EXPECT_EQ(StrToFloatAnySep(row.Text, &value), row.Reads) << row.Text;
    if (row.Reads)
        EXPECT_DOUBLE_EQ(value, row.Value) << row.Text;
    else
        EXPECT_EQ(value, -12345) << "a refused text must leave the value alone: " << row.Text;
}

TEST_P(StrToFloatAnySepTest, ReadsAFloatOnlyWhereOneHoldsIt) {
    const TNumberCase& row = GetParam();
    float value = -12345;
    EXPECT_EQ(StrToFloatAnySep(row.Text, &value), row.ReadsAsFloat) << row.Text;
    if (row.ReadsAsFloat)
        EXPECT_FLOAT_EQ(value, float(row.Value)) << row.Text;
    else
        EXPECT_EQ(value, -12345) << "a refused text must leave the value alone: " << row.Text;
}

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

TEST(NotANumberMessageTest, NamesTheText) {
    EXPECT_TRUE(NotANumberMessage("12q").startsWith("'12q' "));
}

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

}  // namespace
