// The diagram pages of the window over our engine: pages and charts within
// their limits, watch items dropped on charts, the chart menu, and a limited
// run whose values reach a chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <QAction>
#include <QCategoryAxis>
#include <QDropEvent>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTest>

#include "simulator/windows/diagramcontrol.h"
#include "tests/simulator/windows/windowtest.h"
#include "tests/support/testname.h"

using simu::TChartPoint;

namespace {

// The window as a PNG in the folder TOVALIK_PICTURES names, for a person to
// look at; nothing when it is unset.
void SaveChartPicture(QWidget* window, const char* name) {
    const char* folder = std::getenv("TOVALIK_PICTURES");
    if (!folder || !*folder) return;
    // The charts lay out their axes when events are processed.
    QTest::qWait(100);
    window->grab().save(QString(folder) + '/' + name, "PNG");
}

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

// A drag with Shift held proposes a move; the tree would then delete the
// row it started from. The chart takes a copy whatever is proposed, and
// refuses a drag that offers no copy.
TEST_F(DravexDiagramTest, ShiftDropOnAChartIsTakenAsACopy) {
    Open();
    QTreeWidgetItem* node = Node("Valve");
    ASSERT_NE(node, nullptr);
    Form->WatchTree->setCurrentItem(node);
    // Offscreen no drag runs, so no event names its source: the drag in
    // flight is the tree's.
    auto fromTree = Pages()->DraggedItem;
    Pages()->DraggedItem = [&](const QObject*) { return fromTree(Form->WatchTree); };
    QWidget* target = ChartView(0, 0)->viewport();
    QPoint at = target->rect().center();
    QMimeData data;
    struct TOffer {
        Qt::DropActions Actions;
        bool Taken;
    };
    for (TOffer offer : {TOffer{Qt::CopyAction | Qt::MoveAction, true}, TOffer{Qt::MoveAction, false}}) {
        SCOPED_TRACE(int(offer.Actions));
        size_t lines = ChartTable(0, 0).Series.size();
        QDragEnterEvent enter(at, offer.Actions, &data, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_EQ(enter.isAccepted(), offer.Taken);
        QDragMoveEvent move(at, offer.Actions, &data, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(target, &move);
        EXPECT_EQ(move.isAccepted(), offer.Taken);
        if (offer.Taken) {
            EXPECT_EQ(move.proposedAction(), Qt::MoveAction) << "what Shift asks for";
            EXPECT_EQ(move.dropAction(), Qt::CopyAction);
        }
        QDropEvent drop(at, offer.Actions, &data, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_EQ(drop.isAccepted(), offer.Taken);
        if (offer.Taken) {
            EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
        }
        EXPECT_EQ(ChartTable(0, 0).Series.size(), lines + (offer.Taken ? 1 : 0));
    }
    // The tree keeps the item, and its value goes on with the steps.
    EXPECT_EQ(Node("Valve"), node);
    Form->OneStepSimulation1->trigger();
    EXPECT_EQ(ChartTable(0, 0).Series.at(0).Points.size(), 2u);
}

// Ten lines on one chart in ten colours; a line deleted gives its colour to
// the next one.
TEST_F(DravexDiagramTest, TenLinesOfAChartHaveTenColours) {
    Open();
    const char* names[] = {"Setpoint", "Schedule", "Valve", "Valve gain", "Outside air"};
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Drop(names[i % 5]));
    auto colours = [&] {
        std::vector<QRgb> all;
        for (QLineSeries* line : ChartView(0, 0)->Lines) all.push_back(line->pen().color().rgb());
        return all;
    };
    std::vector<QRgb> ten = colours();
    ASSERT_EQ(ten.size(), 10u);
    std::vector<QRgb> sorted = ten;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // No colour is the chart's money green or close to it.
    for (QRgb colour : ten) {
        int distance = std::abs(qRed(colour) - 192) + std::abs(qGreen(colour) - 220) +
                       std::abs(qBlue(colour) - 192);
        EXPECT_GT(distance, 150) << std::hex << colour;
    }
    Pages()->LineDelete(0, 0, 3);
    ASSERT_TRUE(Drop("Valve"));
    EXPECT_EQ(colours().back(), ten[3]);
}

// The axes say what they show: the time of day of the simulated clock,
// with the date where the run crosses midnight, and the items' units.
TEST_F(DravexDiagramTest, AxesHaveTitlesUnitsAndTheSimulatedTimeOfDay) {
    Open();
    Form->resize(1000, 600);
    AnswerEnvironment("10", "23", "30", "31", 11);
    AnswerSimTime("7200", false);
    ASSERT_TRUE(Drop("Setpoint"));
    ASSERT_TRUE(Drop("Valve"));
    ASSERT_TRUE(Drop("Pulse"));
    TDiagramChart* view = ChartView(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->TimeAxis->count() > 0; }, 5000));
    Pages()->Repaint();
    EXPECT_EQ(view->TimeAxis->titleText(), "Time");
    EXPECT_EQ(view->ValueAxis->titleText(), "Value (C, %)") << "Pulse has no unit";
    QStringList labels = view->TimeAxis->categoriesLabels();
    ASSERT_GE(labels.size(), 3);
    EXPECT_LE(labels.size(), 12);
    EXPECT_TRUE(labels.contains("01.01 00:00")) << labels.join(' ').toStdString();
    EXPECT_FALSE(labels.join(' ').contains("e+"));
    // A value can be read: several labelled ticks over the values shown.
    for (int i = 0; i < 30; ++i) Form->OneStepSimulation1->trigger();
    Pages()->Repaint();
    QCategoryAxis* values = view->ValueAxis;
    QStringList numbers = values->categoriesLabels();
    EXPECT_GE(numbers.size(), 4) << numbers.join(' ').toStdString();
    EXPECT_LE(numbers.size(), 20) << numbers.join(' ').toStdString();
    // Round numbers in one form, each at its own value.
    for (const QString& number : numbers) {
        EXPECT_FALSE(number.contains('e')) << number.toStdString();
        EXPECT_DOUBLE_EQ(number.toDouble(), values->endValue(number)) << number.toStdString();
    }
    SaveChartPicture(Form.get(), "dravex-chart-over-midnight.png");
}

// A real-time run changes the charts at every tick, far more often than
// they redraw: the redraw comes within its interval of the first change,
// not only once the changes stop.
TEST_F(DravexDiagramTest, SteadyRunRedrawsWhileItGoesOn) {
    Open();
    AnswerEnvironment("0.02");
    ASSERT_EQ(Form->IntervalMs, 20);
    ASSERT_TRUE(Drop("Setpoint"));
    QLineSeries* line = ChartView(0, 0)->Lines.at(0);
    ASSERT_EQ(line->count(), 0) << "nothing is drawn before events are processed";
    // The run's clock moves on a cycle per step; the redraw is looked for
    // at each step, as a step is what keeps restarting a wrong redraw timer.
    int steps = 0;
    int drawnAtStep = -1;
    QObject::connect(Form.get(), &TMForm::DiagramsRefreshDue, [&] {
        Ticks.Tick += 20;
        ++steps;
        if (drawnAtStep < 0 && line->count() > 0) drawnAtStep = steps;
    });
    Form->Simulate1->trigger();
    // Two hundred steps of 20 ms last four seconds at least, many times the
    // redraw interval.
    // The expectations below say what was seen when the wait gave up.
    (void)QTest::qWaitFor([&] { return drawnAtStep >= 0 || steps >= 200; }, 15000);
    const bool running = Form->IsRunning();
    Form->StopSimulation1->trigger();
    EXPECT_TRUE(running);
    EXPECT_GE(drawnAtStep, 1) << "not drawn in " << steps << " steps of a steady run";
}

// A chart too short for more than one label of its value axis labels the
// highest round value in view, which tells the scale better than the lowest.
class DravexTankDiagramTest : public DravexDiagramTest {
  protected:
    DravexTankDiagramTest() : DravexDiagramTest(TankExport("tank-chart.xml", "", "Level", "m")) {}
};

TEST_F(DravexTankDiagramTest, ShortChartLabelsItsHighestValue) {
    Open();
    Form->resize(900, 420);
    for (int c = 1; c < 5; ++c) Pages()->ExistingPage->trigger();
    TDiagramChart* view = ChartView(0, 0);
    ASSERT_TRUE(Drop("Level"));
    const struct {
        const char* Level;
        const char* Labels;  // the value axis of a constant line spans it +-1
    } rows[] = {{"2", "3"}, {"-0.5", "0"}, {"250", "251"}, {"0.02", "1"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Level);
        Form->WatchTree->setCurrentItem(Node("Level"));
        Dialogs.Answers = {row.Level};
        Form->ChangeParameterValue->trigger();
        Form->EditDiagram1->trigger();
        QTest::qWait(50);
        Pages()->Repaint();
        EXPECT_EQ(view->ValueAxis->categoriesLabels().join(' ').toStdString(), row.Labels)
            << "plot " << view->chart()->plotArea().height() << " px high";
    }
    EXPECT_TRUE(Dialogs.Messages.empty());
    SaveChartPicture(Form.get(), "dravex-short-charts.png");
}

struct TLimitCase {
    const char* Text;  // typed into the Simulation Time dialog
    double Min, Max;   // the time axis it gives
};

// Every limit the Simulation Time dialog takes sets the time axis at once,
// with a few labelled ticks however long or odd the limit.
TEST_F(DravexDiagramTest, TimeAxisTakesAnyLimitWithAFewTicks) {
    Open();
    QCategoryAxis* axis = ChartView(0, 0)->TimeAxis;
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
            [&] {
                return axis->min() == limit.Min && axis->max() == double(float(limit.Max)) &&
                       axis->count() > 0;
            },
            5000))
            << axis->min() << " to " << axis->max() << ", " << axis->count() << " ticks";
        EXPECT_LE(axis->count(), 12);
    }
}

struct TTicksCase {
    const char* Name;
    const char* Start;  // the simulated clock at the reset, ISO; "" unknown
    double Min, Max;
    int MaxTicks;
    std::vector<QString> Labels;
    double FirstX;
    bool OnClock = true;
};

class TimeAxisTicksTest : public testing::TestWithParam<TTicksCase> {};

TEST_P(TimeAxisTicksTest, FallOnRoundTimesOfTheSimulatedClock) {
    const TTicksCase& row = GetParam();
    QDateTime start = *row.Start ? QDateTime::fromString(row.Start, Qt::ISODate) : QDateTime();
    bool onClock = false;
    std::vector<TTimeTick> ticks = TimeAxisTicks(start, row.Min, row.Max, row.MaxTicks, &onClock);
    std::vector<QString> labels;
    for (const TTimeTick& tick : ticks) labels.push_back(tick.Label);
    EXPECT_EQ(labels, row.Labels);
    EXPECT_EQ(onClock, row.OnClock);
    ASSERT_FALSE(ticks.empty());
    EXPECT_DOUBLE_EQ(ticks.front().X, row.FirstX);
    EXPECT_LE(int(ticks.size()), row.MaxTicks + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeAxisTicksTest,
    testing::Values(
        TTicksCase{"HalfAnHourAfterNoon", "2001-12-18T12:00:00Z", 0, 1800, 6,
                   {"12:00", "12:05", "12:10", "12:15", "12:20", "12:25", "12:30"}, 0},
        TTicksCase{"FromAnOddMinute", "2001-12-18T12:07:00Z", 0, 3600, 4,
                   {"12:15", "12:30", "12:45", "13:00"}, 480},
        TTicksCase{"OverMidnightWithTheNewDate", "2001-12-31T22:00:00Z", 0, 14400, 5,
                   {"31.12 22:00", "23:00", "01.01 00:00", "01:00", "02:00"}, 0},
        TTicksCase{"MoreThanADayDatesEveryTick", "2001-03-01T06:00:00Z", 0, 172800, 5,
                   {"01.03 12:00", "02.03 00:00", "02.03 12:00", "03.03 00:00"}, 21600},
        TTicksCase{"AWeekByDays", "2001-12-18T00:00:00Z", 0, 604800, 8,
                   {"18.12", "19.12", "20.12", "21.12", "22.12", "23.12", "24.12", "25.12"}, 0},
        TTicksCase{"AWeekInANarrowChart", "2001-12-18T00:00:00Z", 0, 604800, 4,
                   {"18.12", "20.12", "22.12", "24.12"}, 0},
        TTicksCase{"AMinuteInSeconds", "2001-12-18T12:00:00Z", 30, 90, 5,
                   {"12:00:30", "12:00:45", "12:01:00", "12:01:15", "12:01:30"}, 30},
        TTicksCase{"UnderASecond", "2001-12-18T12:00:00Z", 0, 0.5, 5,
                   {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5"}, 0, false},
        TTicksCase{"ClockUnknown", "", 0, 604800, 6, {"0", "200000", "400000", "600000"}, 0, false},
        TTicksCase{"LongerThanAYear", "2001-12-18T00:00:00Z", 0, 3e38, 4,
                   {"0", "1e+38", "2e+38", "3e+38"}, 0, false}),
    NameFrom<&TTicksCase::Name>);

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

    // A limited run of 3,000 cycles of 10 s, far longer than the chart is
    // wide, with two items plotted on the first chart, drawn.
    void RunLong() {
        Open();
        Form->resize(700, 500);
        AnswerEnvironment("10");
        AnswerSimTime("30000", false);
        ASSERT_TRUE(Drop("Outside air"));
        ASSERT_TRUE(Drop("Setpoint"));
        Form->Simulate1->trigger();
        ASSERT_TRUE(WaitForRunEnd(30000));
        ASSERT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].toStdString();
        Pages()->Repaint();
    }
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
    // The drop reset the charts at 0 s; the run's last step lands on the end
    // of the axis, which it fills without scrolling.
    std::vector<double> expectedXs;
    for (int n = 0; n <= 20; ++n) expectedXs.push_back(0.5 * n);
    EXPECT_EQ(xs, expectedXs);
    ASSERT_EQ(ys.size(), 21u);
    // The first point is the export's value, shown before the first step.
    for (size_t i = 1; i < ys.size(); ++i) {
        double exact = ScheduleAfter(int(i));
        EXPECT_TRUE(ShowsRounded(ys[i], exact)) << "point " << i << ": " << ys[i] << " for " << exact;
    }
    // The view takes every point once events are processed, on the fixed
    // axis of the run.
    QLineSeries* line = ChartView(0, 0)->Lines.at(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->count() == 21; }, 5000)) << line->count();
    for (int i = 0; i < line->count(); ++i) {
        EXPECT_EQ(line->at(i).x(), xs[size_t(i)]);
        EXPECT_EQ(line->at(i).y(), ys[size_t(i)]);
    }
    EXPECT_DOUBLE_EQ(ChartView(0, 0)->TimeAxis->min(), 0.0);
    EXPECT_DOUBLE_EQ(ChartView(0, 0)->TimeAxis->max(), 10.0);
    EXPECT_LE(ChartView(0, 0)->ValueAxis->min(), ys.front());
    EXPECT_GE(ChartView(0, 0)->ValueAxis->max(), ys.back());
}

// A run far longer than the chart is wide keeps every point in the tables
// but draws no more than the plot's pixel columns need, each column's
// lowest and highest among them.
TEST_F(DravexMainRoadTest, LongRunDrawsWhatThePixelsShow) {
    ASSERT_NO_FATAL_FAILURE(RunLong());
    TDiagramChart* view = ChartView(0, 0);
    int columns = int(view->chart()->plotArea().width());
    ASSERT_GT(columns, 100);
    ASSERT_LT(columns, 700);
    for (size_t s = 0; s < 2; ++s) {
        const simu::TDiagramSeries& series = ChartTable(0, 0).Series.at(s);
        ASSERT_EQ(series.Points.size(), 3001u) << "every step kept";
        QLineSeries* line = view->Lines.at(s);
        EXPECT_LE(line->count(), 4 * columns);
        double low = series.Points[0].Y, high = low;
        for (const TChartPoint& point : series.Points) {
            low = std::min(low, point.Y);
            high = std::max(high, point.Y);
        }
        double drawnLow = line->at(0).y(), drawnHigh = drawnLow;
        for (int i = 0; i < line->count(); ++i) {
            drawnLow = std::min(drawnLow, line->at(i).y());
            drawnHigh = std::max(drawnHigh, line->at(i).y());
        }
        EXPECT_EQ(drawnLow, low);
        EXPECT_EQ(drawnHigh, high);
        EXPECT_EQ(line->at(line->count() - 1).x(), series.Points.back().X);
    }
    SaveChartPicture(Form.get(), "dravex-chart-long-run.png");
}

// A long run's chart resized: each width draws the columns that width makes
// of every point, each its first, lowest, highest and last, as a chart made
// afresh at that width would.
TEST_F(DravexMainRoadTest, ResizedChartDrawsTheColumnsOfItsNewWidth) {
    ASSERT_NO_FATAL_FAILURE(RunLong());
    TDiagramChart* view = ChartView(0, 0);
    for (int width : {1100, 520, 880}) {
        SCOPED_TRACE(testing::Message() << "window " << width << " wide");
        int before = int(std::lround(view->chart()->plotArea().width()));
        Form->resize(width, 500);
        auto plotColumns = [&] { return int(std::lround(view->chart()->plotArea().width())); };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return plotColumns() != before && ChartTable(0, 0).Columns == plotColumns(); },
            5000))
            << "plot " << plotColumns() << " columns, the tables " << ChartTable(0, 0).Columns;
        Pages()->Repaint();
        int columns = ChartTable(0, 0).Columns;
        for (size_t s = 0; s < 2; ++s) {
            const simu::TDiagramSeries& series = ChartTable(0, 0).Series.at(s);
            simu::TThinnedLine fresh;
            fresh.Restart(0.0, 30000.0 / columns, series.Points);
            fresh.Limit(2 * size_t(columns));
            std::vector<TChartPoint> want;
            fresh.Drawn(&want);
            QLineSeries* line = view->Lines.at(s);
            ASSERT_EQ(size_t(line->count()), want.size()) << "series " << s;
            for (size_t i = 0; i < want.size(); ++i) {
                ASSERT_EQ(line->at(qsizetype(i)).x(), want[i].X) << "series " << s << " point " << i;
                ASSERT_EQ(line->at(qsizetype(i)).y(), want[i].Y) << "series " << s << " point " << i;
            }
        }
    }
    SaveChartPicture(Form.get(), "dravex-chart-resized.png");
}

}  // namespace
