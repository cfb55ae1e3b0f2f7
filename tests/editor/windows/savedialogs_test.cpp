// The editor's save dialogs as the system's file dialog meets the user: a
// name typed without its extension over a file that exists asks before the
// file is replaced, in every command that saves through the dialog.
#include <filesystem>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "editor/windows/createblockform.h"
#include "editor/windows/errorrep.h"
#include "editor/windows/qttext.h"
#include "editor/windows/qtuserask.h"
#include "model/algoblock.h"
#include "model/fileutils.h"
#include "tests/editor/windows/dialogsteps.h"
#include "tests/editor/windows/editorfixture.h"
#include "tests/support/runprogram.h"
#include "tests/support/testname.h"

namespace fs = std::filesystem;

namespace {

// Runs step on the modal window of that kind once it is up; gives up after
// a few seconds, when it never came, or when context goes.
template <class TWindow>
void WhenModal(QObject* context, std::function<void(TWindow*)> step, int triesLeft = 400) {
    QTimer::singleShot(10, context, [context, step, triesLeft] {
        if (auto* window = qobject_cast<TWindow*>(QApplication::activeModalWidget())) {
            step(window);
            return;
        }
        if (triesLeft > 0) WhenModal<TWindow>(context, step, triesLeft - 1);
    });
}

enum class TCommand { SaveMessages, SaveAs, AddToLibrary };

struct TSaveCase {
    const char* Name;
    TCommand Command;
    // The file that exists, and the name typed for it.
    const char* Existing;
    const char* Typed;
    // The dialog's file type, its patterns shown once.
    const char* Filter;
};

void PrintTo(const TSaveCase& row, std::ostream* out) { *out << row.Name; }

class SaveDialogTest : public TEditorTest {
  protected:
    ~SaveDialogTest() override {
        SetUserAsk(&User);
        if (!Form) return;
        User.Buttons.clear();
        User.Buttons.push_back(mbNoToAll);
        Form.reset();
    }

    TMainForm& StartEditor() {
        Form = Start<TMainForm>();
        return *Form;
    }

    // The command's state before it saves: what it saves, in front.
    void Prepare(TCommand command) {
        TMainForm& form = StartEditor();
        switch (command) {
        case TCommand::SaveMessages: break;
        case TCommand::SaveAs: {
            // A new project kept in no folder of its own has no file yet.
            TCreateBlockForm& dialog = CreateBlockForm();
            WhileShown(dialog, [&dialog] {
                dialog.NameEdit->setText("Plant");
                dialog.CreateDirCheckBox->setChecked(false);
                QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
            });
            form.FileNew1Execute();
            ASSERT_NE(form.ActiveDiagram(), nullptr);
            break;
        }
        case TCommand::AddToLibrary:
            ASSERT_TRUE(form.OpenFile(CopySample(Temp / "projects")));
            form.OpenBlockWindow(form.GetBlock()->GetItems());
            ASSERT_NE(form.ActiveDiagram(), nullptr);
            break;
        }
    }

    void Run(TCommand command) {
        switch (command) {
        case TCommand::SaveMessages: ErrorRepForm->SaveItem->trigger(); break;
        case TCommand::SaveAs: Form->FileSaveItem->trigger(); break;
        case TCommand::AddToLibrary: Form->ToLibItem->trigger(); break;
        }
    }

    // The folder the row's files are in.
    std::string Folder(TCommand command) const {
        return command == TCommand::AddToLibrary ? Form->GetCustomBlocks() : Temp / "saved";
    }

    TQtUserAsk Dialogs;
    std::unique_ptr<TMainForm> Form;
    // A box that no step answers (the save failing after a name the steps
    // did not expect) fails the test instead of holding it.
    TUnansweredWindows Unanswered;
};

class SaveDialog : public SaveDialogTest, public testing::WithParamInterface<TSaveCase> {};

TEST_P(SaveDialog, ABareNameOverAnExistingFileAsksFirst) {
    const TSaveCase& row = GetParam();
    Prepare(row.Command);
    const std::string folder = Folder(row.Command);
    ASSERT_TRUE(CreateFolderTree(folder));
    const std::string existing = folder + "/" + row.Existing;
    WriteWholeFile(existing, "the user's own");

    // The user types the name without its extension and presses Enter; the
    // question about replacing is answered No, and the dialog cancelled.
    std::vector<std::string> asked;
    QStringList filters;
    const QString typed = PathToQ(folder + "/" + row.Typed);
    QObject steps;
    WhenModal<QFileDialog>(&steps, [&asked, &filters, typed](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(typed);
        WhenModal<QMessageBox>(dialog, [&asked, dialog](QMessageBox* box) {
            asked.push_back(ToCodePage(box->text()));
            box->button(QMessageBox::No)->click();
            QTimer::singleShot(0, dialog, &QDialog::reject);
        });
        QTest::keyClick(name, Qt::Key_Return);
    });
    SetUserAsk(&Dialogs);
    Run(row.Command);
    SetUserAsk(&User);

    EXPECT_EQ(filters, QStringList{row.Filter});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(row.Existing), std::string::npos) << asked[0];
    EXPECT_EQ(ReadWholeFile(existing), "the user's own");
    EXPECT_FALSE(fs::exists(folder + "/" + row.Typed));
}

// Yes replaces the file of the name that was asked about, with the
// extension the dialog gave it.
TEST_F(SaveDialogTest, YesReplacesTheFileAskedAbout) {
    Prepare(TCommand::SaveMessages);
    const std::string folder = Folder(TCommand::SaveMessages);
    ASSERT_TRUE(CreateFolderTree(folder));
    WriteWholeFile(folder + "/msgs.txt", "the user's own");
    int asked = 0;
    const QString typed = PathToQ(folder + "/msgs");
    QObject steps;
    WhenModal<QFileDialog>(&steps, [&asked, typed](QFileDialog* dialog) {
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(typed);
        WhenModal<QMessageBox>(dialog, [&asked](QMessageBox* box) {
            ++asked;
            box->button(QMessageBox::Yes)->click();
        });
        QTest::keyClick(dialog->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
    });
    SetUserAsk(&Dialogs);
    Run(TCommand::SaveMessages);
    SetUserAsk(&User);
    EXPECT_EQ(asked, 1);
    EXPECT_NE(ReadWholeFile(folder + "/msgs.txt"), "the user's own");
    EXPECT_FALSE(fs::exists(folder + "/msgs"));
}

const TSaveCase SaveCases[] = {
    {"SaveMessages", TCommand::SaveMessages, "msgs.txt", "msgs", "Text Files (*.txt)"},
    {"SaveAs", TCommand::SaveAs, "Plant.m.ab", "Plant", "Main algoblock files (*.m.ab)"},
    {"AddToLibrary", TCommand::AddToLibrary, "Kept.alg", "Kept", "Algorythm files (*.alg)"},
};

INSTANTIATE_TEST_SUITE_P(Commands, SaveDialog, testing::ValuesIn(SaveCases),
                         NameFrom<&TSaveCase::Name>);

}  // namespace
