// Loads arbitrary bytes as a project's block file, its children looked for
// in an empty folder, and writes the block again; no input may crash, leak
// or read outside the bytes. An input that loads must have been read to its
// last byte and no further: without its last byte it fails to load, and so
// it does with one more byte behind it.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "model/algoblock.h"
#include "model/blockitems.h"

namespace {

bool Loads(std::string_view bytes) {
    static const std::string folder = [] {
        char pattern[] = "/tmp/blockfile-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    const std::string path = folder + "/project.m.ab";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    TAlgoBlock block(nullptr, nullptr, false);
    block.SetFileName(path);
    bool loaded = block.LoadFromFile(path);
    if (loaded) {
        TBlockWriter out;
        block.WriteFileStream(out);
    }
    block.Clear();
    return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!Loads(bytes)) return 0;
    if (bytes.empty() || Loads(std::string_view(bytes).substr(0, size - 1))) {
        std::fputs("a block file loaded without its last byte\n", stderr);
        ::abort();
    }
    if (Loads(bytes + '\0')) {
        std::fputs("a block file loaded with a byte behind its end\n", stderr);
        ::abort();
    }
    return 0;
}
