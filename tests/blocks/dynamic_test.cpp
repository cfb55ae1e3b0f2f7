/*
 * Drives the lag, gain, integrator, differentiator, dead-time, dead-zone and saturation blocks one
 * call at a time and compares what they put out with closed forms, reference series or values
 * worked by hand. A test builds a TBlock from an exported name and its slot counts, fills the
 * input slots, calls Cycle and reads output or state slots. The fixture's FClock supplies the
 * cycle time, so SetCycleTime comes before the first Cycle. Where a time-dependent test sets no
 * cycle time, its expected numbers hold for 1 s per call. Many blocks carry state from call to
 * call, so the order of the calls is part of what is checked.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/common/floattable.h"
#include "tests/blocks/blockharness.h"
#include "tests/support/testname.h"

namespace {

using TDynamicTest = TBlocksTest;

// First-order lags against their closed form: after n calls from y = 0
// toward a steady x, y = x (1 - (T / (T + dt))^n) with T in seconds.
struct TFilterRow {
    // Becomes the suffix of the test name, so it must be unique among the rows and consist of
    // letters, digits and underscores.
    const char* Name;
    bool Minutes;  // _FILTERF_SIM: x first, T in minutes
    float T;
    float Dt;
};

class TFilterTest : public TBlocksTest, public ::testing::WithParamInterface<TFilterRow> {};

TEST_P(TFilterTest, StepFollowsTheClosedForm) {
    const TFilterRow& row = GetParam();
    FClock.SetCycleTime(row.Dt);
    // The minute filter has a third input, the hold flag in slot 2. It stays clear here;
    // MinuteFilterMovesBy61stAndHolds exercises it.
    TBlock block(*FMopleth, row.Minutes ? "_FILTERF_SIM" : "_FILTER_SIM", row.Minutes ? 3 : 2, 1);
    const float x = 4.0f;
    // The two blocks take x and T in opposite slots, hence the swapped indices on this line and
    // the next.
    block.In().SetFloat(row.Minutes ? 0 : 1, x);
    block.In().SetFloat(row.Minutes ? 1 : 0, row.T);
    double seconds = row.Minutes ? 60.0 * row.T : row.T;
    // The closed form applies only while T is longer than one cycle; otherwise the output must
    // equal x from the first call. With T = dt = 2 s the formula alone would keep 0.5 and give 2
    // on call 1, but the row expects the full 4.
    double keep = seconds > row.Dt ? seconds / (seconds + row.Dt) : 0.0;
    for (int n = 1; n <= 15; ++n) {
        block.Cycle();
        double expected = x * (1.0 - std::pow(keep, n));
        EXPECT_NEAR(block.Out().Float(0), expected, 1e-5 * x) << "call " << n;
    }
}

// The row with half a minute and a 2 s cycle tells whether T is compared in seconds: 30 s exceeds
// the cycle and must be filtered, while the bare number 0.5 would not. At 90 s per cycle, one
// minute is too short and the input passes straight through.
INSTANTIATE_TEST_SUITE_P(Rows, TFilterTest,
                         ::testing::Values(TFilterRow{"seconds", false, 5.0f, 1.0f},
                                           TFilterRow{"halfSecondCycle", false, 3.0f, 0.5f},
                                           TFilterRow{"noTimeConstant", false, 0.0f, 1.0f},
                                           TFilterRow{"timeConstantOfOneCycle", false, 2.0f, 2.0f},
                                           TFilterRow{"oneMinute", true, 1.0f, 1.0f},
                                           TFilterRow{"minutesLongCycle", true, 0.5f, 2.0f},
                                           TFilterRow{"minuteShorterThanCycle", true, 1.0f, 90.0f}),
                         [](const auto& info) { return std::string(info.param.Name); });

// One minute at 1 s per call moves the output by 1/61 of its distance to x: from 0 toward 61 that
// is exactly 1. The held calls must leave no trace, so the next step starts from 1 and adds (61 -
// 1) / 61.
TEST_F(TDynamicTest, MinuteFilterMovesBy61stAndHolds) {
    TBlock block(*FMopleth, "_FILTERF_SIM", 3, 1);
    block.In().SetFloat(0, 61.0f);
    block.In().SetFloat(1, 1.0f);
    block.Cycle();
    EXPECT_FLOAT_EQ(block.Out().Float(0), 1.0f);
    block.In().SetFlag(2, true);
    block.Cycle(5);
    EXPECT_FLOAT_EQ(block.Out().Float(0), 1.0f);
    block.In().SetFlag(2, false);
    block.Cycle();
    EXPECT_FLOAT_EQ(block.Out().Float(0), 1.0f + 60.0f / 61.0f);
}

TEST_F(TDynamicTest, GainMultiplies) {
    TBlock block(*FMopleth, "_GAIN_SIM", 2, 1);
    block.In().SetFloat(0, -1.5f);
    block.In().SetFloat(1, 4.0f);
    block.Cycle();
    EXPECT_EQ(block.Out().Float(0), -6.0f);
}

// The cycle time of 0.25 s is there to be ignored: if it were counted, the first output would be
// 0.5 instead of 2. Hold must freeze the state as well as the output.
TEST_F(TDynamicTest, IntegratorAddsOncePerCallWhateverTheCycle) {
    FClock.SetCycleTime(0.25f);
    TBlock block(*FMopleth, "_INTEGRATOR_SIM", 2, 1, 1);
    block.In().SetFloat(0, 2.0f);
    for (float expected : {2.0f, 4.0f, 6.0f}) {
        block.Cycle();
        EXPECT_EQ(block.Out().Float(0), expected);
    }
    block.In().SetFlag(1, true);
    block.Cycle(3);
    EXPECT_EQ(block.Out().Float(0), 6.0f);
    EXPECT_EQ(block.State().Float(0), 6.0f);
}

// _INTEGRATOR2_SIM: a ramp of x dt / T per call; hold shows the preset and
// integration resumes from it; set loads the preset.
TEST_F(TDynamicTest, ScaledIntegratorRampsAndPresets) {
    FClock.SetCycleTime(0.5f);
    TBlock block(*FMopleth, "_INTEGRATOR2_SIM", 5, 1, 1);
    // Slots: 0 is x, 1 the preset, 2 is T, 3 hold and 4 set. One call adds 3 * 0.5 / 2 = 0.75.
    TBlockRecord in = block.In();
    in.SetFloat(0, 3.0f);
    in.SetFloat(1, 5.0f);
    in.SetFloat(2, 2.0f);
    for (int n = 1; n <= 4; ++n) {
        block.Cycle();
        EXPECT_FLOAT_EQ(block.Out().Float(0), 0.75f * n);
    }
    // The ramp stands at 3 when hold is set, yet the output must show 5 on the very first held
    // call and stay there.
    in.SetFlag(3, true);
    for (int n = 0; n < 3; ++n) {
        block.Cycle();
        EXPECT_EQ(block.Out().Float(0), 5.0f);
    }
    in.SetFlag(3, false);
    block.Cycle();
    // One ordinary step of 0.75 from the preset, not from the 3 reached before the hold.
    EXPECT_FLOAT_EQ(block.Out().Float(0), 5.75f);
    in.SetFlag(4, true);
    block.Cycle();
    EXPECT_EQ(block.Out().Float(0), 5.0f);
}

TEST_F(TDynamicTest, DifferentiatorGivesTheSlopeOfARamp) {
    FClock.SetCycleTime(0.5f);
    TBlock block(*FMopleth, "_DIFIDEAL_SIM", 1, 1, 1);
    block.In().SetFloat(0, 1.0f);
    block.Cycle();
    EXPECT_FLOAT_EQ(block.Out().Float(0), 2.0f);  // from the zeroed state: x / dt
    for (int n = 2; n <= 5; ++n) {
        // The input rises by 0.25 per call, so the slope is 0.25 / 0.5 = 0.5. Starting the ramp at
        // 1, the value already stored, keeps call 2 free of a jump.
        block.In().SetFloat(0, 1.0f + 0.25f * (n - 1));
        block.Cycle();
        EXPECT_FLOAT_EQ(block.Out().Float(0), 0.5f);
    }
}

// Step responses of 1 / (T^2 s^2 + 2 zeta T s + 1) under the backward
// difference, from scipy.signal (reference.py). The block is given the raw
// inputs; the reference already holds the raised T and the replaced zeta.
struct TLagRow {
    float T, Damping, Dt;
    std::vector<double> Reference;
};

// Shared by the two rows whose damping is replaced by 0.8. The first value can be checked by hand:
// with T / dt = 10 it is 1 / (10 * 10 + 2 * 0.8 * 10 + 1) = 1 / 117.
const std::vector<double> kLagT5Damping08 = {
    0.00854700855, 0.0243261012, 0.0461515984, 0.0729584199, 0.103793666, 0.137808459,
    0.174250091,   0.212454477,  0.251838956,  0.291895443,  0.332183932, 0.372326368};

class TLag2Test : public TBlocksTest, public ::testing::WithParamInterface<TLagRow> {};

TEST_P(TLag2Test, StepMatchesTheBackwardDifferenceReference) {
    const TLagRow& row = GetParam();
    FClock.SetCycleTime(row.Dt);
    TBlock block(*FMopleth, "_LAG2_SIM", 3, 1, 2);
    block.In().SetFloat(0, 1.0f);
    block.In().SetFloat(1, row.T);
    block.In().SetFloat(2, row.Damping);
    // The block's state builds up over the calls, so one wrong call also shifts the later ones;
    // the first reported call number is the one to look at.
    for (std::size_t n = 0; n < row.Reference.size(); ++n) {
        block.Cycle();
        EXPECT_NEAR(block.Out().Float(0), row.Reference[n], 1e-5) << "call " << n + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TLag2Test,
    ::testing::Values(
        TLagRow{10.0f,
                0.5f,
                1.0f,
                {0.00900900901, 0.0260530801, 0.0501823957, 0.0804774332, 0.116054247, 0.156068906,
                 0.199721131, 0.246257179, 0.294972023, 0.345210873, 0.396370099, 0.447897599}},
        // T = 2 is below three cycles: the block works with T = 3.
        TLagRow{2.0f,
                0.3f,
                1.0f,
                {0.0847457627, 0.22694628, 0.400917328, 0.584376829, 0.75952587, 0.913493285,
                 1.03825714, 1.13017388, 1.18924818, 1.21826687, 1.22190258, 1.20587027}},
        // A damping outside (0, 1) is replaced by 0.8.
        TLagRow{5.0f, 1.5f, 0.5f, kLagT5Damping08}, TLagRow{5.0f, 0.0f, 0.5f, kLagT5Damping08}),
    [](const auto& info) {
        const TLagRow& r = info.param;
        // Damping has to be part of the name: the last two rows differ in nothing else, and
        // GoogleTest does not accept duplicate names within a suite.
        return RowName("T", r.T, "_damping", r.Damping, "_dt", r.Dt);
    });

// Dead time: after a step from 0 to 1 the output stays 0 for N calls and is
// 1 from call N + 1. Delays beyond a line of 127 values, a cycle time of 0
// and delays that are no number at all stay within the line.
struct TDelayRow {
    const char* Name;
    float Dt, Delay;
    // Calls for which the output stays 0, which is also the length the line must have afterwards.
    int Cycles;
};

class TTimeDelayTest : public TBlocksTest, public ::testing::WithParamInterface<TDelayRow> {};

TEST_P(TTimeDelayTest, StepAppearsAfterTheWholeCycles) {
    const TDelayRow& row = GetParam();
    FClock.SetCycleTime(row.Dt);
    TBlock block(*FMopleth, "_TIMEDELAY_SIM", 2, 1, 1);
    block.In().SetFloat(0, 1.0f);
    block.In().SetFloat(1, row.Delay);
    for (int n = 1; n <= row.Cycles; ++n) {
        block.Cycle();
        // A fatal check, since after a step that comes too early the remaining calls say nothing
        // more.
        ASSERT_EQ(block.Out().Float(0), 0.0f) << "call " << n;
    }
    block.Cycle();
    EXPECT_EQ(block.Out().Float(0), 1.0f);
    // State slot 0 identifies the block's table. The length is checked as well as the output,
    // because a line longer than needed could give the same step.
    TFloatTable line = TFloatTable::FromSlot(block.State().Word(0));
    ASSERT_FALSE(line.Empty());
    EXPECT_EQ(line.Count(), row.Cycles);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TTimeDelayTest,
    ::testing::Values(
        TDelayRow{"wholePartOf2p5IsRaisedToThree", 1.0f, 2.5f, 3},
        TDelayRow{"truncated10p9", 1.0f, 10.9f, 10}, TDelayRow{"belowThreeCycles", 0.5f, 1.0f, 3},
        TDelayRow{"halfSecondCycles", 0.5f, 20.0f, 40}, TDelayRow{"longestLine", 1.0f, 127.0f, 127},
        TDelayRow{"beyondTheLongestLine", 1.0f, 128.0f, 127},
        TDelayRow{"hugeDelay", 1.0f, 1e30f, 127}, TDelayRow{"zeroCycleTime", 0.0f, 5.0f, 127},
        TDelayRow{"zeroCycleTimeAndDelay", 0.0f, 0.0f, 3},
        TDelayRow{"delayNotANumber", 1.0f, std::numeric_limits<float>::quiet_NaN(), 3}),
    [](const auto& info) { return std::string(info.param.Name); });

// A shorter delay keeps the longer line and reads it at the shorter place; a
// longer delay replaces the line, and what was in it is lost.
TEST_F(TDynamicTest, DelayLineKeepsItsLengthAndGrowsEmpty) {
    TBlock block(*FMopleth, "_TIMEDELAY_SIM", 2, 1, 1);
    block.In().SetFloat(1, 6.0f);
    // Fills the line with 1 to 6, so that each stored value tells which call it came from.
    for (int n = 1; n <= 6; ++n) {
        block.In().SetFloat(0, float(n));
        block.Cycle();
    }
    std::uint32_t slot = block.State().Word(0);
    block.In().SetFloat(1, 4.0f);
    block.In().SetFloat(0, 7.0f);
    block.Cycle();
    // This is call 7, and 7 - 4 = 3.
    EXPECT_EQ(block.Out().Float(0), 3.0f);  // the value stored four calls ago
    EXPECT_EQ(block.State().Word(0), slot);
    EXPECT_EQ(TFloatTable::FromSlot(slot).Count(), 6);
    // Eight cycles do not fit the line of six. The input stays at 7, so a zero on all eight calls
    // shows that neither the old contents nor the new input comes out early.
    block.In().SetFloat(1, 8.0f);
    for (int n = 1; n <= 8; ++n) {
        block.Cycle();
        ASSERT_EQ(block.Out().Float(0), 0.0f) << "call " << n;
    }
    EXPECT_EQ(TFloatTable::FromSlot(block.State().Word(0)).Count(), 8);
}

// Shared by the dead-zone and saturation tests, which give A and B different meanings; the dead
// zone does not use B.
struct TNonlinearRow {
    float X, A, B, Expected;
};

class TDeadZoneTest : public TBlocksTest, public ::testing::WithParamInterface<TNonlinearRow> {};

// Rows: x, width, -, y.
TEST_P(TDeadZoneTest, MovesValuesOutsideTheZoneTowardZero) {
    const TNonlinearRow& row = GetParam();
    // This block is exported under its C++ name, so the lookup needs the mangled form of
    // _DEADZONE_SIM(void*, void*, void*). Changing the parameter types would change this string.
    TBlock block(*FMopleth, "_Z13_DEADZONE_SIMPvS_S_", 2, 1, 0);
    block.In().SetFloat(0, row.X);
    block.In().SetFloat(1, row.A);
    block.Cycle();
    EXPECT_EQ(block.Out().Float(0), row.Expected);
}

// The zone reaches half the width to each side of zero, and that half is taken off outside it: 3
// with width 2 becomes 3 - 1 = 2. The edge itself, x = 1, still gives 0. A zero or negative width
// leaves x as it is.
INSTANTIATE_TEST_SUITE_P(
    Rows, TDeadZoneTest,
    ::testing::Values(TNonlinearRow{0.5f, 2.0f, 0, 0.0f}, TNonlinearRow{3.0f, 2.0f, 0, 2.0f},
                      TNonlinearRow{-1.0f, 2.0f, 0, 0.0f}, TNonlinearRow{1.0f, 2.0f, 0, 0.0f},
                      TNonlinearRow{-4.0f, 2.0f, 0, -3.0f}, TNonlinearRow{0.5f, -2.0f, 0, 0.5f},
                      TNonlinearRow{-0.5f, 0.0f, 0, -0.5f}),
    [](const auto& info) { return RowName("x", info.param.X, "_zone", info.param.A); });

class TSaturationTest : public TBlocksTest, public ::testing::WithParamInterface<TNonlinearRow> {};

// Rows: x, max, min, y.
TEST_P(TSaturationTest, HoldsBetweenTheLimitsUpperFirst) {
    const TNonlinearRow& row = GetParam();
    TBlock block(*FMopleth, "_Z15_SATURATION_SIMPvS_S_", 3, 1, 0);
    block.In().SetFloat(0, row.X);
    block.In().SetFloat(1, row.A);
    block.In().SetFloat(2, row.B);
    block.Cycle();
    EXPECT_EQ(block.Out().Float(0), row.Expected);
}

// With the limits swapped to top 0 and bottom 10, the order of the checks shows: 5 is above the
// top and becomes 0, while -5 passes the top check and is then raised to the bottom, 10.
INSTANTIATE_TEST_SUITE_P(Rows, TSaturationTest,
                         ::testing::Values(TNonlinearRow{5.0f, 10.0f, -10.0f, 5.0f},
                                           TNonlinearRow{11.0f, 10.0f, -10.0f, 10.0f},
                                           TNonlinearRow{-11.0f, 10.0f, -10.0f, -10.0f},
                                           TNonlinearRow{10.0f, 10.0f, -10.0f, 10.0f},
                                           // limits the wrong way round: the upper one wins
                                           TNonlinearRow{5.0f, 0.0f, 10.0f, 0.0f},
                                           TNonlinearRow{-5.0f, 0.0f, 10.0f, 10.0f}),
                         [](const auto& info) {
                             const TNonlinearRow& r = info.param;
                             return RowName("x", r.X, "_top", r.A, "_bottom", r.B);
                         });

}  // namespace
