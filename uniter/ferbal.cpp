// ferbal: joins each device's built code with the translator's tables and
// writes the build result stream.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "translator/pathparts.h"
#include "uniter/uniter.h"

namespace {

// The folder of the program file itself, where CONFIG/ lies.
std::string ProgramFolder(const char* argv0) {
    std::string path(4096, '\0');
    ssize_t got = readlink("/proc/self/exe", path.data(), path.size());
    if (got > 0 && static_cast<std::size_t>(got) < path.size()) {
        path.resize(static_cast<std::size_t>(got));
        return GetDirectoryPart(path);
    }
    return GetDirectoryPart(argv0 != nullptr ? argv0 : "");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "ferbal: usage: ferbal <prefix>\n");
        return 2;
    }
    auto result = RunUniter(ProgramFolder(argv[0]), argv[1]);
    if (!result.Ok) {
        std::fprintf(stderr, "ferbal: %s\n", result.Error.c_str());
        return 1;
    }
    return 0;
}
