#include <cstdio>
#include <iostream>

#include "translator/translator.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "gorlix: missing arguments; usage: gorlix <export file | -x> <output prefix>\n");
        return 2;
    }
    // The export may come on standard input ("-x"); unsynced, the reader takes
    // it from the stream's buffer instead of one character per call.
    std::ios::sync_with_stdio(false);
    TResult result = RunGorlix(argc, argv, std::cin);
    for (const std::string& warning : result.Warnings)
        std::fprintf(stderr, "gorlix: warning: %s\n", warning.c_str());
    if (result.Ok()) return 0;
    std::fprintf(stderr, "gorlix: %s\n", result.Error.c_str());
    return 1;
}
