// Opens a generated project through the main window as a user does: 100
// container blocks, each in a folder of its own with 20 function blocks
// joined by lines, 2,000 function blocks in all. Timed until the project
// tree is filled and the first diagram window has painted. The reference,
// in the same run, is the model's load of the same files alone. Prints the
// best times and their ratio: what the window adds to the load.
//
// open_project_bench [benchmark options]; TOVALIK_STAGE names another stage.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QEvent>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "bench/shared/bestreporter.h"
#include "bench/shared/interleaved.h"
#include "bench/shared/modelload.h"
#include "drawing/line.h"
#include "editor/windows/childwin.h"
#include "editor/windows/mainform.h"
#include "model/algoblock.h"
#include "model/libfunction.h"
#include "model/pars.h"
#include "model/userask.h"

namespace fs = std::filesystem;

namespace {

constexpr int kUnits = 100;
constexpr int kBlocksPerUnit = 20;

const char* const kAdderText =
    "CAPTION = \"Adder\"; FUNCTION = \"ADD\"; LEVEL = PROJECT; UNDERLEVEL = DEVICE;\n"
    "PARAMETER = A{ IO = INPUT; TYPE = FLOAT; }\n"
    "PARAMETER = B{ IO = INPUT; TYPE = FLOAT; }\n"
    "PARAMETER = Q{ IO = OUTPUT; TYPE = FLOAT; }\n";

// Nothing stops a timed run to ask: the project is never saved.
class TNoSaving final : public TUserAsk {
  public:
    TMsgButton MessageBox(const std::string& text, TMsgDlgType, int32_t buttons) override {
        if (buttons & mbNoToAll) return mbNoToAll;
        std::fprintf(stderr, "open_project benchmark: %s\n", text.c_str());
        return mbOK;
    }
};

// Counts the paints of the windows it watches.
class TPaintCounter : public QObject {
  public:
    int Paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Paints;
        return QObject::eventFilter(watched, event);
    }
};

std::string& Folder() {
    static std::string folder;
    return folder;
}

// Root/Big.m/Big.m.ab with kUnits folder blocks below it.
std::string MakeProject() {
    char pattern[] = "/tmp/open-project-bench-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) return {};
    Folder() = made;
    std::string root = Folder() + "/Big.m";
    fs::create_directories(root);
    TLibFunction adder;
    adder.LoadFromText(kAdderText);
    TAlgoBlock project(nullptr, nullptr, false);
    project.SetContainer(true);
    project.SetFunctionName("MAIN");
    project.SetProjectDir(root);
    for (int u = 0; u < kUnits; ++u) {
        TAlgoBlock* unit = project.AddChild(nullptr, false);
        unit->SetContainer(true);
        unit->SetCaption("Unit");
        std::string name = "Unit" + std::to_string(u);
        unit->SetComment(name);
        unit->SetX(100 + (u % 10) * 120);
        unit->SetY(100 + (u / 10) * 80);
        TAlgoBlock* previous = nullptr;
        for (int i = 0; i < kBlocksPerUnit; ++i) {
            TAlgoBlock* block = unit->AddChild(&adder, true);
            block->SetX(100 + (i % 5) * 120);
            block->SetY(100 + (i / 5) * 80);
            if (previous) {
                auto* line = new TLine(ssHorizontal);
                line->GetSections()->SetPoints(previous->GetX() + 60, block->GetY(),
                                               block->GetX() - 60, block->GetY());
                ChainItemAt(block->GetPars(), 0)->SetLine(line);
                line->SetOwner1(ChainItemAt(previous->GetPars(), 2));
            }
            previous = block;
        }
        fs::create_directories(root + "/" + name);
        if (!unit->SaveToFile(root + "/" + name + "/" + name + ".ab")) return {};
    }
    std::string file = root + "/Big.m.ab";
    if (!project.SaveToFile(file)) return {};
    project.Clear();
    return file;
}

const std::string& ProjectFile() {
    static const std::string file = MakeProject();
    return file;
}

void BM_ModelLoad(benchmark::State& state) { LoadProjectRuns(state, ProjectFile()); }

void BM_OpenFile(benchmark::State& state) {
    TPaintCounter counter;
    for (auto _ : state) {
        if (!MainForm->OpenFile(ProjectFile()) || MainForm->ChildrenTree->topLevelItemCount() != 1) {
            state.SkipWithError("the project did not open");
            break;
        }
        TMDIChild* window = MainForm->ActiveDiagram();
        if (!window) {
            state.SkipWithError("no window opened");
            break;
        }
        window->installEventFilter(&counter);
        counter.Paints = 0;
        while (counter.Paints == 0) QApplication::processEvents(QEventLoop::AllEvents);
        state.PauseTiming();
        MainForm->CloseProject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ModelLoad)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_OpenFile)->Unit(benchmark::kMillisecond)->Repetitions(5);

std::string Stage() {
    const char* stage = std::getenv("TOVALIK_STAGE");
    return stage ? stage : OPEN_PROJECT_BENCH_STAGE;
}

}  // namespace

int main(int argc, char** argv) {
    if (!InitializeInterleaved(argc, argv)) return 1;
    if (ProjectFile().empty()) {
        std::fprintf(stderr, "open_project benchmark: the project could not be written\n");
        return 1;
    }
    // A user of its own, so that the run neither reads nor writes anyone's
    // settings.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("HOME", (Folder() + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Folder() + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (Folder() + "/data").c_str(), 1);
    fs::create_directories(Folder() + "/home");
    int qtArgc = 1;
    char name[] = "open_project_bench";
    char* qtArgv[] = {name, nullptr};
    QApplication application(qtArgc, qtArgv);
    TNoSaving ask;
    SetUserAsk(&ask);
    double model = 0, open = 0;
    {
        auto form = std::make_unique<TMainForm>(
            TEditorFolders::ForProgramFolder(Stage() + "/TOVALIK"), "");
        MainForm = form.get();
        CreateForms(form.get());
        form->show();
        // The start-up runs to its deferred step first.
        while (!form->LibFilesTab->currentWidget() || form->Timer1->isActive() ||
               form->LibFilesTab->currentWidget() != form->ProjectsPage)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        TBestReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        model = reporter.Best("BM_ModelLoad");
        open = reporter.Best("BM_OpenFile");
        form.reset();
    }
    SetUserAsk(nullptr);
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
    if (model <= 0 || open <= 0) {
        std::fprintf(stderr, "open_project benchmark: every run must run to give the ratio\n");
        return 1;
    }
    std::printf("%d blocks in %d containers: open through the window %.3f ms, model load %.3f ms, "
                "ratio %.2f\n",
                kUnits * kBlocksPerUnit, kUnits, open, model, open / model);
    return 0;
}
