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

#include "simulator/ui/dialogs.h"
#include "simulator/ui/mainform.h"
#include "simulator/ui/simu.h"

class TRecordedEngine {
  public:
    explicit TRecordedEngine(const std::string& exportPath);
    ~TRecordedEngine();
    TRecordedEngine(const TRecordedEngine&) = delete;
    TRecordedEngine& operator=(const TRecordedEngine&) = delete;

    // Everything the link wrote so far.
    std::string Sent();
    // Ends the engine at once, as a crash would.
    void Kill();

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

    std::vector<QString> Messages;
    std::vector<QString> Prompts;
    std::vector<QString> Defaults;
    // Answers in turn; none left is a cancel.
    std::deque<QString> Answers;
};

class TManualTicks : public TTickSource {
  public:
    uint32_t Now() override { return Tick; }
    uint32_t Tick = 1000;
};

// The sample simulation export of the source tree.
std::string SampleExport();
