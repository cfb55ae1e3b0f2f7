#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// One record a block works on: consecutive 4-byte slots numbered from 0, in
// memory the engine owns. Slots are copied in and out byte-wise, so a record
// needs no particular alignment.
class TBlockRecord {
  public:
    explicit TBlockRecord(void* data) : FData(static_cast<unsigned char*>(data)) {}

    float Float(int slot) const {
        float v;
        std::memcpy(&v, FData + 4 * slot, 4);
        return v;
    }
    void SetFloat(int slot, float v) { std::memcpy(FData + 4 * slot, &v, 4); }

    std::int32_t Int(int slot) const {
        std::int32_t v;
        std::memcpy(&v, FData + 4 * slot, 4);
        return v;
    }
    void SetInt(int slot, std::int32_t v) { std::memcpy(FData + 4 * slot, &v, 4); }

    std::uint32_t Word(int slot) const { return static_cast<std::uint32_t>(Int(slot)); }
    void SetWord(int slot, std::uint32_t v) { SetInt(slot, static_cast<std::int32_t>(v)); }

    // A flag is the first byte of its slot alone: the engine may keep
    // anything in the other three, so they are neither read nor written.
    bool Flag(int slot) const { return FData[4 * slot] != 0; }
    void SetFlag(int slot, bool v) { FData[4 * slot] = v ? 1 : 0; }
    unsigned char* FlagByte(int slot) { return FData + 4 * slot; }

  private:
    unsigned char* FData;
};

// The whole part of v, truncated toward zero and held to the int32 range;
// 0 for NaN. Block inputs can hold any float, and a plain conversion of an
// out-of-range one is undefined.
inline std::int32_t WholePart(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}
