#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/blocks/blockharness.h"
#include "tests/blocks/controller_reference.h"
#include "tests/support/testname.h"

namespace {

struct TStepBlock {
    const char* Name;
    int Inputs, State;
};

std::ostream& operator<<(std::ostream& os, const TStepBlock& b) {
    return os << b.Name;
}

const TStepBlock kPddpS{"_PDDP_S", 6, 5};
const TStepBlock kPdS{"_PD_S", 5, 3};

void SetStep(TBlock& block, float x, float k, float t, float t2) {
    TBlockRecord in = block.In();
    in.SetFloat(0, x);
    in.SetFloat(3, k);
    in.SetFloat(4, t);
    if (block.InSlots().size() > 5) in.SetFloat(5, t2);
}

class TStepReferenceTest
    : public TBlocksTest,
      public ::testing::WithParamInterface<std::tuple<TStepBlock, TControllerReference>> {};

// The movements of the step blocks (output 0, percent of a cycle) add up to
// the controller's step response: sum of output 0 * dt / 100. As with the
// continuous controllers, the first instance misses the first proportional
// step and a later one starts from its zeroed state.
TEST_P(TStepReferenceTest, MovementsAddUpToTheReference) {
    const auto& [kind, ref] = GetParam();
    FClock.SetCycleTime(ref.Dt);
    TBlock first(*FMopleth, kind.Name, kind.Inputs, 2, kind.State);
    TBlock later(*FMopleth, kind.Name, kind.Inputs, 2, kind.State);
    SetStep(first, ref.X, ref.K, ref.Ti, ref.Td);
    SetStep(later, ref.X, ref.K, ref.Ti, ref.Td);
    const double e = double(ref.K) * ref.X;
    double firstSum = 0, laterSum = 0;
    for (std::size_t n = 0; n < ref.Response.size(); ++n) {
        first.Cycle();
        later.Cycle();
        firstSum += first.Out().Float(0) * ref.Dt / 100.0;
        laterSum += later.Out().Float(0) * ref.Dt / 100.0;
        double tolerance = 2e-5 * (1 + std::fabs(ref.Response[n]));
        EXPECT_NEAR(laterSum, ref.Response[n], tolerance) << "call " << n + 1;
        EXPECT_NEAR(firstSum, ref.Response[n] - e, tolerance) << "call " << n + 1;
    }
}

// The PI block has no derivative part: it takes the rows without one.
std::vector<std::tuple<TStepBlock, TControllerReference>> StepReferenceRows() {
    std::vector<std::tuple<TStepBlock, TControllerReference>> rows;
    for (const TControllerReference& ref : ControllerReferences()) {
        rows.emplace_back(kPddpS, ref);
        if (ref.Td == 0.0f) rows.emplace_back(kPdS, ref);
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, TStepReferenceTest, ::testing::ValuesIn(StepReferenceRows()),
                         [](const auto& info) {
                             return TestName(std::get<0>(info.param).Name) + "_" +
                                    ReferenceName(std::get<1>(info.param));
                         });

using TStepControlTest = TBlocksTest;

TEST_F(TStepControlTest, FirstCallGivesTheIntegralPartOnly) {
    TBlock block(*FMopleth, "_PDDP_S", 6, 2, 5);
    SetStep(block, 5.0f, 1.0f, 10.0f, 0.0f);
    block.Cycle();
    EXPECT_FLOAT_EQ(block.Out().Float(0), 50.0f);
    EXPECT_FLOAT_EQ(block.Out().Float(1), 50.0f);
}

// A later instance (no stored cycle time) asks for 150 %: 100 % now, the rest
// carried into the next calls.
TEST_F(TStepControlTest, MovementBeyondOneCycleIsCarried) {
    for (const TStepBlock& kind : {kPddpS, kPdS}) {
        TBlock seed(*FMopleth, kind.Name, kind.Inputs, 2, kind.State);
        seed.Cycle();
        TBlock block(*FMopleth, kind.Name, kind.Inputs, 2, kind.State);
        SetStep(block, 0.75f, 1.0f, 1.0f, 0.0f);
        struct TRow {
            float Movement, Limited;
        };
        for (TRow row : {TRow{150, 100}, TRow{75, 100}, TRow{75, 100}, TRow{75, 75}}) {
            block.Cycle();
            EXPECT_FLOAT_EQ(block.Out().Float(0), row.Movement) << kind;
            EXPECT_FLOAT_EQ(block.Out().Float(1), row.Limited) << kind;
        }
    }
}

// The carried movement keeps its duration in seconds when the cycle time
// changes: its share of the new cycle is carry * last dt / dt. A stored
// cycle time of 0 counts as the current one.
struct TCarryRow {
    float LastDt, Dt, Carry, Limited, CarryAfter;
};

void PrintTo(const TCarryRow& row, std::ostream* os) {
    *os << "last dt " << row.LastDt << " dt " << row.Dt << " carry " << row.Carry;
}

class TCarryTest : public TBlocksTest,
                   public ::testing::WithParamInterface<std::tuple<TStepBlock, TCarryRow>> {};

TEST_P(TCarryTest, KeepsItsDuration) {
    const auto& [kind, row] = GetParam();
    TBlock seed(*FMopleth, kind.Name, kind.Inputs, 2, kind.State);
    seed.Cycle();
    TBlock block(*FMopleth, kind.Name, kind.Inputs, 2, kind.State);
    SetStep(block, 0.0f, 1.0f, 10.0f, 0.0f);
    int carrySlot = kind.State == 5 ? 3 : 1;
    block.State().SetFloat(carrySlot, row.Carry);
    block.State().SetFloat(carrySlot + 1, row.LastDt);
    FClock.SetCycleTime(row.Dt);
    block.Cycle();
    EXPECT_EQ(block.Out().Float(0), 0.0f);
    EXPECT_FLOAT_EQ(block.Out().Float(1), row.Limited);
    EXPECT_FLOAT_EQ(block.State().Float(carrySlot), row.CarryAfter);
    EXPECT_EQ(block.State().Float(carrySlot + 1), row.Dt);
}

INSTANTIATE_TEST_SUITE_P(Rows, TCarryTest,
                         ::testing::Combine(::testing::Values(kPddpS, kPdS),
                                            ::testing::Values(TCarryRow{1, 2, 50, 25, 0},
                                                              TCarryRow{1, 0.5f, 50, 100, 0},
                                                              TCarryRow{2, 1, 30, 60, 0},
                                                              TCarryRow{1, 0.5f, 80, 100, 60},
                                                              TCarryRow{1, 1, -130, -100, -30},
                                                              TCarryRow{0, 2, 50, 50, 0})),
                         [](const auto& info) {
                             const TCarryRow& r = std::get<1>(info.param);
                             return TestName(std::get<0>(info.param).Name) +
                                    RowName("_last_dt", r.LastDt, "_dt", r.Dt, "_carry", r.Carry);
                         });

// T below 1 and T2 below 0 are raised in the input record itself.
TEST_F(TStepControlTest, TimeConstantsAreRaisedInTheInputRecord) {
    TBlock pddp(*FMopleth, "_PDDP_S", 6, 2, 5);
    SetStep(pddp, 1.0f, 1.0f, 0.2f, -3.0f);
    pddp.Cycle();
    EXPECT_EQ(pddp.In().Float(4), 1.0f);
    EXPECT_EQ(pddp.In().Float(5), 0.0f);
    TBlock pd(*FMopleth, "_PD_S", 5, 2, 3);
    SetStep(pd, 1.0f, 1.0f, 0.2f, 0.0f);
    pd.Cycle();
    EXPECT_EQ(pd.In().Float(4), 1.0f);
}

// Either stop flag gives no movement and drops the carried one.
TEST_F(TStepControlTest, StopFlagsHaltAndDropTheCarry) {
    for (const TStepBlock& kind : {kPddpS, kPdS})
        for (int stopSlot : {1, 2}) {
            TBlock seed(*FMopleth, kind.Name, kind.Inputs, 2, kind.State);
            seed.Cycle();
            TBlock block(*FMopleth, kind.Name, kind.Inputs, 2, kind.State);
            SetStep(block, 2.0f, 1.0f, 1.0f, 0.0f);
            block.Cycle();
            EXPECT_GT(block.Out().Float(1), 99.0f);
            block.In().SetFlag(stopSlot, true);
            block.In().SetFloat(0, 7.0f);
            block.Cycle(2);
            EXPECT_EQ(block.Out().Float(0), 0.0f) << kind;
            EXPECT_EQ(block.Out().Float(1), 0.0f) << kind;
            block.In().SetFlag(stopSlot, false);
            block.Cycle();
            EXPECT_FLOAT_EQ(block.Out().Float(0), 100.0f) << kind;  // integral only, held to dt
        }
}

// The pulse modulator called as the blocks call it, on its exported sum and
// delay. One character per call: o open, c close, - neither.
using TModulator = void (*)(float, unsigned char, unsigned char, unsigned char, float, float,
                            unsigned char*, unsigned char*);

struct TPulseRow {
    const char* Name;
    float Percentage, Pulse, Dt;
    std::string Pattern;
};

class TModulatorTest : public TBlocksTest, public ::testing::WithParamInterface<TPulseRow> {};

TEST_P(TModulatorTest, TurnsMovementIntoPulses) {
    const TPulseRow& row = GetParam();
    auto modulate = reinterpret_cast<TModulator>(FMopleth->Symbol("_PDM"));
    ASSERT_TRUE(modulate);
    FClock.SetCycleTime(row.Dt);
    unsigned char open = 0, close = 0;
    std::string pattern;
    for (std::size_t n = 0; n < row.Pattern.size(); ++n) {
        modulate(row.Percentage, 0, 0, 0, row.Pulse, 0.0f, &open, &close);
        pattern += open ? (close ? '!' : 'o') : (close ? 'c' : '-');
    }
    EXPECT_EQ(pattern, row.Pattern);
}

INSTANTIATE_TEST_SUITE_P(Rows, TModulatorTest,
                         ::testing::Values(TPulseRow{"halfOpen", 50, 2, 1, "----oo--oo--oo--"},
                                           TPulseRow{"halfClose", -50, 2, 1, "----cc--cc--cc--"},
                                           TPulseRow{"full", 100, 1, 1, "-ooooooo"},
                                           TPulseRow{"shortPulses", 25, 0.5f, 1, "--o---o---o"},
                                           TPulseRow{"tooLittle", 10, 5, 1, "----------"},
                                           TPulseRow{"halfSecondCycles", 50, 1, 0.5f,
                                                     "----oo--oo--"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TStepControlTest, ForcedOutputsWinAndClearTheSum) {
    auto modulate = reinterpret_cast<TModulator>(FMopleth->Symbol("_PDM"));
    auto sum = static_cast<float*>(FMopleth->Symbol("_PDM_SUM"));
    ASSERT_TRUE(modulate && sum);
    unsigned char open = 0, close = 0;
    modulate(50, 0, 0, 0, 2, 0, &open, &close);
    modulate(50, 0, 0, 0, 2, 0, &open, &close);
    EXPECT_FLOAT_EQ(*sum, 0.5f);
    struct TRow {
        unsigned char ForceOpen, ForceClose, Stop;
        unsigned char Open, Close;
    };
    for (TRow row : {TRow{1, 0, 0, 1, 0}, TRow{0, 1, 0, 0, 1}, TRow{1, 1, 0, 0, 0},
                     TRow{1, 0, 1, 0, 0}, TRow{0, 1, 0, 0, 1}}) {
        modulate(50, row.ForceOpen, row.ForceClose, row.Stop, 2, 0, &open, &close);
        EXPECT_EQ(open, row.Open);
        EXPECT_EQ(close, row.Close);
        EXPECT_EQ(*sum, 0.0f);
    }
    // Released: the forced output drops on the next call unless a pulse starts.
    modulate(50, 0, 0, 0, 2, 0, &open, &close);
    EXPECT_EQ(close, 0);
    EXPECT_FLOAT_EQ(*sum, 0.5f);
}

// A pulse running one way delays a pulse the other way until the call after
// it has ended.
TEST_F(TStepControlTest, OppositePulseWaitsForTheRunningOne) {
    auto modulate = reinterpret_cast<TModulator>(FMopleth->Symbol("_PDM"));
    ASSERT_TRUE(modulate);
    unsigned char open = 0, close = 0;
    std::string pattern;
    for (float percentage : {0.f, 200.f, -300.f, -300.f, -300.f, -300.f, 0.f}) {
        modulate(percentage, 0, 0, 0, 1.5f, 0.0f, &open, &close);
        pattern += open ? (close ? '!' : 'o') : (close ? 'c' : '-');
    }
    EXPECT_EQ(pattern, "-oo-ccc");
}

enum { kPx, kForceOpen, kForceClose, kStop };

// A steady 20 % movement drives the PID step block's open output 20 % of
// the time, in pulses of the set length.
TEST_F(TStepControlTest, PidStepBlockOpensForItsShareOfTheTime) {
    TBlock block(*FMopleth, "_PIDP_SIM", 10, 2, 5);
    TBlockRecord in = block.In();
    in.SetFloat(kPx, 2.0f);
    in.SetFloat(5, 1.0f);   // K
    in.SetFloat(6, 10.0f);  // T: 0.2 s of movement per second
    in.SetFloat(8, 2.0f);   // pulse length
    int opened = 0, longest = 0, run = 0;
    for (int n = 0; n < 200; ++n) {
        block.Cycle();
        EXPECT_FALSE(block.Out().Flag(1));
        run = block.Out().Flag(0) ? run + 1 : 0;
        opened += block.Out().Flag(0);
        longest = std::max(longest, run);
    }
    EXPECT_NEAR(opened, 40, 2);
    EXPECT_EQ(longest, 2);
}

TEST_F(TStepControlTest, PidStepBlockDeadZoneAndForcedOutputs) {
    TBlock block(*FMopleth, "_PIDP_SIM", 10, 2, 5);
    TBlockRecord in = block.In();
    in.SetFloat(kPx, 1.5f);
    in.SetFloat(4, 4.0f);  // |x| < 2 is inside the zone
    in.SetFloat(5, 1.0f);
    in.SetFloat(6, 1.0f);
    in.SetFloat(8, 1.0f);
    block.Cycle(10);
    EXPECT_FALSE(block.Out().Flag(0));
    EXPECT_FALSE(block.Out().Flag(1));
    EXPECT_EQ(block.State().Float(3), 0.0f);
    in.SetFlag(kForceClose, true);
    block.Cycle();
    EXPECT_TRUE(block.Out().Flag(1));
    in.SetFlag(kStop, true);
    block.Cycle();
    EXPECT_FALSE(block.Out().Flag(1));
    EXPECT_EQ(block.State().Float(0), 0.0f);
}

// The parts of the V variant are those of the percentage: (i + p + d) * 100 / dt.
TEST_F(TStepControlTest, PidStepPartsAddUpToTheMovement) {
    TBlock block(*FMopleth, "_PIDP_V_SIM", 10, 5, 5);
    TBlockRecord in = block.In();
    in.SetFloat(5, 2.0f);
    in.SetFloat(6, 8.0f);
    in.SetFloat(7, 1.0f);
    in.SetFloat(8, 100.0f);  // no pulse: the movement stays in the sum
    FClock.SetCycleTime(0.5f);
    float summed = 0.0f;
    for (float x : {0.0f, 1.0f, 1.0f, 3.0f, -2.0f}) {
        in.SetFloat(kPx, x);
        block.Cycle();
        TBlockRecord out = block.Out();
        EXPECT_LE(std::fabs(out.Float(2)), 0.5f);  // the integral part is held to dt
        EXPECT_FLOAT_EQ(out.Float(2), std::max(-0.5f, std::min(0.5f, 2.0f * x * 0.5f / 8.0f)));
        summed += (out.Float(2) + out.Float(3) + out.Float(4)) * 100.0f / 0.5f * 0.5f / 100.0f;
        EXPECT_NEAR(block.State().Float(3), summed, 1e-5);
    }
}

// The PI step block's first call in the process only clears the modulator;
// from then on the banded input drives it.
TEST_F(TStepControlTest, PiStepBlockStartsWithTheModulatorCleared) {
    TBlock block(*FMopleth, "_PIP_SIM", 8, 2, 4);
    TBlockRecord in = block.In();
    in.SetFloat(kPx, 0.75f);  // banded to 1
    in.SetFloat(4, 1.0f);
    in.SetFloat(5, 10.0f);
    in.SetFloat(6, 0.25f);
    block.Cycle();
    EXPECT_FALSE(block.Out().Flag(0));
    EXPECT_EQ(block.State().Float(3), 0.0f);
    EXPECT_EQ(block.State().Float(1), 0.0f);
    block.Cycle();
    EXPECT_FLOAT_EQ(block.State().Float(3), 10.0f);
    EXPECT_FLOAT_EQ(block.State().Float(1), 0.1f);
    EXPECT_FALSE(block.Out().Flag(0));
    block.Cycle(2);
    EXPECT_TRUE(block.Out().Flag(0));
    // Inside the band nothing moves.
    TBlock banded(*FMopleth, "_PIP_SIM", 8, 2, 4);
    banded.In().SetFloat(kPx, 0.2f);
    banded.In().SetFloat(4, 1.0f);
    banded.In().SetFloat(6, 0.25f);
    for (int n = 0; n < 5; ++n) {
        banded.Cycle();
        EXPECT_EQ(banded.State().Float(3), 0.0f);
        EXPECT_FALSE(banded.Out().Flag(0));
        EXPECT_FALSE(banded.Out().Flag(1));
    }
}

}  // namespace
