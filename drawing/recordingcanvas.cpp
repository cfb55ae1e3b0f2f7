/*
 * Turns drawing calls into a list of records. The setters only change the current state; each
 * drawing call copies that state into a new record, so later changes of pen, brush or font leave
 * earlier records as they were.
 */
#include "drawing/recordingcanvas.h"

#include <algorithm>

void TRecordingCanvas::SetPen(TColor colour, int32_t width, TPenMode mode) {
    FCurrent.PenColour = colour;
    FCurrent.PenWidth = width;
    FCurrent.PenMode = mode;
}

void TRecordingCanvas::SetBrush(TColor colour, TBrushStyle style) {
    FCurrent.BrushColour = colour;
    FCurrent.BrushStyle = style;
}

void TRecordingCanvas::SetFont(const TFontSpec& font) { FCurrent.Font = font; }

// The reference is good only until the next record is added, since the vector may move its
// elements; callers fill in extra fields at once.
TCanvasOp& TRecordingCanvas::Record(TCanvasOpKind kind, int32_t a, int32_t b, int32_t c,
                                    int32_t d) {
    TCanvasOp& op = FOps.emplace_back(FCurrent);
    op.Kind = kind;
    op.A[0] = a;
    op.A[1] = b;
    op.A[2] = c;
    op.A[3] = d;
    return op;
}

void TRecordingCanvas::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Record(TCanvasOpKind::Line, x0, y0, x1, y1);
}

void TRecordingCanvas::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Record(TCanvasOpKind::Ellipse, left, top, right, bottom);
}

void TRecordingCanvas::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Record(TCanvasOpKind::FillRect, left, top, right, bottom);
}

void TRecordingCanvas::TextRect(int32_t clipLeft, int32_t clipTop, int32_t clipRight,
                                int32_t clipBottom, int32_t x, int32_t y,
                                std::string_view text) {
    TCanvasOp& op = Record(TCanvasOpKind::Text, clipLeft, clipTop, clipRight, clipBottom);
    op.A[4] = x;
    op.A[5] = y;
    op.Text = text;
}

TTextExtent TRecordingCanvas::TextExtent(std::string_view text) {
    int32_t height = FCurrent.Font.PixelHeight;
    // Width counts bytes, not characters. At height 12 a text of 3 bytes measures 18 by 12; the
    // minimum keeps height 1 from giving zero width.
    int32_t charWidth = std::max(1, height / 2);
    return {static_cast<int32_t>(text.size()) * charWidth, height};
}

void TRecordingCanvas::DrawPicture(const TCanvasPicture& picture, int32_t left, int32_t top,
                                   int32_t right, int32_t bottom) {
    // Only the name is copied, so the record doesn't depend on the picture's lifetime.
    Record(TCanvasOpKind::Picture, left, top, right, bottom).Text = picture.GetName();
}
