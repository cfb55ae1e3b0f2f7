/*
 * Finds a make program on the search path and replaces the current process with it. RunBuildEntry
 * locates its own folder, lets FindMakeProgram choose the executable, puts the prefix and folder
 * into the environment, then calls execv. The environment must be set before execv, because the
 * new program inherits it. Each failure comes back as a result whose Error says which step
 * stopped.
 */
#include "make/buildentry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/pathparts.h"

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string FindMakeProgram(std::string_view path, const std::string& self) {
    struct stat selfStat {};
    const bool haveSelf = ::stat(self.c_str(), &selfStat) == 0;
    size_t pos = 0;
    // The bound includes path.size() so that an empty last entry is visited too: for "/usr/bin:"
    // the second pass starts at 9, the length, and tries "./make". The step to end + 1 then ends
    // the loop.
    while (pos <= path.size()) {
        size_t end = path.find(':', pos);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view folder = path.substr(pos, end - pos);
        pos = end + 1;
        // An empty entry names the current folder.
        const std::string candidate =
            (folder.empty() ? std::string(".") : std::string(folder)) + "/make";
        struct stat st {};
        // Directories can carry the execute bit as well, hence the test for a regular file.
        if (::stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            ::access(candidate.c_str(), X_OK) != 0)
            continue;
        if (haveSelf && SameFile(st, selfStat)) continue;
        return candidate;
    }
    return {};
}

TBuildEntryResult RunBuildEntry(const std::string& prefix) {
    const std::string folder = GetProgramFolder();
    if (folder.empty()) return {"cannot find the program's own folder"};
    const char* pathValue = std::getenv("PATH");
    // The link names this very program, wherever it was started from.
    const std::string make =
        FindMakeProgram(pathValue ? pathValue : "/usr/bin:/bin", "/proc/self/exe");
    if (make.empty()) return {"GNU make is not on PATH"};
    // The prefix travels in the environment, where make passes it on to the
    // recipes byte for byte.
    if (::setenv("PREFIX", prefix.c_str(), 1) != 0 ||
        ::setenv("TOVALIK_MAKEDIR", folder.substr(0, folder.size() - 1).c_str(), 1) != 0)
        return {"cannot set the environment for make"};
    const std::string description = folder + "build.mk";
    std::vector<std::string> args = {"make", "-s", "--no-print-directory", "-f", description};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(make.c_str(), argv.data());
    return {"cannot run " + make + ": " + std::strerror(errno)};
}
