/*
 * Helpers for running programs and handling files in tests. RunProgram joins several of them: it
 * makes a TTempFolder, puts the input there with WriteWholeFile, spawns the program with its
 * streams tied to files in that folder, waits, and reads the results back before the folder is
 * removed. SourceDir and StageDir let the environment override paths fixed at build time.
 */
#include "tests/support/runprogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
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

// Files rather than pipes carry the streams, so a program can write any amount, or leave its input
// unread, without blocking the test. argv[0] has to be a path, as posix_spawn does not search
// PATH, and argv must not be empty.
TProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& input,
                       TStandardInput kind) {
    TTempFolder capture;
    std::string inPath = capture / "stdin";
    std::string outPath = capture / "stdout";
    std::string errPath = capture / "stderr";
    WriteWholeFile(inPath, input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (kind == TStandardInput::Text)
        posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    else if (kind == TStandardInput::Folder)
        posix_spawn_file_actions_addopen(&actions, 0, capture.Path().c_str(),
                                         O_RDONLY | O_DIRECTORY, 0);
    else
        posix_spawn_file_actions_addclose(&actions, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    TProgramRun run;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        pid_t ended;
        // A signal handled by the test process can interrupt the wait, which is then repeated. A
        // child ended by a signal fails WIFEXITED and leaves ExitCode at -1.
        while ((ended = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (ended == pid && WIFEXITED(status)) run.ExitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.Stdout = ReadWholeFile(outPath);
    run.Stderr = ReadWholeFile(errPath);
    return run;
}

bool RebaseRequested() {
    // Only the first character is compared, so "0" or an empty value does not ask for a rebase by
    // this route.
    if (const char* env = std::getenv("TOVALIK_REBASE"); env != nullptr && *env == '1') return true;
    for (const auto& arg : ::testing::internal::GetArgvs())
        if (arg == "--rebase") return true;
    return false;
}

bool IsOneLine(const std::string& text) {
    // The first line break has to be the last character: "a\n" passes, "a\nb\n" and "a" do not.
    // The empty check is needed because size() - 1 would wrap round to npos, which is what find
    // returns for an empty text.
    return !text.empty() && text.find('\n') == text.size() - 1;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also ends here, for instance when the parent folder is missing, as this
    // function creates no folders.
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Keys look like "sub/a.txt". Folders get no entry, so an empty one does not show, and a missing
// starting folder throws.
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] =
                ReadWholeFile(entry.path().string());
    return files;
}

TTempFolder::TTempFolder() {
    std::string base = std::filesystem::temp_directory_path().string() + "/tovalik-test-XXXXXX";
    // mkdtemp fills in the X's within base itself, so base holds the real name afterwards.
    if (mkdtemp(base.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    FPath = base;
}

TTempFolder::~TTempFolder() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor, which would
    // end the test program.
    std::filesystem::remove_all(FPath, ignored);
}

std::vector<std::string> TTempFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FPath))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so sorting lets tests compare with a written list.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

std::filesystem::path FromEnvironment(const char* name, const char* fallback) {
    const char* dir = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return dir != nullptr && *dir != '\0' ? dir : fallback;
}

}  // namespace

std::filesystem::path SourceDir() {
    return FromEnvironment("TOVALIK_SOURCE", TOVALIK_BUILD_SOURCE);
}

std::filesystem::path StageDir() {
    return FromEnvironment("TOVALIK_STAGE", TOVALIK_BUILD_STAGE);
}

std::string StagedProgramFolder() {
    return (StageDir() / "TOVALIK").string();
}
