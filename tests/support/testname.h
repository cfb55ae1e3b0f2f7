// Names of the rows of parameterised tests: what the row is, the same in
// every run, never the bytes of its value.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// A row's label as a test name: letters and digits stay, every other
// character becomes an underscore; no label is "empty".
inline std::string TestName(std::string_view label) {
    std::string name(label);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name.empty() ? "empty" : name;
}

// A label whose punctuation tells rows apart ("2.5" and "2,5", " 10" and
// "10") as a test name: those marks are spelled out, "2_dot_5".
inline std::string SpelledName(std::string_view label) {
    static const std::pair<char, const char*> kSpelled[] = {
        {' ', "space"}, {'.', "dot"},   {',', "comma"}, {'-', "minus"},     {'+', "plus"},
        {':', "colon"}, {'/', "slash"}, {'=', "is"},    {'\\', "backslash"}};
    std::string name;
    for (char c : label) {
        const auto spelled = std::find_if(std::begin(kSpelled), std::end(kSpelled),
                                          [c](const auto& mark) { return mark.first == c; });
        if (spelled == std::end(kSpelled)) {
            name += c;
            continue;
        }
        if (!name.empty() && name.back() != '_') name += '_';
        name += spelled->second;
        name += '_';
    }
    if (name.ends_with('_')) name.pop_back();
    return TestName(name);
}

// A part of a row's name: text as it stands, a number as it prints with
// "minus" for its sign and "p" for its decimal point (-0.25 is minus0p25).
inline std::string NamePart(std::string_view text) {
    return std::string(text);
}
template <class TNumber>
requires std::is_arithmetic_v<TNumber> std::string NamePart(TNumber number) {
    std::ostringstream out;
    out << +number;
    std::string text = out.str();
    if (text.starts_with('-')) text.replace(0, 1, "minus");
    std::replace(text.begin(), text.end(), '.', 'p');
    return text;
}

// A row's name from its parts, written one after another:
// RowName("x", -0.5f, "_limit", 2) is "xminus0p5_limit2".
template <class... TParts>
std::string RowName(const TParts&... parts) {
    std::string name;
    ((name += NamePart(parts)), ...);
    return TestName(name);
}

// The name generator of a table whose rows carry their label in Field:
//   INSTANTIATE_TEST_SUITE_P(Cases, ATest, testing::ValuesIn(kRows), NameFrom<&TRow::Name>);
template <auto Field>
inline constexpr auto NameFrom = [](const auto& info) { return TestName(info.param.*Field); };
