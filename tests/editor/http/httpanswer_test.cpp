// The compile server's answer as the client reads it, fed whole, split at
// every point and byte by byte, since the network may cut it anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "editor/http/httpanswer.h"

namespace {

// One answer and what the reader must make of it. Status, Text, Encoded and Body are compared only
// when Whole is true, so the broken rows fill them with 0, "" and false, and those values say
// nothing about the reader.
struct TAnswerCase {
    const char* Name;
    std::string Bytes;
    // Compared with Feed and Close taken together, so a broken row does not say which of the two
    // has to refuse it.
    bool Whole;            // the answer is good once the server closed
    int32_t Status;
    const char* Text;      // the status line from its first blank
    // True for the rows with gzip in Content-Encoding or Transfer-Encoding, false for identity or
    // chunked alone. The body is still expected as it came, "abc", not unpacked.
    bool Encoded;
    std::string Body;      // as handed on, when whole
};

// GoogleTest finds this by argument type and prints the row's name in its messages instead of
// dumping the object's bytes.
void PrintTo(const TAnswerCase& row, std::ostream* out) { *out << row.Name; }

// What one reading came to. Once a piece is refused, Closed stays false and Body stays empty, even
// if the sink had already taken some bytes.
struct TRead {
    bool Fed = true;
    bool Closed = false;
    std::string Body;
};

// Feeds the pieces one after another, then closes.
template <class TPieces>
TRead Read(THttpAnswer& answer, std::string& body, const TPieces& pieces) {
    TRead read;
    for (const auto& piece : pieces) {
        // The first refusal ends the reading: later pieces are not fed and Close is not called.
        if (!answer.Feed(piece.data(), piece.size())) {
            read.Fed = false;
            return read;
        }
    }
    read.Closed = answer.Close();
    // Here body is the string the answer's sink appends to, so it is copied only after Close, when
    // everything handed on is in it.
    read.Body = body;
    return read;
}

class AnswerTest : public testing::TestWithParam<TAnswerCase> {
  protected:
    // Each call builds its own answer and body, so nothing carries over from one way of cutting to
    // the next.
    void Expect(const std::vector<std::string>& pieces, const std::string& how) {
        const TAnswerCase& row = GetParam();
        std::string body;
        // The sink holds body by reference, so body is declared first and outlives the answer. It
        // appends by size because the bytes may contain zeros.
        THttpAnswer answer([&](const char* data, std::size_t size) {
            body.append(data, size);
            return true;
        });
        TRead read = Read(answer, body, pieces);
        SCOPED_TRACE(how);
        EXPECT_EQ(read.Fed && read.Closed, row.Whole);
        if (!row.Whole) return;
        EXPECT_EQ(answer.Status(), row.Status);
        EXPECT_EQ(answer.StatusText(), row.Text);
        EXPECT_EQ(answer.Encoded(), row.Encoded);
        EXPECT_EQ(read.Body, row.Body);
    }
};

TEST_P(AnswerTest, ReadsTheSameHoweverTheBytesArrive) {
    const std::string& bytes = GetParam().Bytes;
    Expect({bytes}, "whole");
    // Every cut of a short answer; a long one at a few hundred places.
    const std::size_t step = std::max<std::size_t>(1, bytes.size() / 300);
    // Below 600 bytes the step is 1; 6000 bytes give a step of 20 and cuts at 1, 21, 41 and so on.
    // Both pieces always hold at least one byte.
    for (std::size_t cut = 1; cut < bytes.size(); cut += step)
        Expect({bytes.substr(0, cut), bytes.substr(cut)}, "cut at " + std::to_string(cut));
    // For the empty row this list stays empty, so Feed is never called and Close alone must refuse
    // the answer.
    std::vector<std::string> single;
    for (char c : bytes) single.emplace_back(1, c);
    Expect(single, "byte by byte");
}

// The length is given because the text holds zero bytes: without it the string would end after
// three bytes instead of ten.
const std::string Stream("\x02\x03\x05\x00\x00hello", 10);

// Chunk sizes are hexadecimal. In Chunked, 4 takes the first four bytes of Stream and 10 means
// sixteen: the other six and a whole second Stream. Its Content-Length of 3 must not count beside
// chunked. ChunkPromisesMore asks for 26 bytes where 17 follow; ChunkWithoutLineEnd asks for 9, so
// the tenth byte stands where the line end is due. Row names become test names, so they must be
// unique and hold no blanks or dashes.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTest,
    testing::Values(
        TAnswerCase{"Length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n" + Stream, true, 200,
                    " 200 OK", false, Stream},
        TAnswerCase{"BareLineFeeds", "HTTP/1.1 200 OK\nContent-Length: 10\n\n" + Stream, true,
                    200, " 200 OK", false, Stream},
        TAnswerCase{"Interim100",
                    "HTTP/1.1 100 Continue\r\nX: y\r\n\r\nHTTP/1.1 200 OK\r\n"
                    "content-length:10\r\n\r\n" + Stream,
                    true, 200, " 200 OK", false, Stream},
        TAnswerCase{"ToTheClose", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\n" + Stream, true, 200,
                    " 200 OK", false, Stream},
        TAnswerCase{"Chunked",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n"
                    "4;name=value\r\n" + Stream.substr(0, 4) + "\r\n10 \r\n" + Stream.substr(4) +
                    Stream + "\r\n0\r\nTrailer: t\r\n\r\n",
                    true, 200, " 200 OK", false, Stream + Stream},
        TAnswerCase{"ChunkedBareLineFeeds",
                    "HTTP/1.1 200 OK\nTransfer-Encoding: Chunked\n\na\n" + Stream + "\n0\n\n",
                    true, 200, " 200 OK", false, Stream},
        TAnswerCase{"NotFound",
                    "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nnone!", true, 404,
                    " 404 Not Found", false, "none!"},
        TAnswerCase{"NoBlank", "HTTP/1.1\r\n\r\n", true, 0, "", false, ""},
        TAnswerCase{"NoContentBeforeClose", "HTTP/1.1 204 No Content\r\n\r\n", true, 204,
                    " 204 No Content", false, ""},
        TAnswerCase{"Gzip",
                    "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc",
                    true, 200, " 200 OK", true, "abc"},
        TAnswerCase{"GzipChunks",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
                    true, 200, " 200 OK", true, "abc"},
        TAnswerCase{"IdentityCoding",
                    "HTTP/1.1 200 OK\r\nContent-Encoding: identity\r\nContent-Length: 3\r\n\r\nabc",
                    true, 200, " 200 OK", false, "abc"},
        // Broken answers.
        TAnswerCase{"Empty", "", false, 0, "", false, ""},
        TAnswerCase{"HeadCut", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n", false, 0, "", false, ""},
        TAnswerCase{"OnlyInterim", "HTTP/1.1 100 Continue\r\n\r\n", false, 0, "", false, ""},
        TAnswerCase{"BodyShort", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n" + Stream, false,
                    0, "", false, ""},
        TAnswerCase{"BodyLong", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n" + Stream, false, 0,
                    "", false, ""},
        TAnswerCase{"TwoLengths",
                    "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nContent-Length: 9\r\n\r\n" + Stream,
                    false, 0, "", false, ""},
        TAnswerCase{"LengthNotANumber", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, 0,
                    "", false, ""},
        TAnswerCase{"ChunkPromisesMore",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a\r\n" + Stream +
                    "\r\n0\r\n\r\n",
                    false, 0, "", false, ""},
        TAnswerCase{"ChunkWithoutLineEnd",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n" + Stream +
                    "\r\n0\r\n\r\n",
                    false, 0, "", false, ""},
        TAnswerCase{"ChunkSizeNotHex",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, 0, "",
                    false, ""},
        TAnswerCase{"ChunkSizeHuge",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                    "fffffffffffffffffff\r\n",
                    false, 0, "", false, ""},
        TAnswerCase{"NoLastChunk",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", false, 0,
                    "", false, ""},
        TAnswerCase{"HeadTooLong",
                    "HTTP/1.1 200 OK\r\nX: " + std::string(THttpAnswer::MaxHeadBytes, 'x') +
                    "\r\n\r\n",
                    false, 0, "", false, ""}),
    [](const testing::TestParamInfo<TAnswerCase>& info) { return info.param.Name; });

// Each interim answer is complete and only 25 bytes long, so the limit has to hold over all heads
// together, not for each one alone.
TEST(AnswerTest, EndlessInterimAnswersAreBroken) {
    THttpAnswer answer([](const char*, std::size_t) { return true; });
    const std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";
    bool fed = true;
    // The last round takes the total past MaxHeadBytes, so the loop ends even if the reader never
    // refuses.
    for (std::size_t sent = 0; fed && sent <= THttpAnswer::MaxHeadBytes; sent += interim.size())
        fed = answer.Feed(interim.data(), interim.size());
    EXPECT_FALSE(fed);
}

// All ten promised bytes arrive, so only the sink's false can fail this answer. Close must still
// report failure afterwards.
TEST(AnswerTest, ASinkThatRefusesStopsTheReading) {
    THttpAnswer answer([](const char*, std::size_t) { return false; });
    const std::string bytes = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n" + Stream;
    EXPECT_FALSE(answer.Feed(bytes.data(), bytes.size()));
    EXPECT_FALSE(answer.Close());
}

struct TStatusCase {
    const char* Line;
    int32_t Status;
    const char* Rest;
};

// Further blanks before the number are skipped but stay in the rest, as in "  503 x". No number
// gives 0, a minus sign is kept, and a number too big for the result gives 1000000000 instead of
// overflowing.
TEST(StatusCodeTest, TakesTheNumberAfterTheFirstBlank) {
    const TStatusCase rows[] = {
        {"HTTP/1.1 200 OK", 200, " 200 OK"},
        {"HTTP/1.1 404 Not Found", 404, " 404 Not Found"},
        {"HTTP/1.1  503 x", 503, "  503 x"},
        {"HTTP/1.1 abc", 0, " abc"},
        {"HTTP/1.1", 0, ""},
        {"", 0, ""},
        {"HTTP/1.1 -7", -7, " -7"},
        {"HTTP/1.1 99999999999999999999", 1000000000, " 99999999999999999999"},
    };
    for (const auto& row : rows) {
        std::string_view rest;
        EXPECT_EQ(ParseStatusCode(row.Line, &rest), row.Status) << row.Line;
        EXPECT_EQ(rest, row.Rest) << row.Line;
    }
}

}  // namespace
