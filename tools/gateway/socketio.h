#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Socket waits that always end: every call takes a time limit in milliseconds.

struct TIoResult {
    std::size_t Count = 0;  // bytes moved
    bool TimedOut = false;
    bool Closed = false;  // the peer closed (or reset) the connection
    bool Failed = false;  // any other socket error
};

// Waits until fd is ready for `events` (POLLIN, POLLOUT). 1 ready, 0 timed
// out, -1 on error.
int WaitFor(int fd, short events, int timeoutMs);

// Reads until `size` bytes have come, the peer closes, or the time is up.
TIoResult ReadFull(int fd, std::uint8_t* buffer, std::size_t size, int timeoutMs);

// Reads what one receive gives once the socket is readable (at most size).
TIoResult ReadSome(int fd, std::uint8_t* buffer, std::size_t size, int timeoutMs);

// Sends all bytes unless the peer goes away or the time is up.
TIoResult SendAll(int fd, const std::uint8_t* data, std::size_t size, int timeoutMs);

// A listening TCP socket on 127.0.0.1 (accept never blocks on it); port 0
// lets the system choose, and `bound` tells which one it took. Returns -1
// with an error text on failure.
int ListenLoopback(std::uint16_t port, std::uint16_t& bound, std::string& error);

// A connection to 127.0.0.1:port, or -1 with an error text.
int ConnectLoopback(std::uint16_t port, int timeoutMs, std::string& error);

// Closes the connection so that the peer sees a reset rather than an orderly end.
void CloseWithReset(int fd);
