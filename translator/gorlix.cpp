#include <cstdio>
#include <iostream>

#include "translator/translator.h"

int main(int argc, char** argv) {
    TResult result = RunGorlix(argc, argv, std::cin);
    if (result.Ok()) return 0;
    std::fprintf(stderr, "gorlix: %s\n", result.Error.c_str());
    return 1;
}
