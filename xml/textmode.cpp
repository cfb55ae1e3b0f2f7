/*
 * Translates line ends between a stream and the buffer beneath it. Writing passes straight through
 * to the target, while reading collects converted characters in a small buffer.
 */
#include "xml/textmode.h"

#include <cstring>

TTextModeOutBuf::int_type TTextModeOutBuf::overflow(int_type c) {
    // An end-of-file argument carries no character, so success is reported with nothing written.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

// The result counts source characters, not stored bytes: "a\nb" stores four bytes and returns 3.
std::streamsize TTextModeOutBuf::xsputn(const char* s, std::streamsize n) {
    if (!FTarget) return 0;
    std::streamsize done = 0;
    while (done < n) {
        const void* lf = std::memchr(s + done, '\n', static_cast<size_t>(n - done));
        std::streamsize run = lf ? static_cast<const char*>(lf) - (s + done) : n - done;
        // Stopping here leaves the unfinished run out of the count, so the caller sees a short
        // write.
        if (run > 0 && FTarget->sputn(s + done, run) != run) return done;
        done += run;
        if (!lf) break;
        if (FTarget->sputn("\r\n", 2) != 2) return done;
        ++done;
    }
    return done;
}

int TTextModeOutBuf::sync() {
    return FTarget ? FTarget->pubsync() : -1;
}

TTextModeInBuf::int_type TTextModeInBuf::underflow() {
    if (!FSource) return traits_type::eof();
    size_t filled = 0;
    // Only the first character may wait for input; the rest is what the
    // source already holds.
    for (;;) {
        int_type c = FSource->sbumpc();
        if (traits_type::eq_int_type(c, traits_type::eof())) break;
        char ch = traits_type::to_char_type(c);
        // The CR is dropped only when LF comes next; the following round then takes the LF, so
        // "a\r\nb" reads as "a\nb".
        if (ch == '\r' &&
            traits_type::eq_int_type(FSource->sgetc(), traits_type::to_int_type('\n')))
            continue;
        FBuffer[filled++] = ch;
        if (filled == sizeof FBuffer || FSource->in_avail() <= 0) break;
    }
    // An empty buffer can only mean that the source has ended.
    if (filled == 0) return traits_type::eof();
    setg(FBuffer, FBuffer, FBuffer + filled);
    return traits_type::to_int_type(FBuffer[0]);
}
