// The build entry <root>/make/make: runs GNU make with the make description
// build.mk beside it and the build prefix, as the editor's compile command
// and the compile server call it.
#pragma once

#include <string>
#include <string_view>

// The first "make" along path (a PATH value) that is an executable file and
// not the program self itself; empty when there is none. The entry is
// called make too, and a PATH that holds its folder must not make it run
// itself.
std::string FindMakeProgram(std::string_view path, const std::string& self);

struct TBuildEntryResult {
    std::string Error;  // why make could not be started
};

// Replaces the process with make on success; returns only on failure.
TBuildEntryResult RunBuildEntry(const std::string& prefix);
