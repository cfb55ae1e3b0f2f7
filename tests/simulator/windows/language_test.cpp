// dravex in each shipped language: the language file's texts read as they
// are written, each dialog is wide enough for them, and the export's names
// are decoded one at a time.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QApplication>
#include <QCategoryAxis>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "qtcanvas/qtcanvas.h"
#include "simulator/windows/bindparform.h"
#include "simulator/windows/connectform.h"
#include "simulator/windows/diagramcontrol.h"
#include "simulator/windows/dialogs.h"
#include "tests/simulator/windows/dravexfixture.h"
#include "tests/simulator/windows/windowtest.h"
#include "tests/support/runprogram.h"
#include "tests/support/testname.h"
#include "tests/support/textfit.h"
#include "xml/i18n.h"

namespace {

// Name also selects the expected texts in the tests and ends up in test and picture names.
struct TLanguage {
    const char* Name;
    const char* File;  // under data/CONFIG
};

void PrintTo(const TLanguage& row, std::ostream* out) { *out << row.Name; }

class DravexLanguageTest : public DravexWindowTest, public testing::WithParamInterface<TLanguage> {
  protected:
    void SetUp() override {
        const std::string path = (SourceDir() / "data/CONFIG" / GetParam().File).string();
        // Loaded before Open so the window is built with this language's texts. A failure here is
        // fatal, and GoogleTest then skips the test body, which would otherwise use a window that
        // was not opened.
        ASSERT_TRUE(I18N.Load(path.c_str())) << path;
        Open();
    }
    void TearDown() override {
        DravexWindowTest::TearDown();
        // The table is global, so it is emptied for the next test, but only after the base class
        // has finished its teardown.
        I18N.Clear();
    }
};

// Every menu command of the window, its sub-menus' too.
void CollectActions(const QList<QAction*>& actions, std::vector<QAction*>& all) {
    for (QAction* action : actions) {
        // A command that opens a sub-menu is listed itself, followed by its entries. That order
        // makes the first element the first entry of the menu bar.
        all.push_back(action);
        if (action->menu()) CollectActions(action->menu()->actions(), all);
    }
}

TEST_P(DravexLanguageTest, MenusReadAsTheLanguageFileWritesThem) {
    std::vector<QAction*> actions;
    CollectActions(Form->menuBar()->actions(), actions);
    // Without a minimum count, an empty menu bar would pass the loop below unchecked.
    ASSERT_GT(actions.size(), 15u);
    for (QAction* action : actions) {
        // Decoding puts this mark in place of bytes that are invalid in the assumed encoding, so
        // its presence means the language file was misread.
        EXPECT_FALSE(action->text().contains(QChar::ReplacementCharacter))
            << action->text().toStdString();
        EXPECT_FALSE(action->text().isEmpty());
    }
    // Any other name is expected to read as English, so another language row needs expected texts
    // of its own here and in the time axis test.
    const bool russian = std::string(GetParam().Name) == "Russian";
    EXPECT_EQ(actions[0]->text(), russian ? QString::fromUtf8("Файл") : QString("File"));
    EXPECT_EQ(Form->EnvForm->windowTitle(),
              russian ? QString::fromUtf8("Параметры среды") : QString("Environment Options"));
    // The number is appended to the translated text, so the tab at index 0 reads "Diagram Page
    // #1".
    EXPECT_EQ(Form->DiagramControl->tabText(0),
              (russian ? QString::fromUtf8("Страница диаграмм №") : QString("Diagram Page #")) + "1");
}

// A time axis that counts seconds, as one under a second does, names its
// unit in the language too.
TEST_P(DravexLanguageTest, TimeAxisInSecondsIsTitledInTheLanguage) {
    AnswerSimTime("0,5", false);
    QCategoryAxis* axis = Form->DiagramControl->Chart(0, 0)->TimeAxis;
    // The axis is polled while events are processed, for up to five seconds. The title is compared
    // only once the range ends at 0.5 and labels exist.
    ASSERT_TRUE(QTest::qWaitFor([&] { return axis->max() == 0.5 && axis->count() > 0; }, 5000));
    const bool russian = std::string(GetParam().Name) == "Russian";
    EXPECT_EQ(axis->titleText(), russian ? QString::fromUtf8("Время (с)") : QString("Time (s)"));
}

// Opens one of dravex's dialogs as the window does; look runs while it is
// shown and laid out.
struct TDialogCase {
    const char* Name;
    // An entry has to call look while its window is visible; the caller notices when it did not.
    std::function<void(TMForm& form, const std::function<void(QWidget&)>& look)> Open;
};

void ShowAndLook(QDialog& dialog, const std::function<void(QWidget&)>& look) {
    dialog.show();
    // Handles the pending show and layout events, so look sees final sizes. The dialog is shown
    // without blocking, and it is hidden afterwards because the form keeps it.
    QCoreApplication::processEvents();
    look(dialog);
    dialog.hide();
}

const TDialogCase kDialogs[] = {
    {"Environment",
     [](TMForm& form, const auto& look) {
         form.EnvForm->CycleText = "0.5";
         form.EnvForm->SimuTimeText = "12:00";
         form.EnvForm->SimuDateText = "01/09";
         form.EnvForm->WeekdayText = "3";
         QString error;
         // A fatal assertion leaves only this lambda. look is then not called, and the caller
         // reports that as a second failure.
         ASSERT_TRUE(form.EnvForm->FormShow(&error)) << error.toStdString();
         ShowAndLook(*form.EnvForm, look);
     }},
    {"SimulationTime",
     [](TMForm& form, const auto& look) {
         form.SimTimeForm->FormShow();
         ShowAndLook(*form.SimTimeForm, look);
     }},
    {"Connect", [](TMForm& form, const auto& look) { ShowAndLook(*form.ConnForm, look); }},
    {"Bind", [](TMForm& form, const auto& look) { ShowAndLook(*form.BindForm, look); }},
    {"ValueBox",
     [](TMForm& form, const auto& look) {
         TQtDialogs dialogs;
         QString value = "21.5";
         bool looked = false;
         // InputQuery blocks until its box is closed, so the look is queued beforehand and runs
         // inside the box's own event loop. Closing the box at the end is what lets the call below
         // return.
         QTimer::singleShot(0, &form, [&] {
             QWidget* box = QApplication::activeModalWidget();
             ASSERT_NE(box, nullptr);
             looked = true;
             look(*box);
             box->close();
         });
         dialogs.InputQuery(&form, Tr("Change Parameter Value"), "Boiler house . Setpoint:",
                            &value);
         EXPECT_TRUE(looked);
     }},
    {"MainWindow", [](TMForm& form, const auto& look) { look(form); }},
};

TEST_P(DravexLanguageTest, DialogsShowTheirTextsWhole) {
    for (const TDialogCase& dialog : kDialogs) {
        SCOPED_TRACE(dialog.Name);
        // A dialog that was never shown has no cut texts and would pass unnoticed; this flag turns
        // that into a failure.
        bool looked = false;
        dialog.Open(*Form, [&](QWidget& window) {
            looked = true;
            // Gives one picture per dialog and language, for example "dravex-Bind-Russian.png".
            SavePicture(&window, std::string("dravex-") + dialog.Name + "-" + GetParam().Name +
                                     ".png");
            for (const std::string& cut : TextsCut(&window)) ADD_FAILURE() << cut;
        });
        EXPECT_TRUE(looked);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, DravexLanguageTest,
                         testing::Values(TLanguage{"English", "english.xml"},
                                         TLanguage{"Russian", "russian.xml"}),
                         NameFrom<&TLanguage::Name>);

// An export without an encoding is read as UTF-8. A name that ends inside a
// character shows a replacement mark and leaves the next text whole.
class DravexCutNameTest : public DravexWindowTest {
  protected:
    // 0xD0 opens a two-byte UTF-8 character, so the level's name stops halfway through one. The
    // copy's unit is the complete pair D0 BC, the Cyrillic "м".
    DravexCutNameTest() : DravexWindowTest(TankExport("cut.xml", "", "Level\xD0", "\xD0\xBC")) {}
};

TEST_F(DravexCutNameTest, EachNameIsDecodedOnItsOwn) {
    Open();
    const std::vector<QString> lines = Lines();
    // Fatal, because the lines are indexed next.
    ASSERT_EQ(lines.size(), 2u);
    // The lone byte becomes one replacement mark and takes nothing from the text after it. The
    // values are the 2 and 0 written in the export.
    EXPECT_EQ(lines[0], QString("Level") + QChar::ReplacementCharacter + " (m) = 2.0");
    EXPECT_EQ(lines[1], QString::fromUtf8("Copy (м) = 0.0"));
}

}  // namespace
