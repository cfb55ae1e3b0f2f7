// Console reporter shared by the benchmarks that print ratios: it keeps the
// best real time of each run over its repetitions, and colours only a
// terminal.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

class TBestReporter : public benchmark::ConsoleReporter {
  public:
    TBestReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                std::string name = run.run_name.function_name;
                if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
                auto [at, fresh] = FTimes.emplace(name, run.GetAdjustedRealTime());
                if (!fresh && run.GetAdjustedRealTime() < at->second)
                    at->second = run.GetAdjustedRealTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }

    // The best time of a run ("BM_Name" or "BM_Name/arg") in the run's
    // unit; 0 when it did not run.
    double Best(const std::string& name) const {
        auto at = FTimes.find(name);
        return at == FTimes.end() ? 0.0 : at->second;
    }

  private:
    std::map<std::string, double> FTimes;
};
