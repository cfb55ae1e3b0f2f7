// Feeds arbitrary bytes to the engine as its simulation export: what reads
// and builds must compute and write a document that reads back.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sim/nopentries.h"
#include "tools/sim/simengine.h"
#include "xml/xmlreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in{std::string(reinterpret_cast<const char*>(data), size)};
    std::unique_ptr<TXMLElement> root(TXMLElement::Read(in));
    if (!root) return 0;
    TSimEngine engine;
    TNopEntries entries;
    std::string error;
    std::vector<std::string> warnings;
    if (!engine.Build(*root, entries, &error, &warnings)) return 0;
    engine.Cycle();
    std::string document;
    engine.WriteDocument(document);
    std::istringstream back(document);
    std::unique_ptr<TXMLElement> tree(TXMLElement::Read(back));
    if (!tree) std::abort();
    return 0;
}
