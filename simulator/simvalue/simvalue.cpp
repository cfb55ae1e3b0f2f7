/*
 * Turns texts into 4-byte slot words and slot words back into texts. ParseSlotValue checks little
 * beyond the form of a text, while ParseRequestValue adds range checks for numbers, times and
 * dates and passes integers and flags on to ParseSlotValue. AppendSlotValue goes the other way. No
 * state is kept between calls, and a word is written only after its whole text has been accepted.
 */
#include "simulator/simvalue/simvalue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// February has 28 days, so "2902" is refused as a date.
constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// upper must already be in capitals; only the letters a to z of text are folded, whatever the
// locale.
bool EqualsNoCase(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != upper[i]) return false;
    }
    return true;
}

bool ParseFloat(std::string_view text, float* value) {
    // The editor writes the decimal separator in force, which may be ",".
    char buffer[64];
    // A text of 64 characters or more is refused, not cut, since a cut number could still read as
    // a valid one.
    if (text.empty() || text.size() >= sizeof buffer) return false;
    std::memcpy(buffer, text.data(), text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (buffer[i] == ',') buffer[i] = '.';
    const char* first = buffer;
    const char* last = buffer + text.size();
    // from_chars takes a leading "-" but no "+".
    if (*first == '+') ++first;
    float v;
    auto [end, error] = std::from_chars(first, last, v, std::chars_format::general);
    // Stopping before last means trailing characters, as in "1.5x"; a number too large for a float
    // sets error.
    if (error != std::errc() || end != last) return false;
    *value = v;
    return true;
}

bool ParseInt(std::string_view text, std::int32_t* value) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    std::int32_t v;
    auto [end, error] = std::from_chars(first, last, v);
    if (first == last || error != std::errc() || end != last) return false;
    *value = v;
    return true;
}

}  // namespace

// Each decimal digit gets four bits: 23 and 59 give 2, 3, 5, 9, so 0x2359.
std::uint32_t BcdWord(int high, int low) {
    return std::uint32_t(high / 10) << 12 | std::uint32_t(high % 10) << 8 |
           std::uint32_t(low / 10) << 4 | std::uint32_t(low % 10);
}

// "45" gives 0 and 45, "1230" gives 12 and 30. The halves are not checked against a clock or
// calendar here.
bool SplitFourDigits(std::string_view text, int* high, int* low) {
    if (text.empty() || text.size() > 4) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    *high = value / 100;
    *low = value % 100;
    return true;
}

bool ParseSlotValue(std::string_view text, TSlotKind kind, std::uint32_t* word) {
    switch (kind) {
        case skFloat:
        case skTable: {
            float v;
            if (!ParseFloat(text, &v)) return false;
            std::memcpy(word, &v, 4);
            return true;
        }
        case skInt: {
            std::int32_t v;
            if (!ParseInt(text, &v)) return false;
            *word = static_cast<std::uint32_t>(v);
            return true;
        }
        case skFlag:
            if (text == "1" || EqualsNoCase(text, "TRUE")) {
                *word = 1;
                return true;
            }
            if (text == "0" || EqualsNoCase(text, "FALSE")) {
                *word = 0;
                return true;
            }
            return false;
        case skTime:
        case skDate: {
            int high, low;
            // All four digits are required, but no range is checked: "2575" is stored as 0x2575,
            // while "930" is refused.
            if (text.size() != 4 || !SplitFourDigits(text, &high, &low)) return false;
            *word = BcdWord(high, low);
            return true;
        }
    }
    return false;
}

bool ParseRequestValue(std::string_view text, TSlotKind kind, std::uint32_t* word) {
    int high, low;
    switch (kind) {
        case skTime:
        case skDate:
            if (!(kind == skTime ? ParseTimeOfDay(text, &high, &low) : ParseDate(text, &high, &low)))
                return false;
            *word = BcdWord(high, low);
            return true;
        case skFloat:
        case skTable: {
            float v;
            // from_chars also reads "nan" and "inf", so ParseFloat alone would let them through.
            if (!ParseFloat(text, &v) || !std::isfinite(v)) return false;
            std::memcpy(word, &v, 4);
            return true;
        }
        case skInt:
        case skFlag: break;
    }
    return ParseSlotValue(text, kind, word);
}

// month is used as an index unchecked; IsDateOfCommonYear tests its range first for that reason.
int DaysInMonth(int month) {
    return kDaysInMonth[month - 1];
}

bool IsTimeOfDay(int hour, int minute) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

bool IsDateOfCommonYear(int day, int month) {
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(month);
}

// On false the outputs may already be written: "2460" leaves 24 and 60.
bool ParseTimeOfDay(std::string_view text, int* hour, int* minute) {
    return SplitFourDigits(text, hour, minute) && IsTimeOfDay(*hour, *minute);
}

bool ParseDate(std::string_view text, int* day, int* month) {
    return SplitFourDigits(text, day, month) && IsDateOfCommonYear(*day, *month);
}

void AppendSlotValue(std::uint32_t word, TSlotKind kind, std::string& out) {
    char buffer[48];
    char* end = buffer;
    switch (kind) {
        case skFlag:
            *end++ = (word & 0xFF) ? '1' : '0';
            break;
        case skInt:
            end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int32_t>(word)).ptr;
            break;
        case skTime:
        case skDate: {
            static const char kDigits[] = "0123456789ABCDEF";
            // Highest digit first, so 0x0930 gives "0930" with its leading zero.
            for (int shift = 12; shift >= 0; shift -= 4) *end++ = kDigits[(word >> shift) & 0xF];
            break;
        }
        case skFloat:
        case skTable: {
            float v;
            std::memcpy(&v, &word, 4);
            // The sign of a nan shows only in its sign bit, as v < 0 is false for every nan.
            if (std::isnan(v)) {
                std::memcpy(end, std::signbit(v) ? "-nan" : "nan", std::signbit(v) ? 4 : 3);
                end += std::signbit(v) ? 4 : 3;
            } else if (std::isinf(v)) {
                std::memcpy(end, v < 0 ? "-inf" : "inf", v < 0 ? 4 : 3);
                end += v < 0 ? 4 : 3;
            } else {
                // The fewest digits that read back as the same float (a cycle
                // set as 0.7 reads back as 0.7, not 0.699999988), written
                // without an exponent where %.9g wrote none.
                end = std::to_chars(buffer, buffer + sizeof buffer, v,
                                    std::chars_format::scientific)
                          .ptr;
                // The scientific form always has an "e": 0.7 gives "7e-01", so exponent becomes
                // -1. A "+" is stepped over for from_chars.
                const char* power = std::find(buffer, end, 'e') + 1;
                int exponent = 0;
                std::from_chars(power + (*power == '+'), end, exponent);
                // 0.7 is rewritten as "0.7"; 1e9 has exponent 9 and stays "1e+09".
                if (exponent >= -4 && exponent < 9)
                    end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed)
                              .ptr;
            }
            break;
        }
    }
    // The buffer has no terminating zero, so the length comes from end.
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// Each source character is looked at once, so the "&" of an entity just written is not escaped
// again. Quotes stay as they are.
void AppendEscaped(std::string_view text, std::string& out) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
}
