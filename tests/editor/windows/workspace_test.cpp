// The workspace: diagram windows told apart from other windows by their
// type, the Window menu listing the windows, and View Library.
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "editor/windows/childwin.h"
#include "tests/editor/windows/editorfixture.h"

namespace {

// Counts the calls that reach a diagram window. The overrides do not call the base class, so a
// count changes only through the calls under test.
class TCountingChild : public TMDIChild {
  public:
    void TranslateCaptions() override { ++Translated; }
    void FormActivate() override { ++Activated; }
    int Translated = 0;
    int Activated = 0;
};

class TWorkspaceTest : public TEditorTest {
  protected:
    // Returns the frame that the area puts round the widget, since activation and titles belong to
    // the frame. Qt's parent chain then owns both, so the tests never delete what they add.
    QMdiSubWindow* Add(QWidget* widget, const char* title) {
        QMdiSubWindow* window = Form->MdiArea->addSubWindow(widget);
        window->setWindowTitle(title);
        window->show();
        return window;
    }
    // Empty until a test calls Start(), which lets a test write its language file first; Add()
    // needs it set.
    std::unique_ptr<TTestMainForm> Form;
};

TEST_F(TWorkspaceTest, DiagramWindowsAreKnownByTheirTypeWhateverTheLanguageSays) {
    // A language file that renames the class the editor once compared names
    // with.
    WriteWholeFile(ConfigData() + "/russian.xml",
                   "<r><T><N>TMDIChild</N><V>TOther</V></T></r>");
    Form = Start();
    // This switch comes before any diagram window exists, so both Translated counts are still 0 at
    // the second switch below.
    Form->LangItem->actions()[1]->trigger();
    auto* first = new TCountingChild;
    auto* second = new TCountingChild;
    Add(first, "/p/Boiler.m.ab");
    QMdiSubWindow* other = Add(new QLabel("not a diagram"), "notes");
    QMdiSubWindow* last = Add(second, "/p/Pump & Co.ab");
    // The label added between the two must be skipped and the order of adding kept.
    EXPECT_EQ(Form->DiagramWindows(), (std::vector<TMDIChild*>{first, second}));
    EXPECT_EQ(TMainForm::IsDiagramWindow(other), nullptr);
    EXPECT_EQ(TMainForm::IsDiagramWindow(nullptr), nullptr);

    // Activated by the switch to it and again by the program's activation.
    Form->MdiArea->setActiveSubWindow(last);
    EXPECT_EQ(Form->ActiveDiagram(), second);
    // The count runs from creation, so showing the window and making it active must together give
    // one call.
    EXPECT_EQ(second->Activated, 1);
    Form->ApplicationEvents1Activate();
    EXPECT_EQ(second->Activated, 2);
    Form->MdiArea->setActiveSubWindow(other);
    EXPECT_EQ(Form->ActiveDiagram(), nullptr);
    Form->ApplicationEvents1Activate();
    // With the label in front there is no active diagram, so the count stays at 2.
    EXPECT_EQ(second->Activated, 2);

    // A switch relabels every diagram window.
    Form->LangItem->actions()[0]->trigger();
    EXPECT_EQ(first->Translated, 1);
    EXPECT_EQ(second->Translated, 1);
}

TEST_F(TWorkspaceTest, TheWindowMenuListsTheOpenWindows) {
    Form = Start();
    Add(new TCountingChild, "/p/Boiler.m.ab");
    QMdiSubWindow* pump = Add(new TCountingChild, "/p/Pump & Co.ab");
    Form->MdiArea->setActiveSubWindow(pump);
    // Emitted by hand in place of opening the menu; the entries are read only afterwards.
    emit Form->Window1->aboutToShow();
    QStringList listed;
    QAction* pumpItem = nullptr;
    for (QAction* item : Form->Window1->actions()) {
        if (item->isSeparator() || !item->isCheckable()) continue;
        listed << item->text();
        if (item->isChecked()) pumpItem = item;
    }
    // Qt takes a single "&" in a menu text as a shortcut mark, so the title's "&" must come
    // doubled.
    EXPECT_EQ(listed, (QStringList{"1 /p/Boiler.m.ab", "2 /p/Pump && Co.ab"}));
    ASSERT_NE(pumpItem, nullptr);
    EXPECT_EQ(pumpItem->text(), "2 /p/Pump && Co.ab");
    // Picking an item brings its window up.
    Form->Window1->actions()[Form->Window1->actions().indexOf(pumpItem) - 1]->trigger();
    EXPECT_EQ(Form->MdiArea->activeSubWindow()->windowTitle(), "/p/Boiler.m.ab");
}

TEST_F(TWorkspaceTest, ViewLibraryAndHideShowAndHideTheLeftPanel) {
    Form = Start();
    EXPECT_TRUE(Form->ViewLibraryItem->isChecked());
    // Qt reports a widget visible only when its parents are too, so this also needs the main
    // window shown.
    EXPECT_TRUE(Form->TreePanel->isVisible());
    Form->ViewLibraryItem->trigger();
    EXPECT_FALSE(Form->ViewLibraryItem->isChecked());
    EXPECT_FALSE(Form->TreePanel->isVisible());
    Form->ViewLibraryItem->trigger();
    EXPECT_TRUE(Form->TreePanel->isVisible());
    // The panel was brought back just before, so Hide has something to hide, and it must clear the
    // View Library check as well.
    Form->HideItem->trigger();
    EXPECT_FALSE(Form->ViewLibraryItem->isChecked());
    EXPECT_FALSE(Form->TreePanel->isVisible());
}

}  // namespace
