// Start-up shared by the Google Benchmark programs: ours and the reference
// run in random interleaving, so a noisy neighbour slows both alike instead
// of whichever happened to run during the disturbance.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

// false when the command line holds an option the library does not know.
inline bool InitializeInterleaved(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}
