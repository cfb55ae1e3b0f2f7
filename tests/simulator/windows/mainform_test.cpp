// The window driven as a user would, over pipes to our engine.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "simulator/windows/environment.h"
#include "simulator/windows/mainform.h"
#include "simulator/windows/simutime.h"
#include "tests/simulator/windows/dravexfixture.h"
#include "tests/simulator/windows/windowtest.h"
#include "tests/support/runprogram.h"
#include "tests/support/testname.h"
#include "xml/i18n.h"

namespace {

// Drives the main form against a running engine and checks what each action leaves behind: the
// text sent to the engine, the lines of the watch tree, and the messages and prompts that Dialogs
// collects. Each test of the form calls Open first, then sets the cycle and time limit through the
// dialogs where it needs them, and then triggers an action. Answers for the value box are queued
// before the action, and modal dialogs are worked by zero-delay timers that fire inside their
// event loop. Derived fixtures change the export, the language or the way the engine goes away;
// the last suite runs the staged program itself.
TEST_F(DravexWindowTest, FormShowAsksForTheCycleFirstAndFillsTheTree) {
    Open();
    // Searching backwards from position 0 can match only at the very start, so this is a test of
    // the prefix.
    EXPECT_EQ(Engine.Sent().rfind("<<COM;GET<<CNT;1<<ARG;CYCLE<<DAT;", 0), 0u) << Engine.Sent();
    ASSERT_EQ(Form->WatchTree->topLevelItemCount(), 1);
    EXPECT_EQ(Form->WatchTree->topLevelItem(0)->text(0), "Boiler house");
    ASSERT_EQ(Lines().size(), 14u);
    // Values as the export holds them, formatted for each item's type.
    EXPECT_EQ(Node("Valve gain")->text(0).left(14), "Valve gain () ");
    EXPECT_EQ(Node("Setpoint")->text(0), "Setpoint (C) = 0.0");
    EXPECT_TRUE(Dialogs.Messages.empty());
    QImage input = Form->InputImage.pixmap(16).toImage();
    QImage output = Form->OutputImage.pixmap(16).toImage();
    // Were the two icons alike, the comparisons by direction below would pass for any item.
    ASSERT_NE(input, output);
    struct TDirection {
        const char* Name;
        bool Input;
    };
    for (TDirection row : {TDirection{"Setpoint", false}, TDirection{"Valve gain", true},
                           TDirection{"Pump button", true}, TDirection{"Clock", false}}) {
        QTreeWidgetItem* node = Node(row.Name);
        ASSERT_TRUE(node);
        // QIcon has no comparison of its own, so the icons are compared as rendered images of the
        // same size.
        EXPECT_EQ(node->icon(0).pixmap(16).toImage(), row.Input ? input : output) << row.Name;
    }
    EXPECT_TRUE(Form->Simulate1->isEnabled());
    EXPECT_TRUE(Form->OneStepSimulation1->isEnabled());
    EXPECT_FALSE(Form->StopSimulation1->isEnabled());
    EXPECT_TRUE(Form->UnlimitedMode);
}

TEST_F(DravexWindowTest, StepShowsTheEnginesValues) {
    Open();
    std::vector<QString> before = Lines();
    Form->OneStepSimulation1->trigger();
    EXPECT_EQ(Count(Engine.Sent(), "<<COM;CYCLE<<DAT;"), 1u);
    ASSERT_TRUE(Engine.Simu->GetCycleModel());
    // Every line now carries the cycle model's value of its parameter.
    for (const QString& line : Lines()) {
        // Keeps what stands before the first " (": "Setpoint (C) = 0.0" gives "Setpoint".
        QString name = line.section(" (", 0, 0);
        QTreeWidgetItem* node = Node(name);
        ASSERT_TRUE(node);
        // A line ending this way has its label and unit but no value after them.
        EXPECT_FALSE(line.endsWith(") = ")) << line.toStdString();
    }
    EXPECT_NE(Lines(), before) << "one step of the sample changes some output";
    // One step moves the simulated time by one interval, held in milliseconds but shown in
    // seconds.
    EXPECT_FLOAT_EQ(Form->SimSeconds, float(Form->IntervalMs) / 1000.0f);
}

TEST_F(DravexWindowTest, BoolInputTogglesWithoutDialog) {
    Open();
    QString first = Value("Pump button");
    Form->WatchTree->setCurrentItem(Node("Pump button"));
    ASSERT_TRUE(Form->ChangeParameterValue->isEnabled());
    Form->ChangeParameterValue->trigger();
    EXPECT_TRUE(Dialogs.Prompts.empty());
    EXPECT_NE(Value("Pump button"), first);
    // The pattern stops before the new value, so it matches whichever way the toggle goes. The
    // count is taken before the second toggle, which sends a request of its own.
    EXPECT_EQ(Count(Engine.Sent(), "<<COM;SETPAR<<CNT;3<<ARG;54<<ARG;55<<ARG;"), 1u);
    Form->ChangeParameterValue->trigger();
    EXPECT_EQ(Value("Pump button"), first);
}

TEST_F(DravexWindowTest, InputValueGoesThroughTheValueBox) {
    Open();
    Form->WatchTree->setCurrentItem(Node("Valve gain"));
    // The answer must be queued first, because the box opens and is answered before trigger
    // returns.
    Dialogs.Answers.push_back("1.75");
    Form->ChangeParameterValue->trigger();
    ASSERT_EQ(Dialogs.Prompts.size(), 1u);
    // The prompt joins the group's name and the item's name with " . ".
    EXPECT_EQ(Dialogs.Prompts[0], "Boiler house . Valve gain:");
    EXPECT_NE(Engine.Sent().find("<<COM;SETPAR<<CNT;3<<ARG;25<<ARG;29<<ARG;1.75<<DAT;"),
              std::string::npos);
    EXPECT_EQ(Value("Valve gain"), "1.75");
    // The default back unchanged sends nothing.
    size_t sent = Engine.Sent().size();
    Dialogs.Answers.push_back("1.75");
    Form->ChangeParameterValue->trigger();
    ASSERT_EQ(Dialogs.Defaults.size(), 2u);
    // The default is the value the first edit left, so the queued answer equals it and counts as
    // no change.
    EXPECT_EQ(Dialogs.Defaults[1], "1.75");
    EXPECT_EQ(Engine.Sent().size(), sent);
}

TEST_F(DravexWindowTest, OutputCannotBeEdited) {
    Open();
    QTreeWidgetItem* output = Node("Setpoint");
    // An input is selected first, which turns the edit commands on; the checks below then show
    // that moving to an output turns them off again.
    Form->WatchTree->setCurrentItem(Node("Valve gain"));
    Form->WatchTree->setCurrentItem(output);
    EXPECT_FALSE(Form->ChangeParameterValue->isEnabled());
    EXPECT_FALSE(Form->ChangeParameterValue1->isEnabled());
    size_t sent = Engine.Sent().size();
    // If a box did open, this answer would be taken and sent, and both checks at the end would
    // notice.
    Dialogs.Answers.push_back("5");
    // The double click and the direct call reach the handler without going through the disabled
    // actions, so the handler has to refuse an output by itself.
    emit Form->WatchTree->itemDoubleClicked(output, 0);
    Form->ChangeParameterValueClick();
    EXPECT_TRUE(Dialogs.Prompts.empty());
    EXPECT_EQ(Engine.Sent().size(), sent);
}

// The same export with the pump button watching a parameter its block lacks:
// the toggle is refused, so the value box opens instead.
class DravexRefusedToggleTest : public DravexWindowTest {
  protected:
    DravexRefusedToggleTest() : DravexWindowTest(PatchedExport()) {}
    // Static because it supplies the argument of the base class constructor, when no object of
    // this class exists yet.
    static std::string PatchedExport() {
        // Static so that the folder outlives this call: the fixture uses the returned path
        // afterwards. Each later test writes the same file again.
        static TTempFolder folder;
        std::string text = ReadWholeFile(SampleExport());
        size_t at = text.find("<N>Pump button</N>");
        // The search starts at the pump button's name, so an equal <P> in an earlier item is left
        // alone.
        if (at != std::string::npos) at = text.find("<P>55</P>", at);
        // Reached when either search fails; the test is then marked failed but still gets a
        // readable export.
        if (at == std::string::npos) {
            ADD_FAILURE() << "the sample has no pump button";
            return SampleExport();
        }
        // 9 is the length of "<P>55</P>", so the whole element is replaced.
        text.replace(at, 9, "<P>9055</P>");
        WriteWholeFile(folder / "refused.xml", text);
        return folder / "refused.xml";
    }
};

// A value the engine refuses is named with what the item's type takes, and
// the box opens again on the text as typed, so nothing typed is lost
// without a word.
TEST_F(DravexWindowTest, RefusedValueIsNamedAndTheBoxOpensAgainOnIt) {
    Open();
    // Shown is kept apart from Taken because the watch line has its own format: "-4,5" is typed
    // with a comma and shown as -4.5.
    const struct {
        const char* Name;
        const char* Refused;
        const char* Reason;
        const char* Taken;
        const char* Shown;  // the value the watch line shows once taken
    } rows[] = {
        {"Valve gain", "1.7x", "is not a valid floating point value", "1.75", "1.75"},
        {"Outside air", "", "is not a valid floating point value", "-4,5", "-4.5"},
        {"Day off", "2.5", "is not a whole number", "3", "3"},
        {"Work ends", "25:00", "is not a time of day from 00:00 to 23:59", "18:30", "18:30"},
        {"Holiday", "31/02", "is not a day of a common year", "24/12", "24/12"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // The three lists are emptied for each row, so the counts and indexes below start at this
        // row's first box.
        Dialogs.Messages.clear();
        Dialogs.Prompts.clear();
        Dialogs.Defaults.clear();
        Form->WatchTree->setCurrentItem(Node(row.Name));
        const QString before = Value(row.Name);
        // Refused, then refused again as it stands, then put right.
        Dialogs.Answers = {row.Refused, row.Refused, row.Taken};
        Form->ChangeParameterValue->trigger();
        // For the first row this gives: Boiler house . Valve gain '1.7x' is not a valid floating
        // point value.
        const QString named =
            QString("Boiler house . ") + row.Name + " '" + row.Refused + "' " + row.Reason;
        ASSERT_EQ(Dialogs.Messages.size(), 2u);
        for (const QString& message : Dialogs.Messages)
            EXPECT_EQ(message.toStdString(),
                      ("The simulation engine refused the value and kept its own:\n" + named)
                          .toStdString());
        // Three boxes for three answers: the second and third open on the refused text, and the
        // last answer ends the chain.
        ASSERT_EQ(Dialogs.Defaults.size(), 3u);
        EXPECT_EQ(Dialogs.Defaults[1].toStdString(), row.Refused);
        EXPECT_EQ(Dialogs.Defaults[2].toStdString(), row.Refused);
        EXPECT_EQ(Value(row.Name).toStdString(), row.Shown) << "was " << before.toStdString();
    }
    // Cancelled once refused: the engine keeps its value, nothing more is said.
    Dialogs.Messages.clear();
    Form->WatchTree->setCurrentItem(Node("Day off"));
    // A single answer is enough: the box opens again after the refusal, finds no answer left and
    // counts as cancelled. The 3 checked below is what the loop above left in this item.
    Dialogs.Answers = {"many"};
    Form->ChangeParameterValue->trigger();
    EXPECT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Value("Day off").toStdString(), "3");
}

// Sends a value as the user would while the engine goes away: the window's
// last request before that found it there.
struct TSendToEndedCase {
    const char* Name;
    // Takes the form, engine and dialogs as arguments because the cases are built outside any
    // test, where there is no fixture to capture.
    std::function<void(TMForm& form, TRecordedEngine& engine, TAnsweringDialogs& dialogs)> Send;
};

// GoogleTest finds this by the argument's type and uses it to print the parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const TSendToEndedCase& row, std::ostream* out) {
    *out << row.Name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in testing::Test a second
// time, next to the one the fixture already derives from.
class DravexSendToEndedTest : public DravexWindowTest,
                              public testing::WithParamInterface<TSendToEndedCase> {};

// A value that does not reach an engine that has ended is no refusal: the
// user hears once that the engine has ended, and no box opens again.
TEST_P(DravexSendToEndedTest, IsToldOnceAsTheEnginesEnd) {
    Open();
    GetParam().Send(*Form, Engine, Dialogs);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].toStdString(),
              "The simulation engine has ended: its output closed");
    // An upper bound serves both cases: the value box opens once in the first, while the second
    // goes through the environment dialog.
    EXPECT_LE(Dialogs.Prompts.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DravexSendToEndedTest,
    testing::Values(
        TSendToEndedCase{"ValueBox",
                         [](TMForm& form, TRecordedEngine& engine, TAnsweringDialogs& dialogs) {
                             form.WatchTree->setCurrentItem(
                                 WatchNode(*form.WatchTree, "Valve gain"));
                             engine.Kill();
                             // The second answer is bait: it would be used only if the box opened
                             // again, and the prompt count would then be 2.
                             dialogs.Answers = {"1.75", "1.5"};
                             form.ChangeParameterValue->trigger();
                         }},
        TSendToEndedCase{"Environment",
                         [](TMForm& form, TRecordedEngine& engine, TAnsweringDialogs&) {
                             // Queued before the action is triggered, because trigger does not
                             // return until the modal dialog closes. The references captured here
                             // are still valid then, since the timer fires inside that call.
                             QTimer::singleShot(0, &form, [&] {
                                 engine.Kill();
                                 form.EnvForm->ECycle->setText("2");
                                 form.EnvForm->findChild<QPushButton*>("Button1")->click();
                             });
                             form.EnvironmentOptions1->trigger();
                         }}),
    NameFrom<&TSendToEndedCase::Name>);

// A project of one tank level, a FLOAT input copied to an output.
class DravexTankTest : public DravexWindowTest {
  protected:
    DravexTankTest()
        : DravexWindowTest(TankExport("tank.xml", " encoding='Windows-1251'", "Level", "m")) {}
};

// A FLOAT that is no finite number is not sent: a nan or an infinity would
// reach every block after it for the rest of the session.
TEST_F(DravexTankTest, FloatThatIsNoFiniteNumberIsNotSent) {
    Open();
    Form->WatchTree->setCurrentItem(Node("Level"));
    // The last one is a finite number as written, but it lies beyond the largest FLOAT, about
    // 3.4e38, and would become an infinity.
    const QString refused[] = {"nan", "-NaN", "inf", "-Infinity", "1e39"};
    for (const QString& text : refused) {
        // One answer for each attempt: when the box opens again after the refusal there is none
        // left, which cancels it.
        Dialogs.Answers.push_back(text);
        Form->ChangeParameterValue->trigger();
    }
    // Looks through everything sent since the start, so one request from any of the five texts
    // would fail here.
    EXPECT_EQ(Engine.Sent().find("SETPAR"), std::string::npos) << Engine.Sent();
    // A good value after the refused ones shows that the item can still be set. The text goes out
    // as typed, with its comma.
    Dialogs.Answers.push_back("2,5");
    Form->ChangeParameterValue->trigger();
    EXPECT_EQ(Count(Engine.Sent(), "<<COM;SETPAR<<CNT;3<<ARG;3<<ARG;4<<ARG;2,5<<DAT;"), 1u)
        << Engine.Sent();
    // The output takes the input's value only when the engine runs a cycle, so one step is needed
    // before Copy is read.
    Form->OneStepSimulation1->trigger();
    EXPECT_EQ(Value("Level"), "2.5");
    EXPECT_EQ(Value("Copy"), "2.5");
}

TEST_F(DravexRefusedToggleTest, RefusedToggleOpensTheValueBox) {
    Open();
    Form->WatchTree->setCurrentItem(Node("Pump button"));
    // No answer is queued: the box that follows the refused toggle is recorded as a prompt and
    // then counts as cancelled.
    Form->ChangeParameterValue->trigger();
    ASSERT_EQ(Dialogs.Prompts.size(), 1u);
    EXPECT_EQ(Dialogs.Prompts[0], "Boiler house . Pump button:");
}

// The value box of a BOOL names what it takes; a value of the right form
// that the engine refuses all the same is named without a reason it
// cannot know.
TEST_F(DravexRefusedToggleTest, RefusedBoolValueIsNamed) {
    Open();
    Form->WatchTree->setCurrentItem(Node("Pump button"));
    // "yes" has the wrong form, so the message can say what is taken. "1" has the right form and
    // fails only because the block has no parameter 9055, so its message ends after the value. The
    // third box finds no answer and is cancelled.
    Dialogs.Answers = {"yes", "1"};
    Form->ChangeParameterValue->trigger();
    const std::string head = "The simulation engine refused the value and kept its own:\n";
    ASSERT_EQ(Dialogs.Messages.size(), 2u);
    EXPECT_EQ(Dialogs.Messages[0].toStdString(),
              head + "Boiler house . Pump button 'yes' is not 0, 1, TRUE or FALSE");
    EXPECT_EQ(Dialogs.Messages[1].toStdString(), head + "Boiler house . Pump button '1'");
    EXPECT_EQ(Dialogs.Prompts.size(), 3u);
}

TEST_F(DravexWindowTest, LimitedRunStepsItsSimulatedTime) {
    Open();
    // A cycle of 0.5 s and a limit of 10 s make the 20 steps counted below.
    AnswerEnvironment("0.5");
    ASSERT_EQ(Form->IntervalMs, 500);
    AnswerSimTime("10", false);
    ASSERT_FALSE(Form->UnlimitedMode);
    ASSERT_FLOAT_EQ(Form->SimTimeLimit, 10.0f);
    std::vector<float> times;
    bool commandsOffWhileRunning = true;
    // The signal comes once for each step, while the run is still going on, which is the only time
    // the commands can be seen switched off.
    QObject::connect(Form.get(), &TMForm::DiagramsRefreshDue, [&] {
        times.push_back(Form->SimSeconds);
        // The flag can only fall: one wrong command state in one step keeps it false to the end of
        // the run.
        commandsOffWhileRunning = commandsOffWhileRunning && !Form->Connect1->isEnabled() &&
                                  !Form->LoadConfigurationItem->isEnabled() &&
                                  !Form->BindItem->isEnabled() &&
                                  !Form->Simulate1->isEnabled() &&
                                  !Form->EnvironmentOptions1->isEnabled() &&
                                  Form->StopSimulation1->isEnabled();
    });
    // Counted before the run, so that only the cycles of the run itself are compared.
    size_t cyclesBefore = Count(Engine.Sent(), "<<COM;CYCLE<<DAT;");
    Form->Simulate1->trigger();
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(times.size(), 20u);
    // The first refresh already shows a full step: 0.5 s for index 0, up to 10 s for index 19.
    for (size_t i = 0; i < times.size(); ++i) EXPECT_FLOAT_EQ(times[i], 0.5f * float(i + 1));
    EXPECT_EQ(Count(Engine.Sent(), "<<COM;CYCLE<<DAT;") - cyclesBefore, 20u);
    EXPECT_TRUE(commandsOffWhileRunning);
    EXPECT_TRUE(Form->Simulate1->isEnabled());
    EXPECT_TRUE(Form->Connect1->isEnabled());
    EXPECT_FALSE(Form->StopSimulation1->isEnabled());
}

TEST_F(DravexWindowTest, LimitOfZeroMakesNoStep) {
    Open();
    AnswerSimTime("0", false);
    size_t cyclesBefore = Count(Engine.Sent(), "<<COM;CYCLE<<DAT;");
    // The limit is checked before the first step, not after it, so the run ends without a cycle
    // and the time stays at 0.
    Form->Simulate1->trigger();
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(Count(Engine.Sent(), "<<COM;CYCLE<<DAT;"), cyclesBefore);
    EXPECT_FLOAT_EQ(Form->SimSeconds, 0.0f);
}

TEST_F(DravexWindowTest, RealTimeRunSendsThePassedTimeAndStopRestoresTheCycle) {
    Open();
    AnswerEnvironment("60");  // no timer tick of its own during the test
    // Kept because each real-time tick overwrites the engine's CYCLE, and Stop has to put this
    // text back.
    QString cycle = Form->CycleText;
    // The form reads its milliseconds from this counter, so the passed time is exact and the test
    // need not wait.
    Ticks.Tick = 5000;
    Form->Simulate1->trigger();
    ASSERT_TRUE(Form->IsRunning());
    Ticks.Tick = 5520;
    // Called by hand in place of the timer: 5520 - 5000 = 520 ms, sent as 0.520.
    Form->SimuTimerTimer();
    EXPECT_NE(Engine.Sent().find("<<COM;SET<<CNT;2<<ARG;CYCLE<<ARG;0.520<<DAT;"), std::string::npos);
    EXPECT_FLOAT_EQ(Form->SimSeconds, 0.52f);
    Ticks.Tick = 6040;
    Form->SimuTimerTimer();
    // The second tick measures from the first one: 6040 - 5520 is 520 ms again, where counting
    // from the start of the run would give 1.040.
    EXPECT_EQ(Count(Engine.Sent(), "<<ARG;CYCLE<<ARG;0.520<<DAT;"), 2u);
    EXPECT_EQ(Count(Engine.Sent(), "<<COM;CYCLE<<DAT;"), 2u);
    Form->StopSimulation1->trigger();
    // A tick that arrives after Stop must not start the run again.
    Form->SimuTimerTimer();
    EXPECT_FALSE(Form->IsRunning());
    EXPECT_TRUE(Form->Simulate1->isEnabled());
    // Asked of the engine itself, so this checks what was restored there and not just what the
    // form remembers.
    const char* back = Engine.Simu->GetVariable("CYCLE");
    ASSERT_TRUE(back);
    EXPECT_EQ(QString::fromLatin1(back), cycle);
}

// The status bar tells what the engine steps by in the run going on: the
// time each real-time tick measured, the cycle of a limited run or a step,
// never what an earlier run measured.
TEST_F(DravexWindowTest, StatusBarShowsTheCycleOfTheRunGoingOn) {
    Open();
    // Reads the bar at each call, so one helper serves all the moments checked below.
    auto status = [this] { return Form->statusBar()->currentMessage().toStdString(); };
    AnswerEnvironment("60");  // no timer tick of its own during the real-time run
    Form->Simulate1->trigger();
    // No tick has measured anything yet, so the cycle that was set is shown.
    EXPECT_EQ(status(), "cycle=60.000s");
    Ticks.Tick += 1003;
    Form->SimuTimerTimer();
    EXPECT_EQ(status(), "cycle=1.003s");
    Form->StopSimulation1->trigger();
    ASSERT_FALSE(Form->IsRunning());

    AnswerEnvironment("0.5");
    AnswerSimTime("5", false);
    std::vector<std::string> shown;
    // Kept so that it can be disconnected after this run; otherwise the later steps would go on
    // adding to the list.
    auto note = QObject::connect(Form.get(), &TMForm::DiagramsRefreshDue,
                                 [&] { shown.push_back(status()); });
    Form->Simulate1->trigger();
    ASSERT_TRUE(WaitForRunEnd());
    QObject::disconnect(note);
    // 5 s at 0.5 s a cycle is ten steps, and none of them may still show the 1.003 s of the
    // earlier run.
    EXPECT_EQ(shown, std::vector<std::string>(10, "cycle=0.500s"));
    EXPECT_EQ(status(), "cycle=0.500s");

    // Switches back to unlimited, which makes the next run a real-time one again.
    AnswerSimTime("5", true);
    AnswerEnvironment("60");
    Form->Simulate1->trigger();
    Ticks.Tick += 520;
    Form->SimuTimerTimer();
    EXPECT_EQ(status(), "cycle=0.520s");
    Form->StopSimulation1->trigger();
    AnswerEnvironment("2");
    // The last tick measured 0.520 s, yet a single step has to show the cycle just set.
    Form->OneStepSimulation1->trigger();
    EXPECT_EQ(status(), "cycle=2.000s");
}

TEST_F(DravexWindowTest, EnvironmentDialogSetsTheEnginesClock) {
    Open();
    // The month and weekday are list positions counted from 0, so month 2 is sent as 03. Hours,
    // minutes and day are padded to two digits: 7 and 5 become 0705.
    AnswerEnvironment("0.5", "7", "5", "3", 2, 2);
    std::string sent = Engine.Sent();
    EXPECT_NE(sent.find("<<ARG;SIMUTIME<<ARG;0705<<DAT;"), std::string::npos) << sent;
    EXPECT_NE(sent.find("<<ARG;SIMUDATE<<ARG;0303<<DAT;"), std::string::npos) << sent;
    EXPECT_NE(sent.find("<<ARG;WEEKDAY<<ARG;2<<DAT;"), std::string::npos) << sent;
    struct TGet {
        const char* Name;
        const char* Reply;
    };
    for (TGet row : {TGet{"SIMUTIME", "07:05"}, TGet{"SIMUDATE", "03/03"}, TGet{"WEEKDAY", "2"}}) {
        // The engine answers with separators, 07:05 for the 0705 it was sent, so the reply is
        // compared with its own text.
        const char* reply = Engine.Simu->GetVariable(row.Name);
        ASSERT_TRUE(reply) << row.Name;
        EXPECT_STREQ(reply, row.Reply);
    }
    // Opened again, the dialog shows what the engine now holds.
    QTimer::singleShot(0, Form.get(), [this] {
        TEnvForm* env = Form->EnvForm;
        EXPECT_EQ(env->EHours->text(), "07");
        EXPECT_EQ(env->EMinutes->text(), "05");
        EXPECT_EQ(env->EDate->text(), "03");
        EXPECT_EQ(env->MonthList->currentIndex(), 2);
        EXPECT_EQ(env->DayList->currentIndex(), 2);
        env->reject();
    });
    // The "<<" after SET keeps SETPAR requests out of this count.
    size_t setsBefore = Count(Engine.Sent(), "<<COM;SET<<");
    Form->EnvironmentOptions1->trigger();
    EXPECT_EQ(Count(Engine.Sent(), "<<COM;SET<<"), setsBefore) << "Cancel sends nothing";
}

// The engine gives the cycle back as it was set, and dravex takes it to the
// nearest millisecond: a limited run of ten cycles makes ten steps, not
// eleven, whatever float the cycle is.
TEST_F(DravexWindowTest, CycleReadsBackAsSetAndTenCyclesAreTenSteps) {
    Open();
    const struct {
        const char* Cycle;
        int32_t Ms;
        const char* Limit;
    } rows[] = {{"0.7", 700, "7"},       {"0.9", 900, "9"},         {"1.3", 1300, "13"},
                {"0.35", 350, "3.5"},    {"1.9", 1900, "19"},       {"0.3", 300, "3"},
                // Times a thousand, these come out just under the whole
                // millisecond: 1000.9999999999999 is 1001 ms, not 1000.
                {"1.001", 1001, "10.01"}, {"1.005", 1005, "10.05"}, {"2.01", 2010, "20.1"},
                {"4.02", 4020, "40.2"}};
    // Each limit is ten times its cycle. If 1.001 s were cut to 1000 ms, ten steps would reach
    // only 10.0 s, short of the limit of 10.01 s, and an eleventh would follow.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Cycle);
        AnswerEnvironment(row.Cycle);
        EXPECT_EQ(Form->CycleText, row.Cycle);
        EXPECT_EQ(Form->IntervalMs, row.Ms);
        // Reopens the dialog to see that the cycle comes back as the text that was set, with no
        // digits added by a float. The reference to the row holds, as the timer fires before
        // trigger returns.
        QTimer::singleShot(0, Form.get(), [this, &row] {
            EXPECT_EQ(Form->EnvForm->ECycle->text(), row.Cycle);
            Form->EnvForm->reject();
        });
        Form->EnvironmentOptions1->trigger();
        AnswerSimTime(row.Limit, false);
        size_t cyclesBefore = Count(Engine.Sent(), "<<COM;CYCLE<<DAT;");
        Form->Simulate1->trigger();
        ASSERT_TRUE(WaitForRunEnd());
        EXPECT_EQ(Count(Engine.Sent(), "<<COM;CYCLE<<DAT;") - cyclesBefore, 10u);
    }
    EXPECT_TRUE(Dialogs.Messages.empty());
}

// Each value the engine refuses is named with its text and what it should
// be; the values it took stay set.
TEST_F(DravexWindowTest, RefusedEnvironmentValuesAreNamedAndTheRestApplied) {
    Open();
    // The month counts from 0, so 1 is February and day 31 gives 31/02. Refused holds only a part
    // of the message, and the word it begins with tells below which value was kept.
    const struct {
        const char* Name;
        const char* Cycle;
        const char* Hours;
        const char* Minutes;
        const char* Day;
        int Month;
        const char* Refused;  // "" for none
    } rows[] = {
        {"CycleZero", "0", "08", "15", "02", 1, "Cycle '0' is not a number of seconds above 0"},
        {"CycleNegative", "-1", "08", "15", "02", 1, "Cycle '-1' is not a number"},
        {"CycleNan", "nan", "08", "15", "02", 1, "Cycle 'nan' is not a number"},
        {"CycleTooLarge", "1e999", "08", "15", "02", 1, "Cycle '1e999' is not a number"},
        {"Hour25", "0.5", "25", "00", "02", 1, "Time '25:00' is not a time of day"},
        {"Minute99", "0.5", "12", "99", "02", 1, "Time '12:99' is not a time of day"},
        {"February31", "0.5", "08", "15", "31", 1, "Date '31/02' is not a day of a common year"},
        {"AllTaken", "0.25", "08", "15", "28", 1, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Gives the engine known values that differ from those of each row: cycle 2, 06:00, 01/01
        // and weekday 0. A value that was kept can then be told from one that was taken.
        AnswerEnvironment("2", "06", "00", "01", 0, 0);
        // Only the messages of the row's own values are to be counted.
        Dialogs.Messages.clear();
        AnswerEnvironment(row.Cycle, row.Hours, row.Minutes, row.Day, row.Month, 4);
        const std::string refused = row.Refused;
        if (refused.empty()) {
            EXPECT_TRUE(Dialogs.Messages.empty());
        } else {
            ASSERT_EQ(Dialogs.Messages.size(), 1u);
            const QString message = Dialogs.Messages[0];
            EXPECT_TRUE(message.contains(QString::fromStdString(refused))) << message.toStdString();
            // Each value named stands between two quotes, so exactly two quotes mean that no other
            // value was blamed.
            EXPECT_EQ(message.count('\''), 2) << "one value named: " << message.toStdString();
        }
        // What the engine holds: the refused value as it was, the others new.
        const bool cycleRefused = refused.rfind("Cycle", 0) == 0;
        const bool timeRefused = refused.rfind("Time", 0) == 0;
        const bool dateRefused = refused.rfind("Date", 0) == 0;
        EXPECT_EQ(Form->CycleText, cycleRefused ? "2" : row.Cycle);
        // The time is taken or refused as a whole: a bad hour or a bad minute leaves 06:00, not a
        // mix of old and new.
        EXPECT_STREQ(Engine.Simu->GetVariable("SIMUTIME"), timeRefused ? "06:00" : "08:15");
        const std::string date = std::string(row.Day) + "/02";
        EXPECT_STREQ(Engine.Simu->GetVariable("SIMUDATE"), dateRefused ? "01/01" : date.c_str());
        // The weekday is valid in each row, so it must arrive even when another value is refused.
        EXPECT_STREQ(Engine.Simu->GetVariable("WEEKDAY"), "4");
    }
}

TEST_F(DravexWindowTest, EnvironmentOptionsIsUnavailableOnceTheEngineHasEnded) {
    Open();
    EXPECT_TRUE(Form->EnvironmentOptions1->isEnabled());
    Engine.Kill();
    // This is the first request after the kill, so it is here that the form finds the engine gone
    // and tells the user.
    Form->StepBtnClick();
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_FALSE(Form->EnvironmentOptions1->isEnabled());
    EXPECT_FALSE(Form->Simulate1->isEnabled());
    // Its short cut reaches the handler even so: nothing opens, nothing is said.
    bool opened = false;
    // The timer fires inside the dialog if one opens, and otherwise in processEvents below.
    // Rejecting an open dialog lets the handler return, so a failure is reported and the test does
    // not hang.
    QTimer::singleShot(0, Form.get(), [this, &opened] {
        opened = Form->EnvForm->isVisible();
        if (opened) Form->EnvForm->reject();
    });
    Form->EnvironmentOptions1Click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_EQ(Dialogs.Messages.size(), 1u);
}

// A real-time run with a long cycle: Stop ends it at once, so both dialogs
// open without waiting for the next tick, and the engine has its cycle back.
TEST_F(DravexWindowTest, StopFreesTheDialogsAtOnceInARealTimeRun) {
    Open();
    AnswerEnvironment("60");
    Form->Simulate1->trigger();
    ASSERT_TRUE(Form->IsRunning());
    EXPECT_FALSE(Form->EnvironmentOptions1->isEnabled());
    EXPECT_FALSE(Form->SimulationTime1->isEnabled());
    // The tick sets the engine's cycle to the 400 ms measured. Without it the engine would still
    // hold 60 and the check of CYCLE below would prove nothing.
    Ticks.Tick += 400;
    Form->SimuTimerTimer();
    Form->StopSimulation1->trigger();
    EXPECT_FALSE(Form->IsRunning());
    // With a cycle of 60 s, a run that ended only at its next tick would keep both dialogs shut
    // for up to a minute.
    EXPECT_FALSE(Form->SimuTimer.isActive());
    EXPECT_TRUE(Form->EnvironmentOptions1->isEnabled());
    EXPECT_TRUE(Form->SimulationTime1->isEnabled());
    EXPECT_TRUE(Form->Simulate1->isEnabled());
    EXPECT_STREQ(Engine.Simu->GetVariable("CYCLE"), "60");
    AnswerSimTime("30", false);
    EXPECT_FLOAT_EQ(Form->SimTimeLimit, 30.0f);
    AnswerEnvironment("0.5");
    EXPECT_EQ(Form->IntervalMs, 500);
}

TEST_F(DravexWindowTest, CycleUnderOneMillisecondIsRefused) {
    Open();
    // 0.4 ms is taken as a cycle by the dialog but rounds to an interval of 0 ms, so the refusal
    // comes only when the run is started.
    AnswerEnvironment("0.0004");
    ASSERT_EQ(Form->IntervalMs, 0);
    size_t cyclesBefore = Count(Engine.Sent(), "<<COM;CYCLE<<DAT;");
    Form->RunBtnClick();
    EXPECT_FALSE(Form->IsRunning());
    EXPECT_EQ(Dialogs.Messages.size(), 1u);
    // Lets the event loop run for a while, so that a run started in spite of the message would
    // show its cycles.
    QTest::qWait(20);
    EXPECT_EQ(Count(Engine.Sent(), "<<COM;CYCLE<<DAT;"), cyclesBefore);
}

TEST_F(DravexWindowTest, TimeDialogReadsEitherSeparator) {
    Open();
    // A comma and a point give the same limit, whatever the system's own separator is.
    for (const char* text : {"2,5", "2.5"}) {
        AnswerSimTime(text, false);
        EXPECT_FLOAT_EQ(Form->SimTimeLimit, 2.5f) << text;
    }
    // Not a number, or one beyond what the limit can hold: the message names
    // it and nothing changes.
    const QString refused[] = {"2.5x", "1e39"};
    for (const QString& text : refused) {
        QTimer::singleShot(0, Form.get(), [this, text] {
            Form->SimTimeForm->ETime->setText(text);
            Form->SimTimeForm->findChild<QPushButton*>("Button1")->click();
            // A refused text leaves the dialog open for correction, so the test has to reject it
            // or trigger would not return.
            EXPECT_TRUE(Form->SimTimeForm->isVisible());
            Form->SimTimeForm->reject();
        });
        Form->SimulationTime1->trigger();
        ASSERT_FALSE(Dialogs.Messages.empty());
        EXPECT_TRUE(Dialogs.Messages.back().contains("'" + text + "'"));
        EXPECT_FLOAT_EQ(Form->SimTimeLimit, 2.5f);
        EXPECT_FALSE(Form->UnlimitedMode);
    }
    // One message for each refused text, and none for the two that were taken.
    EXPECT_EQ(Dialogs.Messages.size(), 2u);
}

TEST_F(DravexWindowTest, UnlimitedGreysTheSecondsButKeepsThem) {
    Open();
    AnswerSimTime("12,5", false);
    QTimer::singleShot(0, Form.get(), [this] {
        TFSimTime* dialog = Form->SimTimeForm;
        // The dialog writes the limit anew from its number, so the comma typed before comes back
        // as a point.
        EXPECT_EQ(dialog->ETime->text(), "12.5");
        EXPECT_TRUE(dialog->ETime->isEnabled());
        dialog->UnlimitCheck->click();
        EXPECT_FALSE(dialog->ETime->isEnabled());
        EXPECT_FALSE(dialog->LSec->isEnabled());
        EXPECT_EQ(dialog->ETime->text(), "12.5");
        dialog->findChild<QPushButton*>("Button1")->click();
    });
    Form->SimulationTime1->trigger();
    EXPECT_TRUE(Form->UnlimitedMode);
    // The limit is stored even though the run no longer uses it, so it is there when unlimited is
    // switched off again.
    EXPECT_FLOAT_EQ(Form->SimTimeLimit, 12.5f);
}

struct TEngineEndCase {
    const char* Name;
    bool Stopped;          // SIGSTOP: the engine stays but answers nothing
    const char* Language;  // under data/CONFIG; nullptr for none
    const char* Message;   // UTF-8
};

void PrintTo(const TEngineEndCase& row, std::ostream* out) {
    *out << row.Name;
}

class DravexEngineEndTest : public DravexWindowTest,
                            public testing::WithParamInterface<TEngineEndCase> {
  protected:
    // Runs before the test body, so the language is in place before Open is called.
    void SetUp() override {
        if (!GetParam().Language) return;
        const std::string path = (SourceDir() / "data/CONFIG" / GetParam().Language).string();
        ASSERT_TRUE(I18N.Load(path.c_str())) << path;
    }
    void TearDown() override {
        DravexWindowTest::TearDown();
        // I18N is shared by all tests in this program; left loaded, it would turn the English
        // messages expected elsewhere into Russian.
        I18N.Clear();
    }
};

// An engine that goes away, or stops answering, during a run stops it and
// is told once, in the user's language: one that ended as such, one that
// let the wait run out as not answering in time.
TEST_P(DravexEngineEndTest, StopsTheRunAndIsToldOnce) {
    const TEngineEndCase& row = GetParam();
    Open();
    AnswerEnvironment("0.5");
    AnswerSimTime("1000", false);
    std::vector<QString> shown;
    int steps = 0;
    QObject::connect(Form.get(), &TMForm::DiagramsRefreshDue, [&] {
        // The engine is taken away from within the third refresh, so the request of the fourth
        // step is the one that fails. The lines are saved first, as the last ones the engine
        // vouched for.
        if (++steps == 3) {
            shown = Lines();
            if (row.Stopped)
                Engine.Stop();
            else
                Engine.Kill();
        }
    });
    Form->Simulate1->trigger();
    // The fixture's link waits 5 s for a reply.
    ASSERT_TRUE(WaitForRunEnd(15000));
    // The failed step emits no refresh, so the count stays where the engine was lost.
    EXPECT_EQ(steps, 3);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].toStdString(), row.Message);
    // The failed step must leave the last good values in the tree, neither blank nor half updated.
    EXPECT_EQ(Lines(), shown);
    EXPECT_FALSE(Form->Simulate1->isEnabled());
    EXPECT_FALSE(Form->OneStepSimulation1->isEnabled());
    EXPECT_FALSE(Form->StopSimulation1->isEnabled());
    // Nothing more reaches the user on later commands.
    Form->RunBtnClick();
    Form->StepBtnClick();
    // The handlers are called directly because the commands are disabled; each of them has to stay
    // silent by itself. An input is selected so that the edit has something to act on.
    Form->WatchTree->setCurrentItem(Node("Pump button"));
    Form->ChangeParameterValueClick();
    EXPECT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_TRUE(Dialogs.Prompts.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DravexEngineEndTest,
    testing::Values(TEngineEndCase{"Killed", false, nullptr,
                                   "The simulation engine has ended: its output closed"},
                    TEngineEndCase{"KilledRussian", false, "russian.xml",
                                   "Программа моделирования завершилась: её вывод закрыт"},
                    TEngineEndCase{"Stopped", true, nullptr,
                                   "The simulation engine did not answer in time."},
                    TEngineEndCase{"StoppedRussian", true, "russian.xml",
                                   "Программа моделирования не ответила вовремя."}),
    NameFrom<&TEngineEndCase::Name>);

TEST_F(DravexWindowTest, CloseDuringALimitedRunClosesOnceItHasStopped) {
    Open();
    AnswerEnvironment("0.5");
    AnswerSimTime("1000", false);
    int steps = 0;
    QObject::connect(Form.get(), &TMForm::DiagramsRefreshDue, [&] {
        // Closes the window from inside a step, while the run's own code is still active further
        // up the stack.
        if (++steps == 2) Form->Close1->trigger();
    });
    Form->Simulate1->trigger();
    ASSERT_TRUE(WaitForRunEnd());
    // The step under way may be followed by one more at most; left alone, 1000 s at 0.5 s a cycle
    // would be 2000 steps.
    EXPECT_LE(steps, 3);
    EXPECT_FALSE(Form->isVisible());
}

struct TCommandLineCase {
    std::vector<std::string> Args;
    int ExitCode;
    // Each part must appear in the error output. An empty list also skips the check that the
    // output is one line.
    std::vector<std::string> InError;
};

void PrintTo(const TCommandLineCase& row, std::ostream* out) {
    *out << "dravex";
    for (const std::string& arg : row.Args) *out << ' ' << arg;
}

class DravexCommandLineTest : public testing::TestWithParam<TCommandLineCase> {};

TEST_P(DravexCommandLineTest, EndsAsExpected) {
    TTempFolder folder;
    // The outer element is left open, so the file exists and can be read but is not well-formed
    // XML.
    WriteWholeFile(folder / "broken.xml", "<A><I>1</I>");
    std::vector<std::string> argv = {(StageDir() / "dravex/dravex").string()};
    // Arguments become paths in the temporary folder. Only broken.xml is written there, so
    // missing.xml names a file that does not exist.
    for (const std::string& arg : GetParam().Args) argv.push_back(folder / arg);
    TProgramRun run = RunProgram(argv);
    EXPECT_EQ(run.ExitCode, GetParam().ExitCode) << run.Stderr;
    EXPECT_EQ(run.Stdout, "");
    for (const std::string& part : GetParam().InError)
        EXPECT_NE(run.Stderr.find(part), std::string::npos) << run.Stderr;
    if (!GetParam().InError.empty()) {
        EXPECT_TRUE(IsOneLine(run.Stderr)) << run.Stderr;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DravexCommandLineTest,
    testing::Values(TCommandLineCase{{}, 0, {}},
                    TCommandLineCase{{"missing.xml"}, 1, {"missing.xml", "No such file"}},
                    TCommandLineCase{{"broken.xml"}, 1, {"broken.xml"}}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so a file name
        // with a dot cannot be used as it is, and the case without arguments needs a name of its
        // own.
        const auto& args = info.param.Args;
        return args.empty() ? std::string("no_file") : TestName(args[0]);
    });

}  // namespace
