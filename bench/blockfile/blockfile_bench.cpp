// Loads a generated project (blocks with parameters, lines between them and
// links) from its block file with every repair, and walks the items of the
// same bytes as the reference; prints both, their ratio and how the load
// grows from 1,000 to 2,000 blocks.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "bench/shared/bestreporter.h"
#include "bench/shared/interleaved.h"
#include "bench/shared/modelload.h"
#include "drawing/line.h"
#include "model/algoblock.h"
#include "model/blockitems.h"
#include "model/libfunction.h"
#include "model/link.h"
#include "model/pars.h"

namespace {

// MakeProject reaches the parameters by position, A as 0, B as 1 and Q as 3, so reordering these
// lines would connect the blocks differently.
const char* const kAdderText =
    "CAPTION = \"Adder\"; FUNCTION = \"ADD\"; LEVEL = PROJECT; UNDERLEVEL = DEVICE;\n"
    "PARAMETER = A{ IO = INPUT; TYPE = FLOAT; }\n"
    "PARAMETER = B{ IO = INPUT; TYPE = FLOAT; }\n"
    "PARAMETER = K{ IO = INPUT; TYPE = INT; }\n"
    "PARAMETER = Q{ IO = OUTPUT; TYPE = FLOAT; }\n";

TPars* Par(TAlgoBlock* block, int32_t index) { return ChainItemAt(block->GetPars(), index); }

// blocks adders in one diagram: each takes the previous one's output on A
// through a line of three sections, and every fifth is linked to the one
// two places before it on B.
std::string MakeProject(int blocks) {
    // Declared ahead of root, the function is destroyed after it and so outlives the blocks made
    // from it.
    TLibFunction adder;
    adder.LoadFromText(kAdderText);
    TAlgoBlock root(nullptr, nullptr, false);
    root.SetContainer(true);
    TAlgoBlock* previous = nullptr;
    TAlgoBlock* twoBack = nullptr;
    int32_t linkID = 1;
    for (int i = 0; i < blocks; ++i) {
        TAlgoBlock* block = root.AddChild(&adder, true);
        // Blocks fill rows of 40: block 41 lies in the second column of the second row, at 220,
        // 180.
        block->SetX(100 + (i % 40) * 120);
        block->SetY(100 + (i / 40) * 80);
        if (previous) {
            auto* line = new TLine(ssHorizontal);
            int32_t y = block->GetY();
            // The three sections join end to end. Between blocks 0 and 1, at 100, 100 and 220,
            // 100, they run from 160, 80 to 190, 80, down to 190, 100 and back to 160, 100.
            line->GetSections()->SetPoints(previous->GetX() + 60, y - 20, previous->GetX() + 90, y - 20);
            line->AddSection(true)->SetPoints(previous->GetX() + 90, y - 20, previous->GetX() + 90, y);
            line->AddSection(true)->SetPoints(previous->GetX() + 90, y, block->GetX() - 60, y);
            Par(block, 0)->SetLine(line);
            // The line is tied to both ends: the input A of this block holds it, and the output Q
            // of the previous block becomes its first owner.
            line->SetOwner1(Par(previous, 3));
        }
        // The first link comes at block 5, from block 3, so 1,000 blocks have 199 links. Each
        // takes two fresh numbers, one per end.
        if (twoBack && i % 5 == 0) {
            auto* from = new TLink();
            auto* to = new TLink();
            from->SetID(linkID++);
            to->SetID(linkID++);
            Par(twoBack, 3)->AddLink(from);
            Par(block, 1)->AddLink(to);
            // Each end is attached to the other, so the pair is connected in both directions.
            from->Attach(nullptr, to);
            to->Attach(nullptr, from);
        }
        // This must come before previous moves on, or both pointers would name the same block.
        twoBack = previous;
        previous = block;
    }
    TBlockWriter out;
    root.WriteFileStream(out);
    // The project is already written to out, so emptying the root loses nothing of the result.
    root.Clear();
    return out.TakeBytes();
}

const std::string& Folder() {
    static const std::string folder = [] {
        // mkdtemp writes the chosen name into its argument, which therefore has to be a writable
        // array. The static result keeps one folder for the whole run.
        char pattern[] = "/tmp/blockfile-bench-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

// Each size is generated once and then found by its block count. References into a std::map
// survive later insertions, so a returned path stays valid when another size is added.
const std::string& ProjectFile(int blocks) {
    static std::map<int, std::string> paths;
    auto at = paths.find(blocks);
    if (at != paths.end()) return at->second;
    std::string path = Folder() + "/p" + std::to_string(blocks) + ".m.ab";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is handed out.
    std::ofstream(path, std::ios::binary) << MakeProject(blocks);
    return paths.emplace(blocks, path).first->second;
}

void BM_Load(benchmark::State& state) {
    LoadProjectRuns(state, ProjectFile(static_cast<int>(state.range(0))));
}

// The same file read into memory and every item passed over.
void BM_ReadItems(benchmark::State& state) {
    // The path is looked up ahead of the loop, while opening and reading the file are repeated,
    // and timed, in every iteration.
    const std::string& path = ProjectFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        std::string bytes = std::move(all).str();
        TBlockReader reader(bytes);
        size_t items = 0;
        while (!reader.AtEnd() && reader.SkipItem()) ++items;
        // Marking the count as used stops the compiler from dropping the walk.
        benchmark::DoNotOptimize(items);
    }
}

BENCHMARK(BM_Load)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ReadItems)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    if (!InitializeInterleaved(argc, argv)) return 1;
    // Both files are made before the benchmarks start, so that generating them does not fall into
    // a run.
    ProjectFile(1000);
    ProjectFile(2000);
    TBestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names are the registered function and its argument, so renaming a benchmark or changing
    // its sizes means changing these texts too.
    double load1 = reporter.Best("BM_Load/1000"), load2 = reporter.Best("BM_Load/2000");
    double read1 = reporter.Best("BM_ReadItems/1000"), read2 = reporter.Best("BM_ReadItems/2000");
    ::unlink(ProjectFile(1000).c_str());
    ::unlink(ProjectFile(2000).c_str());
    ::rmdir(Folder().c_str());
    // This test also keeps the divisions below from dividing by zero. The files have been unlinked
    // by now, so the early return needs no cleanup.
    if (load1 <= 0 || load2 <= 0 || read1 <= 0 || read2 <= 0) {
        std::fprintf(stderr, "blockfile benchmark: every run must run to give the ratios\n");
        return 1;
    }
    // The growth figure is near 2 when the load time is proportional to the number of blocks and
    // near 4 when it is quadratic: 10 ms and 20 ms print 2.00.
    std::printf(
        "1,000 blocks: load %.3f ms, item walk %.3f ms, ratio %.2f\n"
        "2,000 blocks: load %.3f ms, item walk %.3f ms, ratio %.2f\n"
        "load growth from 1,000 to 2,000 blocks: %.2f\n",
        load1, read1, load1 / read1, load2, read2, load2 / read2, load2 / load1);
    return 0;
}
