/*
 * Carries out the model's drawing calls on one QPainter, turning colours and code page texts into
 * Qt's own on the way. Pen, brush and font calls only set state, which later drawing calls use, so
 * they must come first. The pen's mode and the text colour are held beside the painter, because
 * fills, texts and pictures always paint in plain source-over mode. Pictures are parsed when
 * loaded and rendered at the size each drawing call asks for.
 */
#include "qtcanvas/qtcanvas.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QLibraryInfo>

#include "xml/i18n.h"
#include "xml/pathname.h"

QColor ToQColor(TColor colour) {
    return QColor(ColorRed(colour), ColorGreen(colour), ColorBlue(colour));
}

// The same table as every name on disk goes through, so that a text reads
// alike in a window and in a file name.
QString FromCodePage(std::string_view text) {
    std::string utf8 = TextToPath(text);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QString Tr(const char* text) { return FromCodePage(I18N.Translate(text)); }

void InstallQtTexts(std::unique_ptr<QTranslator>& installed) {
    // The application does not own its translators, so the caller's pointer must keep the
    // installed one alive; it is null after a failed load.
    if (installed) QCoreApplication::removeTranslator(installed.get());
    installed = std::make_unique<QTranslator>();
    if (installed->load(Tr("qtbase_en"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(installed.get());
    else
        installed.reset();
}

std::unique_ptr<TSvgPicture> TSvgPicture::Load(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    auto renderer = std::make_unique<QSvgRenderer>(file.readAll());
    if (!renderer->isValid()) return nullptr;
    // The constructor is private, which rules out make_unique here.
    return std::unique_ptr<TSvgPicture>(new TSvgPicture(path, std::move(renderer)));
}

std::unique_ptr<TSvgPicture> TSvgPicture::FromData(const std::string& data) {
    auto renderer = std::make_unique<QSvgRenderer>(QByteArray(data.data(), qsizetype(data.size())));
    if (!renderer->isValid()) return nullptr;
    return std::unique_ptr<TSvgPicture>(new TSvgPicture(std::string(), std::move(renderer)));
}

TQtCanvas::TQtCanvas(QImage& image) : FPainter(&image) {
    // Diagram strokes are exact pixels, as the editor always drew them.
    FPainter.setRenderHint(QPainter::Antialiasing, false);
    FPainter.setRenderHint(QPainter::TextAntialiasing, true);
    SetPen(clBlack, 1, TPenMode::Copy);
    SetBrush(clWhite, TBrushStyle::Solid);
}

// Painting ends here at the latest, so the image must outlive the canvas.
TQtCanvas::~TQtCanvas() { FPainter.end(); }

// Lines and ellipses call this before each stroke, since a fill leaves the painter in source-over
// mode. NotXor inverts the exclusive or of pen and image, so the same stroke drawn twice restores
// the picture: a black pen turns a channel of 0xF0 into 0x0F, and then back into 0xF0.
void TQtCanvas::ApplyMode() {
    FPainter.setCompositionMode(FMode == TPenMode::NotXor
                                    ? QPainter::RasterOp_NotSourceXorDestination
                                    : QPainter::CompositionMode_SourceOver);
}

void TQtCanvas::SetPen(TColor colour, int32_t width, TPenMode mode) {
    QPen pen(ToQColor(colour));
    // Qt takes width 0 as a cosmetic pen and refuses negative widths; both become 1 here.
    pen.setWidth(std::max(1, width));
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    FPainter.setPen(pen);
    FMode = mode;
}

void TQtCanvas::SetBrush(TColor colour, TBrushStyle style) {
    // Kept as a member because FillRect and TextRect paint with it directly, while the painter's
    // copy fills ellipses. Without a brush an ellipse is only an outline, FillRect draws nothing
    // and a text gets no background.
    FBrush = style == TBrushStyle::Solid ? QBrush(ToQColor(colour)) : QBrush(Qt::NoBrush);
    FPainter.setBrush(FBrush);
}

void TQtCanvas::SetFont(const TFontSpec& spec) {
    QFont font;
    // The diagram's faces (Verdana, Arial, Tahoma) are all without serifs;
    // where the machine lacks one, its stand-in must be too.
    font.setStyleHint(QFont::SansSerif);
    if (!spec.Family.empty()) font.setFamily(FromCodePage(spec.Family));
    font.setPixelSize(std::max(1, spec.PixelHeight));
    font.setBold(spec.Bold);
    font.setItalic(spec.Italic);
    font.setUnderline(spec.Underline);
    font.setStrikeOut(spec.StrikeOut);
    FPainter.setFont(font);
    // A QFont has no colour, so it waits here until TextRect sets it as the pen.
    FTextColour = spec.Colour;
}

void TQtCanvas::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    ApplyMode();
    FPainter.drawLine(x0, y0, x1, y1);
}

void TQtCanvas::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    ApplyMode();
    FPainter.drawEllipse(QRect(left, top, right - left, bottom - top));
}

// The right and bottom edges are exclusive: left 10 and right 14 fill columns 10 to 13.
void TQtCanvas::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (FBrush.style() != Qt::NoBrush)
        FPainter.fillRect(QRect(left, top, right - left, bottom - top), FBrush);
}

void TQtCanvas::TextRect(int32_t clipLeft, int32_t clipTop, int32_t clipRight,
                         int32_t clipBottom, int32_t x, int32_t y, std::string_view text) {
    if (clipRight <= clipLeft || clipBottom <= clipTop) return;
    QRect clip(clipLeft, clipTop, clipRight - clipLeft, clipBottom - clipTop);
    // The clip and the text-coloured pen set below must not leak into later strokes; restore
    // brings back the caller's.
    FPainter.save();
    FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    FPainter.setClipRect(clip);
    if (FBrush.style() != Qt::NoBrush) FPainter.fillRect(clip, FBrush);
    FPainter.setPen(ToQColor(FTextColour));
    // y is the top of the text but drawText wants the baseline: with y 20 and an ascent of 12 it
    // is drawn at 32.
    FPainter.drawText(x, y + FPainter.fontMetrics().ascent(), FromCodePage(text));
    FPainter.restore();
}

// Measures with the font last set, so SetFont comes first. The height is that of the font, the
// same for every text, even an empty one.
TTextExtent TQtCanvas::TextExtent(std::string_view text) {
    QFontMetrics metrics = FPainter.fontMetrics();
    return {metrics.horizontalAdvance(FromCodePage(text)), metrics.height()};
}

void TQtCanvas::DrawPicture(const TCanvasPicture& picture, int32_t left, int32_t top,
                            int32_t right, int32_t bottom) {
    auto* svg = dynamic_cast<const TSvgPicture*>(&picture);
    // A picture of another kind is skipped without an error.
    if (!svg) return;
    FPainter.save();
    FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Smooth edges are for the picture alone; restore returns to the exact pixels of the strokes.
    FPainter.setRenderHint(QPainter::Antialiasing, true);
    svg->Renderer().render(&FPainter, QRectF(left, top, right - left, bottom - top));
    FPainter.restore();
}
