// gateway: the stand-in for the controller network gateway (see README.md).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "simulator/netprotocol/packetcipher.h"
#include "tools/gateway/gatewayserver.h"
#include "tools/gateway/parsenumber.h"

using namespace simu;

namespace {

// Doubles as the error value for a bad command line, which main recognises to choose the exit
// code.
constexpr const char* Usage =
    "usage: gateway --port N --fixture DIR [--password-stdin] [--log FILE] [--control FILE] "
    "[--fault RULE]... [--idle-timeout SECONDS] [--split-delay MS]";

// The bounds are inclusive. A failure makes the option's branch in ParseArguments false, so the
// chain runs on to its last else and returns Usage.
bool ParseInt(std::string_view text, int low, int high, int& value) {
    return ParseNumber(text, value) && value >= low && value <= high;
}

// The password comes on standard input, never on the command line where any
// user could see it; only its first line counts.
bool ReadPassword(std::string& password) {
    char buffer[256];
    std::size_t used = 0;
    // One read may bring only part of the line, so reading goes on until a newline, the end of
    // input or a full buffer. At most 256 bytes are taken.
    while (used < sizeof buffer) {
        ssize_t n = read(STDIN_FILENO, buffer + used, sizeof buffer - used);
        if (n < 0) {
            // Earlier rounds may already have put part of the password in the buffer.
            WipeSecret(buffer, sizeof buffer);
            return false;
        }
        if (n == 0 || std::memchr(buffer + used, '\n', static_cast<std::size_t>(n))) {
            used += static_cast<std::size_t>(n);
            break;
        }
        used += static_cast<std::size_t>(n);
    }
    // Stopping at '\r' as well lets a line ended by CR LF give the same password as one ended by
    // LF. Input without a line end counts up to its last byte.
    std::size_t length = 0;
    while (length < used && buffer[length] != '\n' && buffer[length] != '\r') ++length;
    password.assign(buffer, length);
    WipeSecret(buffer, sizeof buffer);
    return true;
}

std::string ParseArguments(int argc, char** argv, TGatewayOptions& options) {
    bool havePort = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read a value as an
        // option.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view v;
        int number = 0;
        // Tested before value() is called, because this option has no value and would otherwise
        // swallow the argument after it.
        if (arg == "--password-stdin") {
            if (!ReadPassword(options.Password)) return "cannot read the password";
        } else if (!value(v)) {
            return Usage;
        } else if (arg == "--port" && ParseInt(v, 0, 65535, number)) {
            options.Port = static_cast<std::uint16_t>(number);
            havePort = true;
        } else if (arg == "--fixture") {
            options.Fixture = v;
        } else if (arg == "--log") {
            options.LogFile = v;
        } else if (arg == "--control") {
            options.ControlFile = v;
        } else if (arg == "--fault") {
            options.Faults.emplace_back(v);
        } else if (arg == "--idle-timeout" && ParseInt(v, 1, 86400, number)) {
            options.IdleTimeoutMs = number * 1000;
        } else if (arg == "--split-delay" && ParseInt(v, 0, 10000, number)) {
            options.SplitDelayMs = number;
        } else {
            return Usage;
        }
    }
    if (!havePort || options.Fixture.empty()) return Usage;
    // A request may not outlast the idle limit: --idle-timeout 5 lowers the 10000 ms default to
    // 5000, while 60 leaves it alone.
    options.RequestTimeoutMs = std::min(options.RequestTimeoutMs, options.IdleTimeoutMs);
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    TGatewayOptions options;
    auto error = ParseArguments(argc, argv, options);
    // This compares the text, not the pointer, as error is a std::string.
    const bool usage = error == Usage;
    if (error.empty()) error = RunGateway(options);
    // RunGateway wipes the password itself but is not reached when a later argument fails after
    // the password was read.
    WipeSecret(options.Password.data(), options.Password.size());
    if (error.empty()) return 0;
    std::fprintf(stderr, "gateway: %s\n", error.c_str());
    return usage ? 2 : 1;
}
