// The staged editor as a new user starts it: offscreen, from the installed
// tree, with an empty per-user area.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include "tests/editor/windows/editorfixture.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

TEST_F(TEditorTest, TheInstalledEditorWritesItsSettingsForANewUser) {
    std::string program = StagedProgramFolder() + "/tovalik";
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    const std::string projdir = PerUserConfig() + "/projdir.conf";
    // The settings are written during the start-up, before the window waits
    // for the user; the time limit only guards against a hang.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(PerUserConfig() + "/config-lang.xml") &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int status = 0;
    bool running = waitpid(pid, &status, WNOHANG) == 0;
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    EXPECT_TRUE(running) << "the editor ended by itself";
    EXPECT_EQ(ReadWholeFile(projdir), Home() + "/Tovalik/Projects\r\n" + Home() +
                                          "/Tovalik/Custom\r\nask projects\r\nask custom");
    EXPECT_TRUE(fs::is_directory(Home() + "/Tovalik/Projects"));
    EXPECT_TRUE(fs::exists(PerUserConfig() + "/config-http.xml"));
    EXPECT_TRUE(fs::exists(PerUserConfig() + "/u-dirs.conf"));
    EXPECT_FALSE(fs::exists(StagedProgramFolder() + "/CONFIG/projdir.conf"));
}

}  // namespace
