// The block properties and I/O connection dialogs reached as a user reaches
// them: a sample project opened in the real main window, a double click or
// the block menu in its diagram windows, and the main window's Block menu.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/windows/blockpropsform.h"
#include "editor/windows/childwin.h"
#include "editor/windows/editorforms.h"
#include "editor/windows/eventimage.h"
#include "editor/windows/ioconnectform.h"
#include "editor/windows/qttext.h"
#include "model/algoblock.h"
#include "model/blockitems.h"
#include "model/extralist.h"
#include "model/pars.h"
#include "model/terminal.h"
#include "tests/editor/windows/dialogsteps.h"
#include "tests/editor/windows/editorfixture.h"

namespace fs = std::filesystem;

namespace {

class PropsWindowTest : public TEditorTest {
  protected:
    ~PropsWindowTest() override {
        // A dialog that never showed takes no steps in a later test.
        FPolls.clear();
        if (!Form) return;
        // Nothing is left to save when a test ends.
        User.Buttons.clear();
        User.Buttons.push_back(mbNoToAll);
        Form.reset();
    }

    // The real main window with the sample of two devices open, as the
    // program opens it.
    void OpenSample(const std::string& name = "two-devices") {
        FSample = name;
        CopySample(Temp.Path(), name);
        Form = std::make_unique<TMainForm>(Folders(), "");
        MainForm = Form.get();
        CreateForms(Form.get());
        Show(*Form);
        ASSERT_TRUE(Form->OpenFile(ProjectFile()));
        ASSERT_NE(Form->GetBlock(), nullptr);
    }
    std::string ProjectFile() const { return Temp / (FSample + ".m/" + FSample + ".m.ab"); }
    // Saved, closed and opened again from the files.
    void SaveAndReopen() {
        Form->SaveAll1->trigger();
        Form->CloseAllItem->trigger();
        ASSERT_EQ(Form->GetBlock(), nullptr);
        ASSERT_TRUE(Form->OpenFile(ProjectFile()));
    }

    // The child of block with that device name (devices) or function.
    static TAlgoBlock* Find(TAlgoBlock* block, const std::string& name) {
        for (TAlgoBlock* child = block ? block->GetItems() : nullptr; child;
             child = ChainNext(child))
            if (child->GetDeviceName() == name || child->GetFunctionName() == name) return child;
        ADD_FAILURE() << "no " << name;
        return nullptr;
    }
    TAlgoBlock* Boiler() { return Find(Form->GetBlock(), "Boiler room"); }

    // The block's window, opened (or brought up) and drawn.
    TMDIChild* Window(TAlgoBlock* block) {
        Form->OpenBlockWindow(block);
        TMDIChild* window = Form->BlockWindow(block);
        EXPECT_NE(window, nullptr);
        if (!window) return nullptr;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) sub->showMaximized();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(Settled(*window));
        return window;
    }
    // The window's whole page as it holds it, in sight or not: the drawing
    // with the pictures and text regions over it.
    static QImage Page(TMDIChild& window) {
        EXPECT_TRUE(Settled(window));
        return window.Image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The page of a window opened afresh on block, its open window closed
    // first.
    QImage FreshPage(TAlgoBlock* block) {
        if (TMDIChild* open = Form->BlockWindow(block)) {
            QPointer<TMDIChild> gone(open);
            open->CloseWindow();
            EXPECT_TRUE(WaitFor([&] { return gone.isNull(); }));
        }
        TMDIChild* window = Window(block);
        return window ? Page(*window) : QImage();
    }
    // The child's body picture, scrolled into view.
    static TEventImage* Picture(TMDIChild& window, TAlgoBlock& child) {
        TEventImage* body = window.PictureOf(child.GetBodySlot());
        EXPECT_NE(body, nullptr);
        if (!body) return nullptr;
        EXPECT_TRUE(body->isVisible());
        window.GetScrollArea()->ensureWidgetVisible(body);
        QCoreApplication::processEvents();
        return body;
    }
    // A right click on the child, which pops its block menu.
    static void RightClick(TMDIChild& window, TAlgoBlock& child) {
        TEventImage* body = Picture(window, child);
        ASSERT_NE(body, nullptr);
        QTest::mouseClick(body, Qt::RightButton, {}, body->rect().center());
    }
    // A left click on the child, which selects it.
    static void Select(TMDIChild& window, TAlgoBlock& child) {
        TEventImage* body = Picture(window, child);
        ASSERT_NE(body, nullptr);
        QTest::mouseClick(body, Qt::LeftButton, {}, body->rect().center());
        ASSERT_TRUE(child.IsSelected());
    }
    // The device's window with its ALARM block selected.
    TMDIChild* AlarmSelected() {
        TMDIChild* window = Window(Boiler());
        TAlgoBlock* alarm = Find(Boiler(), "ALARM");
        if (!window || !alarm) return nullptr;
        Select(*window, *alarm);
        return window;
    }
    // The caption typed over the Block page's and the dialog closed by Esc.
    void Recaption(const QString& caption) {
        TBlockPropsForm& dialog = BlockPropsForm();
        WhenShown(dialog, [&dialog, caption] {
            Type(dialog.CaptionEdit, caption);
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
    }
    std::string TreeText(const TAlgoBlock* block) const {
        QTreeWidgetItem* node = Form->FindTreeNode(block, nullptr);
        return node ? ToCodePage(node->text(0)) : std::string();
    }

    // The poll kept until the test ends.
    void WhenShown(QWidget& dialog, std::function<void()> steps) {
        FPolls.push_back(::WhenShown(dialog, std::move(steps)));
    }

    std::unique_ptr<TMainForm> Form;

  private:
    std::vector<std::unique_ptr<QTimer>> FPolls;
    std::string FSample;
};

// The value text of a block's parameter.
std::string Value(TAlgoBlock& block, const std::string& name) {
    for (TPars* par = block.GetPars(); par; par = ChainNext(par))
        if (par->GetParameterName() == name) return par->GetValueText();
    ADD_FAILURE() << "no " << name;
    return "";
}

TEST_F(PropsWindowTest, ADoubleClickedBlockKeepsWhatTheDialogChangedThroughSaveAndReopen) {
    OpenSample();
    TMDIChild* window = Window(Boiler());
    ASSERT_NE(window, nullptr);
    TAlgoBlock* alarm = Find(Boiler(), "ALARM");
    ASSERT_NE(alarm, nullptr);
    int32_t pid = alarm->GetPID();
    ASSERT_EQ(Value(*alarm, "LOW"), "-20");
    QImage before = window->Snapshot();

    TBlockPropsForm& dialog = BlockPropsForm();
    bool shown = false;
    WhenShown(dialog, [&] {
        shown = true;
        EXPECT_EQ(dialog.CaptionEdit->text(), FromCodePage(alarm->GetCaption()));
        Type(dialog.CaptionEdit, "Sum alarm");
        dialog.PageControl->setCurrentWidget(dialog.ParsPage);
        auto rows = dialog.ParsList->findItems("LOW", Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1);
        dialog.ParsList->setCurrentItem(rows[0]);
        ASSERT_TRUE(dialog.ParValueEdit->isEnabled());
        Type(dialog.ParValueEdit, "-25");
        QTest::keyClick(dialog.ParValueEdit, Qt::Key_Return);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    TEventImage* body = Picture(*window, *alarm);
    ASSERT_NE(body, nullptr);
    QTest::mouseDClick(body, Qt::LeftButton, {}, body->rect().center());
    ASSERT_TRUE(shown);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(User.Shown.empty());
    EXPECT_EQ(alarm->GetCaption(), "Sum alarm");
    EXPECT_EQ(Value(*alarm, "LOW"), "-25");

    // The diagram was drawn again with the new caption, as a window opened
    // afresh draws it.
    EXPECT_TRUE(Settled(*window));
    EXPECT_NE(window->Snapshot(), before);
    QImage redrawn = Page(*window);
    EXPECT_TRUE(SamePicture(redrawn, FreshPage(Boiler()), "device-after-double-click"));

    SaveAndReopen();
    EXPECT_TRUE(User.Shown.empty());
    TAlgoBlock* reopened = Boiler() ? Boiler()->FindChildByPID(pid) : nullptr;
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetCaption(), "Sum alarm");
    EXPECT_EQ(Value(*reopened, "LOW"), "-25");
}

// Every watched parameter below block, by its block's identity and name.
void CollectWatched(const TAlgoBlock& block, std::vector<std::string>& watched) {
    for (TPars* par = block.GetPars(); par; par = ChainNext(par))
        if (par->IsInExtraList("_WATCH", block.GetExtraLists(), nullptr))
            watched.push_back(std::to_string(block.GetPID()) + " " + par->GetParameterName());
    for (TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child))
        CollectWatched(*child, watched);
}
std::vector<std::string> Watched(const TAlgoBlock* root) {
    std::vector<std::string> watched;
    if (root) CollectWatched(*root, watched);
    return watched;
}

// The dialog opened on every block of the device, every parameter row
// looked at and the dialog closed by Esc, changes no list membership: the
// watch of a parameter whose box cannot be ticked there stays, in the model
// and in the saved files.
TEST_F(PropsWindowTest, BrowsingTheDialogKeepsEveryWatchedParameter) {
    OpenSample("simulation");
    const std::vector<std::string> before = Watched(Form->GetBlock());
    ASSERT_GE(before.size(), 10u);
    TAlgoBlock* device = Form->GetBlock()->GetItems();
    ASSERT_NE(device, nullptr);
    TMDIChild* window = Window(device);
    ASSERT_NE(window, nullptr);
    TBlockPropsForm& dialog = BlockPropsForm();
    int opened = 0, uncheckableWatches = 0;
    for (TAlgoBlock* child = device->GetItems(); child; child = ChainNext(child)) {
        if (child->GetContainer()) continue;
        SCOPED_TRACE(child->GetCaption());
        size_t watch = 0;
        for (TExtraList* list = child->GetExtraLists(); list && list->GetListName() != "_WATCH";
             list = ChainNext(list))
            ++watch;
        bool shown = false;
        WhenShown(dialog, [&] {
            shown = true;
            ASSERT_LT(watch, dialog.ExtraListChecks.size());
            dialog.PageControl->setCurrentWidget(dialog.ParsPage);
            for (int row = 0; row < dialog.ParsList->topLevelItemCount(); ++row) {
                dialog.ParsList->setCurrentItem(dialog.ParsList->topLevelItem(row));
                TPars* par = dialog.SelectedPar();
                if (!par->IsInExtraList("_WATCH", child->GetExtraLists(), nullptr)) continue;
                // The watch shows as it is, whether or not it may be changed.
                EXPECT_TRUE(dialog.ExtraListChecks[watch]->isChecked()) << par->GetParameterName();
                uncheckableWatches += !dialog.ExtraListChecks[watch]->isEnabled();
            }
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        // As a double click on the block opens it.
        window->SetPopupBlock(child);
        window->BlockPropertiesItemClick();
        ASSERT_TRUE(shown);
        ++opened;
        EXPECT_EQ(Watched(Form->GetBlock()), before);
    }
    EXPECT_GT(opened, 3);
    EXPECT_GT(uncheckableWatches, 0);
    SaveAndReopen();
    EXPECT_EQ(Watched(Form->GetBlock()), before);
}

// Each device of a sample shows its own type in its properties, opened from
// its block menu in the project's diagram: the type list holds no entry
// twice, and closing the dialog leaves the device's type as it was.
TEST_F(PropsWindowTest, EachDeviceShowsItsOwnType) {
    OpenSample("bad-portability");
    TMDIChild* project = Window(Form->GetBlock());
    ASSERT_NE(project, nullptr);
    std::vector<std::string> types;
    for (TAlgoBlock* device = Form->GetBlock()->GetItems(); device; device = ChainNext(device)) {
        const std::string type = device->GetFunctionName();
        SCOPED_TRACE(type);
        types.push_back(type);
        bool shown = false;
        QStringList listed;
        QString current;
        TBlockPropsForm& dialog = BlockPropsForm();
        WhenShown(dialog, [&] {
            shown = dialog.KEVPanel->isVisibleTo(&dialog);
            for (int i = 0; i < dialog.KEVCombo->count(); ++i)
                listed << dialog.KEVCombo->itemText(i);
            current = dialog.KEVCombo->currentText();
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        User.Menus.clear();
        User.MenuPicks = {1};  // Properties...
        RightClick(*project, *device);
        ASSERT_EQ(User.Menus.size(), 1u);
        ASSERT_GT(User.Menus[0].size(), 1u);
        ASSERT_EQ(User.Menus[0][1], "Properties...");
        EXPECT_TRUE(shown) << "no Device/Function Type";
        EXPECT_EQ(current.toStdString(), type);
        const QStringList each(listed);
        EXPECT_EQ(listed.removeDuplicates(), 0) << each.join(", ").toStdString();
        EXPECT_EQ(device->GetFunctionName(), type);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"CTRL51", "IOX8"}));
}

TEST_F(PropsWindowTest, ADeviceRenamedFromItsBlockMenuIsRenamedInTheTreeAndItsWindow) {
    OpenSample();
    TAlgoBlock* boiler = Boiler();
    TMDIChild* own = Window(boiler);
    TMDIChild* project = Window(Form->GetBlock());
    ASSERT_TRUE(own && project);
    User.MenuPicks = {1};
    Recaption("Heater");
    RightClick(*project, *boiler);
    ASSERT_EQ(User.Menus.size(), 1u);
    ASSERT_GT(User.Menus[0].size(), 1u);
    EXPECT_EQ(User.Menus[0][1], "Properties...");
    EXPECT_EQ(boiler->GetCaption(), "Heater");
    EXPECT_EQ(TreeText(boiler), FormatCaptionComment(*boiler));
    EXPECT_NE(TreeText(boiler).find("Heater"), std::string::npos);
    EXPECT_TRUE(Settled(*own));
    EXPECT_TRUE(Settled(*project));
    EXPECT_EQ(ToCodePage(own->windowTitle()), boiler->GetTitle());
    // The project's page shows the device's new caption, and nothing else
    // changed, as windows opened afresh show them.
    QImage projectPage = Page(*project), ownPage = Page(*own);
    EXPECT_TRUE(SamePicture(projectPage, FreshPage(Form->GetBlock()), "project-after-rename"));
    EXPECT_TRUE(SamePicture(ownPage, FreshPage(boiler), "device-after-rename"));
}

TEST_F(PropsWindowTest, TheBlockMenuActsOnTheActiveWindowsBlock) {
    OpenSample();
    TAlgoBlock* boiler = Boiler();
    TMDIChild* project = Window(Form->GetBlock());
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(Form->ActiveDiagram(), project);
    // The project itself has no terminals to connect.
    EXPECT_FALSE(Form->IOConnectionsItem->isEnabled());
    TMDIChild* own = Window(boiler);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(Form->ActiveDiagram(), own);
    EXPECT_TRUE(Form->IOConnectionsItem->isEnabled());

    // I/O Connections... shows a row per terminal of the device.
    int terminals = 0;
    for (TTerminal* terminal = boiler->GetTerminals(); terminal; terminal = ChainNext(terminal))
        terminals += boiler->FindArrayOfTerminal(terminal) ? 1 : 0;
    ASSERT_GT(terminals, 0);
    TIOConnectForm& io = IOConnectForm();
    bool shown = false;
    WhenShown(io, [&] {
        shown = true;
        EXPECT_EQ(int(io.Inputs.Combos.size() + io.Outputs.Combos.size()), terminals);
        QTest::mouseClick(io.CancelButton, Qt::LeftButton);
    });
    Form->IOConnectionsItem->trigger();
    EXPECT_TRUE(shown);

    // A block selected in the device's window stays drawn whole.
    TAlgoBlock* alarm = Find(boiler, "ALARM");
    ASSERT_NE(alarm, nullptr);
    Select(*own, *alarm);
    ASSERT_EQ(Form->ActiveDiagram(), own);

    Recaption("Heater");
    Form->BlockPropertiesItem->trigger();
    EXPECT_EQ(boiler->GetCaption(), "Heater");
    EXPECT_EQ(TreeText(boiler), FormatCaptionComment(*boiler));
    EXPECT_TRUE(Settled(*own));
    EXPECT_EQ(ToCodePage(own->windowTitle()), boiler->GetTitle());
    // The dialog drew the device in its owner's diagram only: both pages are
    // what windows opened afresh show.
    QImage ownPage = Page(*own), projectPage = Page(*project);
    EXPECT_TRUE(SamePicture(ownPage, FreshPage(boiler), "device-after-block-menu"));
    EXPECT_TRUE(SamePicture(projectPage, FreshPage(Form->GetBlock()), "project-after-block-menu"));
}

// A device window closed and opened again shows its page as it was, the
// selected block with its pins and captions.
TEST_F(PropsWindowTest, AWindowOpenedAgainShowsItsPageAsBefore) {
    OpenSample();
    TMDIChild* window = AlarmSelected();
    ASSERT_NE(window, nullptr);
    // The selection draws the block over itself; the page is compared once
    // the window has drawn it afresh.
    window->Repaint();
    QImage before = Page(*window);
    EXPECT_TRUE(SamePicture(FreshPage(Boiler()), before, "device-reopened"));
}

// A selected block deleted while it is scrolled out of sight leaves nothing
// behind on the page.
TEST_F(PropsWindowTest, ABlockDeletedOutOfSightLeavesNothingBehind) {
    OpenSample();
    TMDIChild* window = AlarmSelected();
    ASSERT_NE(window, nullptr);
    TAlgoBlock* alarm = Find(Boiler(), "ALARM");
    TEventImage* body = window->PictureOf(alarm->GetBodySlot());
    ASSERT_NE(body, nullptr);
    window->GetScrollArea()->horizontalScrollBar()->setValue(0);
    window->GetScrollArea()->verticalScrollBar()->setValue(0);
    window->Repaint();
    EXPECT_TRUE(Settled(*window));
    QRect inSight(window->Image->mapFrom(window->GetScrollArea()->viewport(), QPoint(0, 0)),
                  window->GetScrollArea()->viewport()->size());
    ASSERT_FALSE(inSight.intersects(body->geometry()));
    int32_t pid = alarm->GetPID();

    Form->DeleteItem->trigger();
    ASSERT_EQ(Boiler()->FindChildByPID(pid), nullptr);
    QImage after = Page(*window);
    EXPECT_TRUE(SamePicture(after, FreshPage(Boiler()), "device-after-delete"));
}

TEST_F(PropsWindowTest, IOConnectionsFromTheBlockMenuBindTheDevicesTerminals) {
    OpenSample();
    TAlgoBlock* boiler = Boiler();
    TMDIChild* project = Window(Form->GetBlock());
    ASSERT_NE(project, nullptr);
    TTerminal* bound = nullptr;
    for (TTerminal* terminal = boiler->GetTerminals(); terminal && !bound;
         terminal = ChainNext(terminal))
        if (terminal->GetParameter()) bound = terminal;
    ASSERT_NE(bound, nullptr);

    TIOConnectForm& io = IOConnectForm();
    WhenShown(io, [&] {
        // "-NONE-" for the bound terminal's row, then OK.
        for (auto* column : {&io.Inputs, &io.Outputs})
            for (size_t row = 0; row < column->Terminals.size(); ++row)
                if (column->Terminals[row] == bound) column->Combos[row]->setCurrentIndex(0);
        QTest::mouseClick(io.OKButton, Qt::LeftButton);
    });
    // Open, Properties..., I/O Connections...
    User.MenuPicks = {2};
    RightClick(*project, *boiler);
    ASSERT_EQ(User.Menus.size(), 1u);
    ASSERT_GT(User.Menus[0].size(), 2u);
    EXPECT_EQ(User.Menus[0][2], "I/O Connections...");
    EXPECT_EQ(bound->GetParameter(), nullptr);
}

// A child's picture controls take a new look from its slots at once, not
// when the diagram next settles.
TEST_F(PropsWindowTest, RepaintImagesShowsTheSlotsAtOnce) {
    OpenSample();
    TAlgoBlock* boiler = Boiler();
    TMDIChild* project = Window(Form->GetBlock());
    ASSERT_NE(project, nullptr);
    ASSERT_NE(boiler->GetSHead(), boiler->GetHead());
    TEventImage* head = project->PictureOf(boiler->GetHeadSlot());
    ASSERT_NE(head, nullptr);
    auto shows = [](const TPictureHandle& picture) {
        return dynamic_cast<const TCanvasPicture*>(picture.get());
    };
    ASSERT_EQ(head->GetPicture(), shows(boiler->GetHead()));
    boiler->ToggleSelected();
    boiler->Draw(project->GetSurface(), 0);
    boiler->RepaintImages();
    EXPECT_EQ(head->GetPicture(), shows(boiler->GetSHead()));
}

}  // namespace

