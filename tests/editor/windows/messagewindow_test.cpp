// The message window over the model's message list: lines with their
// prefixes and icons, counts, the buttons through a compile, the saved file,
// lines that lead to blocks; the details window and the device report.
#include <filesystem>

#include <QApplication>
#include <QFontInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "editor/windows/debuginfoform.h"
#include "editor/windows/report1.h"
#include "model/algoblock.h"
#include "tests/editor/windows/editorfixture.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh editor from Start and works on ErrorRepForm, the message window that the
// running editor publishes as a global. The tests call the window's own methods and click its
// buttons, then read back the list, the button states and what Form and User recorded.
class TMessageWindowTest : public TEditorTest {
  protected:
    // The window has to be shown here because Qt reports a child widget as visible only while its
    // parents are, and later tests check isVisible on the buttons. If an assertion in SetUp fails,
    // gtest skips the test body, so no test runs with a null Window.
    void SetUp() override {
        Form = Start();
        ASSERT_NE(ErrorRepForm, nullptr);
        Window = ErrorRepForm;
        Window->show();
        Window->Clear();
    }
    std::vector<QString> Lines() const {
        std::vector<QString> lines;
        for (int i = 0; i < Window->ErrorList->topLevelItemCount(); ++i)
            lines.push_back(Window->ErrorList->topLevelItem(i)->text(0));
        return lines;
    }
    // ErrorListDblClick takes no argument, so the row reaches it only as the list's current item,
    // which must be set first.
    void DoubleClick(int row) {
        Window->ErrorList->setCurrentItem(Window->ErrorList->topLevelItem(row));
        Window->ErrorListDblClick();
    }

    std::unique_ptr<TTestMainForm> Form;
    // Borrowed from the global ErrorRepForm and not deleted here.
    TErrorRepForm* Window = nullptr;
};

TEST_F(TMessageWindowTest, LinesCarryTheirKindsPrefixIconAndCount) {
    struct TCase {
        // Kept as a plain integer so that the table can hold 7, a value that is none of the kinds
        // used here. Such a line is still listed, but without prefix or icon.
        int32_t Kind;
        const char* Text;
        const char* Shown;
        bool Icon;
    };
    const TCase cases[] = {
        {svWarning, "no master", "Warning: no master", true},
        {svError, "number 65", "Error: number 65", true},
        {svInfo, "Preparing", "Preparing", true},
        {7, "odd kind", "odd kind", false},
        {svError, "number 0", "Error: number 0", true},
    };
    for (const TCase& c : cases) Window->AddMessage(TSeverity(c.Kind), c.Text);
    // Stops the test before the loop below could index past the end of a shorter list.
    ASSERT_EQ(Lines().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Text);
        EXPECT_EQ(Lines()[i], cases[i].Shown);
        EXPECT_EQ(!Window->ErrorList->topLevelItem(int(i))->icon(0).isNull(), cases[i].Icon);
    }
    // Starting at -1 shows that GetCounts writes both values. Of the five lines two are svError
    // and one is svWarning; svInfo and kind 7 count in neither.
    int32_t errors = -1, warnings = -1;
    Window->GetCounts(errors, warnings);
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(warnings, 1);
}

TEST_F(TMessageWindowTest, ContinueOnlyWithoutErrors) {
    struct TCase {
        const char* Name;
        std::vector<TSeverity> Kinds;
        bool Continue;
    };
    const TCase cases[] = {
        {"two errors and a warning", {svError, svWarning, svError}, false},
        {"warnings only", {svWarning, svWarning, svInfo}, true},
        {"nothing", {}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Window->Clear();
        // Clear leaves both buttons visible but disabled. UpdateButtons then enables ExitBut in
        // each case and ContinueBut only if no error was added, so an empty list may continue too.
        EXPECT_FALSE(Window->ContinueBut->isEnabled());
        EXPECT_FALSE(Window->ExitBut->isEnabled());
        EXPECT_TRUE(Window->ContinueBut->isVisible());
        EXPECT_TRUE(Window->ExitBut->isVisible());
        EXPECT_FALSE(Window->DoneBut->isVisible());
        EXPECT_FALSE(Window->DetailsBut->isVisible());
        for (TSeverity kind : c.Kinds) Window->AddMessage(kind, "x");
        Window->UpdateButtons();
        EXPECT_EQ(Window->ContinueBut->isEnabled(), c.Continue);
        EXPECT_TRUE(Window->ExitBut->isEnabled());
    }
}

TEST_F(TMessageWindowTest, ContinueCompilesAndOffersDetailsOnlyWhenABuildReturnedThem) {
    // The empty string comes first: DetailsBut must then stay hidden although "old report" was set
    // before the click, which proves that the click drops earlier details.
    for (const char* details : {"", "translator says hello"}) {
        SCOPED_TRACE(details);
        Window->Clear();
        // Details of an earlier build do not count for this one.
        Window->SetDetails("old report");
        // Clear has disabled ContinueBut, and Qt ignores click() on a disabled button, so without
        // this call no compile would run.
        Window->UpdateButtons();
        Form->CompileDetails = details;
        Window->ContinueBut->click();
        EXPECT_FALSE(Window->ContinueBut->isVisible());
        EXPECT_FALSE(Window->ExitBut->isVisible());
        EXPECT_TRUE(Window->DoneBut->isVisible());
        EXPECT_EQ(Window->DetailsBut->isVisible(), *details != '\0');
        // A null override cursor means that no busy cursor is left behind once the compile has
        // returned.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(Form->Compiles, 2);
}

TEST_F(TMessageWindowTest, DetailsShowTheBuildReportModally) {
    Window->SetDetails("C51 COMPILER V9\r\n0 WARNING(S)");
    QString shown;
    bool modal = false;
    // DetailsButClick returns only after the modal window closes, so the checks run from a zero
    // timer inside that window's event loop. The lambda stores what it sees and presses
    // CloseButton; without that press the test would hang.
    QTimer::singleShot(0, [&] {
        modal = DebugInfo->isModal() && DebugInfo->isVisible();
        shown = DebugInfo->Memo1->toPlainText();
        DebugInfo->CloseButton->click();
    });
    Window->DetailsButClick();
    EXPECT_TRUE(modal);
    EXPECT_EQ(shown, "C51 COMPILER V9\n0 WARNING(S)");
    EXPECT_TRUE(DebugInfo->Memo1->isReadOnly());
    EXPECT_FALSE(DebugInfo->isVisible());
}

TEST_F(TMessageWindowTest, EveryWayOfClosingDeletesTheExport) {
    const std::string exportFile = Temp / "X0.des";
    // The null entry stands for closing the window itself. The cast gives the braced list a single
    // element type, which a bare nullptr would prevent.
    for (QPushButton* button : {Window->ExitBut, Window->DoneBut, static_cast<QPushButton*>(nullptr)}) {
        // Written anew in each round, since the round before deleted it.
        WriteWholeFile(exportFile, "<A/>");
        Form->SetExportFile(exportFile);
        Window->show();
        // A disabled ExitBut would ignore the click, and no messages have been added that would
        // enable it.
        Window->ExitBut->setEnabled(true);
        if (button) {
            button->show();
            button->click();
        } else {
            Window->close();
        }
        EXPECT_FALSE(Window->isVisible());
        EXPECT_FALSE(fs::exists(exportFile));
    }
    // A file given the export's name later is not the export: the window
    // shown again for something else leaves it.
    WriteWholeFile(exportFile, "<mine/>");
    // SetExportFile is not called again, so the window must have forgotten the path after its last
    // close.
    Window->show();
    Window->close();
    EXPECT_EQ(ReadWholeFile(exportFile), "<mine/>");
}

TEST_F(TMessageWindowTest, SavedMessagesAreTextLinesEachFollowedByAnEmptyOne) {
    Window->AddMessage(svWarning, "no master");
    Window->AddMessage(svError, "number 65");
    Window->AddMessage(svInfo, "Compiler Version 1.2");
    const std::string file = Temp / "messages.txt";
    // Queues the answer for one file dialog. The second trigger below finds the queue empty, which
    // counts as cancelling.
    User.FileNames.push_back(file);
    Window->SaveItem->trigger();
    ASSERT_EQ(User.FileDialogs.size(), 1u);
    EXPECT_EQ(User.FileDialogs[0].Filter, "Text Files|*.txt");
    EXPECT_EQ(User.FileDialogs[0].DefaultExt, "txt");
    EXPECT_TRUE(User.FileDialogs[0].OverwritePrompt);
    EXPECT_EQ(Shown(ReadWholeFile(file)),
              Shown("Warning: no master\r\n\r\nError: number 65\r\n\r\nCompiler Version 1.2\r\n\r\n"));
    EXPECT_TRUE(User.Shown.empty());

    // A cancelled dialog writes nothing; a file that cannot be written says so.
    Window->SaveItem->trigger();
    EXPECT_TRUE(User.Shown.empty());
    // The parent folders do not exist, so the file cannot be created.
    User.FileNames.push_back(Temp / "no/such/folder/m.txt");
    Window->SaveItem->trigger();
    ASSERT_EQ(User.Shown.size(), 1u);
    EXPECT_EQ(User.Shown[0].Type, TMsgDlgType::mtError);
    EXPECT_NE(User.Shown[0].Text.find("The messages could not be saved"), std::string::npos);
    EXPECT_NE(User.Shown[0].Text.find("m.txt"), std::string::npos);
}

TEST_F(TMessageWindowTest, ALineLeadsToItsBlockUntilTheBlockIsFreed) {
    // Allocated by hand because the test must free the tree halfway through. Deleting root also
    // ends the life of its children, so device and inner are not deleted separately.
    auto* root = new TAlgoBlock(nullptr, nullptr, false);
    TAlgoBlock* device = root->AddChild(nullptr, false);
    TAlgoBlock* inner = device->AddChild(nullptr, false);
    Window->AddMessage(svError, "inner", inner);
    Window->AddMessage(svWarning, "root", root);
    Window->AddMessage(svInfo, "none");

    DoubleClick(0);
    DoubleClick(2);
    // Row 2 was added without a block, so double-clicking it adds nothing to Found.
    EXPECT_EQ(Form->Found, (std::vector<TOneDirect*>{inner}));

    // Freeing the device frees the inner block with it.
    ASSERT_TRUE(root->DeleteChild(device));
    DoubleClick(0);
    DoubleClick(1);
    // Row 0 stays in the list but no longer leads anywhere, while row 1 still finds root. The
    // freed inner is only compared by address here, not dereferenced.
    EXPECT_EQ(Form->Found, (std::vector<TOneDirect*>{inner, root}));

    // Closing the project frees the root.
    delete root;
    DoubleClick(1);
    EXPECT_EQ(Form->Found.size(), 2u);
}

TEST_F(TMessageWindowTest, CaptionsFollowTheLanguageWhenShown) {
    // The captions are checked after a new show, so the window is hidden while the language
    // changes.
    Window->hide();
    Form->LangItem->actions()[1]->trigger();
    Window->show();
    EXPECT_EQ(Window->windowTitle(), QString::fromUtf8("Сообщения"));
    EXPECT_EQ(Window->ContinueBut->text(), QString::fromUtf8("Продолжить"));
    Window->AddMessage(svError, "x");
    EXPECT_EQ(Lines().back(), QString::fromUtf8("Ошибка: x"));
}

TEST_F(TEditorTest, TheReportListsTheDevicesInAFixedPitchFont) {
    auto form = Start();
    ASSERT_NE(ReportForm, nullptr);
    TAlgoBlock device(nullptr, nullptr, false);
    device.SetDeviceName(std::string(60, 'N'));
    device.SetModification("2");
    device.SetFileName("/p/Plant/Boiler/Boiler.ab");
    ReportForm->StartReport();
    ReportForm->AddDevice(device, 3);
    const QStringList lines = ReportForm->Memo1->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Name                                              | Net # |");
    EXPECT_EQ(lines[1], QString(63, '-'));
    // The 60-letter name is cut to its 50-character column. The remaining 13 characters hold the
    // net number and the state, which gives the 63 that the rules are wide.
    EXPECT_EQ(lines[2], QString(50, 'N') + "| 3     | NEW");
    EXPECT_EQ(lines[2].size(), 63);
    EXPECT_EQ(lines[3], QString(63, '-'));
    // The image takes its name from the device's file, Boiler.ab, and not from the device name.
    EXPECT_EQ(ReportForm->DeviceImageFileName(3), "Boiler.bin");
    // QFontInfo describes the font actually matched, whereas QFont only tells what was asked for.
    EXPECT_TRUE(QFontInfo(ReportForm->Memo1->font()).fixedPitch());
    ReportForm->StartReport();
    // Starting again drops the device row and leaves just the heading and one rule.
    EXPECT_EQ(ReportForm->Memo1->toPlainText().split('\n').size(), 2);
}

}  // namespace
