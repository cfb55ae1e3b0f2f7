// The desktop's list of recently used files (recently-used.xbel), read for
// the block files in it. The desktop keeps the list; the editor only reads it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The local block files (".ab") of the list, newest first, at most limit,
// each once. Entries that are not local "file:" URIs or do not decode are
// left out; a text that is no such list gives none.
std::vector<std::string> RecentBlockFiles(std::string_view xbel, size_t limit = 26);
// $XDG_DATA_HOME/recently-used.xbel, else ~/.local/share/recently-used.xbel;
// empty when neither is set.
std::string RecentListPath();
