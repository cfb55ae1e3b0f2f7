#include "uniter/linkermap.h"

#include <algorithm>

namespace {

constexpr int kJudged = 9;  // characters that decide whether a line carries an address

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The address of a line's first nine characters, -1 when it carries none.
int32_t LineAddress(const char (&head)[kJudged]) {
    if (head[2] != 'X' || head[3] != ':' || head[8] != 'H') return -1;
    int32_t address = 0;
    for (int i = 4; i < 8; ++i) {
        int digit = HexDigit(head[i]);
        if (digit < 0) return -1;
        address = address * 16 + digit;
    }
    return address;
}

}  // namespace

int32_t ReadMapRamTop(std::istream& map) {
    int32_t top = 0;
    char head[kJudged];
    int length = 0;  // characters of the current line seen, up to kJudged
    char chunk[8192];
    for (;;) {
        map.read(chunk, sizeof chunk);
        std::streamsize got = map.gcount();
        if (got <= 0) break;
        for (std::streamsize i = 0; i < got; ++i) {
            char c = chunk[i];
            if (c == '\n') {
                if (length == kJudged) top = std::max(top, LineAddress(head));
                length = 0;
            } else if (length < kJudged) {
                head[length++] = c;
            }
        }
    }
    if (length == kJudged) top = std::max(top, LineAddress(head));
    return top;
}
