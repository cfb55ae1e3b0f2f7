// The window layer is where 8-bit texts meet Unicode: texts of the model and
// the language files are in the machine's code page, paths are native bytes.
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "qtcanvas/qtcanvas.h"

class TAlgoBlock;

// QString FromCodePage(std::string_view text) and QString Tr(const char*
// text), the translation of an English text ready to show, come with the
// canvas, which dravex's windows share.

// Characters the code page cannot hold become "?": for texts where that
// does no harm. A name that becomes a file takes ExactCodePage.
std::string ToCodePage(const QString& text);
// false, with converted untouched, when the code page lacks a character.
bool ExactCodePage(const QString& text, std::string& converted);
QString PathToQ(const std::string& path);
// A diagram window's title: the block's file as on disk, its caption and
// its comment.
QString BlockTitle(const TAlgoBlock& block);
std::string QToPath(const QString& path);
