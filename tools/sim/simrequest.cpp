#include "tools/sim/simrequest.h"

#include <charconv>
#include <cstring>

namespace {

enum TToken { tkCom, tkCnt, tkArg, tkDat, tkOther, tkEnd };

// Skips to the byte after the next "<<COM;"; false at the end.
bool SkipToCommand(TByteSource& in) {
    static const char kCom[] = "<<COM;";
    std::size_t matched = 0;
    for (;;) {
        int c = in.Next();
        if (c < 0) return false;
        if (c == kCom[matched]) {
            if (++matched == 6) return true;
        } else if (c == '<') {
            // After "<<" a third "<" keeps the last two as the token's start.
            matched = matched == 2 ? 2 : 1;
        } else {
            matched = 0;
        }
    }
}

// Reads a field up to the "<" that opens the next token, which is taken too.
// -1 at the end of the input, 0 for an overlong field, 1 otherwise.
int ReadField(TByteSource& in, std::string* field) {
    field->clear();
    for (;;) {
        int c = in.Next();
        if (c < 0) return -1;
        if (c == '<') return 1;
        if (field->size() == kRequestFieldLimit) return 0;
        field->push_back(static_cast<char>(c));
    }
}

// The token whose first "<" was just read. What does not make a token is
// handed back to the source, so that a "<<COM;" inside it is still found.
TToken ReadToken(TByteSource& in) {
    char text[5];
    for (int i = 0; i < 5; ++i) {
        int b = in.Next();
        if (b < 0) return tkEnd;
        text[i] = static_cast<char>(b);
        if ((i == 0 && text[0] != '<') || (i == 4 && text[4] != ';')) {
            in.PutBack(text, i + 1);
            return tkOther;
        }
    }
    if (std::memcmp(text + 1, "COM", 3) == 0) return tkCom;
    if (std::memcmp(text + 1, "CNT", 3) == 0) return tkCnt;
    if (std::memcmp(text + 1, "ARG", 3) == 0) return tkArg;
    if (std::memcmp(text + 1, "DAT", 3) == 0) return tkDat;
    return tkOther;
}

}  // namespace

TReadResult ReadRequest(TByteSource& in, TSimRequest* request) {
    if (!SkipToCommand(in)) return rrEnd;
    for (;;) {  // once per "<<COM;"
        request->Command.clear();
        request->Args.clear();
        int count = -1;
        int got = ReadField(in, &request->Command);
        if (got < 0) return rrEnd;
        if (got == 0) return rrMalformed;
        std::string field;
        bool restart = false;
        while (!restart) {
            TToken token = ReadToken(in);
            switch (token) {
                case tkEnd: return rrEnd;
                case tkOther: return rrMalformed;
                case tkCom: restart = true; break;
                case tkDat:
                    if (count >= 0 && static_cast<std::size_t>(count) != request->Args.size())
                        return rrMalformed;
                    return rrRequest;
                case tkCnt: {
                    if (count >= 0 || !request->Args.empty()) return rrMalformed;
                    got = ReadField(in, &field);
                    if (got < 0) return rrEnd;
                    const char* end = field.data() + field.size();
                    auto [at, error] = std::from_chars(field.data(), end, count);
                    if (got == 0 || field.empty() || error != std::errc() || at != end ||
                        count < 0 || count > kRequestArgLimit)
                        return rrMalformed;
                    break;
                }
                case tkArg:
                    // The count comes first and bounds what is kept.
                    if (count < 0 || request->Args.size() >= static_cast<std::size_t>(count))
                        return rrMalformed;
                    got = ReadField(in, &field);
                    if (got < 0) return rrEnd;
                    if (got == 0) return rrMalformed;
                    request->Args.push_back(field);
                    break;
            }
        }
    }
}
