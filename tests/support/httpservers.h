// The HTTP servers the compile client's tests talk to, each its own process
// in the test's private network (see netnamespace.h): the compile server
// stand-in, lighttpd serving a folder, and tinyproxy asking for a password.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// The address every test server listens on; nothing listens on 127.0.0.3.
constexpr const char* TestServerAddress = "127.0.0.2";
constexpr std::uint16_t TestProxyPort = 8888;

// A server program run in the background until the object goes (SIGTERM,
// then SIGKILL when it does not end).
class TServerProcess {
  public:
    TServerProcess() = default;
    ~TServerProcess() { Stop(); }
    TServerProcess(const TServerProcess&) = delete;
    TServerProcess& operator=(const TServerProcess&) = delete;

    // Starts argv with its output in outputFile and waits until it accepts
    // connections on address:port. false with the reason when it does not.
    bool Start(const std::vector<std::string>& argv, const std::string& outputFile,
               const std::string& address, std::uint16_t port, std::string& error);
    void Stop();

  private:
    pid_t Pid = -1;
};

// The compile server stand-in on 127.0.0.2:80 over the installed tree root,
// saving posts below work, logging to log, with these fault rules.
bool StartCompileServer(TServerProcess& server, const std::string& root, const std::string& work,
                        const std::string& log, const std::vector<std::string>& faults,
                        std::string& error);

// lighttpd on 127.0.0.2:80 serving the files of documents; its configuration
// and logs go to folder.
bool StartLighttpd(TServerProcess& server, const std::string& documents,
                   const std::string& folder, std::string& error);

// tinyproxy on 127.0.0.2:8888, letting through only user with password
// (no blanks in either); its configuration and log go to folder.
bool StartTinyproxy(TServerProcess& server, const std::string& user, const std::string& password,
                    const std::string& folder, std::string& error);

// The stand-in's program in the build folder.
std::string CompileServerProgram();
