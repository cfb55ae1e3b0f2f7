/*
 * Turns bytes into the text dump that golden files hold, and hand-written fixture text into bytes.
 * The two are not inverses: a dump line starts with an offset of at least six digits, which the
 * parser refuses as a hex byte. Both go through their input once from front to back and keep no
 * state between calls.
 */
#include "tests/uniter/hexdump.h"

#include <cstdio>
#include <stdexcept>

std::string HexDump(std::string_view bytes) {
    std::string out;
    std::string_view previous;
    bool starred = false;
    char text[32];
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        auto line = bytes.substr(at, 16);
        // A short last line is never folded into the star. 64 equal bytes give the line at 000000,
        // one star for the other three lines, and the length 000040.
        if (at > 0 && line.size() == 16 && line == previous) {
            if (!starred) out += "*\n";
            starred = true;
            continue;
        }
        starred = false;
        previous = line;
        std::snprintf(text, sizeof text, "%06zx ", at);
        out += text;
        for (std::size_t k = 0; k < 16; ++k) {
            if (k < line.size()) {
                // Without the cast, a byte such as 0x80 would print as ffffff80 where char is
                // signed.
                std::snprintf(text, sizeof text, " %02x", static_cast<unsigned char>(line[k]));
                out += text;
            } else {
                // As wide as a printed byte, so the character column of a short last line stays
                // aligned.
                out += "   ";
            }
        }
        out += "  |";
        for (char c : line) out += (c >= 0x20 && c < 0x7f) ? c : '.';
        out += "|\n";
    }
    std::snprintf(text, sizeof text, "%06zx", bytes.size());
    out += text;
    out += "\n";
    return out;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string ParseHexFixture(std::string_view text) {
    std::string bytes;
    std::size_t at = 0;
    // The lambda captures by reference, so the message gives the offset reached when fail is
    // called.
    auto fail = [&](const std::string& why) {
        throw std::runtime_error("fixture: " + why + " at offset " + std::to_string(at));
    };
    while (at < text.size()) {
        char c = text[at];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++at;
        } else if (c == '#' || c == '|') {
            while (at < text.size() && text[at] != '\n') ++at;
        } else if (c == '"') {
            for (++at; at < text.size() && text[at] != '"'; ++at) {
                char t = text[at];
                // A backslash takes the next character with it, so \" adds a quote and does not
                // end the text.
                if (t == '\\' && at + 1 < text.size()) {
                    char e = text[++at];
                    t = e == 'r' ? '\r' : e == 'n' ? '\n' : e;
                }
                bytes += t;
            }
            if (at >= text.size()) fail("unclosed text");
            ++at;
        } else {
            if (at + 1 >= text.size() || HexValue(c) < 0 || HexValue(text[at + 1]) < 0) {
                fail("not a hex byte");
            }
            char byte = static_cast<char>(HexValue(c) * 16 + HexValue(text[at + 1]));
            at += 2;
            std::size_t count = 1;
            if (at < text.size() && text[at] == '*') {
                std::size_t digits = ++at;
                while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
                if (at == digits) fail("no count after *");
                count = std::stoul(std::string(text.substr(digits, at - digits)));
            }
            // A byte or its count must be followed by white space or the end of the text: 0A0B is
            // refused and has to be written 0A 0B.
            if (at < text.size() && text[at] != ' ' && text[at] != '\t' && text[at] != '\r' &&
                text[at] != '\n') {
                fail("not a hex byte");
            }
            bytes.append(count, byte);
        }
    }
    return bytes;
}
