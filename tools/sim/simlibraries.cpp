/*
 * Opens the block libraries from one folder, hands each the configuration stream and looks up
 * block functions by symbol. Load must succeed before Entry is of use, and the pointers Entry
 * returns are valid only until the destructor closes the libraries. If Load fails, the handles
 * opened so far stay for the destructor.
 */
#include "tools/sim/simlibraries.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

TSimLibraries::~TSimLibraries() {
    for (void* handle : FHandles)
        if (handle) dlclose(handle);
}

bool TSimLibraries::Load(const std::string& folder, std::FILE* config, std::string* error) {
    for (int i = 0; i < kSimLibraryCount; ++i) {
        // The folder must end in a slash, as SimProgramFolder returns it: "/opt/sim/tool" gives
        // "/opt/sim/".
        std::string path = folder + SimLibraryFile(static_cast<TSimLibrary>(i));
        // Each library keeps its own helper state and first-call flags, so
        // none may bind to another's names.
        FHandles[i] = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!FHandles[i]) {
            const char* why = dlerror();
            *error = "cannot load " + path + (why ? std::string(": ") + why : std::string());
            return false;
        }
        auto setConfig =
            reinterpret_cast<std::FILE* (*)(std::FILE*)>(dlsym(FHandles[i], "set_Config"));
        if (!setConfig) {
            *error = path + " does not export set_Config";
            return false;
        }
        setConfig(config);
    }
    // Resolving each kind now makes a missing symbol fail at load.
    for (const TBlockKind* kind = BlockKindsBegin(); kind != BlockKindsEnd(); ++kind)
        if (!Entry(*kind)) {
            *error = folder + SimLibraryFile(kind->Library) + " does not export " + kind->Symbol;
            return false;
        }
    return true;
}

void* TSimLibraries::Entry(const TBlockKind& kind) {
    void* handle = FHandles[kind.Library];
    return handle ? dlsym(handle, kind.Symbol) : nullptr;
}

std::string SimProgramFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        // readlink cuts a long path without an error, so a completely filled buffer is doubled and
        // read again.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(length));
            return path.substr(0, path.find_last_of('/') + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}
