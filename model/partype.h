// The enumerations of parameters and blocks, stored by number in block files and
// descriptions: the numbers must not change.
#pragma once

#include <cstdint>

enum TIODirection : int32_t { ioInput = 0, ioOutput = 1 };

enum TParType : int32_t {
    ptBool = 0,
    ptInt = 1,
    ptFloat = 2,
    ptTime = 3,
    ptDate = 4,
    ptString = 5,
};
constexpr int32_t kParTypeCount = 6;

// The level of a block's own diagram, and of the diagram it may be placed in.
enum TBlockLevel : int32_t { blProject = 0, blDevice = 1 };
