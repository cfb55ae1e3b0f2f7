/*
 * Converts between the Unicode strings of Qt and the 8-bit strings of the model. Texts go through
 * UTF-8 to the code page, while file names go through QFile's own encoding.
 */
#include "editor/windows/qttext.h"

#include <QFile>

#include "model/algoblock.h"
#include "xml/pathname.h"

std::string ToCodePage(const QString& text) {
    return ShownPath(text.toUtf8().toStdString());
}

bool ExactCodePage(const QString& text, std::string& converted) {
    return PathToText(text.toUtf8().toStdString(), converted);
}

QString PathToQ(const std::string& path) { return QFile::decodeName(path.c_str()); }

QString BlockTitle(const TAlgoBlock& block) {
    return PathToQ(block.GetFileName()) +
           FromCodePage(" (" + block.GetCaption() + " - " + block.GetComment() + ")");
}

std::string QToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
