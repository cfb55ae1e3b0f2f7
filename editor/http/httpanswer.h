// A compile server's answer read as it arrives from the connection: interim
// "100" answers are passed over, the final status line and the headers that
// frame the body are taken, and the body is handed on free of its framing
// (a Content-Length, chunks, or everything up to the close).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The status of a status line: the number after its first blank (0 when
// there is no blank or no number there), and the line from that blank on
// (empty when there is none).
int32_t ParseStatusCode(std::string_view line, std::string_view* rest = nullptr);

class THttpAnswer {
  public:
    // Takes the body of the final answer piece by piece; false stops the
    // reading (the body could not be kept).
    using TBodySink = std::function<bool(const char* data, std::size_t size)>;

    // The head of one answer (the final one and the interim ones together)
    // may not grow beyond this, nor a chunk's size line.
    static constexpr std::size_t MaxHeadBytes = 64 * 1024;
    static constexpr std::size_t MaxChunkLine = 4 * 1024;

    explicit THttpAnswer(TBodySink sink) : FSink(std::move(sink)) {}

    // Takes the next bytes received. false when the answer is broken (a
    // length, a chunk or a head that cannot be read, or bytes after the end
    // the framing gave) or the sink refused; nothing more may be fed then.
    bool Feed(const char* data, std::size_t size);
    // The server closed the connection: true when the answer is whole, which
    // a body without length or chunks always is once its head is.
    bool Close();
    // The body has ended by its own framing; only the close may follow.
    bool Complete() const { return FState == TState::Done; }

    // The final answer's head has come whole: its status and codings are known.
    bool HeadDone() const { return FHeadDone; }

    // Of the final status line; 0 and empty before it has come.
    int32_t Status() const { return FStatus; }
    // The status line from its first blank on, without its line end.
    const std::string& StatusText() const { return FStatusText; }
    // The body comes in an encoding this client cannot read (a content
    // coding, or a transfer coding other than chunked).
    bool Encoded() const { return FEncoded; }

  private:
    enum class TState {
        StatusLine,
        InterimHead,
        Head,
        Body,         // FRemaining bytes by Content-Length
        BodyToClose,  // no framing: everything up to the close
        ChunkLine,
        ChunkData,
        ChunkEnd,     // the line end after a chunk's data
        Trailers,
        Done,
        Broken,
    };

    // Adds bytes to the line being read; true with the whole line (its line
    // end taken off) once its line feed has come.
    bool TakeLine(const char*& data, const char* end, std::size_t limit, bool& tooLong);
    bool LineDone(std::string_view line);
    bool HeadLine(std::string_view line);
    bool StartBody();
    bool Fail() {
        FState = TState::Broken;
        return false;
    }

    TBodySink FSink;
    TState FState = TState::StatusLine;
    std::string FLine;
    std::size_t FHeadBytes = 0;
    int32_t FStatus = 0;
    std::string FStatusText;
    bool FEncoded = false;
    bool FHeadDone = false;
    bool FChunked = false;
    bool FHasLength = false;
    uint64_t FLength = 0;
    uint64_t FRemaining = 0;
};
