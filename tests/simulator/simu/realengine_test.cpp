// dravex's engine link against our engine, started on the sample export with
// its standard input and output on two pipes, as brevikanto joins them.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "simulator/simu/simu.h"
#include "tests/support/runprogram.h"

// Checks what a script cannot show: which values the running engine accepts, how its clock moves,
// and that what was sent comes back in the document of a later step. Each test starts an engine of
// its own through TEngineRun, so no setting carries over to another test. Started has to be
// checked first, because a failed start leaves no usable link. Engine and link read the same
// export, which is why block and parameter numbers mean the same on both sides.
extern char** environ;

using namespace simu;

namespace {

std::string SampleExport() {
    return (SourceDir() / "data/samples/simulation.xml").string();
}

// The staged engine on the sample export, and the link to it.
class TEngineRun {
  public:
    // Sets up in a fixed order: pipes, child process, closing of the child's ends, link. If a pipe
    // fails it returns early and Started stays false.
    TEngineRun() {
        int requests[2], replies[2];
        // Close-on-exec keeps the test's own pipe ends out of the engine. Otherwise the engine
        // would hold a write end of its own input and could not see that input end.
        if (pipe2(requests, O_CLOEXEC) != 0 || pipe2(replies, O_CLOEXEC) != 0) return;
        FRequestFd = requests[1];
        FReplyFd = replies[0];
        std::string program = (StageDir() / "Simulator/sim").string();
        std::string exportPath = SampleExport();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The copies made by dup2 do not carry the close-on-exec flag, so just descriptors 0 and 1
        // survive into the engine.
        posix_spawn_file_actions_adddup2(&actions, requests[0], 0);
        posix_spawn_file_actions_adddup2(&actions, replies[1], 1);
        char* argv[] = {program.data(), exportPath.data(), nullptr};
        // posix_spawn returns an error number and may leave the process id undefined on failure;
        // -1 marks that there is nothing to stop.
        if (posix_spawn(&FPid, program.c_str(), &actions, nullptr, argv, environ) != 0) FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The engine has its own copies now. If the test kept the write end of the replies, the
        // engine's death would not show as the end of its output.
        close(requests[0]);
        close(replies[1]);
        std::string error;
        Simu = CreateSimu(exportPath, &error, FRequestFd, FReplyFd, std::chrono::seconds(5));
        if (!Simu) ADD_FAILURE() << error;
    }
    // The link goes before the descriptors it works on. waitpid then collects the child, so that
    // no dead process is left behind after the test.
    ~TEngineRun() {
        Simu.reset();
        if (FRequestFd >= 0) close(FRequestFd);
        if (FReplyFd >= 0) close(FReplyFd);
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
    }
    bool Started() const { return FPid > 0 && Simu; }
    // Call it once, and only after Started: kill with -1 would signal every process within reach.
    // waitpid returns when the engine is dead, so its pipe ends are closed by then, and the -1
    // keeps the destructor from signalling a number that may belong to another process.
    void KillEngine() {
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
        FPid = -1;
    }
    TListItem& Item(const char* name) {
        TListItem* item = Simu->FindWatchGroup("Boiler house")->FindWatchItem(name);
        if (!item) throw std::runtime_error(std::string("no watch item ") + name);
        return *item;
    }
    std::string Shown(const char* name) {
        const char* text = Simu->GetItemText(Item(name));
        return text ? text : "(none)";
    }

    std::unique_ptr<TSimu> Simu;

  private:
    pid_t FPid = -1;
    int FRequestFd = -1;
    int FReplyFd = -1;
};

struct TVariableCase {
    const char* Name;
    const char* Sent;
    const char* Read;  // nullptr: the engine refuses what was sent
};

// The rows share one engine and build on each other: CYCLE is 2 when 0 and -1 are refused, and
// must still be 2 afterwards.
TEST(RealEngine, VariablesAreSetAndReadBack) {
    TEngineRun run;
    ASSERT_TRUE(run.Started());
    const TVariableCase cases[] = {
        {"CYCLE", "0.5", "0.5"},     {"CYCLE", "2", "2"},
        {"SIMUTIME", "9:30", "09:30"}, {"SIMUTIME", "12:30", "12:30"},
        {"SIMUDATE", "05/11", "05/11"}, {"WEEKDAY", "6", "6"},
        {"CYCLE", "0", nullptr},     {"CYCLE", "-1", nullptr},
        {"SIMUTIME", "25:00", nullptr}, {"SIMUDATE", "31/02", nullptr},
        {"WEEKDAY", "7", nullptr},   {"SPEED", "1", nullptr},
    };
    for (const TVariableCase& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + c.Sent);
        const char* before = run.Simu->GetVariable(c.Name);
        // Copied, so that the comparison does not depend on how long the returned text stays
        // valid.
        std::string kept = before ? before : "";
        EXPECT_EQ(run.Simu->SetVariable(c.Name, c.Sent), c.Read != nullptr);
        const char* now = run.Simu->GetVariable(c.Name);
        if (c.Read) {
            ASSERT_NE(now, nullptr);
            EXPECT_STREQ(now, c.Read);
        } else if (before) {
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(std::string(now), kept);  // a refused value changes nothing
        } else {
            // A variable the engine does not know, like SPEED, cannot be read before or after.
            EXPECT_EQ(now, nullptr);
        }
        EXPECT_FALSE(run.Simu->IsEnded()) << run.Simu->EndReason();
    }
}

// A step of 60 seconds from 23:59 lands on 00:00, which carries the day over and, from 31/12, the
// year: the date must read 01/01.
TEST(RealEngine, StepsMoveTheClockAcrossMidnightAndTheYear) {
    TEngineRun run;
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.Simu->SetVariable("SIMUDATE", "31/12"));
    ASSERT_TRUE(run.Simu->SetVariable("SIMUTIME", "23:59"));
    ASSERT_TRUE(run.Simu->SetVariable("CYCLE", "60"));
    ASSERT_TRUE(run.Simu->Cycle());
    ASSERT_NE(run.Simu->GetCycleModel(), nullptr);
    EXPECT_STREQ(run.Simu->GetVariable("SIMUTIME"), "00:00");
    EXPECT_STREQ(run.Simu->GetVariable("SIMUDATE"), "01/01");
}

// An item the document lacks would show as "(none)", since the step's model is not filled up from
// the export.
TEST(RealEngine, StepDocumentHoldsEveryWatchedValue) {
    TEngineRun run;
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.Simu->Cycle());
    ASSERT_NE(run.Simu->GetCycleModel(), nullptr);
    for (const char* name : {"Setpoint", "Schedule", "Valve", "Valve gain", "Pulse", "Pump button",
                             "Day off", "Segment", "Work ends", "Clock", "Holiday",
                             "Holiday out", "Outside air", "Alarm input"})
        EXPECT_NE(run.Shown(name), "(none)") << name;
    // Constant inputs come back as the export holds them.
    EXPECT_EQ(run.Shown("Valve gain"), "2.00");
    EXPECT_EQ(run.Shown("Work ends"), "17:00");
    EXPECT_EQ(run.Shown("Holiday"), "25/12");
    EXPECT_EQ(run.Shown("Outside air"), "15.5");
}

// Covers the different ways of writing a value: decimal comma, time, date and plain number. The
// step in between matters, as the values are then read from the engine's document and not from
// what the link noted when it sent them.
TEST(RealEngine, ParameterValuesAreSetThroughTheEngine) {
    TEngineRun run;
    ASSERT_TRUE(run.Started());
    EXPECT_TRUE(run.Simu->SetItemValue(run.Item("Valve gain"), "2,5"));
    EXPECT_TRUE(run.Simu->SetItemValue(run.Item("Work ends"), "18:45"));
    EXPECT_TRUE(run.Simu->SetItemValue(run.Item("Holiday"), "01/05"));
    EXPECT_TRUE(run.Simu->SetItemValue(run.Item("Day off"), "4"));
    // What the engine took shows in its next document.
    ASSERT_TRUE(run.Simu->Cycle());
    ASSERT_NE(run.Simu->GetCycleModel(), nullptr);
    EXPECT_EQ(run.Shown("Valve gain"), "2.50");
    EXPECT_EQ(run.Shown("Work ends"), "18:45");
    EXPECT_EQ(run.Shown("Holiday"), "01/05");
    EXPECT_EQ(run.Shown("Day off"), "4");
    // Unknown identities are refused, change nothing, and the link goes on.
    EXPECT_FALSE(run.Simu->SetPar(999999, 49, "1900"));
    EXPECT_FALSE(run.Simu->SetPar(47, 999999, "1900"));
    EXPECT_TRUE(run.Simu->Cycle());
    EXPECT_EQ(run.Shown("Work ends"), "18:45");
    EXPECT_FALSE(run.Simu->IsEnded());
}

TEST(RealEngine, EnginesEndEndsTheLink) {
    TEngineRun run;
    ASSERT_TRUE(run.Started());
    // A good step first, so that there is a cycle model whose removal can be seen after the
    // engine's death.
    ASSERT_TRUE(run.Simu->Cycle());
    run.KillEngine();
    EXPECT_FALSE(run.Simu->Cycle());
    EXPECT_TRUE(run.Simu->IsEnded());
    EXPECT_FALSE(run.Simu->SetVariable("CYCLE", "1"));
    EXPECT_EQ(run.Simu->GetCycleModel(), nullptr);
    EXPECT_EQ(run.Shown("Outside air"), "15.5");
}

}  // namespace
