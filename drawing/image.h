// The scaled drawing surface: diagrams are laid out in integer drawing units
// (10 to a grid cell) whatever the zoom; the surface turns them into pixels
// of a canvas and back, sets pens, brushes and fonts, skips drawing that the
// scrolled window cannot show, and places the diagram frame with its pins.
// Also the small numeric helpers of grid rounding and TIME/DATE checks.
#pragma once

#include <cstdint>
#include <string_view>

#include "drawing/canvas.h"

// a rounded to the nearest multiple of step, an exact half down; negative
// values truncate toward zero first. a itself for a step below 1.
int32_t RoundToMultiple(int32_t a, int32_t step);
// a when it is a multiple of step, else the multiple above a / step * step.
// a itself for a step below 1.
int32_t RoundUpToMultiple(int32_t a, int32_t step);
// Half away from zero; held within the 32-bit range, 0 for NaN.
int32_t RoundFloat(double x);
constexpr int32_t CellsToUnits(int32_t cells) { return cells * 10; }
// Edges included.
constexpr bool PointInRect(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                           int32_t bottom) {
    return left <= x && x <= right && top <= y && y <= bottom;
}
// February always has 29 days: the date carries no year.
bool IsValidDayMonth(int32_t day, int32_t month);
bool IsValidTime(int32_t minutes, int32_t hours);

struct TUnitPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TUnitPoint&) const = default;
};

struct TUnitRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TUnitRect&) const = default;
};

enum class TTextAlign { Left = 0, Right = 1, Centre = 2 };

class TExtImage {
  public:
    static constexpr int32_t MinScale = 10;
    static constexpr int32_t MaxScreenScale = 300;
    static constexpr int32_t MaxPrintScale = 500;
    // The frame's left edge and top margin, in drawing units.
    static constexpr int32_t FrameLeft = 100;
    static constexpr int32_t FrameTop = 20;
    // How close (in pixels) a press must come to a frame pin to hit it.
    static constexpr int32_t PinHitPixels = 10;

    // A surface over the diagram's paint box, placed at the parent's top
    // left; the caller reports scrolling, the paint box's size and the
    // visible size, since the surface has no window of its own.
    explicit TExtImage(TCanvas* canvas);
    // A print surface over a bitmap of width x height pixels: never culled.
    TExtImage(TCanvas* canvas, int32_t width, int32_t height);
    TExtImage(const TExtImage&) = delete;
    TExtImage& operator=(const TExtImage&) = delete;

    TCanvas* GetCanvas() const { return FCanvas; }
    int32_t GetScale() const { return FScale; }
    bool IsPrint() const { return FPrint; }

    // Where the paint box sits in its scrolling parent (negative when scrolled).
    void SetControlPos(int32_t left, int32_t top) {
        FControlLeft = left;
        FControlTop = top;
    }
    int32_t GetControlLeft() const { return FControlLeft; }
    int32_t GetControlTop() const { return FControlTop; }
    // The paint box's size in pixels; Zoom and SetUnscaledSize change it.
    // The page in drawing units follows from it at the current scale.
    void SetControlSize(int32_t width, int32_t height);
    int32_t GetControlWidth() const { return FControlWidth; }
    int32_t GetControlHeight() const { return FControlHeight; }
    void SetViewSize(int32_t width, int32_t height) {
        FViewWidth = width;
        FViewHeight = height;
    }
    // A surface over a bitmap that keeps the whole page draws all of it,
    // in view or not: a part left undrawn (or unerased) while out of view
    // would show stale strokes when it scrolls in or is read as a picture.
    void SetWholePage(bool whole) { FWholePage = whole; }
    // Bitmap size of a print surface.
    void SetWidth(int32_t width) { FWidth = width; }
    void SetHeight(int32_t height) { FHeight = height; }
    int32_t GetWidth() const { return FWidth; }
    int32_t GetHeight() const { return FHeight; }

    // Scale times factor, held within 10..300, truncated; the paint box keeps
    // its size in drawing units, which stays the truth: the pixels follow
    // from it, so zooming out and in again gives back the same page.
    void Zoom(float factor);
    // Scale times factor, held within 10..500, truncated; for printing, so the
    // paint box is left as it is.
    void MultiplyScale(float factor);
    void SetUnscaledSize(int32_t width, int32_t height);
    // The surface's size in drawing units.
    TUnitPoint GetUnscaledSize() const;

    int32_t ToScreen(int32_t unit) const;
    int32_t ToModel(int32_t pixel) const;
    TUnitPoint ToScreen(int32_t x, int32_t y) const { return {ToScreen(x), ToScreen(y)}; }
    TUnitPoint ToModel(int32_t x, int32_t y) const { return {ToModel(x), ToModel(y)}; }
    // Screen point in the coordinates of the paint box's parent.
    TUnitPoint ToParent(int32_t x, int32_t y) const {
        return {x + FControlLeft, y + FControlTop};
    }

    // Pen width in pixels, not scaled.
    void SetPen(TColor colour, TPenMode mode, int32_t width);
    void SetBrushColor(TColor colour);
    void SetBrushStyle(TBrushStyle style);
    // size in drawing units; an empty name leaves the family to the canvas.
    void SetFont(int32_t size, TColor colour, bool bold, bool underline, std::string_view name);

    // Arguments in drawing units from here on.
    void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // Both x values first, then both y values.
    void Rectangle(int32_t left, int32_t right, int32_t top, int32_t bottom, bool fill);
    void FillRect(int32_t left, int32_t right, int32_t top, int32_t bottom);
    void DrawText(std::string_view text, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                  TTextAlign align);

    // In pixels of the canvas.
    bool IsPointVisible(int32_t x, int32_t y) const;
    bool IsSegmentVisible(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    bool IsRectVisible(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;

    // The frame around a block's own diagram and its two pin columns, in
    // drawing units from the page's unscaled size, so that they stay put at
    // every zoom.
    TUnitRect GetFrameRect() const;
    TUnitRect GetInputColumn() const;
    TUnitRect GetOutputColumn() const;
    TUnitRect GetPinColumn(bool output) const { return output ? GetOutputColumn() : GetInputColumn(); }
    void DrawFrame();

    // The pin at fraction (ten-thousandths) of its column's height: from
    // xFrom to xTo at y, y on the 10-unit grid.
    void GetFramePinPos(bool output, int32_t fraction, int32_t& xFrom, int32_t& xTo,
                        int32_t& y) const;
    void DrawFramePinStub(bool output, int32_t fraction);
    // Draws the caption of the pin, moved down below lastY when an earlier
    // caption sits there, and sets lastY to its y. false (nothing drawn,
    // lastY kept) when no place below lastY is left in the column.
    bool DrawFramePinLabel(bool output, int32_t fraction, int32_t& lastY, std::string_view text);
    // The pin of count evenly spaced ones within reach of y; false when none.
    bool HitFramePin(bool output, int32_t count, int32_t y, int32_t& index) const;
    // Fraction of pin index of count.
    static int32_t PinFraction(int32_t index, int32_t count);

  private:
    int32_t FramePinY(const TUnitRect& column, int32_t fraction) const;
    void ApplyBrush();

    TCanvas* FCanvas;
    int32_t FScale = 100;
    int32_t FViewWidth = 0;
    int32_t FViewHeight = 0;
    bool FPrint = false;
    bool FWholePage = false;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int32_t FControlLeft = 0;
    int32_t FControlTop = 0;
    int32_t FControlWidth = 0;
    int32_t FControlHeight = 0;
    int32_t FUnscaledWidth = 0;
    int32_t FUnscaledHeight = 0;
    TColor FBrushColour = clWhite;
    TBrushStyle FBrushStyle = TBrushStyle::Solid;
};
