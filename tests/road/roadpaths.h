// Where the tests find the source tree and the staged installation: the
// environment when the test runner sets it, else the folders of this build.
#pragma once

#include <cstdlib>
#include <filesystem>

inline std::filesystem::path SourceDir() {
    const char* dir = std::getenv("TOVALIK_SOURCE");
    return dir && *dir ? dir : TOVALIK_SOURCE_DIR;
}

inline std::filesystem::path StageDir() {
    const char* dir = std::getenv("TOVALIK_STAGE");
    return dir && *dir ? dir : TOVALIK_STAGE_DIR;
}
