// Every pass of the translator, the writers of the C sources, listings and
// configuration included, on arbitrary exports against the test library.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/translator/codegen/codegenlibrary.h"
#include "translator/translator.h"

namespace {

// Set once at start-up and shared by every input: it holds the library files, and each run
// overwrites the same export.xml and uses the same output stem x.
std::filesystem::path gFolder;

void RemoveFolder() {
    std::error_code ignored;
    // The error_code overload reports a failed removal instead of throwing; an exception leaving
    // an atexit handler would end in std::terminate.
    std::filesystem::remove_all(gFolder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string folder = (std::filesystem::temp_directory_path() / "codegen-fuzz-XXXXXX").string();
    if (!mkdtemp(folder.data())) abort();
    gFolder = folder;
    std::atexit(RemoveFolder);
    for (const auto& [name, text] : codegentest::TestLibrary())
        std::ofstream(gFolder / name, std::ios::binary) << text;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::filesystem::path input = gFolder / "export.xml";
    // The temporary stream closes at the end of this statement, so the input is written out before
    // Translate opens it.
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Translate((gFolder / "library.20.xml").string(), input.string(), (gFolder / "x").string(),
              std::cin);
    return 0;
}
