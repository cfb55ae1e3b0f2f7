#include "editor/windows/qttext.h"

#include <QFile>

#include <iconv.h>

#include "xml/codepage.h"

std::string ToCodePage(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    std::string name = "CP" + std::to_string(GetCodePage());
    iconv_t convert = iconv_open(name.c_str(), "UTF-8");
    if (convert == iconv_t(-1)) return text.toLatin1().toStdString();
    std::string out(size_t(utf8.size()) + 1, '\0');
    char* in = utf8.data();
    size_t inLeft = size_t(utf8.size());
    char* to = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0 && iconv(convert, &in, &inLeft, &to, &outLeft) == size_t(-1)) {
        if (outLeft == 0) break;
        // Skip the whole character the code page lacks, not just one byte.
        *to++ = '?', --outLeft;
        do ++in, --inLeft;
        while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
    }
    iconv_close(convert);
    return std::string(out.data(), size_t(to - out.data()));
}

QString PathToQ(const std::string& path) { return QFile::decodeName(path.c_str()); }

std::string QToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
