// welkrid: copies a generated C source without the calls that only feed
// blank names of unconnected parameters.

#include <cstdio>

#include "optimiser/sourcecopy.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "welkrid: usage: welkrid <input file> <output file>\n");
        return 2;
    }
    auto result = OptimiseSource(argv[1], argv[2]);
    if (!result.Ok) {
        std::fprintf(stderr, "welkrid: %s\n", result.Error.c_str());
        return 1;
    }
    return 0;
}
