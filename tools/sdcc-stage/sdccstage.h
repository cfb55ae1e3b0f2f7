// The 8051 tool chain step of a build: for every device of the build's
// configuration, the generated C sources are converted to SDCC's syntax,
// compiled and linked at the device's code location, and the code image
// "<prefix>a<n>.bin" and the linker map "<prefix>a<n>.m51" are written for
// the uniter.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The code image begins with the image descriptor that the uniter writes
// over its first bytes; the program itself starts behind it.
constexpr uint32_t kImageDescriptorSize = 64;

struct TDeviceSources {
    std::vector<std::string> CFiles;   // file names, sorted
    std::vector<std::string> Headers;  // file names, sorted
};

struct TSourceScan {
    bool Ok = true;
    std::string Error;
    // By device index.
    std::map<int32_t, TDeviceSources> Devices;
};

// Sorts the translator's C outputs "<stem><code><n>.c" and ".h" among the
// devices. The device number n is the whole run of digits in front of the
// extension, so a source code name must not end in a digit; a number with a
// leading zero fails the scan.
TSourceScan ScanSources(const std::vector<std::string>& fileNames, std::string_view stem);

struct TStageResult {
    bool Ok = true;
    std::string Error;  // one line
};

// sdcc: the compiler driver to run, found through PATH when it holds no "/".
TStageResult RunSdccStage(const std::string& prefix, const std::string& sdcc = "sdcc");
