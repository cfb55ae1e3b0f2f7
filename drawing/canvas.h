// The drawing layer under the diagram surface: integer pixels, pens with a
// copy or not-xor mode, solid or clear brushes, clipped text and pictures.
// The model draws only through this interface, so it stays free of windows;
// the editor paints through a QPainter canvas and tests through a recording one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A colour as block files and settings store it: red in the low byte, then
// green, then blue.
using TColor = uint32_t;

constexpr TColor MakeColor(uint8_t red, uint8_t green, uint8_t blue) {
    return TColor(red) | TColor(green) << 8 | TColor(blue) << 16;
}
constexpr uint8_t ColorRed(TColor colour) { return colour & 0xFF; }
constexpr uint8_t ColorGreen(TColor colour) { return colour >> 8 & 0xFF; }
constexpr uint8_t ColorBlue(TColor colour) { return colour >> 16 & 0xFF; }

constexpr TColor clBlack = MakeColor(0, 0, 0);
constexpr TColor clWhite = MakeColor(255, 255, 255);
constexpr TColor clSilver = MakeColor(192, 192, 192);
constexpr TColor clGray = MakeColor(128, 128, 128);
constexpr TColor clGreen = MakeColor(0, 128, 0);
constexpr TColor clPurple = MakeColor(128, 0, 128);
constexpr TColor clBlue = MakeColor(0, 0, 255);
constexpr TColor clRed = MakeColor(255, 0, 0);
// Anything selected on a diagram.
constexpr TColor clSelection = MakeColor(244, 11, 204);
// A grid stroke shared by lines of two different sources.
constexpr TColor clClash = MakeColor(251, 123, 30);

enum class TPenMode { Copy, NotXor };
enum class TBrushStyle { Solid, Clear };

struct TFontSpec {
    std::string Family;
    int32_t PixelHeight = 1;  // character height, never below 1
    TColor Colour = clBlack;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
};

struct TTextExtent {
    int32_t Width = 0;
    int32_t Height = 0;
};

// A picture the canvas can scale into a rectangle (block pictures are SVG).
class TCanvasPicture {
  public:
    virtual ~TCanvasPicture() = default;
    // The name it was loaded under; empty when made from memory.
    virtual const std::string& GetName() const = 0;
};

class TCanvas {
  public:
    virtual ~TCanvas() = default;

    virtual void SetPen(TColor colour, int32_t width, TPenMode mode) = 0;
    virtual void SetBrush(TColor colour, TBrushStyle style) = 0;
    virtual void SetFont(const TFontSpec& font) = 0;

    // With the pen, both ends included.
    virtual void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) = 0;
    // Outlined with the pen and filled with the brush, within the box
    // left..right, top..bottom (right and bottom excluded, as the platform's).
    virtual void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // Filled with the brush, no outline; right and bottom excluded.
    virtual void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // The text with its top-left corner at (x, y), cut at the clip box;
    // the background follows the brush (none when clear).
    virtual void TextRect(int32_t clipLeft, int32_t clipTop, int32_t clipRight,
                          int32_t clipBottom, int32_t x, int32_t y, std::string_view text) = 0;
    // Size of the text in the current font.
    virtual TTextExtent TextExtent(std::string_view text) = 0;
    // Nothing for a picture of another kind of canvas.
    virtual void DrawPicture(const TCanvasPicture& picture, int32_t left, int32_t top,
                             int32_t right, int32_t bottom) = 0;
};
