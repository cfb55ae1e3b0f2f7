#include "simulator/simu/enginestream.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <poll.h>
#include <unistd.h>

#include "xml/i18n.h"

namespace simu {

namespace {

// Milliseconds left until deadline, 0 when it has passed.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    return left.count() > 1000000 ? 1000000 : static_cast<int>(left.count()) + 1;
}

// poll on one descriptor, retried when a signal breaks in; > 0 when ready.
int PollOne(int fd, short events, int timeoutMs) {
    for (;;) {
        pollfd entry{fd, events, 0};
        int ready = poll(&entry, 1, timeoutMs);
        if (ready >= 0 || errno != EINTR) return ready;
    }
}

}  // namespace

TEngineStream::TEngineStream(int requestFd, int replyFd, std::chrono::milliseconds replyWait)
    : FRequestFd(requestFd), FReplyFd(replyFd), FReplyWait(replyWait), FReplies(this) {
    std::signal(SIGPIPE, SIG_IGN);
    setg(FBuffer, FBuffer, FBuffer);
}

void TEngineStream::End(std::string reason, bool timedOut) {
    if (FEnded) return;
    FEnded = true;
    FTimedOut = timedOut;
    FEndReason = std::move(reason);
    setg(FBuffer, FBuffer, FBuffer);
}

bool TEngineStream::Fill(bool wait) {
    if (FEnded) return false;
    int ready = PollOne(FReplyFd, POLLIN, wait ? MillisecondsLeft(FDeadline) : 0);
    if (ready == 0) {
        if (wait)
            End("the engine did not answer within " + std::to_string(FReplyWait.count()) + " ms",
                true);
        return false;
    }
    if (ready < 0) {
        End(std::string("cannot wait for the engine: ") + std::strerror(errno));
        return false;
    }
    ssize_t n;
    do n = read(FReplyFd, FBuffer, sizeof FBuffer);
    while (n < 0 && errno == EINTR);
    if (n > 0) {
        setg(FBuffer, FBuffer, FBuffer + n);
        return true;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    // The common end, shown to the user after "The simulation engine has
    // ended: ", in the user's language.
    End(n == 0 ? I18N.Translate("its output closed")
               : std::string("cannot read from the engine: ") + std::strerror(errno));
    return false;
}

TEngineStream::int_type TEngineStream::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // A poll that came back ready without bytes is asked again until the
    // deadline decides.
    while (!FEnded)
        if (Fill(true)) return traits_type::to_int_type(*gptr());
    return traits_type::eof();
}

std::streamsize TEngineStream::showmanyc() {
    if (FEnded) return -1;
    if (!Fill(false)) return FEnded ? -1 : 0;
    return egptr() - gptr();
}

bool TEngineStream::Send(std::string_view request) {
    if (FEnded) return false;
    FDeadline = std::chrono::steady_clock::now() + FReplyWait;
    FReplies.clear();
    setg(FBuffer, FBuffer, FBuffer);
    // An engine that never stops talking must not hold the request back:
    // what is left after this much is skipped by the reply's reading.
    for (int reads = 0; reads < 256 && Fill(false); ++reads) setg(FBuffer, FBuffer, FBuffer);
    if (FEnded) return false;
    while (!request.empty()) {
        int ready = PollOne(FRequestFd, POLLOUT, MillisecondsLeft(FDeadline));
        if (ready == 0) {
            End("the engine took no request within " + std::to_string(FReplyWait.count()) + " ms",
                true);
            return false;
        }
        ssize_t n = ready > 0 ? write(FRequestFd, request.data(), request.size()) : -1;
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) {
            End(std::string("cannot write to the engine: ") + std::strerror(errno));
            return false;
        }
        request.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace simu
