// Registers the cells of a diagram's lines in the link grid (80,000 nodes)
// and, in the same run, inserts the same points into a std::map, the floor
// an ordered grid can approach; then moves the end of one line back and
// forth by 10 units on a grid of 8,000 and of 80,000 nodes. Prints the ratio
// to std::map, the strokes an edit draws (erased and drawn again) and the
// ratio of the two edit times, which stays near 1 when an edit costs the
// same on any diagram.
//
// drawing_bench [benchmark options]
#include <benchmark/benchmark.h>

#include "bench/shared/bestreporter.h"
#include "bench/shared/interleaved.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "drawing/dispmatrix.h"
#include "drawing/line.h"
#include "drawing/linesegment.h"

namespace {

constexpr int kNodes = 80000;

// Counts what the grid would draw, so painting costs a call but no pixels.
class TCountingCanvas final : public TCanvas {
  public:
    void SetPen(TColor, int32_t, TPenMode) override {}
    void SetBrush(TColor, TBrushStyle) override {}
    void SetFont(const TFontSpec&) override {}
    void Line(int32_t, int32_t, int32_t, int32_t) override { ++FStrokes; }
    void Ellipse(int32_t, int32_t, int32_t, int32_t) override {}
    void FillRect(int32_t, int32_t, int32_t, int32_t) override {}
    void TextRect(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, std::string_view) override {}
    TTextExtent TextExtent(std::string_view) override { return {}; }
    void DrawPicture(const TCanvasPicture&, int32_t, int32_t, int32_t, int32_t) override {}
    int64_t FStrokes = 0;
};

int sources[64];

// Horizontal lines of 20 cells, one above the other in rows of 40 lines,
// each from its own source: cells / 20 lines in all.
std::vector<std::unique_ptr<TLineSegment>> MakeCells(int cells) {
    std::vector<std::unique_ptr<TLineSegment>> made;
    made.reserve(cells);
    for (int i = 0; i < cells; ++i) {
        int line = i / 20, along = i % 20;
        int x = 10 + (line % 40) * 220 + along * 10;
        int y = 10 + (line / 40) * 20;
        auto* owner = reinterpret_cast<const TPars*>(&sources[line % 64]);
        made.push_back(std::make_unique<TLineSegment>(x, y, TLineSegment::Horizontal, owner,
                                                      clGreen, false));
    }
    return made;
}

void BM_GridRegister(benchmark::State& state) {
    auto cells = MakeCells(kNodes / 2);
    TCountingCanvas canvas;
    for (auto _ : state) {
        TDispersedMatrix grid(&canvas, 100);
        for (auto& cell : cells) cell->SetMatrix(&grid);
        benchmark::DoNotOptimize(grid.GetNodeCount());
        state.PauseTiming();
        for (auto& cell : cells) cell->SetMatrix(nullptr);
        state.ResumeTiming();
    }
}

void BM_MapInsert(benchmark::State& state) {
    auto cells = MakeCells(kNodes / 2);
    for (auto _ : state) {
        std::map<std::pair<int32_t, int32_t>, int32_t> points;
        for (auto& cell : cells) {
            ++points[{cell->GetY(), cell->GetX()}];
            ++points[{cell->GetY(), cell->GetX() + 10}];
        }
        benchmark::DoNotOptimize(points.size());
        state.PauseTiming();
        points.clear();
        state.ResumeTiming();
    }
}

// Lines of 20 cells side by side, nodes / 2 cells in all, and one more line
// of three sections whose end the edit moves.
struct TDiagram {
    explicit TDiagram(int nodes) : Grid(&Canvas, 100), Edited(ssHorizontal) {
        int lines = nodes / 40;
        for (int i = 0; i < lines; ++i) {
            auto& line = Lines.emplace_back(std::make_unique<TLine>(ssHorizontal));
            line->SetOwner1(reinterpret_cast<TPars*>(&sources[i % 64]));
            line->SetMatrix(&Grid);
            int x = 10 + (i % 40) * 220, y = 10 + (i / 40) * 20;
            line->GetSections()->SetPoints(x, y, x + 200, y);
        }
        Edited.SetMatrix(&Grid);
        int y = 10 + (lines / 40 + 1) * 20;
        Edited.GetSections()->SetPoints(100, y, 300, y);
        Edited.SetY1(y + 100);  // now three sections: the end moves without a bend
    }
    TCountingCanvas Canvas;
    TDispersedMatrix Grid;
    std::vector<std::unique_ptr<TLine>> Lines;
    TLine Edited;
};

int64_t strokesPerEdit = 0;

void BM_MoveLineEnd(benchmark::State& state) {
    TDiagram diagram(static_cast<int>(state.range(0)));
    int32_t x = diagram.Edited.GetX1();
    int64_t edits = 0;
    diagram.Canvas.FStrokes = 0;
    for (auto _ : state) {
        x += edits % 2 == 0 ? 10 : -10;
        diagram.Edited.SetX1(x);
        ++edits;
    }
    if (edits > 0) strokesPerEdit = diagram.Canvas.FStrokes / edits;
    state.counters["nodes"] = static_cast<double>(diagram.Grid.GetNodeCount());
}

BENCHMARK(BM_GridRegister)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_MapInsert)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_MoveLineEnd)->Arg(8000)->Arg(80000)->Unit(benchmark::kNanosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    if (!InitializeInterleaved(argc, argv)) return 1;
    TBestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double grid = reporter.Best("BM_GridRegister");
    double map = reporter.Best("BM_MapInsert");
    if (grid <= 0 || map <= 0) {
        std::fprintf(stderr, "drawing benchmark: both registrations must run to give a ratio\n");
        return 1;
    }
    std::printf("registering %d nodes: grid %.3f ms, std::map %.3f ms, ratio grid/map %.2f\n",
                kNodes, grid, map, grid / map);
    double small = reporter.Best("BM_MoveLineEnd/8000");
    double large = reporter.Best("BM_MoveLineEnd/80000");
    if (small <= 0 || large <= 0) return 0;  // a filter left the edits out
    std::printf("moving a line end by 10 units: %.0f ns on 8,000 nodes, %.0f ns on 80,000 nodes, "
                "ratio %.2f; %lld strokes drawn per edit\n",
                small, large, large / small, static_cast<long long>(strokesPerEdit));
    return 0;
}
