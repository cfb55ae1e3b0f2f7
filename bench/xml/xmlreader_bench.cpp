// Reads a generated 5 MB compact XML document from memory with our reader
// and with pugixml, and prints the ratio of the two times.
#include <benchmark/benchmark.h>

#include "bench/shared/bestreporter.h"
#include "bench/shared/interleaved.h"
#include "bench/shared/readtree.h"

#include <malloc.h>

#include <cstdio>
#include <istream>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "xml/xmlreader.h"

namespace {

// An export-like document: blocks with identity, type, function and name,
// parameters with values, and nested child blocks, as the editor writes them.
std::string MakeDocument(size_t size) {
    std::string text = "<?xml version='1.0' encoding='Windows-1251' ?>\n<r>";
    int identity = 1;
    while (text.size() < size) {
        text += "\n<A>\n<I>" + std::to_string(identity++) + "</I>\n<T>1</T>\n<F>PID</F>";
        text += "\n<N>Controller &amp; loop " + std::to_string(identity) + "</N>";
        for (int p = 0; p < 6; ++p) {
            text += "\n<P>\n<I>" + std::to_string(p) + "</I>\n<N>INPUT" + std::to_string(p) +
                    "</N>\n<T>2</T>\n<V>" + std::to_string(p * 1.25) + "</V></P>";
        }
        for (int c = 0; c < 2; ++c) {
            text += "\n<A>\n<I>" + std::to_string(identity++) +
                    "</I>\n<T>0</T>\n<F>AND</F>\n<P>\n<I>0</I>\n<V>TRUE</V></P></A>";
        }
        text += "</A>";
    }
    text += "</r>";
    return text;
}

const std::string& Document() {
    static const std::string document = MakeDocument(5 * 1024 * 1024);
    return document;
}

void BM_OurReader(benchmark::State& state) {
    const std::string& document = Document();
    ReadTreeRepeatedly(state, document);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}

void BM_Pugixml(benchmark::State& state) {
    const std::string& document = Document();
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_parse_result result = doc.load_buffer(document.data(), document.size());
        if (!result) {
            state.SkipWithError("the document did not parse");
            break;
        }
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}

// Repetitions of the two run interleaved in random order, so that a change
// of the machine's load falls on both; each one's best time gives the ratio.
BENCHMARK(BM_OurReader)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Pugixml)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    // Both readers reuse freed memory from one document to the next, as in
    // a program that reads many: pugixml's large blocks would otherwise go
    // back to the system each time and every read would pay fresh pages.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    if (!InitializeInterleaved(argc, argv)) return 1;
    Document();
    TBestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = reporter.Best("BM_OurReader");
    double pugi = reporter.Best("BM_Pugixml");
    if (ours <= 0 || pugi <= 0) {
        std::fprintf(stderr, "xml benchmark: both readers must run to give a ratio\n");
        return 1;
    }
    std::printf(
        "document: %zu bytes\nours (best): %.3f ms\npugixml (best): %.3f ms\n"
        "ratio ours/pugixml: %.2f\n",
        Document().size(), ours, pugi, ours / pugi);
    return 0;
}
