// The lexer of block and folder descriptions: words, quoted strings and
// numbers over a text held by a TMembuf, and the key = value; records built
// from them. Keywords are English upper-case words passed through the
// translation table on every read and write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/membuf.h"

// Longer words, strings and numbers fail the read.
constexpr size_t kMaxTokenLength = 255;

// Space, TAB, LF, CR and NUL.
bool IsBlankChar(char c);
// . { } ; = " : ,
bool IsDelimiterChar(char c);
std::string UpperCaseAscii(std::string_view text);
// The character a backslash followed by c stands for.
char DecodeEscapeChar(char c);

// false when only blanks remain; else true on the next non-blank.
bool SkipBlanks(TMembuf& buf);
// true when only blanks remain; else false on the next non-blank.
bool IsAtTextEnd(TMembuf& buf);
// Skips blanks and takes one character: whether it is c (false at the end).
bool ExpectChar(TMembuf& buf, char c);
// A run up to the next unescaped blank or delimiter (which stays); only "."
// may begin it. Escapes are decoded; a decoded NUL ends the kept text.
bool ReadWord(TMembuf& buf, std::string& word);
// Between double quotes, escapes decoded left to right, so the string ends
// at the first quote that is not itself escaped.
bool ReadQuotedString(TMembuf& buf, std::string& text);
// An optional "-", a word, and a "." with a second word unless a blank
// follows the point. The text is checked by its readers.
bool ReadNumberText(TMembuf& buf, std::string& text);

// A name written as a word: every blank, delimiter and backslash, and what
// the descriptions' escaping covers, preceded by a backslash. A NUL cannot
// be written and ends the name.
std::string EscapeWord(std::string_view name);

// The parts of records.

// A key word, upper-cased, and its "=".
bool ReadKey(TMembuf& buf, std::string& key);
// A quoted string and ";".
bool ReadTextValue(TMembuf& buf, std::string& text);
// A word, upper-cased, and ";".
bool ReadWordValue(TMembuf& buf, std::string& word);
// The translated TRUE or FALSE and ";".
bool ReadFlagValue(TMembuf& buf, bool& flag);
// A word that is the translation of first (second false) or of second
// (second true), and ";".
bool ReadEitherValue(TMembuf& buf, const char* first, const char* second, bool& isSecond);
// Decimal digits only, within 31 bits, and ";".
bool ReadCountValue(TMembuf& buf, int32_t& count);
// The value of a key no table knows: it must be a quoted string.
bool SkipUnknownValue(TMembuf& buf);
// A word naming a block and its "{"; the word is kept as read.
bool ReadBlockName(TMembuf& buf, std::string& name);
// The records of a block up to and including its "}": each key is handed
// to readValue, whose false ends the block with false, as does the end of
// the text.
template <class F>
bool ReadBlockRecords(TMembuf& buf, F readValue) {
    for (;;) {
        if (!SkipBlanks(buf)) return false;
        if (buf.Peek() == '}') {
            buf.NextChar();
            return true;
        }
        std::string key;
        if (!ReadKey(buf, key) || !readValue(key)) return false;
    }
}
// The records of a whole description, to the end of the text.
template <class F>
bool ReadTopRecords(TMembuf& buf, F readValue) {
    while (!IsAtTextEnd(buf)) {
        std::string key;
        if (!ReadKey(buf, key) || !readValue(key)) return false;
    }
    return true;
}

// The translation of an English keyword, as the files carry it.
std::string Keyword(const char* english);
// Two translated words joined, such as UNDER and LEVEL.
std::string Keyword(const char* first, const char* second);
