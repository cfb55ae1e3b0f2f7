// The diagram window: page sizes in millimetres, units and pixels at a
// zoom, and the deferred redraw that exposes ask for.
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QPlainTextEdit>
#include <QtTest/QTest>

#include <cstdlib>

#include "drawing/line.h"
#include "drawing/linesection.h"
#include "editor/windows/childwin.h"
#include "editor/windows/metas.h"
#include "editor/windows/textregionview.h"
#include "model/algoblock.h"
#include "model/blockitems.h"
#include "model/libfunction.h"
#include "model/link.h"
#include "model/pars.h"
#include "model/rowcomment.h"
#include "model/userask.h"
#include "tests/editor/windows/editorfixture.h"
#include "tests/model/blockfixture.h"
#include "tests/support/runprogram.h"
#include "tests/support/scripteduser.h"
#include "tests/support/testname.h"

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
    ASSERT_EQ(window.GetPixelsPerInch(), 96);
    window.SetWorkspaceSizeMm(row.WidthMm, row.HeightMm);
    window.Zoom(row.Zoom);
    EXPECT_EQ(window.GetScale(), row.Scale);
    EXPECT_EQ(window.Image->width(), row.Width);
    EXPECT_EQ(window.Image->height(), row.Height);
    EXPECT_EQ(window.Image->GetBitmap().size(), QSize(row.Width, row.Height));
    int32_t width = 0, height = 0;
    window.GetWorkspaceSizeMm(width, height);
    EXPECT_EQ(width, row.WidthMm);
    EXPECT_EQ(height, row.HeightMm);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageSizeTest,
                         testing::Values(TPageRow{297, 210, 1.0f, 1123, 794, 100},
                                         TPageRow{297, 210, 0.5f, 561, 397, 50},
                                         TPageRow{297, 210, 2.0f, 2246, 1588, 200},
                                         TPageRow{420, 297, 1.0f, 1588, 1123, 100},
                                         TPageRow{1, 1, 1.0f, 4, 4, 100}),
                         [](const auto& info) {
                             const TPageRow& row = info.param;
                             return RowName(row.WidthMm, "x", row.HeightMm, "mm_zoom", row.Zoom);
                         });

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

TEST(DiagramWindowTest, ManyExposesBeforeTheTimerGiveOneRedraw) {
    TAlgoBlock block(nullptr, nullptr, false);
    TMDIChild window;
    window.SetBlock(&block);
    window.show();
    EXPECT_TRUE(Settled(window));
    int before = window.GetRedrawCount();
    int exposes = window.Image->ForeignExposes();
    for (int i = 0; i < 100; ++i) window.Image->repaint(QRect(i, i, 20, 20));
    ASSERT_EQ(window.Image->ForeignExposes(), exposes + 100);
    EXPECT_TRUE(window.IsTimer1Armed());
    EXPECT_TRUE(Settled(window));
    EXPECT_EQ(window.GetRedrawCount(), before + 1);
    // The redraw's own paint asks for none.
    EXPECT_TRUE(Settled(window));
    EXPECT_FALSE(window.IsTimer1Armed());
    EXPECT_EQ(window.GetRedrawCount(), before + 1);
}

TEST(DiagramWindowTest, AnOpenDialogKeepsExposesFromRedrawing) {
    TAlgoBlock block(nullptr, nullptr, false);
    TMDIChild window;
    window.SetBlock(&block);
    window.show();
    EXPECT_TRUE(Settled(window));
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
    void TearDown() override {
        for (TMDIChild* window : Form->DiagramWindows()) window->CloseWindow();
        Settle();
        Project.reset();
        Form.reset();
    }
    // Lets closed windows go.
    void Settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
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
    EXPECT_EQ(TMDIChild::OpenBlock(Device), device);
    EXPECT_EQ(Form->DiagramWindows().size(), 2u);
    EXPECT_EQ(Form->ActiveDiagram(), device);

    TMetaCollection* metas = Form->GetMetaCollection();
    // A device's diagram holds function blocks: entries 0 and 1.
    EXPECT_EQ(Inner->GetHead(), metas->GetHandle(0, 0));
    EXPECT_EQ(Inner->GetSFeet(), metas->GetHandle(1, 2));
    EXPECT_EQ(Device->GetBody(), metas->GetHandle(2, 1));
    EXPECT_EQ(Device->GetSHead(), metas->GetHandle(3, 0));
    EXPECT_NE(metas->GetHandle(0, 0), metas->GetHandle(2, 0));
    (void)project;
}

TEST_F(DiagramTreeTest, DeletingABlockClosesTheWindowsOfEverythingBelowIt) {
    TMDIChild* project = TMDIChild::OpenBlock(Project.get());
    TMDIChild::OpenBlock(Device);
    TMDIChild::OpenBlock(Inner);
    ASSERT_EQ(Shown(), (std::vector<TAlgoBlock*>{Project.get(), Device, Inner}));
    Device->SetSelected(true);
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
    Project->AddChild(nullptr, false);

    // No: nothing changes.
    User.Buttons = {mbNo};
    project->Reload(true);
    EXPECT_EQ(ChainCount(Project->GetItems()), 2);
    EXPECT_EQ(Shown().size(), 3u);

    User.Buttons = {mbYes};
    project->Reload(true);
    ASSERT_EQ(User.Shown.size(), 2u);
    EXPECT_NE(User.Shown[1].Text.find(Temp / "plant.m.ab"), std::string::npos);
    Settle();
    // The blocks below were read anew: the windows of the old ones closed.
    EXPECT_EQ(Shown(), (std::vector<TAlgoBlock*>{Project.get()}));
    EXPECT_EQ(project->GetBlock(), Project.get());
    ASSERT_EQ(ChainCount(Project->GetItems()), 1);
    TAlgoBlock* device = Project->GetItems();
    EXPECT_EQ(device->GetX(), 200);
    EXPECT_EQ(ChainCount(device->GetItems()), 2);

    TMDIChild::OpenBlock(device);
    WriteWholeFile(Temp / "plant.m.ab", "\x03WID");
    project->Reload(false);
    Settle();
    EXPECT_EQ(Project->GetItems(), device);
    EXPECT_EQ(Shown(), (std::vector<TAlgoBlock*>{Project.get(), device}));
}

}  // namespace

namespace {

// A line of three sections from source to the holder; the window brings
// its ends to the pins.
void Connect(TPars* source, TPars* holder, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    auto* line = new TLine(0);
    int32_t middle = (x0 + x1) / 20 * 10;
    line->GetSections()->SetPoints(x0, y0, middle, y0);
    line->AddSection(true)->SetPoints(middle, y0, middle, y1);
    line->AddSection(true)->SetPoints(middle, y1, x1, y1);
    line->SetType(source->GetType());
    holder->SetLine(line);
    line->SetOwner1(source);
}

// The sample device: a start signal through a logic block and a timer to a
// pump output, a set point through an adder to a heater output, a link
// numbered 1 and a text region.
class SampleDiagramTest : public TEditorTest {
  protected:
    void SetUp() override {
        Form = Start();
        ASSERT_TRUE(Form);
        FDeviceItem = MakeItem(
            "CAPTION = \"Boiler\"; FUNCTION = \"BOIL\"; LEVEL = DEVICE; UNDERLEVEL = PROJECT;\n"
            "CONTAINER = TRUE;\n"
            "PARAMETER = START{ IO = INPUT; TYPE = BOOL; }\n"
            "PARAMETER = SETP{ IO = INPUT; TYPE = FLOAT; }\n"
            "PARAMETER = PUMP{ IO = OUTPUT; TYPE = BOOL; }\n"
            "PARAMETER = HEAT{ IO = OUTPUT; TYPE = FLOAT; }\n");
        FAnd = MakeItem(
            "CAPTION = \"And\"; FUNCTION = \"AND\"; LEVEL = PROJECT; UNDERLEVEL = DEVICE;\n"
            "PARAMETER = A{ IO = INPUT; TYPE = BOOL; }\n"
            "PARAMETER = B{ IO = INPUT; TYPE = BOOL; }\n"
            "PARAMETER = Q{ IO = OUTPUT; TYPE = BOOL; }\n");
        FTimer = MakeItem(
            "CAPTION = \"Delay\"; FUNCTION = \"TON\"; LEVEL = PROJECT; UNDERLEVEL = DEVICE;\n"
            "PARAMETER = IN{ IO = INPUT; TYPE = BOOL; }\n"
            "PARAMETER = PT{ IO = INPUT; TYPE = TIME; }\n"
            "PARAMETER = Q{ IO = OUTPUT; TYPE = BOOL; }\n"
            "PARAMETER = ET{ IO = OUTPUT; TYPE = TIME; }\n");
        FAdder = MakeItem(
            "CAPTION = \"Adder\"; FUNCTION = \"ADD\"; LEVEL = PROJECT; UNDERLEVEL = DEVICE;\n"
            "PARAMETER = A{ IO = INPUT; TYPE = FLOAT; }\n"
            "PARAMETER = B{ IO = INPUT; TYPE = INT; }\n"
            "PARAMETER = Q{ IO = OUTPUT; TYPE = FLOAT; }\n");
        Device = std::make_unique<TAlgoBlock>(FDeviceItem.get(), nullptr, true);
        Device->SetLevel(blDevice);
        And = Device->AddChild(FAnd.get(), true);
        And->SetX(300), And->SetY(150);
        And->SetCaption("Start");
        Timer = Device->AddChild(FTimer.get(), true);
        Timer->SetX(600), Timer->SetY(150);
        Adder = Device->AddChild(FAdder.get(), true);
        Adder->SetX(400), Adder->SetY(420);
        for (TAlgoBlock* child : {And, Timer, Adder}) child->FitHeightToPins();
        auto in = [](TAlgoBlock* block, int32_t index) {
            return block->GetPinPosition(index, 0);
        };
        auto out = [](TAlgoBlock* block, int32_t index) {
            TUnitPoint at = block->GetPinPosition(index, 1);
            return TUnitPoint{at.X + 10, at.Y};
        };
        // The window anchors the ends at the frame.
        Connect(Par(Device.get(), "START"), Par(And, "A"), 100, 280, in(And, 0).X,
                in(And, 0).Y);
        Connect(Par(And, "Q"), Par(Timer, "IN"), out(And, 0).X, out(And, 0).Y,
                in(Timer, 0).X, in(Timer, 0).Y);
        Connect(Par(Timer, "Q"), Par(Device.get(), "PUMP"), out(Timer, 0).X,
                out(Timer, 0).Y, 1020, 280);
        Connect(Par(Device.get(), "SETP"), Par(Adder, "A"), 100, 530, in(Adder, 0).X,
                in(Adder, 0).Y);
        Connect(Par(Adder, "Q"), Par(Device.get(), "HEAT"), out(Adder, 0).X,
                out(Adder, 0).Y, 1020, 530);
        auto* from = new TLink();
        auto* to = new TLink();
        from->SetID(1), to->SetID(2);
        from->SetNumber(1), to->SetNumber(1);
        Par(Timer, "ET")->AddLink(from);
        Par(Adder, "B")->AddLink(to);
        from->Attach(Par(Timer, "ET"), to);
        to->Attach(Par(Adder, "B"), from);
        auto* region = new TRowComment;
        region->FontName = "DejaVu Sans";
        region->FontSize = 10;
        region->RegionLeft = 600;
        region->RegionTop = 620;
        region->Text = "Boiler control";
        Device->GetTextRegions().Add(region, &TRowComment::Free);
    }
    void TearDown() override {
        for (TMDIChild* window : Form->DiagramWindows()) window->CloseWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Device.reset();
        Form.reset();
    }
    // Smoothing may shift a channel a little and a glyph by a pixel; the
    // shortest line of the drawing has far more pixels than are allowed
    // astray.
    static constexpr int kColourStep = 40;
    static constexpr int64_t kStrayPixels = 20;
    static std::string GoldenPath() {
        return (SourceDir() / "tests/editor/windows/golden/device-diagram.png").string();
    }
    static QImage Golden() {
        return QImage(QString::fromStdString(GoldenPath())).convertToFormat(QImage::Format_RGB32);
    }
    // The whole page of the device's window.
    QImage Shot() {
        TMDIChild* window = Open();
        QImage shot = window->Snapshot().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shot.size(), QSize(1123, 794));
        return shot;
    }
    // The window of the device, the whole page in sight, drawn.
    TMDIChild* Open() {
        TMDIChild* window = TMDIChild::OpenBlock(Device.get());
        if (auto* frame = window->parentWidget()) frame->resize(1200, 900);
        window->Repaint();
        EXPECT_TRUE(Settled(*window));
        return window;
    }

    std::unique_ptr<TTestMainForm> Form;
    std::unique_ptr<TLibFunction> FDeviceItem, FAnd, FTimer, FAdder;
    std::unique_ptr<TAlgoBlock> Device;
    TAlgoBlock *And = nullptr, *Timer = nullptr, *Adder = nullptr;
};

TEST_F(SampleDiagramTest, TheDeviceDiagramLooksAsReviewed) {
    const QImage shot = Shot();
    if (RebaseRequested()) {
        ASSERT_TRUE(shot.save(QString::fromStdString(GoldenPath()), "PNG"));
    }
    const QImage expected = Golden();
    ASSERT_EQ(expected.size(), shot.size());
    EXPECT_LE(CountUnmatched(shot, expected, kColourStep), kStrayPixels);
}

// The comparison above sees a connection that is not drawn.
TEST_F(SampleDiagramTest, TheComparisonSeesAMissingLine) {
    ASSERT_NE(Par(Timer, "IN")->GetLine(), nullptr);
    Par(Timer, "IN")->FreeLine();
    const QImage expected = Golden();
    ASSERT_EQ(expected.size(), QSize(1123, 794));
    EXPECT_GT(CountUnmatched(Shot(), expected, kColourStep), kStrayPixels);
}

TEST_F(SampleDiagramTest, LinesKeepTheirTypesExactColours) {
    TMDIChild* window = Open();
    QImage bitmap = window->Image->GetBitmap();
    TExtImage& surface = window->GetSurface();
    // Midway along the horizontal run of each line, away from pins and
    // corners.
    struct TRow {
        TPars* Holder;
        QColor Colour;
    } rows[] = {{Par(Timer, "IN"), QColor(0, 128, 0)},
                {Par(Adder, "A"), QColor(0, 0, 255)}};
    for (const TRow& row : rows) {
        TLine* line = row.Holder->GetLine();
        ASSERT_NE(line, nullptr);
        TLineSection* last = line->GetSections();
        while (last->GetNext()) last = last->GetNext();
        int32_t x = surface.ToScreen((last->GetX0() + last->GetX1()) / 2);
        int32_t y = surface.ToScreen(last->GetY1());
        EXPECT_EQ(bitmap.pixelColor(x, y), row.Colour) << x << "," << y;
    }
}

// Pin captions are black where the window shows them, over the block's
// picture: its fill does not pale them and its edge does not cross them.
TEST_F(SampleDiagramTest, PinCaptionsShowBlackOverTheBlockPictures) {
    TMDIChild* window = Open();
    const QImage shown = window->Image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    TExtImage& surface = window->GetSurface();
    for (TAlgoBlock* block : {And, Timer, Adder}) {
        for (int side : {0, 1}) {
            SCOPED_TRACE(block->GetCaption() + (side ? " output" : " input"));
            const TUnitRect box = block->GetPinCaptionBox(0, side);
            int darkest = 255;
            for (int32_t y = surface.ToScreen(box.Top); y <= surface.ToScreen(box.Bottom); ++y)
                for (int32_t x = surface.ToScreen(box.Left); x <= surface.ToScreen(box.Right); ++x) {
                    const QColor pixel = shown.pixelColor(x, y);
                    darkest = std::min(darkest, std::max({pixel.red(), pixel.green(), pixel.blue()}));
                }
            EXPECT_LE(darkest, 40);
        }
    }
}

}  // namespace

namespace {

// A picture hands its events on with the point in its parent's pixels; an
// event nobody listens to goes no further.
TEST(EventImageTest, EventsArriveInTheParentsPixels) {
    QWidget parent;
    parent.resize(300, 200);
    auto* picture = new TEventImage(&parent);
    picture->setGeometry(100, 60, 40, 30);
    std::vector<std::string> seen;
    auto record = [&](const char* what, int x, int y) {
        seen.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    picture->OnMsDown = [&](TEventImage& sender, Qt::MouseButton button, Qt::KeyboardModifiers,
                            bool doubleClick, int x, int y) {
        EXPECT_EQ(&sender, picture);
        EXPECT_EQ(button, Qt::LeftButton);
        record(doubleClick ? "double" : "down", x, y);
    };
    picture->OnMsUp = [&](TEventImage&, Qt::MouseButton, Qt::KeyboardModifiers, bool, int x,
                          int y) { record("up", x, y); };
    picture->OnDrOver = [&](TEventImage&, QObject* source, int x, int y, TDragState state,
                            bool& accept) {
        EXPECT_EQ(source, &parent);
        EXPECT_EQ(state, TDragState::Move);
        accept = true;
        record("over", x, y);
    };
    parent.show();
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(5, 3));
    QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(7, 4));
    QTest::mouseDClick(picture, Qt::LeftButton, {}, QPoint(1, 1));
    bool accept = false;
    picture->DragOver(&parent, 10, 20, TDragState::Move, accept);
    EXPECT_TRUE(accept);
    EXPECT_EQ(seen, (std::vector<std::string>{"down 105,63", "up 107,64", "double 101,61",
                                              "over 110,80"}));

    // Without listeners: nothing reaches the parent, a drag is refused.
    TEventImage silent(&parent);
    silent.setGeometry(0, 0, 20, 20);
    silent.show();
    QTest::mousePress(&silent, Qt::LeftButton, {}, QPoint(5, 5));
    accept = true;
    silent.DragOver(&parent, 1, 1, TDragState::Enter, accept);
    EXPECT_FALSE(accept);
    silent.DragDrop(&parent, 1, 1);
}

// A wheel scrolls the page when it does not fit, and is taken either way.
TEST(DiagramWindowTest, TheWheelScrollsOnlyAPageThatDoesNotFit) {
    TAlgoBlock block(nullptr, nullptr, false);
    TMDIChild window;
    window.resize(600, 400);
    window.SetBlock(&block);
    window.show();
    QScrollBar* vertical = window.GetScrollArea()->verticalScrollBar();
    QWheelEvent down(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &down);
    EXPECT_TRUE(down.isAccepted());
    EXPECT_EQ(vertical->value(), 120);
    EXPECT_EQ(window.GetSurface().GetControlTop(), -120);

    window.SetWorkspaceSizeMm(100, 50);
    window.Zoom(1.0f);
    QWheelEvent again(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &again);
    EXPECT_TRUE(again.isAccepted());
    EXPECT_EQ(vertical->value(), 0);
    EXPECT_EQ(window.GetScrollArea()->horizontalScrollBar()->value(), 0);
}

}  // namespace

namespace {

std::string RecordBytes(const TRowComment& record) {
    TBlockWriter out;
    record.WriteRecord(out);
    return out.GetBytes();
}

// Showing, zooming and closing a diagram writes nothing into its regions;
// the picture follows the zoom.
TEST(TextRegionTest, ARegionComesOutOfAWindowAsItWentIn) {
    TAlgoBlock block(nullptr, nullptr, false);
    auto* record = new TRowComment;
    record->FontName = "DejaVu Sans";
    record->FontBold = true;
    record->FontSize = 12;
    record->FontColour = int32_t(0xFF000008u);  // a system colour, kept as stored
    record->RegionLeft = 70;
    record->RegionTop = 130;
    record->Text = "Feed\npump";
    block.GetTextRegions().Add(record, &TRowComment::Free);
    std::string before = RecordBytes(*record);
    {
        TMDIChild window;
        window.SetBlock(&block);
        window.show();
        ASSERT_EQ(window.GetTextRegions().Views().size(), 1u);
        TTextRegionView& view = *window.GetTextRegions().Views()[0];
        EXPECT_EQ(view.GetPicture()->pos(), QPoint(70, 130));
        QSize full = view.GetBitmap().size();
        window.Zoom(0.5f);
        EXPECT_EQ(view.GetPicture()->pos(), QPoint(35, 65));
        EXPECT_LT(view.GetBitmap().height(), full.height());
        EXPECT_TRUE(window.GetTextRegions().IsTextRegionImage(view.GetPicture()));
        EXPECT_FALSE(window.GetTextRegions().IsTextRegionImage(window.Image));
        window.Zoom(3.0f);
        EXPECT_EQ(view.GetPicture()->pos(), QPoint(105, 195));
        window.close();
    }
    EXPECT_EQ(RecordBytes(*record), before);
}

// A new region is stored where it was asked for at once, and its text as it
// is typed, so a save while it is still being typed keeps both.
TEST(TextRegionTest, ANewRegionIsStoredAtItsPlaceBeforeTypingEnds) {
    TAlgoBlock block(nullptr, nullptr, false);
    TMDIChild window;
    window.SetBlock(&block);
    window.show();
    window.Zoom(1.5f);
    window.RightPress(150, 90);
    window.AddComment->trigger();
    ASSERT_EQ(block.GetTextRegions().GetCount(), 1);
    auto* record = block.GetTextRegions().ItemAs<TRowComment>(0);
    EXPECT_EQ(record->RegionLeft, 100);
    EXPECT_EQ(record->RegionTop, 60);
    EXPECT_EQ(record->FontSize, 8);
    TTextRegionView& view = *window.GetTextRegions().Views()[0];
    EXPECT_TRUE(view.IsEditing());
    view.GetEditor()->setPlainText("Drain");
    EXPECT_EQ(record->Text, "Drain");
    view.Render(true);
    EXPECT_FALSE(view.IsEditing());
    EXPECT_EQ(record->Text, "Drain");
    EXPECT_EQ(record->RegionLeft, 100);
    EXPECT_EQ(view.GetPicture()->pos(), QPoint(150, 90));

    window.GetTextRegions().Delete(&view);
    EXPECT_EQ(block.GetTextRegions().GetCount(), 0);
    EXPECT_TRUE(window.GetTextRegions().Views().empty());
}

// The memo's menu picks a font and deletes the selected text; a menu or the
// font dialog over the memo does not end the typing, leaving it does and
// stores the font. The picture's menu deletes the whole region.
TEST(TextRegionTest, TheMenusSetTheFontAndDeleteTextOrTheRegion) {
    TScriptedUser user;
    TAlgoBlock block(nullptr, nullptr, false);
    auto* record = new TRowComment;
    record->FontName = "DejaVu Sans";
    record->FontSize = 10;
    record->FontColour = int32_t(0xFF000008u);
    record->RegionLeft = 40;
    record->RegionTop = 50;
    record->Text = "Feed pump";
    block.GetTextRegions().Add(record, &TRowComment::Free);
    TMDIChild window;
    window.SetBlock(&block);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TTextRegionView& view = *window.GetTextRegions().Views()[0];
    TEventImage* picture = view.GetPicture();
    QPlainTextEdit* memo = view.GetEditor();

    QTest::mouseDClick(picture, Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(view.IsEditing());
    ASSERT_TRUE(memo->hasFocus());
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(5);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    user.MenuPicks = {2};
    QContextMenuEvent onMemo(QContextMenuEvent::Mouse, QPoint(3, 3), memo->viewport()->mapToGlobal(QPoint(3, 3)));
    QCoreApplication::sendEvent(memo->viewport(), &onMemo);
    ASSERT_EQ(user.Menus.size(), 1u);
    EXPECT_EQ(user.Menus[0], (std::vector<std::string>{"Font...", "-", "Delete"}));
    EXPECT_EQ(memo->toPlainText(), "Feed ");

    // Cancelled, then chosen: the dialog starts from the region's font.
    user.MenuPicks = {0, 0};
    QCoreApplication::sendEvent(memo->viewport(), &onMemo);
    ASSERT_EQ(user.FontPresets.size(), 1u);
    EXPECT_EQ(memo->font().family(), "DejaVu Sans");
    TFontChoice serif{"DejaVu Serif", 14, false, true, false, true, 0x0000FF};
    user.Fonts = {serif};
    QCoreApplication::sendEvent(memo->viewport(), &onMemo);
    ASSERT_EQ(user.FontPresets.size(), 2u);
    const TFontChoice& preset = user.FontPresets[1];
    EXPECT_EQ(preset.Name, "DejaVu Sans");
    EXPECT_EQ(preset.Size, 10);
    EXPECT_EQ(uint32_t(preset.Colour), 0xFF000008u);
    EXPECT_EQ(memo->font().family(), "DejaVu Serif");
    EXPECT_TRUE(memo->font().italic());
    EXPECT_EQ(record->FontName, "DejaVu Sans");

    QFocusEvent overMemo(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(memo, &overMemo);
    EXPECT_TRUE(view.IsEditing());
    // A click on the diagram takes the focus from the memo.
    QTest::mouseClick(window.Image, Qt::LeftButton, {}, QPoint(600, 400));
    EXPECT_FALSE(view.IsEditing());
    EXPECT_EQ(record->Text, "Feed ");
    EXPECT_EQ(record->FontName, "DejaVu Serif");
    EXPECT_EQ(record->FontSize, 14);
    EXPECT_TRUE(record->FontItalic);
    EXPECT_TRUE(record->FontUnderline);
    EXPECT_FALSE(record->FontBold);
    EXPECT_EQ(record->FontColour, 0x0000FF);
    EXPECT_EQ(record->RegionLeft, 40);

    // A right click on the picture: its own menu, not the diagram's.
    user.MenuPicks = {-1, 0};
    QContextMenuEvent onPicture(QContextMenuEvent::Mouse, QPoint(4, 4), picture->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(picture, &onPicture);
    ASSERT_EQ(user.Menus.size(), 4u);
    EXPECT_EQ(user.Menus[3], std::vector<std::string>{"Delete"});
    EXPECT_EQ(block.GetTextRegions().GetCount(), 1);
    QCoreApplication::sendEvent(picture, &onPicture);
    EXPECT_EQ(block.GetTextRegions().GetCount(), 0);
    EXPECT_TRUE(window.GetTextRegions().Views().empty());
    QTest::qWait(1);
}

// A full region (255 characters on one line) that reaches past the page's
// right edge shows every character as far as the window reaches, at every
// zoom: its picture is as wide as its text, and nothing cuts it at the page.
TEST(TextRegionTest, AFullRegionShowsAllItsTextPastThePagesEdge) {
    TAlgoBlock block(nullptr, nullptr, false);
    auto* record = new TRowComment;
    record->FontName = "DejaVu Sans";
    record->FontSize = 8;
    record->RegionLeft = 40;
    record->RegionTop = 60;
    for (int i = 0; i < 255; ++i) record->Text += char('0' + i % 10);
    block.GetTextRegions().Add(record, &TRowComment::Free);
    TMDIChild window;
    window.SetBlock(&block);
    window.resize(2600, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget* view = window.GetScrollArea()->viewport();
    for (float zoom : {1.0f, 0.5f}) {
        SCOPED_TRACE(zoom);
        window.Zoom(zoom);
        QCoreApplication::processEvents();
        ASSERT_EQ(window.GetTextRegions().Views().size(), 1u);
        const TTextRegionView& region = *window.GetTextRegions().Views()[0];
        const QImage& text = region.GetBitmap();
        ASSERT_FALSE(text.isNull());
        // The line is wider than the page from the region's place on.
        const QRect place(view->mapFromGlobal(region.GetPicture()->mapToGlobal(QPoint(0, 0))),
                          text.size());
        ASSERT_GT(place.right(), window.Image->geometry().right());
        ASSERT_TRUE(view->rect().contains(place));
        // What the window shows there is the whole picture, its last
        // characters beyond the page included.
        const QImage shown = view->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(CountDifferent(shown, text.convertToFormat(QImage::Format_RGB32), 40), 0);
        window.Zoom(1.0f / zoom);
    }
}

// A region left empty shows the placeholder and keeps it as its text; the
// memo takes no more than a record holds; a stored system colour draws in
// the palette's colour of its role and is stored back unchanged.
TEST(TextRegionTest, EmptyLongAndSystemColouredRegions) {
    TAlgoBlock block(nullptr, nullptr, false);
    TMDIChild window;
    window.SetBlock(&block);
    window.show();
    window.RightPress(40, 40);
    window.AddComment->trigger();
    TTextRegionView& empty = *window.GetTextRegions().Views()[0];
    empty.Render(true);
    auto* record = block.GetTextRegions().ItemAs<TRowComment>(0);
    EXPECT_EQ(record->Text, "--Text Region--");
    EXPECT_EQ(empty.GetEditor()->toPlainText(), QString("--Text Region--"));

    empty.BeginEdit();
    empty.GetEditor()->setPlainText(QString(300, QLatin1Char('x')));
    EXPECT_EQ(empty.GetEditor()->toPlainText().size(), 255);
    empty.Render(true);
    EXPECT_EQ(record->Text, std::string(255, 'x'));

    auto* coloured = new TRowComment;
    coloured->FontName = "DejaVu Sans";
    coloured->FontBold = true;
    coloured->FontSize = 40;
    coloured->FontColour = int32_t(0xFF00000Du);  // the highlight colour
    coloured->RegionTop = 200;
    coloured->Text = "Mmm";
    block.GetTextRegions().Add(coloured, &TRowComment::Free);
    std::string before = RecordBytes(*coloured);
    window.GetTextRegions().Create(block, 100);
    ASSERT_EQ(window.GetTextRegions().Views().size(), 2u);
    QImage shown = window.GetTextRegions().Views()[1]->GetBitmap().convertToFormat(
        QImage::Format_RGB32);
    QRgb wanted = QGuiApplication::palette().color(QPalette::Highlight).rgb();
    int64_t exact = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) exact += (shown.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF);
    EXPECT_GT(exact, 50);
    window.close();
    EXPECT_EQ(RecordBytes(*coloured), before);
}

}  // namespace

namespace {

// A press on a block's picture reaches the gestures as a press on the paint
// box at the same place, in a scrolled window too.
TEST_F(SampleDiagramTest, APressOnABlockPictureSelectsTheBlock) {
    TMDIChild* window = Open();
    auto pressOn = [&](TAlgoBlock* block, Qt::KeyboardModifiers shift) {
        TEventImage* body = window->PictureOf(block->GetBodySlot());
        ASSERT_NE(body, nullptr);
        ASSERT_TRUE(body->isVisible());
        QTest::mousePress(body, Qt::LeftButton, shift, QPoint(5, 3));
        QTest::mouseRelease(body, Qt::LeftButton, shift, QPoint(5, 3));
    };
    pressOn(And, {});
    EXPECT_TRUE(And->IsSelected());
    pressOn(Timer, Qt::ShiftModifier);
    EXPECT_TRUE(And->IsSelected());
    EXPECT_TRUE(Timer->IsSelected());

    // Scrolled: the pictures move with the paint box, and a press still
    // lands on its block.
    window->parentWidget()->resize(400, 300);
    window->GetScrollArea()->verticalScrollBar()->setValue(200);
    window->Repaint();
    ASSERT_TRUE(WaitFor([&] { return !window->IsTimer1Armed(); }));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    pressOn(Adder, {});
    EXPECT_TRUE(Adder->IsSelected());
    EXPECT_FALSE(And->IsSelected());
}

}  // namespace
