// The diagram pages without windows: their limits, the removal of charts and
// pages with the renumbering, series tied to their items, and the points and
// time axes a run gives.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "simulator/simu/diagramtables.h"
#include "simulator/simu/simu.h"
#include "tests/support/testname.h"

using namespace simu;

namespace {

// Two groups with an item of the same name and unit each, and a few more.
const char* const kProject = R"(<?xml version='1.0' encoding='Windows-1251' ?>
<A><I>1</I>
<A><I>2</I><L><N>__WATCH</N>
<T><N>Flow</N><P>11</P><B>2</B><U>m3</U><D>1</D><t>float</t><i>output</i></T>
<T><N>Pump on</N><P>12</P><B>2</B><D>0</D><t>bool</t><i>output</i></T>
</L><N>Boiler</N></A>
<A><I>3</I><L><N>__WATCH</N>
<T><N>Flow</N><P>21</P><B>3</B><U>m3</U><D>1</D><t>float</t><i>output</i></T>
<T><N>Level</N><P>22</P><B>3</B><U>%</U><D>1</D><t>float</t><i>output</i></T>
</L><N>Flow (m3)</N></A>
</A>)";

class DiagramTablesTest : public testing::Test {
  protected:
    void SetUp() override {
        std::istringstream in(kProject);
        std::string error;
        Project = ReadModel(in, &error);
        ASSERT_NE(Project, nullptr) << error;
        TAlgoBlock* boiler = Project->FindById(2);
        TAlgoBlock* tank = Project->FindById(3);
        ASSERT_TRUE(boiler && tank);
        BoilerFlow = boiler->FindWatchItem("Flow");
        PumpOn = boiler->FindWatchItem("Pump on");
        TankFlow = tank->FindWatchItem("Flow");
        Level = tank->FindWatchItem("Level");
        ASSERT_TRUE(BoilerFlow && PumpOn && TankFlow && Level);
    }

    // A refresh in which every item shows the text given for it; an item
    // with no text has no value.
    bool Refresh(double seconds, double cycle = 0.5) {
        return Tables.Refresh(seconds, cycle, [this](const TListItem& item) -> const char* {
            auto at = Values.find(&item);
            return at == Values.end() ? nullptr : at->second.c_str();
        });
    }
    std::vector<double> Xs(int32_t page, int32_t chart, int32_t series) {
        std::vector<double> xs;
        for (const TChartPoint& point : Tables.Chart(page, chart)->Series[size_t(series)].Points)
            xs.push_back(point.X);
        return xs;
    }
    std::vector<double> Ys(int32_t page, int32_t chart, int32_t series) {
        std::vector<double> ys;
        for (const TChartPoint& point : Tables.Chart(page, chart)->Series[size_t(series)].Points)
            ys.push_back(point.Y);
        return ys;
    }

    std::unique_ptr<TAlgoBlock> Project;
    const TListItem* BoilerFlow = nullptr;
    const TListItem* PumpOn = nullptr;
    const TListItem* TankFlow = nullptr;
    const TListItem* Level = nullptr;
    TDiagramTables Tables;
    std::map<const TListItem*, std::string> Values;
};

TEST_F(DiagramTablesTest, FivePagesOfFiveChartsAtMost) {
    EXPECT_EQ(Tables.AddChart(0), -1) << "no page yet";
    for (int32_t p = 0; p < kDiagramPageLimit; ++p) {
        ASSERT_TRUE(Tables.CanAddPage());
        ASSERT_EQ(Tables.AddPage(), p);
        EXPECT_EQ(Tables.ChartCount(p), 1);
        EXPECT_EQ(Tables.Page(p)->Number, p + 1);
        EXPECT_FALSE(Tables.Page(p)->Renumbered);
    }
    EXPECT_FALSE(Tables.CanAddPage());
    EXPECT_EQ(Tables.AddPage(), -1);
    EXPECT_EQ(Tables.PageCount(), kDiagramPageLimit);
    for (int32_t c = 1; c < kDiagramChartLimit; ++c) {
        ASSERT_TRUE(Tables.CanAddChart(2));
        EXPECT_EQ(Tables.AddChart(2), c);
    }
    EXPECT_FALSE(Tables.CanAddChart(2));
    EXPECT_EQ(Tables.AddChart(2), -1);
    EXPECT_EQ(Tables.ChartCount(2), kDiagramChartLimit);
    EXPECT_TRUE(Tables.CanAddChart(1)) << "the limit is per page";
    EXPECT_FALSE(Tables.CanAddChart(kDiagramPageLimit));
    EXPECT_FALSE(Tables.CanAddChart(-1));
}

struct TRemovalCase {
    const char* Label;
    std::vector<int32_t> Charts;  // charts per page before
    int32_t Page, Chart;          // the one removed
    TChartRemoval Result;
    std::vector<int32_t> ChartsAfter;
    // Per page after: the page and chart each chart was before, as page * 10
    // + chart; and each page's caption number, negative when renumbered.
    std::vector<std::vector<int32_t>> Origins;
    std::vector<int32_t> Numbers;
};

void PrintTo(const TRemovalCase& row, std::ostream* out) { *out << row.Label; }

class ChartRemovalTest : public DiagramTablesTest,
                         public testing::WithParamInterface<TRemovalCase> {};

// Each chart gets its series before one more refresh than the chart after
// it, so the number of its points tells where it stood before the removal.
TEST_P(ChartRemovalTest, RemovesAndRenumbers) {
    const TRemovalCase& row = GetParam();
    std::vector<int32_t> order;  // page * 10 + chart in the order filled
    Values[Level] = "1";
    for (size_t p = 0; p < row.Charts.size(); ++p) {
        ASSERT_EQ(Tables.AddPage(), int32_t(p));
        for (int32_t c = 1; c < row.Charts[p]; ++c) ASSERT_EQ(Tables.AddChart(int32_t(p)), c);
        for (int32_t c = 0; c < row.Charts[p]; ++c) {
            ASSERT_EQ(Tables.AddSeries(int32_t(p), c, *Level), 0);
            order.push_back(int32_t(p) * 10 + c);
            Refresh(double(order.size()));
        }
    }
    EXPECT_EQ(Tables.RemoveChart(row.Page, row.Chart), row.Result);
    ASSERT_EQ(Tables.PageCount(), int32_t(row.ChartsAfter.size()));
    for (int32_t p = 0; p < Tables.PageCount(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p));
        ASSERT_EQ(Tables.ChartCount(p), row.ChartsAfter[size_t(p)]);
        for (int32_t c = 0; c < Tables.ChartCount(p); ++c) {
            size_t points = Xs(p, c, 0).size();
            ASSERT_TRUE(points >= 1 && points <= order.size());
            EXPECT_EQ(order[order.size() - points], row.Origins[size_t(p)][size_t(c)])
                << "chart " << c;
        }
        const TDiagramPage* page = Tables.Page(p);
        EXPECT_EQ(page->Renumbered ? -page->Number : page->Number, row.Numbers[size_t(p)]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChartRemovalTest,
    testing::Values(
        TRemovalCase{"OnlyChartOfOnlyPage", {1}, 0, 0, TChartRemoval::None, {1}, {{0}}, {1}},
        TRemovalCase{"OnlyChartOfFirstOfThree", {1, 2, 1}, 0, 0, TChartRemoval::Page, {2, 1},
                     {{10, 11}, {20}}, {-1, -2}},
        TRemovalCase{"OnlyChartOfMiddlePage", {2, 1, 3}, 1, 0, TChartRemoval::Page, {2, 3},
                     {{0, 1}, {20, 21, 22}}, {1, -2}},
        TRemovalCase{"OnlyChartOfLastPage", {1, 1}, 1, 0, TChartRemoval::Page, {1}, {{0}}, {1}},
        TRemovalCase{"FirstOfThreeChartsMovesTheOthersDown", {3}, 0, 0, TChartRemoval::Chart,
                     {2}, {{1, 2}}, {1}},
        TRemovalCase{"MiddleChart", {1, 5}, 1, 2, TChartRemoval::Chart, {1, 4},
                     {{0}, {10, 11, 13, 14}}, {1, 2}},
        TRemovalCase{"LastChart", {2}, 0, 1, TChartRemoval::Chart, {1}, {{0}}, {1}},
        TRemovalCase{"NoSuchChart", {2}, 0, 2, TChartRemoval::None, {2}, {{0, 1}}, {1}},
        TRemovalCase{"NoSuchPage", {1, 1}, 2, 0, TChartRemoval::None, {1, 1}, {{0}, {10}},
                     {1, 2}}),
    [](const testing::TestParamInfo<TRemovalCase>& info) { return info.param.Label; });

TEST_F(DiagramTablesTest, PagesAddedAfterARenumberingCountOn) {
    for (int i = 0; i < 3; ++i) Tables.AddPage();
    ASSERT_EQ(Tables.RemoveChart(0, 0), TChartRemoval::Page);
    ASSERT_EQ(Tables.AddPage(), 2);
    EXPECT_EQ(Tables.Page(2)->Number, 3);
    EXPECT_FALSE(Tables.Page(2)->Renumbered);
    EXPECT_EQ(TDiagramTables::RenumberedCaption(2), "Diagram Page \xB9" "2");
}

TEST_F(DiagramTablesTest, SameTitleInTwoGroupsDrawsTwoSeries) {
    Tables.AddPage();
    ASSERT_EQ(Tables.AddSeries(0, 0, *BoilerFlow), 0);
    ASSERT_EQ(Tables.AddSeries(0, 0, *TankFlow), 1);
    const TDiagramChart& chart = *Tables.Chart(0, 0);
    EXPECT_EQ(chart.Series[0].Title, "Flow (m3)");
    EXPECT_EQ(chart.Series[1].Title, "Flow (m3)");
    Tables.Reset(60.0);
    Values = {{BoilerFlow, "1.5"}, {TankFlow, "7.0"}, {Level, "50.0"}};
    Refresh(0.5);
    Values = {{BoilerFlow, "2.5"}, {TankFlow, "8.0"}, {Level, "60.0"}};
    Refresh(1.0);
    EXPECT_EQ(Ys(0, 0, 0), (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(Ys(0, 0, 1), (std::vector<double>{7.0, 8.0}));
    // Deleting a line deletes that one, not the first with its title.
    ASSERT_TRUE(Tables.RemoveSeries(0, 0, 1));
    ASSERT_EQ(chart.Series.size(), 1u);
    EXPECT_EQ(chart.Series[0].Item, BoilerFlow);
    EXPECT_FALSE(Tables.RemoveSeries(0, 0, 1));
    EXPECT_FALSE(Tables.RemoveSeries(0, 1, 0));
}

TEST_F(DiagramTablesTest, ItemWithoutValueGetsNoPointAndTheOthersGoOn) {
    Tables.AddPage();
    Tables.AddSeries(0, 0, *Level);
    Tables.AddSeries(0, 0, *PumpOn);
    Tables.AddSeries(0, 0, *BoilerFlow);
    Tables.Reset(60.0);
    Values = {{Level, ""}, {PumpOn, "TRUE"}, {BoilerFlow, "2,5"}};
    EXPECT_TRUE(Refresh(0.5));
    Values = {{Level, "x1"}, {PumpOn, "FALSE"}};
    EXPECT_TRUE(Refresh(1.0));
    EXPECT_TRUE(Ys(0, 0, 0).empty());
    EXPECT_EQ(Ys(0, 0, 1), (std::vector<double>{1.0, 0.0}));
    EXPECT_EQ(Xs(0, 0, 2), (std::vector<double>{0.5}));
    EXPECT_EQ(Ys(0, 0, 2), (std::vector<double>{2.5}));
    Values.clear();
    EXPECT_FALSE(Refresh(1.5));
}

// A real-time run with ticks 0.5 s apart: the axis holds 0 to 60 s, its end
// included, then each refresh drops the oldest point and adds two, and the
// axis follows.
TEST_F(DiagramTablesTest, RealTimeAxisScrollsPastSixtySeconds) {
    Tables.AddPage();
    Tables.AddChart(0);
    Tables.AddSeries(0, 0, *Level);
    Tables.Reset(kRealTimeAxisSeconds);
    int step = 0;
    auto refreshAt = [&](double seconds) {
        Values[Level] = std::to_string(step++);
        Refresh(seconds, 0.5);
    };
    for (int i = 0; i <= 120; ++i) refreshAt(0.5 * i);
    EXPECT_FALSE(Tables.IsScrolling());
    EXPECT_EQ(Tables.TimeRange(0, 0).Min, 0.0);
    EXPECT_EQ(Tables.TimeRange(0, 0).Max, 60.0);
    ASSERT_EQ(Xs(0, 0, 0).size(), 121u);
    refreshAt(60.5);
    EXPECT_TRUE(Tables.IsScrolling());
    std::vector<double> xs = Xs(0, 0, 0);
    ASSERT_EQ(xs.size(), 122u);
    EXPECT_EQ(xs.front(), 0.5);
    EXPECT_EQ(xs[120], 60.5) << "the last x plus one cycle";
    EXPECT_EQ(xs[121], 60.5);
    EXPECT_EQ(Ys(0, 0, 0)[120], 121.0);
    // A tick that came late: the repeated point lies one cycle after the
    // last, the new one at the simulated time.
    refreshAt(61.3);
    xs = Xs(0, 0, 0);
    ASSERT_EQ(xs.size(), 123u);
    EXPECT_EQ(xs.front(), 1.0);
    EXPECT_EQ(xs[121], 61.0);
    EXPECT_EQ(xs[122], 61.3);
    EXPECT_EQ(Tables.TimeRange(0, 0).Min, 1.0);
    EXPECT_EQ(Tables.TimeRange(0, 0).Max, 61.3);
    TAxisRange values;
    ASSERT_TRUE(Tables.ValueRange(0, 0, &values));
    EXPECT_EQ(values.Min, 2.0);
    EXPECT_EQ(values.Max, 122.0);
    // The chart without series keeps its fixed axis.
    EXPECT_EQ(Tables.TimeRange(0, 1).Max, 60.0);
    EXPECT_FALSE(Tables.ValueRange(0, 1, &values));
    // A reset starts every chart again at 0 s on its fixed axis.
    Tables.Reset(kRealTimeAxisSeconds);
    EXPECT_FALSE(Tables.IsScrolling());
    EXPECT_TRUE(Xs(0, 0, 0).empty());
    refreshAt(0.0);
    EXPECT_EQ(Xs(0, 0, 0), (std::vector<double>{0.0}));
    EXPECT_EQ(Tables.TimeRange(0, 0).Max, 60.0);
}

struct TLimitedRunCase {
    const char* Name;
    double LastStep;  // after 0, 0.5, ..., 29.5 on the axis of 30 s
    bool Scrolls;
    std::vector<double> Ends;  // the first and the last two x kept
    TAxisRange Range;
};

void PrintTo(const TLimitedRunCase& row, std::ostream* out) {
    *out << row.Name;
}

class LimitedRunTest : public DiagramTablesTest,
                       public testing::WithParamInterface<TLimitedRunCase> {};

// A limited run of 30 s at 0.5 s: the axis spans the run. A last step on
// its end fills it and keeps every point; only a step past it scrolls.
TEST_P(LimitedRunTest, SpansItsTime) {
    const TLimitedRunCase& row = GetParam();
    Tables.AddPage();
    Tables.AddSeries(0, 0, *Level);
    Tables.Reset(30.0);
    Values[Level] = "1.0";
    for (int i = 0; i < 60; ++i) Refresh(0.5 * i);
    EXPECT_EQ(Tables.TimeRange(0, 0).Min, 0.0);
    EXPECT_EQ(Tables.TimeRange(0, 0).Max, 30.0);
    EXPECT_FALSE(Tables.IsScrolling());
    Refresh(row.LastStep);
    EXPECT_EQ(Tables.IsScrolling(), row.Scrolls);
    std::vector<double> xs = Xs(0, 0, 0);
    ASSERT_GE(xs.size(), 2u);
    EXPECT_EQ((std::vector<double>{xs.front(), xs[xs.size() - 2], xs.back()}), row.Ends);
    EXPECT_EQ(xs.size(), 61u);
    EXPECT_EQ(Tables.TimeRange(0, 0).Min, row.Range.Min);
    EXPECT_EQ(Tables.TimeRange(0, 0).Max, row.Range.Max);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LimitedRunTest,
    testing::Values(
        TLimitedRunCase{"LastStepOnTheEnd", 30.0, false, {0.0, 29.5, 30.0}, {0.0, 30.0}},
        TLimitedRunCase{"LastStepPastTheEnd", 30.5, true, {0.5, 30.0, 30.5}, {0.5, 30.5}}),
    NameFrom<&TLimitedRunCase::Name>);

// A plot given a new width, in a limited run and once the charts scroll,
// draws the columns its points make at that width, and the fine columns it
// is joined from follow every point in and out.
TEST_F(DiagramTablesTest, NewPlotWidthDrawsWhatThePointsMake) {
    Tables.AddPage();
    Tables.AddSeries(0, 0, *Level);
    for (double axis : {30.0, 2000.0}) {
        Tables.Reset(axis);
        for (int i = 0; i < 5000; ++i) {
            Values[Level] = std::to_string((i * 37) % 101);
            Refresh(0.25 * i);
        }
        ASSERT_TRUE(Tables.IsScrolling() == (axis < 1250.0)) << axis;
        for (int32_t columns : {700, 3, 1500, 1000}) {
            SCOPED_TRACE(testing::Message() << axis << " s, " << columns << " columns");
            Tables.SetColumns(0, 0, columns);
            const TDiagramSeries& series = Tables.Chart(0, 0)->Series[0];
            int64_t held = 0;
            for (const TFineColumn& column : series.Fine.Columns()) held += column.Count;
            EXPECT_EQ(held, int64_t(series.Points.size()));
            EXPECT_LE(series.Fine.Columns().size(), 2 * size_t(kFineChartColumns));
            TThinnedLine fresh;
            fresh.Restart(0.0, axis / columns, series.Points);
            fresh.Limit(2 * size_t(columns));
            EXPECT_EQ(series.Thinned.Width(), fresh.Width());
            ASSERT_EQ(series.Thinned.Columns().size(), fresh.Columns().size());
            for (size_t c = 0; c < fresh.Columns().size(); ++c) {
                const TThinColumn& got = series.Thinned.Columns()[c];
                const TThinColumn& want = fresh.Columns()[c];
                ASSERT_EQ(got.Index, want.Index) << c;
                ASSERT_EQ(got.Count, want.Count) << c;
                ASSERT_EQ(got.First.X, want.First.X) << c;
                ASSERT_EQ(got.Last.X, want.Last.X) << c;
                ASSERT_EQ(got.Low.Y, want.Low.Y) << c;
                ASSERT_EQ(got.High.Y, want.High.Y) << c;
            }
        }
    }
}

// A series that first gets a value while the charts scroll has no oldest
// point to drop: it simply starts.
TEST_F(DiagramTablesTest, SeriesStartingWhileScrollingGetsOnePoint) {
    Tables.AddPage();
    Tables.AddSeries(0, 0, *Level);
    Tables.AddSeries(0, 0, *BoilerFlow);
    Tables.Reset(0.5);
    Values = {{Level, "3"}};
    Refresh(0.5);
    Refresh(1.0);
    ASSERT_TRUE(Tables.IsScrolling());
    Values = {{Level, "3"}, {BoilerFlow, "4"}};
    Refresh(1.5);
    EXPECT_EQ(Xs(0, 0, 1), (std::vector<double>{1.5}));
    EXPECT_EQ(Xs(0, 0, 0), (std::vector<double>{1.0, 1.5, 1.5}));
}

struct TTitleCase {
    const char* Name;
    const char* Units;  // nullptr: no UNITS element
    const char* Title;
};

void PrintTo(const TTitleCase& row, std::ostream* out) {
    *out << row.Name << " / " << (row.Units ? row.Units : "(none)");
}

class SeriesTitleTest : public testing::TestWithParam<TTitleCase> {};

TEST_P(SeriesTitleTest, IsTheWatchLineUpToItsFirstParenthesis) {
    const TTitleCase& row = GetParam();
    std::string item = std::string("<T><N>") + row.Name + "</N><P>5</P><B>2</B>" +
                       (row.Units ? std::string("<U>") + row.Units + "</U>" : "") +
                       "<t>float</t></T>";
    std::istringstream in("<A><I>1</I><A><I>2</I><L><N>__WATCH</N>" + item + "</L></A></A>");
    std::unique_ptr<TAlgoBlock> project = ReadModel(in);
    ASSERT_NE(project, nullptr);
    const TListItem* read = project->FindById(2)->FindWatchItem(row.Name);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(TDiagramTables::SeriesTitle(*read), row.Title);
}

INSTANTIATE_TEST_SUITE_P(Cases, SeriesTitleTest,
                         testing::Values(TTitleCase{"Flow", "m3", "Flow (m3)"},
                                         TTitleCase{"Flow", nullptr, "Flow ()"},
                                         TTitleCase{"Flow (main)", "m3", "Flow (main)"},
                                         TTitleCase{"Flow", "m)3", "Flow (m)"},
                                         TTitleCase{"\xD2\xE5\xEC\xEF",
                                                    "\xB0"
                                                    "C",
                                                    "\xD2\xE5\xEC\xEF (\xB0"
                                                    "C)"}),
                         [](const auto& info) {
                             const TTitleCase& row = info.param;
                             return TestName(row.Name) + "_" +
                                    (row.Units ? TestName(row.Units) : "no_units");
                         });

}  // namespace
