// Value texts of the engine: what a parameter value in the export or a
// request may look like, and how the cycle document writes one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "simulator/simvalue/slotkind.h"

// The slot word of text in kind (a table element is a float): floats with
// "." or "," as decimal separator, integers in decimal, times and dates as
// four BCD digits, flags as 1, 0, TRUE or FALSE in any case. false (word
// untouched) when the text does not fit the kind.
bool ParseSlotValue(std::string_view text, TSlotKind kind, std::uint32_t* word);

// The slot word of a value a request sets. Unlike the export's values, a
// number must be finite, since a nan or an infinity fed to a block spreads
// through every block after it and stays in their states, and a time or a
// date must be one the clock can show, in one to four digits as
// ParseTimeOfDay and ParseDate take them. false (word untouched) otherwise.
bool ParseRequestValue(std::string_view text, TSlotKind kind, std::uint32_t* word);

// A time of day hhmm up to 23:59, or a date ddmm of a common year, in one
// to four digits right-aligned (930 is 09:30), as requests take them; false
// for anything else.
bool ParseTimeOfDay(std::string_view text, int* hour, int* minute);
bool ParseDate(std::string_view text, int* day, int* month);
// Whether the numbers name a minute of a day, and a day of a common year.
bool IsTimeOfDay(int hour, int minute);
bool IsDateOfCommonYear(int day, int month);
// The days of month 1 to 12 in a common year.
int DaysInMonth(int month);

// Appends the document form of word: flag 1 or 0 (first byte only), integer
// %d, float as the shortest text that reads back as the same float (as %g
// writes it otherwise), time and date as four digits, all in the C locale.
void AppendSlotValue(std::uint32_t word, TSlotKind kind, std::string& out);

// The BCD word of two numbers below 100: 12 and 30 give 0x1230.
std::uint32_t BcdWord(int high, int low);
// Reads "hhmm"-like texts of one to four decimal digits, right-aligned (930
// is 09:30), into their two halves; false for anything else.
bool SplitFourDigits(std::string_view text, int* high, int* low);

// Appends text with "&", "<" and ">" written as entities.
void AppendEscaped(std::string_view text, std::string& out);
