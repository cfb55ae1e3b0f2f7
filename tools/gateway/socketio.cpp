#include "tools/gateway/socketio.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using TClock = std::chrono::steady_clock;

int Remaining(TClock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

int WaitFor(int fd, short events, int timeoutMs) {
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, Remaining(deadline));
        if (n > 0) return 1;
        if (n == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

TIoResult ReadFull(int fd, std::uint8_t* buffer, std::size_t size, int timeoutMs) {
    TIoResult result;
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    while (result.Count < size) {
        int ready = WaitFor(fd, POLLIN, Remaining(deadline));
        if (ready <= 0) {
            (ready == 0 ? result.TimedOut : result.Failed) = true;
            return result;
        }
        ssize_t n = recv(fd, buffer + result.Count, size - result.Count, 0);
        if (n > 0) {
            result.Count += static_cast<std::size_t>(n);
        } else if (n == 0 || errno == ECONNRESET) {
            result.Closed = true;
            return result;
        } else if (errno != EINTR && errno != EAGAIN) {
            result.Failed = true;
            return result;
        }
    }
    return result;
}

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
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    while (result.Count < size) {
        int ready = WaitFor(fd, POLLOUT, Remaining(deadline));
        if (ready <= 0) {
            (ready == 0 ? result.TimedOut : result.Failed) = true;
            return result;
        }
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

int ListenLoopback(std::uint16_t port, std::uint16_t& bound, std::string& error) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = ErrnoText("socket");
        return -1;
    }
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = Loopback(port);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = ErrnoText("cannot listen on 127.0.0.1");
        close(fd);
        return -1;
    }
    bound = ntohs(address.sin_port);
    return fd;
}

int ConnectLoopback(std::uint16_t port, int timeoutMs, std::string& error) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = ErrnoText("socket");
        return -1;
    }
    sockaddr_in address = Loopback(port);
    int rc = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (rc != 0 && errno == EINPROGRESS && WaitFor(fd, POLLOUT, timeoutMs) == 1) {
        int soError = 0;
        socklen_t length = sizeof soError;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length);
        errno = soError;
        rc = soError == 0 ? 0 : -1;
    } else if (rc != 0 && errno == EINPROGRESS) {
        errno = ETIMEDOUT;
    }
    if (rc != 0) {
        error = ErrnoText("cannot connect to 127.0.0.1");
        close(fd);
        return -1;
    }
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

void CloseWithReset(int fd) {
    linger now{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    close(fd);
}
