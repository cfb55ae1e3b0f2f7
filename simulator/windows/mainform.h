// dravex's main window: the watched values of the project as a tree, and
// the engine stepped once, in real time, or for a limited simulated time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QDateTime>
#include <QIcon>
#include <QMainWindow>
#include <QString>
#include <QStringDecoder>
#include <QTimer>

#include "simulator/netlink/netmessages.h"
#include "simulator/windows/dialogs.h"

class QAction;
class QTreeWidget;
class QTreeWidgetItem;
class TBindForm;
class TConnForm;
class TDiagramChart;
class TDiagramControl;
class TEnvForm;
class TFSimTime;

namespace simu {
class TListItem;
class TSimu;
class TSimuWatchItem;
class TValueBindings;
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

// The controller link and the bindings tell the user through the window.
class TMForm : public QMainWindow, private simu::TNetMessages {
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
    // Set by Run and Step: the next refresh writes every put-to binding even
    // when its value did not change.
    bool ForceRefresh = false;
    // Real-time seconds since the written controllers were last committed.
    float CommitClock = 0.0f;

    bool IsRunning() const { return FRunning; }

    QTreeWidget* WatchTree;
    TDiagramControl* DiagramControl;
    QTimer SimuTimer;
    TEnvForm* EnvForm;
    TFSimTime* SimTimeForm;
    TConnForm* ConnForm;
    TBindForm* BindForm;
    QIcon InputImage;
    QIcon OutputImage;

    QAction* Close1;
    QAction* ChangeParameterValue;
    QAction* ChangeParameterValue1;
    QAction* Simulate1;
    QAction* OneStepSimulation1;
    QAction* StopSimulation1;
    QAction* EditDiagram1;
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
    void Connect1Click();
    void BindItemClick();
    void LoadConfigurationItemClick();
    void SaveConfigurationItemClick();
    void AddNewDiagram(bool newPage);
    void RefreshDiagrams();
    // Every chart emptied and started again at 0 s.
    void ResetDiagrams();
    // Plots node's item on chart when the item may be plotted; false when
    // refused.
    bool ChartDragDrop(TDiagramChart* chart, const QTreeWidgetItem* node);

  signals:
    // After the charts took their points from the refreshed values.
    void DiagramsRefreshDue();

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
    void CommitWrittenDevices();
    void ShowError(const std::string& text) override;
    simu::TBindAnswer AskBindFailure(const std::string& text) override;
    void ShowStatus(const std::string& text) override;
    // "cycle=" and seconds in the status bar: what the engine steps by now.
    void ShowCycle(const char* seconds);
    void ShowFixedCycle();
    // Why the engine may have refused text as the value of item, translated;
    // empty when text has the form the item's type takes.
    static QString RefusalReason(const simu::TListItem& item, const QString& text);
    void RecomputeMaxCycles();
    void WatchTreeChange();
    void EndRun();
    // The end of a real-time run: the engine's cycle set back to CycleText.
    void EndRealTimeRun();
    // The environment dialog's four values to the engine, each on its own;
    // one message names those it refused.
    void SetEnvironment();
    void UpdateCommands();
    // Once the engine has gone: one message, the run asked to stop.
    void NoteLinkEnd();
    // The engine's simulated clock now (UTC in a common year); invalid when
    // it does not say.
    QDateTime EngineClock();
    QString ItemLine(const simu::TListItem& item);
    QString Decode(const char* text);
    static simu::TListItem* NodeItem(const QTreeWidgetItem* node);
    simu::TSimuWatchItem* NodeLink(const QTreeWidgetItem* node) const;
    // The node's item when it may be plotted: a BOOL, INT or FLOAT value by
    // its text; nullptr for anything else, a group among them.
    static const simu::TListItem* PlottableItem(const QTreeWidgetItem* node);

    simu::TSimu* FSimu;
    TDialogs* FDialogs;
    TTickSource* FTicks;
    QStringDecoder FDecoder;
    std::unique_ptr<simu::TValueBindings> FBindings;
    // One per watch tree node that carries an item; the node keeps its index.
    std::vector<std::unique_ptr<simu::TSimuWatchItem>> FWatchLinks;
    bool FShown = false;
    bool FRunning = false;
    bool FCycleKnown = false;
    bool FLinkEndShown = false;
    bool FInLimitedLoop = false;
    bool FCloseAfterRun = false;
};
