// The window's test bench: the staged engine on an export, with every byte
// the window sends recorded on its way, answers for the dialogs, and a clock
// the test moves.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

#include "simulator/simu/simu.h"
#include "simulator/windows/dialogs.h"
#include "simulator/windows/mainform.h"

// How the engine starts: with the export alone, or as brevikanto starts it
// (from the editor's program folder by its relative path, with the export
// and a language file).
enum class TEngineStart { Direct, AsLauncher };

class TRecordedEngine {
  public:
    explicit TRecordedEngine(const std::string& exportPath,
                             TEngineStart start = TEngineStart::Direct);
    ~TRecordedEngine();
    TRecordedEngine(const TRecordedEngine&) = delete;
    TRecordedEngine& operator=(const TRecordedEngine&) = delete;

    // Everything the link wrote so far.
    std::string Sent();
    // Ends the engine at once, as a crash would.
    void Kill();
    // Stops the engine (SIGSTOP): it stays, but answers nothing more.
    void Stop();

    std::unique_ptr<simu::TSimu> Simu;

  private:
    void Forward();

    pid_t FPid = -1;
    int FRequestFd = -1;   // the link writes here
    int FRecordFd = -1;    // the recorder reads it
    int FEngineInFd = -1;  // and passes it on to the engine
    int FReplyFd = -1;     // the link reads the engine's replies here
    std::thread FRecorder;
    std::mutex FLock;
    std::string FSent;
};

class TAnsweringDialogs : public TDialogs {
  public:
    void ShowMessage(QWidget*, const QString& text) override { Messages.push_back(text); }
    bool InputQuery(QWidget*, const QString& caption, const QString& prompt,
                    QString* value) override;

    void ShowError(QWidget*, const QString& text) override { Errors.push_back(text); }
    simu::TBindAnswer AskBindFailure(QWidget*, const QString& text) override;
    QString SaveFileName(QWidget*, const QString& filter, const QString& suffix) override;
    QString OpenFileName(QWidget*, const QString& filter, const QString& suffix) override;

    std::vector<QString> Messages;
    std::vector<QString> Prompts;
    std::vector<QString> Defaults;
    // Answers in turn; none left is a cancel.
    std::deque<QString> Answers;

    std::vector<QString> Errors;
    std::vector<QString> Warnings;
    // Answers to the warnings in turn; none left is Ignore.
    std::deque<simu::TBindAnswer> BindAnswers;
    // The file the next save or open dialog gives (then empty: a cancel),
    // and the filters and suffixes the dialogs were opened with.
    QString FileName;
    std::vector<QString> FileFilters;
};

class TManualTicks : public TTickSource {
  public:
    uint32_t Now() override { return Tick; }
    uint32_t Tick = 1000;
};

// The watch tree node whose line starts with the item's name and " ("; a
// test failure and nullptr when there is none.
QTreeWidgetItem* WatchNode(const QTreeWidget& tree, const QString& name);

// The sample simulation export of the source tree.
std::string SampleExport();

// An export of one tank, written once as fileName in a temporary folder: a
// FLOAT input (2) watched as levelName in m, copied to an output "Copy" in
// copyUnits. encoding is what the XML declaration says after its version
// (" encoding='...'", or "" for none).
std::string TankExport(const char* fileName, const std::string& encoding,
                       const std::string& levelName, const std::string& copyUnits);
