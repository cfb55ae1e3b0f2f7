/*
 * Converts between drawing units and pixels with one percentage scale and draws on the canvas
 * through it, skipping lines and text out of view. The paint box's size is held in both measures:
 * SetControlSize derives units from pixels, while Zoom and SetUnscaledSize derive pixels from
 * units. The page in units gives the frame, the frame gives the pin columns, and stubs, captions
 * and hit tests place pins through FramePinY, so they agree. A print surface takes its size from
 * its bitmap instead. Without a canvas the arithmetic still works and nothing is drawn.
 */
#include "drawing/image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

int32_t RoundToMultiple(int32_t a, int32_t step) {
    if (step < 1) return a;
    int32_t rest = a % step;
    if (rest == 0) return a;
    int32_t below = a / step * step;
    // With step 10, 25 leaves a rest of 5, which is not above 5, so it gives 20; 26 gives 30. A
    // negative rest never passes the test, so -26 gives -20.
    return rest > step / 2 ? below + step : below;
}

int32_t RoundUpToMultiple(int32_t a, int32_t step) {
    if (step < 1 || a % step == 0) return a;
    return a / step * step + step;
}

int32_t RoundFloat(double x) {
    if (std::isnan(x)) return 0;
    // Truncation after adding the half gives 2.5 as 3 and -2.5 as -3. The clamp comes before the
    // cast, since casting a double beyond the 32-bit range is undefined.
    double rounded = x > 0 ? x + 0.5 : x - 0.5;
    constexpr double low = std::numeric_limits<int32_t>::min();
    constexpr double high = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(std::trunc(rounded), low, high));
}

bool IsValidDayMonth(int32_t day, int32_t month) {
    static constexpr int32_t days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month >= 1 && month <= 12 && day >= 1 && day <= days[month - 1];
}

bool IsValidTime(int32_t minutes, int32_t hours) {
    return minutes >= 0 && minutes <= 59 && hours >= 0 && hours <= 23;
}

TExtImage::TExtImage(TCanvas* canvas) : FCanvas(canvas) {}

TExtImage::TExtImage(TCanvas* canvas, int32_t width, int32_t height)
    : FCanvas(canvas), FPrint(true), FWidth(width), FHeight(height) {}

namespace {

// Products in 64 bits: a page of a few thousand units at 500 % and mouse
// pixels times 100 stay far inside, but nothing a caller passes can overflow.
int32_t Scaled(int32_t value, int32_t times, int32_t by) {
    // Truncates toward zero: 15 units at 50 % give 7 pixels, and 7 pixels give back 14 units, so a
    // round trip can lose units.
    return static_cast<int32_t>(int64_t(value) * times / by);
}

int32_t ScaleTimes(int32_t scale, float factor, int32_t highest) {
    float wanted = static_cast<float>(scale) * factor;
    if (!(wanted >= TExtImage::MinScale)) return TExtImage::MinScale;  // also NaN
    // Bounded before the cast: 250 times 1.5 is 375, which becomes 300 on screen but stays 375 for
    // print.
    if (wanted > static_cast<float>(highest)) return highest;
    return static_cast<int32_t>(wanted);
}

}  // namespace

int32_t TExtImage::ToScreen(int32_t unit) const { return Scaled(unit, FScale, 100); }

int32_t TExtImage::ToModel(int32_t pixel) const { return Scaled(pixel, 100, FScale); }

void TExtImage::SetControlSize(int32_t width, int32_t height) {
    FControlWidth = width;
    FControlHeight = height;
    FUnscaledWidth = ToModel(width);
    FUnscaledHeight = ToModel(height);
}

void TExtImage::Zoom(float factor) {
    FScale = ScaleTimes(FScale, factor, MaxScreenScale);
    // The units are kept and the pixels follow: 400 units are 400 pixels at 100 % and 200 after a
    // factor of 0.5.
    SetUnscaledSize(FUnscaledWidth, FUnscaledHeight);
}

void TExtImage::MultiplyScale(float factor) { FScale = ScaleTimes(FScale, factor, MaxPrintScale); }

void TExtImage::SetUnscaledSize(int32_t width, int32_t height) {
    FUnscaledWidth = width;
    FUnscaledHeight = height;
    FControlWidth = ToScreen(width);
    FControlHeight = ToScreen(height);
}

TUnitPoint TExtImage::GetUnscaledSize() const {
    // The bitmap is fixed, so the page in units shrinks as the scale grows: 2000 pixels at 200 %
    // are 1000 units.
    if (FPrint) return {ToModel(FWidth), ToModel(FHeight)};
    return {FUnscaledWidth, FUnscaledHeight};
}

void TExtImage::SetPen(TColor colour, TPenMode mode, int32_t width) {
    if (FCanvas) FCanvas->SetPen(colour, width, mode);
}

// The canvas takes colour and style together, so both are remembered and sent again when either is
// set.
void TExtImage::ApplyBrush() {
    if (FCanvas) FCanvas->SetBrush(FBrushColour, FBrushStyle);
}

void TExtImage::SetBrushColor(TColor colour) {
    FBrushColour = colour;
    ApplyBrush();
}

void TExtImage::SetBrushStyle(TBrushStyle style) {
    FBrushStyle = style;
    ApplyBrush();
}

void TExtImage::SetFont(int32_t size, TColor colour, bool bold, bool underline,
                        std::string_view name) {
    if (!FCanvas) return;
    TFontSpec font;
    font.Family = std::string(name);
    font.PixelHeight = std::max(1, ToScreen(size));
    font.Colour = colour;
    font.Bold = bold;
    font.Underline = underline;
    FCanvas->SetFont(font);
}

void TExtImage::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    TUnitPoint from = ToScreen(x0, y0);
    TUnitPoint to = ToScreen(x1, y1);
    if (FCanvas && IsRectVisible(from.X, from.Y, to.X, to.Y))
        FCanvas->Line(from.X, from.Y, to.X, to.Y);
}

void TExtImage::Rectangle(int32_t left, int32_t right, int32_t top, int32_t bottom, bool fill) {
    Line(left, top, left, bottom);
    Line(left, bottom, right, bottom);
    Line(right, bottom, right, top);
    Line(right, top, left, top);
    if (fill) FillRect(left, right, top, bottom);
}

void TExtImage::FillRect(int32_t left, int32_t right, int32_t top, int32_t bottom) {
    if (!FCanvas) return;
    TUnitPoint from = ToScreen(left, top);
    TUnitPoint to = ToScreen(right, bottom);
    FCanvas->FillRect(from.X, from.Y, to.X, to.Y);
}

void TExtImage::DrawText(std::string_view text, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         TTextAlign align) {
    if (!FCanvas) return;
    TUnitPoint topLeft = ToScreen(x0, y0);
    TUnitPoint bottomRight = ToScreen(x1, y1);
    int32_t left = topLeft.X + 2, top = topLeft.Y + 2;
    int32_t right = bottomRight.X - 2, bottom = bottomRight.Y - 2;
    // Measured in the canvas's current font, so SetFont must come before. In a box of 0 to 100
    // pixels, left is 2 and right 98; a text 40 wide starts at 58 when right-aligned and at 30
    // when centred.
    TTextExtent extent = FCanvas->TextExtent(text);
    // A text too wide for its box starts at the box's left edge and is cut
    // on the right, never pushed out to the left.
    int32_t x = left;
    if (align == TTextAlign::Right)
        x = std::max(x, right - extent.Width);
    else if (align == TTextAlign::Centre)
        x = std::max(x, (left + right) / 2 - extent.Width / 2);
    int32_t y = std::max(top, (top + bottom) / 2 - extent.Height / 2);
    if (IsRectVisible(x, y, right, bottom))
        FCanvas->TextRect(topLeft.X + 1, topLeft.Y + 1, bottomRight.X - 1, bottomRight.Y - 1, x, y,
                          text);
}

bool TExtImage::IsPointVisible(int32_t x, int32_t y) const {
    if (FPrint || FWholePage) return true;
    // The scroll offset turns the window into paint box pixels: with FControlLeft at -200 and a
    // view 500 wide, x from 200 to 700 is visible.
    return -FControlLeft <= x && x <= FViewWidth - FControlLeft && -FControlTop <= y &&
           y <= FViewHeight - FControlTop;
}

bool TExtImage::IsSegmentVisible(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    if (FPrint || FWholePage) return true;
    // Ordered so that the crossing tests below can take the first end as the left or upper one.
    if (x1 < x0 || (x1 == x0 && y1 < y0)) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (IsPointVisible(x0, y0) || IsPointVisible(x1, y1)) return true;
    // A long straight stroke can cross the whole window with both ends out
    // of sight.
    if (x0 == x1) return y0 < -FControlTop && y1 > FViewHeight - FControlTop;
    if (y0 == y1) return x0 < -FControlLeft && x1 > FViewWidth - FControlLeft;
    return false;
}

// Line passes its ends as opposite corners, so a slanted stroke is judged by the edges of its box.
bool TExtImage::IsRectVisible(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    return IsSegmentVisible(x0, y0, x0, y1) || IsSegmentVisible(x0, y1, x1, y1) ||
           IsSegmentVisible(x1, y1, x1, y0) || IsSegmentVisible(x1, y0, x0, y0);
}

TUnitRect TExtImage::GetFrameRect() const {
    TUnitPoint page = GetUnscaledSize();
    return {FrameLeft, FrameTop, page.X - FrameLeft, page.Y - FrameTop};
}

TUnitRect TExtImage::GetInputColumn() const {
    TUnitRect frame = GetFrameRect();
    return {20, RoundToMultiple(frame.Top, 10), frame.Left, frame.Bottom};
}

TUnitRect TExtImage::GetOutputColumn() const {
    TUnitRect frame = GetFrameRect();
    return {frame.Right, RoundToMultiple(frame.Top, 10), frame.Right + 80, frame.Bottom};
}

void TExtImage::DrawFrame() {
    TUnitRect frame = GetFrameRect();
    Rectangle(frame.Left, frame.Right, frame.Top, frame.Bottom, false);
}

int32_t TExtImage::PinFraction(int32_t index, int32_t count) {
    // The pins split the height into count + 1 parts: three pins get 2500, 5000 and 7500.
    return static_cast<int32_t>(int64_t(index + 1) * 10000 / (int64_t(count) + 1));
}

int32_t TExtImage::FramePinY(const TUnitRect& column, int32_t fraction) const {
    int64_t offset = int64_t(fraction) * (column.Bottom - column.Top) / 10000;
    // In a column from 20 to 580, fraction 3333 gives an offset of 186 and y 206, moved to 210 on
    // the grid. Nearby fractions can thus share a y.
    return RoundUpToMultiple(static_cast<int32_t>(offset + column.Top), 10);
}

void TExtImage::GetFramePinPos(bool output, int32_t fraction, int32_t& xFrom, int32_t& xTo,
                               int32_t& y) const {
    TUnitRect column = GetPinColumn(output);
    xFrom = column.Left;
    xTo = column.Right;
    y = FramePinY(column, fraction);
}

void TExtImage::DrawFramePinStub(bool output, int32_t fraction) {
    int32_t xFrom, xTo, y;
    GetFramePinPos(output, fraction, xFrom, xTo, y);
    Line(xFrom, y, xTo, y);
}

bool TExtImage::DrawFramePinLabel(bool output, int32_t fraction, int32_t& lastY,
                                  std::string_view text) {
    TUnitRect column = GetPinColumn(output);
    int32_t y = FramePinY(column, fraction);
    // Beyond the whole height the pin's y grows no more (and a column of no
    // height never grows): there is no free place for this caption.
    while (y <= lastY) {
        if (fraction >= 10000) return false;
        // Steps by ten-thousandths until y reaches the next grid row: in a column from 20 to 580
        // with lastY at 160, fraction 2500 grows to 2518 and y to 170.
        y = FramePinY(column, ++fraction);
    }
    auto top = static_cast<int32_t>(y - 100.0 / 3);
    auto bottom = static_cast<int32_t>(y - 20.0 / 3);
    DrawText(text, column.Left, top, column.Right, bottom,
             output ? TTextAlign::Right : TTextAlign::Left);
    lastY = y;
    return true;
}

// The first pin within reach wins, and index is untouched on a miss. The reach is under 20 units
// at 50 % and under 5 at 200 %.
bool TExtImage::HitFramePin(bool output, int32_t count, int32_t y, int32_t& index) const {
    TUnitRect column = GetPinColumn(output);
    for (int32_t i = 0; i < count; ++i) {
        int32_t pinY = FramePinY(column, PinFraction(i, count));
        // Within reach on screen, so a pin can be hit at every zoom.
        if (std::abs(int64_t(pinY) - y) * FScale < int64_t(PinHitPixels) * 100) {
            index = i;
            return true;
        }
        // Pins run downwards, so those after the first one below y are no nearer.
        if (pinY > y) return false;
    }
    return false;
}
