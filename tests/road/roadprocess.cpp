/*
 * Runs a program straight from its argument vector, with no shell to split or expand the words,
 * and returns its exit status together with its stderr.
 */
#include "tests/road/roadprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

extern char** environ;

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TProcessRun RunProcess(const std::vector<std::string>& args) {
    TProcessRun run;
    char logName[] = "/tmp/tovalik-road-stderr-XXXXXX";
    const int log = mkstemp(logName);
    if (log < 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A file, unlike a pipe, cannot fill up and block the child while waitpid waits for it.
    posix_spawn_file_actions_adddup2(&actions, log, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // No PATH search here: args[0] must be a path.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.Status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(log);
    // Opened afresh by name, so reading starts at the first byte; must precede the removal.
    run.Stderr = ReadText(logName);
    std::remove(logName);
    return run;
}
