// A canvas that draws nothing and keeps every call with the pen, brush and
// font it was made with, so tests can check what a drawing did. Its text
// metrics are fixed: a character is half the font's pixel height wide (at
// least 1 pixel) and a line is the pixel height tall.
#pragma once

#include <string>
#include <vector>

#include "drawing/canvas.h"

enum class TCanvasOpKind { Line, Ellipse, FillRect, Text, Picture };

struct TCanvasOp {
    TCanvasOpKind Kind = TCanvasOpKind::Line;
    // Line: x0, y0, x1, y1. Ellipse, FillRect, Picture: left, top, right,
    // bottom. Text: clip left, top, right, bottom, then x, y.
    int32_t A[6] = {0, 0, 0, 0, 0, 0};
    std::string Text;  // the text, or the picture's name
    TColor PenColour = clBlack;
    int32_t PenWidth = 1;
    TPenMode PenMode = TPenMode::Copy;
    TColor BrushColour = clWhite;
    TBrushStyle BrushStyle = TBrushStyle::Solid;
    TFontSpec Font;
};

class TRecordingCanvas final : public TCanvas {
  public:
    void SetPen(TColor colour, int32_t width, TPenMode mode) override;
    void SetBrush(TColor colour, TBrushStyle style) override;
    void SetFont(const TFontSpec& font) override;
    void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void TextRect(int32_t clipLeft, int32_t clipTop, int32_t clipRight, int32_t clipBottom,
                  int32_t x, int32_t y, std::string_view text) override;
    TTextExtent TextExtent(std::string_view text) override;
    void DrawPicture(const TCanvasPicture& picture, int32_t left, int32_t top, int32_t right,
                     int32_t bottom) override;

    const std::vector<TCanvasOp>& Ops() const { return FOps; }
    void Clear() { FOps.clear(); }
    const TFontSpec& Font() const { return FCurrent.Font; }

  private:
    TCanvasOp& Record(TCanvasOpKind kind, int32_t a, int32_t b, int32_t c, int32_t d);

    TCanvasOp FCurrent;  // the state that the next call records
    std::vector<TCanvasOp> FOps;
};

// A picture that only has a name, for drawing on the recording canvas.
class TNamedPicture final : public TCanvasPicture {
  public:
    explicit TNamedPicture(std::string name) : FName(std::move(name)) {}
    const std::string& GetName() const override { return FName; }

  private:
    std::string FName;
};
