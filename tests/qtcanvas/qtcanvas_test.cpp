// The QPainter canvas on a QImage, checked by pixels where the colour is
// fixed: grid strokes, the not-xor pen, clipped text, SVG pictures.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>
#include <memory>

#include "drawing/dispmatrix.h"
#include "drawing/image.h"
#include "drawing/linesegment.h"
#include "model/algoblock.h"
#include "model/libfunction.h"
#include "qtcanvas/qtcanvas.h"

namespace {

// Fonts need a GUI application; one for the whole program, offscreen.
class TGuiEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        // The last argument 0 keeps a platform already set in the environment. This has to happen
        // before the application is constructed, since Qt reads the variable then.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QGuiApplication keeps references to argc and argv, so they are static and outlive this
        // function.
        static char name[] = "tovalik_qtcanvas_test";
        static char* argv[] = {name, nullptr};
        static int argc = 1;
        FApp = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { FApp.reset(); }

  private:
    std::unique_ptr<QGuiApplication> FApp;
};
// Runs before main, as the initialiser of a global, so the environment is registered before the
// tests start. googletest takes ownership of the object and deletes it.
[[maybe_unused]] testing::Environment* const gui =
    testing::AddGlobalTestEnvironment(new TGuiEnvironment);

// Only the two distinct addresses matter, as the identity of two sources. Behind the pointers are
// plain ints, so they must not be read through.
int sourceA, sourceB;
const TPars* const A = reinterpret_cast<const TPars*>(&sourceA);
const TPars* const B = reinterpret_cast<const TPars*>(&sourceB);

QImage WhiteImage(int width, int height) {
    // A new QImage has undefined pixels; the fill gives the tests a known background.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TColor PixelAt(const QImage& image, int x, int y) {
    // Qt's pixel layout differs from TColor, so the parts are taken out and put together again to
    // compare with the colour constants.
    QRgb pixel = image.pixel(x, y);
    return MakeColor(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

TEST(QtCanvasTest, ColourEncodingKeepsRedInTheLowByte) {
    // 13372404 is 0xCC0BF4: red 0xF4 = 244 in the low byte, green 0x0B = 11, blue 0xCC = 204. By
    // the same layout 1997819 is 0x1E7BFB, that is red 251, green 123, blue 30.
    EXPECT_EQ(clSelection, 13372404u);
    EXPECT_EQ(clClash, 1997819u);
    EXPECT_EQ(ToQColor(clSelection), QColor(244, 11, 204));
}

TEST(QtCanvasTest, GridStrokesInTheirColours) {
    QImage image = WhiteImage(100, 100);
    {
        // Each object is declared after the one it points to, so the segments are destroyed first,
        // then the grid, then the canvas.
        TQtCanvas canvas(image);
        TDispersedMatrix grid(&canvas, 100);
        TLineSegment green(20, 20, TLineSegment::Horizontal, A, clGreen, false);
        // The two blue segments share one place but come from different sources, A and B, so the
        // clash colour is expected in place of blue. The purple one is created with true as its
        // last argument and must show the selection colour.
        TLineSegment shared1(20, 60, TLineSegment::Horizontal, A, clBlue, false);
        TLineSegment shared2(20, 60, TLineSegment::Horizontal, B, clBlue, false);
        TLineSegment chosen(60, 20, TLineSegment::Vertical, A, clPurple, true);
        // No separate paint call follows: setting the matrix is what draws the stroke.
        for (TLineSegment* cell : {&green, &shared1, &shared2, &chosen}) cell->SetMatrix(&grid);
        EXPECT_EQ(PixelAt(image, 25, 20), clGreen);
        EXPECT_EQ(PixelAt(image, 25, 60), clClash);
        EXPECT_EQ(PixelAt(image, 60, 25), clSelection);
        EXPECT_EQ(PixelAt(image, 25, 40), clWhite);
        // Taking a cell out paints its stroke white again.
        green.SetMatrix(nullptr);
        EXPECT_EQ(PixelAt(image, 25, 20), clWhite);
    }
}

TEST(QtCanvasTest, NotXorPenDrawnTwiceLeavesNoTrace) {
    QImage image = WhiteImage(40, 40);
    TQtCanvas canvas(image);
    // The pen gives not (pen xor pixel) for each bit. Black on white is not (0 xor 1) = 0, black;
    // black on that black is not (0 xor 0) = 1, white again.
    canvas.SetPen(clBlack, 2, TPenMode::NotXor);
    canvas.Line(5, 20, 35, 20);
    EXPECT_EQ(PixelAt(image, 20, 20), clBlack);
    canvas.Line(5, 20, 35, 20);
    EXPECT_EQ(PixelAt(image, 20, 20), clWhite);
    // The red line lies on another row, so the earlier strokes cannot affect its pixel.
    canvas.SetPen(clRed, 2, TPenMode::Copy);
    canvas.Line(5, 30, 35, 30);
    EXPECT_EQ(PixelAt(image, 20, 30), clRed);
}

TEST(QtCanvasTest, FilledRectangleAndClearBrush) {
    QImage image = WhiteImage(40, 40);
    TQtCanvas canvas(image);
    canvas.SetBrush(clSilver, TBrushStyle::Solid);
    // The last two arguments are the far corner, which is not painted: pixels 10 to 19 are filled
    // and 20 stays white.
    canvas.FillRect(10, 10, 20, 20);
    EXPECT_EQ(PixelAt(image, 10, 10), clSilver);
    EXPECT_EQ(PixelAt(image, 19, 19), clSilver);
    EXPECT_EQ(PixelAt(image, 20, 20), clWhite);
    // A clear brush must paint nothing, even though it has a colour and the rectangle covers the
    // image.
    canvas.SetBrush(clRed, TBrushStyle::Clear);
    canvas.FillRect(0, 0, 40, 40);
    EXPECT_EQ(PixelAt(image, 5, 5), clWhite);
}

TEST(QtCanvasTest, TextStaysInsideItsClipBox) {
    QImage image = WhiteImage(200, 60);
    TQtCanvas canvas(image);
    canvas.SetBrush(clWhite, TBrushStyle::Clear);
    TFontSpec font;
    font.Family = "DejaVu Sans";
    font.PixelHeight = 20;
    font.Colour = clBlack;
    canvas.SetFont(font);
    TTextExtent extent = canvas.TextExtent("WWWWWWWWWW");
    // The box below is 50 pixels wide, so a text wider than 100 is sure to need clipping.
    EXPECT_GT(extent.Width, 100);
    EXPECT_GE(extent.Height, 20);
    canvas.TextRect(10, 10, 60, 50, 12, 12, "WWWWWWWWWW");
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Every pixel that is not pure white counts, including the pale edges of smoothed
            // letters.
            if (PixelAt(image, x, y) == clWhite) continue;
            (x >= 10 && x < 60 && y >= 10 && y < 50 ? inside : outside)++;
        }
    // Without this the test would also pass if no text were drawn at all.
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

TEST(QtCanvasTest, SurfaceTextInTheCodePageIsShown) {
    // Two Cyrillic capitals of code page 1251 must reach the font as
    // letters, not as a replacement mark or nothing.
    EXPECT_EQ(FromCodePage("\xC0\xC1"), QString::fromUtf8("\xD0\x90\xD0\x91"));
    EXPECT_EQ(FromCodePage("IN1"), QString("IN1"));
}

TEST(QtCanvasTest, SvgPictureFillsItsRectangle) {
    auto picture = TSvgPicture::FromData(
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
        "<rect width='10' height='10' fill='#ff0000'/></svg>");
    ASSERT_TRUE(picture);
    QImage image = WhiteImage(60, 60);
    TQtCanvas canvas(image);
    canvas.DrawPicture(*picture, 10, 10, 50, 30);
    // At its own size of 10 the picture would end at x = 20, so red at x = 30 shows that it was
    // scaled.
    EXPECT_EQ(PixelAt(image, 30, 20), clRed);
    EXPECT_EQ(PixelAt(image, 30, 40), clWhite);
    EXPECT_EQ(PixelAt(image, 5, 20), clWhite);
}

// Printing a diagram: every child's three pictures drawn from their SVGs
// where the window shows them, less the printed area's origin, at the zoom
// they were placed with.
TEST(QtCanvasTest, ADiagramPrintsItsBlockPicturesWhereTheyStand) {
    auto filled = [](const char* colour) -> TPictureHandle {
        return TSvgPicture::FromData(
            std::string("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                        "<rect width='10' height='10' fill='") +
            colour + "'/></svg>");
    };
    // One colour for each part tells which picture reached a pixel.
    TPictureHandle head = filled("#ff0000"), body = filled("#00ff00"), feet = filled("#0000ff");
    ASSERT_TRUE(head && body && feet);
    TLibFunction item;
    ASSERT_TRUE(item.LoadFromText("PARAMETER = A{ IO = INPUT; TYPE = BOOL; }\n"
                                  "PARAMETER = Q{ IO = OUTPUT; TYPE = BOOL; }\n"));
    TAlgoBlock diagram(nullptr, nullptr, false);
    TAlgoBlock* block = diagram.AddChild(&item, true);
    block->SetX(300);
    block->SetY(200);
    block->SetUnderLevel(blDevice);
    diagram.SetChildrenLook(nullptr, head, body, feet, head, body, feet);

    for (float zoom : {1.0f, 0.5f}) {
        SCOPED_TRACE(zoom);
        QImage screen = WhiteImage(700, 500);
        TQtCanvas screenCanvas(screen);
        TExtImage surface(&screenCanvas, 700, 500);
        surface.SetControlPos(12, 9);
        surface.MultiplyScale(zoom);
        // PaintToBitmap is given no zoom, so the block has to be drawn on the zoomed surface
        // first; the checks below then read the slots' rectangles. The block is marked again in
        // each round because it is drawn once per zoom.
        block->MarkForRedraw();
        block->Draw(surface, 0);

        QImage print = WhiteImage(700, 500);
        {
            TQtCanvas printCanvas(print);
            // The origin is the same 12, 9 that was given to SetControlPos.
            diagram.PaintToBitmap(printCanvas, 12, 9);
        }
        const struct {
            const TPictureSlot* Slot;
            TColor Colour;
        } rows[] = {{block->GetHeadSlot(), clRed},
                    {block->GetBodySlot(), MakeColor(0, 255, 0)},
                    {block->GetFeetSlot(), clBlue}};
        for (const auto& row : rows) {
            const TUnitRect& r = row.Slot->Rect;
            // The slots hold window coordinates, so the origin is taken off: a middle at x = 312
            // in the window is looked for at x = 300 in the print.
            int x = (r.Left + r.Right) / 2 - 12, y = (r.Top + r.Bottom) / 2 - 9;
            EXPECT_EQ(PixelAt(print, x, y), row.Colour) << x << "," << y;
            // One pixel inside the left edge must be coloured and two pixels outside white; the
            // gap leaves room for rounding at zoom 0.5.
            EXPECT_EQ(PixelAt(print, r.Left - 12 + 1, y), row.Colour);
            EXPECT_EQ(PixelAt(print, r.Left - 12 - 2, y), clWhite);
        }
        // Above the head and below the feet nothing was printed.
        const TUnitRect& top = block->GetHeadSlot()->Rect;
        const TUnitRect& bottom = block->GetFeetSlot()->Rect;
        EXPECT_EQ(PixelAt(print, (top.Left + top.Right) / 2 - 12, top.Top - 9 - 2), clWhite);
        EXPECT_EQ(PixelAt(print, (top.Left + top.Right) / 2 - 12, bottom.Bottom - 9 + 2), clWhite);
    }
}

TEST(QtCanvasTest, BrokenOrMissingSvgGivesNoPicture) {
    // Text that does not parse, empty text and a file that is not there all give a handle that
    // tests false.
    EXPECT_FALSE(TSvgPicture::FromData("<svg"));
    EXPECT_FALSE(TSvgPicture::FromData(""));
    EXPECT_FALSE(TSvgPicture::Load("/nonexistent/picture.svg"));
}

TEST(QtCanvasTest, SurfaceFrameOnAPrintBitmap) {
    QImage image = WhiteImage(400, 200);
    TQtCanvas canvas(image);
    TExtImage surface(&canvas, 400, 200);
    surface.SetPen(clBlack, TPenMode::Copy, 1);
    surface.DrawFrame();  // 100, 20 .. 300, 180
    // Checks the middles of the left, right and top edges, x = (100 + 300) / 2 = 200 and y = (20 +
    // 180) / 2 = 100, then the centre, which shows that the frame is not filled.
    EXPECT_EQ(PixelAt(image, 100, 100), clBlack);
    EXPECT_EQ(PixelAt(image, 300, 100), clBlack);
    EXPECT_EQ(PixelAt(image, 200, 20), clBlack);
    EXPECT_EQ(PixelAt(image, 200, 100), clWhite);
}

}  // namespace
