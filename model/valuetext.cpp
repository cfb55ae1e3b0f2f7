/*
 * Turns parameter values into text and back and writes the key, number and XML lines that carry
 * them. A value travels as one 32-bit word: ParseValueText picks the parser by type and packs the
 * result, a FLOAT as its bit pattern and TIME or DATE as two BCD bytes. The parsers leave their
 * output untouched when they return false. The decimal separator is shared by the whole program,
 * and reading a FLOAT sets it back to a comma, so a caller that wants another one must set it
 * after parsing and before formatting.
 */
#include "model/valuetext.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "base/buildclock.h"
#include "xml/codepage.h"
#include "xml/i18n.h"

namespace {

char DecimalSeparator = ',';

// Indexed by the type number, as is the table below, so both must keep the same order.
const char* const kTypeNames[kParTypeCount] = {"BOOL", "INT", "FLOAT", "TIME", "DATE", "STRING"};
const char* const kTypeXmlNames[kParTypeCount] = {"bool", "int",  "float",
                                                  "time", "date", "string"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Days of each month; February always 29, as the calendar of the value
// dialogs has it.
constexpr int32_t kDaysInMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

char GetDecimalSeparator() {
    return DecimalSeparator;
}

void SetDecimalSeparator(char separator) {
    DecimalSeparator = separator;
}

int32_t ParseTypeName(std::string_view text) {
    for (int32_t type = 0; type < kParTypeCount; ++type)
        if (text == I18N.Translate(kTypeNames[type])) return type;
    return -1;
}

std::string GetTypeName(int32_t type) {
    return I18N.Translate(type >= 0 && type < kParTypeCount ? kTypeNames[type] : "");
}

const char* GetParTypeXmlName(int32_t type) {
    return type >= 0 && type < kParTypeCount ? kTypeXmlNames[type] : "";
}

const char* GetIODirectionXmlName(int32_t direction) {
    return direction == ioInput ? "input" : direction == ioOutput ? "output" : "";
}

bool ParseBoolText(std::string_view text, bool& flag) {
    if (text == I18N.Translate("TRUE")) {
        flag = true;
    } else if (text == I18N.Translate("FALSE")) {
        flag = false;
    } else {
        return false;
    }
    return true;
}

bool ParseBoolWord(const char* text, bool& flag) {
    if (!text) return false;
    return ParseBoolText(std::string_view(text, std::strlen(text)), flag);
}

std::string GetBoolText(bool flag) {
    return I18N.Translate(flag ? "TRUE" : "FALSE");
}

bool ParseIntText(std::string_view text, int32_t& value) {
    size_t at = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        at = 1;
    }
    if (at == text.size()) return false;
    int64_t number = 0;
    for (; at < text.size(); ++at) {
        if (!IsDigit(text[at])) return false;
        number = number * 10 + (text[at] - '0');
        // Stopping here keeps the 64-bit number from overflowing on long texts. 2147483648 itself
        // must pass, since with a minus it is the smallest 32-bit value; without one it is refused
        // below.
        if (number > int64_t{1} << 31) return false;
    }
    if (negative) number = -number;
    if (number > std::numeric_limits<int32_t>::max()) return false;
    value = static_cast<int32_t>(number);
    return true;
}

bool ParseFloatText(std::string_view text, float& value) {
    // Happens even when the text is then refused.
    DecimalSeparator = ',';
    // Checked here rather than left to the conversion, which would also take
    // "inf", "nan" and hexadecimal forms.
    std::string plain;
    plain.reserve(text.size());
    size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        // A plus is dropped because from_chars takes no leading one.
        if (text[at] == '-') plain += '-';
        ++at;
    }
    size_t digits = 0;
    while (at < text.size() && IsDigit(text[at])) plain += text[at++], ++digits;
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
        // Either mark is taken as the decimal point, whatever separator is in force: "1,5" and
        // "1.5" both become "1.5".
        plain += '.';
        ++at;
        while (at < text.size() && IsDigit(text[at])) plain += text[at++], ++digits;
    }
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        plain += 'e';
        ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) plain += text[at++];
        size_t exponentDigits = 0;
        while (at < text.size() && IsDigit(text[at])) plain += text[at++], ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    if (at != text.size()) return false;
    float number = 0;
    auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), number);
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

std::string FormatFloatText(double value, int digits) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";
    if (digits < 1) digits = 1;
    if (digits > 17) digits = 17;
    char scientific[64];
    // The C library does the rounding, so the exponent already includes a carry: 9.99 with two
    // digits gives "1.0e+01", and the result is "10".
    std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, value);
    // "-d.ddde+xx": the significant digits and the exponent after rounding.
    const char* at = scientific;
    bool negative = *at == '-';
    if (negative) ++at;
    std::string mantissa;
    for (; *at && *at != 'e'; ++at)
        if (IsDigit(*at)) mantissa += *at;
    int exponent = *at == 'e' ? std::atoi(at + 1) : 0;
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();

    std::string text = negative ? "-" : "";
    // Plain notation from 0,00001 up to as many whole digits as asked for, otherwise an exponent:
    // with 15 digits, 1500000 stays whole and 1.5e20 becomes "1,5E20".
    if (exponent >= -5 && exponent < digits) {
        if (exponent < 0) {
            text += '0';
            text += DecimalSeparator;
            // 0.00012 has mantissa "12" and exponent -4, so three zeros follow the separator:
            // "0,00012".
            text.append(static_cast<size_t>(-exponent - 1), '0');
            text += mantissa;
        } else {
            size_t whole = static_cast<size_t>(exponent) + 1;
            // Zeros cut from the mantissa come back here: 1500 has "15" and exponent 3, so two are
            // added. 12.5 has "125" and exponent 1 and is split after two digits.
            if (mantissa.size() <= whole) {
                text += mantissa;
                text.append(whole - mantissa.size(), '0');
            } else {
                text.append(mantissa, 0, whole);
                text += DecimalSeparator;
                text.append(mantissa, whole, std::string::npos);
            }
        }
        return text;
    }
    text += mantissa[0];
    if (mantissa.size() > 1) {
        text += DecimalSeparator;
        text.append(mantissa, 1, std::string::npos);
    }
    text += 'E';
    text += std::to_string(exponent);
    return text;
}

// Packs the two numbers as BCD, the first in the high byte: "7:05" gives 0x0705 and "31.12" gives
// 0x3112.
bool ParseTimeOrDate(std::string_view text, char separator, int32_t& word) {
    // The first number is one or two digits, the second always two.
    size_t firstLength;
    if (text.size() >= 3 && text[2] == separator)
        firstLength = 2;
    else if (text.size() >= 2 && text[1] == separator)
        firstLength = 1;
    else
        return false;
    if (text.size() < firstLength + 3) return false;
    std::string_view first = text.substr(0, firstLength);
    std::string_view second = text.substr(firstLength + 1, 2);
    int32_t numbers[2] = {0, 0};
    int32_t bcd[2] = {0, 0};
    std::string_view parts[2] = {first, second};
    for (int part = 0; part < 2; ++part) {
        for (char c : parts[part]) {
            if (!IsDigit(c)) return false;
            // The decimal value is for the range checks, the BCD value for the result: "59" is 59
            // in one and 0x59 in the other.
            numbers[part] = numbers[part] * 10 + (c - '0');
            bcd[part] = bcd[part] * 16 + (c - '0');
        }
    }
    if (separator == ':') {
        if (numbers[0] > 23 || numbers[1] > 59) return false;
    } else {
        int32_t day = numbers[0], month = numbers[1];
        // The month is checked first because it indexes the day table.
        if (month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1]) return false;
    }
    word = bcd[0] << 8 | bcd[1];
    return true;
}

// Undoes ParseTimeOrDate, with leading zeros: 0x0705 and ':' give "07:05", a zero separator gives
// "0705". A half-byte above 9 shows as a letter.
std::string FormatBcdPair(int32_t word, char separator) {
    static const char kHexDigits[] = "0123456789ABCDEF";
    std::string text;
    text += kHexDigits[word >> 12 & 0xF];
    text += kHexDigits[word >> 8 & 0xF];
    if (separator) text += separator;
    text += kHexDigits[word >> 4 & 0xF];
    text += kHexDigits[word & 0xF];
    return text;
}

// Compares BCD with BCD, which orders like the decimal numbers, so nothing is converted. A TIME
// out of range becomes 00:00, a DATE the first of January; other types pass unchanged.
int32_t NormaliseTimeOrDate(TParType type, int32_t word) {
    if (type == ptTime) {
        // The shift keeps any bits above the low 16, so a larger or negative word fails the hour
        // check.
        int32_t hours = word >> 8;
        int32_t minutes = word & 0xFF;
        if (hours < 0 || hours > 0x23 || minutes > 0x59) return 0;
        return word;
    }
    if (type == ptDate) {
        constexpr int32_t kFirstOfJanuary = 0x0101;
        int32_t month = word & 0xFF;
        int32_t day = word >> 8;
        if (month < 1 || month > 0x12 || day < 1) return kFirstOfJanuary;
        int32_t lastDay;
        switch (month) {
            case 0x01: case 0x03: case 0x05: case 0x07: case 0x08: case 0x10: case 0x12:
                lastDay = 0x31;
                break;
            case 0x04: case 0x06: case 0x09: case 0x11:
                lastDay = 0x30;
                break;
            case 0x02:
                lastDay = 0x29;
                break;
            default:  // 0x0A to 0x0F: not looked at
                return word;
        }
        return day > lastDay ? kFirstOfJanuary : word;
    }
    return word;
}

std::string GetDateStamp() {
    std::time_t now = static_cast<std::time_t>(BuildClockSeconds());
    std::tm local {};
    if (!localtime_r(&now, &local)) return "000000";
    char stamp[40];
    // tm_mon counts from 0 and tm_year from 1900, hence the + 1 and the remainder.
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year % 100);
    return stamp;
}

bool ParseValueText(TParType type, std::string_view text, int32_t& word) {
    switch (type) {
        case ptBool: {
            bool flag;
            // The text is raised to upper case first, so a lower-case word matches an upper-case
            // translation.
            if (!ParseBoolText(UpperCopy(text), flag)) return false;
            word = flag ? 1 : 0;
            return true;
        }
        case ptInt:
            return ParseIntText(text, word);
        case ptFloat: {
            float number;
            if (!ParseFloatText(text, number)) return false;
            // Copies the bits instead of converting: 1.0 is kept as 0x3F800000.
            std::memcpy(&word, &number, sizeof word);
            return true;
        }
        case ptTime:
            return ParseTimeOrDate(text, ':', word);
        case ptDate:
            return ParseTimeOrDate(text, '.', word);
        case ptString:
            // A string has no word form, so any text is accepted and word stays as it was.
            return true;
    }
    return false;
}

bool IsIntegerText(std::string_view text, bool noMinus) {
    for (size_t at = 0; at < text.size(); ++at) {
        if (IsDigit(text[at])) continue;
        if (at == 0 && text[at] == '-' && !noMinus) continue;
        return false;
    }
    return true;
}

std::string EscapeCString(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        switch (c) {
            case '\a': case '\b': case '\f': case '\n': case '\r': case '\t': case '\v':
            case '\\': case '\'': case '"': case '?':
                escaped += '\\';
                break;
            default:
                break;
        }
        escaped += c;
    }
    return escaped;
}

// Quotes stay as they are, so the result suits element content, not attribute values.
std::string EscapeXmlText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            default: escaped += c; break;
        }
    }
    return escaped;
}

// The value is escaped with or without quotes; the key goes out as it stands.
void WriteKeyValue(std::string_view key, std::string_view value, std::ostream& out, bool quoted) {
    out << key << " = ";
    if (quoted) out << '"';
    out << EscapeCString(value);
    if (quoted) out << '"';
    out << ";\n";
}

void WriteNumberKey(std::string_view key, int64_t number, std::ostream& out) {
    out << key << " = " << number << ";\n";
}

// An empty value leaves the element out altogether. The line break comes before the element, so
// the output does not end with one.
void WriteXmlElement(std::string_view name, std::string_view value, std::ostream& out) {
    if (value.empty()) return;
    out << "\n<" << name << '>' << EscapeXmlText(value) << "</" << name << '>';
}

void WriteTabs(std::ostream& out, int32_t count) {
    for (int32_t i = 0; i < count; ++i) out << '\t';
}
