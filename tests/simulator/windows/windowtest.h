// The window over our engine, opened as dravex opens it, with the helpers
// that drive its dialogs and read its watch tree.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "simulator/windows/environment.h"
#include "simulator/windows/mainform.h"
#include "simulator/windows/simutime.h"
#include "tests/simulator/windows/dravexfixture.h"

// Overlapping matches count too, because the search resumes one character after each hit: "aa" is
// found twice in "aaa".
inline size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Each test calls Open itself, so it can prepare the dialogs and ticks before the window exists.
// The window is given plain pointers to the engine, dialogs and ticks held here, so it has to go
// first; TearDown resets it, and Form is declared last.
class DravexWindowTest : public testing::Test {
  protected:
    explicit DravexWindowTest(const std::string& exportPath = SampleExport(),
                              TEngineStart start = TEngineStart::Direct)
        : Engine(exportPath, start) {}

    void Open() {
        // A failed assertion returns from Open only and leaves Form null, so the helpers below
        // cannot be used after it.
        ASSERT_TRUE(Engine.Simu);
        Form = std::make_unique<TMForm>(Engine.Simu.get(), &Dialogs, &Ticks);
        Form->show();
    }
    void TearDown() override { Form.reset(); }

    QTreeWidgetItem* Node(const QString& name) { return WatchNode(*Form->WatchTree, name); }
    QString Value(const QString& name) {
        QTreeWidgetItem* node = Node(name);
        // Everything after the first ") = " is the value, so "x) = 62.5" gives "62.5". A missing
        // node and a text without that separator both give an empty string.
        return node ? node->text(0).section(") = ", 1) : QString();
    }
    std::vector<QString> Lines() {
        std::vector<QString> lines;
        for (int g = 0; g < Form->WatchTree->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = Form->WatchTree->topLevelItem(g);
            for (int i = 0; i < group->childCount(); ++i) lines.push_back(group->child(i)->text(0));
        }
        return lines;
    }
    // Answers the environment dialog when it opens.
    void AnswerEnvironment(const QString& cycle, const QString& hours = "12",
                           const QString& minutes = "00", const QString& day = "01",
                           int month = 0, int weekday = 0) {
        // Queued before the trigger below, since the timer fires only once an event loop runs,
        // which is when the dialog is up. With Form as context, the call is dropped if the window
        // is destroyed first.
        QTimer::singleShot(0, Form.get(), [=, this] {
            TEnvForm* env = Form->EnvForm;
            env->ECycle->setText(cycle);
            env->EHours->setText(hours);
            env->EMinutes->setText(minutes);
            env->EDate->setText(day);
            env->MonthList->setCurrentIndex(month);
            env->DayList->setCurrentIndex(weekday);
            env->findChild<QPushButton*>("Button1")->click();
        });
        Form->EnvironmentOptions1->trigger();
    }
    void AnswerSimTime(const QString& seconds, bool unlimited) {
        QTimer::singleShot(0, Form.get(), [=, this] {
            Form->SimTimeForm->ETime->setText(seconds);
            Form->SimTimeForm->UnlimitCheck->setChecked(unlimited);
            Form->SimTimeForm->findChild<QPushButton*>("Button1")->click();
        });
        Form->SimulationTime1->trigger();
    }
    bool WaitForRunEnd(int ms = 10000) {
        // Keeps processing events while it waits, so timers still fire; false means the run was
        // still going after ms milliseconds.
        return QTest::qWaitFor([this] { return !Form->IsRunning(); }, ms);
    }

    TRecordedEngine Engine;
    TAnsweringDialogs Dialogs;
    TManualTicks Ticks;
    std::unique_ptr<TMForm> Form;
};
