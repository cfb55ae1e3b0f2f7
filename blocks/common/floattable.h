#pragma once

#include <cstdint>
#include <cstring>

// A view of a float table as block records point to it: one signed count
// byte followed without padding by that many 32-bit floats (so the floats
// are unaligned). An empty view answers a count of 0.
class TFloatTable {
  public:
    static constexpr int kMaxCount = 127;

    TFloatTable() = default;
    explicit TFloatTable(void* data) : FData(static_cast<unsigned char*>(data)) {}
    // The table a record slot points to; empty for a slot of 0.
    static TFloatTable FromSlot(std::uint32_t slot);

    // A zeroed table of count floats (0..kMaxCount) in memory a record slot
    // can hold; an empty view when count is out of range or memory is short.
    static TFloatTable Create(int count);
    // Gives the memory of a table made by Create back; the view turns empty.
    void Free();

    bool Empty() const { return FData == nullptr; }
    int Count() const { return FData ? static_cast<signed char>(FData[0]) : 0; }
    std::uint32_t Slot() const;
    void* Data() const { return FData; }

    // Element i; the caller keeps i below Count().
    float Get(int i) const {
        float v;
        std::memcpy(&v, FData + 1 + 4 * i, 4);
        return v;
    }
    void Set(int i, float v) { std::memcpy(FData + 1 + 4 * i, &v, 4); }
    // Moves elements 0..n-2 one place up, to 1..n-1 (element 0 stays as it
    // was); the caller keeps n within Count().
    void ShiftUp(int n) {
        if (n > 1) std::memmove(FData + 1 + 4, FData + 1, 4 * static_cast<std::size_t>(n - 1));
    }

  private:
    unsigned char* FData = nullptr;
};
