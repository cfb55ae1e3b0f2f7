// Dialogs and windows wide enough for their texts in every shipped language,
// and Enter in a dialog's field pressing its default button. Each window's
// picture is saved where TOVALIK_PICTURES says, for a person to look at.
#include <filesystem>
#include <functional>

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "drawing/image.h"
#include "drawing/recordingcanvas.h"
#include "editor/settings/httpconfig.h"
#include "editor/windows/aboutbox.h"
#include "editor/windows/createblockform.h"
#include "editor/windows/debuginfoform.h"
#include "editor/windows/dirdialogform.h"
#include "editor/windows/findform.h"
#include "editor/windows/httpprops.h"
#include "editor/windows/ioconnectform.h"
#include "editor/windows/ioform.h"
#include "editor/windows/linknumberform.h"
#include "editor/windows/listspreview.h"
#include "editor/windows/lon.h"
#include "editor/windows/movefolderform.h"
#include "editor/windows/opendirform.h"
#include "editor/windows/reportsettting.h"
#include "editor/windows/server.h"
#include "editor/windows/workspaceform.h"
#include "model/algoblock.h"
#include "model/link.h"
#include "model/pars.h"
#include "tests/editor/windows/dialogsteps.h"
#include "tests/editor/windows/editorfixture.h"
#include "tests/support/textfit.h"
#include "xml/i18n.h"
#include "tests/support/testname.h"

namespace fs = std::filesystem;

namespace {

// The languages of the shipped language list, by their place in it.
const char* const Languages[] = {"English", "Russian"};

// Opens a dialog as the editor does; look runs while it is shown, and the
// dialog is closed by Esc after it.
struct TDialogCase {
    // Used three ways: it is what PrintTo writes, it goes through NameFrom into the test's name,
    // and it begins the picture's file name. For googletest it must be unique within its suite and
    // made of letters, digits and underscores. The two suites should not share a name either, as
    // their pictures would then be named alike.
    const char* Name;
    // Has to run look before it returns: the look passed in by ExpectFitInEveryLanguage refers to
    // locals of that loop, so a later call would touch variables that are gone. A modal dialog
    // meets this by blocking until it is closed, a window that is not modal by calling look
    // itself.
    std::function<void(TTestMainForm& form, const std::function<void(QDialog&)>& look)> Open;
};

// googletest finds this by the argument's type and uses it when it prints a parameter. Without it,
// a failing row would be shown as the raw bytes of the struct.
void PrintTo(const TDialogCase& row, std::ostream* out) { *out << row.Name; }

// Only arranges the look; the caller opens the dialog afterwards. The order cannot be turned
// round, because a modal call does not return until the Esc sent here has closed the dialog.
template <class TForm>
void LookAndLeave(TForm& dialog, const std::function<void(QDialog&)>& look) {
    // The callback runs after this function has returned, so look is captured by copy. The dialog
    // is captured by reference and must therefore outlive its own showing.
    WhileShown(dialog, [&dialog, look] {
        look(dialog);
        // Esc goes only to a dialog that is still open, so a look that closes the dialog itself is
        // allowed too.
        if (dialog.isVisible()) QTest::keyClick(&dialog, Qt::Key_Escape);
    });
}

// Each language chosen from the View menu in turn, the dialog opened and
// looked at: every text whole, and a picture saved.
void ExpectFitInEveryLanguage(TTestMainForm& form, const TDialogCase& row) {
    // The index serves both as the place in Languages and as the place of the action in the View
    // menu's language list, so the two must keep the same order. Otherwise the wrong language
    // would be named in traces and picture files.
    for (int language = 0; language < int(std::size(Languages)); ++language) {
        SCOPED_TRACE(Languages[language]);
        form.LangItem->actions()[language]->trigger();
        // Guards against an empty pass. If Open never showed the dialog, no text would be checked
        // and nothing would fail; the expectation after Open turns that into a failure.
        bool looked = false;
        row.Open(form, [&](QDialog& dialog) {
            looked = true;
            // The picture is taken before the texts are checked, for instance as
            // About-Russian.png. ADD_FAILURE does not stop the test, so all the cut texts of a
            // dialog are reported in one run.
            SavePicture(&dialog, std::string(row.Name) + "-" + Languages[language] + ".png");
            for (const std::string& cut : TextsCut(&dialog)) ADD_FAILURE() << cut;
        });
        EXPECT_TRUE(looked);
    }
}

// A window that is not modal, shown by the menu item and looked at once it
// has been laid out.
void LookAtWindow(QAction* item, QDialog& window, const std::function<void(QDialog&)>& look) {
    // Triggering the item returns while the window stays open, so look can be called directly here
    // and no WhileShown is needed. Processing the events first lets pending layout work finish;
    // measured earlier, widgets could still have their old sizes.
    item->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    look(window);
    // Closed so that the next language starts again from a hidden window and its menu item has to
    // show it anew.
    window.close();
}

class DialogTextsTest : public TEditorTest, public testing::WithParamInterface<TDialogCase> {};

TEST_P(DialogTextsTest, FitInEveryLanguage) {
    auto form = Start();
    ExpectFitInEveryLanguage(*form, GetParam());
}

// Each row first arranges the look and then makes the call that opens the dialog. A new row must
// keep that order, or the call would wait with nothing to close the dialog.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogTextsTest,
    testing::Values(
        TDialogCase{"ProxyLogIn",
                    [](TTestMainForm& form, const auto& look) {
                        LookAndLeave(ServerForm(), look);
                        ServerForm().Execute(*form.GetHttpConfig());
                    }},
        TDialogCase{"CompilerSettings",
                    [](TTestMainForm& form, const auto& look) {
                        LookAndLeave(HTTPForm(), look);
                        HTTPForm().Execute(*form.GetHttpConfig());
                    }},
        TDialogCase{"Workspace",
                    [](TTestMainForm&, const auto& look) {
                        int32_t width = 210, height = 297;
                        LookAndLeave(WorkSpaceForm(), look);
                        WorkSpaceForm().Execute(width, height);
                    }},
        TDialogCase{"ProjectDirectories",
                    [](TTestMainForm&, const auto& look) {
                        std::vector<std::string> dirs{"/tmp"};
                        LookAndLeave(DirDialogForm(), look);
                        DirDialogForm().Execute(dirs);
                    }},
        TDialogCase{"OpenDirectory",
                    [](TTestMainForm&, const auto& look) {
                        std::string folder = "/tmp";
                        LookAndLeave(OpenDirForm(), look);
                        OpenDirForm().Execute(folder);
                    }},
        TDialogCase{"MoveFolder",
                    [](TTestMainForm& form, const auto& look) {
                        bool dontAsk = false;
                        LookAndLeave(MoveFolderForm(), look);
                        MoveFolderForm().Execute(form.GetFolders().Program + "/Projects",
                                                 "/home/user/Documents/Projects", dontAsk,
                                                 TFolderKind::Projects);
                    }},
        TDialogCase{"About",
                    [](TTestMainForm& form, const auto& look) {
                        LookAndLeave(AboutBox(), look);
                        form.HelpAboutItem->trigger();
                    }},
        TDialogCase{"NewProject",
                    [](TTestMainForm&, const auto& look) {
                        TAlgoBlock project(nullptr, nullptr, false);
                        LookAndLeave(CreateBlockForm(), look);
                        CreateBlockForm().Execute(&project, nullptr, false, false);
                    }},
        TDialogCase{"LinkNumber",
                    [](TTestMainForm&, const auto& look) {
                        TAlgoBlock diagram(nullptr, nullptr, false);
                        // Builds the smallest pair of connected links: two child blocks of one
                        // diagram, each with one parameter that carries one link. Attach is called
                        // from both sides, so that each link refers to the other before the form
                        // is given mine.
                        auto* mine = new TLink;
                        auto* theirs = new TLink;
                        diagram.AddChild(nullptr, false)->AddPar(nullptr, 0)->AddLink(mine);
                        diagram.AddChild(nullptr, false)->AddPar(nullptr, 0)->AddLink(theirs);
                        mine->Attach(nullptr, theirs);
                        theirs->Attach(nullptr, mine);
                        // The image keeps to the canvas it is given by pointer, so the canvas is
                        // declared first and is destroyed last.
                        TRecordingCanvas canvas;
                        TExtImage surface(&canvas);
                        LookAndLeave(LinkNumForm(), look);
                        LinkNumForm().Execute(*mine, surface);
                    }},
        TDialogCase{"TranslationDetails",
                    [](TTestMainForm&, const auto& look) {
                        // A failed ASSERT leaves only this lambda, not the test. The dialog is
                        // then not opened, looked stays false, and the caller's expectation fails
                        // as well.
                        ASSERT_NE(DebugInfo, nullptr);
                        LookAndLeave(*DebugInfo, look);
                        DebugInfo->ShowText("gorlix: 2 warnings");
                    }},
        TDialogCase{"LON",
                    [](TTestMainForm&, const auto& look) {
                        LookAndLeave(LONForm(), look);
                        LONForm().exec();
                    }},
        TDialogCase{"ReportSettings",
                    [](TTestMainForm&, const auto& look) {
                        LookAndLeave(ReportQuivane(), look);
                        ReportQuivane().exec();
                    }}),
    NameFrom<&TDialogCase::Name>);

// The dialogs and windows that work on an open project, opened through
// the main window's menus on a copy of the two-device sample.
class ProjectDialogTextsTest : public TEditorTest,
                               public testing::WithParamInterface<TDialogCase> {};

TEST_P(ProjectDialogTextsTest, FitInEveryLanguage) {
    auto form = Start();
    // The window's own open, not the test window's record of it.
    ASSERT_TRUE(form->TMainForm::OpenFile(CopySample(Temp / "proj")));
    // The project is opened once and serves all the languages, so a row must leave it fit for the
    // next pass. The modal rows do so by leaving with Esc instead of accepting.
    ExpectFitInEveryLanguage(*form, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Project, ProjectDialogTextsTest,
    testing::Values(
        TDialogCase{"Find",
                    [](TTestMainForm& form, const auto& look) {
                        LookAtWindow(form.FindItem, FindForm(), look);
                    }},
        TDialogCase{"PreviewLists",
                    [](TTestMainForm& form, const auto& look) {
                        LookAtWindow(form.PreviewListsItem, Lists(), look);
                    }},
        TDialogCase{"IOConnections",
                    [](TTestMainForm& form, const auto& look) {
                        // Runs once per language, so the block's window is asked for again on each
                        // pass before the menu item is triggered.
                        form.OpenBlockWindow(form.GetBlock()->GetItems());
                        LookAndLeave(IOConnectForm(), look);
                        form.IOConnectionsItem->trigger();
                    }},
        TDialogCase{"PinConnection",
                    [](TTestMainForm& form, const auto& look) {
                        TAlgoBlock* device = form.GetBlock()->GetItems();
                        LookAndLeave(IOForm(), look);
                        IOForm().Execute(device, device->GetPars(), nullptr);
                    }},
        TDialogCase{"RenameDevice",
                    [](TTestMainForm& form, const auto& look) {
                        LookAndLeave(CreateBlockForm(), look);
                        // The same form as in the NewProject row, but given an existing device,
                        // its parent block and true as the third argument, so both uses of the
                        // form have their texts checked.
                        CreateBlockForm().Execute(form.GetBlock()->GetItems(), form.GetBlock(),
                                                  true, false);
                    }}),
    NameFrom<&TDialogCase::Name>);

// The typing is arranged first and happens inside Execute, which is called further down. The
// result is judged twice: Execute must return true, and the typed values must have reached the
// settings.
TEST_F(TEditorTest, EnterInTheProxyLogInPressesOk) {
    auto form = Start();
    // A reference to the main window's own settings object, not a copy, so what Execute stores can
    // be read back through it.
    THTTPConfig& settings = *form->GetHttpConfig();
    TServerForm& login = ServerForm();
    WhileShown(login, [&] {
        Type(login.UserEdit, "Aladdin");
        Type(login.PassEdit, "sesame");
        QTest::keyClick(login.PassEdit, Qt::Key_Return);
        // Enter did not end it: leave by Esc, and the test fails below.
        if (login.isVisible()) QTest::keyClick(&login, Qt::Key_Escape);
    });
    EXPECT_TRUE(login.Execute(settings));
    EXPECT_EQ(settings.GetUser(), "Aladdin");
    EXPECT_EQ(settings.GetPassword(), "sesame");
}

TEST_F(TEditorTest, EnterInTheCompilerSettingsPressesOk) {
    auto form = Start();
    THTTPConfig& settings = *form->GetHttpConfig();
    THTTPForm& dialog = HTTPForm();
    WhileShown(dialog, [&] {
        // Clicked before the host is typed, so that the field is filled with this choice already
        // made.
        dialog.WebCompile->click();
        Type(dialog.HostEdit, "compile.example");
        QTest::keyClick(dialog.HostEdit, Qt::Key_Return);
        // Still visible means that Enter did not close the dialog. Esc then lets Execute return,
        // so the test ends with failed expectations instead of waiting forever.
        if (dialog.isVisible()) QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(dialog.Execute(settings));
    EXPECT_EQ(settings.GetHost(), "compile.example");
}

// The left tabs and the message window's lines, whole in each language.
// The check itself: each kind of text it looks at is reported once cut,
// and not while it has its room.
TEST_F(TEditorTest, TheTextCheckSeesEachKindOfCutText) {
    // Each row is built twice, with 40 and with 400 pixels of room. A new row's text must be wider
    // than 40 and narrower than 400 in the test's font, or one of the two passes proves nothing.
    const struct {
        const char* Name;
        // Puts one widget into window, given room (pixels) for its text.
        std::function<void(QWidget& window, int room)> Make;
    } rows[] = {
        {"Title", [](QWidget& window, int room) {
             window.setWindowTitle("Create a new Project");
             // Replaces the window's usual 600 by 200 size. TitleBarExtra is added on top, so that
             // room counts for the title's text alone.
             window.resize(room + TitleBarExtra, 100);
         }},
        {"Label", [](QWidget& window, int room) {
             // The window is the parent and deletes the widget, here and in the other rows, so
             // nothing has to be freed. No layout is set, so the size given by hand stays.
             auto* label = new QLabel("Automatically locate the file", &window);
             label->resize(room, 20);
         }},
        {"LabelPastTheEdge", [](QWidget& window, int room) {
             auto* label = new QLabel("Automatically locate the file", &window);
             // The label gets its full size, so only the window's edge can cut it. In a window 600
             // wide, a room of 40 puts it at x = 560, where it runs past the edge; a room of 400
             // puts it at x = 200, where it fits.
             label->adjustSize();
             label->move(window.width() - room, 0);
         }},
        {"Button", [](QWidget& window, int room) {
             auto* button = new QPushButton("Switch to the alternative server", &window);
             button->resize(room, 30);
         }},
        {"GroupTitle", [](QWidget& window, int room) {
             auto* box = new QGroupBox("Terminals of the device", &window);
             box->resize(room, 60);
         }},
        {"Tab", [](QWidget& window, int room) {
             auto* tabs = new QTabWidget(&window);
             // The room is shared by all three tabs together, not given to each of them.
             for (const char* text : {"Library", "Project", "Projects"})
                 tabs->addTab(new QWidget, text);
             tabs->resize(room, 60);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        for (const bool roomy : {false, true}) {
            // A new window for each pass, so the narrow widget is gone before the roomy one is
            // made.
            QWidget window;
            // Must come before Make, since the LabelPastTheEdge row works out its position from
            // the window's width.
            window.resize(600, 200);
            row.Make(window, roomy ? 400 : 40);
            window.show();
            QCoreApplication::processEvents();
            // Compares both ways: the narrow pass needs at least one report, the roomy pass none.
            // A check that always or never reported would fail one of them.
            EXPECT_EQ(TextsCut(&window).empty(), roomy) << (roomy ? "roomy" : "narrow");
        }
    }
}

TEST_F(TEditorTest, TheTreeTabsAndMessageLinesFitInEveryLanguage) {
    auto form = Start();
    ASSERT_NE(ErrorRepForm, nullptr);
    for (int language = 0; language < int(std::size(Languages)); ++language) {
        SCOPED_TRACE(Languages[language]);
        form->LangItem->actions()[language]->trigger();
        // The tabs of an open project: library and project.
        for (int shown : {0, 1}) form->LibFilesTab->setTabVisible(shown, true);
        // With the third tab hidden, the widget has to find room for two titles only.
        form->LibFilesTab->setTabVisible(2, false);
        QCoreApplication::processEvents();
        for (const std::string& cut : TextsCut(form->LibFilesTab)) ADD_FAILURE() << cut;
        SavePicture(form.get(), std::string("main-") + Languages[language] + ".png");

        // Drops the previous language's lines, so the loop over the rows below measures only texts
        // in the current language.
        ErrorRepForm->Clear();
        ErrorRepForm->show();
        // Put together from translated pieces and fixed names, after the language was switched.
        // The pieces carry their own spaces, as in "in block " and " is released". Untranslated,
        // it reads "Boiler: in block PID1 (heating loop) pin SetPoint is released".
        ErrorRepForm->AddMessage(svWarning, "Boiler: " + I18N.Translate("in block ") +
                                                "PID1 (heating loop) " + I18N.Translate("pin ") +
                                                "SetPoint" + I18N.Translate(" is released"));
        ErrorRepForm->AddMessage(svError, I18N.Translate("Error in the device") + " 70. " +
                                              I18N.Translate("Network number must be less or equal than") +
                                              " 64");
        // Lets the list lay out the new lines before their rectangles are read.
        QCoreApplication::processEvents();
        SavePicture(ErrorRepForm, std::string("messages-") + Languages[language] + ".png");
        for (const std::string& cut : TextsCut(ErrorRepForm)) ADD_FAILURE() << cut;
        // Each line within the list's width, and tall enough for its text
        // wrapped to that width beside its icon.
        QTreeWidget* list = ErrorRepForm->ErrorList;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = list->topLevelItem(row);
            // Given in the viewport's coordinates, which is why its right edge is compared with
            // the viewport's width and not with the list's.
            const QRect shown = list->visualItemRect(item);
            // The width left for words once the icon and 12 more pixels are taken off: a row 500
            // wide with a 16 pixel icon leaves 472.
            const int textWidth = shown.width() - list->iconSize().width() - 12;
            // Measures the text wrapped at word ends to textWidth. The 10000 is just a height no
            // message reaches, so the result is the true wrapped height: two lines where the
            // font's lines are 16 high need about 32.
            const int need = list->fontMetrics()
                                 .boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, item->text(0))
                                 .height();
            // QRect's right() is left plus width minus one, so a row that fills a viewport 500
            // wide from x = 0 gives 499 and passes.
            EXPECT_LE(shown.right(), list->viewport()->width()) << item->text(0).toStdString();
            EXPECT_GE(shown.height(), need) << item->text(0).toStdString();
        }
        // Closed so that show() in the next pass opens the window afresh with the new language's
        // lines.
        ErrorRepForm->close();
    }
}

}  // namespace
