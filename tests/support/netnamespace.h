// Tests that serve HTTP on 127.0.0.2:80 run in a network of their own: the
// test process enters a new user and network namespace before any test, so
// port 80 needs no privilege, the machine's own ports are never touched, and
// every test program (ctest runs each test in a process of its own) starts
// from an empty network with only its loopback device, brought up.
#pragma once

#include <cstdint>
#include <string>

// Enters the private network; false with the reason when the system does
// not allow it. Must run while the process has a single thread.
bool EnterPrivateNetwork(std::string& error);

// Registers a test environment that enters the private network before the
// first test and fails every test when it cannot.
void UsePrivateNetwork();

// Waits until something accepts connections on address:port; false after a
// generous safety time.
bool WaitForListener(const std::string& address, std::uint16_t port);
