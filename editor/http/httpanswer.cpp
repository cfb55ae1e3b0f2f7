/*
 * Turns the bytes of an HTTP answer, arriving in pieces of whatever size, into a status, header
 * facts and body bytes handed to FSink. Feed loops over the piece by FState: line states gather
 * text in FLine through TakeLine and let LineDone choose the next state, while body states pass
 * bytes straight on. The header lines only record flags and a length; StartBody turns these into
 * the body's framing at the empty line. Close has to follow the last Feed, since a body without
 * announced length ends only with the connection.
 */
#include "editor/http/httpanswer.h"

#include <algorithm>
#include <cstring>

namespace {

// Bounds chunk sizes, leaving headroom so that one more hex digit cannot overflow 64 bits.
constexpr uint64_t MaxBodyLength = uint64_t(1) << 62;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// Calls take(token) for each item of a comma-separated header value.
template <class TTake>
void ForEachToken(std::string_view value, TTake take) {
    // Empty items are skipped, so "a,,b" yields a and b.
    while (!value.empty()) {
        auto comma = value.find(',');
        auto token = Trim(value.substr(0, comma));
        if (!token.empty()) take(token);
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// "HTTP/1.1 200 OK" gives 200 and a rest of " 200 OK", leading blank included. A line without a
// blank gives 0 and an empty rest.
int32_t ParseStatusCode(std::string_view line, std::string_view* rest) {
    auto blank = line.find(' ');
    if (rest) *rest = blank == std::string_view::npos ? std::string_view() : line.substr(blank);
    if (blank == std::string_view::npos) return 0;
    std::string_view text = line.substr(blank);
    std::size_t at = 0;
    while (at < text.size() && (IsBlank(text[at]) || text[at] == '\r' || text[at] == '\v' ||
                                text[at] == '\f' || text[at] == '\n'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int64_t value = 0;
    // A number too long for a status stays one no status equals.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min<int64_t>(value * 10 + (text[at] - '0'), 1000000000);
    return static_cast<int32_t>(negative ? -value : value);
}

// Moves data past what it took. False with tooLong unset means the piece ran out: its bytes are
// kept in FLine and the next call continues the line.
bool THttpAnswer::TakeLine(const char*& data, const char* end, std::size_t limit, bool& tooLong) {
    const char* feed = static_cast<const char*>(std::memchr(data, '\n', end - data));
    const char* stop = feed ? feed : end;
    // Checked before appending, so FLine never grows past the limit. The count includes a carriage
    // return but not the line feed.
    if (FLine.size() + (stop - data) > limit) {
        tooLong = true;
        return false;
    }
    FLine.append(data, stop);
    data = feed ? feed + 1 : end;
    if (!feed) return false;
    // A bare line feed ends a line as well as carriage return and line feed.
    if (!FLine.empty() && FLine.back() == '\r') FLine.pop_back();
    return true;
}

bool THttpAnswer::Feed(const char* data, std::size_t size) {
    const char* end = data + size;
    while (data < end) {
        switch (FState) {
            case TState::Done:
                // More than the framing announced: the length lied.
                return Fail();
            case TState::Broken:
                return false;
            case TState::BodyToClose:
                if (!FSink(data, end - data)) return Fail();
                data = end;
                break;
            case TState::Body:
            case TState::ChunkData: {
                auto n = static_cast<std::size_t>(
                    std::min<uint64_t>(FRemaining, static_cast<uint64_t>(end - data)));
                if (!FSink(data, n)) return Fail();
                data += n;
                FRemaining -= n;
                // Chunk data is followed by a line end of its own, which ChunkEnd consumes before
                // the next size line.
                if (FRemaining == 0) FState = FState == TState::Body ? TState::Done : TState::ChunkEnd;
                break;
            }
            default: {
                const bool head = FState == TState::StatusLine || FState == TState::InterimHead ||
                                  FState == TState::Head || FState == TState::Trailers;
                // Status line, interim heads, head and trailers share one budget. Chunk lines are
                // limited singly, because a long body may have very many.
                const std::size_t limit = head ? MaxHeadBytes - FHeadBytes : MaxChunkLine;
                bool tooLong = false;
                const std::size_t before = FLine.size();
                const char* from = data;
                if (!TakeLine(data, end, limit, tooLong)) {
                    if (tooLong) return Fail();
                    break;
                }
                // before covers the part of the line taken in earlier calls; the difference adds
                // this piece's part with its line feed.
                if (head) FHeadBytes += before + static_cast<std::size_t>(data - from);
                // The line feed can push the sum one past the maximum; without this check the
                // unsigned subtraction for the next limit would wrap.
                if (FHeadBytes > MaxHeadBytes) return Fail();
                const bool taken = LineDone(FLine);
                // LineDone works on a view into FLine, so clearing has to wait until it returns.
                FLine.clear();
                if (!taken) return Fail();
            }
        }
    }
    return FState != TState::Broken;
}

// The connection has ended. That completes a body read to the close; in any other unfinished state
// the answer was cut short.
bool THttpAnswer::Close() {
    if (FState == TState::BodyToClose) FState = TState::Done;
    if (FState == TState::Done) return true;
    FState = TState::Broken;
    return false;
}

bool THttpAnswer::LineDone(std::string_view line) {
    switch (FState) {
        case TState::StatusLine: {
            std::string_view rest;
            FStatus = ParseStatusCode(line, &rest);
            FStatusText.assign(rest);
            FState = FStatus == 100 ? TState::InterimHead : TState::Head;
            return true;
        }
        // Header lines after a status of 100 are dropped, so they cannot affect the framing of the
        // answer that follows.
        case TState::InterimHead:
            if (line.empty()) FState = TState::StatusLine;
            return true;
        case TState::Head:
            return line.empty() ? StartBody() : HeadLine(line);
        case TState::ChunkLine: {
            uint64_t size = 0;
            std::size_t at = 0;
            for (int digit; at < line.size() && (digit = HexDigit(line[at])) >= 0; ++at) {
                // A size of at most 2^58 times 16 plus 15 still fits. "1a;x=y" reads as 26, with
                // the extension ignored.
                if (size > (MaxBodyLength >> 4)) return false;
                size = size * 16 + static_cast<uint64_t>(digit);
            }
            if (at == 0) return false;
            while (at < line.size() && IsBlank(line[at])) ++at;
            if (at < line.size() && line[at] != ';') return false;
            FRemaining = size;
            FState = size == 0 ? TState::Trailers : TState::ChunkData;
            return true;
        }
        case TState::ChunkEnd:
            FState = TState::ChunkLine;
            return line.empty();
        case TState::Trailers:
            if (line.empty()) FState = TState::Done;
            return true;
        default:
            return false;
    }
}

bool THttpAnswer::HeadLine(std::string_view line) {
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return true;
    std::string_view name = line.substr(0, colon);
    std::string_view value = Trim(line.substr(colon + 1));
    if (SameWord(name, "Content-Length")) {
        // Eighteen digits stay below 10^18, so the sum below cannot overflow. Signs and lists such
        // as "5, 5" are refused.
        if (value.empty() || value.size() > 18 ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        uint64_t length = 0;
        for (char c : value) length = length * 10 + static_cast<uint64_t>(c - '0');
        // Two lengths that differ leave the body's end unknown.
        if (FHasLength && length != FLength) return false;
        FHasLength = true;
        FLength = length;
    } else if (SameWord(name, "Transfer-Encoding")) {
        ForEachToken(value, [this](std::string_view coding) {
            if (SameWord(coding, "identity")) return;
            // The last coding other than identity decides: "gzip, chunked" sets both FEncoded and
            // FChunked.
            FChunked = SameWord(coding, "chunked");
            if (!FChunked) FEncoded = true;
        });
    } else if (SameWord(name, "Content-Encoding")) {
        ForEachToken(value, [this](std::string_view coding) {
            if (!SameWord(coding, "identity")) FEncoded = true;
        });
    }
    return true;
}

bool THttpAnswer::StartBody() {
    FHeadDone = true;
    // These statuses carry no body whatever the headers say. After them chunked framing outranks a
    // length.
    if ((FStatus >= 100 && FStatus < 200) || FStatus == 204 || FStatus == 304) {
        FState = TState::Done;
    } else if (FChunked) {
        FState = TState::ChunkLine;
    } else if (FHasLength) {
        FRemaining = FLength;
        // A zero length must finish here, as no further byte would come to move Body on to Done
        // and Close would report failure.
        FState = FLength == 0 ? TState::Done : TState::Body;
    } else {
        FState = TState::BodyToClose;
    }
    return true;
}
