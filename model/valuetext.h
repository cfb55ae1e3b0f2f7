// Parameter values as texts and back, the escaping and the key and element
// lines of the descriptions and exports. Upper-case words (TRUE, FALSE, the
// type names) pass through the translation table wherever they are written
// or compared; the lower-case export words do not.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "model/partype.h"

// The decimal separator of every float the model formats. A process-wide
// setting of the model's own (never the C locale); it starts as ",", as the
// editor holds it once start-up has read the library.
char GetDecimalSeparator();
void SetDecimalSeparator(char separator);

// 0 to 5 for the translation of a type name (exact comparison); -1 else.
int32_t ParseTypeName(std::string_view text);
// The translation of the type's name; that of "" for any other number.
std::string GetTypeName(int32_t type);
// "bool" .. "string"; "" for any other number.
const char* GetParTypeXmlName(int32_t type);
// "input", "output"; "" for any other number.
const char* GetIODirectionXmlName(int32_t direction);

// false (flag untouched) unless the text is the translation of TRUE or FALSE,
// compared exactly.
bool ParseBoolText(std::string_view text, bool& flag);
// The same test over a C text, as the descriptor readers hold their words.
bool ParseBoolWord(const char* text, bool& flag);
// The translation of TRUE or FALSE.
std::string GetBoolText(bool flag);

// A sign and decimal digits within 32 bits, nothing else; false (value
// untouched) otherwise.
bool ParseIntText(std::string_view text, int32_t& value);
// The whole text: a sign, digits with "." or "," before the fraction, an
// exponent; no blanks, infinities, NaNs or hexadecimal. false (value
// untouched) for anything else or a number beyond the float range. Sets the
// decimal separator to "," on every call, as the editor always did.
bool ParseFloatText(std::string_view text, float& value);
// General format with the given number of significant digits and the
// decimal separator in force: fixed from 1E-5 up to 10^digits, otherwise
// scientific as "1,5E20" or "1E-7".
std::string FormatFloatText(double value, int digits);

// "hh:mm" or "h:mm" with ":", "dd.mm" or "d.mm" with "." (day first, February
// of 29 days); characters behind the fifth are not looked at. The digits
// become a BCD word: first number in bits 8-15, second in bits 0-7. false
// (word untouched) for any other text or an invalid time or date.
bool ParseTimeOrDate(std::string_view text, char separator, int32_t& word);
// The two BCD bytes of a time or date word, upper first, each nibble as one
// hexadecimal digit (a stray nibble above 9 stays one character); separator
// '\0' joins the four digits.
std::string FormatBcdPair(int32_t word, char separator);
// A TIME or DATE word made valid before it is exported: an impossible time
// becomes 0, an impossible date 1 January (0x0101). Month bytes 0x0A to 0x0F
// pass unchanged. Words of other types are returned as they are.
int32_t NormaliseTimeOrDate(TParType type, int32_t word);

// Today's local date as "ddmmyy", the stamp of the exports; the build clock
// decides what today is (SOURCE_DATE_EPOCH when set).
std::string GetDateStamp();

// The value word a text gives by type: BOOL upper-cased first, then the
// parsers above; a STRING text always suits and leaves the word alone.
// false (word untouched) when the text does not suit the type.
bool ParseValueText(TParType type, std::string_view text, int32_t& word);

// Every character a digit, or "-" at the start unless noMinus; true for "".
bool IsIntegerText(std::string_view text, bool noMinus);

// A text value of a description with BEL, BS, FF, LF, CR, TAB, VT, "\", "'",
// the double quote and "?" each preceded by a backslash.
std::string EscapeCString(std::string_view text);
// "&", "<" and ">" as entities; nothing else changes.
std::string EscapeXmlText(std::string_view text);
// key = "value"; (quotes only when quoted) and a line break.
void WriteKeyValue(std::string_view key, std::string_view value, std::ostream& out, bool quoted);
// key = number; and a line break.
void WriteNumberKey(std::string_view key, int64_t number, std::ostream& out);
// A line break and <name>value</name>; nothing for an empty value.
void WriteXmlElement(std::string_view name, std::string_view value, std::ostream& out);
void WriteTabs(std::ostream& out, int32_t count);
