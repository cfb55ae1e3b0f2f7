// Block values computed through the real engine, over its pipes, against
// values worked out independently of the libraries: closed forms, and the
// sequences the blocks' definitions give by hand; and the values a request
// may set.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sim/simprocess.h"
#include "tests/support/runprogram.h"
#include "tests/support/testname.h"

namespace {

// An engine running one export, with the clock pinned to a Monday noon.
class TEngine {
  public:
    explicit TEngine(const TExportBlock& root) {
        WriteWholeFile(FFolder / "!simu!.tmp", WriteExport(root));
        FSim = std::make_unique<TSimProcess>(std::vector<std::string>{FFolder / "!simu!.tmp"});
        for (auto [name, value] : {std::pair{"SIMUTIME", "1200"}, {"SIMUDATE", "1506"},
                                   {"WEEKDAY", "1"}, {"CYCLE", "1"}})
            EXPECT_EQ(Request(SetRequest(name, value)), "<<SUC;\n");
    }

    std::string Request(const std::string& request) {
        FSim->Send(request);
        return FSim->ReadReply();
    }
    // One CYCLE; the document without its frame.
    std::string Cycle() {
        std::string reply = Request(CycleRequest());
        EXPECT_EQ(reply.rfind("<<SUC;<A>", 0), 0u) << reply;
        return reply;
    }
    float Float(const std::string& document, long id) {
        return std::stof(ValueIn(document, id));
    }
    TSimProcess& Process() { return *FSim; }

  private:
    TTempFolder FFolder;
    std::unique_ptr<TSimProcess> FSim;
};

TExportBlock Main(std::vector<TExportBlock> children) {
    return TExportBlock{1, "MAIN", {}, std::move(children)};
}

// y := y + (x - y) dt / (dt + T): with T = 4 s and dt = 1 s a unit step
// gives 1 - 0.8^n after n cycles.
TEST(BlockValues, FilterFollowsItsClosedForm) {
    TEngine engine(Main({{2, "Filter", {{3, "T", "4"}, {4, "X", "1"}, {5, "Y", "0"}}, {}}}));
    for (int n = 1; n <= 30; ++n) {
        float y = engine.Float(engine.Cycle(), 5);
        EXPECT_NEAR(y, 1.0 - std::pow(0.8, n), 2e-6) << "cycle " << n;
    }
}

// The gain stands first in the document but runs after the integrator that
// feeds it, so it sees the integrator's value of the same cycle.
TEST(BlockValues, IntegratorFeedsGainInOneCycle) {
    TEngine engine(Main({{2, "GAIN", {{3, "A", "0", 9}, {4, "B", "3"}, {5, "Y", "0"}}, {}},
                         {6, "INTEGRATOR", {{7, "X", "2"}, {8, "HOLD", "FALSE"}, {9, "Y", "0"}}, {}}}));
    for (int n = 1; n <= 5; ++n) {
        std::string document = engine.Cycle();
        EXPECT_EQ(ValueIn(document, 9), std::to_string(2 * n));
        EXPECT_EQ(ValueIn(document, 3), std::to_string(2 * n));
        EXPECT_EQ(ValueIn(document, 5), std::to_string(6 * n));
    }
}

struct TDelayRow {
    const char* Delay;
    int Cycles;  // the dead time in cycles at dt = 1 s
};

class TTimeDelayTest : public ::testing::TestWithParam<TDelayRow> {};

// An integrator of 1 per cycle feeds the dead time: its output at cycle n is
// the integrator's value of cycle n - N, and 0 while the line fills.
TEST_P(TTimeDelayTest, DelaysAnIntegrator) {
    TEngine engine(Main({{2, "Integrator", {{3, "X", "1"}, {4, "HOLD", "0"}, {5, "Y", "0"}}, {}},
                         {6, "TimeDelay", {{7, "X", "0", 5}, {8, "DELAY", GetParam().Delay}, {9, "Y", "0"}}, {}}}));
    for (int n = 1; n <= 15; ++n)
        EXPECT_EQ(ValueIn(engine.Cycle(), 9), std::to_string(std::max(n - GetParam().Cycles, 0)))
            << "cycle " << n;
}

INSTANTIATE_TEST_SUITE_P(Delays, TTimeDelayTest,
                         ::testing::Values(TDelayRow{"3", 3}, TDelayRow{"2,5", 3},
                                           TDelayRow{"5.9", 5}, TDelayRow{"0", 3}),
                         [](const auto& info) { return "delay_" + SpelledName(info.param.Delay); });

// The time program through (0 s, 0), (10 s, 100), (20 s, 50) from the
// export's value and time arrays climbs by 10 per second, then falls by 5.
TEST(BlockValues, TimeProgramRunsItsArrays) {
    TEngine engine(Main({{2, "PROGRAM",
                          {{3, "VALUES", "0"},  {4, "VALUES", "100"}, {5, "VALUES", "50"},
                           {6, "TIMES", "0"},   {7, "TIMES", "10"},   {8, "TIMES", "20"},
                           {9, "UNIT", "0"},    {10, "RUN", "TRUE"},  {11, "START", "TRUE"},
                           {12, "MANVAL", "0"}, {13, "MANUAL", "0"},  {14, "REPEAT", "1"},
                           {15, "VALUE", "0"},  {16, "DONE", "0"},    {17, "SEGMENT", "0"},
                           {18, "POS", "0"},    {19, "NEXT", "0"},    {20, "LEFT", "0"}},
                          {}}}));
    for (int k = 1; k <= 20; ++k) {
        std::string document = engine.Cycle();
        float expected = k <= 10 ? 10.0f * k : 100.0f - 5.0f * (k - 10);
        EXPECT_FLOAT_EQ(engine.Float(document, 15), expected) << "second " << k;
        EXPECT_EQ(ValueIn(document, 17), k <= 10 ? "1" : "2") << "second " << k;
    }
    // Changing a point of the array reaches the block's table.
    EXPECT_EQ(engine.Request(SetParRequest(2, 5, "80")), "<<SUC;\n");
    EXPECT_EQ(ValueIn(engine.Cycle(), 5), "80");
}

// The button clears its own input; the document shows the cleared input
// beside the one cycle of output.
TEST(BlockValues, ButtonWritesBackIntoItsInput) {
    TEngine engine(Main({{2, "Button", {{3, "PRESSED", "FALSE"}, {4, "OUT", "FALSE"}}, {}}}));
    EXPECT_EQ(engine.Request(SetParRequest(2, 3, "1")), "<<SUC;\n");
    std::string first = engine.Cycle();
    EXPECT_EQ(ValueIn(first, 3), "0");
    EXPECT_EQ(ValueIn(first, 4), "1");
    EXPECT_EQ(ValueIn(engine.Cycle(), 4), "0");
}

struct TOrderRow {
    const char* Name;
    bool PresetFirst;
    const char* AfterOne;  // the gain's output after one cycle
};

void PrintTo(const TOrderRow& row, std::ostream* os) {
    *os << row.Name;
}

class TRingOrderTest : public ::testing::TestWithParam<TOrderRow> {};

// An integrator held at its preset of 5 and a gain of 2 feed each other:
// the one first in the document runs first.
TEST_P(TRingOrderTest, FirstInTheDocumentGoesFirst) {
    TExportBlock preset{2, "Integrator2",
                        {{3, "X", "0", 10}, {4, "PRESET", "5"}, {5, "T", "1"}, {6, "HOLD", "0"},
                         {7, "SET", "1"}, {8, "Y", "0"}},
                        {}};
    TExportBlock gain{9, "Gain", {{11, "A", "0", 8}, {12, "B", "2"}, {10, "Y", "0"}}, {}};
    TEngine engine(GetParam().PresetFirst ? Main({preset, gain}) : Main({gain, preset}));
    EXPECT_EQ(ValueIn(engine.Cycle(), 10), GetParam().AfterOne);
    EXPECT_EQ(ValueIn(engine.Cycle(), 10), "10");
}

INSTANTIATE_TEST_SUITE_P(Rings, TRingOrderTest,
                         ::testing::Values(TOrderRow{"PresetFirst", true, "10"},
                                           TOrderRow{"GainFirst", false, "0"}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TConversionRow {
    const char* Name;
    const char* Gain;  // the gain's output, fed into the integrator's HOLD
    bool Held;
};

void PrintTo(const TConversionRow& row, std::ostream* os) {
    *os << row.Name;
}

class TFloatIntoFlagTest : public ::testing::TestWithParam<TConversionRow> {};

// A FLOAT linked into a BOOL input is true when it is not zero, whatever
// its sign or size: a held integrator of 1 per cycle stays at 0, a free one
// reaches 1.
TEST_P(TFloatIntoFlagTest, IsTrueWhenNotZero) {
    TEngine engine(Main({{2, "Gain", {{3, "A", GetParam().Gain}, {4, "B", "1"}, {5, "Y", "0"}}, {}},
                         {6, "Integrator", {{7, "X", "1"}, {8, "HOLD", "FALSE", 5}, {9, "Y", "0"}}, {}}}));
    std::string document = engine.Cycle();
    EXPECT_EQ(ValueIn(document, 8), GetParam().Held ? "1" : "0");
    EXPECT_EQ(ValueIn(document, 9), GetParam().Held ? "0" : "1");
}

INSTANTIATE_TEST_SUITE_P(Conversions, TFloatIntoFlagTest,
                         ::testing::Values(TConversionRow{"Negative", "-1", true},
                                           TConversionRow{"Zero", "0", false},
                                           TConversionRow{"BelowOne", "0,25", true},
                                           TConversionRow{"Positive", "3", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TReadyRow {
    const char* Name;
    long FirstId, SecondId;  // in document order
    const char *FirstX, *SecondX;
    float First, Second;  // their outputs after one cycle
};

void PrintTo(const TReadyRow& row, std::ostream* os) {
    *os << row.Name;
}

class TReadyOrderTest : public ::testing::TestWithParam<TReadyRow> {};

// Two PDDP controllers that do not feed each other are ready at once. The
// libraries seed the first call of a function only, so the order shows: with
// K = 1, T = 10 s, no derivative time and dt = 1 s, the one that runs first
// gives only its integral part X / 10, the other X + X / 10. Blocks ready
// together run in document order, whatever their identities.
TEST_P(TReadyOrderTest, RunInDocumentOrder) {
    const TReadyRow& row = GetParam();
    auto pddp = [](long id, const char* x) {
        return TExportBlock{id, "PDDP",
                            {{id + 1, "X", x}, {id + 2, "HOLD", "0"}, {id + 3, "K", "1"},
                             {id + 4, "T", "10"}, {id + 5, "T2", "0"}, {id + 6, "Y", "0"}},
                            {}};
    };
    TEngine engine(Main({pddp(row.FirstId, row.FirstX), pddp(row.SecondId, row.SecondX)}));
    std::string document = engine.Cycle();
    EXPECT_FLOAT_EQ(engine.Float(document, row.FirstId + 6), row.First);
    EXPECT_FLOAT_EQ(engine.Float(document, row.SecondId + 6), row.Second);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, TReadyOrderTest,
    ::testing::Values(TReadyRow{"SmallFirst", 10, 20, "1", "2", 0.1f, 2.2f},
                      TReadyRow{"LargeFirst", 10, 20, "2", "1", 0.2f, 1.1f},
                      TReadyRow{"HigherIdentityFirst", 20, 10, "1", "2", 0.1f, 2.2f}),
    [](const auto& info) { return std::string(info.param.Name); });

// Parameters of a block that is not computed: one with a value of its own
// feeds a block input in that input's kind; one with a source shows it;
// one that nothing types keeps its text.
TEST(BlockValues, BlocksNotComputedHoldAndShowValues) {
    TExportBlock device{2, "CTRL51",
                        {{20, "AI", "1,5"}, {21, "DO", "", 5}, {22, "NOTE", "a<b&c"}},
                        {{3, "Filter", {{4, "T", "0"}, {6, "X", "0", 20}, {5, "Y", "0"}}, {}},
                         {7, "SetInt", {{8, "IN", "7"}, {9, "OUT", "0"}}, {}},
                         {10, "Gain", {{11, "A", "0", 9}, {12, "B", "0.5"}, {13, "Y", "0"}}, {}}}};
    TEngine engine(Main({device}));
    std::string first = engine.Cycle();
    EXPECT_EQ(ValueIn(first, 5), "1.5");
    EXPECT_EQ(ValueIn(first, 21), "1.5");
    EXPECT_EQ(ValueIn(first, 13), "3.5");
    EXPECT_NE(first.find("<I>22</I><V>a&lt;b&amp;c</V>"), std::string::npos) << first;
    EXPECT_EQ(engine.Request(SetParRequest(2, 20, "4")), "<<SUC;\n");
    EXPECT_EQ(engine.Request(SetParRequest(2, 21, "4")), "<<FLR;\n");
    std::string second = engine.Cycle();
    EXPECT_EQ(ValueIn(second, 5), "4");
    EXPECT_EQ(ValueIn(second, 21), "4");
}

// Parameters of each kind, with their identities and the block's.
enum TTarget { tgFloat, tgTime, tgDate, tgUntyped };
constexpr long kTargetBlock[] = {2, 6, 9, 12};
constexpr long kTargetParam[] = {3, 7, 10, 13};
// What the document shows for the export's values.
const char* const kExportShown[] = {"4", "0800", "0101", "0"};

struct TRequestValueRow {
    const char* Name;
    TTarget Target;
    const char* Text;
    const char* Shown;  // in the next document; nullptr: refused
};

void PrintTo(const TRequestValueRow& row, std::ostream* os) {
    *os << row.Name;
}

class TRequestValueTest : public ::testing::TestWithParam<TRequestValueRow> {};

// SETPAR takes a value that fits its parameter's kind and nothing else: a
// finite number for a FLOAT, a time or date the clock can show, in the forms
// SET SIMUTIME and SIMUDATE take, and for a parameter nothing types a flag
// or a number. A refused value leaves the export's.
TEST_P(TRequestValueTest, SetParTakesOnlyWhatFits) {
    const TRequestValueRow& row = GetParam();
    TEngine engine(Main({{2, "Filter", {{3, "T", "4"}, {4, "X", "1"}, {5, "Y", "0"}}, {}},
                         {6, "SetTime", {{7, "IN", "0800"}, {8, "OUT", "0000"}}, {}},
                         {9, "SetDate", {{10, "IN", "0101"}, {11, "OUT", "0101"}}, {}},
                         {12, "CTRL51", {{13, "DI", "FALSE"}}, {}}}));
    const long param = kTargetParam[row.Target];
    EXPECT_EQ(engine.Request(SetParRequest(kTargetBlock[row.Target], param, row.Text)),
              row.Shown ? "<<SUC;\n" : "<<FLR;\n");
    std::string document = engine.Cycle();
    EXPECT_EQ(ValueIn(document, param), row.Shown ? row.Shown : kExportShown[row.Target]);
    EXPECT_EQ(document.find("nan"), std::string::npos) << document;
    // The clock's own requests give the same answer.
    if (row.Target == tgTime || row.Target == tgDate) {
        EXPECT_EQ(engine.Request(SetRequest(row.Target == tgTime ? "SIMUTIME" : "SIMUDATE", row.Text)),
                  row.Shown ? "<<SUC;\n" : "<<FLR;\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, TRequestValueTest,
    ::testing::Values(
        TRequestValueRow{"FloatNumber", tgFloat, "2", "2"},
        TRequestValueRow{"FloatWithComma", tgFloat, "-2,5", "-2.5"},
        TRequestValueRow{"FloatWithSignAndExponent", tgFloat, "+5e-1", "0.5"},
        TRequestValueRow{"FloatNan", tgFloat, "nan", nullptr},
        TRequestValueRow{"FloatNanUpperCase", tgFloat, "NAN", nullptr},
        TRequestValueRow{"FloatNegativeNan", tgFloat, "-nan", nullptr},
        TRequestValueRow{"FloatInf", tgFloat, "inf", nullptr},
        TRequestValueRow{"FloatNegativeInfinity", tgFloat, "-Infinity", nullptr},
        TRequestValueRow{"FloatBeyondRange", tgFloat, "1e39", nullptr},
        TRequestValueRow{"TimeLast", tgTime, "2359", "2359"},
        TRequestValueRow{"TimeMidnight", tgTime, "0000", "0000"},
        TRequestValueRow{"TimeThreeDigits", tgTime, "930", "0930"},
        TRequestValueRow{"TimeHour24", tgTime, "2400", nullptr},
        TRequestValueRow{"TimeHour25", tgTime, "2599", nullptr},
        TRequestValueRow{"TimeMinute60", tgTime, "1260", nullptr},
        TRequestValueRow{"TimeWithColon", tgTime, "12:30", nullptr},
        TRequestValueRow{"TimeFiveDigits", tgTime, "12300", nullptr},
        TRequestValueRow{"DateLast", tgDate, "3112", "3112"},
        TRequestValueRow{"DateThreeDigits", tgDate, "511", "0511"},
        TRequestValueRow{"DateDay32", tgDate, "3201", nullptr},
        TRequestValueRow{"DateMonth13", tgDate, "3113", nullptr},
        TRequestValueRow{"DateFebruary30", tgDate, "3002", nullptr},
        TRequestValueRow{"DateLeapDay", tgDate, "2902", nullptr},
        TRequestValueRow{"DateZero", tgDate, "0000", nullptr},
        TRequestValueRow{"DateDayZero", tgDate, "0012", nullptr},
        TRequestValueRow{"UntypedTrue", tgUntyped, "TRUE", "1"},
        TRequestValueRow{"UntypedFalseLowerCase", tgUntyped, "false", "0"},
        TRequestValueRow{"UntypedNumber", tgUntyped, "2,5", "2,5"},
        TRequestValueRow{"UntypedNan", tgUntyped, "nan", nullptr},
        TRequestValueRow{"UntypedWord", tgUntyped, "warm", nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

// The blocks read the clock that CYCLE moves on: each cycle computes at the
// time it starts with, then the clock advances.
TEST(BlockValues, BlocksSeeTheClockOfTheirCycle) {
    TEngine engine(Main({{2, "DailySet", {{3, "FROM", "0800"}, {4, "TO", "0801"}, {5, "IN", "0"}}, {}},
                         {6, "WeeklySet", {{7, "DAY", "1"}, {8, "TODAY", "0"}}, {}}}));
    engine.Request(SetRequest("SIMUTIME", "2358"));
    engine.Request(SetRequest("WEEKDAY", "6"));
    engine.Request(SetRequest("CYCLE", "60"));
    // Saturday 23:58, 23:59, Sunday 00:00.
    const char* sunday[] = {"0", "0", "1"};
    for (const char* expected : sunday) EXPECT_EQ(ValueIn(engine.Cycle(), 8), expected);
    engine.Request(SetRequest("SIMUTIME", "0759"));
    const char* inside[] = {"0", "1", "1", "0"};  // 07:59, 08:00, 08:01, 08:02
    for (const char* expected : inside) EXPECT_EQ(ValueIn(engine.Cycle(), 5), expected);
}

struct TClockRow {
    const char* Name;
    const char *Date, *Time, *Weekday, *Cycle;
    int Cycles;
    const char *ThenTime, *ThenDate, *ThenWeekday;
};

void PrintTo(const TClockRow& row, std::ostream* os) {
    *os << row.Name;
}

class TClockTest : public ::testing::TestWithParam<TClockRow> {};

TEST_P(TClockTest, AdvancesByTheCycle) {
    const TClockRow& row = GetParam();
    TEngine engine(Main({}));
    engine.Request(SetRequest("SIMUDATE", row.Date));
    engine.Request(SetRequest("SIMUTIME", row.Time));
    engine.Request(SetRequest("WEEKDAY", row.Weekday));
    engine.Request(SetRequest("CYCLE", row.Cycle));
    for (int i = 0; i < row.Cycles; ++i) engine.Cycle();
    EXPECT_EQ(engine.Request(GetRequest("SIMUTIME")), std::string("<<SUC;") + row.ThenTime + "\n");
    EXPECT_EQ(engine.Request(GetRequest("SIMUDATE")), std::string("<<SUC;") + row.ThenDate + "\n");
    EXPECT_EQ(engine.Request(GetRequest("WEEKDAY")), std::string("<<SUC;") + row.ThenWeekday + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Clock, TClockTest,
    ::testing::Values(
        TClockRow{"Midnight", "1506", "2359", "1", "60", 1, "0000", "1606", "2"},
        TClockRow{"YearEnd", "3112", "2359", "6", "60", 1, "0000", "0101", "0"},
        TClockRow{"CommonYearFebruary", "2802", "2330", "3", "1800", 1, "0000", "0103", "4"},
        TClockRow{"MonthOf30Days", "3004", "2359", "0", "30", 2, "0000", "0105", "1"},
        TClockRow{"SecondsKept", "1510", "1200", "2", "0.5", 119, "1200", "1510", "2"},
        TClockRow{"SecondsAddUp", "1510", "1200", "2", "0,5", 120, "1201", "1510", "2"},
        TClockRow{"ThreeDays", "3012", "1000", "5", "86400", 3, "1000", "0201", "1"},
        TClockRow{"WholeYear", "0107", "0930", "5", "31536000", 1, "0930", "0107", "6"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A block whose parameters do not fit its slots is named on stderr and
// shown with the values it was given, while the others run.
TEST(BlockValues, MisfitsAreNamedAndNotComputed) {
    std::vector<TExportPar> longTable;
    for (long i = 0; i < 128; ++i) longTable.push_back({100 + i, "VALUES", "1"});
    longTable.push_back({300, "TIMES", "0"});
    for (const char* name : {"UNIT", "RUN", "START", "MV", "MANUAL", "REP", "V", "F", "S", "P", "N", "L"})
        longTable.push_back({301 + static_cast<long>(longTable.size()), name, "0"});
    TEngine engine(Main({{2, "PID", {{3, "X", "1"}, {4, "HOLD", "0"}, {5, "VALUE", "7"}}, {}},
                         {6, "Gain", {{7, "A", "2"}, {8, "B", "2,5"}, {9, "Y", "0"}}, {}},
                         {10, "Filter", {{11, "T", "soon"}, {12, "X", "1"}, {13, "Y", "0"}}, {}},
                         {14, "SetBool", {{15, "IN", "1"}, {15 + 1000, "IN", "0"}, {16, "OUT", "0"}}, {}},
                         {20, "Program", longTable, {}}}));
    std::string document = engine.Cycle();
    EXPECT_EQ(ValueIn(document, 5), "7");
    EXPECT_EQ(ValueIn(document, 9), "5");
    EXPECT_EQ(ValueIn(document, 11), "soon");
    engine.Process().CloseInput();
    EXPECT_EQ(engine.Process().Wait(), 0);
    const std::string& errors = engine.Process().Stderr();
    for (const char* named : {"block 2 (PID) is not computed: 3 parameters for 9 slots",
                              "block 10 (Filter) is not computed: value \"soon\" of T is no FLOAT",
                              "block 14 (SetBool) is not computed: 2 values of IN for one slot",
                              "block 20 (Program) is not computed: 128 values of VALUES"})
        EXPECT_NE(errors.find(named), std::string::npos) << named << "\n" << errors;
    EXPECT_EQ(errors.find("block 6"), std::string::npos) << errors;
}

}  // namespace
