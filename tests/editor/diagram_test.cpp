// The diagram window: page sizes in millimetres, units and pixels at a
// zoom, and the deferred redraw that exposes ask for.
#include <QCoreApplication>

#include "editor/childwin.h"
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
                                         TPageRow{1, 1, 1.0f, 4, 4, 100}));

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
    ASSERT_TRUE(WaitFor([&] { return !window.IsTimer1Armed(); }));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST(DiagramWindowTest, ManyExposesBeforeTheTimerGiveOneRedraw) {
    TAlgoBlock block(nullptr, nullptr, false);
    TMDIChild window;
    window.SetBlock(&block);
    window.show();
    Settle(window);
    int before = window.GetRedrawCount();
    int exposes = window.Image->ForeignExposes();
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
    window.SetDialogOpen(true);
    window.Image->repaint(QRect(0, 0, 50, 50));
    EXPECT_FALSE(window.IsTimer1Armed());
}

}  // namespace
