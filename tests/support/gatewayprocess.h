#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/bytes.h"
#include "tests/support/runprogram.h"

// Runs the gateway stand-in as its own process on a port the system picks,
// and stops it when the test ends.
class TGatewayProcess {
  public:
    TGatewayProcess() = default;
    ~TGatewayProcess();
    TGatewayProcess(const TGatewayProcess&) = delete;
    TGatewayProcess& operator=(const TGatewayProcess&) = delete;

    // Starts it with `args` besides "--port 0 --password-stdin", handing it
    // the password on its standard input. False with the reason (and what
    // it wrote on standard error) when it does not come up.
    bool Start(const std::vector<std::string>& args, const std::string& password,
               std::string& error);
    std::uint16_t Port() const { return ListenPort; }

    // Stops it with SIGTERM and returns its exit status (-1 when it had to
    // be killed or did not exit normally).
    int Stop();

  private:
    pid_t Pid = -1;
    std::uint16_t ListenPort = 0;
};

// Runs the program to its end with these arguments; returns its exit status
// and what it wrote on standard error.
int RunGatewayToEnd(const std::vector<std::string>& args, std::string& errors);

struct TExchange {
    Bytes Reply;
    int Receives = 0;  // receives that brought bytes
    bool TimedOut = false;
    bool Closed = false;
};

// Sends a request and gathers the reply: the 5-byte head and, when it is a
// data dump, `dataSize` bytes more. Stops early when the time is up or the
// connection ends.
TExchange Exchange(int fd, const std::uint8_t* request, std::size_t size, std::size_t dataSize,
                   int timeoutMs);

std::filesystem::path GatewayProgram();

// A whole file's bytes ("" when it cannot be read); a file written with its folders.
std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);
std::filesystem::path ExampleFixture();

// The requests the gateway logged, in order, without the connection number.
std::vector<std::string> LoggedRequests(const std::filesystem::path& log);
