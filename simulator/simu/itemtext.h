// Number and value texts of the simulator window: numbers typed with either
// decimal separator, and the value part of a watch line.
#pragma once

#include <string>
#include <string_view>

#include "simulator/simu/partype.h"

// The number in text whether "." or "," is its decimal point, whatever the
// locale; blanks around it are allowed. false (value untouched) when text is
// no finite number: "nan" and "inf" are none.
bool StrToFloatAnySep(std::string_view text, double* value);
// The same read as a float, as the engine reads a FLOAT: false also for a
// number a float cannot hold (1e39, 1e-50).
bool StrToFloatAnySep(std::string_view text, float* value);

// The value part of a watch line: what follows its last "= " ("" when
// there is none).
std::string_view ItemValuePart(std::string_view line);

// Whether the value of a watch line can be plotted: it holds neither "/"
// (a date) nor ":" (a time).
bool IsNumericItemText(std::string_view line);

// The value of a watch line, "FALSE" as "0" and "TRUE" as "1".
std::string ExtractItemValue(std::string_view line);

// The number a watch value plots as: "FALSE" 0, "TRUE" 1, else the text as
// StrToFloatAnySep reads it. false when it is no number.
bool ItemValueNumber(std::string_view value, double* number);

// Whether text, as typed for a value of type, has the form the engine takes
// for it: BOOL 0, 1, TRUE or FALSE; INT a whole number of 32 bits; FLOAT a
// finite number a float holds; TIME hh:mm of a day; DATE dd/mm of a common
// year (the separators may be left out, as the engine receives them).
bool IsValueTextOfType(simu::TParType type, std::string_view text);
