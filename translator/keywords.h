#pragma once

#include <initializer_list>
#include <string_view>

#include "xml/textutils.h"

// Keywords of the library and the export are ASCII; upper-casing them byte
// by byte leaves every other byte as it is, so a foreign word stays foreign
// and is refused by the comparison that follows.
void UpperCaseInPlace(TOwnedString& text);

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> words);

// "NAME \"value\"" for refusal reasons; "NAME (missing)" without value.
std::string FieldText(const char* name, const TOwnedString& value);
