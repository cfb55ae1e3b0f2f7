/*
 * Drives a simulation engine from a window with a tree of watch items, line diagrams and commands
 * to run, step and configure. After each successful FSimu->Cycle, RefreshValues exchanges the
 * bound items with their controllers and rewrites the tree lines, then RefreshDiagrams hands the
 * values at SimSeconds to the diagrams. SimuTimer carries a run: in real time with one cycle per
 * timeout, or up to a time limit in one loop inside a single timeout. FRunning, StopRequested and
 * FInLimitedLoop tie these handlers together, and commands that change settings or bindings refuse
 * while FRunning is set.
 */
#include "simulator/windows/mainform.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>

#include "qtcanvas/qtcanvas.h"
#include "simulator/netlink/simuwatchitem.h"
#include "simulator/netlink/valuebindings.h"
#include "simulator/simu/clocktext.h"
#include "simulator/simu/itemtext.h"
#include "simulator/simu/simu.h"
#include "simulator/windows/bindparform.h"
#include "simulator/windows/connectform.h"
#include "simulator/windows/diagramcontrol.h"
#include "simulator/windows/environment.h"
#include "simulator/windows/simutime.h"

using simu::TAlgoBlock;
using simu::TListItem;

namespace {

// Where a watch tree node keeps the index of its item's binding link.
constexpr int kLinkRole = Qt::UserRole + 1;

// Written controllers are committed after this much real time of a run.
constexpr float kCommitSeconds = 45.0f;

// The object name stays untranslated, so it is the same in every language, unlike the caption. An
// empty key leaves the action without a shortcut.
QAction* MakeAction(QWidget* owner, const char* name, const char* caption,
                    const QKeySequence& key = QKeySequence()) {
    auto* action = new QAction(Tr(caption), owner);
    action->setObjectName(name);
    if (!key.isEmpty()) action->setShortcut(key);
    return action;
}

}  // namespace

// A steady clock, so setting the system time during a run does not change the measured steps. The
// count wraps after about 49.7 days; SimuTimerTimer subtracts in uint32_t, which gives the right
// difference across the wrap.
uint32_t TSteadyTicks::Now() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The order matters: the decoder is ready before the diagrams and the bind form that decode
// through it, and the actions and DiagramControl exist before Translate and the tool bar place
// them. The tree stays empty until FormShow fills it.
TMForm::TMForm(simu::TSimu* simu, TDialogs* dialogs, TTickSource* ticks, QWidget* parent)
    : QMainWindow(parent), FSimu(simu), FDialogs(dialogs), FTicks(ticks) {
    setObjectName("MForm");
    // Names are 8-bit text in the export's encoding; one the platform does not
    // know is shown as Latin-1 rather than not at all. Each text is decoded
    // on its own: a name cut inside a character must not eat the start of
    // the next text.
    const char* encoding = simu->GetProjectModel()->GetEncoding();
    constexpr auto kEachTextAlone = QStringConverter::Flag::Stateless;
    if (encoding) FDecoder = QStringDecoder(encoding, kEachTextAlone);
    // With no encoding named, the texts are read as UTF-8.
    if (!FDecoder.isValid())
        FDecoder = QStringDecoder(encoding ? QStringDecoder::Latin1 : QStringDecoder::Utf8,
                                  kEachTextAlone);

    Close1 = MakeAction(this, "Close1", "Close");
    ChangeParameterValue = MakeAction(this, "ChangeParameterValue", "Change Parameter Value...",
                                      QKeySequence(Qt::Key_F4));
    // The popup's twin of the action above. It carries no F4, because Qt treats one shortcut on
    // two enabled actions as ambiguous and triggers neither.
    ChangeParameterValue1 =
        MakeAction(this, "ChangeParameterValue1", "Change Parameter Value...");
    Simulate1 = MakeAction(this, "Simulate1", "Run Simulator", QKeySequence(Qt::Key_F9));
    OneStepSimulation1 =
        MakeAction(this, "OneStepSimulation1", "One Step Simulation", QKeySequence(Qt::Key_F8));
    StopSimulation1 = MakeAction(this, "StopSimulation1", "Stop Simulation",
                                 QKeySequence(Qt::CTRL | Qt::Key_F2));
    EnvironmentOptions1 = MakeAction(this, "EnvironmentOptions1", "Environment Options...",
                                     QKeySequence(Qt::CTRL | Qt::Key_O));
    SimulationTime1 = MakeAction(this, "SimulationTime1", "Simulation Time...",
                                 QKeySequence(Qt::CTRL | Qt::Key_T));
    Connect1 = MakeAction(this, "Connect1", "Connect...");
    LoadConfigurationItem = MakeAction(this, "LoadConfigurationItem", "Load Configuration...");
    SaveConfigurationItem = MakeAction(this, "SaveConfigurationItem", "Save Configuration...");
    About1 = MakeAction(this, "About1", "About...");
    BindItem = MakeAction(this, "BindItem", "Bind...");
    EditDiagram1 = MakeAction(this, "EditDiagram1", "Clear Diagrams");
    DiagramControl = new TDiagramControl([this](const char* text) { return Decode(text); }, this);
    ChangeParameterValue->setEnabled(false);
    ChangeParameterValue1->setEnabled(false);

    Translate();

    auto* toolBar = addToolBar(QStringLiteral("Tools"));
    toolBar->setObjectName("ToolBar");
    toolBar->addAction(DiagramControl->NewPage);
    toolBar->addAction(DiagramControl->ExistingPage);
    toolBar->addAction(OneStepSimulation1);
    toolBar->addAction(Simulate1);
    toolBar->addAction(StopSimulation1);
    OneStepSimulation1->setToolTip(Tr("Step"));
    Simulate1->setToolTip(Tr("Run"));
    StopSimulation1->setToolTip(Tr("Stop"));
    QStyle* look = style();
    OneStepSimulation1->setIcon(look->standardIcon(QStyle::SP_MediaSkipForward));
    Simulate1->setIcon(look->standardIcon(QStyle::SP_MediaPlay));
    StopSimulation1->setIcon(look->standardIcon(QStyle::SP_MediaStop));
    InputImage = look->standardIcon(QStyle::SP_ArrowRight);
    OutputImage = look->standardIcon(QStyle::SP_ArrowLeft);

    WatchTree = new QTreeWidget(this);
    WatchTree->setObjectName("WatchTree");
    WatchTree->setHeaderHidden(true);
    WatchTree->setContextMenuPolicy(Qt::CustomContextMenu);
    WatchTree->setDragEnabled(true);
    WatchTree->setDragDropMode(QAbstractItemView::DragOnly);
    // Drags from other widgets are refused. For one from the tree the pressed node is the current
    // item, and PlottableItem refuses groups and values that are not numeric.
    DiagramControl->DraggedItem = [this](const QObject* source) -> const TListItem* {
        return source == WatchTree ? PlottableItem(WatchTree->currentItem()) : nullptr;
    };
    auto* splitter = new QSplitter(this);
    splitter->addWidget(WatchTree);
    splitter->addWidget(DiagramControl);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    statusBar()->showMessage(QString());
    resize(900, 560);

    EnvForm = new TEnvForm(this);
    SimTimeForm = new TFSimTime(dialogs, this);
    // The window itself is the receiver of network messages: the bindings and the connection form
    // report through ShowError, AskBindFailure and ShowStatus below.
    simu::TNetMessages& messages = *this;
    FBindings = std::make_unique<simu::TValueBindings>(messages);
    ConnForm = new TConnForm(messages, {}, this);
    BindForm = new TBindForm(this);
    BindForm->Decode = [this](const std::string& text) { return Decode(text.c_str()); };
    SimuTimer.setSingleShot(false);

    connect(Close1, &QAction::triggered, this, &QWidget::close);
    connect(ChangeParameterValue, &QAction::triggered, this, &TMForm::ChangeParameterValueClick);
    connect(ChangeParameterValue1, &QAction::triggered, this, &TMForm::ChangeParameterValueClick);
    connect(Simulate1, &QAction::triggered, this, &TMForm::RunBtnClick);
    connect(OneStepSimulation1, &QAction::triggered, this, &TMForm::StepBtnClick);
    connect(StopSimulation1, &QAction::triggered, this, &TMForm::StopBtnClick);
    connect(EnvironmentOptions1, &QAction::triggered, this, &TMForm::EnvironmentOptions1Click);
    connect(SimulationTime1, &QAction::triggered, this, &TMForm::SimulationTime1Click);
    connect(Connect1, &QAction::triggered, this, &TMForm::Connect1Click);
    connect(BindItem, &QAction::triggered, this, &TMForm::BindItemClick);
    connect(LoadConfigurationItem, &QAction::triggered, this, &TMForm::LoadConfigurationItemClick);
    connect(SaveConfigurationItem, &QAction::triggered, this, &TMForm::SaveConfigurationItemClick);
    connect(&SimuTimer, &QTimer::timeout, this, &TMForm::SimuTimerTimer);
    // A dropped series restarts the diagrams just as clearing them does, so that time counts from
    // 0 again for old and new series alike.
    auto restartDiagrams = [this] {
        ResetDiagrams();
        RecomputeMaxCycles();
    };
    connect(EditDiagram1, &QAction::triggered, this, restartDiagrams);
    connect(DiagramControl, &TDiagramControl::SeriesDropped, this, restartDiagrams);
    connect(WatchTree, &QTreeWidget::currentItemChanged, this, &TMForm::WatchTreeChange);
    connect(WatchTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        TListItem* item = NodeItem(node);
        if (item && item->IsInput()) ChangeParameterValueClick();
    });
    connect(WatchTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Matches the actions to the current item before the popup shows them.
        WatchTreeChange();
        QMenu popup(this);
        popup.addAction(ChangeParameterValue1);
        popup.addAction(BindItem);
        popup.exec(WatchTree->viewport()->mapToGlobal(at));
    });
    UpdateCommands();
}

// Defined here, where TValueBindings and TSimuWatchItem are complete types, as the unique_ptr
// members need to delete them.
TMForm::~TMForm() = default;

// Builds the menu bar from the finished actions. It is meant for one call: a second would append
// all the menus again.
void TMForm::Translate() {
    setWindowTitle(QStringLiteral("TOVALIK Simulator"));
    QMenu* file = menuBar()->addMenu(Tr("File"));
    file->addAction(Close1);
    QMenu* edit = menuBar()->addMenu(Tr("Edit"));
    edit->addAction(ChangeParameterValue);
    QMenu* run = menuBar()->addMenu(Tr("Run"));
    run->addAction(Simulate1);
    run->addAction(OneStepSimulation1);
    run->addAction(StopSimulation1);
    QMenu* window = menuBar()->addMenu(Tr("Window"));
    QMenu* newDiagram = window->addMenu(Tr("New Diagram"));
    newDiagram->addAction(DiagramControl->NewPage);
    newDiagram->addAction(DiagramControl->ExistingPage);
    window->addAction(EditDiagram1);
    QMenu* tools = menuBar()->addMenu(Tr("Tools"));
    tools->addAction(EnvironmentOptions1);
    tools->addAction(SimulationTime1);
    QMenu* special = menuBar()->addMenu(Tr("Special"));
    special->addAction(Connect1);
    special->addAction(LoadConfigurationItem);
    special->addAction(SaveConfigurationItem);
    QMenu* help = menuBar()->addMenu(Tr("Help"));
    help->addAction(About1);
}

// Null gives an empty text, so replies and names can be passed in unchecked.
QString TMForm::Decode(const char* text) {
    if (!text) return QString();
    return FDecoder.decode(QByteArrayView(text));
}

// The item's address is kept as an integer in the node's user data. Group nodes have none and read
// as 0, so nullptr tells a group from an item; callers also rely on an item's node having a
// parent.
TListItem* TMForm::NodeItem(const QTreeWidgetItem* node) {
    if (!node) return nullptr;
    return reinterpret_cast<TListItem*>(node->data(0, Qt::UserRole).value<quintptr>());
}

// Gives nullptr for a group node, whose missing index leaves known false, and for an index beyond
// the links.
simu::TSimuWatchItem* TMForm::NodeLink(const QTreeWidgetItem* node) const {
    if (!node) return nullptr;
    bool known = false;
    const qulonglong index = node->data(0, kLinkRole).toULongLong(&known);
    return known && index < FWatchLinks.size() ? FWatchLinks[index].get() : nullptr;
}

QString TMForm::ItemLine(const TListItem& item) {
    return Decode(item.GetName()) + " (" + Decode(item.GetUnits()) + ") = " +
           Decode(FSimu->GetItemText(item));
}

// Qt sends a show event each time the window is shown again, for instance after being minimised.
// FShown lets only the first one fill the tree and the bindings, which would otherwise be doubled.
void TMForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (FShown) return;
    FShown = true;
    FormShow();
}

void TMForm::FormShow() {
    const TPtrList& groups = FSimu->GetWatchGroups();
    for (TListNode* g = groups.GetFirst(); g; g = g->GetNext()) {
        auto* block = static_cast<TAlgoBlock*>(g->GetItem());
        auto* groupNode = new QTreeWidgetItem(WatchTree, QStringList(Decode(block->GetName())));
        FBindings->AddGroup(block->GetName() ? block->GetName() : "");
        const TPtrList* items = block->GetWatchItems();
        // A block without watch items stays in the tree as an empty group.
        if (!items) continue;
        for (TListNode* i = items->GetFirst(); i; i = i->GetNext()) {
            auto* item = static_cast<TListItem*>(i->GetItem());
            auto* node = new QTreeWidgetItem(groupNode, QStringList(ItemLine(*item)));
            node->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
            node->setIcon(0, item->IsInput() ? InputImage : OutputImage);
            // The index is taken before the push, so it is the position the new link gets. The
            // links live on the heap, so references to them stay valid when the vector grows.
            node->setData(0, kLinkRole, qulonglong(FWatchLinks.size()));
            FWatchLinks.push_back(std::make_unique<simu::TSimuWatchItem>(*FSimu, *item));
            FBindings->AddItem(*FWatchLinks.back());
        }
    }
    WatchTree->expandAll();
    ReadCycle();
    NoteLinkEnd();
    AddNewDiagram(true);
    UnlimitedMode = true;
    // The first chart's time axis reads the simulated clock too.
    DiagramControl->Reset(simu::kRealTimeAxisSeconds, EngineClock());
    UpdateCommands();
}

// Reads the engine's cycle time into CycleText, FCycleKnown and IntervalMs. CycleText keeps the
// text as the engine gave it, because EndRealTimeRun sends it back after a real-time run has
// overwritten CYCLE.
bool TMForm::ReadCycle() {
    const char* reply = FSimu->GetVariable("CYCLE");
    CycleText = reply ? QString::fromLatin1(reply) : QString();
    double seconds = 0;
    FCycleKnown = StrToFloatAnySep(CycleText.toStdString(), &seconds);
    if (!FCycleKnown) {
        // Without a cycle time nothing can step; the environment dialog can
        // bring one back.
        IntervalMs = 0;
        if (!FSimu->IsEnded())
            FDialogs->ShowMessage(this, NotANumberMessage(CycleText));
        UpdateCommands();
        return false;
    }
    // To the nearest millisecond: a float's text such as 0.699999988 is 0.7 s.
    double ms = std::round(seconds * 1000.0);
    // Clamped to what int32_t holds. A cycle of 0.0004 s rounds to 0 ms: it still counts as known,
    // so a single step is allowed, but RunBtnClick refuses it.
    IntervalMs = ms >= 2147483647.0 ? 2147483647 : ms <= 0 ? 0 : int32_t(ms);
    UpdateCommands();
    return true;
}

// Derives the commands' state from FRunning, FCycleKnown and the engine's state, so call it after
// a change to one of them. Disabling an action also silences its shortcut.
void TMForm::UpdateCommands() {
    bool canStep = !FRunning && FCycleKnown && !FSimu->IsEnded();
    Simulate1->setEnabled(canStep);
    OneStepSimulation1->setEnabled(canStep);
    StopSimulation1->setEnabled(FRunning);
    // Once the engine has ended it has no clock to show or set.
    EnvironmentOptions1->setEnabled(!FRunning && !FSimu->IsEnded());
    SimulationTime1->setEnabled(!FRunning);
    // A scan or a load during a run would free what the refresh is using.
    Connect1->setEnabled(!FRunning);
    LoadConfigurationItem->setEnabled(!FRunning);
    BindItem->setEnabled(!FRunning);
}

void TMForm::NoteLinkEnd() {
    // Reports the end of the engine once, however many engine calls notice it. The flags are set
    // before the box opens, because its event loop can deliver events that lead back here.
    if (!FSimu->IsEnded() || FLinkEndShown) return;
    FLinkEndShown = true;
    StopRequested = true;
    UpdateCommands();
    FDialogs->ShowMessage(
        this, FSimu->IsTimedOut()
                  ? Tr("The simulation engine did not answer in time.")
                  : Tr("The simulation engine has ended: ") + FromCodePage(FSimu->EndReason()));
}

// Prepares a run and leaves the cycles to SimuTimer. SimSeconds is not touched, so a further run
// continues the diagrams' time until ResetDiagrams sets it to 0.
void TMForm::RunBtnClick() {
    if (FRunning || !Simulate1->isEnabled()) return;
    if (IntervalMs <= 0) {
        FDialogs->ShowMessage(this, Tr("The cycle time is below 1 ms; the simulation cannot run."));
        return;
    }
    CommitClock = 0.0f;
    // Makes the first refresh pass hand PutValue its force flag for each item.
    ForceRefresh = true;
    // The first real-time step is measured from here; an older tick would count the idle time
    // before the run as simulated time.
    LastTick = FTicks->Now();
    SimuTimer.setInterval(IntervalMs);
    RecomputeMaxCycles();
    // Until a real-time tick measures its own, the run steps by the cycle.
    ShowFixedCycle();
    FRunning = true;
    SimuTimer.start();
    UpdateCommands();
}

// The common end of both kinds of run. StopRequested and CycleCount are cleared here so that the
// next run starts fresh.
void TMForm::EndRun() {
    SimuTimer.stop();
    StopRequested = false;
    CycleCount = 0;
    FRunning = false;
    UpdateCommands();
}

// One timeout does the whole of a limited run, or a single cycle of a real-time run, which then
// starts the timer again.
void TMForm::SimuTimerTimer() {
    // Stopped while the work is done: processEvents and message boxes run the event loop, and a
    // timeout delivered there would enter this handler a second time.
    SimuTimer.stop();
    if (!FRunning) return;
    if (!UnlimitedMode) {
        FInLimitedLoop = true;
        // MaxCycles may be fractional. A limit of 60 s at 700 ms gives 85.7, so counts 0 to 85
        // run, 86 cycles or 60.2 s, and the limit is covered.
        while (float(CycleCount) < MaxCycles && !StopRequested) {
            SimSeconds += float(IntervalMs) / 1000.0f;
            if (FSimu->Cycle()) {
                RefreshValues();
                RefreshDiagrams();
            } else {
                NoteLinkEnd();
            }
            // Lets the window repaint and the Stop and close commands arrive; they set
            // StopRequested, which the loop tests next.
            QCoreApplication::processEvents();
            ++CycleCount;
        }
        FInLimitedLoop = false;
        EndRun();
        // Carries out the close that closeEvent put off while this loop was running.
        if (FCloseAfterRun) close();
        return;
    }
    if (StopRequested) {
        EndRealTimeRun();
        return;
    }
    // The engine is told the time that really passed before it computes the cycle. With LastTick
    // at 10000 and now at 10517, t is 0.517 and CYCLE becomes "0.517", whatever interval the timer
    // was set to.
    uint32_t now = FTicks->Now();
    float t = float(now - LastTick) / 1000.0f;
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(t));
    FSimu->SetVariable("CYCLE", text);
    ShowCycle(text);
    LastTick = now;
    SimSeconds += t;
    CommitClock += t;
    if (FSimu->Cycle()) {
        RefreshValues();
        RefreshDiagrams();
    }
    NoteLinkEnd();
    // An ended engine has no cycle time to restore, so EndRun suffices here instead of
    // EndRealTimeRun.
    if (FSimu->IsEnded()) {
        EndRun();
        return;
    }
    // Also reached when RefreshValues has asked for a stop; the next timeout then ends the run and
    // restores the cycle time.
    SimuTimer.start();
}

// Real-time ticks leave the last measured step in CYCLE. Sending CycleText back gives later single
// steps and limited runs the configured cycle again.
void TMForm::EndRealTimeRun() {
    EndRun();
    QByteArray cycle = CycleText.toLatin1();
    FSimu->SetVariable("CYCLE", cycle.constData());
    NoteLinkEnd();
}

// Runs one cycle by the configured cycle time and commits at once, without waiting for
// kCommitSeconds. Time advances only if the engine took the step, so a failed one leaves no gap in
// the diagrams.
void TMForm::StepBtnClick() {
    if (FRunning || !OneStepSimulation1->isEnabled()) return;
    ForceRefresh = true;
    CommitClock = 0.0f;
    if (!FSimu->Cycle()) {
        NoteLinkEnd();
        return;
    }
    SimSeconds += float(IntervalMs) / 1000.0f;
    ShowFixedCycle();
    RefreshValues();
    RefreshDiagrams();
    CommitWrittenDevices();
}

void TMForm::StopBtnClick() {
    if (!FRunning) return;
    StopRequested = true;
    CycleCount = 0;
    CommitWrittenDevices();
    // A real-time run has nothing left to finish: it ends now rather than
    // at the next tick, which may be a whole cycle away, so the dialogs are
    // free at once. A limited run ends when its loop sees the request.
    if (UnlimitedMode && !FInLimitedLoop) EndRealTimeRun();
}

// Passes each item through its binding, PutValue before TakeValue, and reads its text afterwards,
// so the line shows the state after the exchange. Items without a link just get their text. When
// an exchange fails the pass breaks off, and the remaining lines keep their old text. ForceRefresh
// lasts for one pass, a broken one included.
void TMForm::RefreshValues() {
    simu::TNetLink& link = ConnForm->GetLink();
    for (int g = 0; g < WatchTree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = WatchTree->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem* node = group->child(i);
            TListItem* item = NodeItem(node);
            if (!item) continue;
            simu::TSimuWatchItem* watch = NodeLink(node);
            // A controller that does not answer stops the run; its binding stays.
            bool ok = !watch || FBindings->PutValue(*watch, link, ForceRefresh);
            // CommitWrittenDevices sets CommitClock back to 0, so one pass commits here at most
            // once. The clock advances in real-time runs only; a limited run does not reach the
            // threshold.
            if (ok && CommitClock > kCommitSeconds) CommitWrittenDevices();
            ok = ok && (!watch || FBindings->TakeValue(*watch, link));
            if (!ok) {
                StopRequested = true;
                ForceRefresh = false;
                return;
            }
            node->setText(0, ItemLine(*item));
        }
    }
    ForceRefresh = false;
}

void TMForm::CommitWrittenDevices() {
    ConnForm->GetLink().CommitWrittenDevices();
    CommitClock = 0.0f;
}

// SimTimeLimit is in seconds: 60 s at 500 ms makes 120 cycles. With an interval of 0 the division
// is skipped and the old MaxCycles stays, which does no harm as RunBtnClick refuses such an
// interval.
void TMForm::RecomputeMaxCycles() {
    if (IntervalMs > 0) MaxCycles = SimTimeLimit * 1000.0f / float(IntervalMs);
}

void TMForm::AddNewDiagram(bool newPage) { DiagramControl->AddNewDiagram(newPage); }

void TMForm::RefreshDiagrams() {
    DiagramControl->Refresh(double(SimSeconds), double(IntervalMs) / 1000.0,
                            [this](const TListItem& item) { return FSimu->GetItemText(item); });
    emit DiagramsRefreshDue();
}

// Gives the engine's time and date as one QDateTime, or an invalid one when either is missing or
// unreadable; the time axis then counts plain seconds. Each reply is copied before the next
// request, so nothing relies on the first pointer outliving the second call.
QDateTime TMForm::EngineClock() {
    if (FSimu->IsEnded()) return QDateTime();
    const char* time = FSimu->GetVariable("SIMUTIME");
    if (!time) return QDateTime();
    std::string timeText = simu::RebuildClockText(time, ':');
    const char* date = FSimu->GetVariable("SIMUDATE");
    if (!date) return QDateTime();
    std::string dateText = simu::RebuildClockText(date, '/');
    QTime at = QTime::fromString(QString::fromLatin1(timeText.c_str()), QStringLiteral("hh:mm"));
    // The engine's calendar has no year and no leap day: any common year.
    QDate day = QDate::fromString(QString::fromLatin1(dateText.c_str()) + QStringLiteral("/2001"),
                                  QStringLiteral("dd/MM/yyyy"));
    if (!at.isValid() || !day.isValid()) return QDateTime();
    // UTC has no daylight saving, so the axis gets no skipped or repeated hour. A clock of 14:30
    // on 05/03 becomes 5 March 2001, 14:30.
    return QDateTime(day, at, Qt::UTC);
}

// The axis spans the time limit, or a fixed length in real time. SimSeconds must be 0 before
// RefreshDiagrams, which passes it on as the time of the values it plots.
void TMForm::ResetDiagrams() {
    DiagramControl->Reset(UnlimitedMode ? simu::kRealTimeAxisSeconds : double(SimTimeLimit),
                          EngineClock());
    SimSeconds = 0.0f;
    RefreshDiagrams();
}

// Judges the value by the node's displayed line, so an item counts as numeric by what the last
// refresh showed.
const TListItem* TMForm::PlottableItem(const QTreeWidgetItem* node) {
    const TListItem* item = NodeItem(node);
    if (!item || node->childCount() > 0) return nullptr;
    return IsNumericItemText(node->text(0).toStdString()) ? item : nullptr;
}

bool TMForm::ChartDragDrop(TDiagramChart* chart, const QTreeWidgetItem* node) {
    const TListItem* item = PlottableItem(node);
    if (!chart || !item) return false;
    DiagramControl->ChartDragDrop(chart, *item);
    return true;
}

// Selecting a group leaves both actions as they were; ChangeParameterValueClick checks the current
// node itself.
void TMForm::WatchTreeChange() {
    TListItem* item = NodeItem(WatchTree->currentItem());
    if (!item) return;
    ChangeParameterValue->setEnabled(item->IsInput());
    ChangeParameterValue1->setEnabled(item->IsInput());
}

void TMForm::ChangeParameterValueClick() {
    QTreeWidgetItem* node = WatchTree->currentItem();
    TListItem* item = NodeItem(node);
    if (!item || !item->IsInput() || FSimu->IsEnded()) return;
    // A boolean is flipped without asking. If the engine does not take the toggle, the input box
    // below is offered instead, unless the engine has ended.
    if (item->GetTypeCode() == simu::ptBool && FSimu->ToggleItem(*item)) {
        RefreshValues();
        return;
    }
    NoteLinkEnd();
    if (FSimu->IsEnded()) return;
    QString prompt = node->parent()->text(0) + " . " + Decode(item->GetName()) + ":";
    const char* raw = FSimu->GetParameterValue(item->GetBlockId(), item->GetParId());
    QString original = Decode(raw);
    QString value = original;
    for (;;) {
        if (!FDialogs->InputQuery(this, Tr("Change Parameter Value"), prompt, &value)) return;
        // An unchanged text is not sent. This also ends the loop after a refusal when the first
        // text is typed again, since the engine has kept that value.
        if (value == original) return;
        QByteArray bytes = value.toLatin1();
        bool taken = FSimu->SetItemValue(*item, bytes.constData());
        RefreshValues();
        NoteLinkEnd();
        if (taken || FSimu->IsEnded()) return;
        // The engine answers only yes or no; what the item's type takes is
        // known here. The box opens again on the text as typed, to be put
        // right or cancelled.
        QString refused = node->parent()->text(0) + " . " + Decode(item->GetName()) + " '" +
                          value + "'";
        // The reason is empty when the text suits the item's type and the engine refused it all
        // the same; the message then names just the item and the value.
        QString reason = RefusalReason(*item, value);
        if (!reason.isEmpty()) refused += ' ' + reason;
        FDialogs->ShowMessage(
            this, Tr("The simulation engine refused the value and kept its own:") + "\n" + refused);
    }
}

// Explains a refusal from the type alone: each type code has its own phrase, and a code without
// one gives an empty text.
QString TMForm::RefusalReason(const TListItem& item, const QString& text) {
    if (IsValueTextOfType(item.GetTypeCode(), text.toLatin1().toStdString())) return QString();
    switch (item.GetTypeCode()) {
        case simu::ptBool: return Tr("is not 0, 1, TRUE or FALSE");
        case simu::ptInt: return Tr("is not a whole number");
        case simu::ptFloat: return Tr("is not a valid floating point value");
        case simu::ptTime: return Tr("is not a time of day from 00:00 to 23:59");
        case simu::ptDate: return Tr("is not a day of a common year");
    }
    return QString();
}

// Fetches the four values, lets the user edit them and sends them back after OK. FormShow has
// cleared EnvChanged, so Cancel sends nothing.
void TMForm::EnvironmentOptions1Click() {
    if (FRunning || FSimu->IsEnded()) return;
    auto get = [this](const char* name) {
        const char* reply = FSimu->GetVariable(name);
        return reply ? QString::fromLatin1(reply) : QString();
    };
    EnvForm->CycleText = get("CYCLE");
    EnvForm->SimuTimeText = get("SIMUTIME");
    EnvForm->SimuDateText = get("SIMUDATE");
    EnvForm->WeekdayText = get("WEEKDAY");
    NoteLinkEnd();
    if (FSimu->IsEnded()) return;
    QString error;
    if (!EnvForm->FormShow(&error)) {
        FDialogs->ShowMessage(this, error);
    } else {
        EnvForm->exec();
        if (EnvForm->EnvChanged) SetEnvironment();
    }
    // Read back even after Cancel or an unreadable date, so that IntervalMs follows the engine's
    // value rather than the typed one. The diagrams restart because their clock or cycle may have
    // changed.
    bool known = ReadCycle();
    NoteLinkEnd();
    if (known) ResetDiagrams();
}

void TMForm::SetEnvironment() {
    // The engine answers only yes or no; what it takes is known here, so a
    // refusal is told with the value as typed and what it should have been.
    const struct {
        const char* Name;
        const char* Caption;
        QString Text;
        const char* Reason;
    } values[] = {
        {"CYCLE", "Cycle", EnvForm->CycleText, "is not a number of seconds above 0"},
        {"SIMUTIME", "Time", EnvForm->SimuTimeText, "is not a time of day from 00:00 to 23:59"},
        {"SIMUDATE", "Date", EnvForm->SimuDateText, "is not a day of a common year"},
        {"WEEKDAY", "Day Of Week", EnvForm->WeekdayText, "is not a day of the week"},
    };
    QStringList refused;
    // Each value is sent on its own, so a refused one does not hold back the others. Once the
    // engine has ended, failures are not listed as refusals; NoteLinkEnd in the caller reports the
    // end.
    for (const auto& value : values) {
        QByteArray bytes = value.Text.toLatin1();
        if (!FSimu->SetVariable(value.Name, bytes.constData()) && !FSimu->IsEnded())
            refused << Tr(value.Caption) + " '" + value.Text + "' " + Tr(value.Reason);
    }
    if (refused.isEmpty()) return;
    FDialogs->ShowMessage(this, Tr("The simulation engine refused these values and kept its own; "
                                   "the other values are set:") +
                                    "\n" + refused.join('\n'));
}

void TMForm::SimulationTime1Click() {
    if (FRunning) return;
    SimTimeForm->SimTimeLimit = SimTimeLimit;
    SimTimeForm->UnlimitedMode = UnlimitedMode;
    SimTimeForm->FormShow();
    SimTimeForm->exec();
    if (!SimTimeForm->SimTimeChanged) return;
    SimTimeLimit = SimTimeForm->SimTimeLimit;
    UnlimitedMode = SimTimeForm->UnlimitedMode;
    // A new limit or mode changes the length of the time axis, so the diagrams start over.
    // MaxCycles follows when the next run starts.
    ResetDiagrams();
}

void TMForm::closeEvent(QCloseEvent* event) {
    if (FInLimitedLoop) {
        // The loop is still on the stack: stop it and close once it has ended.
        StopRequested = true;
        FCloseAfterRun = true;
        event->ignore();
        return;
    }
    SimuTimer.stop();
    FRunning = false;
    event->accept();
}

void TMForm::Connect1Click() {
    if (FRunning) return;
    if (ConnForm->exec() != QDialog::Accepted) return;
    ConnForm->ScanNetwork();
    // The old tables are gone: every binding is looked up again in the new ones.
    FBindings->Rebind(ConnForm->GetDevices());
}

void TMForm::BindItemClick() {
    if (FRunning) return;
    // A group node has no link and ends here, so the node used below is an item's and has a
    // parent.
    QTreeWidgetItem* node = WatchTree->currentItem();
    simu::TSimuWatchItem* watch = NodeLink(node);
    if (!watch) return;
    BindForm->setWindowTitle(node->parent()->text(0) + "." + Decode(watch->GetName()));
    // Called after the title is set, because the width is measured from it.
    WidenToTitle(BindForm);
    BindForm->Execute(*watch, *FBindings, ConnForm->GetDevices());
}

void TMForm::SaveConfigurationItemClick() {
    QString name = FDialogs->SaveFileName(this, QStringLiteral("Configuration Files (*.simc)"),
                                          QStringLiteral("simc"));
    if (name.isEmpty()) return;
    // The bindings take an 8-bit path, so the name is put into the encoding the platform uses for
    // file names.
    FBindings->SaveConfiguration(QFile::encodeName(name).toStdString());
}

void TMForm::LoadConfigurationItemClick() {
    if (FRunning) return;
    QString name = FDialogs->OpenFileName(this, QStringLiteral("Configuration files (*.simc)"),
                                          QStringLiteral("simc"));
    if (name.isEmpty()) return;
    FBindings->LoadConfiguration(QFile::encodeName(name).toStdString(), ConnForm->GetDevices());
}

// The network code's messages arrive as 8-bit text and are decoded like the project's names before
// a box or the status bar shows them.
void TMForm::ShowError(const std::string& text) { FDialogs->ShowError(this, Decode(text.c_str())); }

simu::TBindAnswer TMForm::AskBindFailure(const std::string& text) {
    return FDialogs->AskBindFailure(this, Decode(text.c_str()));
}

void TMForm::ShowStatus(const std::string& text) { statusBar()->showMessage(Decode(text.c_str())); }

void TMForm::ShowCycle(const char* seconds) {
    statusBar()->showMessage(QStringLiteral("cycle=") + QString::fromLatin1(seconds) + "s");
}

// Shows the configured cycle in the same form as a measured one: 700 ms reads "cycle=0.700s".
void TMForm::ShowFixedCycle() {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(IntervalMs) / 1000.0);
    ShowCycle(text);
}
