/*
 * Converts between 8-bit texts in the current code page and UTF-8 paths. TextToPath looks each
 * high byte up in the page's character table and encodes the result. The other direction runs
 * through WalkPath, which decodes one character at a time, finds its byte in a sorted reverse
 * table and lets a callback decide whether to go on. PathToText, ShownPath and
 * FirstForeignCharacter differ in what their callbacks do with a character that has no byte.
 */
#include "xml/pathname.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "xml/codepage.h"
#include "xml/codepagetables.h"

namespace {

const uint16_t* HighCharacters(int32_t codePage) {
    switch (codePage) {
        case 1250:
            return kHighCharacters1250;
        case 1252:
            return kHighCharacters1252;
        default:
            return kHighCharacters1251;
    }
}

// The upper half of a code page sorted by character, for the way back.
using TReverseTable = std::array<std::pair<uint16_t, uint8_t>, 128>;

TReverseTable MakeReverse(const uint16_t* high) {
    TReverseTable table{};
    for (size_t i = 0; i < 128; ++i) table[i] = {high[i], uint8_t(0x80 + i)};
    std::sort(table.begin(), table.end());
    return table;
}

const TReverseTable& Reverse(int32_t codePage) {
    // The three tables are built together on the first call and reused after that.
    static const TReverseTable t1250 = MakeReverse(kHighCharacters1250);
    static const TReverseTable t1251 = MakeReverse(kHighCharacters1251);
    static const TReverseTable t1252 = MakeReverse(kHighCharacters1252);
    switch (codePage) {
        case 1250:
            return t1250;
        case 1252:
            return t1252;
        default:
            return t1251;
    }
}

// The byte of the character in the code page; -1 when it has none.
int32_t ByteOf(uint32_t character, const TReverseTable& reverse) {
    if (character < 0x80) return int32_t(character);
    if (character > 0xFFFF) return -1;
    // Pairs sort by character, then byte; searching with byte 0 therefore lands on the first entry
    // for the character, if there is one.
    auto at = std::lower_bound(reverse.begin(), reverse.end(),
                               std::pair<uint16_t, uint8_t>(uint16_t(character), 0));
    return at != reverse.end() && at->first == character ? at->second : -1;
}

// Three bytes are enough because the tables hold 16-bit characters. U+0410 takes the middle
// branch: 0xC0 | 0x10 and 0x80 | 0x10 give D0 90.
void AppendUtf8(uint32_t character, std::string& out) {
    if (character < 0x80) {
        out += char(character);
    } else if (character < 0x800) {
        out += char(0xC0 | (character >> 6));
        out += char(0x80 | (character & 0x3F));
    } else {
        out += char(0xE0 | (character >> 12));
        out += char(0x80 | ((character >> 6) & 0x3F));
        out += char(0x80 | (character & 0x3F));
    }
}

// The character starting at text[at] and its length in bytes; length 0 for
// a byte that starts no well-formed character (overlong forms and
// surrogates included).
std::pair<uint32_t, size_t> DecodeUtf8(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size()) return {0, 0};
    // Keeps the lead byte's payload bits: 5, 4 or 3 for lengths 2, 3 and 4. For D0 90 that is
    // 0x10, and the loop makes it 0x410.
    uint32_t character = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
        character = (character << 6) | (byte(at + i) & 0x3F);
    }
    // Smallest character for each length, indexed by length; C0 80 decodes to 0, below 0x80, and
    // is refused as overlong.
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < least[length] || character > 0x10FFFF ||
        (character >= 0xD800 && character <= 0xDFFF))
        return {0, 0};
    return {character, length};
}

// Walks the path's characters: each is given to take with its byte in the
// code page (-1 when it has none, or is no UTF-8) and its bytes; stops when
// take says so.
template <class F>
void WalkPath(std::string_view path, F take) {
    const TReverseTable& reverse = Reverse(GetCodePage());
    for (size_t at = 0; at < path.size();) {
        auto [character, length] = DecodeUtf8(path, at);
        // Length 0 is tested first, since the character 0 that comes with it would otherwise pass
        // as a real zero byte.
        int32_t code = length == 0 ? -1 : ByteOf(character, reverse);
        // A malformed byte is handed over alone and the walk resumes at the next one; without this
        // step the loop would never advance.
        if (length == 0) length = 1;
        if (!take(code, path.substr(at, length))) return;
        at += length;
    }
}

}  // namespace

std::string TextToPath(std::string_view text) {
    const uint16_t* high = HighCharacters(GetCodePage());
    std::string path;
    path.reserve(text.size() * 2);
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        AppendUtf8(byte < 0x80 ? byte : high[byte - 0x80], path);
    }
    return path;
}

bool PathToText(std::string_view path, std::string& text) {
    std::string out;
    out.reserve(path.size());
    bool whole = true;
    WalkPath(path, [&](int32_t code, std::string_view) {
        if (code < 0) return whole = false;
        out += char(code);
        return true;
    });
    // text is assigned only after the whole path converted, so on failure the caller's value stays
    // as it was.
    if (whole) text = std::move(out);
    return whole;
}

// One '?' stands for each character without a byte and for each malformed byte, so the result
// cannot be turned back into the path.
std::string ShownPath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    WalkPath(path, [&](int32_t code, std::string_view) {
        out += code < 0 ? '?' : char(code);
        return true;
    });
    return out;
}

// Empty exactly when PathToText would succeed. For malformed input the result is the single
// offending byte, which is not valid UTF-8 by itself.
std::string FirstForeignCharacter(std::string_view path) {
    std::string foreign;
    WalkPath(path, [&](int32_t code, std::string_view bytes) {
        if (code >= 0) return true;
        foreign = bytes;
        return false;
    });
    return foreign;
}
