/*
 * Runs the gateway program as a child process for tests and talks to it over sockets. Start passes
 * the password through a pipe on standard input and learns the listening port from the first line
 * the child prints; Stop ends the child and collects its status. Standard error goes to a
 * temporary file, whose text becomes the error message when a start fails. Separate helpers run
 * the program to its end, exchange one request and reply on an open socket, and pull the request
 * lines out of a gateway log.
 */
#include "tests/support/gatewayprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "simulator/netprotocol/netprotocol.h"
#include "tools/gateway/socketio.h"

using namespace simu;

namespace fs = std::filesystem;

namespace {

using TClock = std::chrono::steady_clock;
constexpr int StartTimeoutMs = 10000;
constexpr int StopTimeoutMs = 10000;

fs::path TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// A new empty file for what a child writes on standard error.
fs::path ErrorsFile() {
    std::string pattern = (TempDir() / "gateway-test-XXXXXX.err").string();
    // The 4 is the length of ".err", which follows the X's. The call writes the chosen name into
    // pattern, so the returned path is the file just created.
    int fd = mkstemps(pattern.data(), 4);
    if (fd >= 0) close(fd);
    return pattern;
}

// Forks the program with stdin from `input` (or /dev/null), stdout to
// `output` (or /dev/null) and stderr to `errors`.
pid_t Spawn(const std::vector<std::string>& args, int input, int output, const fs::path& errors) {
    std::vector<std::string> all{GatewayProgram().string()};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers refer to the strings in `all`, which therefore must not change afterwards.
    // Both are built before the fork, leaving the child little to do before exec.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    // The parent returns here, also with -1 when the fork failed.
    if (pid != 0) return pid;
    int nul = open("/dev/null", O_RDWR);
    int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The copies made by dup2 survive exec, while the pipe ends from Start are close-on-exec and
    // vanish from the child.
    dup2(input >= 0 ? input : nul, STDIN_FILENO);
    dup2(output >= 0 ? output : nul, STDOUT_FILENO);
    dup2(err >= 0 ? err : nul, STDERR_FILENO);
    execv(argv[0], argv.data());
    // Reached only if exec failed. _exit skips the exit handlers and stream buffers inherited from
    // the test process.
    _exit(127);
}

// Waits for the child to end; its exit status, or -1 when it did not end
// in time (it is then killed) or ended by a signal.
int Reap(pid_t pid, int timeoutMs) {
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0) return -1;
        if (TClock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child, which would otherwise stay a zombie.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

std::string ReadText(const fs::path& path) {
    return ReadWholeFile(path.string());
}

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

fs::path GatewayProgram() {
    return GATEWAY_PROGRAM;
}

fs::path ExampleFixture() {
    return SourceDir() / "tools/gateway/fixtures/example";
}

TGatewayProcess::~TGatewayProcess() {
    Stop();
}

bool TGatewayProcess::Start(const std::vector<std::string>& args, const std::string& password,
                            std::string& error) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    // Port 0 lets the system pick a free port, so tests running side by side do not collide.
    std::vector<std::string> all{"--port", "0", "--password-stdin"};
    all.insert(all.end(), args.begin(), args.end());
    const fs::path errors = ErrorsFile();
    Pid = Spawn(all, in[0], out[1], errors);
    // The parent drops its copies of the child's ends; with out[1] still open here, a child that
    // died would never show up as end of file in the loop below.
    close(in[0]);
    close(out[1]);
    const std::string line = password + "\n";
    [[maybe_unused]] auto written = write(in[1], line.data(), line.size());
    close(in[1]);

    std::string port;
    const auto deadline = TClock::now() + std::chrono::milliseconds(StartTimeoutMs);
    char c = 0;
    while (port.find('\n') == std::string::npos && TClock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // Waits at most 100 ms at a time so that the deadline is checked again even when the child
        // stays silent.
        if (poll(&p, 1, 100) <= 0) continue;
        if (read(out[0], &c, 1) != 1) break;
        port += c;
    }
    close(out[0]);
    // "40123\n" gives 40123; an empty or non-numeric line gives 0, which counts as a failed start.
    ListenPort = static_cast<std::uint16_t>(std::atoi(port.c_str()));
    if (ListenPort == 0) {
        // The child is stopped before its error file is read, so the message holds all it wrote.
        int status = Stop();
        error =
            "gateway did not start (exit " + std::to_string(status) + "): " + ReadText(errors);
    }
    fs::remove(errors);
    return ListenPort != 0;
}

int TGatewayProcess::Stop() {
    // Makes a second Stop harmless, such as the destructor's after an explicit one, and keeps -1
    // away from kill, where it would address every process it may signal.
    if (Pid <= 0) return -1;
    kill(Pid, SIGTERM);
    int status = Reap(Pid, StopTimeoutMs);
    Pid = -1;
    return status;
}

int RunGatewayToEnd(const std::vector<std::string>& args, std::string& errors) {
    const fs::path file = ErrorsFile();
    pid_t pid = Spawn(args, -1, -1, file);
    int status = Reap(pid, StopTimeoutMs);
    errors = ReadText(file);
    fs::remove(file);
    return status;
}

TExchange Exchange(int fd, const std::uint8_t* request, std::size_t size, std::size_t dataSize,
                   int timeoutMs) {
    TExchange result;
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    auto sent = SendAll(fd, request, size, timeoutMs);
    if (sent.Count < size) {
        result.Closed = true;
        return result;
    }
    // Worked out again after each read, because the reply's length is known only once its head is
    // in: a data dump adds dataSize bytes, any other code ends with the head.
    auto wanted = [&] {
        if (result.Reply.size() < ReplyHeadSize) return ReplyHeadSize;
        return result.Reply[ReplyCodeOffset] == prDataDump ? ReplyHeadSize + dataSize
                                                           : ReplyHeadSize;
    };
    std::uint8_t buffer[4096];
    while (result.Reply.size() < wanted()) {
        // One deadline covers the whole exchange; once it has passed, the wait is clamped to 0
        // instead of going negative.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
        auto got =
            ReadSome(fd, buffer, sizeof buffer, std::max<int>(0, static_cast<int>(left.count())));
        if (got.Count > 0) {
            ++result.Receives;
            result.Reply.insert(result.Reply.end(), buffer, buffer + got.Count);
            continue;
        }
        result.TimedOut = got.TimedOut;
        result.Closed = got.Closed || got.Failed;
        break;
    }
    return result;
}

std::vector<std::string> LoggedRequests(const fs::path& log) {
    std::vector<std::string> requests;
    const std::string text = ReadText(log);
    const std::string mark = ": request ";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        at += mark.size();
        // Takes the rest of the line after the mark. On a last line without a newline the count is
        // huge, and substr stops at the end of the text.
        requests.push_back(text.substr(at, text.find('\n', at) - at));
    }
    return requests;
}
