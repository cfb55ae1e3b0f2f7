/*
 * Drives the blocks of the library behind FQuivane with a clock the tests set, and compares their
 * slots with worked rows or a reference calculation. A test usually builds a TBlock by symbol name
 * and slot counts, fills the input record, sets FClock, calls Cycle and reads the records. The
 * clock has to be set before Cycle, since the result belongs to the time of that call. Records
 * keep their contents between calls, so the order of the cycles is often part of the test. Time
 * programs also read float tables, which TProgramTables owns and must keep alive while the block
 * runs.
 */
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/common/floattable.h"
#include "tests/blocks/blockharness.h"
#include "tests/support/testname.h"

namespace {

using TScheduleTest = TBlocksTest;
using TMinutesHelper = void (*)(std::int32_t, std::int32_t*);
using TDateHelper = void (*)(std::int32_t, std::int32_t*, std::int32_t*);

// A time of day in the blocks' hhmm form as a row's name shows it: 0x0630 is "0630".
std::string ClockName(std::int32_t hhmm) {
    // A 32-bit word prints as at most eight hex digits, so 16 bytes hold any value, also one that
    // is no time of day, such as 0x9999.
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(hhmm));
    return text;
}

// Writes a moment as date, hour and minute for failure messages; seconds are left out.
std::string Stamp(std::chrono::sys_seconds t) {
    using namespace std::chrono;
    // floor rounds towards the past, so the remainder used for the time of day is never negative.
    year_month_day ymd{floor<days>(t)};
    hh_mm_ss<seconds> hms{t - sys_seconds{floor<days>(t)}};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), int(hms.hours().count()),
                  int(hms.minutes().count()));
    return text;
}

// Every valid time of day, its BCD word built from decimal text.
TEST_F(TScheduleTest, EveryTimeOfDayConvertsToItsMinutes) {
    // The helpers take plain arguments instead of a block record and are called through typed
    // pointers. The cast cannot check the signature, so the alias has to match the library's
    // function.
    auto toMinutes = reinterpret_cast<TMinutesHelper>(FQuivane->Symbol("_TIMETOMINUTES_SIM"));
    auto limited = reinterpret_cast<TMinutesHelper>(FQuivane->Symbol("_TOMINLIMIT_SIM"));
    ASSERT_TRUE(toMinutes && limited);
    for (int h = 0; h < 24; ++h)
        for (int m = 0; m < 60; ++m) {
            // -1 is not a possible result here, so a helper that writes nothing fails the
            // comparison below.
            std::int32_t a = -1, b = -1;
            toMinutes(Bcd(h, m), &a);
            limited(Bcd(h, m), &b);
            ASSERT_EQ(a, h * 60 + m) << h << ":" << m;
            ASSERT_EQ(b, h * 60 + m) << h << ":" << m;
        }
}

// Words that are no time of day: each BCD part counts modulo 256, and the
// limited form stops at 1440.
TEST_F(TScheduleTest, OutOfRangeTimesConvertAsBytes) {
    auto toMinutes = reinterpret_cast<TMinutesHelper>(FQuivane->Symbol("_TIMETOMINUTES_SIM"));
    auto limited = reinterpret_cast<TMinutesHelper>(FQuivane->Symbol("_TOMINLIMIT_SIM"));
    ASSERT_TRUE(toMinutes && limited);
    struct TRow {
        std::int32_t Time, Minutes, Limited;
    };
    // Each byte counts as ten times its high digit plus its low digit, even for digits above 9:
    // 0x1A00 is 1 * 10 + 10 = 20 hours, or 1200 minutes, and 0x00FF is 15 * 10 + 15 = 165 minutes.
    // In 0x260000 the hour part is 0x2600, which gives 0x260 * 10 = 6080; modulo 256 that leaves
    // 192 hours, so 11520 minutes, and the limited form returns 1440.
    for (TRow row : {TRow{0x2359, 1439, 1439}, TRow{0x2400, 1440, 1440}, TRow{0x2500, 1500, 1440},
                     TRow{0x9999, 99 + 60 * 99, 1440}, TRow{0x00FF, 165, 165},
                     TRow{0x1A00, 1200, 1200}, TRow{0x260000, 60 * (6080 % 256), 1440}}) {
        std::int32_t a = -1, b = -1;
        toMinutes(row.Time, &a);
        limited(row.Time, &b);
        EXPECT_EQ(a, row.Minutes) << std::hex << row.Time;
        EXPECT_EQ(b, row.Limited) << std::hex << row.Time;
    }
}

TEST_F(TScheduleTest, EveryDateConvertsToDayAndMonth) {
    auto toDayMonth = reinterpret_cast<TDateHelper>(FQuivane->Symbol("_DATETODM_SIM"));
    ASSERT_TRUE(toDayMonth);
    // Every month is tried with 31 days, 31 February included, because the conversion splits
    // digits and does not consult a calendar. The day is in the high byte: 0x3102 gives day 31,
    // month 2.
    for (int month = 1; month <= 12; ++month)
        for (int day = 1; day <= 31; ++day) {
            std::int32_t d = -1, m = -1;
            toDayMonth(Bcd(day, month), &d, &m);
            ASSERT_EQ(d, day);
            ASSERT_EQ(m, month);
        }
}

struct THeatingRow {
    float X, Shift, Expected;
};

class THeatingPlanTest : public TBlocksTest, public ::testing::WithParamInterface<THeatingRow> {};

// The curve through (-20, 80), (0, 50) and (20, 20), extrapolated beyond.
TEST_P(THeatingPlanTest, FollowsTwoSegments) {
    const THeatingRow& row = GetParam();
    TBlock block(*FQuivane, "_HEATINGPLAN_SIM", 7, 1);
    TBlockRecord in = block.In();
    // Input order: x, the two outer x values, the x of the bend, the two outer y values and the
    // shift. The y of the bend is not an input; the expected 50 is the mean of 80 and 20, and the
    // shift is added to it.
    const float slots[] = {row.X, -20.0f, 20.0f, 0.0f, 80.0f, 20.0f, row.Shift};
    for (int i = 0; i < 7; ++i) in.SetFloat(i, slots[i]);
    block.Cycle();
    EXPECT_FLOAT_EQ(block.Out().Float(0), row.Expected);
}

// With shift 0, x = 10 gives 50 - 30 * 10 / 20 = 35, and x = 30 stays on the same line down to 5.
// With shift 10 the bend lies at 60 while the outer points stay, so x = 10 gives 60 - 40 * 10 / 20
// = 40 and x = -10 gives the mean of 80 and 60.
INSTANTIATE_TEST_SUITE_P(Rows, THeatingPlanTest,
                         ::testing::Values(THeatingRow{0, 0, 50}, THeatingRow{10, 0, 35},
                                           THeatingRow{-30, 0, 95}, THeatingRow{30, 0, 5},
                                           THeatingRow{-20, 0, 80}, THeatingRow{20, 0, 20},
                                           // a shift bends the curve at xm only
                                           THeatingRow{0, 10, 60}, THeatingRow{10, 10, 40},
                                           THeatingRow{-10, 10, 70}),
                         [](const auto& info) {
                             // Test names have to be unique, and x = 0 and x = 10 both occur with
                             // two shifts, so the name needs both numbers.
                             return RowName("x", info.param.X, "_shift", info.param.Shift);
                         });

// Hysteresis: on above a + band, off below a, kept between; off freezes it.
TEST_F(TScheduleTest, WaterCorrectionSwitchesWithHysteresis) {
    // Inputs are the base value 50, the threshold a = 10, the measured b, the off flag and the
    // band 2. While active, the value is the base minus b - a.
    TBlock block(*FQuivane, "_STRAIGHTWATERCORR_SIM", 5, 2, 1);
    TBlockRecord in = block.In();
    in.SetFloat(0, 50.0f);
    in.SetFloat(1, 10.0f);
    in.SetFloat(4, 2.0f);
    struct TRow {
        float B;
        bool Off;
        bool Active;
        float Value;
    };
    // The rows form one sequence on one block, so their order matters. 11 appears while inactive
    // and while active and gives 50 or 49, since inside the band the earlier state decides. 12 is
    // exactly a + band and does not switch on; 10 is exactly a and does not switch off. During the
    // two off rows b falls to 9, below a, yet the next row is active at 11: the state was kept
    // although the output showed inactive.
    for (TRow row :
         {TRow{11, false, false, 50}, TRow{12, false, false, 50}, TRow{12.5f, false, true, 47.5f},
          TRow{11, false, true, 49}, TRow{10, false, true, 50}, TRow{13, true, false, 50},
          TRow{9, true, false, 50}, TRow{11, false, true, 49}, TRow{9.5f, false, false, 50},
          TRow{11, false, false, 50}}) {
        in.SetFloat(2, row.B);
        in.SetFlag(3, row.Off);
        block.Cycle();
        EXPECT_EQ(block.Out().Flag(1), row.Active) << "b " << row.B;
        EXPECT_FLOAT_EQ(block.Out().Float(0), row.Value) << "b " << row.B;
    }
}

// Fills the inputs of the start/stop block and leaves its outputs and state alone, so a test can
// call it again on a running block. The 6 degrees between inputs 0 and 1, divided by a divisor,
// give the minutes required: 6 / 0.05 = 120 and 6 / 1 = 6. t1 and t2 bound the period in hhmm
// form.
void SetOss(TBlock& block, std::int32_t t1, std::int32_t t2, float startDivisor,
            float stopDivisor) {
    TBlockRecord in = block.In();
    in.SetFloat(0, 15.0f);
    in.SetFloat(1, 21.0f);
    in.SetFloat(2, startDivisor);
    in.SetFloat(3, stopDivisor);
    in.SetInt(4, t1);
    in.SetInt(5, t2);
}

// 120 minutes required and 120 left: eleven calls count up, the twelfth
// latches the early start, and the next shows the period as begun.
TEST_F(TScheduleTest, OptimumStartLatchesAfterElevenCalls) {
    // Output 0 is the period, output 1 the early start and output 2 the early stop. State slot 2
    // holds the call counter and state slot 0 the start latch.
    TBlock block(*FQuivane, "_OSS_SIM", 6, 3, 3);
    SetOss(block, 0x0800, 0x1700, 0.05f, 1.0f);
    // 06:00 to 08:00 leaves exactly the 120 minutes required, so this also shows that equality
    // counts up.
    FClock.SetTimeOfDay(0x0600);
    for (int n = 1; n <= 11; ++n) {
        block.Cycle();
        // An assertion that ends the test is used here, because a wrong count would make each
        // later call fail as well.
        ASSERT_EQ(block.State().Int(2), n);
        ASSERT_FALSE(block.Out().Flag(1));
    }
    block.Cycle();
    // The period output lags the latch by one call, so on this call the start is on while the
    // period is still off.
    EXPECT_TRUE(block.Out().Flag(1));
    EXPECT_FALSE(block.Out().Flag(0));
    block.Cycle();
    EXPECT_TRUE(block.Out().Flag(0));
    EXPECT_TRUE(block.Out().Flag(1));
    // Once the period has begun, the start latch and its output clear.
    FClock.SetTimeOfDay(0x0800);
    // At 08:00 the clock itself is inside the period, so output 0 stays on without the latch.
    block.Cycle();
    EXPECT_TRUE(block.Out().Flag(0));
    EXPECT_FALSE(block.Out().Flag(1));
    EXPECT_FALSE(block.State().Flag(0));
}

// Enough time left counts the counter back down; a period over midnight
// places the clock inside it after midnight.
TEST_F(TScheduleTest, OptimumStartCountsDownAndWrapsOverMidnight) {
    TBlock block(*FQuivane, "_OSS_SIM", 6, 3, 3);
    // 22:00 to 06:00 has its start later in the day than its end, which is what makes the period
    // run over midnight.
    SetOss(block, 0x2200, 0x0600, 0.05f, 1.0f);
    FClock.SetTimeOfDay(0x2000);  // 120 required, 120 left
    // Three calls leave the counter well below the latch, so the next step can show it falling by
    // one.
    block.Cycle(3);
    EXPECT_EQ(block.State().Int(2), 3);
    FClock.SetTimeOfDay(0x1900);  // 180 left
    block.Cycle();
    EXPECT_EQ(block.State().Int(2), 2);
    EXPECT_FALSE(block.Out().Flag(0));
    // 01:30 is earlier than both 22:00 and, as a number, 06:00; it counts as inside because the
    // period began on the evening before.
    FClock.SetTimeOfDay(0x0130);
    block.Cycle();
    EXPECT_TRUE(block.Out().Flag(0));
    // The end belongs to the outside: at 06:00 exactly the period is over.
    FClock.SetTimeOfDay(0x0600);
    block.Cycle();
    EXPECT_FALSE(block.Out().Flag(0));
}

// Inside the period the stop side runs: required 6 minutes with 5 left.
TEST_F(TScheduleTest, OptimumStopEndsThePeriodEarly) {
    TBlock block(*FQuivane, "_OSS_SIM", 6, 3, 3);
    // With a stop divisor of 1 the 6 minutes required exceed the 5 left until 17:00, so each call
    // counts towards the stop.
    SetOss(block, 0x0800, 0x1700, 1.0f, 1.0f);
    FClock.SetTimeOfDay(0x1655);
    // Twelve calls latch the stop, as on the start side, and the period output again follows one
    // call later.
    block.Cycle(12);
    EXPECT_TRUE(block.Out().Flag(2));
    EXPECT_TRUE(block.Out().Flag(0));
    block.Cycle();
    EXPECT_FALSE(block.Out().Flag(0));
    EXPECT_TRUE(block.Out().Flag(2));
}

// A time of 24:00 or later leaves outputs and state as they were.
TEST_F(TScheduleTest, TimesBeyondTheDayLeaveOutputsAlone) {
    TBlock oss(*FQuivane, "_OSS_SIM", 6, 3, 3);
    TBlock preact(*FQuivane, "_PREACT_SIM", 4, 1);
    // Each pair has one time past the day, first the start and then the end, so both are seen to
    // be checked.
    for (auto [t1, t2] : {std::pair{0x2400, 0x1700}, std::pair{0x0800, 0x2430}}) {
        SetOss(oss, t1, t2, 1.0f, 1.0f);
        // These marks are set again for each pair, so the second pair does not start from what the
        // first left behind.
        oss.OutSlots() = {1, 0, 1};
        oss.StateSlots() = {0, 1, 7};
        preact.In().SetInt(0, t1);
        preact.In().SetInt(2, t2);
        // The second byte is set as well, so the comparison covers the whole slot and not just the
        // flag in its low byte.
        preact.OutSlots() = {0x0101};
        FClock.SetTimeOfDay(0x1200);
        oss.Cycle();
        preact.Cycle();
        EXPECT_EQ(oss.OutSlots(), (std::vector<std::uint32_t>{1, 0, 1}));
        EXPECT_EQ(oss.StateSlots(), (std::vector<std::uint32_t>{0, 1, 7}));
        EXPECT_EQ(preact.OutSlots()[0], 0x0101u);
    }
}

// Pre-activation: on a lead before t1, off a lead before t2, with the period
// running over midnight in the second set.
struct TPreactRow {
    // T1, T2 and Now are hhmm words, while the leads are plain minutes: 30 before 0x0700 is
    // 0x0630.
    std::int32_t T1, Lead1, T2, Lead2, Now;
    bool On;
};

class TPreactTest : public TBlocksTest, public ::testing::WithParamInterface<TPreactRow> {};

TEST_P(TPreactTest, SwitchesTheLeadBeforeEachEdge) {
    const TPreactRow& row = GetParam();
    // The four inputs alternate edge and lead: start, start lead, end, end lead.
    TBlock block(*FQuivane, "_PREACT_SIM", 4, 1);
    TBlockRecord in = block.In();
    in.SetInt(0, row.T1);
    in.SetInt(1, row.Lead1);
    in.SetInt(2, row.T2);
    in.SetInt(3, row.Lead2);
    FClock.SetTimeOfDay(row.Now);
    block.Cycle();
    EXPECT_EQ(block.Out().Flag(0), row.On);
}

// Each switching edge has a row one minute before it and one on it. In the first set 07:00 less 30
// minutes switches on at 06:30, and the end without a lead switches off at 17:00. In the second,
// 22:00 less 30 minutes gives 21:30 and 06:00 less 15 minutes gives 05:45, with midnight itself
// inside.
INSTANTIATE_TEST_SUITE_P(Rows, TPreactTest,
                         ::testing::Values(TPreactRow{0x0700, 30, 0x1700, 0, 0x0630, true},
                                           TPreactRow{0x0700, 30, 0x1700, 0, 0x0629, false},
                                           TPreactRow{0x0700, 30, 0x1700, 0, 0x1659, true},
                                           TPreactRow{0x0700, 30, 0x1700, 0, 0x1700, false},
                                           TPreactRow{0x2200, 30, 0x0600, 15, 0x2129, false},
                                           TPreactRow{0x2200, 30, 0x0600, 15, 0x2130, true},
                                           TPreactRow{0x2200, 30, 0x0600, 15, 0x0000, true},
                                           TPreactRow{0x2200, 30, 0x0600, 15, 0x0544, true},
                                           TPreactRow{0x2200, 30, 0x0600, 15, 0x0545, false}),
                         [](const auto& info) {
                             // The leads are left out of the name, since the two edges and the
                             // time already tell the rows apart.
                             const TPreactRow& r = info.param;
                             return "from" + ClockName(r.T1) + "_to" + ClockName(r.T2) + "_at" +
                                    ClockName(r.Now);
                         });

// Rate of a ramp rising 0.5 per call at dt = 1 s, measured over nine counted
// cycles: (x at the end - x at the start) / (900 hundredths / 6000).
TEST_F(TScheduleTest, RateOfARampPerMinute) {
    // Input 0 is x, input 1 the last rate, inputs 2 and 3 the limits and input 4 the flag that
    // keeps the measurement running.
    TBlock block(*FQuivane, "_RATE_SIM", 5, 1, 3);
    TBlockRecord in = block.In();
    in.SetFloat(1, 7.0f);
    in.SetFloat(2, -1000.0f);
    in.SetFloat(3, 1000.0f);
    float x = 10.0f;
    in.SetFlag(4, true);
    // The first of the ten calls takes the starting value and counts no time, so nine cycles of 1
    // s make 900 hundredths.
    for (int n = 0; n < 10; ++n) {
        in.SetFloat(0, x);
        block.Cycle();
        EXPECT_EQ(block.Out().Float(0), 7.0f);  // the last rate while measuring
        x += 0.5f;
    }
    EXPECT_EQ(block.State().Int(1), 900);
    // The falling flag ends the measurement, and the call that sees it computes the rate.
    in.SetFlag(4, false);
    in.SetFloat(0, x);
    block.Cycle();
    // x has reached 15 here, so the rate is 5 / 0.15, about 33.33 per minute.
    EXPECT_FLOAT_EQ(block.Out().Float(0), (x - 10.0f) / (900.0f / 6000.0f));
    // The block writes the new rate back into its own input record, from where later calls take
    // it.
    EXPECT_EQ(in.Float(1), block.Out().Float(0));
    // The limits are applied on each call, not just when a rate is computed: lowering the upper
    // one to 20 cuts the stored 33.33 without a new measurement.
    in.SetFloat(3, 20.0f);
    block.Cycle();
    EXPECT_EQ(block.Out().Float(0), 20.0f);
}

// A measurement of a single call (or of cycles below a hundredth of a
// second) counts no time: a change divides by zero into an infinite rate,
// held at the limits; no change keeps the last rate instead of a NaN.
TEST_F(TScheduleTest, RateOfAMeasurementWithoutTime) {
    // The three ends give 0 / 0, a positive number over 0 and a negative number over 0; in
    // floating point these are NaN, plus infinity and minus infinity.
    struct {
        float End;  // x when the measurement ends; it starts at 50
        float Rate;
    } const rows[] = {{50.0f, 3.0f}, {50.5f, 1000.0f}, {-7.0f, -1000.0f}};
    // A cycle of 0.004 s is 0.4 hundredths, which counts as 0. Five of them would add up to 2 if
    // fractions were carried along, and the check on state slot 1 shows that they are not.
    for (float dt : {1.0f, 0.004f}) {
        for (const auto& row : rows) {
            FClock.SetCycleTime(dt);
            // A new block for each row starts with zeroed state, so no measurement carries over.
            TBlock block(*FQuivane, "_RATE_SIM", 5, 1, 3);
            TBlockRecord in = block.In();
            in.SetFloat(0, 50.0f);
            in.SetFloat(1, 3.0f);
            in.SetFloat(2, -1000.0f);
            in.SetFloat(3, 1000.0f);
            in.SetFlag(4, true);
            block.Cycle(dt < 0.01f ? 5 : 1);
            ASSERT_EQ(block.State().Int(1), 0);
            in.SetFlag(4, false);
            in.SetFloat(0, row.End);
            block.Cycle();
            EXPECT_EQ(block.Out().Float(0), row.Rate) << "dt " << dt << ", end " << row.End;
            // The limited rate is what gets stored, not the infinity: a stored infinity would come
            // back as the last rate.
            EXPECT_EQ(in.Float(1), row.Rate);
        }
    }
}

// Start, Middle and End are hhmm words and Ramp is in minutes. C1 applies from the start and C2
// from the middle, both added to the base setpoint of 20 and not to each other. The two factors
// together move the middle.
struct TCalendarRow {
    const char* Name;
    std::int32_t Start, Middle, End;
    float Ramp, FactorA, FactorB, C1, C2;
    std::vector<std::pair<std::int32_t, float>> Points;  // time of day, setpoint
};

class TCalendarTest : public TBlocksTest, public ::testing::WithParamInterface<TCalendarRow> {};

TEST_P(TCalendarTest, RampsInChangesAndRampsOut) {
    const TCalendarRow& row = GetParam();
    TBlock block(*FQuivane, "_SPCORRECTCALENDAR_SIM", 10, 1);
    TBlockRecord in = block.In();
    // The factors lie apart in the record, in slots 1 and 9; slot 2 is the flag that the end of
    // the test sets.
    in.SetFloat(0, 20.0f);
    in.SetFloat(1, row.FactorA);
    in.SetFloat(3, row.C1);
    in.SetFloat(4, row.C2);
    in.SetInt(5, row.Start);
    in.SetInt(6, row.Middle);
    in.SetInt(7, row.End);
    in.SetFloat(8, row.Ramp);
    in.SetFloat(9, row.FactorB);
    // One block runs through the row's points in the order listed, with nothing but the clock
    // changed between them.
    for (auto [time, expected] : row.Points) {
        FClock.SetTimeOfDay(time);
        block.Cycle();
        EXPECT_FLOAT_EQ(block.Out().Float(0), expected) << std::hex << time;
    }
    // Setting this flag gives the plain setpoint at once. That shows in the rows whose last point
    // is still corrected, such as middleMoved, which stands at 19 before this call.
    in.SetFlag(2, true);
    block.Cycle();
    EXPECT_EQ(block.Out().Float(0), 20.0f);
}

// In "day" the ramp from 20 to 22 takes 06:00 to 06:30, so 06:15 gives 21; from 12:00 it goes from
// 22 to 20 - 1 = 19, so 12:15 gives 20.5; from 18:00 it returns to 20. In "middleMoved" 360
// minutes * 10 * 5 / 100 = 180 put the change at 15:00. In "middleBeyondEnd" the same sum gives
// 18:00, past the end at 14:00, so the change starts at 13:30. A ramp of 0 applies no correction.
INSTANTIATE_TEST_SUITE_P(
    Rows, TCalendarTest,
    ::testing::Values(
        TCalendarRow{"day",
                     0x0600,
                     0x1200,
                     0x1800,
                     30,
                     0,
                     0,
                     2,
                     -1,
                     {{0x0559, 20},
                      {0x0600, 20},
                      {0x0615, 21},
                      {0x0700, 22},
                      {0x1200, 22},
                      {0x1215, 20.5f},
                      {0x1230, 19},
                      {0x1500, 19},
                      {0x1800, 19},
                      {0x1815, 19.5f},
                      {0x1830, 20},
                      {0x1831, 20}}},
        TCalendarRow{"overMidnight",
                     0x2200,
                     0x0200,
                     0x0400,
                     60,
                     0,
                     0,
                     4,
                     2,
                     {{0x2130, 20},
                      {0x2230, 22},
                      {0x2330, 24},
                      {0x0100, 24},
                      {0x0230, 23},
                      {0x0300, 22},
                      {0x0430, 21},
                      {0x0500, 20}}},
        // the middle moves by (M - S) a b / 100 = half of 6 h later
        TCalendarRow{"middleMoved",
                     0x0600,
                     0x1200,
                     0x2000,
                     30,
                     10,
                     5,
                     2,
                     -1,
                     {{0x1200, 22}, {0x1459, 22}, {0x1515, 20.5f}, {0x1600, 19}}},
        // moved past the end: the middle is placed one ramp before it
        TCalendarRow{"middleBeyondEnd",
                     0x0600,
                     0x1200,
                     0x1400,
                     30,
                     10,
                     10,
                     2,
                     -1,
                     {{0x1300, 22}, {0x1330, 22}, {0x1345, 20.5f}, {0x1400, 19}}},
        // no first correction: the change starts one ramp after the start
        TCalendarRow{"noFirstCorrection",
                     0x0600,
                     0x1200,
                     0x1800,
                     30,
                     0,
                     0,
                     0,
                     3,
                     {{0x0600, 20}, {0x0615, 20}, {0x0645, 21.5f}, {0x0700, 23}, {0x1800, 23}}},
        // half a minute of ramp is 30 s: at a whole minute the ramp is over
        TCalendarRow{"halfMinuteRamp",
                     0x0600,
                     0x1200,
                     0x1800,
                     0.5f,
                     0,
                     0,
                     2,
                     -1,
                     {{0x0600, 20}, {0x0601, 22}, {0x1201, 19}, {0x1801, 20}}},
        TCalendarRow{
            "noRamp", 0x0600, 0x1200, 0x1800, 0, 0, 0, 2, -1, {{0x0700, 20}, {0x1500, 20}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The weekday correction, Monday in the mask: ramps in after Sunday's end,
// out after Monday's end. The second set runs Saturday into Sunday 1 January.
struct TDayCorrectionRow {
    // Date and time are plain numbers, not BCD. Mask has one bit per weekday, counted from Sunday
    // at bit 0: 0x02 is Monday, 0x40 Saturday, and 0x41 Saturday with Sunday.
    int Year, Month, Day, Hour, Minute;
    std::int32_t Mask;
    float Setpoint;
    bool Active;
};

class TDayCorrectionTest : public TBlocksTest,
                           public ::testing::WithParamInterface<TDayCorrectionRow> {};

TEST_P(TDayCorrectionTest, RampsOverTheMidnights) {
    const TDayCorrectionRow& row = GetParam();
    TBlock block(*FQuivane, "_SPDAYCORRECTION_SIM", 4, 2);
    TBlockRecord in = block.In();
    // Setpoint 20, correction 4 and a ramp of 60 minutes, so 15 minutes of ramp are worth 1.
    in.SetFloat(0, 20.0f);
    in.SetFloat(1, 4.0f);
    in.SetFloat(2, 60.0f);
    in.SetInt(3, row.Mask);
    // No weekday is passed, so it has to follow from the date; just after midnight the result also
    // depends on whether the day before is in the mask.
    FClock.SetMoment(row.Year, row.Month, row.Day, row.Hour, row.Minute);
    block.Cycle();
    EXPECT_FLOAT_EQ(block.Out().Float(0), row.Setpoint);
    EXPECT_EQ(block.Out().Flag(1), row.Active);
}

// Monday 00:30 is half way up, 20 + 4 * 30 / 60 = 22, and Tuesday 00:30 is half way down, again 22
// and still active although Tuesday is not in the mask. With Saturday alone, Sunday 00:15 has lost
// a quarter of the correction: 24 - 1 = 23. With Sunday set too, the same moment keeps the full
// 24.
INSTANTIATE_TEST_SUITE_P(
    Rows, TDayCorrectionTest,
    ::testing::Values(TDayCorrectionRow{2024, 3, 3, 23, 0, 0x02, 20, false},  // Sunday
                      TDayCorrectionRow{2024, 3, 4, 0, 30, 0x02, 22, true},   // Monday
                      TDayCorrectionRow{2024, 3, 4, 12, 0, 0x02, 24, true},
                      TDayCorrectionRow{2024, 3, 5, 0, 30, 0x02, 22, true},  // Tuesday
                      TDayCorrectionRow{2024, 3, 5, 2, 0, 0x02, 20, false},
                      TDayCorrectionRow{2022, 12, 31, 0, 15, 0x40, 21, true},  // Saturday
                      TDayCorrectionRow{2023, 1, 1, 0, 15, 0x40, 23, true},    // Sunday
                      TDayCorrectionRow{2023, 1, 1, 1, 0, 0x40, 20, false},
                      // both days set: no ramp over the midnight between them
                      TDayCorrectionRow{2023, 1, 1, 0, 15, 0x41, 24, true}),
    [](const auto& info) {
        // The mask has to be in the name: two rows share the moment 1 January 2023, 00:15, and
        // differ in nothing else that is an input.
        const TDayCorrectionRow& r = info.param;
        return RowName(r.Year, "_", r.Month, "_", r.Day, "_at", r.Hour, "h",
                       r.Minute, "_mask", r.Mask);
    });

// A time program's tables in low memory, as the engine hands them over.
class TProgramTables {
  public:
    // A table's count is a signed byte, so up to 127 points fit. An empty vector still makes a
    // table, one with a count of 0.
    TProgramTables(const std::vector<float>& times, const std::vector<float>& values)
        : FTimes(TFloatTable::Create(int(times.size()))),
          FValues(TFloatTable::Create(int(values.size()))) {
        for (std::size_t i = 0; i < times.size(); ++i) FTimes.Set(int(i), times[i]);
        for (std::size_t i = 0; i < values.size(); ++i) FValues.Set(int(i), values[i]);
    }
    // The tables are freed here and not by the block, so this object has to outlive the last Cycle
    // of a block it is attached to.
    ~TProgramTables() {
        FTimes.Free();
        FValues.Free();
    }
    // Hands over the slots and no copy of the points. The order is values first, then times, the
    // reverse of the constructor's arguments.
    void Attach(TBlock& block) {
        block.In().SetWord(0, FValues.Slot());
        block.In().SetWord(1, FTimes.Slot());
    }

  private:
    TFloatTable FTimes, FValues;
};

// Output slots of the program block, in record order. A plain enum lets them serve directly as the
// slot index.
enum { kValue, kFinished, kSegment, kPosition, kToNext, kLeft };

// A program block on the tables, set running, with the start flag raised
// (its first call sees the rising edge).
TBlock RunningProgram(const TBlockLibrary& library, TProgramTables& tables) {
    // Inputs not set here stay zero: slot 2, the time unit, then means seconds, slot 6 means no
    // manual value, and slot 7, the repetitions, means without end.
    TBlock block(library, "_PROGRAM_SIM", 8, 6, 4);
    tables.Attach(block);
    block.In().SetFlag(3, true);
    block.In().SetFlag(4, true);
    return block;
}

// Times are in the row's unit, 0 for seconds, 1 for minutes and 2 for hours, while Dt is in
// seconds.
struct TProgramRow {
    const char* Name;
    std::vector<float> Times, Values;
    std::int32_t Unit;
    float Dt;
    std::vector<double> Interpolated;  // numpy.interp at each call's time (reference.py)
};

class TProgramTest : public TBlocksTest, public ::testing::WithParamInterface<TProgramRow> {};

TEST_P(TProgramTest, InterpolatesBetweenThePoints) {
    const TProgramRow& row = GetParam();
    FClock.SetCycleTime(row.Dt);
    TProgramTables tables(row.Times, row.Values);
    TBlock block = RunningProgram(*FQuivane, tables);
    block.In().SetInt(2, row.Unit);
    for (std::size_t n = 0; n < row.Interpolated.size(); ++n) {
        // The call that sees the start edge already counts its own cycle, so the first expected
        // value belongs to one Dt and not to time zero.
        block.Cycle();
        // The block works in float and the reference in double, hence a small tolerance instead of
        // equality.
        EXPECT_NEAR(block.Out().Float(kValue), row.Interpolated[n], 1e-4) << "call " << n + 1;
        // Even the last call, on the final point, does not finish the program, because the
        // repetitions are left at zero.
        EXPECT_FALSE(block.Out().Flag(kFinished));
    }
}

// In "minutes" a call of 15 s is 0.25 minutes, so the first value is 20 + 15 * 0.25 / 1.5 = 22.5;
// after the point at 1.5 the value falls by 30 * 0.25 / 2.5 = 3 per call. "hours" scales the cycle
// by 60 along with the unit, so it has to give the same list.
INSTANTIATE_TEST_SUITE_P(
    Rows, TProgramTest,
    ::testing::Values(
        TProgramRow{"seconds", {0, 10, 20}, {0, 100, 50}, 0, 1.0f, {10, 20, 30,  40, 50, 60, 70,
                                                                    80, 90, 100, 95, 90, 85, 80,
                                                                    75, 70, 65,  60, 55, 50}},
        TProgramRow{"minutes",
                    {0, 1.5f, 4},
                    {20, 35, 5},
                    1,
                    15.0f,
                    {22.5, 25, 27.5, 30, 32.5, 35, 32, 29, 26, 23, 20, 17, 14, 11, 8, 5}},
        TProgramRow{"hours",
                    {0, 1.5f, 4},
                    {20, 35, 5},
                    2,
                    900.0f,
                    {22.5, 25, 27.5, 30, 32.5, 35, 32, 29, 26, 23, 20, 17, 14, 11, 8, 5}}),
    [](const auto& info) { return std::string(info.param.Name); });

using TProgramBlockTest = TBlocksTest;

// Position and time to the next point along the way, and what two runs and
// the end of the last one leave on the outputs.
TEST_F(TProgramBlockTest, RunsTheGivenNumberOfTimesThenHoldsTheLastValue) {
    TProgramTables tables({0, 10, 20}, {0, 100, 50});
    TBlock block = RunningProgram(*FQuivane, tables);
    TBlockRecord in = block.In();
    in.SetInt(7, 2);
    block.Cycle(4);
    // This record is taken once and read after later calls too: it is a view of the block's slots,
    // not a snapshot.
    TBlockRecord out = block.Out();
    EXPECT_EQ(out.Int(kSegment), 1);
    EXPECT_FLOAT_EQ(out.Float(kPosition), 4.0f);
    EXPECT_FLOAT_EQ(out.Float(kToNext), 6.0f);
    // A point reached exactly still belongs to the segment before it: the position is 10 and the
    // time to the next point 0, not 10.
    block.Cycle(6);  // t = 10: the point is reached
    EXPECT_EQ(out.Float(kValue), 100.0f);
    EXPECT_FLOAT_EQ(out.Float(kPosition), 10.0f);
    EXPECT_EQ(out.Float(kToNext), 0.0f);
    block.Cycle(10);  // t = 20: the end of the first run
    // The number left does not drop when a run ends, but on the call that begins the next one.
    EXPECT_EQ(out.Int(kLeft), 2);
    block.Cycle();  // the second run starts over at t = 1
    EXPECT_EQ(out.Float(kValue), 10.0f);
    EXPECT_EQ(out.Int(kLeft), 1);
    block.Cycle(19);  // t = 20
    EXPECT_FALSE(out.Flag(kFinished));
    EXPECT_EQ(out.Float(kValue), 50.0f);
    // The end is reported one call after the last point was reached, when no further run is left
    // to begin.
    block.Cycle();
    EXPECT_TRUE(out.Flag(kFinished));
    EXPECT_EQ(out.Float(kValue), 50.0f);
    EXPECT_EQ(out.Int(kLeft), 0);
    EXPECT_EQ(out.Float(kToNext), 0.0f);
    block.Cycle(5);
    EXPECT_EQ(out.Float(kValue), 50.0f);
    // A new start edge runs it again from the first point.
    in.SetFlag(4, false);
    // The block needs one call with the flag low; without it the flag would seem to have stayed
    // high and there would be no new edge.
    block.Cycle();
    in.SetFlag(4, true);
    block.Cycle();
    EXPECT_FALSE(out.Flag(kFinished));
    EXPECT_EQ(out.Float(kValue), 10.0f);
    EXPECT_EQ(out.Int(kLeft), 2);
}

TEST_F(TProgramBlockTest, RepetitionsZeroRunsForEver) {
    TProgramTables tables({0, 10, 20}, {0, 100, 50});
    TBlock block = RunningProgram(*FQuivane, tables);
    // Each pass covers two runs of 20 calls: to the end, over to t = 1 of the next run, then 19
    // more calls to its end. So the next pass again starts from an end.
    for (int run = 0; run < 3; ++run) {
        block.Cycle(20);
        EXPECT_EQ(block.Out().Float(kValue), 50.0f);
        block.Cycle();
        EXPECT_EQ(block.Out().Float(kValue), 10.0f);
        block.Cycle(19);
    }
    EXPECT_FALSE(block.Out().Flag(kFinished));
}

TEST_F(TProgramBlockTest, ManualAndStoppedProgramsKeepTheirPlace) {
    TProgramTables tables({0, 10, 20}, {0, 100, 50});
    TBlock block = RunningProgram(*FQuivane, tables);
    TBlockRecord in = block.In();
    // This stops at t = 3, with 30 on the output.
    block.Cycle(3);
    in.SetFlag(6, true);
    in.SetFloat(5, -5.0f);
    block.Cycle(4);
    EXPECT_EQ(block.Out().Float(kValue), -5.0f);
    // Manual mode and run are dropped together, so the next calls show a stopped program: it holds
    // the last output, -5, and does not return to the interpolated value.
    in.SetFlag(6, false);
    in.SetFlag(3, false);
    block.Cycle(4);
    EXPECT_EQ(block.Out().Float(kValue), -5.0f);
    // The start flag has stayed high all along, so this is no new edge and the program resumes: 3
    // s plus one cycle is 4 s, which gives 40.
    in.SetFlag(3, true);
    block.Cycle();
    EXPECT_EQ(block.Out().Float(kValue), 40.0f);  // elapsed went on from 3 s
}

// Tables without points (or none at all) leave the outputs as they are and
// read nothing; only the manual value gets through.
TEST_F(TProgramBlockTest, EmptyTablesKeepTheOutputs) {
    // The three cases are both tables without points, times without values, and no tables at all,
    // where both slots stay zero.
    TProgramTables empty({}, {});
    TProgramTables shortValues({0, 10}, {});
    // The cast gives the null entry the same type as the others; with a bare nullptr the list's
    // element type could not be deduced.
    for (TProgramTables* tables : {&empty, &shortValues, static_cast<TProgramTables*>(nullptr)}) {
        TBlock block(*FQuivane, "_PROGRAM_SIM", 8, 6, 4);
        if (tables) tables->Attach(block);
        // The outputs are preset to values that a skipped call keeps and a computed one would be
        // likely to replace; zeros could not show the difference.
        block.OutSlots() = {0x40400000, 0, 3, 0, 0, 0};  // 3.0f, segment 3
        block.In().SetFlag(3, true);
        block.In().SetFlag(4, true);
        block.Cycle(3);
        EXPECT_EQ(block.OutSlots(), (std::vector<std::uint32_t>{0x40400000, 0, 3, 0, 0, 0}));
        block.In().SetFlag(6, true);
        block.In().SetFloat(5, 8.0f);
        block.Cycle();
        EXPECT_EQ(block.Out().Float(kValue), 8.0f);
    }
}

// A step of two points at the same time gives the later value, not NaN.
TEST_F(TProgramBlockTest, StepOfTwoPointsAtOneTime) {
    // The program starts at t = 0, before its first point at 5, so the way up to that point is
    // covered too.
    TProgramTables tables({5, 5, 10}, {0, 50, 50});
    TBlock block = RunningProgram(*FQuivane, tables);
    block.Cycle(4);
    // Ahead of the first point its value holds, and the time to the next point counts down to it:
    // 5 - 4 = 1.
    EXPECT_EQ(block.Out().Float(kValue), 0.0f);  // before the first point
    EXPECT_FLOAT_EQ(block.Out().Float(kToNext), 1.0f);
    // At t = 5 the segment between the two equal times has no length, so interpolating in it would
    // be 0 / 0.
    block.Cycle();
    EXPECT_EQ(block.Out().Float(kValue), 50.0f);
    block.Cycle();
    EXPECT_EQ(block.Out().Float(kValue), 50.0f);
}

TEST_F(TScheduleTest, SetBlocksCopyTheirValue) {
    for (const char* name : {"_SETAN_SIM", "_SETINT_SIM", "_SETTIME_SIM", "_SETDATE_SIM"}) {
        TBlock block(*FQuivane, name, 1, 1);
        // Comparing raw words shows a copy of all 32 bits, whatever type the block gives the slot.
        block.InSlots()[0] = 0xDEADBEEF;
        block.Cycle();
        EXPECT_EQ(block.OutSlots()[0], 0xDEADBEEFu) << name;
    }
    TBlock flag(*FQuivane, "_SETBOOL_SIM", 1, 1);
    // A flag is the low byte of its slot. The other bytes differ between input and output, so the
    // result 0xABCDEF01 shows that one byte was written and the three above it were left alone.
    flag.InSlots()[0] = 0x12345601;
    flag.OutSlots()[0] = 0xABCDEF00;
    flag.Cycle();
    EXPECT_EQ(flag.OutSlots()[0], 0xABCDEF01u);
}

// Daily windows, from and to limited to 24:00, no wrap over midnight.
struct TDailyRow {
    // All three are hhmm words; Now may also be 24:00 or later, to probe the limit.
    std::int32_t From, To, Now;
    bool Inside;
};

class TDailySetTest : public TBlocksTest, public ::testing::WithParamInterface<TDailyRow> {};

TEST_P(TDailySetTest, InsideBetweenFromAndTo) {
    const TDailyRow& row = GetParam();
    TBlock block(*FQuivane, "_DAILYSET_SIM", 2, 1);
    block.In().SetInt(0, row.From);
    block.In().SetInt(1, row.To);
    FClock.SetTimeOfDay(row.Now);
    block.Cycle();
    EXPECT_EQ(block.Out().Flag(0), row.Inside);
}

// Both edges are inside: 08:00 and 17:00 are true, and one minute outside them is false. 22:00 to
// 06:00 holds at neither 23:00 nor 01:00, since no time is both after the one and before the
// other. An end of 0x9999 is cut to 24:00, or 1440 minutes, while the clock is not cut: 0x2401 is
// 1441 and falls outside.
INSTANTIATE_TEST_SUITE_P(Rows, TDailySetTest,
                         ::testing::Values(TDailyRow{0x0800, 0x1700, 0x0759, false},
                                           TDailyRow{0x0800, 0x1700, 0x0800, true},
                                           TDailyRow{0x0800, 0x1700, 0x1700, true},
                                           TDailyRow{0x0800, 0x1700, 0x1701, false},
                                           TDailyRow{0x2200, 0x0600, 0x2300, false},
                                           TDailyRow{0x2200, 0x0600, 0x0100, false},
                                           TDailyRow{0x0000, 0x2359, 0x0000, true},
                                           TDailyRow{0x2300, 0x9999, 0x2400, true},
                                           TDailyRow{0x2300, 0x9999, 0x2401, false}),
                         [](const auto& info) {
                             const TDailyRow& r = info.param;
                             return "from" + ClockName(r.From) + "_to" + ClockName(r.To) + "_at" +
                                    ClockName(r.Now);
                         });

// Weekly windows over a week that runs into a new year; the weekday comes
// from the calendar.
TEST_F(TScheduleTest, WeeklyWindowsFollowTheCalendar) {
    TBlock weekly(*FQuivane, "_WEEKLYSET_SIM", 1, 1);
    TBlock weekTime(*FQuivane, "_WKTIMESET_SIM", 3, 1);
    // The second block takes the day in slot 0 and a window from 08:00 to 10:00 in slots 1 and 2.
    weekTime.In().SetInt(1, 0x0800);
    weekTime.In().SetInt(2, 0x1000);
    using namespace std::chrono;
    // Nine days, Saturday 28 December to Sunday 5 January with both ends included, so each weekday
    // occurs and two of them occur in both years.
    for (sys_days date = 2024y / December / 28; date <= sys_days{2025y / January / 5};
         date += days{1}) {
        year_month_day ymd{date};
        // c_encoding counts Sunday as 0, and the blocks' day input counts it as 1.
        int weekdayNumber = int(weekday{date}.c_encoding()) + 1;  // 1 Sunday .. 7 Saturday
        // One hour before the window and one inside it: the first block has to ignore the hour,
        // the second has to follow it.
        for (int hour : {7, 9}) {
            FClock.SetMoment(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())),
                             hour, 0);
            // Every day number is tried at each moment, so a block that is on for a wrong day
            // fails just like one that misses the right day.
            for (int day = 1; day <= 7; ++day) {
                weekly.In().SetInt(0, day);
                weekTime.In().SetInt(0, day);
                weekly.Cycle();
                weekTime.Cycle();
                EXPECT_EQ(weekly.Out().Flag(0), day == weekdayNumber)
                    << Stamp(sys_seconds{date}) << " day " << day;
                EXPECT_EQ(weekTime.Out().Flag(0), day == weekdayNumber && hour == 9)
                    << Stamp(sys_seconds{date}) << " day " << day;
            }
        }
    }
    // The date is still the loop's last, Sunday 5 January; with the clock's weekday set to 0, day
    // 1 has to match.
    FClock.SetWeekday(0);
    weekly.In().SetInt(0, 1);
    weekly.Cycle();
    EXPECT_TRUE(weekly.Out().Flag(0));
}

// Whether a moment lies in a yearly window, from absolute times: the window
// opens at the last start at or before the moment and closes at the first end
// after that start.
bool InYearWindow(std::chrono::sys_seconds now, int m1, int d1, int f, int m2, int d2, int g) {
    using namespace std::chrono;
    // Minutes are added to the midnight of the date, so an edge is one absolute moment and
    // comparisons need no separate look at date and time.
    auto at = [](int y, int m, int d, int minutes) {
        return sys_seconds{sys_days{year{y} / m / d}} + std::chrono::minutes{minutes};
    };
    int y = int(year_month_day{floor<days>(now)}.year());
    sys_seconds open = at(y, m1, d1, f);
    // For a window from 25 December to 5 January and a moment on 3 January 2024, this year's start
    // is still ahead, so the start of 25 December 2023 counts.
    if (open > now) open = at(y - 1, m1, d1, f);
    // The end is searched from the year of the start found above, not from the year of the moment.
    // In the same example 5 January 2023 lies before the start, so the end moves to 5 January
    // 2024.
    int endYear = int(year_month_day{floor<days>(open)}.year());
    sys_seconds close = at(endYear, m2, d2, g);
    if (close < open) close = at(endYear + 1, m2, d2, g);
    // now is never before open at this point, so the end alone decides, and the end itself is
    // inside.
    return now <= close;
}

struct TDateWindowRow {
    // F and G are minutes after midnight on the start and end date; the dates are month and day
    // without a year.
    const char* Name;
    int M1, D1, F, M2, D2, G;
};

class TDateSetTest : public TBlocksTest, public ::testing::WithParamInterface<TDateWindowRow> {};

// Walks the clock through a year end in steps of 7 h 13 min and at each
// window edge, comparing the block with the absolute-time reference.
TEST_P(TDateSetTest, MatchesTheWindowInAbsoluteTime) {
    const TDateWindowRow& w = GetParam();
    TBlock block(*FQuivane, "_DATESET_SIM", 4, 1);
    TBlockRecord in = block.In();
    // The block takes time before date for each edge, and its date words have the day in the high
    // byte: 25 December is 0x2512.
    in.SetInt(0, Bcd(w.F / 60, w.F % 60));
    in.SetInt(1, Bcd(w.D1, w.M1));
    in.SetInt(2, Bcd(w.G / 60, w.G % 60));
    in.SetInt(3, Bcd(w.D2, w.M2));
    using namespace std::chrono;
    std::vector<sys_seconds> moments;
    // The step of 433 minutes shares no factor with the 1440 of a day, so the time of day does not
    // repeat within 1440 steps and the sweep meets the dates at many different hours.
    for (sys_seconds t = sys_days{2023y / February / 1}; t < sys_days{2025y / February / 1};
         t += minutes{7 * 60 + 13})
        moments.push_back(t);
    // Adds the minute before, on and after each edge, which the sweep could step over. The shift
    // works on absolute time, so one minute before 25 December 00:00 becomes 24 December 23:59.
    // These moments follow the sweep, so the clock also jumps backwards.
    for (int y : {2023, 2024})
        for (auto [m, d, minute] : {std::tuple{w.M1, w.D1, w.F}, std::tuple{w.M2, w.D2, w.G}})
            for (int shift : {-1, 0, 1})
                moments.push_back(sys_seconds{sys_days{year{y} / m / d}} +
                                  std::chrono::minutes{minute + shift});
    for (sys_seconds t : moments) {
        year_month_day ymd{floor<days>(t)};
        hh_mm_ss<seconds> hms{t - sys_seconds{floor<days>(t)}};
        FClock.SetMoment(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())),
                         int(hms.hours().count()), int(hms.minutes().count()));
        block.Cycle();
        // Stops at the first mismatch, as one wrong edge could otherwise report a long run of
        // moments.
        ASSERT_EQ(block.Out().Flag(0), InYearWindow(t, w.M1, w.D1, w.F, w.M2, w.D2, w.G))
            << Stamp(t);
    }
}

// The rows cover the ways two dates can be ordered. "sameMonth" ends at an earlier hour than it
// starts, so the day has to be compared before the time. "sameMonthOverTheYear" has the end day
// before the start day in one month and is open for most of the year.
INSTANTIATE_TEST_SUITE_P(
    Rows, TDateSetTest,
    ::testing::Values(TDateWindowRow{"overTheYearEnd", 12, 25, 0, 1, 5, 23 * 60 + 59},
                      TDateWindowRow{"withinTheYear", 3, 1, 8 * 60, 10, 31, 17 * 60},
                      TDateWindowRow{"sameMonth", 6, 10, 12 * 60, 6, 20, 6 * 60},
                      TDateWindowRow{"sameMonthOverTheYear", 6, 20, 12 * 60, 6, 10, 6 * 60},
                      TDateWindowRow{"oneDay", 7, 4, 9 * 60, 7, 4, 18 * 60}),
    [](const auto& info) { return std::string(info.param.Name); });

// This case cannot be a row of the test above: the reference would move the end to the next year
// and find a window of almost a year, while the block treats it as empty.
TEST_F(TScheduleTest, DateWindowOfOneDayEndingBeforeItStartsIsNeverInside) {
    TBlock block(*FQuivane, "_DATESET_SIM", 4, 1);
    TBlockRecord in = block.In();
    in.SetInt(0, 0x1800);
    // 0x0407 is 4 July, day first; start and end share it, with 18:00 as the start and 09:00 as
    // the end.
    in.SetInt(1, 0x0407);
    in.SetInt(2, 0x0900);
    in.SetInt(3, 0x0407);
    for (std::int32_t time : {0x0000, 0x0900, 0x1200, 0x1800, 0x2359}) {
        FClock.SetMoment(2024, 7, 4, time >> 8, 0);
        block.Cycle();
        EXPECT_FALSE(block.Out().Flag(0)) << std::hex << time;
    }
}

TEST_F(TScheduleTest, ButtonPressIsSeenOnce) {
    TBlock block(*FQuivane, "_BUTTON_SIM", 1, 1);
    // The press is the low byte; the bytes above it are filled so that a wider write would show.
    block.InSlots()[0] = 0x55555501;
    block.Cycle();
    EXPECT_TRUE(block.Out().Flag(0));
    // The block clears the press in its own input record. That is why the second call, with no
    // input set in between, finds nothing.
    EXPECT_EQ(block.InSlots()[0], 0x55555500u);
    block.Cycle();
    EXPECT_FALSE(block.Out().Flag(0));
}

// Stored values change only while write is set, and persist in the input
// record between calls.
TEST_F(TScheduleTest, StoredValuesChangeOnlyWhenWritten) {
    TBlock analog(*FQuivane, "_STATVARA_SIM", 3, 1);
    TBlock flag(*FQuivane, "_STATVARB_SIM", 3, 1);
    TBlock integer(*FQuivane, "_STATVARI_SIM", 3, 1);
    // Slot 0 is the stored value, slot 1 the write flag and slot 2 the value offered. The flag
    // block keeps its zeroed start, which is the false expected in the first row.
    analog.In().SetFloat(0, 1.5f);
    integer.In().SetInt(0, 7);
    struct TRow {
        bool Write;
        float A;
        bool B;
        std::int32_t I;
        float StoredA;
        bool StoredB;
        std::int32_t StoredI;
    };
    // The sequence offers 9 without write and keeps the start values, writes 9, offers -2 without
    // write and keeps 9, then writes -2. The last row also shows that true can be overwritten with
    // false.
    for (TRow row :
         {TRow{false, 9.0f, true, 9, 1.5f, false, 7}, TRow{true, 9.0f, true, 9, 9.0f, true, 9},
          TRow{false, -2.0f, false, -2, 9.0f, true, 9},
          TRow{true, -2.0f, false, -2, -2.0f, false, -2}}) {
        for (TBlock* block : {&analog, &flag, &integer}) block->In().SetFlag(1, row.Write);
        analog.In().SetFloat(2, row.A);
        flag.In().SetFlag(2, row.B);
        integer.In().SetInt(2, row.I);
        for (TBlock* block : {&analog, &flag, &integer}) block->Cycle();
        EXPECT_EQ(analog.Out().Float(0), row.StoredA);
        // Output and stored slot are both compared: a block that passed the new value on without
        // storing it would agree in the written rows but fail in the row after.
        EXPECT_EQ(analog.In().Float(0), row.StoredA);
        EXPECT_EQ(flag.Out().Flag(0), row.StoredB);
        EXPECT_EQ(flag.In().Flag(0), row.StoredB);
        EXPECT_EQ(integer.Out().Int(0), row.StoredI);
        EXPECT_EQ(integer.In().Int(0), row.StoredI);
    }
}

}  // namespace
