// Block file bytes built by hand from the item layout, for tests that check
// what the writer produces and feed the reader odd input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A text item: its length byte, then its bytes.
inline std::string I(std::string_view text) {
    return std::string(1, static_cast<char>(text.size())) + std::string(text);
}
// A 4-byte number item, least significant byte first.
inline std::string N4(uint32_t value) {
    std::string bytes(1, '\x04');
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift));
    return bytes;
}
// A 1-byte number item.
inline std::string N1(uint8_t value) { return std::string(1, '\x01') + static_cast<char>(value); }
