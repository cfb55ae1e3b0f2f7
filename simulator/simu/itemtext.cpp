/*
 * Reads numbers from text without regard to the locale and cuts the value out of a watch line.
 * Both StrToFloatAnySep overloads share one template over std::from_chars. The watch line
 * functions build on ItemValuePart, and PlainValue gives the two Boolean words the same digits
 * whether a text or a number is wanted. IsValueTextOfType only prepares the text and leaves the
 * verdict to ParseRequestValue.
 */
#include "simulator/simu/itemtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "simulator/simvalue/simvalue.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only these exact upper-case spellings are mapped. The result may be a view of the caller's text
// and must not outlive it.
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
    // from_chars takes a leading minus but no plus, so "+5" would be refused without this.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.size() > 64) return false;
    std::string number(text);
    // "1,5" becomes "1.5". "1,234.5" becomes "1.234.5", where from_chars stops at the second point
    // and the check of end refuses the text.
    std::replace(number.begin(), number.end(), ',', '.');
    T result = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), result,
                                        std::chars_format::general);
    // The whole text must be used up, so "12 V" fails. The caller's value is written only after
    // every check has passed.
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(result))
        return false;
    *value = result;
    return true;
}

}  // namespace

bool StrToFloatAnySep(std::string_view text, double* value) {
    return ReadNumberAnySep(text, value);
}

bool StrToFloatAnySep(std::string_view text, float* value) {
    return ReadNumberAnySep(text, value);
}

std::string_view ItemValuePart(std::string_view line) {
    // The last match counts, so a name may itself hold "= ": "A= B = 5" gives "5".
    size_t at = line.rfind("= ");
    if (at == std::string_view::npos) return {};
    return line.substr(at + 2);
}

// True does not promise a number: "X = ON" passes, as does a line without a value. ItemValueNumber
// decides that.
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
    // What TSimu::SetItemValue sends for the text, read as the engine reads
    // the value of a request.
    std::string sent(text);
    TSlotKind kind = skFloat;
    switch (type) {
        case simu::ptBool: kind = skFlag; break;
        case simu::ptInt: kind = skInt; break;
        case simu::ptFloat: kind = skFloat; break;
        case simu::ptTime:
            kind = skTime;
            // "12:30" is checked as "1230", the form SetItemValue sends.
            std::erase(sent, ':');
            break;
        case simu::ptDate:
            kind = skDate;
            std::erase(sent, '/');
            break;
    }
    std::uint32_t word = 0;
    // Only the verdict counts; the converted word is dropped.
    return ParseRequestValue(sent, kind, &word);
}
