// The window layer is where 8-bit texts meet Unicode: texts of the model and
// the language files are in the machine's code page, paths are native bytes.
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "qtcanvas/qtcanvas.h"

// QString FromCodePage(std::string_view text) and QString Tr(const char*
// text), the translation of an English text ready to show, come with the
// canvas, which dravex's windows share.

// Characters the code page cannot hold become "?".
std::string ToCodePage(const QString& text);
QString PathToQ(const std::string& path);
std::string QToPath(const QString& path);
