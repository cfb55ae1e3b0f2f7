// dravex's main window: the watched values of the project as a tree, and
// the engine stepped once, in real time, or for a limited simulated time.
#pragma once

#include <cstdint>
#include <memory>

#include <QIcon>
#include <QMainWindow>
#include <QString>
#include <QStringDecoder>
#include <QTimer>

#include "simulator/ui/dialogs.h"

class QAction;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TEnvForm;
class TFSimTime;

namespace simu {
class TListItem;
class TSimu;
}  // namespace simu

// Milliseconds of a monotonic clock; tests replace it.
class TTickSource {
  public:
    virtual ~TTickSource() = default;
    virtual uint32_t Now() = 0;
};

class TSteadyTicks : public TTickSource {
  public:
    uint32_t Now() override;
};

class TMForm : public QMainWindow {
    Q_OBJECT
  public:
    // None of the three is owned; all must outlive the window.
    TMForm(simu::TSimu* simu, TDialogs* dialogs, TTickSource* ticks, QWidget* parent = nullptr);
    ~TMForm() override;

    // The run as the dialogs set it and the steps advance it.
    bool StopRequested = false;
    bool UnlimitedMode = false;
    float SimTimeLimit = 0.0f;
    float SimSeconds = 0.0f;
    QString CycleText;
    int32_t IntervalMs = 0;
    float MaxCycles = 0.0f;
    int32_t CycleCount = 0;
    uint32_t LastTick = 0;

    bool IsRunning() const { return FRunning; }

    QTreeWidget* WatchTree;
    QTabWidget* DiagramControl;
    QTimer SimuTimer;
    TEnvForm* EnvForm;
    TFSimTime* SimTimeForm;
    QIcon InputImage;
    QIcon OutputImage;

    QAction* Close1;
    QAction* ChangeParameterValue;
    QAction* ChangeParameterValue1;
    QAction* Simulate1;
    QAction* OneStepSimulation1;
    QAction* StopSimulation1;
    QAction* EnvironmentOptions1;
    QAction* SimulationTime1;
    QAction* Connect1;
    QAction* LoadConfigurationItem;
    QAction* SaveConfigurationItem;
    QAction* About1;
    QAction* BindItem;

  public slots:
    void RunBtnClick();
    void StepBtnClick();
    void StopBtnClick();
    void SimuTimerTimer();
    void ChangeParameterValueClick();
    void EnvironmentOptions1Click();
    void SimulationTime1Click();

  signals:
    // After every step whose values were refreshed; the charts take their
    // points here.
    void DiagramsRefreshDue();
    // The charts start again at 0 s.
    void DiagramsResetDue();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void Translate();
    void FormShow();
    // GET "CYCLE" into CycleText and IntervalMs; false (message shown, Run
    // and Step off) when the reply is no number.
    bool ReadCycle();
    void RefreshValues();
    void ResetDiagrams();
    void WatchTreeChange();
    void EndRun();
    void UpdateCommands();
    // Once the engine has gone: one message, the run asked to stop.
    void NoteLinkEnd();
    QString ItemLine(const simu::TListItem& item);
    QString Decode(const char* text);
    static simu::TListItem* NodeItem(const QTreeWidgetItem* node);

    simu::TSimu* FSimu;
    TDialogs* FDialogs;
    TTickSource* FTicks;
    QStringDecoder FDecoder;
    bool FShown = false;
    bool FRunning = false;
    bool FCycleKnown = false;
    bool FLinkEndShown = false;
    bool FInLimitedLoop = false;
    bool FCloseAfterRun = false;
};
