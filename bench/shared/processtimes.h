// Times programs run as child processes, for the benchmarks that set a
// program beside a reference on the same files.
#pragma once

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

// Wall time and processor time (user and system) of one run, in seconds,
// and the most memory the program held at once.
struct TTimes {
    double Wall = 0;
    double Cpu = 0;
    long PeakKiB = 0;  // resident, as the system counts it
};

// Runs argv as a child process, its standard output into the file output
// when one is named, and times it; throws when it cannot start or does not
// end with exit code 0.
inline TTimes TimeProcess(const std::vector<std::string>& argv, const std::string& output = {}) {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error) throw std::runtime_error(argv[0] + ": cannot be started: " + std::strerror(error));
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        throw std::runtime_error(argv[0] + ": lost while waiting for it");
    auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(argv[0] + " " + argv[1] + ": failed");
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return {std::chrono::duration<double>(end - start).count(),
            seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

// The fastest of runs, wall and processor time each on its own, and the
// smallest peak. before
// (untimed) puts back whatever a run changes in its inputs.
inline TTimes Best(int runs, const std::vector<std::string>& argv, const std::string& output = {},
                   const std::function<void()>& before = {}) {
    auto once = [&] {
        if (before) before();
        return TimeProcess(argv, output);
    };
    TTimes best = once();
    for (int r = 1; r < runs; ++r) {
        TTimes next = once();
        best.Wall = std::min(best.Wall, next.Wall);
        best.Cpu = std::min(best.Cpu, next.Cpu);
        best.PeakKiB = std::min(best.PeakKiB, next.PeakKiB);
    }
    return best;
}
