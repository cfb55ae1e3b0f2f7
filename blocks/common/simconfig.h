#pragma once

#include <cstdint>
#include <cstdio>

// Names the engine looks up carry this mark; everything else stays inside
// its library.
#define TOVALIK_EXPORT __attribute__((visibility("default")))

// The simulation's global values as the blocks see them: a 20-byte
// little-endian record that the engine keeps current in the configuration
// stream. Only the offsets of the fields blocks read are named.
struct TSimConfigRecord {
    static constexpr long CycleTime = 0;  // float, seconds per call
    static constexpr long TimeOfDay = 4;  // BCD 0xHHMM
    static constexpr long Date = 12;      // BCD 0xDDMM
    static constexpr long Weekday = 16;   // 0 Sunday .. 6 Saturday
    static constexpr long Size = 20;
};

extern "C" {
// The configuration stream; null until the engine calls set_Config.
TOVALIK_EXPORT extern std::FILE* Configuration;
// Keeps stream as the configuration stream and returns it.
TOVALIK_EXPORT std::FILE* set_Config(std::FILE* stream);
}

// Reads the 4 bytes at offset of the configuration stream into value, as
// they are. Without a stream, or when the stream cannot deliver all 4 bytes
// there, value becomes 0.
void ReadConfigValue(long offset, void* value);

float ConfigCycleTime();
std::int32_t ConfigTimeOfDay();
std::int32_t ConfigDate();
std::int32_t ConfigWeekday();
