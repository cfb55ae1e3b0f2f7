// Printing a diagram: its bitmap kept as "$rep-tmp$.bmp" in the user's own
// temporary folder, laid on one page of a PDF beside it, and that PDF
// handed to lp, which is not waited for.
#pragma once

#include <string>

class QImage;
class QRect;
class QSize;

inline constexpr const char* kPrintBitmapName = "$rep-tmp$.bmp";
inline constexpr const char* kPrintPdfName = "$rep-tmp$.pdf";

// The rectangle of a page area that an image fills at the largest scale
// that shows it whole, centred.
QRect FitOnPage(const QSize& image, const QRect& area);

// Writes the bitmap and its one-page PDF into folder (replacing the last
// print's) and starts lp on the PDF. false with the reason in error when a
// file cannot be written or lp cannot be started.
bool PrintBitmap(const QImage& bitmap, const std::string& folder, std::string& error);
