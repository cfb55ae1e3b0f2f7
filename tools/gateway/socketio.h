#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "simulator/netprotocol/netsocket.h"

// The gateway's side of the loopback connections; the waits are the shared ones.

// A listening TCP socket on a loopback address (127.x.y.z; accept never
// blocks on it); port 0 lets the system choose, and `bound` tells which one
// it took. Returns -1 with an error text on failure, and for any address
// outside the loopback network.
int ListenLoopback(const std::string& address, std::uint16_t port, std::uint16_t& bound,
                   std::string& error);

// A connection to 127.0.0.1:port, or -1 with an error text.
int ConnectLoopback(std::uint16_t port, int timeoutMs, std::string& error);

// Closes the connection so that the peer sees a reset rather than an orderly end.
void CloseWithReset(int fd);
