/*
 * Runs a real engine process for the window tests and puts a recording thread between it and the
 * simulation link. What the link writes goes down one pipe to Forward, which appends it to FSent
 * under FLock and then writes it to the engine's standard input; replies skip the recorder and go
 * straight from the engine's standard output to Simu. The threads share only the lock-guarded
 * record, and teardown depends on closing the request pipe before joining the thread. The dialogs
 * log what they were asked and hand out answers a test queued beforehand. One Qt application, set
 * up through a global test environment, serves the whole run.
 */
#include "tests/simulator/windows/dravexfixture.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "simulator/launcher/launcher.h"
#include "tests/support/runprogram.h"
#include "tests/support/translationrecord.h"

extern char** environ;

namespace {

// One application for every test, offscreen, with its settings in a folder
// of its own, and a record of every text the translation table is asked for.
class TQtEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Writing to an engine that was killed raises SIGPIPE, which by default would end the test
        // process. Ignored, the write fails with EPIPE instead and Forward can carry on.
        std::signal(SIGPIPE, SIG_IGN);
        // mkdtemp overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal. If it fails, FSettings stays empty and TearDown removes nothing.
        static char pattern[] = "/tmp/dravex-settings-XXXXXX";
        if (char* folder = mkdtemp(pattern)) {
            FSettings = folder;
            setenv("XDG_CONFIG_HOME", folder, 1);
        }
        // Qt picks its platform while the application is constructed, so the variables above have
        // to be set by now.
        FApp = std::make_unique<QApplication>(FArgc, FArgv);
        FRecord = std::make_unique<TTranslationRecord>();
    }
    void TearDown() override {
        FRecord.reset();
        FApp.reset();
        if (!FSettings.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(FSettings, ignored);
        }
    }

  private:
    // QApplication keeps references to argc and argv, so these are members declared ahead of FApp
    // and outlive it.
    int FArgc = 1;
    char FName[16] = "dravex_test";
    char* FArgv[2] = {FName, nullptr};
    std::unique_ptr<QApplication> FApp;
    std::unique_ptr<TTranslationRecord> FRecord;
    std::string FSettings;
};

// GoogleTest takes ownership of the environment and deletes it; nothing here may.
testing::Environment* const QtEnvironment = testing::AddGlobalTestEnvironment(new TQtEnvironment);

}  // namespace

// Looks only at the children of top-level groups and returns the first match. The " (" in the
// comparison keeps "Level" from matching a line such as "Level2 (m) = 1".
QTreeWidgetItem* WatchNode(const QTreeWidget& tree, const QString& name) {
    for (int g = 0; g < tree.topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tree.topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->text(0).startsWith(name + " (")) return group->child(i);
    }
    ADD_FAILURE() << "no node " << name.toStdString();
    return nullptr;
}

std::string SampleExport() { return (SourceDir() / "data/samples/simulation.xml").string(); }

std::string TankExport(const char* fileName, const std::string& encoding,
                       const std::string& levelName, const std::string& copyUnits) {
    // Shared by every call, so a path returned earlier stays usable after later calls; a repeated
    // fileName means the same path again.
    static TTempFolder folder;
    // The names go in as raw bytes without XML escaping. That lets a test pass a broken UTF-8
    // sequence, but a "<" or "&" would spoil the markup.
    WriteWholeFile(
        folder / fileName,
        "<?xml version='1.0'" + encoding +
            " ?>\n"
            "<A><I>1</I><T>FUNCTION</T><F>MAIN</F><A><I>2</I><T>DEVICE</T><F>CTRL51</F>"
            "<A><I>3</I><T>FUNCTION</T><F>SetAn</F><P><I>4</I><N>IN</N><V>2</V></P>"
            "<P><I>5</I><N>OUT</N><V>0</V></P></A>"
            "<L><N>__WATCH</N>"
            "<T><N>" + levelName + "</N><P>4</P><B>3</B><U>m</U><D>1</D><t>float</t><i>input</i></T>"
            "<T><N>Copy</N><P>5</P><B>3</B><U>" + copyUnits + "</U><D>1</D><t>float</t><i>output</i></T></L>"
            "<N>Tank</N></A></A>");
    return folder / fileName;
}

TRecordedEngine::TRecordedEngine(const std::string& exportPath, TEngineStart start) {
    int requests[2], engineIn[2], replies[2];
    // Close-on-exec keeps the engine from inheriting the other pipe ends. If it held the write end
    // of its own input, it would never see that input end.
    if (pipe2(requests, O_CLOEXEC) != 0 || pipe2(engineIn, O_CLOEXEC) != 0 ||
        pipe2(replies, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipes";
        return;
    }
    FRequestFd = requests[1];
    FRecordFd = requests[0];
    FEngineInFd = engineIn[1];
    FReplyFd = replies[0];
    bool asLauncher = start == TEngineStart::AsLauncher;
    std::string program = asLauncher ? kEnginePath : (StageDir() / "Simulator/sim").string();
    std::string folder = (StageDir() / "TOVALIK").string();
    std::string path = exportPath;
    std::string language = "none.lng";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes the folder in the child alone, before the program is started, so the relative engine
    // path is looked up from there.
    if (asLauncher) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_adddup2(&actions, engineIn[0], 0);
    posix_spawn_file_actions_adddup2(&actions, replies[1], 1);
    // A direct start has a null third entry, which ends the list after the export; a launcher
    // start passes "none.lng" there.
    char* argv[] = {program.data(), path.data(), asLauncher ? language.data() : nullptr, nullptr};
    // After a failed spawn the pid is unspecified, so it is set to -1, which Kill and Stop both
    // ignore.
    if (posix_spawn(&FPid, program.c_str(), &actions, nullptr, argv, environ) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies now. Keeping replies[1] open here would hide the end of the
    // replies when the engine dies.
    close(engineIn[0]);
    close(replies[1]);
    // Has to run before CreateSimu, because requests reach the engine only through Forward.
    FRecorder = std::thread([this] { Forward(); });
    std::string error;
    Simu = simu::CreateSimu(exportPath, &error, FRequestFd, FReplyFd, std::chrono::seconds(5));
    if (!Simu) ADD_FAILURE() << error;
}

TRecordedEngine::~TRecordedEngine() {
    // The link goes first, while its descriptors are open. Closing the request end then makes the
    // read in Forward return 0, so the join can finish; the descriptors Forward uses are closed
    // only after that.
    Simu.reset();
    if (FRequestFd >= 0) close(FRequestFd);
    if (FRecorder.joinable()) FRecorder.join();
    if (FRecordFd >= 0) close(FRecordFd);
    if (FEngineInFd >= 0) close(FEngineInFd);
    if (FReplyFd >= 0) close(FReplyFd);
    Kill();
}

void TRecordedEngine::Forward() {
    char buffer[4096];
    for (;;) {
        ssize_t got = read(FRecordFd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        {
            // Recorded before it is passed on, so once a reply has arrived, Sent already contains
            // the request that caused it.
            std::lock_guard<std::mutex> hold(FLock);
            FSent.append(buffer, size_t(got));
        }
        // An engine that has gone takes nothing more; the bytes stay recorded.
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(FEngineInFd, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR) continue;
            // Leaves only the inner loop. Reading goes on, so the link does not block on a full
            // pipe after the engine has died.
            if (put <= 0) break;
            done += put;
        }
    }
}

std::string TRecordedEngine::Sent() {
    std::lock_guard<std::mutex> hold(FLock);
    return FSent;
}

void TRecordedEngine::Kill() {
    // The guard matters beyond a repeated call from the destructor: kill with -1 would signal
    // every process the user may signal.
    if (FPid <= 0) return;
    kill(FPid, SIGKILL);
    // Reaps the child so no zombie is left; SIGKILL also ends an engine that Stop has suspended.
    waitpid(FPid, nullptr, 0);
    FPid = -1;
}

void TRecordedEngine::Stop() {
    if (FPid > 0) kill(FPid, SIGSTOP);
}

simu::TBindAnswer TAnsweringDialogs::AskBindFailure(QWidget*, const QString& text) {
    Warnings.push_back(text);
    if (BindAnswers.empty()) return simu::TBindAnswer::Ignore;
    simu::TBindAnswer answer = BindAnswers.front();
    BindAnswers.pop_front();
    return answer;
}

QString TAnsweringDialogs::SaveFileName(QWidget*, const QString& filter, const QString& suffix) {
    FileFilters.push_back("save " + filter + " " + suffix);
    // Hands the name out once and leaves it empty, so a second dialog without a new FileName
    // counts as cancelled.
    return std::exchange(FileName, QString());
}

QString TAnsweringDialogs::OpenFileName(QWidget*, const QString& filter, const QString& suffix) {
    FileFilters.push_back("open " + filter + " " + suffix);
    return std::exchange(FileName, QString());
}

bool TAnsweringDialogs::InputQuery(QWidget*, const QString&, const QString& prompt,
                                   QString* value) {
    Prompts.push_back(prompt);
    // On entry value holds the text the box would offer, so it is logged before an answer replaces
    // it. On a cancel it is left as it was.
    Defaults.push_back(*value);
    if (Answers.empty()) return false;
    *value = Answers.front();
    Answers.pop_front();
    return true;
}
