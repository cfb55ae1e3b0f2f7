#include <cmath>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "tests/blocks/blockharness.h"
#include "tests/blocks/controller_reference.h"
#include "tests/support/testname.h"

namespace {

// How a controller block lays out its records and what its output 0 is.
struct TControllerBlock {
    const char* Name;
    int Inputs, Outputs, State;
    bool Increments;  // output 0 is this call's increment, not the limited sum
    int FirstPart;    // output of the integral part (then proportional, derivative); 0 for none
};

std::ostream& operator<<(std::ostream& os, const TControllerBlock& b) {
    return os << b.Name;
}

const TControllerBlock kControllers[] = {
    {"_PID_SIM", 8, 1, 5, false, 0},    {"_PID_V_SIM", 8, 4, 5, false, 1},
    {"_PID2_SIM", 10, 2, 5, false, 0},  {"_PID2_V_SIM", 10, 5, 5, false, 2},
    {"_PID2AOOVR", 10, 2, 5, false, 0}, {"_PDDP_SIM", 5, 1, 3, true, 0},
    {"_PDDP_V_SIM", 5, 4, 3, true, 1},
};

// Sets x, K, Ti and Td of a controller; the PID blocks get limits far away.
void SetController(TBlock& block, const TControllerBlock& kind, float x, float k, float ti,
                   float td) {
    TBlockRecord in = block.In();
    in.SetFloat(0, x);
    if (kind.Increments) {
        in.SetFloat(2, k);
        in.SetFloat(3, ti);
        in.SetFloat(4, td);
    } else {
        in.SetFloat(3, k);
        in.SetFloat(4, ti);
        in.SetFloat(5, td);
        in.SetFloat(6, -1e6f);
        in.SetFloat(7, 1e6f);
    }
}

class TControllerReferenceTest
    : public TBlocksTest,
      public ::testing::WithParamInterface<std::tuple<TControllerBlock, TControllerReference>> {};

// The first instance to call a function seeds its state from the input, so
// it misses the first proportional step K x; an instance that comes later
// starts from its zeroed state slots and follows the reference exactly. The
// two are called in turn, each on its own records.
TEST_P(TControllerReferenceTest, StepMatchesTheBackwardDifferenceReference) {
    const auto& [kind, ref] = GetParam();
    FClock.SetCycleTime(ref.Dt);
    TBlock first(*FMopleth, kind.Name, kind.Inputs, kind.Outputs, kind.State);
    TBlock later(*FMopleth, kind.Name, kind.Inputs, kind.Outputs, kind.State);
    SetController(first, kind, ref.X, ref.K, ref.Ti, ref.Td);
    SetController(later, kind, ref.X, ref.K, ref.Ti, ref.Td);
    const double e = double(ref.K) * ref.X;
    double firstSum = 0, laterSum = 0, laterPrevious = 0;
    for (std::size_t n = 0; n < ref.Response.size(); ++n) {
        first.Cycle();
        later.Cycle();
        double laterOut = later.Out().Float(0);
        if (kind.Increments) {
            firstSum += first.Out().Float(0);
            laterSum += laterOut;
        } else {
            firstSum = first.Out().Float(0);
            laterSum = laterOut;
        }
        double tolerance = 2e-5 * (1 + std::fabs(ref.Response[n]));
        EXPECT_NEAR(laterSum, ref.Response[n], tolerance) << "call " << n + 1;
        EXPECT_NEAR(firstSum, ref.Response[n] - e, tolerance) << "call " << n + 1;
        if (kind.FirstPart) {
            TBlockRecord out = later.Out();
            float integral = out.Float(kind.FirstPart);
            float proportional = out.Float(kind.FirstPart + 1);
            float derivative = out.Float(kind.FirstPart + 2);
            EXPECT_NEAR(integral, e * ref.Dt / ref.Ti, 1e-6);
            EXPECT_NEAR(proportional, n == 0 ? e : 0.0, 1e-6);
            double increment = kind.Increments ? laterOut : laterOut - laterPrevious;
            EXPECT_NEAR(integral + proportional + derivative, increment, tolerance);
        }
        laterPrevious = laterOut;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, TControllerReferenceTest,
                         ::testing::Combine(::testing::ValuesIn(kControllers),
                                            ::testing::ValuesIn(ControllerReferences())),
                         [](const auto& info) {
                             return TestName(std::string(std::get<0>(info.param).Name)) + "_" +
                                    ReferenceName(std::get<1>(info.param));
                         });

using TControllerTest = TBlocksTest;

// Integration permission, seen as the integral part of _PID_V_SIM from a last
// unlimited output L (state slot 4) with limits -10..10.
struct TPermissionRow {
    float K, Last, X;
    bool Integrates;
};

class TPermissionTest : public TBlocksTest, public ::testing::WithParamInterface<TPermissionRow> {};

TEST_P(TPermissionTest, IntegratesBeyondALimitOnlyTowardIt) {
    const TPermissionRow& row = GetParam();
    TBlock block(*FMopleth, "_PID_V_SIM", 8, 4, 5);
    SetController(block, kControllers[1], row.X, row.K, 2.0f, 0.0f);
    block.In().SetFloat(6, -10.0f);
    block.In().SetFloat(7, 10.0f);
    block.State().SetFloat(4, row.Last);
    block.Cycle();
    EXPECT_FLOAT_EQ(block.Out().Float(1), row.Integrates ? row.K * row.X / 2.0f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TPermissionTest,
    ::testing::Values(TPermissionRow{1, 0, 3, true}, TPermissionRow{1, 10, 3, true},
                      TPermissionRow{1, 15, 3, false}, TPermissionRow{1, 15, -3, true},
                      TPermissionRow{1, -15, -3, false}, TPermissionRow{1, -15, 3, true},
                      TPermissionRow{-1, 15, 3, true}, TPermissionRow{-1, 15, -3, false},
                      TPermissionRow{-1, -15, -3, true}, TPermissionRow{-1, -15, 3, false}),
    [](const auto& info) {
        const TPermissionRow& r = info.param;
        return RowName("K", r.K, "_last", r.Last, "_x", r.X);
    });

TEST_F(TControllerTest, PidWithTiBelowOneWorksAsWithOne) {
    const TControllerBlock& kind = kControllers[0];
    TBlock seed(*FMopleth, kind.Name, kind.Inputs, kind.Outputs, kind.State);
    seed.Cycle();
    TBlock half(*FMopleth, kind.Name, kind.Inputs, kind.Outputs, kind.State);
    TBlock one(*FMopleth, kind.Name, kind.Inputs, kind.Outputs, kind.State);
    SetController(half, kind, 1.5f, 2.0f, 0.5f, 0.5f);
    SetController(one, kind, 1.5f, 2.0f, 1.0f, 0.5f);
    for (int n = 0; n < 6; ++n) {
        half.Cycle();
        one.Cycle();
        EXPECT_EQ(half.Out().Float(0), one.Out().Float(0)) << "call " << n + 1;
    }
}

TEST_F(TControllerTest, PidHoldKeepsTheOutput) {
    const TControllerBlock& kind = kControllers[0];
    TBlock block(*FMopleth, kind.Name, kind.Inputs, kind.Outputs, kind.State);
    SetController(block, kind, 2.0f, 1.0f, 5.0f, 1.0f);
    block.Cycle(4);
    float held = block.Out().Float(0);
    block.In().SetFlag(1, true);
    for (float x : {2.0f, -7.0f, 30.0f}) {
        block.In().SetFloat(0, x);
        block.Cycle();
        EXPECT_EQ(block.Out().Float(0), held);
    }
}

TEST_F(TControllerTest, PidDeadZoneAndLimitsShapeTheOutput) {
    const TControllerBlock& kind = kControllers[0];
    TBlock block(*FMopleth, kind.Name, kind.Inputs, kind.Outputs, kind.State);
    SetController(block, kind, 0.9f, 1.0f, 1.0f, 0.0f);
    block.In().SetFloat(2, 2.0f);  // |x| < 1 lies in the zone
    block.Cycle(5);
    EXPECT_EQ(block.Out().Float(0), 0.0f);
    block.In().SetFloat(0, 3.0f);  // 2 beyond the zone, integrating 2 per call
    block.In().SetFloat(7, 5.0f);
    block.Cycle(3);
    EXPECT_EQ(block.Out().Float(0), 5.0f);
    EXPECT_GT(block.State().Float(4), 5.0f);  // the unlimited sum went on past the limit
}

// While the preset flag is set, the sum is held and reloaded with the preset
// value; once it clears, integration continues from there.
TEST_F(TControllerTest, PresetReloadsTheSum) {
    const TControllerBlock& kind = kControllers[2];
    TBlock block(*FMopleth, kind.Name, kind.Inputs, kind.Outputs, kind.State);
    SetController(block, kind, 1.0f, 1.0f, 1.0f, 0.0f);
    block.Cycle(3);  // seeded: no proportional step; integral 1 per call
    EXPECT_FLOAT_EQ(block.Out().Float(1), 3.0f);
    block.In().SetFlag(8, true);
    block.In().SetFloat(9, 20.0f);
    block.Cycle();
    EXPECT_FLOAT_EQ(block.Out().Float(1), 3.0f);
    EXPECT_FLOAT_EQ(block.State().Float(0), 20.0f);
    block.In().SetFlag(8, false);
    block.Cycle();
    EXPECT_FLOAT_EQ(block.Out().Float(1), 21.0f);
}

// _PID2AOOVR's first call in the process takes its last unlimited output as
// 0; a later instance whose slot says it is far beyond the limit does not.
TEST_F(TControllerTest, OverrideBlockClearsTheLastOutputOnItsFirstCallOnly) {
    const TControllerBlock& kind = kControllers[4];
    TBlock first(*FMopleth, kind.Name, kind.Inputs, kind.Outputs, kind.State);
    TBlock later(*FMopleth, kind.Name, kind.Inputs, kind.Outputs, kind.State);
    for (TBlock* block : {&first, &later}) {
        SetController(*block, kind, 2.0f, 1.0f, 4.0f, 0.0f);
        block->In().SetFloat(7, 10.0f);
        block->State().SetFloat(4, 50.0f);
        block->Cycle();
    }
    EXPECT_FLOAT_EQ(first.Out().Float(1), 0.5f);  // integral only: e dt / Ti
    EXPECT_FLOAT_EQ(later.Out().Float(1), 2.0f);  // proportional step only
}

// Once the sum of the I controller has passed a limit, a reversed input must
// bring it back (it used to freeze beyond the limit for good).
TEST_F(TControllerTest, IControllerComesBackFromBeyondItsLimit) {
    TBlock block(*FMopleth, "_IREG_SIM", 7, 1, 2);
    TBlockRecord in = block.In();
    in.SetFloat(0, 4.0f);
    in.SetFloat(3, 1.0f);
    in.SetFloat(4, 1.0f);
    in.SetFloat(5, 0.0f);
    in.SetFloat(6, 10.0f);
    block.Cycle(5);
    EXPECT_EQ(block.Out().Float(0), 10.0f);
    EXPECT_EQ(block.State().Float(1), 12.0f);  // 4, 8, 12, then held beyond the limit
    in.SetFloat(0, -1.0f);
    block.Cycle(2);
    EXPECT_EQ(block.Out().Float(0), 10.0f);
    block.Cycle();
    EXPECT_EQ(block.Out().Float(0), 9.0f);
    in.SetFlag(1, true);
    block.Cycle(3);
    EXPECT_EQ(block.Out().Float(0), 9.0f);
    EXPECT_EQ(block.State().Float(0), 9.0f);
}

TEST_F(TControllerTest, IControllerDeadZoneAndTiFloor) {
    TBlock block(*FMopleth, "_IREG_SIM", 7, 1, 2);
    TBlockRecord in = block.In();
    in.SetFloat(0, 3.0f);
    in.SetFloat(2, 2.0f);  // 3 becomes 2
    in.SetFloat(3, 1.5f);
    in.SetFloat(4, 0.25f);  // raised to 1
    in.SetFloat(5, -100.0f);
    in.SetFloat(6, 100.0f);
    FClock.SetCycleTime(0.5f);
    block.Cycle(2);
    EXPECT_FLOAT_EQ(block.Out().Float(0), 3.0f);
}

// Band of the PI loop, seen in the stored scaled input (state slot 0) with
// K = 1.
struct TBandRow {
    float X, Banded;
};

class TPiBandTest : public TBlocksTest, public ::testing::WithParamInterface<TBandRow> {};

TEST_P(TPiBandTest, MovesValuesOutsideTheBandAwayFromZero) {
    TBlock block(*FMopleth, "_PILOOP_SIM", 6, 1, 3);
    block.In().SetFloat(0, GetParam().X);
    block.In().SetFloat(2, 1.0f);
    block.Cycle();
    EXPECT_FLOAT_EQ(block.State().Float(0), GetParam().Banded);
}

INSTANTIATE_TEST_SUITE_P(Rows, TPiBandTest,
                         ::testing::Values(TBandRow{0.2f, 0.0f}, TBandRow{-0.2f, 0.0f},
                                           TBandRow{0.3f, 0.55f}, TBandRow{-1.0f, -1.25f},
                                           TBandRow{0.25f, 0.5f}),
                         [](const auto& info) { return RowName("x", info.param.X); });

TEST_F(TControllerTest, PiLoopRunsWithinZeroToHundred) {
    TBlock block(*FMopleth, "_PILOOP_SIM", 6, 1, 3);
    TBlockRecord in = block.In();
    in.SetFloat(0, 9.75f);  // banded to 10
    in.SetFloat(2, 2.0f);   // e = 20
    in.SetFloat(3, 10.0f);  // 2 per call
    block.Cycle();
    EXPECT_FLOAT_EQ(block.Out().Float(0), 22.0f);
    block.Cycle();
    EXPECT_FLOAT_EQ(block.Out().Float(0), 24.0f);
    block.Cycle(50);
    EXPECT_EQ(block.Out().Float(0), 100.0f);
    EXPECT_FLOAT_EQ(block.State().Float(1), 102.0f);  // stopped one call beyond the top
    in.SetFloat(0, -9.75f);
    block.Cycle();
    EXPECT_FLOAT_EQ(block.State().Float(1), 102.0f - 40.0f - 2.0f);
}

TEST_F(TControllerTest, PiLoopOffAndPreset) {
    TBlock block(*FMopleth, "_PILOOP_SIM", 6, 1, 3);
    TBlockRecord in = block.In();
    in.SetFloat(0, 5.0f);
    in.SetFloat(2, 2.0f);
    block.Cycle(3);
    EXPECT_GT(block.Out().Float(0), 0.0f);
    in.SetFlag(1, true);
    block.Cycle();
    EXPECT_EQ(block.Out().Float(0), 0.0f);
    EXPECT_EQ(block.State().Float(2), 0.0f);
    in.SetFlag(4, true);
    in.SetFloat(5, 42.0f);
    block.Cycle();
    EXPECT_EQ(block.Out().Float(0), 42.0f);
    EXPECT_EQ(block.State().Float(1), 42.0f);
    in.SetFloat(5, 140.0f);
    block.Cycle();
    EXPECT_EQ(block.Out().Float(0), 100.0f);
}

// The integral part of one _PDDP_SIM call is held to +-dt.
TEST_F(TControllerTest, PddpIntegralPartIsAtMostTheCycleTime) {
    FClock.SetCycleTime(2.0f);
    for (float x : {1000.0f, -1000.0f}) {
        TBlock block(*FMopleth, "_PDDP_V_SIM", 5, 4, 3);
        block.In().SetFloat(0, x);
        block.In().SetFloat(2, 1.0f);
        block.In().SetFloat(3, 5.0f);
        block.Cycle(2);
        EXPECT_EQ(block.Out().Float(1), x > 0 ? 2.0f : -2.0f);
    }
}

TEST_F(TControllerTest, PddpHoldGivesNoIncrement) {
    TBlock block(*FMopleth, "_PDDP_SIM", 5, 1, 3);
    block.In().SetFloat(0, 3.0f);
    block.In().SetFloat(2, 1.0f);
    block.In().SetFloat(3, 5.0f);
    block.In().SetFloat(4, 2.0f);
    block.Cycle(2);
    block.In().SetFlag(1, true);
    for (float x : {3.0f, 8.0f, -2.0f}) {
        block.In().SetFloat(0, x);
        block.Cycle();
        EXPECT_EQ(block.Out().Float(0), 0.0f);
    }
}

}  // namespace
