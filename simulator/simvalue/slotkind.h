// What one 4-byte slot of a block record holds: the kinds the engine's
// block table gives its slots, and the value texts are read and written in.
#pragma once

enum TSlotKind : unsigned char {
    skFloat,  // 32-bit IEEE float
    skInt,    // 32-bit signed integer
    skFlag,   // first byte only, non-zero meaning set
    skTime,   // BCD 0xHHMM
    skDate,   // BCD 0xDDMM
    skTable,  // pointer (below 4 GiB) to a float table
};
