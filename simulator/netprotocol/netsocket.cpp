/*
 * Connects, reads and sends over TCP without waiting longer than a time limit for the socket. Each
 * operation turns its limit into a deadline once and passes only the remaining time to WaitFor, so
 * partial transfers and interrupted waits do not extend it. The read and send functions report
 * through TIoResult how many bytes were moved and whether a timeout, a closed connection or
 * another error ended them early.
 */
#include "simulator/netprotocol/netsocket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

namespace simu {

namespace {

using TClock = std::chrono::steady_clock;

// One connection attempt to one address; 0 connected, else an errno value.
int ConnectOne(int fd, const addrinfo& address, TClock::time_point deadline) {
    if (connect(fd, address.ai_addr, address.ai_addrlen) == 0) return 0;
    if (errno != EINPROGRESS) return errno;
    const int ready = WaitFor(fd, POLLOUT, RemainingMs(deadline));
    if (ready == 0) return ETIMEDOUT;
    if (ready < 0) return errno;
    // A socket also becomes writable when the attempt has failed, so the real outcome has to be
    // fetched from SO_ERROR.
    int soError = 0;
    socklen_t length = sizeof soError;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) != 0) return errno;
    return soError;
}

}  // namespace

TClock::time_point DeadlineIn(int ms) {
    return TClock::now() + std::chrono::milliseconds(ms);
}

int RemainingMs(TClock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
    // A deadline already passed gives 0, never a negative number, which poll would take as waiting
    // forever. Parts of a millisecond are dropped, so 0.9 ms left also gives 0.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

int StepLimit(int stepMs, TClock::time_point deadline) {
    // With a step of 500 ms and 200 ms left, the result is 200.
    return std::min(stepMs, RemainingMs(deadline));
}

int WaitFor(int fd, short events, int timeoutMs) {
    const auto deadline = DeadlineIn(timeoutMs);
    for (;;) {
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, RemainingMs(deadline));
        // This includes error and hang-up events; the caller's following recv, send or SO_ERROR
        // query then tells what happened.
        if (n > 0) return 1;
        if (n == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

// The limit covers the whole block, not each piece. Count stays valid on an early end: if 5 bytes
// are wanted and the peer closes after 3, the result is Closed with Count 3.
TIoResult ReadFull(int fd, std::uint8_t* buffer, std::size_t size, int timeoutMs) {
    TIoResult result;
    const auto deadline = DeadlineIn(timeoutMs);
    while (result.Count < size) {
        int ready = WaitFor(fd, POLLIN, RemainingMs(deadline));
        if (ready <= 0) {
            (ready == 0 ? result.TimedOut : result.Failed) = true;
            return result;
        }
        ssize_t n = recv(fd, buffer + result.Count, size - result.Count, 0);
        if (n > 0) {
            result.Count += static_cast<std::size_t>(n);
        } else if (n == 0 || errno == ECONNRESET) {
            result.Closed = true;
            // After EINTR or EAGAIN nothing was read, and the loop waits again within the same
            // deadline.
            return result;
        } else if (errno != EINTR && errno != EAGAIN) {
            result.Failed = true;
            return result;
        }
    }
    return result;
}

// Returns after the first successful receive, with whatever has arrived up to size, so Count may
// be smaller than size without any flag set.
TIoResult ReadSome(int fd, std::uint8_t* buffer, std::size_t size, int timeoutMs) {
    TIoResult result;
    int ready = WaitFor(fd, POLLIN, timeoutMs);
    if (ready <= 0) {
        (ready == 0 ? result.TimedOut : result.Failed) = true;
        return result;
    }
    ssize_t n;
    do n = recv(fd, buffer, size, 0);
    while (n < 0 && errno == EINTR);
    if (n > 0)
        result.Count = static_cast<std::size_t>(n);
    else if (n == 0 || errno == ECONNRESET)
        result.Closed = true;
    else
        result.Failed = true;
    return result;
}

TIoResult SendAll(int fd, const std::uint8_t* data, std::size_t size, int timeoutMs) {
    TIoResult result;
    const auto deadline = DeadlineIn(timeoutMs);
    while (result.Count < size) {
        int ready = WaitFor(fd, POLLOUT, RemainingMs(deadline));
        if (ready <= 0) {
            (ready == 0 ? result.TimedOut : result.Failed) = true;
            return result;
        }
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE instead of a signal that
        // would end the process by default. MSG_DONTWAIT keeps a large send from blocking past the
        // deadline.
        ssize_t n = send(fd, data + result.Count, size - result.Count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            result.Count += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) {
            result.Closed = true;
            return result;
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            result.Failed = true;
            return result;
        }
    }
    return result;
}

int ConnectTcp(const std::string& host, std::uint16_t port, int timeoutMs, std::string& error) {
    const auto deadline = DeadlineIn(timeoutMs);
    const std::string where = host + ":" + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (rc != 0) {
        error = "cannot connect to " + where + ": " + gai_strerror(rc);
        return -1;
    }
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, &freeaddrinfo);
    // Reported only if no address was tried; otherwise the last failure replaces it.
    int failure = EHOSTUNREACH;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        int fd =
            socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            failure = errno;
            continue;
        }
        failure = ConnectOne(fd, *a, deadline);
        if (failure == 0) {
            int on = 1;
            // Requests are small and each waits for its answer.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            // The caller owns the descriptor and must close it; it stays non-blocking.
            return fd;
        }
        close(fd);
        // The addresses share one deadline, so once it has run out there is no time left for
        // another.
        if (failure == ETIMEDOUT) break;
    }
    error = "cannot connect to " + where + ": " + std::strerror(failure);
    return -1;
}

}  // namespace simu
