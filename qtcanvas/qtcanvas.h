// The canvas on a QImage through QPainter (Qt Gui only, no widgets), and
// block pictures loaded from SVG. Texts arrive in the machine's 8-bit code
// page and are turned into Unicode here, at the window layer.
#pragma once

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTranslator>

#include <memory>
#include <string>

#include "drawing/canvas.h"
#include "model/pictureloader.h"

// Also a picture handle of the model, so that blocks can carry it.
class TSvgPicture final : public TCanvasPicture, public TPicture {
  public:
    // nullptr when the file does not open or is no valid SVG.
    static std::unique_ptr<TSvgPicture> Load(const std::string& path);
    // nullptr when the bytes are no valid SVG.
    static std::unique_ptr<TSvgPicture> FromData(const std::string& data);

    const std::string& GetName() const override { return FName; }
    QSvgRenderer& Renderer() const { return *FRenderer; }

  private:
    TSvgPicture(std::string name, std::unique_ptr<QSvgRenderer> renderer)
        : FName(std::move(name)), FRenderer(std::move(renderer)) {}
    std::string FName;
    std::unique_ptr<QSvgRenderer> FRenderer;
};

// Loads the model's pictures from SVG files.
class TSvgPictureLoader final : public TPictureLoader {
  public:
    TPictureHandle Load(const std::string& path) override { return TSvgPicture::Load(path); }
};

// Draws into image for as long as it lives; fonts need a QGuiApplication.
class TQtCanvas final : public TCanvas {
  public:
    explicit TQtCanvas(QImage& image);
    ~TQtCanvas() override;
    TQtCanvas(const TQtCanvas&) = delete;
    TQtCanvas& operator=(const TQtCanvas&) = delete;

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

  private:
    void ApplyMode();

    QPainter FPainter;
    TPenMode FMode = TPenMode::Copy;
    TColor FTextColour = clBlack;
    QBrush FBrush;
};

QColor ToQColor(TColor colour);
// An 8-bit text of the current code page as Unicode, each text on its own:
// nothing of one conversion carries over to the next.
QString FromCodePage(std::string_view text);
// The translation of an English text from the language file (written in
// the machine's code page), ready to show.
QString Tr(const char* text);
// Puts Qt's own translation of the loaded language file in place of the one
// installed before (the file the language file gives for "qtbase_en"); a
// file that is not installed leaves Qt's own texts English.
void InstallQtTexts(std::unique_ptr<QTranslator>& installed);
