// One step of the simulator as dravex does it after a CYCLE: the engine's
// document read and mapped onto a block tree, then the watch items found by
// identity and formatted for display. The reference is the XML reader alone
// on the same document. Prints the best times and their ratio.
#include <benchmark/benchmark.h>

#include "bench/shared/bestreporter.h"
#include "bench/shared/interleaved.h"
#include "bench/shared/readtree.h"

#include <cstdio>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "simulator/simu/identityindex.h"
#include "simulator/simu/simu.h"
#include "xml/xmlreader.h"

using namespace simu;

namespace {

constexpr int kBlocks = 1000;
constexpr int kWatched = 50;
constexpr int kParsPerBlock = 4;

int BlockId(int b) {
    return 10 + b * (kParsPerBlock + 1);
}

// The engine's document after a step: the project block, one device, the
// blocks with their parameters' identities and values, as the engine prints
// them (FLOAT %.9g, BOOL 1/0, TIME and DATE four digits).
std::string CycleDocument() {
    std::string text = "<?xml version='1.0' encoding='Windows-1251' ?>\n<A>\n<I>1</I>\n<A>\n<I>2</I>";
    for (int b = 0; b < kBlocks; ++b) {
        int id = BlockId(b);
        text += "\n<A>\n<I>" + std::to_string(id) + "</I>";
        const std::string values[kParsPerBlock] = {std::to_string(b * 0.37 + 0.123456789), "1",
                                                   std::to_string(b % 2400 / 100 * 100 + 15),
                                                   std::to_string(b)};
        for (int p = 0; p < kParsPerBlock; ++p)
            text += "\n<P>\n<I>" + std::to_string(id + 1 + p) + "</I>\n<V>" + values[p] +
                    "</V></P>";
        text += "</A>";
    }
    return text + "</A></A>";
}

// The export's watch list: kWatched items spread over the blocks, each type.
std::unique_ptr<TAlgoBlock> WatchProject() {
    static const char* types[kParsPerBlock] = {"float", "bool", "time", "int"};
    std::string text = "<A>\n<I>1</I>\n<L>\n<N>__WATCH</N>";
    for (int i = 0; i < kWatched; ++i) {
        int b = (i * 7919) % kBlocks;
        int p = i % kParsPerBlock;
        text += "\n<T>\n<N>Item " + std::to_string(i) + "</N>\n<P>" +
                std::to_string(BlockId(b) + 1 + p) + "</P>\n<B>" + std::to_string(BlockId(b)) +
                "</B>\n<D>2</D>\n<t>" + types[p] + "</t></T>";
    }
    text += "</L></A>";
    TMemoryBuf buf(text.data(), text.size());
    std::istream in(&buf);
    return ReadModel(in);
}

const std::string& Document() {
    static const std::string document = CycleDocument();
    return document;
}

// nullptr when the watch list did not read.
const TAlgoBlock* Project() {
    static const std::unique_ptr<TAlgoBlock> project = WatchProject();
    return project.get();
}

void BM_Refresh(benchmark::State& state) {
    const std::string& document = Document();
    const TPtrList& items = *Project()->GetWatchItems();
    for (auto _ : state) {
        TMemoryBuf buf(document.data(), document.size());
        std::istream in(&buf);
        std::unique_ptr<TAlgoBlock> cycle = ReadModel(in);
        TIdentityIndex index;
        index.Build(cycle.get());
        int shown = 0;
        for (TListNode* node = items.GetFirst(); node; node = node->GetNext()) {
            const TListItem& item = *ObjectOf<TListItem>(node);
            if (TPars* par = index.Find(item.GetBlockId(), item.GetParId())) {
                par->FormatValue(item);
                shown += par->GetValue() != nullptr;
            }
        }
        if (shown != kWatched) {
            state.SkipWithError("a watch item was not found");
            break;
        }
        benchmark::DoNotOptimize(cycle);
    }
}

void BM_ReaderAlone(benchmark::State& state) { ReadTreeRepeatedly(state, Document()); }

BENCHMARK(BM_Refresh)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_ReaderAlone)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    if (!InitializeInterleaved(argc, argv)) return 1;
    if (!Project() || !Project()->GetWatchItems()) {
        std::fprintf(stderr, "simrefresh benchmark: the watch list did not read\n");
        return 1;
    }
    TBestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = reporter.Best("BM_Refresh");
    double reader = reporter.Best("BM_ReaderAlone");
    if (ours <= 0 || reader <= 0) return 0;  // a filter left out part of the comparison
    std::printf(
        "document: %zu bytes, %d blocks, %d watch items\nstep (best): %.1f us\n"
        "reader alone (best): %.1f us\nratio step/reader: %.2f\n",
        Document().size(), kBlocks, kWatched, ours, reader, ours / reader);
    return 0;
}
