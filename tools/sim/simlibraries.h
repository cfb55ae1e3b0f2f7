// The three block simulation libraries as the engine loads them.
#pragma once

#include <cstdio>
#include <string>

#include "tools/sim/simengine.h"

class TSimLibraries : public TBlockEntries {
  public:
    TSimLibraries() = default;
    ~TSimLibraries() override;
    TSimLibraries(const TSimLibraries&) = delete;
    TSimLibraries& operator=(const TSimLibraries&) = delete;

    // Loads mopleth.so, quivane.so and brantol.so from folder (ending in
    // "/"), checks that each exports set_Config and every block of the
    // table, and hands each set_Config the configuration stream. false with
    // error set (one line) naming the library or export that failed.
    bool Load(const std::string& folder, std::FILE* config, std::string* error);

    void* Entry(const TBlockKind& kind) override;

  private:
    void* FHandles[kSimLibraryCount] = {};
};

// The folder of the running program, ending in "/"; empty when unknown.
std::string SimProgramFolder();
