// The machine's ANSI code page: 8-bit texts stay in it, and case-blind
// comparisons upper-case by its table. Code pages 1250, 1251 and 1252 are
// known; the environment variable TOVALIK_CODEPAGE chooses one (default 1251).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int32_t kDefaultCodePage = 1251;

// The current code page; on first use taken from TOVALIK_CODEPAGE, or the
// default when that is unset or names a code page without tables.
int32_t GetCodePage();
// The code page a TOVALIK_CODEPAGE value names; the default for nullptr, an
// empty text, or a code page without tables.
int32_t CodePageFromSetting(const char* value);
// false (and no change) for a code page without tables.
bool SetCodePage(int32_t codePage);
bool IsKnownCodePage(int32_t codePage);
// 256 upper-case bytes of the code page; nullptr for an unknown one.
const unsigned char* UpperCaseTable(int32_t codePage);

// Upper-casing by the current code page.
unsigned char UpperChar(unsigned char c);
void UpperCase(char* text);
std::string UpperCopy(std::string_view text);
