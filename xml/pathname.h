// Names on disk are UTF-8, as every other program on the machine reads them,
// while the texts of the model stay in the code page. A text becomes a path,
// and a name read from disk becomes a text, through these and nowhere else,
// as the earlier platform's 8-bit file functions converted at the call.
// Paths that come from the environment, dialogs or command lines are UTF-8
// already and never pass through here.
#pragma once

#include <string>
#include <string_view>

// The text (code page) as UTF-8 bytes, for a name or a relative path on
// disk. Every byte has a character, so this never fails.
std::string TextToPath(std::string_view text);
// The name or path (UTF-8) as a text in the code page; false, with text
// untouched, when it holds a byte that is no UTF-8 or a character the code
// page lacks.
bool PathToText(std::string_view path, std::string& text);
// The path as a message in the code page shows it: each character the code
// page lacks, and each byte that is no UTF-8, becomes "?". Only for showing:
// what this gives is never stored or turned back into a path.
std::string ShownPath(std::string_view path);
// The first character of the UTF-8 text that the code page lacks, as UTF-8
// (the offending byte itself when it is no UTF-8); empty when it holds every
// character.
std::string FirstForeignCharacter(std::string_view path);
