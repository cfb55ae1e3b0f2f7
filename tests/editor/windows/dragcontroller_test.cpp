// The editor's own drag and drop, on plain controls offscreen: when a drag
// starts, which control hears it pass, and where it is dropped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <QtTest/QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/windows/dragcontroller.h"

namespace {

// A window with a source on the left and, on the right, a control that
// takes drops (with a plain child inside it) above one that refuses them.
class DragController : public testing::Test {
  protected:
    // A control counts as a target here when it has the property "accepts": Taker has it true,
    // Refuser false, while Source, Inner and Window lack it. Window deletes the controls along
    // with itself.
    DragController() {
        Window.resize(400, 300);
        Source = new QWidget(&Window);
        Source->setGeometry(0, 0, 100, 100);
        Taker = new QWidget(&Window);
        Taker->setGeometry(200, 0, 100, 100);
        Taker->setProperty("accepts", true);
        Inner = new QWidget(Taker);
        Inner->setGeometry(50, 50, 20, 20);
        Refuser = new QWidget(&Window);
        Refuser->setGeometry(200, 150, 100, 100);
        Refuser->setProperty("accepts", false);
        Window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
        // The controller outlives the fixture, so the kind is added once per process instead of
        // again for every test. Its callbacks capture nothing and use only static data, which
        // keeps them valid after this fixture is gone.
        if (!Registered) {
            Registered = true;
            TDragController::Instance().AddTargetKind(
                {[](QWidget* control) { return control->property("accepts").isValid(); },
                 [](QWidget* control, QObject* source, QPoint point, TDragStep step) {
                     Heard.push_back({control, source, point, step, false});
                     return control->property("accepts").toBool();
                 },
                 [](QWidget* control, QObject* source, QPoint point) {
                     Heard.push_back({control, source, point, TDragStep::Move, true});
                 }});
        }
        Heard.clear();
    }
    // A drag that a failed test left behind still refers to Source and to a callback holding this
    // fixture, so it is ended while both exist.
    ~DragController() override { TDragController::Instance().Cancel(); }

    QPoint At(QWidget* control, int x, int y) const { return control->mapToGlobal(QPoint(x, y)); }
    void Begin(int threshold) {
        TDragController::Instance().BeginDrag(Source, At(Source, 50, 50), threshold,
                                              [this](bool dropped) { Ended = dropped; });
    }

    struct THeard {
        QWidget* Control;
        QObject* Source;
        // In Control's own pixels, so on a Leave it can lie outside the control.
        QPoint Point;
        TDragStep Step;
        bool Drop;
    };
    static inline std::vector<THeard> Heard;
    static inline bool Registered = false;

    QWidget Window;
    QWidget *Source, *Taker, *Inner, *Refuser;
    // Empty until the controller reports an end, which tells a drag still under way from one that
    // ended without a drop.
    std::optional<bool> Ended;
};

TEST_F(DragController, StartsOnlyOnceTheMouseHasMovedFarEnough) {
    TDragController& drag = TDragController::Instance();
    for (int threshold : {10, 5}) {
        Begin(threshold);
        // With threshold 10 this goes to (59, 41): nine pixels along each axis and nearly 13 in a
        // straight line, yet no drag may start, as the axes are measured separately. The next
        // move, ten pixels down only, is enough.
        drag.MouseMoved(At(Source, 50 + threshold - 1, 50 - threshold + 1));
        EXPECT_TRUE(drag.IsArmed());
        EXPECT_FALSE(drag.IsDragging()) << threshold;
        drag.MouseMoved(At(Source, 50, 50 + threshold));
        EXPECT_TRUE(drag.IsDragging()) << threshold;
        EXPECT_EQ(QWidget::mouseGrabber(), Source);
        drag.Cancel();
        EXPECT_EQ(Ended, false);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }
    // Released before it started: no drag, no target asked.
    Ended.reset();
    // With no move in between, the release over Taker must not start the drag itself. The moves
    // above stayed over Source, which is no target, so Heard must still be empty.
    Begin(10);
    drag.MouseReleased(At(Taker, 10, 10));
    EXPECT_EQ(Ended, false);
    EXPECT_TRUE(Heard.empty());
}

TEST_F(DragController, ControlsHearTheDragPassAndTheTakerGetsTheDrop) {
    TDragController& drag = TDragController::Instance();
    Begin(10);
    drag.MouseMoved(At(Taker, 10, 10));
    drag.MouseMoved(At(Inner, 5, 5));
    drag.MouseMoved(At(Refuser, 10, 10));
    drag.MouseMoved(At(Taker, 30, 40));
    drag.MouseReleased(At(Taker, 30, 40));
    EXPECT_EQ(Ended, true);
    // Taker's corner is at (200, 0) in the window and Refuser's at (200, 150). Moving to (10, 10)
    // in Refuser is (210, 160) in the window, so Taker hears its Leave at (10, 160). The release
    // gives one last Move before the drop.
    const struct {
        QWidget* Control;
        QPoint Point;
        TDragStep Step;
        bool Drop;
    } expected[] = {
        {Taker, {10, 10}, TDragStep::Enter, false},
        // A control of no kind inside a taker is the taker's, in its pixels.
        {Taker, {55, 55}, TDragStep::Move, false},
        {Taker, {10, 160}, TDragStep::Leave, false},
        {Refuser, {10, 10}, TDragStep::Enter, false},
        {Refuser, {30, -110}, TDragStep::Leave, false},
        {Taker, {30, 40}, TDragStep::Enter, false},
        {Taker, {30, 40}, TDragStep::Move, false},
        {Taker, {30, 40}, TDragStep::Move, true},
    };
    ASSERT_EQ(Heard.size(), std::size(expected));
    for (size_t i = 0; i < Heard.size(); ++i) {
        EXPECT_EQ(Heard[i].Control, expected[i].Control) << i;
        EXPECT_EQ(Heard[i].Source, Source) << i;
        EXPECT_EQ(Heard[i].Point, expected[i].Point) << i;
        EXPECT_EQ(Heard[i].Step, expected[i].Step) << i;
        EXPECT_EQ(Heard[i].Drop, expected[i].Drop) << i;
    }
    EXPECT_FALSE(drag.IsArmed());
}

TEST_F(DragController, NoDropWhereItIsRefusedOrNobodyTakesIt) {
    TDragController& drag = TDragController::Instance();
    // The second point is bare window, beside Source and Taker and below both. Passing over Taker
    // first shows that a control left behind does not get the drop.
    for (QPoint end : {At(Refuser, 10, 10), At(&Window, 120, 250)}) {
        Ended.reset();
        Heard.clear();
        Begin(10);
        drag.MouseMoved(At(Taker, 10, 10));
        drag.MouseReleased(end);
        EXPECT_EQ(Ended, false);
        for (const THeard& heard : Heard) EXPECT_FALSE(heard.Drop);
    }
}

TEST_F(DragController, TheMouseItselfDrivesTheDrag) {
    // Source is a plain widget that starts no drag of its own, so Begin follows the press by hand.
    // From there on only Qt's events reach the controller.
    QTest::mousePress(Source, Qt::LeftButton, {}, QPoint(50, 50));
    Begin(10);
    QTest::mouseMove(Source, QPoint(70, 50));
    EXPECT_TRUE(TDragController::Instance().IsDragging());
    // The events go to Source, which holds the mouse grab, so the place is given in its pixels;
    // (230, 40) in the window is (30, 40) in Taker.
    QTest::mouseMove(Source, Source->mapFrom(&Window, QPoint(230, 40)));
    QTest::mouseRelease(Source, Qt::LeftButton, {}, Source->mapFrom(&Window, QPoint(230, 40)));
    EXPECT_EQ(Ended, true);
    ASSERT_FALSE(Heard.empty());
    EXPECT_TRUE(Heard.back().Drop);
    EXPECT_EQ(Heard.back().Point, QPoint(30, 40));

    // Escape ends a running drag without a drop.
    Ended.reset();
    QTest::mousePress(Source, Qt::LeftButton, {}, QPoint(50, 50));
    Begin(10);
    QTest::mouseMove(Source, Source->mapFrom(&Window, QPoint(230, 40)));
    QTest::keyClick(Source, Qt::Key_Escape);
    EXPECT_EQ(Ended, false);
    QTest::mouseRelease(Source, Qt::LeftButton, {}, QPoint(50, 50));
}

}  // namespace
