#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

// The whole of text as a number in the given base: false for empty text,
// anything after the digits, or a value that does not fit T.
template <typename T>
bool ParseNumber(std::string_view text, T& value, int base = 10) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc() && end == text.data() + text.size();
}
