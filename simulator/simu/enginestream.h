#pragma once

#include <chrono>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>

namespace simu {

// The two pipe ends to the engine: requests are written whole, replies read
// through Replies() with a bounded wait. A wait that runs out, the end of the
// engine's output or a failed write ends the link for good: every later
// request fails at once and EndReason says why.
class TEngineStream : private std::streambuf {
  public:
    // The descriptors stay the caller's. Writing to a pipe whose reader has
    // gone must fail, not kill the program: SIGPIPE is ignored from here on.
    TEngineStream(int requestFd, int replyFd, std::chrono::milliseconds replyWait);
    TEngineStream(const TEngineStream&) = delete;
    TEngineStream& operator=(const TEngineStream&) = delete;

    // Drops what the engine sent before (the rest of a reply given up on),
    // writes request and starts the wait for its reply. false when the link
    // has ended, before or while writing.
    bool Send(std::string_view request);
    // The replies; past the wait or the end they read as the end of input.
    std::istream& Replies() { return FReplies; }

    bool IsEnded() const { return FEnded; }
    // Empty while the link lasts.
    const std::string& EndReason() const { return FEndReason; }
    // Ended because the engine let a wait run out: it may still be there,
    // stopped or stuck, so it is not said to have ended.
    bool IsTimedOut() const { return FTimedOut; }

  private:
    int_type underflow() override;
    // What has arrived without waiting: a count, 0 when nothing has, -1 at
    // the end.
    std::streamsize showmanyc() override;

    // Reads what has arrived into the buffer, waiting at most until the
    // reply's deadline when wait is set; false when nothing came.
    bool Fill(bool wait);
    void End(std::string reason, bool timedOut = false);

    int FRequestFd;
    int FReplyFd;
    std::chrono::milliseconds FReplyWait;
    std::chrono::steady_clock::time_point FDeadline;
    bool FEnded = false;
    bool FTimedOut = false;
    std::string FEndReason;
    char FBuffer[4096];
    std::istream FReplies;
};

}  // namespace simu
