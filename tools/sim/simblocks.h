// The block kinds the engine computes: for each block function of the
// simulation libraries, the library and export it lives in and the kinds of
// its input and output slots, in slot order.
#pragma once

#include <string_view>

#include "simulator/simvalue/slotkind.h"

enum TSimLibrary : unsigned char { slMopleth, slQuivane, slBrantol };
constexpr int kSimLibraryCount = 3;

// File name of a library beside the engine.
const char* SimLibraryFile(TSimLibrary library);

struct TBlockKind {
    const char* Name;    // the block function's name as the export's F gives it, upper case
    TSimLibrary Library;
    const char* Symbol;  // the export that computes one cycle of it
    const char* Inputs;  // one letter per input slot (see SlotKindOf)
    const char* Outputs;
    // State slots; -1: the export takes two pointers (inputs, outputs), 0: it
    // takes a third that it never uses and gets null.
    int State;
};

// The kind of one letter of a TBlockKind slot list: F float, I integer,
// B flag, T time, D date, A table.
TSlotKind SlotKindOf(char letter);

// The kind whose name is upper-cased name; nullptr for any other name
// (devices, containers and helpers are not computed).
const TBlockKind* FindBlockKind(std::string_view name);

// Every kind, for the start-up check of the libraries' exports.
const TBlockKind* BlockKindsBegin();
const TBlockKind* BlockKindsEnd();
