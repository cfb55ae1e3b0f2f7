/*
 * Turns a picture into a one-page PDF and hands it to the lp command. PrintBitmap builds the BMP
 * and then the PDF in memory, and writes each to the given folder in one go. FitOnPage places the
 * picture on the page. The first step that fails ends the job and leaves its reason in error.
 */
#include "editor/windows/printreport.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRect>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "editor/windows/shellcommands.h"
#include "xml/i18n.h"

namespace {

// Writes bytes to path; a symbolic link in its place is refused, not
// followed.
bool WriteNoFollow(const std::string& path, const QByteArray& bytes, std::string& error) {
    // The mode 0600 counts only when the file is created; a file already there is emptied and
    // keeps its mode.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    // write may take fewer bytes than offered, so the loop goes on from where it stopped; a call
    // interrupted by a signal is repeated.
    while (left > 0) {
        ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // The message is made before the close, which could change errno.
            error = path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        at += written;
        left -= written;
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

QRect FitOnPage(const QSize& image, const QRect& area) {
    if (image.isEmpty() || area.isEmpty()) return QRect(area.topLeft(), QSize(0, 0));
    // A 200 by 100 picture in a 1000 by 1000 area grows to 1000 by 500 and starts 250 below the
    // top.
    QSize fitted = image.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.left() + (area.width() - fitted.width()) / 2,
                 area.top() + (area.height() - fitted.height()) / 2, fitted.width(),
                 fitted.height());
}

bool PrintBitmap(const QImage& bitmap, const std::string& folder, std::string& error) {
    QByteArray bmp;
    QBuffer bmpBuffer(&bmp);
    bmpBuffer.open(QIODevice::WriteOnly);
    if (bitmap.isNull() || !bitmap.save(&bmpBuffer, "BMP")) {
        error = I18N.Translate("The picture is too large");
        return false;
    }
    if (!WriteNoFollow(folder + "/" + kPrintBitmapName, bmp, error)) return false;

    QByteArray pdf;
    QBuffer pdfBuffer(&pdf);
    pdfBuffer.open(QIODevice::WriteOnly);
    {
        // The painter and then the writer end with this block, which completes the PDF; before
        // that the bytes in pdf are unfinished.
        QPdfWriter writer(&pdfBuffer);
        writer.setCreator("TOVALIK");
        writer.setResolution(300);
        QPageLayout::Orientation orientation = bitmap.width() > bitmap.height()
                                                   ? QPageLayout::Landscape
                                                   : QPageLayout::Portrait;
        // The layout is set before the painter starts, as it could not change a page already
        // begun.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(FitOnPage(bitmap.size(), painter.viewport()), bitmap);
    }
    const std::string pdfPath = folder + "/" + kPrintPdfName;
    if (!WriteNoFollow(pdfPath, pdf, error)) return false;
    if (!StartDetached({"lp", pdfPath})) {
        error = "lp: " + I18N.Translate("cannot be started");
        return false;
    }
    return true;
}
