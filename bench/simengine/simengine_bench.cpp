// Times one simulation cycle of the engine on generated exports of 1,000 and
// 10,000 blocks of mixed kinds (one device per hundred blocks, the first
// input of most blocks linked to an earlier block's output):
//   engine/compute   the cycle alone, in process: links, calls, clock;
//   engine/cycle     the cycle and its document, as a CYCLE request costs;
//   pipe             a CYCLE request and its whole reply through the staged
//                    sim over its pipes;
//   plain            the reference, measured in the same run: a loop calling
//                    the same block functions on the same records in
//                    document order, with the same clock.
// Prints each per cycle and per block, the ratios to plain, and the growth
// from 1,000 to 10,000 blocks.
//
// simengine_bench [benchmark options]; TOVALIK_STAGE names another stage.
#include <benchmark/benchmark.h>

#include "bench/shared/bestreporter.h"
#include "bench/shared/interleaved.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/common/floattable.h"
#include "simulator/simvalue/simvalue.h"
#include "tools/sim/simblocks.h"
#include "tools/sim/simengine.h"
#include "tools/sim/simlibraries.h"
#include "xml/xmlreader.h"

// Sets the engine's cycle against bare calls of the same block functions on one generated input.
// Generate makes an export text and a matching list of blocks, and Generated keeps one such pair
// per size. TInProcess builds an engine from the text and a plain loop from the list; the pipe
// benchmark writes the text to a file and hands its path to a child process. The reporter collects
// the times while the benchmarks run, and main then looks them up by name to print the table.
extern char** environ;

namespace {

// The headings and the closing line in main spell out both sizes and the linear growth of 10 as
// text, so a change here must be carried over there.
constexpr int kSmall = 1000;
constexpr int kLarge = 10000;

std::string Stage() {
    const char* stage = std::getenv("TOVALIK_STAGE");
    return stage ? stage : SIMENGINE_BENCH_STAGE;
}

// A kind of block in a plant diagram: its function, the value of each slot
// (inputs then outputs; "a|b|c" fills a table), and how many of every
// hundred blocks are of it.
struct TGenKind {
    const char* Function;
    // Needs one non-empty text per letter of the block's Inputs and Outputs, in that order:
    // Generate and TPlainLoop::Build index this list by slot.
    std::vector<const char*> Values;
    // A weight for a random draw, not an exact count: the shares add up to 100, so 16 gives about
    // 160 FILTER blocks in 1,000.
    int Share;
};

const TGenKind kGenKinds[] = {
    {"FILTER", {"60", "20", "0"}, 16},
    {"FILTERF", {"20", "2", "0", "0"}, 4},
    {"GAIN", {"1", "0.5", "0"}, 6},
    {"INTEGRATOR", {"0.001", "0", "0"}, 3},
    {"LAG2", {"50", "90", "0.7", "0"}, 5},
    {"TIMEDELAY", {"3", "30", "0"}, 4},
    {"SATURATION", {"50", "100", "0", "0"}, 4},
    {"PID", {"0.5", "0", "0.1", "2", "120", "15", "0", "100", "0"}, 10},
    {"PID2", {"0.3", "0", "0.1", "1.5", "180", "10", "0", "100", "0", "50", "0", "0"}, 3},
    {"PILOOP", {"1", "0", "3", "90", "0", "0", "0"}, 3},
    {"PIDP", {"1", "0", "0", "0", "0.2", "2", "90", "5", "3", "0", "0", "0"}, 4},
    {"HEATINGPLAN", {"5", "-20", "20", "0", "80", "20", "2", "0"}, 6},
    {"SPDAYCORRECTION", {"20", "-2", "60", "65", "0", "0"}, 3},
    {"PROGRAM",
     {"16|21|21|19|22|16", "0|30|90|180|240|300", "1", "1", "1", "0", "0", "0", "0", "0", "0",
      "0", "0", "0"},
     3},
    {"SETAN", {"21.5", "0"}, 6},
    {"DAILYSET", {"0700", "1900", "0"}, 5},
    {"WKTIMESET", {"2", "0800", "1700", "0"}, 3},
    {"DATESET", {"0000", "2512", "2359", "0501", "0"}, 2},
    {"BUTTON", {"0", "0"}, 2},
    {"STATVARA", {"0", "1", "5", "0"}, 3},
    {"PULSESFLUS", {"1", "40", "20", "0"}, 5},
};

// One generated block: its kind, its identity and those of its parameters
// in slot order (a table's values one by one), and the parameter its first
// input is linked to (0: none).
struct TGenBlock {
    const TGenKind* Kind;
    const TBlockKind* Table;
    int Id;
    // If block 3 is a FILTER with two inputs and one output, its slots hold {4}, {5} and {6}; a
    // slot with a table of six values holds six identities.
    std::vector<std::vector<int>> Params;  // per slot
    int Source = 0, SourceBlock = 0;
};

struct TGenerated {
    std::string Text;
    std::vector<TGenBlock> Blocks;
};

// One counter numbers everything in document order, starting at 1, which leaves 0 free to mean no
// link. A link points back to an earlier block of the same device, so document order is a valid
// order of computation.
TGenerated Generate(int count) {
    std::vector<const TGenKind*> pattern;
    for (const TGenKind& kind : kGenKinds) pattern.insert(pattern.end(), kind.Share, &kind);
    // The fixed seed yields the same diagram in each run of the program, so times from separate
    // runs measure the same work.
    std::mt19937 random(20240115);
    TGenerated out;
    int id = 1;
    std::string& text = out.Text;
    text = "<?xml version='1.0' encoding='Windows-1251' ?>\n\n<A>\n<I>" + std::to_string(id++) +
           "</I>\n<T>FUNCTION</T>\n<F>MAIN</F>";
    for (int first = 0; first < count; first += 100) {
        text += "\n<A>\n<I>" + std::to_string(id++) + "</I>\n<T>DEVICE</T>\n<F>CTRL51</F>";
        // Positions rather than pointers, because out.Blocks may move its elements as it grows.
        // Starting empty for each device keeps links inside it.
        std::vector<std::size_t> floatOutputs;  // blocks of this device whose output 0 is a float
        for (int b = first; b < std::min(first + 100, count); ++b) {
            TGenBlock block;
            block.Kind = pattern[random() % pattern.size()];
            block.Table = FindBlockKind(block.Kind->Function);
            block.Id = id++;
            text += "\n<A>\n<I>" + std::to_string(block.Id) + "</I>\n<T>FUNCTION</T>\n<F>" +
                    block.Kind->Function + "</F>";
            std::string letters = std::string(block.Table->Inputs) + block.Table->Outputs;
            if (letters[0] == 'F' && !floatOutputs.empty() && random() % 4 != 0) {
                const TGenBlock& from = out.Blocks[floatOutputs[random() % floatOutputs.size()]];
                // The slot after the last input is output 0: for a source with two inputs and
                // slots {4}, {5} and {6}, Params[2][0] gives 6.
                block.Source = from.Params[std::string(from.Table->Inputs).size()][0];
                block.SourceBlock = from.Id;
            }
            for (std::size_t s = 0; s < letters.size(); ++s) {
                std::vector<int> ids;
                std::stringstream values(block.Kind->Values[s]);
                std::string value;
                while (std::getline(values, value, '|')) {
                    ids.push_back(id);
                    text += "\n<P>\n<I>" + std::to_string(id++) + "</I>\n<N>P" +
                            std::to_string(s) + "</N>\n<V>" + value + "</V>";
                    if (s == 0 && block.Source)
                        text += "\n<P>" + std::to_string(block.Source) + "</P>\n<B>" +
                                std::to_string(block.SourceBlock) + "</B>";
                    text += "</P>";
                }
                block.Params.push_back(ids);
            }
            text += "</A>";
            if (std::string(block.Table->Outputs)[0] == 'F') floatOutputs.push_back(out.Blocks.size());
            out.Blocks.push_back(std::move(block));
        }
        text += "</A>";
    }
    text += "</A>";
    return out;
}

// The reference: the generated blocks' records, filled from the same value
// texts, and a loop calling each block function on them in document order.
class TPlainLoop {
  public:
    ~TPlainLoop() {
        for (TFloatTable& table : FTables) table.Free();
    }

    // Call it once per object, after the libraries are loaded. On false the list of calls is
    // incomplete and must not be run.
    bool Build(const TGenerated& generated, TSimLibraries& libraries) {
        // This pass only adds up slots, so that FSlots has its final size before the calls store
        // pointers into it; growing it later could leave them dangling.
        std::size_t total = 0;
        for (const TGenBlock& block : generated.Blocks)
            total += std::string(block.Table->Inputs).size() + std::string(block.Table->Outputs).size() +
                     static_cast<std::size_t>(std::max(block.Table->State, 0));
        FSlots.assign(total, 0);
        std::uint32_t* at = FSlots.data();
        for (const TGenBlock& block : generated.Blocks) {
            std::string letters = std::string(block.Table->Inputs) + block.Table->Outputs;
            // Inputs, outputs and state lie back to back: with two inputs, one output and one
            // state slot, the pointers are at, at + 2 and at + 3, and the next block starts at at
            // + 4.
            TCall call{libraries.Entry(*block.Table), block.Table->State, at,
                       at + std::string(block.Table->Inputs).size(),
                       at + letters.size()};
            if (!call.Entry) return false;
            for (std::size_t s = 0; s < letters.size(); ++s) {
                std::stringstream values(block.Kind->Values[s]);
                std::vector<std::string> texts;
                for (std::string v; std::getline(values, v, '|');) texts.push_back(v);
                TSlotKind kind = SlotKindOf(letters[s]);
                if (kind == skTable) {
                    // The slot receives what Slot returns, not the values themselves; FTables
                    // keeps the table so that the destructor can free it.
                    TFloatTable table = TFloatTable::Create(static_cast<int>(texts.size()));
                    for (std::size_t i = 0; i < texts.size(); ++i) table.Set(int(i), std::stof(texts[i]));
                    FTables.push_back(table);
                    at[s] = table.Slot();
                } else if (!ParseSlotValue(texts[0], kind, &at[s])) {
                    return false;
                }
            }
            at += letters.size() + static_cast<std::size_t>(std::max(block.Table->State, 0));
            FCalls.push_back(call);
        }
        return true;
    }

    // Copies no links between blocks and does not advance the clock; BM_Plain does the latter
    // itself.
    void Cycle() {
        for (const TCall& call : FCalls) {
            // State picks the signature: negative means two pointers, 0 three with a null last
            // one, and above 0 three with the state record.
            if (call.State < 0)
                reinterpret_cast<void (*)(void*, void*)>(call.Entry)(call.In, call.Out);
            else
                reinterpret_cast<void (*)(void*, void*, void*)>(call.Entry)(
                    call.In, call.Out, call.State > 0 ? call.StateRecord : nullptr);
        }
    }

    const std::vector<std::uint32_t>& Slots() const { return FSlots; }

  private:
    struct TCall {
        void* Entry;
        int State;
        void *In, *Out, *StateRecord;
    };
    std::vector<std::uint32_t> FSlots;
    std::vector<TCall> FCalls;
    std::vector<TFloatTable> FTables;
};

// The library may enter a benchmark function several times per size, so the export is made only
// once. Map entries stay in place when others are added, which keeps the returned reference valid.
const TGenerated& Generated(int count) {
    static std::map<int, TGenerated> cache;
    auto at = cache.find(count);
    if (at == cache.end()) at = cache.emplace(count, Generate(count)).first;
    return at->second;
}

// An engine built from a generated export, with the libraries loaded for it.
struct TInProcess {
    // Members are destroyed in reverse order: the plain loop, then the libraries, then the engine
    // whose clock stream the libraries were given.
    TSimEngine Engine;
    TSimLibraries Libraries;
    TPlainLoop Plain;

    bool Build(int count, std::string* error) {
        if (!Libraries.Load(Stage() + "/Simulator/", Engine.Clock().Stream(), error)) return false;
        std::istringstream in(Generated(count).Text);
        std::unique_ptr<TXMLElement> root(TXMLElement::Read(in));
        std::vector<std::string> warnings;
        // A warning fails the build too, so that no time is taken from an engine that built with
        // complaints.
        if (!root || !Engine.Build(*root, Libraries, error, &warnings) || !warnings.empty()) {
            if (error->empty()) *error = "the generated export does not build";
            return false;
        }
        if (!Plain.Build(Generated(count), Libraries)) {
            *error = "the plain loop cannot be built";
            return false;
        }
        // The first cycle seeds first-call flags and makes the delay lines.
        Engine.Cycle();
        Plain.Cycle();
        return true;
    }
};

// The flags turn blocks per iteration into a rate and invert it to seconds per block: 1,000 blocks
// in 50 us are 20 million a second, shown as 50 ns. main divides the best real time itself
// instead.
void Report(benchmark::State& state, int count) {
    state.counters["per_block"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EngineCompute(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    auto setup = std::make_unique<TInProcess>();
    std::string error;
    // An error set before the loop keeps it from running, and the reporter stores no time for such
    // a run.
    if (!setup->Build(count, &error)) return state.SkipWithError(error.c_str());
    for (auto _ : state) {
        setup->Engine.Cycle();
        benchmark::ClobberMemory();
    }
    Report(state, count);
}

void BM_EngineCycle(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    auto setup = std::make_unique<TInProcess>();
    std::string error;
    if (!setup->Build(count, &error)) return state.SkipWithError(error.c_str());
    std::string document;
    for (auto _ : state) {
        setup->Engine.Cycle();
        // Clearing normally keeps the capacity, so later iterations can reuse the buffer instead
        // of allocating it again.
        document.clear();
        setup->Engine.WriteDocument(document);
        benchmark::DoNotOptimize(document.data());
    }
    state.counters["document_bytes"] = static_cast<double>(document.size());
    Report(state, count);
}

void BM_Plain(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    auto setup = std::make_unique<TInProcess>();
    std::string error;
    if (!setup->Build(count, &error)) return state.SkipWithError(error.c_str());
    for (auto _ : state) {
        setup->Plain.Cycle();
        // Without this the blocks would see the same moment at each iteration, and the reference
        // would lack the clock's cost.
        setup->Engine.Clock().Advance();
        benchmark::ClobberMemory();
    }
    Report(state, count);
}

// The staged engine over two pipes.
class TPipeEngine {
  public:
    explicit TPipeEngine(const std::string& exportPath) {
        // With the signal ignored, a write to a child that has died returns an error, which Cycle
        // reports as 0, instead of ending the benchmark.
        signal(SIGPIPE, SIG_IGN);
        std::string program = Stage() + "/Simulator/sim";
        int in[2], out[2];
        // Close-on-exec drops the original pipe ends in the child, while its copies at 0 and 1
        // stay open. If the child kept in[1], it would never see the end of its own input.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        char* argv[] = {program.data(), const_cast<char*>(exportPath.c_str()), nullptr};
        if (posix_spawn(&FPid, program.c_str(), &actions, nullptr, argv, environ) != 0) FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // While the parent held out[1] open, a read after the child's death would block instead of
        // returning end of file.
        close(in[0]);
        close(out[1]);
        FIn = in[1];
        FOut = out[0];
    }
    ~TPipeEngine() {
        // The input must close before the wait: the child is expected to exit at end of input, and
        // waiting first could block both sides for good.
        if (FIn >= 0) close(FIn);
        if (FPid > 0) waitpid(FPid, nullptr, 0);
        if (FOut >= 0) close(FOut);
    }

    // One CYCLE and its whole reply; its size, 0 on failure.
    std::size_t Cycle() {
        static const char kRequest[] = "<<COM;CYCLE<<DAT;\n";
        if (FPid <= 0 || write(FIn, kRequest, sizeof kRequest - 1) != sizeof kRequest - 1) return 0;
        std::size_t size = 0;
        char buffer[1 << 16];
        for (;;) {
            ssize_t got = read(FOut, buffer, sizeof buffer);
            if (got <= 0) return 0;
            size += static_cast<std::size_t>(got);
            // A read ending in a newline is taken as the end of the reply: chunks of 65,536 and
            // 4,464 bytes, the second ending in one, return 70,000.
            if (buffer[got - 1] == '\n') return size;
        }
    }

  private:
    pid_t FPid = -1;
    int FIn = -1, FOut = -1;
};

void BM_Pipe(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    char path[] = "/tmp/simengine-bench-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return state.SkipWithError("no temporary file");
    const std::string& text = Generated(count).Text;
    bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!written) {
        unlink(path);
        return state.SkipWithError("cannot write the export");
    }
    {
        TPipeEngine sim(path);
        // This untimed round trip waits out the child's start-up and takes the first cycle, as
        // TInProcess::Build does for the in-process benchmarks.
        std::size_t size = sim.Cycle();
        if (size == 0) {
            state.SkipWithError("the engine does not answer");
        } else {
            for (auto _ : state) benchmark::DoNotOptimize(size = sim.Cycle());
            state.counters["reply_bytes"] = static_cast<double>(size);
            Report(state, count);
        }
    }
    unlink(path);
}

// main finds these runs by function name and argument and prints their times as us, so a new name
// or unit must be changed there too.
BENCHMARK(BM_EngineCompute)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_EngineCycle)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Pipe)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Plain)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    if (!InitializeInterleaved(argc, argv)) return 1;
    TBestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const int counts[2] = {kSmall, kLarge};
    // BM_Plain must stay first, because row 0 is the divisor of both ratios; labels follows the
    // same order.
    const char* names[] = {"BM_Plain", "BM_EngineCompute", "BM_EngineCycle", "BM_Pipe"};
    const char* labels[] = {"plain loop", "engine/compute", "engine/cycle", "pipe round trip"};
    double best[4][2];
    for (int n = 0; n < 4; ++n)
        for (int i = 0; i < 2; ++i) {
            best[n][i] = reporter.Best(std::string(names[n]) + "/" + std::to_string(counts[i]));
            // Best also gives 0 when a benchmark ended in an error, so the table is left out then
            // too, with exit code 0.
            if (best[n][i] <= 0) return 0;  // a filter left out part of the comparison
        }
    std::printf("\n%-16s %14s %10s %14s %10s %8s %8s %7s\n", "", "1,000 blocks", "per block",
                "10,000 blocks", "per block", "ratio1k", "ratio10k", "growth");
    // The factor 1000 turns us into ns: 50 us over 1,000 blocks is 50 ns each, 600 us over 10,000
    // is 60 ns, and the growth is 12.
    for (int n = 0; n < 4; ++n)
        std::printf("%-16s %11.1f us %7.1f ns %11.1f us %7.1f ns %8.2f %8.2f %7.2f\n", labels[n],
                    best[n][0], 1000.0 * best[n][0] / kSmall, best[n][1],
                    1000.0 * best[n][1] / kLarge, best[n][0] / best[0][0], best[n][1] / best[0][1],
                    best[n][1] / best[n][0]);
    std::printf("ratios against the plain loop of the same size; growth from 1,000 to 10,000 "
                "blocks (linear: 10)\n");
    return 0;
}
