// make <prefix>: runs the build road of one compile (see build.mk).
#include <cstdio>

#include "make/buildentry.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "make: usage: make <build prefix>\n");
        return 2;
    }
    const TBuildEntryResult result = RunBuildEntry(argv[1]);
    std::fprintf(stderr, "make: %s\n", result.Error.c_str());
    return 1;
}
