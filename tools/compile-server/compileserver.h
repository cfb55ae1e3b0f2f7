#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/compile-server/answerfaults.h"

// The compile server stand-in: HTTP/1.1 on a loopback address. Each POST's
// body is saved as x.xml in a fresh folder, the installed tree's make runs on
// that folder's prefix, and the build result stream it leaves is the answer.

struct TCompileServerOptions {
    std::string Address = "127.0.0.1";  // a loopback address
    std::uint16_t Port = 80;            // 0: the system picks one
    std::filesystem::path Root;         // the installed tree: <root>/make/make
    std::filesystem::path Work;         // the fresh folders are made here
    std::filesystem::path LogFile;      // empty: standard error
    std::vector<std::string> Faults;
    int RequestTimeoutMs = 30000;   // for the whole request, and for each piece of an answer
    int MakeTimeoutMs = 600000;     // make is killed after this
    std::size_t MaxBody = 64 << 20; // a larger request is refused with 413
};

// The answer to send for a build that left stream (or none: make left no
// stream), with the faults applied that change its bytes.
std::string ComposeAnswer(const std::string* stream, const std::vector<TAnswerRule>& faults);

// The bytes of a gzip member that holds data in stored blocks.
std::string GzipStored(std::string_view data);

// Serves until SIGTERM or SIGINT. Returns an error text when the server
// cannot start (option, log file, fault rule, socket), empty after a stop.
std::string RunCompileServer(const TCompileServerOptions& options);
