// brevikanto with stand-in children in a temporary installed tree.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/runprogram.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// <root>/TOVALIK (the current folder of the launcher), <root>/Simulator/sim
// and <root>/dravex/dravex, both the stub.
class TLauncherTree {
  public:
    // Leaving out a child gives the tests a tree in which the launcher cannot start it.
    explicit TLauncherTree(bool engine = true, bool dravex = true) {
        fs::create_directories(FRoot / "TOVALIK");
        fs::create_directories(FRoot / "reports");
        if (engine) Install("Simulator/sim");
        if (dravex) Install("dravex/dravex");
    }
    // The stub takes its role from the last part of the path it is started by, so the file name
    // given here decides whether it acts and reports as sim or as dravex.
    void Install(const std::string& relative) {
        fs::create_directories((FRoot / relative).parent_path());
        fs::copy_file(LAUNCHER_STUB, FRoot / relative, fs::copy_options::overwrite_existing);
    }
    std::string Root() const { return FRoot.Path(); }
    std::string Report(const std::string& name) const {
        return ReadWholeFile(FRoot / ("reports/" + name));
    }
    bool HasReport(const std::string& name) const {
        return fs::exists(FRoot / ("reports/" + name));
    }
    // The pid a child reported, waiting a while for it; -1 when none came.
    pid_t ReportedPid(const std::string& role, std::chrono::milliseconds wait = 60s) const {
        auto deadline = std::chrono::steady_clock::now() + wait;
        // The stub writes each report under a temporary name and then renames it, so a report that
        // exists is complete and stoi below does not meet half a number.
        while (!HasReport(role + ".pid") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        return HasReport(role + ".pid") ? std::stoi(Report(role + ".pid")) : -1;
    }

  private:
    // Adds the / operator to the temporary folder, so that paths below it are built as with
    // fs::path.
    struct TFolder : TTempFolder {
        fs::path operator/(const std::string& name) const { return fs::path(Path()) / name; }
    } FRoot;
};

struct TLaunch {
    pid_t Pid = -1;
    std::string OutPath;
    std::string ErrPath;
};

// Starts the staged brevikanto in the tree's program folder with the stubs'
// behaviours.
TLaunch Start(const TLauncherTree& tree, const std::vector<std::string>& args,
              const std::string& engine, const std::string& dravex) {
    TLaunch launch;
    launch.OutPath = tree.Root() + "/reports/brevikanto.out";
    launch.ErrPath = tree.Root() + "/reports/brevikanto.err";
    std::string program = StagedProgramFolder() + "/brevikanto/brevikanto";
    // This is the launcher's whole environment, with nothing of the test's own. The stubs read
    // their folder and behaviour from it, so it has to be handed down to them.
    std::vector<std::string> env = {"TOVALIK_STUB_DIR=" + tree.Root() + "/reports",
                                    "TOVALIK_STUB_SIM=" + engine, "TOVALIK_STUB_DRAVEX=" + dravex,
                                    "PATH=/usr/bin:/bin"};
    // Both arrays only point into program, args and env. They are built before the fork, so that
    // the child has nothing left to do but system calls.
    std::vector<char*> argv{program.data()}, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The launcher names its children relative to this folder, as ../Simulator/sim and
    // ../dravex/dravex in its error texts.
    std::string folder = tree.Root() + "/TOVALIK";
    launch.Pid = fork();
    if (launch.Pid == 0) {
        // These descriptors stay open across execve beside their copies on 0, 1 and 2. The
        // launcher therefore begins with extra ones, which the tests of the fds reports expect not
        // to reach its children.
        int in = open("/dev/null", O_RDONLY);
        int out = open(launch.OutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(launch.ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || chdir(folder.c_str()) != 0)
            _exit(127);
        execve(argv[0], argv.data(), envp.data());
        // _exit leaves without running the exit handlers and stream flushes copied from the test
        // process. Code 127 then tells a failed start from the launcher's own codes 0 and 1.
        _exit(127);
    }
    return launch;
}

// Took is set only when the launcher ended within the limit; after a timeout all three fields keep
// their defaults.
struct TEnded {
    int ExitCode = -1;  // -1 when ended by a signal or not at all
    int Signal = 0;
    std::chrono::milliseconds Took{0};
};

// Polls every 5 ms instead of blocking, so that a hanging launcher can be killed at the limit and
// reported as a failure. Took counts from this call, not from the fork.
TEnded WaitFor(const TLaunch& launch, std::chrono::seconds limit = 90s) {
    TEnded ended;
    auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        pid_t done = waitpid(launch.Pid, &status, WNOHANG);
        if (done == launch.Pid) break;
        if (std::chrono::steady_clock::now() - start > limit) {
            kill(launch.Pid, SIGKILL);
            waitpid(launch.Pid, &status, 0);
            ADD_FAILURE() << "brevikanto did not end";
            return ended;
        }
        std::this_thread::sleep_for(5ms);
    }
    ended.Took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    if (WIFEXITED(status)) ended.ExitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ended.Signal = WTERMSIG(status);
    return ended;
}

TEnded RunLauncher(const TLauncherTree& tree, const std::vector<std::string>& args,
           const std::string& engine, const std::string& dravex) {
    return WaitFor(Start(tree, args, engine, dravex));
}

// Signal 0 delivers nothing and only asks whether the process exists. An unreaped zombie still
// exists, so true also means that somebody has collected it. The test for pid > 0 matters because
// kill takes 0 and -1 as groups of processes.
bool IsGone(pid_t pid) {
    return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

// Ends each argument with a zero byte, as the stub's args report does. Empty arguments and ones
// with spaces thus stay distinct: "a" and "" give a, zero, zero.
std::string Joined(const std::vector<std::string>& args) {
    std::string text;
    for (const auto& a : args) text += a + '\0';
    return text;
}

TEST(Brevikanto, ArgumentsArriveUnchangedAndBytesCrossBothPipes) {
    // No arguments at all, paths with spaces, and texts that a shell would split, expand or drop.
    const std::vector<std::vector<std::string>> rows = {
        {},
        {"/home/user/My projects/!simu!.tmp", "/opt/Tovalik/TOVALIK/CONFIG/lang ru.xml"},
        {"\"quoted\"", "", "tab\there", "$HOME", "*", "a;b|c", "--help"},
    };
    for (const auto& args : rows) {
        SCOPED_TRACE(Joined(args));
        TLauncherTree tree;
        // Dravex says ping, and the engine reports it and answers pong, which dravex reports in
        // turn. Each got report therefore proves one of the two pipes.
        TEnded ended = RunLauncher(tree, args, "echo", "echo");
        EXPECT_EQ(ended.ExitCode, 0);
        EXPECT_EQ(ReadWholeFile(tree.Root() + "/reports/brevikanto.err"), "");
        EXPECT_EQ(tree.Report("sim.args"), Joined(args));
        EXPECT_EQ(tree.Report("dravex.args"), Joined(args));
        EXPECT_EQ(tree.Report("sim.got"), "ping");
        EXPECT_EQ(tree.Report("dravex.got"), "pong");
        // Only its two pipe ends and the inherited standard error.
        EXPECT_EQ(tree.Report("sim.fds"), "0 1 2 ");
        EXPECT_EQ(tree.Report("dravex.fds"), "0 1 2 ");
        // After its answer the echo engine reads until its input ends, so it is gone only if the
        // launcher's end has closed that input or stopped it.
        EXPECT_TRUE(IsGone(tree.ReportedPid("sim")));
    }
}

TEST(Brevikanto, EngineIsEndedWhenDravexEnds) {
    struct TRow {
        const char* Engine;
        bool NeedsKill;  // ignores SIGTERM
    };
    for (TRow row : {TRow{"busy", false}, TRow{"stubborn", true}}) {
        SCOPED_TRACE(row.Engine);
        TLauncherTree tree;
        // The quit stub waits for the engine's pid report before it ends. A stubborn engine
        // ignores SIGTERM before it writes that report, so the launcher's signal cannot come too
        // early for it.
        TEnded ended = RunLauncher(tree, {"x"}, row.Engine, "quit");
        EXPECT_EQ(ended.ExitCode, 0);
        EXPECT_TRUE(IsGone(tree.ReportedPid("sim")));
        // A stubborn engine is killed only after its grace; a willing one
        // ends on SIGTERM itself.
        if (row.NeedsKill)
            EXPECT_GE(ended.Took, 2s);
        else
            EXPECT_EQ(tree.Report("sim.term"), "term");
    }
}

TEST(Brevikanto, DravexsEndIsTheEndOfTheEnginesInput) {
    TLauncherTree tree;
    // The engine sees the end only when no process holds the write end of its input any more; a
    // copy left open in the launcher would keep it reading.
    TEnded ended = RunLauncher(tree, {}, "eofwatch", "quit");
    EXPECT_EQ(ended.ExitCode, 0);
    // The engine ignores SIGTERM: it can only report the end of its input
    // when that came before the SIGKILL.
    EXPECT_EQ(tree.Report("sim.eof"), "eof");
}

TEST(Brevikanto, EnginesEndIsTheEndOfDravexsInput) {
    TLauncherTree tree;
    // No branch of the stub knows "die", so the engine writes its first reports and exits with 0.
    // Dravex reads until its input ends; after 60 s it reports "timeout" instead, well before
    // WaitFor's limit of 90 s.
    TEnded ended = RunLauncher(tree, {}, "die", "eof");
    EXPECT_EQ(ended.ExitCode, 0);
    EXPECT_EQ(tree.Report("dravex.eof"), "eof");
}

TEST(Brevikanto, WithoutAnEngineNothingStarts) {
    TLauncherTree tree(false, true);
    TEnded ended = RunLauncher(tree, {"a"}, "busy", "echo");
    EXPECT_EQ(ended.ExitCode, 1);
    std::string error = ReadWholeFile(tree.Root() + "/reports/brevikanto.err");
    EXPECT_TRUE(IsOneLine(error)) << error;
    EXPECT_NE(error.find("../Simulator/sim"), std::string::npos) << error;
    // The stub writes its args report as soon as it runs, so a missing report shows that dravex
    // was not started.
    EXPECT_FALSE(tree.HasReport("dravex.args"));
}

TEST(Brevikanto, DravexThatCannotStartLeavesNoEngine) {
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "not executable" : "missing");
        TLauncherTree tree(true, false);
        // A tree without dravex lacks even its folder, so the second case has to create it before
        // it writes the file.
        if (present) {
            fs::create_directories(tree.Root() + "/dravex");
            WriteWholeFile(tree.Root() + "/dravex/dravex", "not a program");
        }
        TEnded ended = RunLauncher(tree, {"a"}, "busy", "echo");
        EXPECT_EQ(ended.ExitCode, 1);
        std::string error = ReadWholeFile(tree.Root() + "/reports/brevikanto.err");
        EXPECT_TRUE(IsOneLine(error)) << error;
        EXPECT_NE(error.find("../dravex/dravex"), std::string::npos) << error;
        // The engine may have been ended before it could report; one that
        // reports must be gone.
        pid_t engine = tree.ReportedPid("sim", 1s);
        if (engine > 0) {
            EXPECT_TRUE(IsGone(engine));
            // A busy engine waits for SIGTERM without limit, so one that is left over is ended
            // here and does not outlive the failed test.
            if (!IsGone(engine)) kill(engine, SIGKILL);
        }
    }
}

TEST(Brevikanto, TerminationSignalsEndBothChildren) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        TLauncherTree tree;
        // Start is used instead of RunLauncher because the signal has to come while the launcher
        // runs. Both stubs wait without limit here, so nothing ends before it.
        TLaunch launch = Start(tree, {}, "busy", "wait");
        pid_t engine = tree.ReportedPid("sim");
        pid_t dravex = tree.ReportedPid("dravex");
        ASSERT_GT(engine, 0);
        ASSERT_GT(dravex, 0);
        kill(launch.Pid, signal);
        TEnded ended = WaitFor(launch);
        // The launcher has to die by the very signal it got; an ordinary exit would leave Signal
        // at 0.
        EXPECT_EQ(ended.Signal, signal);
        EXPECT_TRUE(IsGone(engine));
        EXPECT_TRUE(IsGone(dravex));
    }
}

}  // namespace
