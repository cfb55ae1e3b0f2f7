// The diagram pages of the window over our engine: pages and charts within
// their limits, watch items dropped on charts, the chart menu, and a limited
// run whose values reach a chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <QAction>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QValueAxis>

#include "simulator/windows/diagramcontrol.h"
#include "tests/simulator/windows/windowtest.h"
#include "tests/support/testname.h"

using simu::TChartPoint;

namespace {

class DravexDiagramTest : public DravexWindowTest {
  protected:
    using DravexWindowTest::DravexWindowTest;
    TDiagramControl* Pages() { return Form->DiagramControl; }
    TDiagramChart* ChartView(int page, int chart) {
        TDiagramChart* view = Pages()->Chart(page, chart);
        EXPECT_NE(view, nullptr) << "page " << page << " chart " << chart;
        return view;
    }
    const simu::TDiagramChart& ChartTable(int page, int chart) {
        static const simu::TDiagramChart none;
        const simu::TDiagramChart* table = Pages()->Tables().Chart(page, chart);
        EXPECT_NE(table, nullptr) << "page " << page << " chart " << chart;
        return table ? *table : none;
    }
    std::vector<QString> Captions() {
        std::vector<QString> captions;
        for (int p = 0; p < Pages()->count(); ++p) captions.push_back(Pages()->tabText(p));
        return captions;
    }
    // Deletes a chart through its menu.
    void DeleteChart(int page, int chart) {
        Pages()->ChartMenuPopup(ChartView(page, chart));
        Pages()->Diagram1->trigger();
    }
    bool Drop(const QString& name, int page = 0, int chart = 0) {
        return Form->ChartDragDrop(ChartView(page, chart), Node(name));
    }
};

TEST_F(DravexDiagramTest, PagesAndChartsUpToFiveEachWithTheCommandsOffAtTheLimit) {
    Open();
    ASSERT_EQ(Captions(), std::vector<QString>{"Diagram Page #1"});
    EXPECT_EQ(Pages()->tabPosition(), QTabWidget::South);
    EXPECT_TRUE(Pages()->NewPage->isEnabled());
    EXPECT_TRUE(Pages()->ExistingPage->isEnabled());
    for (int c = 1; c < 5; ++c) {
        ASSERT_TRUE(Pages()->ExistingPage->isEnabled());
        Pages()->ExistingPage->trigger();
    }
    EXPECT_EQ(Pages()->Sheet(0)->Splitter->count(), 5);
    EXPECT_FALSE(Pages()->ExistingPage->isEnabled());
    EXPECT_TRUE(Pages()->NewPage->isEnabled());
    for (int p = 1; p < 5; ++p) {
        ASSERT_TRUE(Pages()->NewPage->isEnabled());
        Pages()->NewPage->trigger();
        EXPECT_EQ(Pages()->currentIndex(), p) << "a new page is shown";
        EXPECT_TRUE(Pages()->ExistingPage->isEnabled());
    }
    EXPECT_FALSE(Pages()->NewPage->isEnabled());
    EXPECT_EQ(Captions().back(), "Diagram Page #5");
    // The full page turns "Existing Page" off again when it is shown.
    Pages()->setCurrentIndex(0);
    EXPECT_FALSE(Pages()->ExistingPage->isEnabled());
    // A command past the limit changes nothing.
    Form->AddNewDiagram(true);
    Form->AddNewDiagram(false);
    EXPECT_EQ(Pages()->count(), 5);
    EXPECT_EQ(Pages()->Tables().ChartCount(0), 5);
    // Deleting one chart or page turns each command on again.
    DeleteChart(0, 4);
    EXPECT_TRUE(Pages()->ExistingPage->isEnabled());
    EXPECT_FALSE(Pages()->NewPage->isEnabled());
    Pages()->setCurrentIndex(4);
    DeleteChart(4, 0);
    EXPECT_TRUE(Pages()->NewPage->isEnabled());
}

TEST_F(DravexDiagramTest, DeletingTheOnlyChartOfAPageRemovesItAndRenumbersTheRest) {
    Open();
    DeleteChart(0, 0);
    EXPECT_EQ(Pages()->count(), 1) << "the only chart of the only page stays";
    EXPECT_NE(ChartView(0, 0), nullptr);
    Pages()->NewPage->trigger();
    Pages()->ExistingPage->trigger();
    Pages()->NewPage->trigger();
    ASSERT_EQ(Pages()->count(), 3);
    TDiagramChart* moved = ChartView(1, 1);
    DeleteChart(0, 0);
    // The numero sign, byte 0xB9 of code page 1251, as the export's text is
    // shown.
    EXPECT_EQ(Captions(), (std::vector<QString>{QString::fromUtf8("Diagram Page \u21161"),
                                                QString::fromUtf8("Diagram Page \u21162")}));
    ASSERT_EQ(ChartView(0, 1), moved);
    EXPECT_EQ(moved->Page, 0);
    EXPECT_EQ(moved->Index, 1);
    // Its menu now works on its new place.
    DeleteChart(0, 1);
    EXPECT_EQ(Pages()->Tables().ChartCount(0), 1);
    EXPECT_EQ(Pages()->Sheet(0)->Charts.size(), 1u);
}

struct TDropCase {
    const char* Name;  // an item, or the group
    bool Plotted;
};

void PrintTo(const TDropCase& row, std::ostream* out) { *out << row.Name; }

class DravexDropTest : public DravexDiagramTest,
                       public testing::WithParamInterface<TDropCase> {};

TEST_P(DravexDropTest, OnlyNumbersArePlotted) {
    Open();
    QTreeWidgetItem* node = GetParam().Name == std::string("Boiler house")
                                ? Form->WatchTree->topLevelItem(0)
                                : Node(GetParam().Name);
    ASSERT_NE(node, nullptr);
    // The drag the tree starts is refused by the chart as the drop is.
    Form->WatchTree->setCurrentItem(node);
    EXPECT_EQ(Pages()->DraggedItem(Form->WatchTree) != nullptr, GetParam().Plotted);
    EXPECT_EQ(Pages()->DraggedItem(Pages()), nullptr) << "only the tree's drags";
    EXPECT_EQ(Form->ChartDragDrop(ChartView(0, 0), node), GetParam().Plotted);
    EXPECT_EQ(ChartTable(0, 0).Series.size(), GetParam().Plotted ? 1u : 0u);
    EXPECT_EQ(ChartView(0, 0)->Lines.size(), GetParam().Plotted ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DravexDropTest,
                         testing::Values(TDropCase{"Clock", false}, TDropCase{"Holiday", false},
                                         TDropCase{"Work ends", false},
                                         TDropCase{"Boiler house", false},
                                         TDropCase{"Valve", true}, TDropCase{"Pulse", true},
                                         TDropCase{"Day off", true}),
                         NameFrom<&TDropCase::Name>);

TEST_F(DravexDiagramTest, DropClearsEveryChartAndStartsThemAtZero) {
    Open();
    Pages()->ExistingPage->trigger();
    Pages()->NewPage->trigger();
    ASSERT_TRUE(Drop("Setpoint", 0, 0));
    ASSERT_TRUE(Drop("Outside air", 1, 0));
    for (int i = 0; i < 3; ++i) Form->OneStepSimulation1->trigger();
    ASSERT_EQ(ChartTable(0, 0).Series[0].Points.size(), 4u);
    ASSERT_TRUE(Drop("Segment", 0, 1));
    EXPECT_FLOAT_EQ(Form->SimSeconds, 0.0f);
    for (auto [page, chart] : {std::pair{0, 0}, {1, 0}, {0, 1}}) {
        const simu::TDiagramChart& table = ChartTable(page, chart);
        ASSERT_EQ(table.Series.size(), 1u);
        ASSERT_EQ(table.Series[0].Points.size(), 1u) << page << "/" << chart;
        EXPECT_EQ(table.Series[0].Points[0].X, 0.0);
    }
    EXPECT_EQ(ChartTable(0, 0).Series[0].Points[0].Y, 21.5) << "the step's value";
    EXPECT_EQ(ChartTable(1, 0).Series[0].Points[0].Y, 15.5);
    // The same holds for "Clear Diagrams".
    Form->OneStepSimulation1->trigger();
    Form->EditDiagram1->trigger();
    EXPECT_EQ(ChartTable(0, 0).Series[0].Points.size(), 1u);
    EXPECT_FLOAT_EQ(Form->SimSeconds, 0.0f);
}

TEST_F(DravexDiagramTest, LinesMenuListsEverySeriesAndDeletesTheOneChosen) {
    Open();
    Pages()->ExistingPage->trigger();
    Pages()->ChartMenuPopup(ChartView(0, 0));
    EXPECT_EQ(Pages()->LinesMenu, nullptr) << "no series, no Lines";
    for (const char* name : {"Setpoint", "Schedule", "Valve", "Setpoint"}) ASSERT_TRUE(Drop(name));
    ASSERT_TRUE(Drop("Pulse", 0, 1));
    Pages()->ChartMenuPopup(ChartView(0, 0));
    ASSERT_NE(Pages()->LinesMenu, nullptr);
    QList<QAction*> entries = Pages()->LinesMenu->actions();
    ASSERT_EQ(entries.size(), 4);
    std::vector<QString> titles;
    for (QAction* entry : entries) titles.push_back(entry->text());
    EXPECT_EQ(titles, (std::vector<QString>{"Setpoint (C)", "Schedule (C)", "Valve (%)",
                                            "Setpoint (C)"}));
    entries[1]->trigger();
    const simu::TDiagramChart& table = ChartTable(0, 0);
    ASSERT_EQ(table.Series.size(), 3u);
    EXPECT_EQ(table.Series[1].Title, "Valve (%)");
    std::vector<QString> names;
    for (QLineSeries* line : ChartView(0, 0)->Lines) names.push_back(line->name());
    EXPECT_EQ(names, (std::vector<QString>{"Setpoint (C)", "Valve (%)", "Setpoint (C)"}));
    EXPECT_EQ(ChartView(0, 0)->chart()->series().size(), 3);
    EXPECT_EQ(ChartTable(0, 1).Series.size(), 1u) << "the other chart keeps its line";
    // Opened again, the menu lists what is left; on the other chart, its own.
    Pages()->ChartMenuPopup(ChartView(0, 0));
    ASSERT_NE(Pages()->LinesMenu, nullptr);
    EXPECT_EQ(Pages()->LinesMenu->actions().size(), 3);
    Pages()->ChartMenuPopup(ChartView(0, 1));
    ASSERT_NE(Pages()->LinesMenu, nullptr);
    ASSERT_EQ(Pages()->LinesMenu->actions().size(), 1);
    EXPECT_EQ(Pages()->LinesMenu->actions()[0]->text(), "Pulse ()");
}

TEST_F(DravexDiagramTest, ChartLooksAsSetUp) {
    Open();
    ASSERT_TRUE(Drop("Valve"));
    TDiagramChart* view = ChartView(0, 0);
    ASSERT_EQ(view->Lines.size(), 1u);
    EXPECT_EQ(view->Lines[0]->pen().width(), 3);
    EXPECT_EQ(view->chart()->legend()->alignment(), Qt::AlignBottom);
    EXPECT_EQ(view->rubberBand(), QChartView::NoRubberBand);
    EXPECT_DOUBLE_EQ(view->TimeAxis->min(), 0.0);
    EXPECT_DOUBLE_EQ(view->TimeAxis->max(), 60.0);
    QImage picture = view->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(QColor(picture.pixel(2, 2)), QColor(192, 220, 192)) << "money green";
}

struct TLimitCase {
    const char* Text;  // typed into the Simulation Time dialog
    double Min, Max;   // the time axis it gives
};

// Every limit the Simulation Time dialog takes sets the time axis at once,
// and at no moment on the way does the axis hold the ticks of one limit at
// the step of another: a week's range at a minute's step would be 60,480
// ticks for the chart to lay out.
TEST_F(DravexDiagramTest, TimeAxisTakesAnyLimitWithAFewTicks) {
    Open();
    QValueAxis* axis = ChartView(0, 0)->TimeAxis;
    double most = 0;
    auto count = [&] {
        if (axis->tickType() == QValueAxis::TicksDynamic && axis->tickInterval() > 0)
            most = std::max(most, (axis->max() - axis->min()) / axis->tickInterval());
    };
    QObject::connect(axis, &QValueAxis::rangeChanged, count);
    QObject::connect(axis, &QValueAxis::tickIntervalChanged, count);
    QObject::connect(axis, &QValueAxis::tickTypeChanged, count);
    // Ten times the range first: when the old step stays on for a moment,
    // that is seen at 30 ticks, before a longer limit would hold the window
    // for minutes.
    const TLimitCase limits[] = {{"60", 0, 60},         {"600", 0, 600},
                                 {"60", 0, 60},         {"604800", 0, 604800},
                                 {"1000000", 0, 1000000}, {"86400", 0, 86400},
                                 {"0,5", 0, 0.5},       {"3e38", 0, 3e38},
                                 {"60", 0, 60},         {"0", -1, 1},
                                 {"-5", -6, 1}};
    for (const TLimitCase& limit : limits) {
        SCOPED_TRACE(limit.Text);
        AnswerSimTime(limit.Text, false);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return axis->min() == limit.Min && axis->max() == double(float(limit.Max)); },
            5000))
            << axis->min() << " to " << axis->max();
        EXPECT_LE((axis->max() - axis->min()) / axis->tickInterval(), 10.0);
        ASSERT_LE(most, 10.0);
    }
}

// The schedule's program ramps from 16 to 21 in its first 30 units; in
// seconds, after n cycles of 0.5 s it stands at 16 + 5 * 0.5 n / 30.
double ScheduleAfter(int cycles) { return 16.0 + 5.0 * 0.5 * cycles / 30.0; }

// y is what the window shows for exact with one decimal: the nearest tenth,
// either one at an exact tie.
bool ShowsRounded(double y, double exact) {
    return std::abs(y - exact) <= 0.05 + 1e-6 && std::abs(y * 10 - std::round(y * 10)) < 1e-9;
}

// The engine as brevikanto starts it, on the sample export.
class DravexMainRoadTest : public DravexDiagramTest {
  protected:
    DravexMainRoadTest() : DravexDiagramTest(SampleExport(), TEngineStart::AsLauncher) {}
};

TEST_F(DravexMainRoadTest, LimitedRunPlotsTheBlocksValues) {
    Open();
    // The program counts in seconds rather than minutes, so ten seconds move
    // its value through many tenths.
    ASSERT_TRUE(Engine.Simu->SetPar(6, 13, "0"));
    AnswerEnvironment("0.5");
    AnswerSimTime("10", false);
    ASSERT_TRUE(Drop("Schedule"));
    Form->Simulate1->trigger();
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].toStdString();
    const simu::TDiagramSeries& series = ChartTable(0, 0).Series.at(0);
    std::vector<double> xs, ys;
    for (const TChartPoint& point : series.Points) {
        xs.push_back(point.X);
        ys.push_back(point.Y);
    }
    std::vector<double> expectedXs;
    for (int n = 1; n <= 20; ++n) expectedXs.push_back(0.5 * n);
    expectedXs.push_back(10.0);
    EXPECT_EQ(xs, expectedXs);
    ASSERT_EQ(ys.size(), 21u);
    for (size_t i = 0; i < ys.size(); ++i) {
        double exact = ScheduleAfter(std::min(int(i) + 1, 20));
        EXPECT_TRUE(ShowsRounded(ys[i], exact)) << "point " << i << ": " << ys[i] << " for " << exact;
    }
    // The view takes the points once events are processed, and its time
    // axis follows them since the last step scrolled.
    QLineSeries* line = ChartView(0, 0)->Lines.at(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->count() == 21; }, 5000)) << line->count();
    for (int i = 0; i < line->count(); ++i) {
        EXPECT_EQ(line->at(i).x(), xs[size_t(i)]);
        EXPECT_EQ(line->at(i).y(), ys[size_t(i)]);
    }
    EXPECT_DOUBLE_EQ(ChartView(0, 0)->TimeAxis->min(), 0.5);
    EXPECT_DOUBLE_EQ(ChartView(0, 0)->TimeAxis->max(), 10.0);
    EXPECT_LE(ChartView(0, 0)->ValueAxis->min(), ys.front());
    EXPECT_GE(ChartView(0, 0)->ValueAxis->max(), ys.back());
}

}  // namespace
