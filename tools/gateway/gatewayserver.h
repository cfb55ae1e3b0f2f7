#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The gateway stand-in: a TCP server on 127.0.0.1 that answers controller
// requests from fixture memory, logs each deciphered request and puts the
// faults it is told to on its answers.

struct TGatewayOptions {
    std::uint16_t Port = 0;  // 0: the system picks one, which is printed on stdout
    std::filesystem::path Fixture;
    std::string Password;               // taken over and wiped by RunGateway
    std::filesystem::path LogFile;      // empty: standard error
    std::filesystem::path ControlFile;  // fault rules taken (and removed) before each answer
    std::vector<std::string> Faults;
    int IdleTimeoutMs = 600000;    // a connection without a request for this long is closed
    int RequestTimeoutMs = 10000;  // the rest of a begun request, and each answer sent
    int SplitDelayMs = 50;         // pause between the pieces of a split answer
};

// Serves until SIGTERM or SIGINT. Returns an error text when the gateway
// cannot start (fixture, log file, fault rule, socket), empty after a stop.
std::string RunGateway(TGatewayOptions& options);
