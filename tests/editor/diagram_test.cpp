// The diagram window: page sizes in millimetres, units and pixels at a
// zoom, and the deferred redraw that exposes ask for.
#include <QCoreApplication>

#include "editor/childwin.h"
#include "editor/metas.h"
#include "model/userask.h"
#include "tests/support/runprogram.h"
#include "model/algoblock.h"
#include "tests/editor/editorfixture.h"

namespace {

struct TPageRow {
    int32_t WidthMm, HeightMm;
    float Zoom;
    int32_t Width, Height;  // paint box pixels
    int32_t Scale;
};

class PageSizeTest : public testing::TestWithParam<TPageRow> {};

TEST_P(PageSizeTest, MillimetresBecomeUnitsAndPixels) {
    const TPageRow& row = GetParam();
    TMDIChild window;
    // The pixel numbers in the table hold at 96 pixels per inch alone, so any other value ends the
    // test before they are compared.
    ASSERT_EQ(window.GetPixelsPerInch(), 96);
    window.SetWorkspaceSizeMm(row.WidthMm, row.HeightMm);
    window.Zoom(row.Zoom);
    EXPECT_EQ(window.GetScale(), row.Scale);
    EXPECT_EQ(window.Image->width(), row.Width);
    EXPECT_EQ(window.Image->height(), row.Height);
    // The bitmap has to follow the paint box, or a redraw at the new zoom would be cut off or
    // leave an edge unpainted.
    EXPECT_EQ(window.Image->GetBitmap().size(), QSize(row.Width, row.Height));
    // The size is read back after the zoom. At half zoom 561 pixels are about 296.9 mm, so a value
    // taken from the pixels and cut to an integer would give 296 instead of 297.
    int32_t width = 0, height = 0;
    window.GetWorkspaceSizeMm(width, height);
    EXPECT_EQ(width, row.WidthMm);
    EXPECT_EQ(height, row.HeightMm);
}

// 297 mm at 96 pixels per inch is 1122.5 pixels and 420 mm is 1587.4; the table wants 1123 and
// 1588, so a fraction goes up. The zoom then works on that whole number: 1123 doubled is 2246, and
// 1123 halved is 561.5, of which 561 is kept.
INSTANTIATE_TEST_SUITE_P(Pages, PageSizeTest,
                         testing::Values(TPageRow{297, 210, 1.0f, 1123, 794, 100},
                                         TPageRow{297, 210, 0.5f, 561, 397, 50},
                                         TPageRow{297, 210, 2.0f, 2246, 1588, 200},
                                         TPageRow{420, 297, 1.0f, 1588, 1123, 100},
                                         TPageRow{1, 1, 1.0f, 4, 4, 100}));

// Zoom takes a factor on the current zoom, not an absolute one: half and then double is back at
// 1123 pixels, where an absolute 2.0 would give 2246. Nor may the rounding pile up: 1123 halved to
// 561 and doubled from there would be 1122.
TEST(DiagramWindowTest, ZoomingOutAndInAgainKeepsThePage) {
    TMDIChild window;
    window.SetWorkspaceSizeMm(297, 210);
    for (int round = 0; round < 3; ++round) {
        window.Zoom(0.5f);
        window.Zoom(2.0f);
    }
    EXPECT_EQ(window.Image->width(), 1123);
    int32_t width = 0, height = 0;
    window.GetWorkspaceSizeMm(width, height);
    EXPECT_EQ(width, 297);
    EXPECT_EQ(height, 210);
}

// Runs the event loop until the deferred redraw has fired and every paint
// it caused has been shown.
void Settle(TMDIChild& window) {
    // A failed assertion here leaves this helper alone; the test that called it carries on with
    // its next line.
    ASSERT_TRUE(WaitFor([&] { return !window.IsTimer1Armed(); }));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST(DiagramWindowTest, ManyExposesBeforeTheTimerGiveOneRedraw) {
    // Declared before the window, so the block is destroyed after the window that points to it.
    TAlgoBlock block(nullptr, nullptr, false);
    TMDIChild window;
    window.SetBlock(&block);
    window.show();
    Settle(window);
    // Showing the window has already caused exposes and a redraw, so both counts are compared with
    // their values at this point.
    int before = window.GetRedrawCount();
    int exposes = window.Image->ForeignExposes();
    // repaint paints at once, where update would merge the requests, so a hundred calls are a
    // hundred exposes. The event loop does not run in between, so the timer cannot fire during the
    // loop.
    for (int i = 0; i < 100; ++i) window.Image->repaint(QRect(i, i, 20, 20));
    ASSERT_EQ(window.Image->ForeignExposes(), exposes + 100);
    EXPECT_TRUE(window.IsTimer1Armed());
    Settle(window);
    EXPECT_EQ(window.GetRedrawCount(), before + 1);
    // The redraw's own paint asks for none.
    Settle(window);
    EXPECT_FALSE(window.IsTimer1Armed());
    EXPECT_EQ(window.GetRedrawCount(), before + 1);
}

TEST(DiagramWindowTest, AnOpenDialogKeepsExposesFromRedrawing) {
    TAlgoBlock block(nullptr, nullptr, false);
    TMDIChild window;
    window.SetBlock(&block);
    window.show();
    Settle(window);
    // The timer armed by show has to run out first, which Settle saw to; otherwise the check below
    // would see that one.
    window.SetDialogOpen(true);
    window.Image->repaint(QRect(0, 0, 50, 50));
    EXPECT_FALSE(window.IsTimer1Armed());
}

}  // namespace

namespace {

// Windows in the main window's workspace over a small tree: a project with
// a device container, which holds a container of its own.
class DiagramTreeTest : public TEditorTest {
  protected:
    // Builds Project, then Device in it, then Inner and Leaf side by side in Device. Project owns
    // the tree; the other three are plain pointers into it and dangle once their block is freed or
    // read anew.
    void SetUp() override {
        Form = Start();
        ASSERT_TRUE(Form);
        Project = std::make_unique<TAlgoBlock>(nullptr, nullptr, false);
        Project->SetContainer(true);
        Device = Project->AddChild(nullptr, false);
        Device->SetContainer(true);
        Device->SetLevel(blDevice);
        Device->SetX(200);
        Inner = Device->AddChild(nullptr, false);
        Inner->SetContainer(true);
        Leaf = Device->AddChild(nullptr, false);
        Leaf->SetY(300);
    }
    // The order matters: windows point to blocks of the tree, so they are closed and deleted
    // before Project is freed, and the form goes last.
    void TearDown() override {
        for (TMDIChild* window : Form->DiagramWindows()) window->CloseWindow();
        Settle();
        Project.reset();
        Form.reset();
    }
    // Lets closed windows go.
    void Settle() {
        // Deferred deletions are sent by hand because processEvents does not deliver them outside
        // a running event loop. Several rounds let a deletion that posts new events finish. In the
        // tests of this fixture this member hides the free Settle, so it does not wait for the
        // redraw timer.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // The blocks of the open windows, in the order the form lists them. A window already closed
    // may stay in that list until it is deleted, so it is skipped by its flag.
    std::vector<TAlgoBlock*> Shown() const {
        std::vector<TAlgoBlock*> blocks;
        for (TMDIChild* window : Form->DiagramWindows())
            if (!window->DoneClose) blocks.push_back(window->GetBlock());
        return blocks;
    }

    std::unique_ptr<TTestMainForm> Form;
    std::unique_ptr<TAlgoBlock> Project;
    TAlgoBlock *Device = nullptr, *Inner = nullptr, *Leaf = nullptr;
};

TEST_F(DiagramTreeTest, ABlockHasOneWindowAndItsLevelPicksThePictures) {
    TMDIChild* device = TMDIChild::OpenBlock(Device);
    ASSERT_NE(device, nullptr);
    TMDIChild* project = TMDIChild::OpenBlock(Project.get());
    // Asking again for a block that has a window returns that window and brings it to the front:
    // project was opened last, yet device is the active one afterwards.
    EXPECT_EQ(TMDIChild::OpenBlock(Device), device);
    EXPECT_EQ(Form->DiagramWindows().size(), 2u);
    EXPECT_EQ(Form->ActiveDiagram(), device);

    TMetaCollection* metas = Form->GetMetaCollection();
    // A device's diagram holds function blocks: entries 0 and 1.
    EXPECT_EQ(Inner->GetHead(), metas->GetHandle(0, 0));
    EXPECT_EQ(Inner->GetSFeet(), metas->GetHandle(1, 2));
    // Device sits in the project's diagram and so takes entries 2 and 3. The second index picks
    // the part: 0 for the head, 1 for the body, 2 for the feet.
    EXPECT_EQ(Device->GetBody(), metas->GetHandle(2, 1));
    EXPECT_EQ(Device->GetSHead(), metas->GetHandle(3, 0));
    // Without this the checks above would also pass if both levels had the same pictures.
    EXPECT_NE(metas->GetHandle(0, 0), metas->GetHandle(2, 0));
    (void)project;
}

TEST_F(DiagramTreeTest, DeletingABlockClosesTheWindowsOfEverythingBelowIt) {
    TMDIChild* project = TMDIChild::OpenBlock(Project.get());
    TMDIChild::OpenBlock(Device);
    TMDIChild::OpenBlock(Inner);
    ASSERT_EQ(Shown(), (std::vector<TAlgoBlock*>{Project.get(), Device, Inner}));
    Device->SetSelected(true);
    // The prepared answer is No, and the delete still goes through, as the checks below show.
    User.Buttons = {mbNo};
    project->DeleteSelected();
    Settle();
    EXPECT_EQ(Shown(), (std::vector<TAlgoBlock*>{Project.get()}));
    EXPECT_EQ(Form->DiagramWindows().size(), 1u);
    EXPECT_TRUE(Project->HasNoChildren());
}

TEST_F(DiagramTreeTest, AWindowWhoseBlockIsFreedClosesAndLetsItGo) {
    TMDIChild* device = TMDIChild::OpenBlock(Device);
    TMDIChild* inner = TMDIChild::OpenBlock(Inner);
    ASSERT_TRUE(device && inner);
    // Freed by the model alone: no window command took part.
    Device->DeleteChild(Inner);
    // These hold before any event has run: the window lets go of its block during the delete
    // itself, while the window object lives on until Settle.
    EXPECT_TRUE(inner->DoneClose);
    EXPECT_EQ(inner->GetBlock(), nullptr);
    Settle();
    EXPECT_EQ(Shown(), (std::vector<TAlgoBlock*>{Device}));
    // The freed child's pictures went with it; the leaf keeps its own.
    device->Repaint();
    ASSERT_TRUE(WaitFor([&] { return !device->IsTimer1Armed(); }));
    Settle();
    EXPECT_NE(device->PictureOf(Leaf->GetHeadSlot()), nullptr);
}

}  // namespace

namespace {

TEST_F(DiagramTreeTest, ReloadShowsTheFileAgainOrKeepsEverythingWhenItFails) {
    Project->SetFileName(Temp / "plant.m.ab");
    Device->SetFileName(Temp / "boiler.ab");
    Inner->SetFileName(Temp / "pump.ab");
    ASSERT_TRUE(Project->SaveAll());
    TMDIChild* project = TMDIChild::OpenBlock(Project.get());
    TMDIChild::OpenBlock(Device);
    TMDIChild::OpenBlock(Inner);
    // Added after the save, so the tree in memory has two children and the file one. That tells a
    // reload from no reload.
    Project->AddChild(nullptr, false);

    // No: nothing changes.
    User.Buttons = {mbNo};
    project->Reload(true);
    EXPECT_EQ(ChainCount(Project->GetItems()), 2);
    EXPECT_EQ(Shown().size(), 3u);

    User.Buttons = {mbYes};
    project->Reload(true);
    // Both calls with true asked, the refused one included, so the second question is at index 1.
    ASSERT_EQ(User.Shown.size(), 2u);
    EXPECT_NE(User.Shown[1].Text.find(Temp / "plant.m.ab"), std::string::npos);
    Settle();
    // The blocks below were read anew: the windows of the old ones closed.
    EXPECT_EQ(Shown(), (std::vector<TAlgoBlock*>{Project.get()}));
    EXPECT_EQ(project->GetBlock(), Project.get());
    ASSERT_EQ(ChainCount(Project->GetItems()), 1);
    // The fixture's Device was freed by the reload, so the new block is fetched from the tree.
    TAlgoBlock* device = Project->GetItems();
    EXPECT_EQ(device->GetX(), 200);
    EXPECT_EQ(ChainCount(device->GetItems()), 2);

    TMDIChild::OpenBlock(device);
    WriteWholeFile(Temp / "plant.m.ab", "\x03WID");
    project->Reload(false);
    Settle();
    // The same pointer, not just an equal block: a file that does not load leaves the old tree and
    // its windows in place.
    EXPECT_EQ(Project->GetItems(), device);
    EXPECT_EQ(Shown(), (std::vector<TAlgoBlock*>{Project.get(), device}));
}

}  // namespace
