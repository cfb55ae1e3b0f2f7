/*
 * Checks the placing of a picture on a page and the whole way from a bitmap to the print command.
 * A small shell script named lp, put first in PATH, keeps the PDF it receives, so nothing reaches
 * a real printer. The PDF is then rendered back to pixels and compared with the source picture.
 * The failing cases check that an error text is returned and that lp was not run.
 */
#include "editor/windows/printreport.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStandardPaths>

#include <filesystem>

#include <sys/stat.h>

#include "tests/editor/windows/editorfixture.h"

namespace fs = std::filesystem;

namespace {

// The scale is the smaller of the two side ratios, and the spare room is halved. For 50x100 in a
// 400x400 area at (10, 20) the ratios are 8 and 4, so the result is 200x400 with its left edge at
// 10 + (400 - 200) / 2 = 110. An image without width gives an empty rectangle.
TEST(PrintLayout, FitsThePictureWholeAndCentred) {
    const struct {
        QSize Image;
        QRect Area;
        QRect Fitted;
    } rows[] = {
        {{100, 50}, {0, 0, 400, 400}, {0, 100, 400, 200}},
        {{50, 100}, {10, 20, 400, 400}, {110, 20, 200, 400}},
        {{800, 800}, {0, 0, 200, 100}, {50, 0, 100, 100}},
        {{0, 10}, {0, 0, 200, 100}, {0, 0, 0, 0}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FitOnPage(row.Image, row.Area), row.Fitted) << row.Image.width();
}

class PrintReport : public TEditorTest {
  protected:
    PrintReport() {
        fs::create_directories(Temp / "bin");
        // lp keeps a copy of the file it was given.
        WriteWholeFile(Temp / "bin/lp", "#!/bin/sh\ncp \"$1\" \"$0.pdf\" && echo \"$1\" > \"$0.log\"\n");
        // A PATH search only runs files with the execute bit.
        chmod((Temp / "bin/lp").c_str(), 0755);
        const char* path = getenv("PATH");
        // Copied because later setenv calls may invalidate the pointer from getenv.
        FPath = path ? path : "";
        fs::create_directories(Temp / "out");
    }
    ~PrintReport() override { setenv("PATH", FPath.c_str(), 1); }
    // Without lp, PATH is reduced to the out folder, so an lp installed on the system is not found
    // either.
    void UseLp(bool present) {
        setenv("PATH", present ? (Temp / "bin:" + FPath).c_str() : (Temp / "out").c_str(), 1);
    }

    // A picture with blocks of colour that a raster must find again.
    static QImage Picture() {
        QImage image(561, 397, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.fillRect(40, 40, 200, 120, QColor(0, 128, 0));
        painter.fillRect(300, 200, 220, 150, QColor(0, 0, 255));
        // This bar touches the left, right and bottom edges (380 + 17 = 397), so a cropped or
        // shifted print shows up.
        painter.fillRect(0, 380, 561, 17, QColor(244, 11, 204));
        return image;
    }

    std::string FPath;
};

TEST_F(PrintReport, ThePdfHasOnePageThatShowsTheBitmap) {
    UseLp(true);
    std::string error;
    QImage picture = Picture();
    ASSERT_TRUE(PrintBitmap(picture, Temp / "out", error)) << error;
    QImage bmp(QString::fromStdString(Temp / "out/$rep-tmp$.bmp"));
    EXPECT_EQ(bmp.convertToFormat(QImage::Format_RGB32), picture);
    // The script writes its log only after the copy succeeded, so waiting for the log also covers
    // lp.pdf.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(Temp / "bin/lp.log"); }));
    EXPECT_EQ(ReadWholeFile(Temp / "bin/lp.log"), Temp / "out/$rep-tmp$.pdf\n");

    TProgramRun info = RunProgram({Tool("pdfinfo"), Temp / "bin/lp.pdf"});
    ASSERT_EQ(info.ExitCode, 0) << info.Stderr;
    EXPECT_NE(info.Stdout.find("Pages:           1\n"), std::string::npos) << info.Stdout;

    // The page's raster, cut to where the picture lies, scaled back to the
    // bitmap's size: every pixel close to the bitmap's.
    TProgramRun raster =
        RunProgram({Tool("pdftoppm"), "-r", "72", "-png", "-singlefile", Temp / "bin/lp.pdf", Temp / "page"});
    ASSERT_EQ(raster.ExitCode, 0) << raster.Stderr;
    QImage page(QString::fromStdString(Temp / "page.png"));
    ASSERT_FALSE(page.isNull());
    // A4 landscape with 10 mm margins at 72 dpi.
    const int margin = qRound(10 / 25.4 * 72);
    QRect area(margin, margin, page.width() - 2 * margin, page.height() - 2 * margin);
    QImage shown = page.copy(FitOnPage(picture.size(), area))
                       .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);
    int64_t difference = 0;
    int far = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            QRgb a = picture.pixel(x, y), b = shown.pixel(x, y);
            int d = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                    std::abs(qBlue(a) - qBlue(b));
            difference += d;
            if (d > 90) ++far;
        }
    // Only the edges of the colour blocks may blur.
    EXPECT_LT(difference / (picture.width() * picture.height()), 12);
    // At most a fiftieth of the 561 x 397 = 222717 pixels, about 4454, may differ by more than 90
    // summed over the three channels.
    EXPECT_LT(far, picture.width() * picture.height() / 50);
}

TEST_F(PrintReport, APrintThatCannotStartSaysWhy) {
    std::string error;
    UseLp(false);
    EXPECT_FALSE(PrintBitmap(Picture(), Temp / "out", error));
    EXPECT_NE(error.find("lp"), std::string::npos) << error;

    // A link in the bitmap's place is not followed.
    UseLp(true);
    // An earlier bitmap has to go first, because create_symlink throws if the name is taken.
    fs::remove(Temp / "out/$rep-tmp$.bmp");
    fs::create_symlink(Temp / "elsewhere", Temp / "out/$rep-tmp$.bmp");
    error.clear();
    EXPECT_FALSE(PrintBitmap(Picture(), Temp / "out", error));
    EXPECT_NE(error.find("$rep-tmp$.bmp"), std::string::npos) << error;
    // The link's target did not exist, so writing through the link would have created it.
    EXPECT_FALSE(fs::exists(Temp / "elsewhere"));

    error.clear();
    EXPECT_FALSE(PrintBitmap(QImage(), Temp / "out", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(Temp / "bin/lp.log"));
}

}  // namespace
