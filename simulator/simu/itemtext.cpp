#include "simulator/simu/itemtext.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdint>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view PlainValue(std::string_view value) {
    if (value == "FALSE") return "0";
    if (value == "TRUE") return "1";
    return value;
}

// The finite number in text as a T, blanks around it allowed. from_chars
// reads no hexadecimal form in the general format, and "inf" and "nan" are
// not finite.
template <class T>
bool ReadNumberAnySep(std::string_view text, T* value) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.size() > 64) return false;
    std::string number(text);
    std::replace(number.begin(), number.end(), ',', '.');
    T result = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), result,
                                        std::chars_format::general);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(result))
        return false;
    *value = result;
    return true;
}

bool EqualsNoCase(std::string_view text, std::string_view word) {
    return text.size() == word.size() &&
           std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == b;
           });
}

// Up to four digits, read as two pairs (hhmm or ddmm), once separator is
// left out.
bool ReadTwoPairs(std::string_view text, char separator, int* high, int* low) {
    std::string digits;
    for (char c : text)
        if (c != separator) digits += c;
    if (digits.empty() || digits.size() > 4) return false;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    *high = value / 100;
    *low = value % 100;
    return true;
}

constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

bool StrToFloatAnySep(std::string_view text, double* value) {
    return ReadNumberAnySep(text, value);
}

bool StrToFloatAnySep(std::string_view text, float* value) {
    return ReadNumberAnySep(text, value);
}

std::string_view ItemValuePart(std::string_view line) {
    size_t at = line.rfind("= ");
    if (at == std::string_view::npos) return {};
    return line.substr(at + 2);
}

bool IsNumericItemText(std::string_view line) {
    std::string_view value = ItemValuePart(line);
    return value.find('/') == std::string_view::npos && value.find(':') == std::string_view::npos;
}

std::string ExtractItemValue(std::string_view line) {
    return std::string(PlainValue(ItemValuePart(line)));
}

bool ItemValueNumber(std::string_view value, double* number) {
    return StrToFloatAnySep(PlainValue(value), number);
}

bool IsValueTextOfType(simu::TParType type, std::string_view text) {
    int high = 0, low = 0;
    switch (type) {
        case simu::ptBool:
            return text == "0" || text == "1" || EqualsNoCase(text, "TRUE") ||
                   EqualsNoCase(text, "FALSE");
        case simu::ptInt: {
            if (!text.empty() && text.front() == '+') text.remove_prefix(1);
            int32_t value = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            return !text.empty() && error == std::errc() && end == text.data() + text.size();
        }
        case simu::ptFloat: {
            float value = 0;
            return StrToFloatAnySep(text, &value);
        }
        case simu::ptTime:
            return ReadTwoPairs(text, ':', &high, &low) && high <= 23 && low <= 59;
        case simu::ptDate:
            return ReadTwoPairs(text, '/', &high, &low) && low >= 1 && low <= 12 && high >= 1 &&
                   high <= kDaysInMonth[low - 1];
    }
    return false;
}
