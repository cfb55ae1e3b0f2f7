// The scaled surface against figures worked by hand: unit and pixel
// conversions, zoom limits, grid rounding, date and time checks, culling,
// text placement with the recording canvas's fixed metrics, and the frame
// pins at every zoom.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/image.h"
#include "drawing/recordingcanvas.h"
#include "tests/support/testname.h"

namespace {

// A screen surface at scale whose page is width x height drawing units.
void SetScale(TExtImage& image, int32_t scale) {
    // Zoom multiplies the scale the surface already has, so this suits a fresh one at 100 per
    // cent. A failed assertion here leaves this helper, not the test that called it.
    image.Zoom(static_cast<float>(scale) / 100.0f);
    ASSERT_EQ(image.GetScale(), scale);
}

struct TConversionRow {
    int32_t Scale;
    bool Print;
    int32_t Unit, Pixel;      // unit -> pixel
    int32_t FromPixel, Back;  // pixel -> unit
};

class ConversionTest : public testing::TestWithParam<TConversionRow> {};

TEST_P(ConversionTest, UnitsToPixelsAndBack) {
    const TConversionRow& row = GetParam();
    TRecordingCanvas canvas;
    TExtImage screen(&canvas);
    TExtImage print(&canvas, 1000, 1000);
    TExtImage& image = row.Print ? print : screen;
    // Zoom stops at 300 per cent and MultiplyScale at 500, so the rows at 500 need the print
    // surface.
    if (row.Print)
        image.MultiplyScale(static_cast<float>(row.Scale) / 100.0f);
    else
        SetScale(image, row.Scale);
    ASSERT_EQ(image.GetScale(), row.Scale);
    EXPECT_EQ(image.ToScreen(row.Unit), row.Pixel);
    EXPECT_EQ(image.ToModel(row.FromPixel), row.Back);
    // Conversion cuts towards zero, so the negated unit must give the negated pixel: at 50 per
    // cent 15 gives 7 and -15 gives -7, where rounding down would give -8.
    EXPECT_EQ(image.ToScreen(row.Unit, -row.Unit), (TUnitPoint{row.Pixel, -row.Pixel}));
}

// A pixel is unit * scale / 100 and a unit is pixel * 100 / scale, both cut to whole numbers. At
// 33 per cent, 30 units are 9.9, so 9 pixels; at 300, one pixel is a third of a unit and becomes
// 0.
INSTANTIATE_TEST_SUITE_P(
    Scales, ConversionTest,
    testing::Values(TConversionRow{10, false, 15, 1, 1, 10}, TConversionRow{10, false, 100, 10, 7, 70},
                    TConversionRow{33, false, 100, 33, 10, 30}, TConversionRow{33, false, 30, 9, 33, 100},
                    TConversionRow{50, false, 15, 7, 7, 14}, TConversionRow{50, false, -15, -7, -7, -14},
                    TConversionRow{75, false, 100, 75, 75, 100}, TConversionRow{75, false, 40, 30, 30, 40},
                    TConversionRow{100, false, 123, 123, 123, 123},
                    TConversionRow{300, false, 10, 30, 31, 10}, TConversionRow{300, false, 7, 21, 1, 0},
                    TConversionRow{500, true, 7, 35, 36, 7}, TConversionRow{500, true, 640, 3200, 3204, 640}),
    [](const auto& info) {
        const TConversionRow& row = info.param;
        return RowName(row.Print ? "print" : "scale", row.Scale, "_unit",
                       row.Unit);
    });

TEST(ExtImageTest, ParentPointAddsTheScrolledPosition) {
    TExtImage image(nullptr);
    image.SetControlPos(-300, -40);
    EXPECT_EQ(image.ToParent(310, 50), (TUnitPoint{10, 10}));
}

struct TZoomRow {
    bool Print;  // MultiplyScale instead of Zoom
    std::vector<float> Factors;
    int32_t Scale;
};

class ZoomTest : public testing::TestWithParam<TZoomRow> {};

TEST_P(ZoomTest, ScaleStaysWithinItsLimits) {
    TExtImage image(nullptr);
    // The factors act one after another on the running scale, so a row with several shows that
    // they multiply: 0.33 and then 3.0 end at 99, not at 300.
    for (float factor : GetParam().Factors)
        GetParam().Print ? image.MultiplyScale(factor) : image.Zoom(factor);
    EXPECT_EQ(image.GetScale(), GetParam().Scale);
}

// Results beyond a limit are held there: 2.0 twice would be 400 and stops at 300. A factor of zero
// ends at 10, and so must NAN, for which ordered comparisons are false, so that a plain check
// against both limits would let it pass.
INSTANTIATE_TEST_SUITE_P(
    Limits, ZoomTest,
    testing::Values(TZoomRow{false, {0.01f}, 10}, TZoomRow{false, {10.0f}, 300},
                    TZoomRow{false, {2.0f, 2.0f}, 300}, TZoomRow{false, {1.5f}, 150},
                    TZoomRow{false, {0.5f, 0.5f, 0.5f, 0.5f}, 10}, TZoomRow{false, {0.0f}, 10},
                    TZoomRow{false, {NAN}, 10}, TZoomRow{false, {0.33f, 3.0f}, 99},
                    TZoomRow{true, {10.0f}, 500}, TZoomRow{true, {0.01f}, 10},
                    TZoomRow{true, {4.0f, 1.5f}, 500}, TZoomRow{true, {3.5f}, 350}),
    [](const auto& info) {
        std::string name = info.param.Print ? "multiply" : "zoom";
        for (float factor : info.param.Factors) name += "_" + NamePart(factor);
        return TestName(name);
    });

TEST(ExtImageTest, ZoomKeepsThePageInDrawingUnits) {
    TExtImage image(nullptr);
    image.SetUnscaledSize(2970, 2100);
    ASSERT_EQ(image.GetControlWidth(), 2970);
    image.Zoom(0.5f);
    // The next factor of 3.0 works on 50 per cent and gives 150, so the width becomes 2970 * 1.5 =
    // 4455, while the page in units stays as it was set.
    EXPECT_EQ(image.GetControlWidth(), 1485);
    EXPECT_EQ(image.GetControlHeight(), 1050);
    image.Zoom(3.0f);
    EXPECT_EQ(image.GetScale(), 150);
    EXPECT_EQ(image.GetControlWidth(), 4455);
    EXPECT_EQ(image.GetUnscaledSize(), (TUnitPoint{2970, 2100}));
}

// A page whose pixels do not divide evenly: each round trip through the
// pixels would lose a unit (1123 -> 561 px -> 1122).
TEST(ExtImageTest, ZoomRoundTripsKeepAnOddPage) {
    TExtImage image(nullptr);
    image.SetUnscaledSize(1123, 794);
    // Three rounds, because a loss of one unit per round would add up. The width of 561 pixels is
    // cut from 561.5, so the way back to 1123 needs the kept unit size, not the pixels.
    for (int round = 0; round < 3; ++round) {
        image.Zoom(0.5f);
        EXPECT_EQ(image.GetControlWidth(), 561);
        EXPECT_EQ(image.GetControlHeight(), 397);
        image.Zoom(2.0f);
        EXPECT_EQ(image.GetControlWidth(), 1123);
    }
    image.Zoom(0.33f);
    image.Zoom(3.0f);
    EXPECT_EQ(image.GetUnscaledSize(), (TUnitPoint{1123, 794}));
}

TEST(ExtImageTest, PrintScaleLeavesThePaintBoxAndMeasuresTheBitmap) {
    TExtImage image(nullptr, 2000, 1000);
    image.SetControlSize(300, 200);
    // Unlike Zoom, this leaves the control's size alone. A print surface takes its page from the
    // bitmap, so at 400 per cent 2000 by 1000 pixels are 500 by 250 units.
    image.MultiplyScale(4.0f);
    EXPECT_EQ(image.GetControlWidth(), 300);
    EXPECT_EQ(image.GetUnscaledSize(), (TUnitPoint{500, 250}));
}

// A positive value halfway between two multiples goes to the lower one, 15 to 10, while 16 goes to
// 20. Negative values are not a mirror image: -16 gives -10. A step of zero returns the value
// unchanged.
TEST(RoundingTest, RoundToMultiple) {
    struct Row {
        int32_t A, Step, Result;
    } rows[] = {{15, 10, 10}, {16, 10, 20}, {-16, 10, -10}, {20, 10, 20}, {0, 10, 0},
                {24, 10, 20}, {26, 10, 30}, {-15, 10, -10}, {-26, 10, -20}, {7, 5, 5},
                {8, 5, 10},   {33, 0, 33}};
    for (const Row& row : rows)
        EXPECT_EQ(RoundToMultiple(row.A, row.Step), row.Result) << row.A << " by " << row.Step;
}

TEST(RoundingTest, RoundUpToMultiple) {
    struct Row {
        int32_t A, Step, Result;
    } rows[] = {{21, 10, 30}, {20, 10, 20}, {0, 10, 0}, {1, 10, 10}, {29, 10, 30}, {95, 10, 100},
                {11, 5, 15},  {17, -1, 17}};
    for (const Row& row : rows)
        EXPECT_EQ(RoundUpToMultiple(row.A, row.Step), row.Result) << row.A << " by " << row.Step;
}

// Values beyond the int32_t range are held at its ends, since converting such a double directly is
// undefined in C++. The last row is within range: 2147483646.6 rounds up to INT32_MAX itself.
TEST(RoundingTest, RoundFloatHalvesAwayFromZero) {
    struct Row {
        double X;
        int32_t Result;
    } rows[] = {{2.5, 3},   {-2.5, -3},          {2.4, 2},          {-2.4, -2},
                {0.0, 0},   {0.49, 0},           {1e12, INT32_MAX}, {-1e12, INT32_MIN},
                {NAN, 0},   {2147483646.6, INT32_MAX}};
    for (const Row& row : rows) EXPECT_EQ(RoundFloat(row.X), row.Result) << row.X;
    EXPECT_EQ(CellsToUnits(7), 70);
}

TEST(RoundingTest, PointInRectIncludesEdges) {
    EXPECT_TRUE(PointInRect(10, 20, 10, 20, 30, 40));
    EXPECT_TRUE(PointInRect(30, 40, 10, 20, 30, 40));
    EXPECT_FALSE(PointInRect(31, 40, 10, 20, 30, 40));
    EXPECT_FALSE(PointInRect(10, 19, 10, 20, 30, 40));
}

// No year is given, so 29 February must pass. A day of 0 or -1 and a month of 0 or 13 are refused.
TEST(ValidityTest, DayAndMonth) {
    struct Row {
        int32_t Day, Month;
        bool Valid;
    } rows[] = {{29, 2, true},  {30, 2, false}, {31, 4, false}, {30, 4, true},  {1, 13, false},
                {1, 0, false},  {0, 1, false},  {31, 1, true},  {32, 1, false}, {31, 12, true},
                {31, 11, false}, {-1, 5, false}};
    for (const Row& row : rows)
        EXPECT_EQ(IsValidDayMonth(row.Day, row.Month), row.Valid) << row.Day << "." << row.Month;
}

TEST(ValidityTest, Time) {
    struct Row {
        int32_t Minutes, Hours;
        bool Valid;
    } rows[] = {{0, 0, true}, {59, 23, true}, {60, 0, false}, {0, 24, false}, {-1, 0, false},
                {0, -1, false}};
    for (const Row& row : rows)
        EXPECT_EQ(IsValidTime(row.Minutes, row.Hours), row.Valid) << row.Hours << ":" << row.Minutes;
}

// A window of 200 x 100 pixels onto a paint box scrolled by (left, top).
struct TVisibilityRow {
    int32_t Left, Top;
    int32_t X0, Y0, X1, Y1;
    bool Drawn;
};

class CullingTest : public testing::TestWithParam<TVisibilityRow> {};

TEST_P(CullingTest, LinesOutsideTheWindowAreSkipped) {
    const TVisibilityRow& row = GetParam();
    TRecordingCanvas canvas;
    TExtImage image(&canvas);
    image.SetControlSize(5000, 5000);
    image.SetViewSize(200, 100);
    image.SetControlPos(row.Left, row.Top);
    image.Line(row.X0, row.Y0, row.X1, row.Y1);
    EXPECT_EQ(canvas.Ops().size(), row.Drawn ? 1u : 0u);

    // A print bitmap draws everything, however far out.
    TRecordingCanvas printCanvas;
    TExtImage print(&printCanvas, 10, 10);
    print.Line(row.X0, row.Y0, row.X1, row.Y1);
    EXPECT_EQ(printCanvas.Ops().size(), 1u);

    // So does a window's surface over a bitmap of its whole page.
    TRecordingCanvas pageCanvas;
    TExtImage page(&pageCanvas);
    page.SetControlSize(5000, 5000);
    page.SetViewSize(200, 100);
    page.SetControlPos(row.Left, row.Top);
    page.SetWholePage(true);
    page.Line(row.X0, row.Y0, row.X1, row.Y1);
    EXPECT_EQ(pageCanvas.Ops().size(), 1u);
}

// A negative position shows what lies further on: with -1000 the window covers x 1000 to 1200, so
// a line at 1050 is drawn and one at 50 is not. A line with both ends outside may still be drawn
// if it crosses the window.
INSTANTIATE_TEST_SUITE_P(
    Window, CullingTest,
    testing::Values(TVisibilityRow{0, 0, 10, 10, 50, 10, true},
                    TVisibilityRow{0, 0, 500, 500, 600, 500, false},
                    TVisibilityRow{0, 0, 200, 100, 300, 100, true},   // corner on the edge
                    TVisibilityRow{0, 0, 1000, 50, -100, 50, true},   // crosses the whole width
                    TVisibilityRow{0, 0, 50, -100, 50, 1000, true},   // crosses the whole height
                    TVisibilityRow{-1000, 0, 1050, 20, 1100, 20, true},
                    TVisibilityRow{-1000, 0, 50, 20, 100, 20, false},
                    TVisibilityRow{0, -500, 10, 550, 60, 550, true},
                    TVisibilityRow{0, 0, -100, 50, 300, 60, true},  // its box's edge crosses
                    TVisibilityRow{0, 0, 300, 300, 400, 400, false}),
    [](const auto& info) {
        const TVisibilityRow& row = info.param;
        return RowName("window", row.Left, "_", row.Top, "_line", row.X0, "_",
                       row.Y0, "_", row.X1, "_", row.Y1);
    });

TEST(ExtImageTest, SlantedSegmentWithBothEndsOutIsHidden) {
    TExtImage image(nullptr);
    image.SetViewSize(200, 100);
    // Both ends lie outside, and the box they span, -100 to 300 by -50 to 150, surrounds the
    // window without a corner or an edge inside it; the expected answer is hidden. In the second
    // case the end at 100, 50 is inside.
    EXPECT_FALSE(image.IsSegmentVisible(-100, 150, 300, -50));
    EXPECT_TRUE(image.IsSegmentVisible(-100, 150, 100, 50));
}

TEST(ExtImageTest, RectangleDrawsItsEdgesInOrderThenFills) {
    TRecordingCanvas canvas;
    TExtImage image(&canvas, 1000, 1000);
    image.MultiplyScale(0.5f);
    image.SetBrushColor(clSilver);
    // The arguments are left, right, top, bottom: at half size x runs from 5 to 25 and y from 10
    // to 40.
    image.Rectangle(10, 50, 20, 80, true);
    const auto& ops = canvas.Ops();
    ASSERT_EQ(ops.size(), 5u);
    // The edges form one closed path, each starting where the last ended: down the left side,
    // along the bottom, up the right side and back along the top.
    int32_t expected[4][4] = {{5, 10, 5, 40}, {5, 40, 25, 40}, {25, 40, 25, 10}, {25, 10, 5, 10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ops[i].Kind, TCanvasOpKind::Line);
        EXPECT_EQ(std::vector<int32_t>(ops[i].A, ops[i].A + 4),
                  std::vector<int32_t>(expected[i], expected[i] + 4))
            << "edge " << i;
    }
    EXPECT_EQ(ops[4].Kind, TCanvasOpKind::FillRect);
    EXPECT_EQ(std::vector<int32_t>(ops[4].A, ops[4].A + 4), (std::vector<int32_t>{5, 10, 25, 40}));
    EXPECT_EQ(ops[4].BrushColour, clSilver);
}

// The pixel height is size * scale / 100, cut to a whole number but at least 1: size 8 at 75 per
// cent gives 6, at 10 per cent 0.8 becomes 1, and size 0 becomes 1 too.
TEST(ExtImageTest, FontHeightFollowsTheScaleAndNeverVanishes) {
    struct Row {
        int32_t Scale, Size, Pixels;
    } rows[] = {{100, 10, 10}, {75, 8, 6}, {300, 11, 33}, {10, 8, 1}, {100, 0, 1}};
    for (const Row& row : rows) {
        TRecordingCanvas canvas;
        TExtImage image(&canvas);
        image.Zoom(static_cast<float>(row.Scale) / 100.0f);
        image.SetFont(row.Size, clBlue, true, false, "Verdana");
        EXPECT_EQ(canvas.Font().PixelHeight, row.Pixels) << row.Scale << "% size " << row.Size;
        EXPECT_EQ(canvas.Font().Family, "Verdana");
        EXPECT_EQ(canvas.Font().Colour, clBlue);
        EXPECT_TRUE(canvas.Font().Bold);
        EXPECT_FALSE(canvas.Font().Underline);
    }
}

// The recording canvas measures a character as half the font's pixel
// height, a line as the pixel height.
struct TTextRow {
    int32_t Scale;
    int32_t Size;  // font size in units
    int32_t X0, Y0, X1, Y1;
    TTextAlign Align;
    std::string Text;
    int32_t X, Y;                 // where the text starts
    int32_t Clip[4];              // clip box
};

class DrawTextTest : public testing::TestWithParam<TTextRow> {};

TEST_P(DrawTextTest, PlacesTheTextInItsBox) {
    const TTextRow& row = GetParam();
    TRecordingCanvas canvas;
    TExtImage image(&canvas, 4000, 4000);
    image.MultiplyScale(static_cast<float>(row.Scale) / 100.0f);
    image.SetFont(row.Size, clBlack, false, false, "Verdana");
    image.DrawText(row.Text, row.X0, row.Y0, row.X1, row.Y1, row.Align);
    ASSERT_EQ(canvas.Ops().size(), 1u);
    const TCanvasOp& op = canvas.Ops()[0];
    EXPECT_EQ(op.Kind, TCanvasOpKind::Text);
    EXPECT_EQ(op.Text, row.Text);
    // A text operation keeps its clip box in the first four figures and its start in the next two.
    EXPECT_EQ(op.A[4], row.X);
    EXPECT_EQ(op.A[5], row.Y);
    EXPECT_EQ(std::vector<int32_t>(op.A, op.A + 4), std::vector<int32_t>(row.Clip, row.Clip + 4));
}

// The clip box lies one pixel inside the scaled box and the text limits two. Right-aligned text
// starts at 98 - 20 = 78, centred text at 2 + (96 - 20) / 2 = 40, and its top is 2 + (36 - 10) / 2
// = 15. In the last row the limits are 200 to 277, so a 30 pixel line starts at 223, cut from
// 223.5.
INSTANTIATE_TEST_SUITE_P(
    Boxes, DrawTextTest,
    testing::Values(
        // "abcd" at 10 px is 20 x 10; box 0..100 x 0..40: limits 2..98, 2..38
        TTextRow{100, 10, 0, 0, 100, 40, TTextAlign::Left, "abcd", 2, 15, {1, 1, 99, 39}},
        TTextRow{100, 10, 0, 0, 100, 40, TTextAlign::Right, "abcd", 78, 15, {1, 1, 99, 39}},
        TTextRow{100, 10, 0, 0, 100, 40, TTextAlign::Centre, "abcd", 40, 15, {1, 1, 99, 39}},
        // too wide: from the left edge whatever the alignment
        TTextRow{100, 10, 0, 0, 100, 40, TTextAlign::Right, std::string(40, 'w'), 2, 15,
                 {1, 1, 99, 39}},
        TTextRow{100, 10, 0, 0, 100, 40, TTextAlign::Centre, std::string(40, 'w'), 2, 15,
                 {1, 1, 99, 39}},
        // too tall: from the top edge
        TTextRow{100, 40, 0, 0, 100, 20, TTextAlign::Left, "a", 2, 2, {1, 1, 99, 19}},
        // the same box and font at half size
        TTextRow{50, 20, 0, 0, 100, 40, TTextAlign::Right, "abcd", 28, 5, {1, 1, 49, 19}},
        TTextRow{300, 10, 20, 66, 100, 93, TTextAlign::Left, "IN1", 62, 223, {61, 199, 299, 278}}),
    [](const auto& info) {
        const TTextRow& row = info.param;
        const char* align = row.Align == TTextAlign::Left    ? "left"
                            : row.Align == TTextAlign::Right ? "right"
                                                             : "centre";
        return RowName("scale", row.Scale, "_size", row.Size, "_", align, "_",
                       row.Text.size() > 8 ? "wide_text" : row.Text);
    });

TEST(ExtImageTest, TextOutsideTheWindowIsNotDrawn) {
    TRecordingCanvas canvas;
    TExtImage image(&canvas);
    image.SetControlSize(5000, 5000);
    image.SetViewSize(200, 100);
    image.SetFont(10, clBlack, false, false, "Verdana");
    image.DrawText("far", 1000, 1000, 1100, 1040, TTextAlign::Left);
    EXPECT_TRUE(canvas.Ops().empty());
    image.DrawText("near", 10, 10, 110, 50, TTextAlign::Left);
    EXPECT_EQ(canvas.Ops().size(), 1u);
}

// A page of 800 x 340 units: its pin columns start at 20 and are 300 tall.
class FramePinTest : public testing::TestWithParam<int32_t> {
  protected:
    void SetUp() override {
        // The page is set at 100 per cent, before the zoom; from then on it keeps its 800 by 340
        // units while the pixels change.
        FImage.SetUnscaledSize(800, 340);
        if (GetParam() != 100) SetScale(FImage, GetParam());
    }
    // The canvas stands before the image because members are destroyed in reverse order of
    // declaration, so it outlives the image that points to it.
    TRecordingCanvas FCanvas;
    TExtImage FImage{&FCanvas};
};

TEST_P(FramePinTest, PinsKeepTheirUnitsAtEveryZoom) {
    TUnitRect frame = FImage.GetFrameRect();
    EXPECT_EQ(frame.Left, 100);
    EXPECT_EQ(frame.Top, 20);
    EXPECT_NEAR(frame.Right, 700, 2);
    EXPECT_NEAR(frame.Bottom, 320, 2);
    // Quarters of the column from 20 to 320 would fall at 95, 170 and 245; the pins sit at the
    // next multiples of ten.
    int32_t expected[3] = {100, 170, 250};
    for (bool output : {false, true}) {
        for (int32_t i = 0; i < 3; ++i) {
            int32_t xFrom, xTo, y;
            FImage.GetFramePinPos(output, TExtImage::PinFraction(i, 3), xFrom, xTo, y);
            EXPECT_EQ(y, expected[i]) << "pin " << i << (output ? " out" : " in");
            EXPECT_EQ(xFrom, output ? frame.Right : 20);
            EXPECT_EQ(xTo, output ? frame.Right + 80 : 100);
        }
    }
}

TEST_P(FramePinTest, PinsAreHitWithinTenPixels) {
    int32_t scale = GetParam();
    for (int32_t pin : {100, 170, 250}) {
        int32_t index = -1;
        // The index is not checked here, since at 10 per cent the pins are 7 or 8 pixels apart and
        // more than one is in reach.
        EXPECT_TRUE(FImage.HitFramePin(false, 3, pin, index)) << pin;
        // Just under ten pixels away, in units of this zoom.
        int32_t reach = (10 * 100 - 1) / scale;
        int32_t wanted = pin == 100 ? 0 : pin == 170 ? 1 : 2;
        // Pins are 70 and 80 units apart, so a reach below 35 cannot get to a neighbour. At 33 per
        // cent the reach is 999 / 33 = 30 and is tested; at 10 per cent it is 99 and is left out.
        if (reach < 35) {  // while the reach stays clear of the next pin
            EXPECT_TRUE(FImage.HitFramePin(true, 3, pin + reach, index));
            EXPECT_EQ(index, wanted);
            EXPECT_TRUE(FImage.HitFramePin(true, 3, pin - reach, index));
            EXPECT_EQ(index, wanted);
            // The division rounds up, so at 300 per cent this is 4 units, or 12 pixels.
            int32_t beyond = (10 * 100 + scale - 1) / scale;  // ten pixels or more
            EXPECT_FALSE(FImage.HitFramePin(true, 3, pin + beyond, index)) << pin + beyond;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Zooms, FramePinTest, testing::Values(10, 33, 50, 75, 100, 300),
                         [](const auto& info) { return RowName("scale", info.param); });

// Less than ten pixels is a hit: at 50 per cent 185 is 7.5 pixels from 170, but 190 is exactly 10
// and misses. At 10 per cent 150 is 2 pixels from pin 1 and 5 from pin 0, yet 0 is expected: the
// first pin in reach counts.
TEST(FramePinTest, HitTableAtOneZoom) {
    struct Row {
        int32_t Scale, Y, Index;  // -1: none
    } rows[] = {{100, 100, 0}, {100, 109, 0}, {100, 110, -1}, {100, 91, 0}, {100, 90, -1},
                {100, 179, 1}, {100, 300, -1}, {50, 185, 1},   {50, 190, -1}, {10, 150, 0},
                {10, 5, 0},    {300, 103, 0},  {300, 104, -1}};
    for (const Row& row : rows) {
        TExtImage image(nullptr);
        image.SetUnscaledSize(800, 340);
        if (row.Scale != 100) image.Zoom(static_cast<float>(row.Scale) / 100.0f);
        int32_t index = -1;
        bool hit = image.HitFramePin(false, 3, row.Y, index);
        EXPECT_EQ(hit ? index : -1, row.Index) << row.Scale << "% y " << row.Y;
    }
}

TEST(FramePinTest, StubRunsAcrossItsColumn) {
    TRecordingCanvas canvas;
    TExtImage image(&canvas);
    image.SetUnscaledSize(800, 340);
    // The window must cover the page, or the stub at x 700 to 780 could be skipped as out of
    // sight.
    image.SetViewSize(800, 340);
    image.DrawFramePinStub(true, TExtImage::PinFraction(1, 3));
    ASSERT_EQ(canvas.Ops().size(), 1u);
    EXPECT_EQ(std::vector<int32_t>(canvas.Ops()[0].A, canvas.Ops()[0].A + 4),
              (std::vector<int32_t>{700, 170, 780, 170}));
}

TEST(FramePinTest, LabelsMoveDownPastTheOneAbove) {
    TRecordingCanvas canvas;
    TExtImage image(&canvas, 800, 340);
    image.SetFont(8, clBlack, false, false, "Verdana");
    // lastY goes in as the place of the label above and comes out as the place of this one; 0 lies
    // above the column, so the first label is free to sit at its pin.
    int32_t lastY = 0;
    ASSERT_TRUE(image.DrawFramePinLabel(false, TExtImage::PinFraction(0, 3), lastY, "A"));
    EXPECT_EQ(lastY, 100);
    // Box 20, 66 .. 100, 93 (y - 100/3 and y - 20/3 truncated).
    EXPECT_EQ(std::vector<int32_t>(canvas.Ops()[0].A, canvas.Ops()[0].A + 4),
              (std::vector<int32_t>{21, 67, 99, 92}));
    // A second caption at the same pin goes to the next grid line below.
    ASSERT_TRUE(image.DrawFramePinLabel(false, TExtImage::PinFraction(0, 3), lastY, "B"));
    EXPECT_EQ(lastY, 110);
    // Output captions are right-aligned: "C" is 4 px wide, the right limit 778.
    int32_t outY = 0;
    // The output side keeps its own last place, so the input captions do not push it down: pin 2
    // stays at 250.
    ASSERT_TRUE(image.DrawFramePinLabel(true, TExtImage::PinFraction(2, 3), outY, "C"));
    EXPECT_EQ(outY, 250);
    EXPECT_EQ(canvas.Ops()[2].A[4], 774);
}

TEST(FramePinTest, LabelWithoutRoomLeftIsNotDrawn) {
    TRecordingCanvas canvas;
    // A page too low for a frame: the column has no height.
    TExtImage flat(&canvas, 800, 40);
    int32_t lastY = 20;
    // A refused label leaves lastY as it was, so a caller can go on with it.
    EXPECT_FALSE(flat.DrawFramePinLabel(false, 5000, lastY, "A"));
    EXPECT_EQ(lastY, 20);
    // Below the column's bottom there is no place either.
    TExtImage page(&canvas, 800, 340);
    // 330 is already below the frame's bottom at 320, so moving down finds no line left.
    lastY = 330;
    EXPECT_FALSE(page.DrawFramePinLabel(false, 5000, lastY, "B"));
    EXPECT_EQ(lastY, 330);
    EXPECT_TRUE(canvas.Ops().empty());
}

}  // namespace
