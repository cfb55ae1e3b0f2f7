#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace simu {

// TCP socket waits that always end: every call takes a time limit in
// milliseconds. Sends never raise SIGPIPE; a peer that went away is a result.

struct TIoResult {
    std::size_t Count = 0;  // bytes moved
    bool TimedOut = false;
    bool Closed = false;  // the peer closed (or reset) the connection
    bool Failed = false;  // any other socket error
};

// The deadline of an exchange bounded as a whole, ms from now.
std::chrono::steady_clock::time_point DeadlineIn(int ms);
// Milliseconds left until deadline, 0 once it has passed: the wait of one
// step of such an exchange.
int RemainingMs(std::chrono::steady_clock::time_point deadline);
// The wait of a step with a limit of its own, cut to what is left until
// deadline; 0 once it has passed.
int StepLimit(int stepMs, std::chrono::steady_clock::time_point deadline);

// Waits until fd is ready for `events` (POLLIN, POLLOUT). 1 ready, 0 timed
// out, -1 on error.
int WaitFor(int fd, short events, int timeoutMs);

// Reads until `size` bytes have come, the peer closes, or the time is up.
TIoResult ReadFull(int fd, std::uint8_t* buffer, std::size_t size, int timeoutMs);

// Reads what one receive gives once the socket is readable (at most size).
TIoResult ReadSome(int fd, std::uint8_t* buffer, std::size_t size, int timeoutMs);

// Sends all bytes unless the peer goes away or the time is up.
TIoResult SendAll(int fd, const std::uint8_t* data, std::size_t size, int timeoutMs);

// A non-blocking connection to host (a name or an address) and port, tried
// on each address the name gives until one answers within the time left.
// Returns -1 with the reason when none does.
int ConnectTcp(const std::string& host, std::uint16_t port, int timeoutMs, std::string& error);

}  // namespace simu
