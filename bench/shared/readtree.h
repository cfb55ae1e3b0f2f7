// Reads one document into the element tree at every benchmark iteration,
// from memory, so that only the reader is timed. Shared by the benchmarks
// that take the reader alone as their reference.
#pragma once

#include <benchmark/benchmark.h>

#include <istream>
#include <string>

#include "bench/shared/memorybuf.h"
#include "xml/xmlreader.h"

inline void ReadTreeRepeatedly(benchmark::State& state, const std::string& document) {
    for (auto _ : state) {
        TMemoryBuf buf(document.data(), document.size());
        std::istream in(&buf);
        TXMLElement* root = TXMLElement::Read(in);
        if (!root) {
            state.SkipWithError("the document did not read");
            break;
        }
        benchmark::DoNotOptimize(root);
        TXMLElement::Free(root);
    }
}
