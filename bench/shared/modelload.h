// The model's load of a project file, timed alone: the reference the block
// file and project opening benchmarks measure against.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "model/algoblock.h"

inline void LoadProjectRuns(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        TAlgoBlock root(nullptr, nullptr, false);
        if (!root.LoadFromFile(path)) {
            state.SkipWithError("the project did not load");
            break;
        }
        benchmark::DoNotOptimize(root.GetItems());
        state.PauseTiming();
        root.Clear();
        state.ResumeTiming();
    }
}
