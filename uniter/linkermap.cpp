#include "uniter/linkermap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr int kJudged = 9;  // characters that decide whether a line carries an address

// The value of every byte as a hexadecimal digit, -1 for the others.
constexpr auto kHexDigits = [] {
    std::array<int8_t, 256> digits{};
    for (int c = 0; c < 256; ++c) {
        digits[c] = c >= '0' && c <= '9'   ? static_cast<int8_t>(c - '0')
                    : c >= 'a' && c <= 'f' ? static_cast<int8_t>(c - 'a' + 10)
                    : c >= 'A' && c <= 'F' ? static_cast<int8_t>(c - 'A' + 10)
                                           : int8_t{-1};
    }
    return digits;
}();

// The address of a line's first nine characters, -1 when it carries none.
int32_t LineAddress(const char* head) {
    if (head[2] != 'X' || head[3] != ':' || head[8] != 'H') return -1;
    int32_t address = 0;
    for (int i = 4; i < 8; ++i) {
        const int digit = kHexDigits[static_cast<uint8_t>(head[i])];
        if (digit < 0) return -1;
        address = address * 16 + digit;
    }
    return address;
}

}  // namespace

int32_t ReadMapRamTop(std::istream& map) {
    constexpr std::size_t kChunk = 65536;
    int32_t top = 0;
    // The start of a line that runs on into the next chunk, up to kJudged
    // characters of it.
    char head[kJudged];
    int length = 0;
    // Maps run to many thousands of lines of which only the first nine
    // characters count: each line is found with memchr and judged where it
    // lies, without walking its characters.
    auto chunk = std::make_unique_for_overwrite<char[]>(kChunk);
    for (;;) {
        map.read(chunk.get(), static_cast<std::streamsize>(kChunk));
        const std::streamsize got = map.gcount();
        if (got <= 0) break;
        const char* at = chunk.get();
        const char* const end = at + got;
        while (at < end) {
            const auto* lineEnd =
                static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            const char* const stop = lineEnd != nullptr ? lineEnd : end;
            if (length == 0 && stop - at >= kJudged) {
                if (lineEnd == nullptr) {
                    std::memcpy(head, at, kJudged);
                    length = kJudged;
                    break;
                }
                top = std::max(top, LineAddress(at));
            } else {
                while (length < kJudged && at < stop) head[length++] = *at++;
                if (lineEnd == nullptr) break;
                if (length == kJudged) top = std::max(top, LineAddress(head));
            }
            length = 0;
            at = lineEnd + 1;
        }
    }
    if (length == kJudged) top = std::max(top, LineAddress(head));
    return top;
}
