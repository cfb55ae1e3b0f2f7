/*
 * Text helpers for keyword checks; IsOneOf compares exactly, so text in mixed case must be
 * upper-cased first.
 */
#include "translator/keywords.h"

#include <string>

void UpperCaseInPlace(TOwnedString& text) {
    // A null Data() ends the loop at once, so no buffer is needed.
    for (char* c = text.Data(); c && *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
}

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> words) {
    for (auto word : words)
        if (text == word) return true;
    return false;
}

std::string FieldText(const char* name, const TOwnedString& value) {
    if (!value.HasValue()) return std::string(name) + " (missing)";
    return std::string(name) + " \"" + std::string(value.View()) + "\"";
}
