// The language switch: every caption and hint of the main window follows it,
// the checked language reloads nothing, and a missing file gives English.
#include <filesystem>
#include <functional>
#include <map>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QtTest/QTest>

#include "editor/settings/languages.h"
#include "editor/windows/childwin.h"
#include "model/algoblock.h"
#include "tests/editor/windows/editorfixture.h"
#include "xml/i18n.h"

namespace fs = std::filesystem;

namespace {

// Every text the main window shows of itself, by where it is shown. The
// language items show the languages' own names and are left out.
std::map<std::string, QString> WindowTexts(const TMainForm& form) {
    std::map<std::string, QString> texts;
    texts["window caption"] = form.windowTitle();
    std::function<void(const QMenu*, const std::string&)> walk = [&](const QMenu* menu,
                                                                    const std::string& path) {
        if (menu == form.LangItem || menu == form.Recent) return;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible()) continue;
            std::string where = path + "/" + action->objectName().toStdString();
            if (action->menu()) where = path + "/" + action->menu()->objectName().toStdString();
            texts[where + " caption"] = action->text();
            texts[where + " hint"] = action->statusTip();
            if (action->menu()) walk(action->menu(), where);
        }
    };
    for (const QAction* top : form.menuBar()->actions()) {
        std::string where = top->menu()->objectName().toStdString();
        texts[where + " caption"] = top->text();
        texts[where + " hint"] = top->statusTip();
        walk(top->menu(), where);
    }
    walk(form.LibPopUp, "LibPopUp");
    walk(form.ProjectsPopup, "ProjectsPopup");
    for (int i = 0; i < form.LibFilesTab->count(); ++i)
        texts["tab " + std::to_string(i)] = form.LibFilesTab->tabText(i);
    texts["ScaleCombo hint"] = form.ScaleCombo->toolTip();
    return texts;
}

QAction* LanguageItem(const TMainForm& form, int index) { return form.LangItem->actions()[index]; }

TEST_F(TEditorTest, SwitchingRelabelsEveryCaptionAndHint) {
    auto form = Start();
    const std::map<std::string, QString> english = WindowTexts(*form);
    EXPECT_EQ(english.at("window caption"), "TOVALIK 1.0");
    EXPECT_EQ(english.at("File1/FileNewItem caption"), "New");
    LanguageItem(*form, 1)->trigger();
    const std::map<std::string, QString> russian = WindowTexts(*form);
    ASSERT_EQ(russian.size(), english.size());
    for (const auto& [where, text] : english) {
        SCOPED_TRACE(where);
        if (where == "window caption") continue;  // the product name stays
        if (text.isEmpty()) continue;             // items without a hint
        EXPECT_NE(russian.at(where), text);
        EXPECT_FALSE(russian.at(where).isEmpty());
    }
    EXPECT_EQ(russian.at("File1/FileNewItem caption"), QString::fromUtf8("Новый"));
    // The toolbar button shares its menu item's hint.
    EXPECT_EQ(form->FileNewItem->toolTip(), QString::fromUtf8("Создаёт новый файл"));
    EXPECT_TRUE(LanguageItem(*form, 1)->isChecked());
    EXPECT_FALSE(LanguageItem(*form, 0)->isChecked());
    EXPECT_EQ(form->LibraryBuilds, 2);
    EXPECT_EQ(form->GetSimuResourceLocation(), ConfigData() + "/russian.xml");

    LanguageItem(*form, 0)->trigger();
    EXPECT_EQ(WindowTexts(*form), english);
}

TEST_F(TEditorTest, TheCheckedLanguageReloadsNothing) {
    auto form = Start();
    LanguageItem(*form, 1)->trigger();
    ASSERT_EQ(form->LibraryBuilds, 2);
    // A file changed behind the editor's back shows only when it is loaded.
    WriteWholeFile(ConfigData() + "/russian.xml", "<r><T><N>New</N><V>Changed</V></T></r>");
    LanguageItem(*form, 1)->trigger();
    EXPECT_EQ(form->LibraryBuilds, 2);
    EXPECT_TRUE(LanguageItem(*form, 1)->isChecked());
    EXPECT_EQ(form->FileNewItem->text(), QString::fromUtf8("Новый"));
}

TEST_F(TEditorTest, AMissingLanguageFileGivesEnglishAtOnce) {
    WriteWholeFile(ConfigData() + "/default-lang.xml",
                   "<r><L><N>English</N><L>english.xml</L></L>"
                   "<L><N>Russian</N><L>russian.xml</L><A>TRUE</A></L>"
                   "<L><N>Lost</N><L>lost.xml</L><S>lost-simu.xml</S></L></r>");
    auto form = Start();
    ASSERT_EQ(form->FileNewItem->text(), QString::fromUtf8("Новый"));
    // Russian names no simulator file: nothing has set one yet.
    EXPECT_EQ(form->GetSimuResourceLocation(), "");
    LanguageItem(*form, 2)->trigger();
    EXPECT_EQ(form->FileNewItem->text(), "New");
    EXPECT_EQ(form->FileNewItem->statusTip(), "Creates a new file");
    EXPECT_TRUE(LanguageItem(*form, 2)->isChecked());
    EXPECT_FALSE(LanguageItem(*form, 1)->isChecked());
    EXPECT_EQ(form->GetSimuResourceLocation(), ConfigData() + "/lost-simu.xml");
}

TEST_F(TEditorTest, TheChoiceIsKeptForTheNextStart) {
    {
        auto form = Start();
        LanguageItem(*form, 1)->trigger();
    }
    I18N.Clear();
    auto form = Start();
    EXPECT_TRUE(LanguageItem(*form, 1)->isChecked());
    EXPECT_EQ(form->FileNewItem->text(), QString::fromUtf8("Новый"));
}

TEST_F(TEditorTest, APortFileNamedByTheLanguageIsReadOnSwitch) {
    WriteWholeFile(ConfigData() + "/russian.xml",
                   "<r><T><N>config-port.xml</N><V>ports-ru.xml</V></T></r>");
    auto form = Start();
    ASSERT_NE(form->GetPortability(), nullptr);
    LanguageItem(*form, 1)->trigger();
    EXPECT_EQ(form->GetPortability(), nullptr);
    fs::copy_file(ConfigData() + "/config-port.xml", ConfigData() + "/ports-ru.xml");
    LanguageItem(*form, 0)->trigger();
    LanguageItem(*form, 1)->trigger();
    EXPECT_NE(form->GetPortability(), nullptr);
}

// A switch to a language with longer tab captions widens the tree panel;
// the open diagram window stays inside the workspace with its title bar's
// buttons in sight, and the switch back gives the panel its width again.
TEST_F(TEditorTest, TheTreePanelFollowsTheLanguageAndWindowsStayInSight) {
    auto form = Start();
    form->resize(1000, 700);
    QCoreApplication::processEvents();
    TAlgoBlock block(nullptr, nullptr, false);
    block.SetLevel(blDevice);
    form->HoldProject(&block);
    for (int shown : {0, 1}) form->LibFilesTab->setTabVisible(shown, true);
    TMDIChild* window = form->OpenWindow("Boiler", &block);
    ASSERT_NE(window, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_NE(frame, nullptr);
    QCoreApplication::processEvents();
    const int english = form->TreePanel->width();
    const auto inSight = [&] {
        return frame->geometry().right() < form->MdiArea->viewport()->width() &&
               frame->geometry().left() >= 0;
    };
    ASSERT_TRUE(inSight());

    LanguageItem(*form, 1)->trigger();
    QCoreApplication::processEvents();
    EXPECT_GT(form->TreePanel->width(), english);
    EXPECT_TRUE(inSight()) << frame->geometry().right() << " of "
                           << form->MdiArea->viewport()->width();
    LanguageItem(*form, 0)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->TreePanel->width(), english);
    EXPECT_TRUE(inSight());
    QPointer<TMDIChild> gone(window);
    window->CloseWindow();
    EXPECT_TRUE(WaitFor([&] { return gone.isNull(); }));
    form->HoldProject(nullptr);
}

// Whatever changes the tree panel's width (a language of longer tabs, View
// Library, the splitter), a diagram window that reaches the workspace's
// right edge keeps reaching it: it narrows as the panel widens and widens
// again as the panel gives the room back. A window the user made smaller
// keeps its size.
TEST_F(TEditorTest, DiagramWindowsFollowTheTreePanelBothWays) {
    auto form = Start();
    form->resize(1000, 700);
    QCoreApplication::processEvents();
    for (int shown : {0, 1}) form->LibFilesTab->setTabVisible(shown, true);
    // The splitter's handle pressed and moved as a hand moves it: each
    // point is taken where the splitter was, as the handle moves away.
    const auto drag = [&](int by) {
        QSplitterHandle* handle = form->Splitter->handle(1);
        const QPoint start = handle->mapTo(form->Splitter, QPoint(1, handle->height() / 2));
        const auto at = [&](int moved) {
            return handle->mapFrom(form->Splitter, start + QPoint(moved, 0));
        };
        QTest::mousePress(handle, Qt::LeftButton, {}, at(0));
        QTest::mouseMove(handle, at(by / 2));
        QTest::mouseMove(handle, at(by));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at(by));
    };
    const struct {
        const char* Name;
        std::function<void()> There, Back;
    } rows[] = {
        {"Russian and back to English", [&] { LanguageItem(*form, 1)->trigger(); },
         [&] { LanguageItem(*form, 0)->trigger(); }},
        {"View Library off and on", [&] { form->ViewLibraryItem->trigger(); },
         [&] { form->ViewLibraryItem->trigger(); }},
        {"the library's Hide, then View Library", [&] { form->HideItem->trigger(); },
         [&] { form->ViewLibraryItem->trigger(); }},
        {"the splitter dragged right and back", [&] { drag(60); }, [&] { drag(-60); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TAlgoBlock wide(nullptr, nullptr, false), small(nullptr, nullptr, false);
        for (TAlgoBlock* block : {&wide, &small}) block->SetLevel(blDevice);
        form->HoldProject(&wide);
        TMDIChild* windows[] = {form->OpenWindow("Boiler", &wide),
                                form->OpenWindow("Pump", &small)};
        ASSERT_TRUE(windows[0] && windows[1]);
        QMdiSubWindow* frames[2];
        for (int k = 0; k < 2; ++k) {
            frames[k] = qobject_cast<QMdiSubWindow*>(windows[k]->parentWidget());
            ASSERT_NE(frames[k], nullptr);
        }
        frames[1]->setGeometry(40, 40, 300, 200);
        QCoreApplication::processEvents();
        const QWidget* workspace = form->MdiArea->viewport();
        // The room between a window's right side and the workspace's.
        const auto gap = [&] { return workspace->width() - 1 - frames[0]->geometry().right(); };
        const int room = workspace->width(), margin = gap();
        const QRect before[] = {frames[0]->geometry(), frames[1]->geometry()};
        ASSERT_GE(margin, 0);

        for (const auto& [change, step] : {std::pair{"there", row.There}, {"back", row.Back}}) {
            SCOPED_TRACE(change);
            const int width = workspace->width();
            step();
            QCoreApplication::processEvents();
            ASSERT_NE(workspace->width(), width) << "the panel's width did not change";
            EXPECT_EQ(gap(), margin) << "workspace " << workspace->width();
            EXPECT_EQ(frames[0]->geometry().topLeft(), before[0].topLeft());
            EXPECT_EQ(frames[0]->height(), before[0].height());
            EXPECT_EQ(frames[1]->geometry(), before[1]);
        }
        // A hand on the splitter may not come back to the very pixel.
        if (workspace->width() == room) {
            EXPECT_EQ(frames[0]->geometry(), before[0]);
        }
        for (TMDIChild* window : windows) {
            QPointer<TMDIChild> gone(window);
            window->CloseWindow();
            EXPECT_TRUE(WaitFor([&] { return gone.isNull(); }));
        }
        form->HoldProject(nullptr);
    }
}

// Only the tree panel moves the workspace's left edge: a resize of the main
// window, wider or narrower, leaves every diagram window as it was.
TEST_F(TEditorTest, AResizeOfTheMainWindowLeavesTheDiagramWindowsAlone) {
    auto form = Start();
    form->resize(1000, 700);
    QCoreApplication::processEvents();
    for (int shown : {0, 1}) form->LibFilesTab->setTabVisible(shown, true);
    TAlgoBlock block(nullptr, nullptr, false);
    block.SetLevel(blDevice);
    form->HoldProject(&block);
    TMDIChild* window = form->OpenWindow("Boiler", &block);
    ASSERT_NE(window, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_NE(frame, nullptr);
    QCoreApplication::processEvents();
    const QRect before = frame->geometry();
    const QWidget* workspace = form->MdiArea->viewport();
    // It reaches the workspace's right edge, as a window the panel moves does.
    ASSERT_EQ(workspace->width() - 1 - before.right(), TMainForm::WindowMargin);
    for (int width : {1200, 900, 1000}) {
        SCOPED_TRACE(width);
        const int room = workspace->width();
        form->resize(width, 700);
        QCoreApplication::processEvents();
        ASSERT_NE(workspace->width(), room) << "the workspace kept its width";
        EXPECT_EQ(frame->geometry(), before);
    }
    QPointer<TMDIChild> gone(window);
    window->CloseWindow();
    EXPECT_TRUE(WaitFor([&] { return gone.isNull(); }));
    form->HoldProject(nullptr);
}

// Qt's own texts (the file dialog's, the standard buttons') follow the
// language: Russian while Russian is chosen, English again after.
TEST_F(TEditorTest, QtsOwnTextsFollowTheLanguage) {
    auto form = Start();
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    const auto fileName = [] { return QCoreApplication::translate("QFileDialog", "File &name:"); };
    EXPECT_EQ(cancel(), "Cancel");
    LanguageItem(*form, 1)->trigger();
    EXPECT_EQ(cancel(), QString::fromUtf8("Отмена"));
    EXPECT_NE(fileName(), "File &name:");
    LanguageItem(*form, 0)->trigger();
    EXPECT_EQ(cancel(), "Cancel");
    EXPECT_EQ(fileName(), "File &name:");
}

}  // namespace
