// A limited run of the simulator window as a user starts it: the staged
// engine on the sample export over its pipes, a whole simulated week of 10 s
// cycles (60,480 steps), five FLOAT items plotted on one chart, the points
// reaching the view while the run processes events. The reference, in the
// same run, is the same run with nothing plotted. Prints the best times and
// their ratio: what plotting adds to a step, which must not grow as the
// series do.
//
// Then a user's day: the heating sample (exported for simulation from the
// staged sample project at start) at 10 s cycles for 24 hours, its four
// watched items on one chart, against the same day with nothing plotted.
//
// Beside it, the window given a time limit of one week, shown with one item
// plotted and stepped 100 times, against the same with a limit of one
// minute: the ratio is what a long limit costs the charts.
//
// And a resize: the window over the sample with its five items plotted on a
// chart whose axis is a simulated year, the year of 10 s cycles (3,153,600
// points a series) fed to the chart directly rather than through the engine,
// then resized ten times as a drag does, each size drawn; against the same
// after a simulated day. The ratio is what a long run costs a resize.
//
// simcharts_bench [benchmark options]; TOVALIK_STAGE names another stage.
#include <benchmark/benchmark.h>

#include "bench/shared/bestreporter.h"
#include "bench/shared/interleaved.h"
#include "bench/shared/processtimes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QTreeWidget>

#include "simulator/simu/simu.h"
#include "simulator/windows/diagramcontrol.h"
#include "simulator/windows/dialogs.h"
#include "simulator/windows/mainform.h"

extern char** environ;

namespace {

constexpr float kCycle = 10.0f;
constexpr int kWeekSteps = 7 * 24 * 360;
constexpr int kDaySteps = 24 * 360;
const std::vector<const char*> kSamplePlotted = {"Setpoint", "Schedule", "Valve", "Valve gain",
                                                 "Outside air"};
const std::vector<const char*> kHeatingPlotted = {"Setpoint", "Valve", "Outside air",
                                                  "Measured value"};

// The heating sample's simulation export, written by main.
std::string HeatingExport;

std::string Stage() {
    const char* stage = std::getenv("TOVALIK_STAGE");
    return stage ? stage : SIMCHARTS_BENCH_STAGE;
}

// Nothing may stop a timed run to ask; whatever would be shown goes to
// standard error.
class TQuietDialogs : public TDialogs {
  public:
    void ShowMessage(QWidget*, const QString& text) override { Note(text); }
    bool InputQuery(QWidget*, const QString&, const QString&, QString*) override { return false; }
    void ShowError(QWidget*, const QString& text) override { Note(text); }
    simu::TBindAnswer AskBindFailure(QWidget*, const QString& text) override {
        Note(text);
        return simu::TBindAnswer::Abort;
    }
    QString SaveFileName(QWidget*, const QString&, const QString&) override { return {}; }
    QString OpenFileName(QWidget*, const QString&, const QString&) override { return {}; }
    bool Spoke = false;

  private:
    void Note(const QString& text) {
        Spoke = true;
        std::fprintf(stderr, "simcharts benchmark: %s\n", text.toLocal8Bit().constData());
    }
};

std::string SampleExport() {
    return std::string(SIMCHARTS_BENCH_SOURCE) + "/data/samples/simulation.xml";
}

// The staged engine on an export, joined to a new link by two pipes.
class TEngine {
  public:
    explicit TEngine(std::string path) {
        int requests[2], replies[2];
        if (pipe2(requests, O_CLOEXEC) != 0 || pipe2(replies, O_CLOEXEC) != 0) return;
        std::string program = Stage() + "/Simulator/sim";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, requests[0], 0);
        posix_spawn_file_actions_adddup2(&actions, replies[1], 1);
        char* argv[] = {program.data(), path.data(), nullptr};
        if (posix_spawn(&FPid, program.c_str(), &actions, nullptr, argv, environ) != 0) FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(requests[0]);
        close(replies[1]);
        FRequestFd = requests[1];
        FReplyFd = replies[0];
        if (FPid > 0) Simu = simu::CreateSimu(path, &Error, FRequestFd, FReplyFd);
    }
    ~TEngine() {
        Simu.reset();
        if (FRequestFd >= 0) close(FRequestFd);
        if (FReplyFd >= 0) close(FReplyFd);
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
    }

    std::unique_ptr<simu::TSimu> Simu;
    std::string Error;

  private:
    pid_t FPid = -1;
    int FRequestFd = -1;
    int FReplyFd = -1;
};

QTreeWidgetItem* Node(QTreeWidget* tree, const QString& name) {
    for (int g = 0; g < tree->topLevelItemCount(); ++g)
        for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i)
            if (tree->topLevelItem(g)->child(i)->text(0).startsWith(name + " ("))
                return tree->topLevelItem(g)->child(i);
    return nullptr;
}

// Sets a run of steps cycles and plots the named items on the first chart;
// false when one of them cannot be plotted.
bool LimitAndPlot(TMForm& form, int steps, const std::vector<const char*>& plotted) {
    form.UnlimitedMode = false;
    form.SimTimeLimit = float(steps) * kCycle;
    form.ResetDiagrams();
    for (const char* name : plotted)
        if (!form.ChartDragDrop(form.DiagramControl->Chart(0, 0), Node(form.WatchTree, name)))
            return false;
    return true;
}

// The window over a new engine with the cycle given, shown.
struct TShownWindow {
    explicit TShownWindow(const char* cycle = "0.5", const std::string& path = SampleExport())
        : Engine(path) {
        if (!Engine.Simu || !Engine.Simu->SetVariable("CYCLE", cycle)) return;
        Form = std::make_unique<TMForm>(Engine.Simu.get(), &Dialogs, &Ticks);
        Form->resize(1100, 800);
        Form->show();
        QCoreApplication::processEvents();
    }
    // Why the window is missing: empty when it is there.
    std::string Failure() const {
        return Form ? std::string() : "the engine did not start: " + Engine.Error;
    }

    TEngine Engine;
    TQuietDialogs Dialogs;
    TSteadyTicks Ticks;
    std::unique_ptr<TMForm> Form;
};

// A limited run of steps 10 s cycles over path with plotted on the first
// chart.
void RunLimited(benchmark::State& state, const std::string& path, int steps,
                const std::vector<const char*>& plotted) {
    for (auto _ : state) {
        state.PauseTiming();
        TShownWindow window("10", path);
        if (!window.Form) {
            state.SkipWithError(window.Failure().c_str());
            break;
        }
        TMForm& form = *window.Form;
        TQuietDialogs& dialogs = window.Dialogs;
        if (!LimitAndPlot(form, steps, plotted)) {
            state.SkipWithError("an item could not be plotted");
            return;
        }
        form.RunBtnClick();
        state.ResumeTiming();
        form.SimuTimerTimer();
        form.DiagramControl->Repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        size_t points = 0;
        for (const auto& series : form.DiagramControl->Tables().Chart(0, 0)->Series)
            points += series.Points.size();
        if (dialogs.Spoke || form.SimSeconds < float(steps) * kCycle ||
            points != plotted.size() * size_t(steps + 1)) {
            state.SkipWithError("the run did not plot every step");
            break;
        }
        state.ResumeTiming();
    }
}

constexpr int kLimitSteps = 100;

void OpenWithLimit(benchmark::State& state, float limit) {
    for (auto _ : state) {
        state.PauseTiming();
        TShownWindow window;
        if (!window.Form) {
            state.SkipWithError(window.Failure().c_str());
            break;
        }
        TMForm& form = *window.Form;
        // The first item that can be plotted.
        bool plotted = false;
        for (int g = 0; !plotted && g < form.WatchTree->topLevelItemCount(); ++g)
            for (int i = 0; !plotted && i < form.WatchTree->topLevelItem(g)->childCount(); ++i)
                plotted = form.ChartDragDrop(form.DiagramControl->Chart(0, 0),
                                             form.WatchTree->topLevelItem(g)->child(i));
        if (!plotted) {
            state.SkipWithError("no item could be plotted");
            break;
        }
        state.ResumeTiming();
        form.UnlimitedMode = false;
        form.SimTimeLimit = limit;
        form.ResetDiagrams();
        form.DiagramControl->Repaint();
        QCoreApplication::processEvents();
        for (int step = 0; step < kLimitSteps; ++step) {
            form.OneStepSimulation1->trigger();
            form.DiagramControl->Repaint();
            QCoreApplication::processEvents();
        }
        state.PauseTiming();
        if (window.Dialogs.Spoke ||
            form.DiagramControl->Tables().Chart(0, 0)->Series.at(0).Points.size() !=
                size_t(kLimitSteps + 1)) {
            state.SkipWithError("the steps did not plot");
            break;
        }
        state.ResumeTiming();
    }
}

constexpr int kYearSteps = 365 * 24 * 360;
constexpr int kDragSizes = 10;

void ResizeAfter(benchmark::State& state, int steps) {
    TShownWindow window("10");
    if (!window.Form) {
        state.SkipWithError(window.Failure().c_str());
        return;
    }
    TMForm& form = *window.Form;
    if (!LimitAndPlot(form, steps, kSamplePlotted)) {
        state.SkipWithError("an item could not be plotted");
        return;
    }
    // The chart's points as a run refreshes them, step by step, each item
    // its own: three slow waves over the run with a ripple from step to
    // step, so that the year and the day draw the same picture and only the
    // points behind it differ.
    TDiagramControl& control = *form.DiagramControl;
    std::map<const simu::TListItem*, int> items;
    int step = 0;
    char text[32];
    auto valueOf = [&](const simu::TListItem& item) -> const char* {
        int n = items.emplace(&item, int(items.size())).first->second;
        double value = 20.0 + 5.0 * std::sin(6.0 * M_PI * step / steps + n) +
                       0.05 * ((step * 37 + n) % 11);
        *std::to_chars(text, text + sizeof text - 1, value).ptr = 0;
        return text;
    };
    for (step = 1; step <= steps; ++step) control.Refresh(double(step) * kCycle, kCycle, valueOf);
    control.Repaint();
    QCoreApplication::processEvents();
    const simu::TDiagramChart& chart = *control.Tables().Chart(0, 0);
    for (const auto& series : chart.Series)
        if (series.Points.size() != size_t(steps + 1)) {
            state.SkipWithError("the points did not reach the chart");
            return;
        }
    int width = form.width();
    for (auto _ : state) {
        for (int size = 0; size < kDragSizes; ++size) {
            width += width > 1100 ? -37 : 41;
            int columns = chart.Columns;
            form.resize(width, form.height());
            QCoreApplication::processEvents();
            control.Repaint();
            form.repaint();
            if (chart.Columns == columns) {
                state.SkipWithError("the resize gave the chart no new width");
                return;
            }
        }
    }
}

void BM_ResizeAfterAYear(benchmark::State& state) { ResizeAfter(state, kYearSteps); }
void BM_ResizeAfterADay(benchmark::State& state) { ResizeAfter(state, kDaySteps); }

void BM_RunWithCharts(benchmark::State& state) {
    RunLimited(state, SampleExport(), kWeekSteps, kSamplePlotted);
}
void BM_RunWithoutCharts(benchmark::State& state) {
    RunLimited(state, SampleExport(), kWeekSteps, {});
}
void BM_HeatingDayCharted(benchmark::State& state) {
    RunLimited(state, HeatingExport, kDaySteps, kHeatingPlotted);
}
void BM_HeatingDayPlain(benchmark::State& state) { RunLimited(state, HeatingExport, kDaySteps, {}); }

void BM_LimitOfAWeek(benchmark::State& state) { OpenWithLimit(state, 604800.0f); }
void BM_LimitOfAMinute(benchmark::State& state) { OpenWithLimit(state, 60.0f); }

BENCHMARK(BM_RunWithCharts)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_RunWithoutCharts)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_HeatingDayCharted)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_HeatingDayPlain)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_LimitOfAWeek)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_LimitOfAMinute)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ResizeAfterAYear)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ResizeAfterADay)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

// A run with items plotted against the same with none, when both ran.
void PrintPlotted(const TBestReporter& reporter, const char* plottedName, const char* plainName,
                  const char* what, int steps, size_t items) {
    double plotted = reporter.Best(plottedName);
    double plain = reporter.Best(plainName);
    if (plotted > 0 && plain > 0)
        std::printf(
            "%s, %d steps of 10 s, %zu items plotted on one chart\n"
            "plotted (best): %.0f ms\nnothing plotted (best): %.0f ms\n"
            "ratio plotted/nothing plotted: %.2f\n",
            what, steps, items, plotted, plain, plotted / plain);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    signal(SIGPIPE, SIG_IGN);
    if (!InitializeInterleaved(argc, argv)) return 1;
    QApplication app(argc, argv);
    char folder[] = "/tmp/simcharts-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    HeatingExport = std::string(folder) + "/heating.xml";
    try {
        TimeProcess({Stage() + "/TOVALIK/tovalik-export", "simulate",
                     Stage() + "/TOVALIK/SAMPLES/heating.m/heating.m.ab", HeatingExport});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "simcharts benchmark: the heating sample did not export: %s\n",
                     error.what());
        return 1;
    }
    TBestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A filter may leave out either comparison.
    PrintPlotted(reporter, "BM_RunWithCharts", "BM_RunWithoutCharts", "limited run of a week",
                 kWeekSteps, kSamplePlotted.size());
    PrintPlotted(reporter, "BM_HeatingDayCharted", "BM_HeatingDayPlain",
                 "the heating sample's day", kDaySteps, kHeatingPlotted.size());
    double week = reporter.Best("BM_LimitOfAWeek");
    double minute = reporter.Best("BM_LimitOfAMinute");
    if (week > 0 && minute > 0)
        std::printf(
            "a limit set, then %d steps with one item plotted\nlimit of a week (best): %.0f ms\n"
            "limit of a minute (best): %.0f ms\nratio week/minute: %.2f\n",
            kLimitSteps, week, minute, week / minute);
    double year = reporter.Best("BM_ResizeAfterAYear");
    double day = reporter.Best("BM_ResizeAfterADay");
    if (year > 0 && day > 0)
        std::printf(
            "%d resizes, each drawn, five items plotted\nafter a year of 10 s steps (best): %.1f ms\n"
            "after a day (best): %.1f ms\nratio year/day: %.2f\n",
            kDragSizes, year, day, year / day);
    unlink(HeatingExport.c_str());
    rmdir(folder);
    return 0;
}
