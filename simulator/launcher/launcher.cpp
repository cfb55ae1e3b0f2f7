#include "simulator/launcher/launcher.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr auto kKillDelay = std::chrono::seconds(2);

// A pipe whose ends no child inherits except as the standard input or output
// it is given.
struct TPipe {
    int Read = -1;
    int Write = -1;

    TPipe() = default;
    TPipe(const TPipe&) = delete;
    TPipe& operator=(const TPipe&) = delete;
    ~TPipe() { Close(); }

    bool Open() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return false;
        Read = ends[0];
        Write = ends[1];
        return true;
    }
    void Close() {
        if (Read >= 0) close(Read);
        if (Write >= 0) close(Write);
        Read = Write = -1;
    }
};

// A pipe end created on a closed standard descriptor would be handed to the
// child as the wrong one: fill 0 to 2 first.
void FillStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            int opened = open("/dev/null", O_RDWR);
            if (opened >= 0 && opened != fd) close(opened);
        }
}

// Starts path with args, its standard input and output the given pipe ends,
// standard error inherited, in process group `group` (0: a new group led by
// the child). 0 or the error number.
int Spawn(const char* path, const std::vector<std::string>& args, int input, int output,
          pid_t group, pid_t* pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    // Whatever the launcher itself inherited stays with it.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The launcher blocks the signals it waits for, and may have been started
    // ignoring some: the children start with the defaults.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGCHLD, SIGPIPE}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, group);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int error = posix_spawn(pid, path, &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// Reaps pid when it has ended; true when it is gone.
bool Reap(pid_t pid, bool wait) {
    int status;
    pid_t ended;
    do ended = waitpid(pid, &status, wait ? 0 : WNOHANG);
    while (ended < 0 && errno == EINTR);
    return ended == pid || (ended < 0 && errno == ECHILD);
}

// Ends the group and reaps children, its members. The engine is reaped only
// here, so the group outlives every signal sent to it.
void EndGroup(pid_t group, std::vector<pid_t> children) {
    kill(-group, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + kKillDelay;
    sigset_t childEnded;
    sigemptyset(&childEnded);
    sigaddset(&childEnded, SIGCHLD);
    for (;;) {
        std::erase_if(children, [](pid_t pid) { return Reap(pid, false); });
        auto left = deadline - std::chrono::steady_clock::now();
        if (children.empty() || left <= std::chrono::nanoseconds(0)) break;
        auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        timespec wait{static_cast<time_t>(seconds.count()),
                      static_cast<long>((left - seconds).count())};
        sigtimedwait(&childEnded, nullptr, &wait);
    }
    if (children.empty()) return;
    kill(-group, SIGKILL);
    for (pid_t pid : children) Reap(pid, true);
}

std::string StartError(const char* path, int error) {
    return std::string("cannot start ") + path + ": " + std::strerror(error);
}

}  // namespace

TLaunchResult RunSimulation(const std::vector<std::string>& args) {
    TLaunchResult result;
    FillStandardDescriptors();
    // Inherited as ignored, SIGCHLD would take the children's exit statuses
    // away before they are waited for.
    std::signal(SIGCHLD, SIG_DFL);
    // What ends the run arrives as a blocked signal taken by the wait, so
    // none slips in between a check and the wait.
    sigset_t watched, previous;
    sigemptyset(&watched);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&watched, signal);
    sigprocmask(SIG_BLOCK, &watched, &previous);

    TPipe toEngine, toDravex;
    pid_t engine = -1, dravex = -1;
    if (!toEngine.Open() || !toDravex.Open()) {
        result.Error = std::string("cannot make a pipe: ") + std::strerror(errno);
    } else if (int error = Spawn(kEnginePath, args, toEngine.Read, toDravex.Write, 0, &engine)) {
        result.Error = StartError(kEnginePath, error);
    } else if (int error =
                   Spawn(kDravexPath, args, toDravex.Read, toEngine.Write, engine, &dravex)) {
        result.Error = StartError(kDravexPath, error);
        toEngine.Close();
        toDravex.Close();
        EndGroup(engine, {engine});
    } else {
        // Only the children hold the pipes now: when one of them ends, the
        // other reads the end of its input.
        toEngine.Close();
        toDravex.Close();
        bool dravexEnded = false;
        for (;;) {
            if (Reap(dravex, false)) {
                dravexEnded = true;
                break;
            }
            int signal = sigwaitinfo(&watched, nullptr);
            if (signal > 0 && signal != SIGCHLD) {
                result.Signal = signal;
                break;
            }
        }
        std::vector<pid_t> children{engine};
        if (!dravexEnded) children.push_back(dravex);
        EndGroup(engine, children);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return result;
}
