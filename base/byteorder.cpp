/*
 * Lays out numbers and text as fixed-width binary fields. WriteReversed has ReverseBytes fill a
 * small buffer, which it then writes out whole.
 */
#include "base/byteorder.h"

#include <algorithm>

void ReverseBytes(std::int64_t value, std::uint8_t* dest, int n) {
    if (dest == nullptr || n < 1 || n > 4) return;
    auto bits = static_cast<std::uint64_t>(value);
    // Filling runs from the last byte back: 0x1234 with n = 2 puts 0x34 in dest[1], then 0x12 in
    // dest[0].
    for (int i = n - 1; i >= 0; --i) {
        dest[i] = static_cast<std::uint8_t>(bits & 0xFF);
        bits >>= 8;
    }
}

bool WriteReversed(std::ostream& out, std::int64_t value, int n) {
    std::uint8_t bytes[4] = {};
    if (n < 1 || n > 4) return false;
    ReverseBytes(value, bytes, n);
    out.write(reinterpret_cast<const char*>(bytes), n);
    return static_cast<bool>(out);
}

bool WriteFixedString(std::ostream& out, std::string_view text, int width) {
    if (width <= 0) return static_cast<bool>(out);
    auto taken = std::min<std::size_t>(text.size(), static_cast<std::size_t>(width));
    out.write(text.data(), static_cast<std::streamsize>(taken));
    for (auto i = taken; i < static_cast<std::size_t>(width); ++i) out.put('\0');
    return static_cast<bool>(out);
}

bool WriteFixedString(std::ostream& out, const char* text, int width) {
    // A string_view must not be built from a null pointer, so null becomes an empty view and the
    // other overload pads the full width.
    return WriteFixedString(out, text ? std::string_view(text) : std::string_view(), width);
}

int CountLowBits(std::uint32_t value) {
    int count = 0;
    for (int bit = 0; bit < 4; ++bit) count += (value >> bit) & 1u;
    return count;
}
