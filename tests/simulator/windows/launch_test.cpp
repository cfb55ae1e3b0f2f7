// brevikanto from the staged tree with our engine and the real dravex,
// offscreen: both start, and dravex's end ends the engine.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/simulator/windows/dravexfixture.h"
#include "tests/support/runprogram.h"

// Runs the staged launcher as its own process and finds the programs it starts by polling /proc.
// Once both have been seen, the test sends SIGTERM to dravex, then polls the launcher with waitpid
// until it ends and checks that the engine's pid is gone too. Each wait has a deadline, so a
// launcher that hangs fails the test instead of blocking it.
extern char** environ;

using namespace std::chrono_literals;

namespace {

// Lists the children started by the parent's main thread; a parent that is gone gives an empty
// list.
std::vector<pid_t> Children(pid_t parent) {
    std::vector<pid_t> children;
    std::ifstream list("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                       "/children");
    for (pid_t pid; list >> pid;) children.push_back(pid);
    return children;
}

// The error code overload does not throw for a process that has just gone: the name comes back
// empty and matches neither program.
std::string ProgramOf(pid_t pid) {
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ignored)
        .filename()
        .string();
}

TEST(DravexLaunch, BrevikantoStartsBothAndDravexsEndEndsTheEngine) {
    std::string folder = (StageDir() / "TOVALIK").string();
    std::string program = (StageDir() / "TOVALIK/brevikanto/brevikanto").string();
    std::string exportPath = SampleExport();
    std::string language = "none.lng";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    char* argv[] = {program.data(), exportPath.data(), language.data(), nullptr};
    pid_t launcher = -1;
    ASSERT_EQ(posix_spawn(&launcher, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    pid_t dravex = -1, engine = -1;
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // A child between fork and exec still shows the launcher's own program, so the names are read
    // again on each pass.
    while ((dravex < 0 || engine < 0) && std::chrono::steady_clock::now() < deadline) {
        for (pid_t child : Children(launcher)) {
            std::string name = ProgramOf(child);
            if (name == "dravex") dravex = child;
            if (name == "sim") engine = child;
        }
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_GT(engine, 0) << "the engine did not start";
    EXPECT_GT(dravex, 0) << "dravex did not start";
    // A window that stays up is one that read the export and its first reply.
    std::this_thread::sleep_for(500ms);
    int status = 0;
    // With WNOHANG, 0 means the launcher still runs; its pid here would mean it has already ended.
    ASSERT_EQ(waitpid(launcher, &status, WNOHANG), 0) << "dravex ended by itself";
    if (dravex > 0) kill(dravex, SIGTERM);
    deadline = std::chrono::steady_clock::now() + 10s;
    pid_t ended = 0;
    while ((ended = waitpid(launcher, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    if (ended == 0) {
        kill(launcher, SIGKILL);
        waitpid(launcher, &status, 0);
        FAIL() << "brevikanto did not end with dravex";
    }
    if (engine > 0) {
        // Signal 0 delivers nothing and only asks whether the pid exists.
        EXPECT_EQ(kill(engine, 0), -1) << "the engine outlived dravex";
    }
}

}  // namespace
