// Times one simulation step the way the engine computes it: the three block
// libraries loaded from the stage with dlopen, set_Config called first with
// the configuration stream, one zeroed set of records per block instance, the
// configuration record rewritten once per cycle, then one call per instance
// in diagram order. Beside it, in the same run, the same number of
// first-order lags computed by an inline loop with the same arithmetic: the
// floor that calls through function pointers into records can approach.
// Prints both times per cycle and per block, their ratio, and how each grows
// from 1,000 to 10,000 instances. Each block kind alone (BM_Block/<name>)
// shows which one a slow step comes from.
//
// simstep_bench [benchmark options]; TOVALIK_STAGE names another stage.
#include <benchmark/benchmark.h>

#include "bench/shared/bestreporter.h"
#include "bench/shared/interleaved.h"
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "blocks/common/blockrecord.h"
#include "blocks/common/floattable.h"
#include "tools/sim/simclock.h"

namespace {

constexpr int kSmall = 1000;
constexpr int kLarge = 10000;
constexpr float kCycleTime = 1.0f;

// The simulated clock and the configuration stream are the engine's own:
// the 20-byte record written through a memory stream once per cycle, where
// the blocks read it. Simulated time starts on Monday 15 January 2024, 06:00.
class TBenchClock : public TSimClock {
  public:
    TBenchClock() { SetMoment(6, 0, 0, 15, 1, 1); }
    void Tick() { Advance(); }
    bool Advance() {
        TSimClock::Advance();
        return Stream() != nullptr;
    }
};

const char* const kLibraryFiles[] = {"mopleth.so", "quivane.so", "brantol.so"};
enum TLibraryIndex { kMopleth, kQuivane, kBrantol };

// The three libraries, loaded once for the whole run as an engine loads them.
class TLibraries {
  public:
    // Loads every library and hands it the stream; false (and why in Error)
    // when one cannot be loaded or lacks set_Config.
    bool Load(std::FILE* config) {
        const char* stage = std::getenv("TOVALIK_STAGE");
        std::string folder = std::string(stage ? stage : SIMSTEP_BENCH_STAGE) + "/Simulator/";
        for (int i = 0; i < 3; ++i) {
            std::string path = folder + kLibraryFiles[i];
            FHandles[i] = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!FHandles[i]) {
                FError = dlerror();
                return false;
            }
            auto setConfig =
                reinterpret_cast<std::FILE* (*)(std::FILE*)>(dlsym(FHandles[i], "set_Config"));
            if (!setConfig) {
                FError = path + " does not export set_Config";
                return false;
            }
            setConfig(config);
        }
        return true;
    }

    // The address of an export; null when the library lacks it.
    void* Entry(int library, const char* name) const { return dlsym(FHandles[library], name); }
    const std::string& Error() const { return FError; }

  private:
    void* FHandles[3] = {};
    std::string FError;
};

TBenchClock& Clock() {
    static TBenchClock clock;
    return clock;
}

TLibraries& Libraries() {
    static TLibraries libraries;
    return libraries;
}

// The time program every program instance runs: a day profile in minutes.
struct TProgramTables {
    std::uint32_t Values = 0, Times = 0;
};

TProgramTables& ProgramTables() {
    static TProgramTables tables = [] {
        const float times[] = {0, 30, 90, 180, 240, 300};
        const float values[] = {16, 21, 21, 19, 22, 16};
        TFloatTable t = TFloatTable::Create(6), v = TFloatTable::Create(6);
        for (int i = 0; i < 6; ++i) {
            t.Set(i, times[i]);
            v.Set(i, values[i]);
        }
        return TProgramTables{v.Slot(), t.Slot()};
    }();
    return tables;
}

// Gives slots 0, 1, ... of a record the values in order.
void SetFloats(TBlockRecord in, std::initializer_list<float> values) {
    int slot = 0;
    for (float v : values) in.SetFloat(slot++, v);
}

// A kind of block: where it lives, its slot counts (State -1: called with two
// pointers; 0: a null third pointer), how many of every hundred instances of
// a plant diagram are of this kind, and the inputs the diagram gives the
// instance with number i.
struct TKind {
    int Library;
    const char* Name;
    int Inputs, Outputs, State;
    int Share;
    void (*Setup)(TBlockRecord in, int i);
};

const TKind kKinds[] = {
    {kMopleth, "_FILTER_SIM", 2, 1, -1, 16,
     [](TBlockRecord in, int i) {
         in.SetFloat(0, 30.0f + 30.0f * float(i % 10));
         in.SetFloat(1, 15.0f + float(i % 20));
     }},
    {kMopleth, "_FILTERF_SIM", 3, 1, -1, 4,
     [](TBlockRecord in, int i) {
         in.SetFloat(0, 20.0f + float(i % 5));
         in.SetFloat(1, 1.0f + float(i % 4));
     }},
    {kMopleth, "_GAIN_SIM", 2, 1, -1, 3,
     [](TBlockRecord in, int i) {
         in.SetFloat(0, 1.0f + float(i % 7));
         in.SetFloat(1, 0.5f);
     }},
    {kMopleth, "_INTEGRATOR_SIM", 2, 1, 1, 2,
     [](TBlockRecord in, int i) { in.SetFloat(0, 0.001f * float(i % 5 + 1)); }},
    {kMopleth, "_INTEGRATOR2_SIM", 5, 1, 1, 2,
     [](TBlockRecord in, int) {
         in.SetFloat(0, 0.5f);
         in.SetFloat(1, 10.0f);
         in.SetFloat(2, 600.0f);
     }},
    {kMopleth, "_DIFIDEAL_SIM", 1, 1, 1, 1,
     [](TBlockRecord in, int i) { in.SetFloat(0, float(i % 9)); }},
    {kMopleth, "_LAG2_SIM", 3, 1, 2, 4,
     [](TBlockRecord in, int i) {
         in.SetFloat(0, 50.0f);
         in.SetFloat(1, 60.0f + 30.0f * float(i % 5));
         in.SetFloat(2, 0.7f);
     }},
    {kMopleth, "_TIMEDELAY_SIM", 2, 1, 1, 4,
     [](TBlockRecord in, int i) {
         in.SetFloat(0, float(i % 13));
         in.SetFloat(1, 20.0f + float(i % 40));
     }},
    {kMopleth, "_Z13_DEADZONE_SIMPvS_S_", 2, 1, 0, 2,
     [](TBlockRecord in, int i) {
         in.SetFloat(0, float(i % 7) - 3.0f);
         in.SetFloat(1, 1.0f);
     }},
    {kMopleth, "_Z15_SATURATION_SIMPvS_S_", 3, 1, 0, 3,
     [](TBlockRecord in, int i) {
         in.SetFloat(0, float(i % 150) - 20.0f);
         in.SetFloat(1, 100.0f);
         in.SetFloat(2, 0.0f);
     }},
    {kMopleth, "_PID_SIM", 8, 1, 5, 8,
     [](TBlockRecord in, int i) {
         SetFloats(in, {0.5f - 0.1f * float(i % 10), 0, 0.1f, 2, 120, 15, 0, 100});
     }},
    {kMopleth, "_PID_V_SIM", 8, 4, 5, 2,
     [](TBlockRecord in, int i) {
         SetFloats(in, {0.4f - 0.1f * float(i % 8), 0, 0.1f, 2, 120, 15, 0, 100});
     }},
    {kMopleth, "_PID2_SIM", 10, 2, 5, 3,
     [](TBlockRecord in, int i) {
         SetFloats(in, {0.3f - 0.1f * float(i % 6), 0, 0.1f, 1.5f, 180, 10, 0, 100, 0, 50});
     }},
    {kMopleth, "_IREG_SIM", 7, 1, 2, 2,
     [](TBlockRecord in, int) {
         SetFloats(in, {0.3f, 0, 0, 1, 60, 0, 100});
     }},
    {kMopleth, "_PILOOP_SIM", 6, 1, 3, 3,
     [](TBlockRecord in, int i) {
         in.SetFloat(0, 1.5f - 0.5f * float(i % 6));
         in.SetFloat(2, 3.0f);
         in.SetFloat(3, 90.0f);
     }},
    {kMopleth, "_PDDP_SIM", 5, 1, 3, 1,
     [](TBlockRecord in, int) {
         in.SetFloat(0, 0.8f);
         in.SetFloat(2, 1.0f);
         in.SetFloat(3, 60.0f);
         in.SetFloat(4, 10.0f);
     }},
    {kMopleth, "_PDDP_S", 6, 2, 5, 1,
     [](TBlockRecord in, int) {
         in.SetFloat(0, 0.6f);
         in.SetFloat(3, 1.5f);
         in.SetFloat(4, 120.0f);
         in.SetFloat(5, 5.0f);
     }},
    {kMopleth, "_PD_S", 5, 2, 3, 1,
     [](TBlockRecord in, int) {
         in.SetFloat(0, 0.6f);
         in.SetFloat(3, 1.5f);
         in.SetFloat(4, 120.0f);
     }},
    {kMopleth, "_PIDP_SIM", 10, 2, 5, 3,
     [](TBlockRecord in, int i) {
         SetFloats(in, {1.2f - 0.4f * float(i % 6), 0, 0, 0, 0.2f, 2, 90, 5, 3, 0});
     }},
    {kMopleth, "_PIP_SIM", 8, 2, 4, 2,
     [](TBlockRecord in, int i) {
         SetFloats(in, {1.2f - 0.4f * float(i % 6), 0, 0, 0, 2, 90, 3, 0});
     }},
    {kQuivane, "_HEATINGPLAN_SIM", 7, 1, -1, 3,
     [](TBlockRecord in, int i) {
         SetFloats(in, {-20.0f + float(i % 40), -20, 20, 0, 80, 20, 2});
     }},
    {kQuivane, "_STRAIGHTWATERCORR_SIM", 5, 2, 1, 1,
     [](TBlockRecord in, int i) {
         in.SetFloat(0, 60.0f);
         in.SetFloat(1, 55.0f);
         in.SetFloat(2, 53.0f + float(i % 9));
         in.SetFloat(4, 2.0f);
     }},
    {kQuivane, "_OSS_SIM", 6, 3, 3, 2,
     [](TBlockRecord in, int) {
         in.SetFloat(0, 18.0f);
         in.SetFloat(1, 21.0f);
         in.SetFloat(2, 0.05f);
         in.SetFloat(3, 0.1f);
         in.SetInt(4, 0x0700);
         in.SetInt(5, 0x1800);
     }},
    {kQuivane, "_RATE_SIM", 5, 1, 3, 1,
     [](TBlockRecord in, int i) {
         in.SetFloat(0, 20.0f + float(i % 3));
         in.SetFloat(2, -10.0f);
         in.SetFloat(3, 10.0f);
         in.SetFlag(4, i % 2 == 0);
     }},
    {kQuivane, "_PREACT_SIM", 4, 1, -1, 2,
     [](TBlockRecord in, int) {
         in.SetInt(0, 0x0700);
         in.SetInt(1, 30);
         in.SetInt(2, 0x1700);
         in.SetInt(3, 15);
     }},
    {kQuivane, "_SPCORRECTCALENDAR_SIM", 10, 1, -1, 2,
     [](TBlockRecord in, int) {
         in.SetFloat(0, 21.0f);
         in.SetFloat(1, 100.0f);
         in.SetFloat(3, -3.0f);
         in.SetFloat(4, -5.0f);
         in.SetInt(5, 0x2200);
         in.SetInt(6, 0x0200);
         in.SetInt(7, 0x0600);
         in.SetFloat(8, 30.0f);
         in.SetFloat(9, 10.0f);
     }},
    {kQuivane, "_SPDAYCORRECTION_SIM", 4, 2, -1, 2,
     [](TBlockRecord in, int) {
         in.SetFloat(0, 20.0f);
         in.SetFloat(1, -2.0f);
         in.SetFloat(2, 60.0f);
         in.SetInt(3, 0x41);
     }},
    {kQuivane, "_PROGRAM_SIM", 8, 6, 4, 2,
     [](TBlockRecord in, int) {
         in.SetWord(0, ProgramTables().Values);
         in.SetWord(1, ProgramTables().Times);
         in.SetInt(2, 1);
         in.SetFlag(3, true);
         in.SetFlag(4, true);
     }},
    {kQuivane, "_SETAN_SIM", 1, 1, -1, 3,
     [](TBlockRecord in, int i) { in.SetFloat(0, 21.5f + float(i % 3)); }},
    {kQuivane, "_SETBOOL_SIM", 1, 1, -1, 1,
     [](TBlockRecord in, int i) { in.SetFlag(0, i % 2 == 0); }},
    {kQuivane, "_DAILYSET_SIM", 2, 1, -1, 3,
     [](TBlockRecord in, int) {
         in.SetInt(0, 0x0700);
         in.SetInt(1, 0x1900);
     }},
    {kQuivane, "_WEEKLYSET_SIM", 1, 1, -1, 1,
     [](TBlockRecord in, int i) { in.SetInt(0, 1 + i % 7); }},
    {kQuivane, "_WKTIMESET_SIM", 3, 1, -1, 2,
     [](TBlockRecord in, int i) {
         in.SetInt(0, 2 + i % 5);
         in.SetInt(1, 0x0800);
         in.SetInt(2, 0x1700);
     }},
    {kQuivane, "_DATESET_SIM", 4, 1, -1, 1,
     [](TBlockRecord in, int) {
         in.SetInt(0, 0x0000);
         in.SetInt(1, 0x2512);
         in.SetInt(2, 0x2359);
         in.SetInt(3, 0x0501);
     }},
    {kQuivane, "_STATVARA_SIM", 3, 1, -1, 1,
     [](TBlockRecord in, int i) {
         in.SetFlag(1, true);
         in.SetFloat(2, 5.0f + float(i % 3));
     }},
    {kQuivane, "_BUTTON_SIM", 1, 1, -1, 1, [](TBlockRecord, int) {}},
    {kBrantol, "_PULSESFLUS_SIM", 3, 1, 2, 5,
     [](TBlockRecord in, int i) {
         in.SetFlag(0, true);
         in.SetFloat(1, 10.0f + float(i % 80));
         in.SetFloat(2, 20.0f);
     }},
};

using TThreePointers = void (*)(void*, void*, void*);
using TTwoPointers = void (*)(void*, void*);

// One block instance as the engine holds it: the entry and its records.
struct TInstance {
    TThreePointers Three;
    TTwoPointers Two;
    void *In, *Out, *State;
};

// A diagram of block instances with their records in one zeroed arena, each
// instance's inputs, outputs and state one after the other.
class TDiagram {
  public:
    // count instances of the given kinds, spread over the diagram in a fixed
    // shuffled order (a diagram mixes its kinds); false when a library lacks
    // an entry.
    bool Build(const std::vector<const TKind*>& kinds, int count) {
        std::vector<const TKind*> pattern;
        for (const TKind* kind : kinds)
            pattern.insert(pattern.end(), static_cast<std::size_t>(kind->Share), kind);
        std::vector<const TKind*> order;
        std::size_t slots = 0;
        for (int i = 0; i < count; ++i) {
            const TKind* kind = pattern[static_cast<std::size_t>(i) % pattern.size()];
            order.push_back(kind);
            slots +=
                static_cast<std::size_t>(kind->Inputs + kind->Outputs + std::max(kind->State, 0));
        }
        std::mt19937 random(20240115);
        std::shuffle(order.begin(), order.end(), random);
        FSlots.assign(slots, 0);
        FInstances.clear();
        std::uint32_t* next = FSlots.data();
        int number = 0;
        for (const TKind* kind : order) {
            void* entry = Libraries().Entry(kind->Library, kind->Name);
            if (!entry) return false;
            TInstance b{};
            if (kind->State < 0)
                b.Two = reinterpret_cast<TTwoPointers>(entry);
            else
                b.Three = reinterpret_cast<TThreePointers>(entry);
            b.In = next;
            b.Out = next + kind->Inputs;
            b.State = kind->State > 0 ? next + kind->Inputs + kind->Outputs : nullptr;
            next += kind->Inputs + kind->Outputs + std::max(kind->State, 0);
            kind->Setup(TBlockRecord(b.In), number++);
            FInstances.push_back(b);
        }
        return true;
    }

    // One simulation step: the record first, then every instance once.
    bool Cycle() {
        if (!Clock().Advance()) return false;
        for (const TInstance& b : FInstances) {
            if (b.Three)
                b.Three(b.In, b.Out, b.State);
            else
                b.Two(b.In, b.Out);
        }
        return true;
    }

    const std::vector<std::uint32_t>& Slots() const { return FSlots; }

  private:
    std::vector<std::uint32_t> FSlots;
    std::vector<TInstance> FInstances;
};

// The lag computed inline over the same kind of records (T, x, then y), given
// the same inputs as the library lags of the diagram (the first kind), with
// the cycle time taken from memory once per cycle.
class TLagReference {
  public:
    explicit TLagReference(int count) : FSlots(3 * static_cast<std::size_t>(count), 0) {
        for (int i = 0; i < count; ++i) kKinds[0].Setup(TBlockRecord(&FSlots[3 * i]), i);
    }

    void Cycle(float dt) {
        for (std::size_t i = 0; i < FSlots.size(); i += 3) {
            TBlockRecord in(&FSlots[i]), out(&FSlots[i + 2]);
            float t = in.Float(0), x = in.Float(1), y = out.Float(0);
            out.SetFloat(0, t > dt ? y + (x - y) * dt / (dt + t) : x);
        }
    }

    const std::vector<std::uint32_t>& Slots() const { return FSlots; }

  private:
    std::vector<std::uint32_t> FSlots;
};

// Whether the library lag and the inline one compute the same bits, so that
// the two times compare the same work.
bool SameLags() {
    constexpr int kCount = 100;
    TDiagram diagram;
    TLagReference lags(kCount);
    if (!diagram.Build({&kKinds[0]}, kCount)) return false;
    for (int cycle = 0; cycle < 50; ++cycle) {
        if (!diagram.Cycle()) return false;
        lags.Cycle(Clock().CycleTime());
    }
    return diagram.Slots() == lags.Slots();
}

void Report(benchmark::State& state, int count) {
    state.counters["per_block"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RunDiagram(benchmark::State& state, const std::vector<const TKind*>& kinds, int count) {
    TDiagram diagram;
    if (!diagram.Build(kinds, count)) {
        state.SkipWithError("a library lacks a block entry");
        return;
    }
    // The first cycle seeds the first-call flags and makes the delay lines.
    if (!diagram.Cycle()) {
        state.SkipWithError("the configuration stream refused the record");
        return;
    }
    for (auto _ : state) {
        diagram.Cycle();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(diagram.Slots().data());
    Report(state, count);
}

std::vector<const TKind*> AllKinds() {
    std::vector<const TKind*> kinds;
    for (const TKind& kind : kKinds) kinds.push_back(&kind);
    return kinds;
}

void BM_Libraries(benchmark::State& state) {
    RunDiagram(state, AllKinds(), static_cast<int>(state.range(0)));
}

void BM_Reference(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    TLagReference lags(count);
    for (auto _ : state) {
        Clock().Tick();
        lags.Cycle(Clock().CycleTime());
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(lags.Slots().data());
    Report(state, count);
}

// Repetitions of the two run interleaved in random order, so that a change
// of the machine's load falls on both; the best time of each is kept.
BENCHMARK(BM_Libraries)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Reference)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void RegisterKinds() {
    for (const TKind& kind : kKinds)
        benchmark::RegisterBenchmark(
            (std::string("BM_Block/") + kind.Name).c_str(),
            [&kind](benchmark::State& state) { RunDiagram(state, {&kind}, kSmall); })
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.05);
}

}  // namespace

int main(int argc, char** argv) {
    if (!InitializeInterleaved(argc, argv)) return 1;
    if (!Clock().Stream()) {
        std::fprintf(stderr, "simstep benchmark: no memory stream for the configuration\n");
        return 1;
    }
    if (!Libraries().Load(Clock().Stream())) {
        std::fprintf(stderr, "simstep benchmark: %s\n", Libraries().Error().c_str());
        return 1;
    }
    if (!SameLags()) {
        std::fprintf(stderr, "simstep benchmark: the inline lags differ from the library's\n");
        return 1;
    }
    RegisterKinds();
    TBestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    double libs[2], refs[2];
    const int counts[2] = {kSmall, kLarge};
    for (int i = 0; i < 2; ++i) {
        std::string arg = "/" + std::to_string(counts[i]);
        libs[i] = reporter.Best("BM_Libraries" + arg);
        refs[i] = reporter.Best("BM_Reference" + arg);
    }
    if (libs[0] <= 0 || libs[1] <= 0 || refs[0] <= 0 || refs[1] <= 0)
        return 0;  // a filter left out part of the comparison
    std::printf("\n%10s %16s %12s %16s %12s %7s\n", "instances", "libraries/cycle", "per block",
                "reference/cycle", "per block", "ratio");
    for (int i = 0; i < 2; ++i)
        std::printf("%10d %13.1f us %9.2f ns %13.1f us %9.2f ns %7.1f\n", counts[i], libs[i],
                    1000.0 * libs[i] / counts[i], refs[i], 1000.0 * refs[i] / counts[i],
                    libs[i] / refs[i]);
    std::printf("growth %d -> %d instances: libraries %.2f, reference %.2f (linear: %.0f)\n",
                kSmall, kLarge, libs[1] / libs[0], refs[1] / refs[0], double(kLarge) / kSmall);
    return 0;
}
