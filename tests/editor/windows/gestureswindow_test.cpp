// The gestures through the real windows: the main window, a diagram window
// of a sample project, and the mouse as QTest drives it.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "drawing/line.h"
#include "editor/windows/childgestures.h"
#include "editor/windows/childwin.h"
#include "editor/windows/dragcontroller.h"
#include "editor/windows/eventimage.h"
#include "editor/windows/qtuserask.h"
#include "editor/windows/qttext.h"
#include "editor/windows/textregionview.h"
#include "model/algoblock.h"
#include "model/libfunction.h"
#include "model/pars.h"
#include "model/rowcomment.h"
#include "tests/editor/windows/editorfixture.h"

namespace fs = std::filesystem;

namespace {

class GesturesWindow : public TEditorTest {
  protected:
    // Opens the diagram of block in the main window's workspace.
    TMDIChild* Open(TAlgoBlock* block) {
        TMDIChild opener;
        TMDIChild* window = opener.OpenBlock(block);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) sub->showMaximized();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }
    // The window's whole page once its deferred redraw has run: the
    // drawing with the pictures over it.
    static QImage Page(TMDIChild& window) {
        EXPECT_TRUE(Settled(window));
        return window.Image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // A new region in window, opened by its menu at (40, 40), with text
    // typed into its memo.
    static TTextRegionView* TypeIntoNewRegion(TMDIChild& window, const char* text) {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        window.RightPress(40, 40);
        window.AddComment->trigger();
        TTextRegionView* view = window.GetTextRegions().Views().back().get();
        EXPECT_TRUE(view->GetEditor()->hasFocus());
        QTest::keyClicks(view->GetEditor(), text);
        return view;
    }
    // The project file loaded again: the device of that PID in it and the
    // device's last text region; nullptr when either is missing.
    struct TReopened {
        TReopened(const std::string& file, int32_t devicePID) {
            Device = Project.LoadFromFile(file) ? Project.FindChildByPID(devicePID) : nullptr;
            if (!Device || Device->GetTextRegions().GetCount() == 0) return;
            const TPtrList& records = Device->GetTextRegions();
            LastRegion = records.ItemAs<TRowComment>(records.GetCount() - 1);
        }
        TAlgoBlock Project{nullptr, nullptr, false};
        TAlgoBlock* Device = nullptr;
        const TRowComment* LastRegion = nullptr;
    };
    // Closes the window and waits until it is gone.
    static void Close(TMDIChild* window) {
        QPointer<TMDIChild> gone(window);
        window->CloseWindow();
        EXPECT_TRUE(WaitFor([&] { return gone.isNull(); }));
    }
    // Makes device a device diagram of two blocks side by side, each with
    // a FLOAT input and output.
    void AddTwoMixers(TAlgoBlock& device, TAlgoBlock* (&blocks)[2]) {
        FMixer = std::make_unique<TLibFunction>();
        ASSERT_TRUE(FMixer->LoadFromText("CAPTION = \"Mix\"; FUNCTION = \"MIX\"; UNDERLEVEL = DEVICE;\n"
                                         "PARAMETER = I{ IO = INPUT; TYPE = FLOAT; }\n"
                                         "PARAMETER = O{ IO = OUTPUT; TYPE = FLOAT; }\n"));
        device.SetLevel(blDevice);
        for (int k = 0; k < 2; ++k) {
            blocks[k] = device.AddChild(FMixer.get(), true);
            blocks[k]->SetX(200 + 300 * k);
            blocks[k]->SetY(200);
            blocks[k]->FitHeightToPins();
        }
    }
    std::unique_ptr<TLibFunction> FMixer;

    // Presses at from, moves in steps and releases at to, as a hand would.
    static void DragMouse(TMDIChild& window, QPoint from, QPoint to) {
        auto [pressed, at] = ControlUnder(window, from);
        QTest::mousePress(pressed, Qt::LeftButton, {}, at);
        for (int step = 1; step <= 4; ++step) {
            QPoint through = from + (to - from) * step / 4;
            QTest::mouseMove(pressed, pressed->mapFrom(window.Image, through));
        }
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, pressed->mapFrom(window.Image, to));
    }
};

// The first child whose input is fed by a line from another child.
TAlgoBlock* FedChild(TAlgoBlock& diagram) {
    for (TAlgoBlock* child = diagram.GetItems(); child; child = ChainNext(child))
        for (TPars* par = child->GetPars(); par; par = ChainNext(par))
            if (par->IsVisibleAs(ioInput) && par->GetLine() && par->GetLine()->GetOwner1() &&
                par->GetLine()->GetOwner1()->GetOwner() != child)
                return child;
    return nullptr;
}

int32_t Children(const TAlgoBlock& block) {
    int32_t count = 0;
    for (TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child)) ++count;
    return count;
}

// Each visible input line of block ends at its pin.
void ExpectLinesAtPins(const TAlgoBlock& block) {
    int32_t index = 0;
    int32_t lines = 0;
    for (TPars* par = FindVisiblePar(block.GetPars(), ioInput); par;
         par = FindVisiblePar(ChainNext(par), ioInput), ++index) {
        if (!par->GetLine()) continue;
        ++lines;
        TUnitPoint pin = block.GetPinPosition(index, 0);
        EXPECT_EQ(par->GetLine()->GetX1(), pin.X) << par->GetParameterName();
        EXPECT_EQ(par->GetLine()->GetY1(), pin.Y) << par->GetParameterName();
    }
    EXPECT_GT(lines, 0);
}

TEST_F(GesturesWindow, ABlockDraggedInTheSampleStaysWhereItWasDroppedAfterReopening) {
    std::string projectFile = CopySample(Temp.Path());
    auto main = Start();
    TUnitPoint dropped;
    int32_t movedPID = -1;
    {
        TAlgoBlock project(nullptr, nullptr, false);
        ASSERT_TRUE(project.LoadFromFile(projectFile));
        TAlgoBlock* device = project.GetItems();
        while (device && !FedChild(*device)) device = ChainNext(device);
        ASSERT_NE(device, nullptr);
        TMDIChild* window = Open(device);
        TAlgoBlock* moved = FedChild(*device);
        movedPID = moved->GetPID();
        // A free place in the visible part of the page, on the grid.
        QRect visible(window->Image->mapFrom(window->GetScrollArea()->viewport(), QPoint(0, 0)),
                      window->GetScrollArea()->viewport()->size());
        bool found = false;
        // Below the first row of blocks.
        for (int32_t y = 300; y < 600 && !found; y += 50)
            for (int32_t x = 200; x < 900 && !found; x += 50) {
                bool free = true;
                for (TAlgoBlock* child = device->GetItems(); child; child = ChainNext(child))
                    if (child != moved && child->OverlapsDropArea(x, y) &&
                        std::abs(child->GetY() - y) < 150)
                        free = false;
                QPoint pixel = PagePixel(*window, {x, y});
                if (free && visible.contains(pixel) && std::abs(x - moved->GetX()) > 60) {
                    dropped = {x, y};
                    found = true;
                }
            }
        ASSERT_TRUE(found);
        DragMouse(*window, PagePixel(*window, {moved->GetX(), moved->GetY()}), PagePixel(*window, dropped));
        EXPECT_EQ(moved->GetX(), dropped.X);
        EXPECT_EQ(moved->GetY(), dropped.Y);
        EXPECT_FALSE(TDragController::Instance().IsArmed());
        ExpectLinesAtPins(*moved);
        // Nothing is left where the block stood, and its lines are drawn
        // where they now run, as a window opened afresh draws them.
        QImage dragged = Page(*window);
        Close(window);
        window = Open(device);
        EXPECT_TRUE(SamePicture(dragged, Page(*window), "dragged-block"));
        ASSERT_TRUE(device->SaveToFile(device->GetFileName()));
        window->close();
        QTest::qWait(1);
    }
    TAlgoBlock reopened(nullptr, nullptr, false);
    ASSERT_TRUE(reopened.LoadFromFile(projectFile));
    TAlgoBlock* device = reopened.GetItems();
    while (device && !FedChild(*device)) device = ChainNext(device);
    ASSERT_NE(device, nullptr);
    TAlgoBlock* moved = device->FindChildByPID(movedPID);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetX(), dropped.X);
    EXPECT_EQ(moved->GetY(), dropped.Y);
    device->UpdateAllLines();
    ExpectLinesAtPins(*moved);
}

TEST_F(GesturesWindow, ALibraryItemDroppedOnATextRegionOfAScrolledWindowLandsUnderTheMouse) {
    auto main = Start();
    auto item = std::make_unique<TLibFunction>();
    ASSERT_TRUE(item->LoadFromText("CAPTION = \"Adder\"; FUNCTION = \"ADD\"; UNDERLEVEL = DEVICE;\n"
                                   "PARAMETER = A{ IO = INPUT; TYPE = FLOAT; }\n"));
    QTreeWidget tree;
    auto* node = new QTreeWidgetItem(&tree, QStringList("Adder"));
    tree.setGeometry(1200, 0, 200, 200);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    TWindowGestures::WatchLibraryTree(&tree, [&](const QTreeWidgetItem* at) {
        return at == node ? item.get() : nullptr;
    });

    TAlgoBlock device(nullptr, nullptr, false);
    device.SetLevel(blDevice);
    TMDIChild* window = Open(&device);
    window->Zoom(2.0f);
    window->GetScrollArea()->horizontalScrollBar()->setValue(300);
    window->GetScrollArea()->verticalScrollBar()->setValue(200);
    QTest::qWait(1);
    // The region in the middle of what the scrolled window shows.
    QRect visible(window->Image->mapFrom(window->GetScrollArea()->viewport(), QPoint(0, 0)),
                  window->GetScrollArea()->viewport()->size());
    ASSERT_GT(visible.left(), 0);
    TUnitPoint middle = window->GetSurface().ToModel(visible.center().x(), visible.center().y());
    TTextRegionView* region = window->GetTextRegions().Add(device, middle.X, middle.Y, window->GetScale());
    ASSERT_NE(region, nullptr);
    region->Render(true);
    region->Place();
    TEventImage* picture = region->GetPicture();
    ASSERT_TRUE(picture->isVisible());
    QPoint onRegion = window->Image->mapFromGlobal(picture->mapToGlobal(QPoint(3, 2)));

    QRect itemRect = tree.visualItemRect(node);
    tree.setCurrentItem(node);
    QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, itemRect.center());
    ASSERT_TRUE(TDragController::Instance().IsArmed());
    QTest::mouseMove(tree.viewport(), itemRect.center() + QPoint(8, 0));
    QPoint target = tree.viewport()->mapFromGlobal(window->Image->mapToGlobal(onRegion));
    QTest::mouseMove(tree.viewport(), target);
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, target);

    ASSERT_NE(device.GetItems(), nullptr);
    TUnitPoint expected = window->GetSurface().ToModel(onRegion.x(), onRegion.y());
    EXPECT_EQ(device.GetItems()->GetX(), RoundToMultiple(expected.X, 10));
    EXPECT_EQ(device.GetItems()->GetY(), RoundToMultiple(expected.Y, 10));
    window->close();
    QTest::qWait(1);
}

// A text region dragged with the mouse lands where it is dropped, by as
// many drawing units as the mouse moved pixels at the window's zoom.
TEST_F(GesturesWindow, ATextRegionDraggedWithTheMouseMovesByWhatTheMouseMoved) {
    auto main = Start();
    for (float zoom : {1.0f, 2.0f}) {
        TAlgoBlock device(nullptr, nullptr, false);
        device.SetLevel(blDevice);
        TMDIChild* window = Open(&device);
        window->Zoom(zoom);
        QTest::qWait(1);
        TTextRegionView* region = window->GetTextRegions().Add(device, 200, 150, window->GetScale());
        ASSERT_NE(region, nullptr);
        region->Render(true);
        region->Place();
        TEventImage* picture = region->GetPicture();
        ASSERT_TRUE(picture->isVisible());
        int32_t left = region->Comment().GetLeft(), top = region->Comment().GetTop();

        QPoint press(3, 2), moved(60, 40);
        QTest::mousePress(picture, Qt::LeftButton, {}, press);
        ASSERT_TRUE(TDragController::Instance().IsArmed());
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(picture, press + moved * step / 4);
        QTest::mouseRelease(picture, Qt::LeftButton, {}, press + moved);
        EXPECT_FALSE(TDragController::Instance().IsArmed());
        EXPECT_EQ(region->Comment().GetLeft(), left + 60 * 100 / window->GetScale()) << zoom;
        EXPECT_EQ(region->Comment().GetTop(), top + 40 * 100 / window->GetScale()) << zoom;
        // The record the block stores takes the new place too.
        ASSERT_NE(region->Comment().GetRecord(), nullptr);
        EXPECT_EQ(region->Comment().GetRecord()->RegionLeft, region->Comment().GetLeft());
        EXPECT_EQ(region->Comment().GetRecord()->RegionTop, region->Comment().GetTop());
        Close(window);
    }
}

// The link gestures as the user meets them: the link menu is one menu whose
// links open their own items, and while a link is being made the hand shows
// over the whole diagram until the link is made.
TEST_F(GesturesWindow, LinkMenuAndHandOverTheDiagram) {
    auto main = Start();
    TAlgoBlock device(nullptr, nullptr, false);
    TAlgoBlock* blocks[2] = {};
    ASSERT_NO_FATAL_FAILURE(AddTwoMixers(device, blocks));
    for (int k = 0; k < 2; ++k) blocks[k]->GetPars()->SetComment(k ? "B.I" : "A.I");
    TMDIChild* window = Open(&device);
    auto pin = [&](TAlgoBlock* block, int32_t side) {
        TUnitPoint at = block->GetPinPosition(0, side);
        return PagePixel(*window, {at.X + 5, at.Y});
    };
    auto press = [&](QPoint at, Qt::MouseButton button) {
        auto [control, there] = ControlUnder(*window, at);
        QTest::mousePress(control, button, {}, there);
        QTest::mouseRelease(control, button, {}, there);
    };
    auto overrideShape = [] {
        QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor ? cursor->shape() : Qt::BitmapCursor;
    };

    User.MenuPicks = {0};  // Link
    press(pin(blocks[0], 1), Qt::RightButton);
    ASSERT_EQ(User.SubMenus.size(), 1u);
    EXPECT_EQ(User.SubMenus[0].size(), 1u);
    // Over the empty page, a block and its pin alike.
    for (QPoint at : {QPoint(20, 20), pin(blocks[1], 0), PagePixel(*window, {200, 200})}) {
        auto [control, there] = ControlUnder(*window, at);
        QTest::mouseMove(control, there);
        EXPECT_EQ(overrideShape(), Qt::PointingHandCursor) << at.x() << "," << at.y();
    }
    press(pin(blocks[1], 0), Qt::LeftButton);
    TPars* output = ChainNext(blocks[0]->GetPars());
    ASSERT_EQ(output->GetLinks().GetCount(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The link's own items open beside it in the same menu: Delete.
    User.MenuPicks = {1, 2};
    press(pin(blocks[0], 1), Qt::RightButton);
    ASSERT_EQ(User.SubMenus.size(), 2u);
    const std::vector<TMenuItem>& menu = User.SubMenus[1];
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[1].Caption, "B.I");
    EXPECT_EQ(menu[1].SubItems, (std::vector<std::string>{"Go To", "Number", "Delete"}));
    EXPECT_EQ(output->GetLinks().GetCount(), 0);
    EXPECT_EQ(blocks[1]->GetPars()->GetLinks().GetCount(), 0);

    // A link mode ended by a right press gives the cursor back too.
    User.MenuPicks = {0};
    press(pin(blocks[0], 1), Qt::RightButton);
    EXPECT_EQ(overrideShape(), Qt::PointingHandCursor);
    press(QPoint(20, 20), Qt::RightButton);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Close(window);
}

// The right button as each platform delivers it: X11 sends the context menu
// event after the press, the others after the release. Either way a block
// gets its own menu at the release, empty space the diagram's menu, and an
// output pin, whose press shows its link menu, no second menu.
TEST_F(GesturesWindow, TheRightButtonShowsOneMenuForWhatIsUnderItInEitherEventOrder) {
    auto main = Start();
    TAlgoBlock device(nullptr, nullptr, false);
    TAlgoBlock* blocks[2] = {};
    ASSERT_NO_FATAL_FAILURE(AddTwoMixers(device, blocks));
    TMDIChild* window = Open(&device);
    ASSERT_TRUE(Settled(*window));
    TUnitRect box = blocks[1]->GetOutline();
    TUnitPoint pin = blocks[0]->GetPinPosition(0, 1);

    enum TOrder { PressMenuRelease, PressReleaseMenu };
    const struct {
        const char* Name;
        QPoint At;
        TAlgoBlock* Popup;       // the block whose menu shows, or none
        const char* OnlyItem;    // an item of the one menu shown
        const char* Absent;      // an item it must not have
    } rows[] = {
        {"block", PagePixel(*window, {(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2}),
         blocks[1], "Properties...", "Insert Text Region"},
        {"empty space", QPoint(20, 20), nullptr, "Insert Text Region", "Properties..."},
        {"output pin", PagePixel(*window, {pin.X + 5, pin.Y}), nullptr, "Link", "Insert Text Region"},
    };
    for (TOrder order : {PressMenuRelease, PressReleaseMenu})
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.Name) +
                         (order == PressMenuRelease ? ", menu event after the press"
                                                    : ", menu event after the release"));
            User.Menus.clear();
            User.SubMenus.clear();
            window->SetPopupBlock(nullptr);
            auto [control, there] = ControlUnder(*window, row.At);
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, there, control->mapToGlobal(there));
            QTest::mousePress(control, Qt::RightButton, {}, there);
            if (order == PressMenuRelease) QApplication::sendEvent(control, &menuEvent);
            QTest::mouseRelease(control, Qt::RightButton, {}, there);
            if (order == PressReleaseMenu) QApplication::sendEvent(control, &menuEvent);
            ASSERT_EQ(User.Menus.size(), 1u) << "menus shown: " << User.Menus.size();
            const std::vector<std::string>& menu = User.Menus[0];
            EXPECT_NE(std::find(menu.begin(), menu.end(), row.OnlyItem), menu.end()) << row.OnlyItem;
            EXPECT_EQ(std::find(menu.begin(), menu.end(), row.Absent), menu.end()) << row.Absent;
            if (row.Popup) {
                EXPECT_EQ(window->GetPopupBlock(), row.Popup);
                EXPECT_TRUE(row.Popup->IsSelected());
            }
            // The automatic menu is back before the next click.
            QTest::qWait(150);
        }
    Close(window);
}

// Items that do not apply show greyed and pick nothing: a function block's
// Open, I/O Connections..., Copy and Cut, and Paste while the clipboard holds
// nothing for the diagram. A device stored in a folder of its own offers them
// all, and after its Copy the project's diagram offers Paste. On the screen
// the real menu holds the greyed items, and a click on one does nothing.
TEST_F(GesturesWindow, MenuItemsThatDoNotApplyShowGreyedAndPickNothing) {
    std::string projectFile = CopySample(Temp.Path());
    auto main = Start();
    TAlgoBlock device(nullptr, nullptr, false);
    TAlgoBlock* blocks[2] = {};
    ASSERT_NO_FATAL_FAILURE(AddTwoMixers(device, blocks));
    TAlgoBlock project(nullptr, nullptr, false);
    ASSERT_TRUE(project.LoadFromFile(projectFile));
    project.SetFileName(projectFile);
    TAlgoBlock* folderDevice = project.GetItems();
    ASSERT_NE(folderDevice, nullptr);
    TMDIChild* mixers = Open(&device);
    TMDIChild* plant = Open(&project);
    // The right button as X11 delivers it: the menu event comes on the press.
    auto rightClick = [](TMDIChild& window, QPoint at) {
        window.activateWindow();
        auto [control, there] = ControlUnder(window, at);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, there, control->mapToGlobal(there));
        QTest::mousePress(control, Qt::RightButton, {}, there);
        QApplication::sendEvent(control, &menuEvent);
        QTest::mouseRelease(control, Qt::RightButton, {}, there);
    };
    using TTexts = std::vector<std::string>;
    const struct {
        const char* Name;
        TMDIChild* Window;
        TAlgoBlock* Block;  // the block right-clicked, or empty space
        const char* Pick;   // the item then picked, or none
        TTexts Greyed;
    } rows[] = {
        {"function block", mixers, blocks[0], "Copy",
         {"Open", "I/O Connections...", "Copy", "Cut"}},
        {"empty space of a diagram without a file", mixers, nullptr, "Paste", {"Paste"}},
        {"empty space, clipboard empty", plant, nullptr, nullptr, {"Paste"}},
        {"device in a folder of its own", plant, folderDevice, "Copy", {}},
        {"empty space after the device's Copy", plant, nullptr, nullptr, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        User.Menus.clear();
        User.Greyed.clear();
        if (row.Pick) {
            // Picked from the menu about to be shown, by its place there.
            TMDIChild& window = *row.Window;
            window.SetPopupBlock(row.Block);
            QMenu* menu = row.Block ? window.BlockPopupMenu : window.CommentPopup;
            emit menu->aboutToShow();
            int32_t place = 0;
            for (QAction* action : menu->actions())
                if (action->text() == row.Pick) break;
                else if (action->isVisible()) ++place;
            User.MenuPicks = {place};
        }
        TAlgoBlock* clipboard = main->Clipboard.BufferBlock;
        int32_t children = Children(*row.Window->GetBlock());
        rightClick(*row.Window, row.Block ? BlockMiddle(*row.Window, *row.Block) : QPoint(20, 20));
        ASSERT_EQ(User.Menus.size(), 1u);
        ASSERT_EQ(User.Greyed.size(), 1u);
        EXPECT_EQ(User.Greyed[0], row.Greyed);
        if (row.Pick) {
            EXPECT_NE(std::find(User.Menus[0].begin(), User.Menus[0].end(), row.Pick),
                      User.Menus[0].end());
            bool greyed = std::find(row.Greyed.begin(), row.Greyed.end(), std::string(row.Pick)) !=
                          row.Greyed.end();
            EXPECT_EQ(main->Clipboard.BufferBlock, greyed ? clipboard : row.Block);
        }
        EXPECT_EQ(Children(*row.Window->GetBlock()), children);
        User.MenuPicks.clear();
    }
    EXPECT_EQ(main->Clipboard.BufferBlock, folderDevice);

    // The real menu: a click on its greyed Copy neither copies nor closes it.
    main->Clipboard.Set(nullptr, false);
    TQtUserAsk screen;
    SetUserAsk(&screen);
    std::vector<std::pair<std::string, bool>> shown;
    bool stayedOpen = false;
    QTimer look;
    int tries = 0;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu && ++tries < 200) return;
        look.stop();
        if (!menu) return;
        QAction* copy = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            shown.emplace_back(ToCodePage(action->text()), action->isEnabled());
            if (action->text() == "Copy") copy = action;
        }
        if (copy) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
        stayedOpen = menu->isVisible();
        menu->close();
    });
    look.start(10);
    rightClick(*mixers, BlockMiddle(*mixers, *blocks[0]));
    look.stop();
    SetUserAsk(&User);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Open", false}, {"Properties...", true}, {"I/O Connections...", false},
        {"Copy", false}, {"Cut", false},          {"Delete", true},
        {"Help...", true}};
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(main->Clipboard.BufferBlock, nullptr);
    Close(plant);
    Close(mixers);
}

// Text typed into a new region of a sample's device and then zoomed away is
// stored: the record, the saved file and the window opened again show it,
// and keys pressed after the zoom no longer reach the region.
TEST_F(GesturesWindow, TextTypedBeforeAZoomIsKeptThroughSaveAndReopen) {
    std::string projectFile = CopySample(Temp.Path());
    auto main = Start();
    int32_t devicePID = -1;
    {
        TAlgoBlock project(nullptr, nullptr, false);
        TAlgoBlock* device = project.LoadFromFile(projectFile) ? project.GetItems() : nullptr;
        ASSERT_NE(device, nullptr);
        devicePID = device->GetPID();
        int32_t regions = device->GetTextRegions().GetCount();
        TMDIChild* window = Open(device);
        TTextRegionView& view = *TypeIntoNewRegion(*window, "Pump");
        ASSERT_EQ(device->GetTextRegions().GetCount(), regions + 1);
        auto* record = device->GetTextRegions().ItemAs<TRowComment>(regions);

        window->Zoom(1.5f);
        EXPECT_FALSE(view.IsEditing());
        EXPECT_TRUE(view.GetPicture()->isVisible());
        EXPECT_EQ(record->Text, "Pump");
        EXPECT_FALSE(view.GetEditor()->hasFocus());
        if (QWidget* focus = QApplication::focusWidget()) QTest::keyClicks(focus, "xy");
        EXPECT_EQ(view.GetEditor()->toPlainText(), "Pump");
        EXPECT_EQ(record->Text, "Pump");
        ASSERT_TRUE(device->SaveToFile(device->GetFileName()));
        Close(window);
    }
    TReopened reopened(projectFile, devicePID);
    ASSERT_NE(reopened.LastRegion, nullptr);
    EXPECT_EQ(reopened.LastRegion->Text, "Pump");
    TMDIChild* window = Open(reopened.Device);
    EXPECT_EQ(window->GetTextRegions().Views().back()->GetEditor()->toPlainText(), "Pump");
    Close(window);
}

// A font chosen with the memo's Font... item while typing, and the zoom that
// ends the typing: the record, the saved file and the window opened again
// all hold the chosen font with the typed text.
TEST_F(GesturesWindow, AFontChosenWhileTypingIsKeptThroughZoomSaveAndReopen) {
    std::string projectFile = CopySample(Temp.Path());
    auto main = Start();
    const TFontChoice serif{"DejaVu Serif", 14, true, false, false, true, 0x0000FF};
    int32_t devicePID = -1;
    {
        TAlgoBlock project(nullptr, nullptr, false);
        TAlgoBlock* device = project.LoadFromFile(projectFile) ? project.GetItems() : nullptr;
        ASSERT_NE(device, nullptr);
        devicePID = device->GetPID();
        TMDIChild* window = Open(device);
        TTextRegionView& view = *TypeIntoNewRegion(*window, "Pump");
        QPlainTextEdit* memo = view.GetEditor();
        User.MenuPicks = {0};
        User.Fonts = {serif};
        QContextMenuEvent onMemo(QContextMenuEvent::Mouse, QPoint(3, 3),
                                 memo->viewport()->mapToGlobal(QPoint(3, 3)));
        QCoreApplication::sendEvent(memo->viewport(), &onMemo);
        ASSERT_TRUE(User.Fonts.empty());
        ASSERT_TRUE(view.IsEditing());

        main->ZoomInItem->trigger();
        EXPECT_FALSE(view.IsEditing());
        ASSERT_TRUE(device->SaveToFile(device->GetFileName()));
        Close(window);
    }
    TReopened reopened(projectFile, devicePID);
    ASSERT_NE(reopened.LastRegion, nullptr);
    const TRowComment& stored = *reopened.LastRegion;
    EXPECT_EQ(stored.Text, "Pump");
    EXPECT_EQ(stored.FontName, serif.Name);
    EXPECT_EQ(stored.FontSize, serif.Size);
    EXPECT_TRUE(stored.FontBold);
    EXPECT_TRUE(stored.FontUnderline);
    EXPECT_EQ(stored.FontColour, serif.Colour);
    TMDIChild* window = Open(reopened.Device);
    const QFont shown = window->GetTextRegions().Views().back()->GetEditor()->font();
    EXPECT_EQ(shown.family(), "DejaVu Serif");
    EXPECT_TRUE(shown.bold());
    Close(window);
}

// A full region refuses a key and a paste that would not fit, and keeps
// its text and caret; a key over a selection that makes room is taken.
TEST_F(GesturesWindow, AFullTextRegionRefusesWhatWouldNotFit) {
    auto main = Start();
    TAlgoBlock device(nullptr, nullptr, false);
    device.SetLevel(blDevice);
    TMDIChild* window = Open(&device);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->RightPress(40, 40);
    window->AddComment->trigger();
    TTextRegionView& view = *window->GetTextRegions().Views().back();
    QPlainTextEdit* memo = view.GetEditor();
    const QString full = QString(250, QLatin1Char('a')) + "bcdef";
    memo->setPlainText(full);
    QTextCursor caret = memo->textCursor();
    caret.setPosition(100);
    memo->setTextCursor(caret);
    for (auto key : {Qt::Key_X, Qt::Key_Return, Qt::Key_Space}) {
        QTest::keyClick(memo, key);
        EXPECT_EQ(memo->toPlainText(), full) << key;
        EXPECT_EQ(memo->textCursor().position(), 100) << key;
    }
    QApplication::clipboard()->setText("zz");
    memo->paste();
    EXPECT_EQ(memo->toPlainText(), full);
    EXPECT_EQ(memo->textCursor().position(), 100);
    // Typed over one character, a key fits; and so does a deletion.
    caret.setPosition(254);
    caret.setPosition(255, QTextCursor::KeepAnchor);
    memo->setTextCursor(caret);
    QTest::keyClick(memo, Qt::Key_G);
    EXPECT_EQ(memo->toPlainText(), full.left(254) + "g");
    QTest::keyClick(memo, Qt::Key_Backspace);
    EXPECT_EQ(memo->toPlainText().size(), 254);
    ASSERT_NE(view.Comment().GetRecord(), nullptr);
    EXPECT_EQ(view.Comment().GetRecord()->Text, ToCodePage(full.left(254)));
    Close(window);
}

}  // namespace
