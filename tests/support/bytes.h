/*
 * Converts between byte vectors and hex text so that tests can state packets readably, and
 * reverses byte order within 4-byte words.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Byte strings written as hex in tests: "00 67 06" or "006706" alike.

using Bytes = std::vector<std::uint8_t>;

// Anything but a hex digit is skipped, even between the two digits of a byte: "0 067" gives 00 67.
// An unpaired last digit is dropped.
inline Bytes Hex(std::string_view text) {
    Bytes out;
    int high = -1;
    for (char c : text) {
        int v = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

inline std::string ToHex(const std::uint8_t* data, std::size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < size; ++i) {
        if (i > 0) s += ' ';
        s += digits[data[i] >> 4];
        s += digits[data[i] & 15];
    }
    return s;
}

inline std::string ToHex(const Bytes& b) {
    return ToHex(b.data(), b.size());
}

// Reverses the bytes of every 4-byte word.
inline Bytes SwapWords(Bytes b) {
    // Trailing bytes that do not fill a word stay as they are: 01 02 03 04 05 becomes 04 03 02 01
    // 05.
    for (std::size_t i = 0; i + 4 <= b.size(); i += 4) {
        std::swap(b[i], b[i + 3]);
        std::swap(b[i + 1], b[i + 2]);
    }
    return b;
}
