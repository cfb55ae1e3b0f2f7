// sdcc-stage <prefix>: compiles and links the C sources of every device of
// a build for the uniter.
#include <cstdio>
#include <string>

#include "tools/sdcc-stage/sdccstage.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "sdcc-stage: usage: sdcc-stage <prefix>\n");
        return 2;
    }
    const std::string library = InstalledLibraryPath();
    if (library.empty()) {
        std::fprintf(stderr, "sdcc-stage: cannot find the program's own folder\n");
        return 1;
    }
    const TStageResult result = RunSdccStage(argv[1], library);
    if (!result.Ok) {
        std::fprintf(stderr, "sdcc-stage: %s\n", result.Error.c_str());
        return 1;
    }
    return 0;
}
