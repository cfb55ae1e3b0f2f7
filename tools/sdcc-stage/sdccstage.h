// The 8051 tool chain step of a build: for every device of the build's
// configuration, the generated C sources are converted to SDCC's syntax,
// compiled and linked at the device's code location, and the code image
// "<prefix>a<n>.bin" and the linker map "<prefix>a<n>.m51" are written for
// the uniter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The code image begins with the image descriptor that the uniter writes
// over its first bytes; the program itself starts behind it.
constexpr uint32_t kImageDescriptorSize = 64;

class TLibInterface;

struct TDeviceSources {
    std::vector<std::string> CFiles;   // file names, in the order of the sources
    std::vector<std::string> Headers;  // file names
};

// The C outputs the translator writes for the device of index n whose type
// has the interface face: "<stem><code><n>.c" for each source and ".h" for
// the default one. Nothing else in the folder is compiled.
TDeviceSources DeviceSources(const TLibInterface& face, std::string_view stem, int32_t n);

struct TStageResult {
    bool Ok = true;
    std::string Error;  // one line
};

// libraryPath: the translator's library description, which tells each
// device type's sources. sdcc: the compiler driver to run, found through PATH
// when it holds no "/".
TStageResult RunSdccStage(const std::string& prefix, const std::string& libraryPath,
                          const std::string& sdcc = "sdcc");

// The translator's library description of the installed tree, beside the
// stage's own folder; empty when the stage cannot tell where it lies.
std::string InstalledLibraryPath();
