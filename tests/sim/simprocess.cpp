/*
 * Runs a program, by default the staged engine, as a child joined to the test by three pipes, and
 * makes and reads the texts that cross them. The constructor spawns it, Send writes requests, and
 * ReadReply cuts replies at line ends out of FPending, which holds bytes read ahead of the caller.
 * Wait drains both outputs while it reaps the child, and it alone fills FStderr. The free
 * functions keep no state: they build request texts, turn a block tree into an export and pick a
 * value out of a document.
 */
#include "tests/sim/simprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "tests/support/runprogram.h"

extern char** environ;

TSimProcess::TSimProcess(const std::vector<std::string>& args, const std::string& program) {
    // Without this, writing to a child that has gone would end the whole test by SIGPIPE; now
    // write fails and Send returns false. The setting holds for the whole process.
    signal(SIGPIPE, SIG_IGN);
    std::string path = program.empty() ? (StageDir() / "Simulator" / "sim").string() : program;
    int in[2], out[2], err[2];
    // Close-on-exec keeps the parent's pipe ends out of the child. If the child held the write end
    // of its own input, CloseInput could not show it an end. The copies made on 0, 1 and 2 do not
    // carry the flag.
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) return;
    if (pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&FPid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // While the parent kept a write end open, reading that output would not reach an end after the
    // child exits.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    FIn = in[1];
    FOut = out[0];
    FErr = err[0];
}

TSimProcess::~TSimProcess() {
    if (FPid > 0) {
        kill(FPid, SIGKILL);
        Wait();
    }
    for (int fd : {FIn, FOut, FErr})
        if (fd >= 0) close(fd);
}

bool TSimProcess::Send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = write(FIn, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

std::string TSimProcess::ReadReply(int milliseconds) {
    // One deadline for the whole reply, so output that trickles in does not extend the time.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        std::size_t end = FPending.find('\n');
        if (end != std::string::npos) {
            std::string reply = FPending.substr(0, end + 1);
            FPending.erase(0, end + 1);
            return reply;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        until - std::chrono::steady_clock::now())
                        .count();
        pollfd p{FOut, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buffer[65536];
        ssize_t got = read(FOut, buffer, sizeof buffer);
        if (got <= 0) break;
        FPending.append(buffer, static_cast<std::size_t>(got));
    }
    // The swap empties FPending, so a partial reply is handed out once and cannot begin the next
    // one.
    std::string partial;
    partial.swap(FPending);
    return partial;
}

// True when nothing is pending and nothing arrives in the time. A closed output also wakes poll,
// which gives false.
bool TSimProcess::Quiet(int milliseconds) {
    pollfd p{FOut, POLLIN, 0};
    return FPending.empty() && poll(&p, 1, milliseconds) == 0;
}

void TSimProcess::CloseInput() {
    if (FIn >= 0) close(FIn);
    FIn = -1;
}

void TSimProcess::Signal(int signal) {
    if (FPid > 0) kill(FPid, signal);
}

int TSimProcess::Wait() {
    if (FPid <= 0) return -1;
    // Drain both outputs while waiting, so a full pipe cannot stall the end.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    for (;;) {
        // Asked before draining: once the child is seen to have ended, the drain below still
        // collects its last output.
        pid_t ended = waitpid(FPid, &status, WNOHANG);
        for (auto [fd, text] : {std::pair{FOut, &FPending}, std::pair{FErr, &FStderr}}) {
            pollfd p{fd, POLLIN, 0};
            char buffer[4096];
            while (poll(&p, 1, 0) > 0) {
                ssize_t got = read(fd, buffer, sizeof buffer);
                if (got <= 0) break;
                text->append(buffer, static_cast<std::size_t>(got));
            }
        }
        if (ended == FPid) break;
        if (std::chrono::steady_clock::now() > until) {
            kill(FPid, SIGKILL);
            waitpid(FPid, &status, 0);
            FPid = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A reaped pid may be given to another process, so forgetting it keeps Signal and the
    // destructor from hitting a stranger.
    FPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string CycleRequest() {
    return "<<COM;CYCLE<<DAT;\n";
}

// CNT is the number of ARG fields that follow, so the two must change together.
std::string SetRequest(const std::string& name, const std::string& value) {
    return "<<COM;SET<<CNT;2<<ARG;" + name + "<<ARG;" + value + "<<DAT;\n";
}

std::string GetRequest(const std::string& name) {
    return "<<COM;GET<<CNT;1<<ARG;" + name + "<<DAT;";
}

std::string SetParRequest(long block, long param, const std::string& value) {
    return "<<COM;SETPAR<<CNT;3<<ARG;" + std::to_string(block) + "<<ARG;" +
           std::to_string(param) + "<<ARG;" + value + "<<DAT;\n";
}

namespace {

std::string Escaped(const std::string& value) {
    std::string text;
    for (char c : value) {
        if (c == '&')
            text += "&amp;";
        else if (c == '<')
            text += "&lt;";
        else if (c == '>')
            text += "&gt;";
        else
            text += c;
    }
    return text;
}

}  // namespace

std::string WriteExport(const TExportBlock& root) {
    // Filled by a full walk before writing starts, because a source may sit in a block written
    // later. An unknown source id yields block 0.
    std::map<long, long> blockOf;
    std::function<void(const TExportBlock&)> index = [&](const TExportBlock& block) {
        for (const TExportPar& par : block.Params) blockOf[par.Id] = block.Id;
        for (const TExportBlock& child : block.Children) index(child);
    };
    index(root);
    std::function<std::string(const TExportBlock&)> write = [&](const TExportBlock& block) {
        std::string text = "\n<A>\n<I>" + std::to_string(block.Id) + "</I>\n<T>FUNCTION</T>";
        if (!block.Function.empty()) text += "\n<F>" + block.Function + "</F>";
        for (const TExportBlock& child : block.Children) text += write(child);
        for (const TExportPar& par : block.Params) {
            text += "\n<P>\n<I>" + std::to_string(par.Id) + "</I>\n<N>" + par.Name + "</N>";
            if (!par.Value.empty()) text += "\n<V>" + Escaped(par.Value) + "</V>";
            if (par.Source != 0)
                text += "\n<P>" + std::to_string(par.Source) + "</P>\n<B>" +
                        std::to_string(blockOf[par.Source]) + "</B>";
            text += "</P>";
        }
        return text + "</A>";
    };
    return "<?xml version='1.0' encoding='Windows-1251' ?>\n" + write(root);
}

std::string ValueIn(const std::string& document, long id) {
    // Matches only when the three tags stand directly together, without line breaks, and the value
    // follows the id.
    std::string key = "<P><I>" + std::to_string(id) + "</I><V>";
    std::size_t at = document.find(key);
    if (at == std::string::npos) return "?";
    at += key.size();
    return document.substr(at, document.find('<', at) - at);
}
