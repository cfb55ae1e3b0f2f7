// ferbal: joins each device's built code with the translator's tables and
// writes the build result stream.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/pathparts.h"
#include "uniter/uniter.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "ferbal: usage: ferbal <prefix>\n");
        return 2;
    }
    const std::string folder = GetProgramFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "ferbal: cannot find the program's own folder: %s\n",
                     std::strerror(errno));
        return 1;
    }
    auto result = RunUniter(folder, argv[1]);
    if (!result.Ok) {
        std::fprintf(stderr, "ferbal: %s\n", result.Error.c_str());
        return 1;
    }
    return 0;
}
