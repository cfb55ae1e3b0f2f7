/*
 * Starts HTTP servers as child processes and holds the caller back until they accept connections.
 * The starter functions build an argument list, for lighttpd and tinyproxy after writing a
 * configuration file, and hand it to TServerProcess::Start. That spawns the program and polls its
 * port through WaitForListener, so the port passed to it has to match the one in the arguments or
 * configuration. The child's process id is the only state kept, and Stop uses it to end and reap
 * the child.
 */
#include "tests/support/httpservers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "tests/support/netnamespace.h"
#include "tests/support/runprogram.h"

extern char** environ;

bool TServerProcess::Start(const std::vector<std::string>& argv, const std::string& outputFile,
                           const std::string& address, std::uint16_t port, std::string& error) {
    // An object can be started again: a server it still runs is ended first, or its process id
    // would be lost and nothing could stop it.
    Stop();
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Runs after the open of descriptor 1, so standard error shares that file and its write
    // position, and both streams land there in the order written.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = posix_spawnp(&Pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // Marks that no child exists, so a later Stop does not signal or wait for a process id
        // left over from the failed spawn.
        Pid = -1;
        error = argv[0] + ": " + std::strerror(rc);
        return false;
    }
    if (WaitForListener(address, port)) return true;
    // The child is ended before its output is read below, so the reason includes what it wrote
    // while shutting down.
    Stop();
    error = argv[0] + " did not listen on " + address + ":" + std::to_string(port) + ": " +
            ReadWholeFile(outputFile);
    return false;
}

void TServerProcess::Stop() {
    if (Pid < 0) return;
    kill(Pid, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    // With WNOHANG, 0 means the child still runs; any other result ends the loop, the child then
    // being reaped. After 10 seconds SIGKILL follows, and a blocking wait collects the child.
    while (waitpid(Pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(Pid, SIGKILL);
            waitpid(Pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Pid = -1;
}

std::string CompileServerProgram() {
    return TOVALIK_BUILD_DIR "/tools/compile-server/compile-server";
}

bool StartCompileServer(TServerProcess& server, const std::string& root, const std::string& work,
                        const std::string& log, const std::vector<std::string>& faults,
                        std::string& error) {
    std::vector<std::string> argv{CompileServerProgram(), "--root", root, "--work", work,
                                  "--address", TestServerAddress, "--port", "80",
                                  "--log", log};
    // Each rule gets a flag of its own: rules a and b become --fault a --fault b, in the given
    // order.
    for (const auto& rule : faults) {
        argv.push_back("--fault");
        argv.push_back(rule);
    }
    return server.Start(argv, log + ".out", TestServerAddress, 80, error);
}

bool StartLighttpd(TServerProcess& server, const std::string& documents,
                   const std::string& folder, std::string& error) {
    const std::string config = folder + "/lighttpd.conf";
    WriteWholeFile(config, "server.document-root = \"" + documents +
                               "\"\n"
                               "server.bind = \"" + TestServerAddress +
                               "\"\n"
                               "server.port = 80\n"
                               "server.errorlog = \"" + folder + "/lighttpd-error.log\"\n");
    // -D keeps lighttpd in the foreground, so the spawned process is the server itself and Stop's
    // signal reaches it; tinyproxy gets -d for the same reason.
    return server.Start({"lighttpd", "-D", "-f", config}, folder + "/lighttpd.out",
                        TestServerAddress, 80, error);
}

bool StartTinyproxy(TServerProcess& server, const std::string& user, const std::string& password,
                    const std::string& folder, std::string& error) {
    const std::string config = folder + "/tinyproxy.conf";
    WriteWholeFile(config, "Port " + std::to_string(TestProxyPort) + "\nListen " +
                               TestServerAddress + "\nTimeout 30\nMaxClients 4\nBasicAuth " +
                               user + " " + password + "\nLogLevel Info\n");
    return server.Start({"tinyproxy", "-d", "-c", config}, folder + "/tinyproxy.log",
                        TestServerAddress, TestProxyPort, error);
}
