/*
 * Splits description text into tokens and combines them into the values of records. ReadWord,
 * ReadQuotedString and ReadNumberText do the scanning, and the value readers add the closing
 * delimiter and a check of the content. All of them advance the one position held by the TMembuf
 * and do not restore it on failure, so a failed read cannot simply be tried again as another kind
 * of value.
 */
#include "model/lexer.h"

#include "model/valuetext.h"
#include "xml/i18n.h"

bool IsBlankChar(char c) {
    // NUL counts as a blank, so zero bytes between tokens are skipped like spaces.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0';
}

bool IsDelimiterChar(char c) {
    switch (c) {
        case '.': case '{': case '}': case ';': case '=': case '"': case ':': case ',':
            return true;
        default:
            return false;
    }
}

std::string UpperCaseAscii(std::string_view text) {
    std::string upper(text);
    // Only a to z change. Other bytes stay as they are, so non-ASCII letters in a keyword must
    // match exactly.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

char DecodeEscapeChar(char c) {
    switch (c) {
        case 'a': return '\a';
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'v': return '\v';
        case '0': return '\0';
        // Any other character stands for itself. EscapeWord relies on this when it puts a
        // backslash before a raw blank or delimiter.
        default: return c;
    }
}

bool SkipBlanks(TMembuf& buf) {
    while (!buf.AtEnd()) {
        if (!IsBlankChar(buf.Peek())) return true;
        buf.NextChar();
    }
    return false;
}

bool IsAtTextEnd(TMembuf& buf) {
    return !SkipBlanks(buf);
}

bool ExpectChar(TMembuf& buf, char c) {
    if (!SkipBlanks(buf)) return false;
    // The character is consumed even when it does not match.
    return buf.NextChar() == c;
}

namespace {

// Appends one decoded character unless a decoded NUL has ended the text;
// false once the token is too long.
bool Keep(std::string& text, bool& ended, size_t& length, char c) {
    // Counts decoded characters, including those dropped after a NUL: an escape pair counts once,
    // 255 characters pass and the 256th fails.
    if (++length > kMaxTokenLength) return false;
    if (c == '\0') ended = true;
    if (!ended) text += c;
    return true;
}

}  // namespace

bool ReadWord(TMembuf& buf, std::string& word) {
    if (!SkipBlanks(buf)) return false;
    char first = buf.Peek();
    // Refusing a delimiter here makes a missing word an error. The text can still come out empty
    // when the word starts with an escaped NUL.
    if (IsDelimiterChar(first) && first != '.') return false;
    std::string text;
    bool ended = false;
    size_t length = 0;
    if (first == '.') {
        buf.NextChar();
        Keep(text, ended, length, '.');
    }
    while (!buf.AtEnd()) {
        char c = buf.Peek();
        if (IsBlankChar(c) || IsDelimiterChar(c)) break;
        buf.NextChar();
        if (c == '\\') {
            // A backslash as the last byte escapes nothing.
            if (buf.AtEnd()) break;
            // The escaped character is taken before the blank and delimiter test sees it, so a\=b
            // is read as the single word a=b.
            c = DecodeEscapeChar(buf.NextChar());
        }
        if (!Keep(text, ended, length, c)) return false;
    }
    word = std::move(text);
    return true;
}

bool ReadQuotedString(TMembuf& buf, std::string& text) {
    if (!ExpectChar(buf, '"')) return false;
    std::string value;
    bool ended = false;
    size_t length = 0;
    for (;;) {
        // Text that ends before the closing quote fails, and the caller's string is left
        // unchanged.
        if (buf.AtEnd()) return false;
        char c = buf.NextChar();
        if (c == '"') break;
        if (c == '\\') {
            if (buf.AtEnd()) return false;
            c = DecodeEscapeChar(buf.NextChar());
        }
        if (!Keep(value, ended, length, c)) return false;
    }
    text = std::move(value);
    return true;
}

bool ReadNumberText(TMembuf& buf, std::string& text) {
    if (!SkipBlanks(buf)) return false;
    std::string number;
    if (buf.Peek() == '-') {
        buf.NextChar();
        number = "-";
    }
    std::string word;
    // ReadWord skips blanks too, so "- 5" gives -5.
    if (!ReadWord(buf, word)) return false;
    number += word;
    if (buf.Peek() == '.' && !buf.AtEnd()) {
        buf.NextChar();
        // In "12.5" the point joins 12 and 5. In "12. " the point and the blank are taken and the
        // text is 12, while "12.;" fails because no word follows.
        if (IsBlankChar(buf.Peek())) {
            buf.NextChar();
        } else {
            number += '.';
            if (!ReadWord(buf, word)) return false;
            number += word;
        }
    }
    // Each part was limited on its own, so the joined text needs its own check.
    if (number.size() > kMaxTokenLength) return false;
    text = std::move(number);
    return true;
}

// The inverse of ReadWord's decoding: A.B becomes A\.B, which reads back as one word instead of
// stopping at the point.
std::string EscapeWord(std::string_view name) {
    std::string escaped;
    escaped.reserve(name.size() + 2);
    for (char c : name) {
        if (c == '\0') break;
        if (IsBlankChar(c) || IsDelimiterChar(c) || c == '\\' || c == '\'' || c == '?' ||
            c == '\a' || c == '\b' || c == '\f' || c == '\v')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

bool ReadKey(TMembuf& buf, std::string& key) {
    std::string word;
    if (!ReadWord(buf, word) || !ExpectChar(buf, '=')) return false;
    key = UpperCaseAscii(word);
    return true;
}

bool ReadTextValue(TMembuf& buf, std::string& text) {
    // The string is stored before the semicolon is checked, so text may have changed even when
    // false is returned.
    return ReadQuotedString(buf, text) && ExpectChar(buf, ';');
}

bool ReadWordValue(TMembuf& buf, std::string& word) {
    std::string value;
    if (!ReadWord(buf, value) || !ExpectChar(buf, ';')) return false;
    // Upper-casing lets true match TRUE. The result is stored only once the semicolon has been
    // found.
    word = UpperCaseAscii(value);
    return true;
}

bool ReadFlagValue(TMembuf& buf, bool& flag) {
    std::string word;
    return ReadWordValue(buf, word) && ParseBoolWord(word.c_str(), flag);
}

bool ReadEitherValue(TMembuf& buf, const char* first, const char* second, bool& isSecond) {
    std::string word;
    if (!ReadWordValue(buf, word)) return false;
    if (word == Keyword(first)) {
        isSecond = false;
    } else if (word == Keyword(second)) {
        isSecond = true;
    } else {
        return false;
    }
    return true;
}

bool ReadCountValue(TMembuf& buf, int32_t& count) {
    std::string text;
    // ReadNumberText can succeed with an empty text, which would otherwise pass the digit loop as
    // 0.
    if (!ReadNumberText(buf, text) || text.empty() || !ExpectChar(buf, ';')) return false;
    int64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
        // Testing after each digit keeps the 64-bit number from overflowing on long input:
        // 2147483647 passes and 2147483648 fails at its last digit. A sign or a point fails the
        // digit test above.
        if (number > INT32_MAX) return false;
    }
    count = static_cast<int32_t>(number);
    return true;
}

bool SkipUnknownValue(TMembuf& buf) {
    std::string ignored;
    // An unknown key is passed over only with a quoted value: NEW = "x"; is skipped, while NEW =
    // TRUE; ends the read with false.
    return ReadTextValue(buf, ignored);
}

bool ReadBlockName(TMembuf& buf, std::string& name) {
    std::string word;
    if (!ReadWord(buf, word) || !ExpectChar(buf, '{')) return false;
    name = std::move(word);
    return true;
}

std::string Keyword(const char* english) {
    // Keys are upper-cased before they are compared but this result is not, so a translation with
    // lower-case ASCII letters would match no key.
    return I18N.Translate(english);
}

std::string Keyword(const char* first, const char* second) {
    // Joined without a separator: untranslated UNDER and LEVEL give UNDERLEVEL.
    return I18N.Translate(first) + I18N.Translate(second);
}
