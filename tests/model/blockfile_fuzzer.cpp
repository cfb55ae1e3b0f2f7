// Loads arbitrary bytes as a project's block file, its children looked for
// in an empty folder, and writes the block again; no input may crash, leak
// or read outside the bytes.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "model/algoblock.h"
#include "model/blockitems.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        char pattern[] = "/tmp/blockfile-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    const std::string path = folder + "/project.m.ab";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TAlgoBlock block(nullptr, nullptr, false);
    block.SetFileName(path);
    if (block.LoadFromFile(path)) {
        TBlockWriter out;
        block.WriteFileStream(out);
    }
    block.Clear();
    return 0;
}
