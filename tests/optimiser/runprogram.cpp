/*
 * Starts child programs for the tests and handles the files they read and write. RunProgram sends
 * the child's two output streams to files in a temporary folder, waits for the child to end and
 * only then reads both files back, so neither stream can fill a pipe and stall the child. The
 * folder goes when the function returns, after the texts are in the result.
 */
#include "tests/optimiser/runprogram.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

TProgramRun RunProgram(const std::vector<std::string>& argv) {
    TTempFolder capture;
    std::string outPath = capture / "stdout";
    std::string errPath = capture / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // These pointers borrow from argv, which must hold at least the program's path; the list ends
    // with a null pointer, as posix_spawn requires.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    TProgramRun run;
    // If the spawn fails, ExitCode keeps its -1 and the wait is skipped.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        // A signal can interrupt waitpid, which then returns -1, so the wait is repeated.
        while (waitpid(pid, &status, 0) < 0) {
        }
        if (WIFEXITED(status)) run.ExitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.Stdout = ReadWholeFile(outPath);
    run.Stderr = ReadWholeFile(errPath);
    return run;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

TTempFolder::TTempFolder() {
    // mkdtemp writes the unique name over the six X's in place, so base is also the result.
    std::string base = std::filesystem::temp_directory_path().string() + "/tovalik-test-XXXXXX";
    if (mkdtemp(base.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    FPath = base;
}

TTempFolder::~TTempFolder() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

std::string StagedProgramFolder() {
    // The build's own stage when the environment names none.
    const char* stage = std::getenv("TOVALIK_STAGE");
    return std::string(stage != nullptr ? stage : TOVALIK_BUILD_STAGE) + "/TOVALIK";
}
