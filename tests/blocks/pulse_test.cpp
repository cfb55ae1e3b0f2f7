#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/blocks/blockharness.h"

namespace {

// The on/off pattern of the pulse-width block from a zeroed state, one
// character per call. Each phase lasts one call more than the whole cycles
// of its share, so the period comes out longer than the one set.
struct TPulseRow {
    const char* Name;
    float Duty, Period, Dt;
    std::string Pattern;
};

class TPulseTest : public TBlocksTest, public ::testing::WithParamInterface<TPulseRow> {};

TEST_P(TPulseTest, SwitchesInWholeCycles) {
    const TPulseRow& row = GetParam();
    FClock.SetCycleTime(row.Dt);
    TBlock block(*FBrantol, "_PULSESFLUS_SIM", 3, 1, 2);
    block.In().SetFlag(0, true);
    block.In().SetFloat(1, row.Duty);
    block.In().SetFloat(2, row.Period);
    std::string pattern;
    for (std::size_t n = 0; n < row.Pattern.size(); ++n) {
        block.Cycle();
        pattern += block.Out().Flag(0) ? '1' : '0';
    }
    EXPECT_EQ(pattern, row.Pattern);
}

INSTANTIATE_TEST_SUITE_P(Rows, TPulseTest,
                         ::testing::Values(
                             // on 2.5 s: four calls; off 7.5 s: nine calls
                             TPulseRow{"quarter", 25, 10, 1, "1111000000000111100000000011"},
                             TPulseRow{"half", 50, 4, 1, "111000111000111"},
                             TPulseRow{"none", 0, 10, 1, "00000000000000000000000000"},
                             TPulseRow{"full", 100, 10, 1, "11111111111111111111111111"},
                             TPulseRow{"aboveFullIsFull", 150, 10, 1, "11111111111111111111111111"},
                             TPulseRow{"belowNoneIsNone", -20, 10, 1, "00000000000000000000000000"},
                             TPulseRow{"halfSecondCycles", 25, 2, 0.5f, "11000011000011000"}),
                         [](const auto& info) { return std::string(info.param.Name); });

using TPulseBlockTest = TBlocksTest;

TEST_F(TPulseBlockTest, ZeroDutyStartsAnOffPhaseOfThePeriodOnTheSecondCall) {
    TBlock block(*FBrantol, "_PULSESFLUS_SIM", 3, 1, 2);
    block.In().SetFlag(0, true);
    block.In().SetFloat(2, 10.0f);
    block.Cycle();
    EXPECT_TRUE(block.State().Flag(1));
    EXPECT_EQ(block.State().Float(0), 0.0f);
    block.Cycle();
    EXPECT_FALSE(block.State().Flag(1));
    EXPECT_EQ(block.State().Float(0), 10.0f);
}

// Clearing enable drops the output at once; enabling again starts with an on
// phase.
TEST_F(TPulseBlockTest, DisableClearsAtOnceAndRestartsOn) {
    TBlock block(*FBrantol, "_PULSESFLUS_SIM", 3, 1, 2);
    block.In().SetFlag(0, true);
    block.In().SetFloat(1, 25.0f);
    block.In().SetFloat(2, 10.0f);
    block.Cycle(2);
    EXPECT_TRUE(block.Out().Flag(0));
    block.In().SetFlag(0, false);
    block.Cycle();
    EXPECT_FALSE(block.Out().Flag(0));
    EXPECT_EQ(block.State().Float(0), 0.0f);
    block.Cycle(6);  // the off phase would have started meanwhile
    block.In().SetFlag(0, true);
    block.Cycle();
    EXPECT_TRUE(block.Out().Flag(0));
}

}  // namespace
