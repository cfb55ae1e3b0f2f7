// The desktop's list of recently used files (recently-used.xbel): read for
// the block files in it, and told of each block file the user opens or
// saves under a new name, as the desktop's own file dialogs do. Other
// programs keep their entries in the same list; the editor changes nothing
// of theirs.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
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

// The list xbel with path (a local file) as used at stamp (RecentStamp): an
// entry of that file gets the stamp as its modified and visited times, any
// other file gets a new entry at the end; everything else stays byte for
// byte. A blank text gives a new list. false, with merged empty, when xbel
// is no such list.
bool AddRecentFile(std::string_view xbel, const std::string& path, const std::string& stamp,
                   std::string& merged);
// A time as the list writes it ("2024-06-17T10:20:30.000000Z", UTC).
std::string RecentStamp(std::chrono::system_clock::time_point when);
// Adds file to the list at listPath: read, merged, written to a temporary
// file beside it and renamed over it, so that the list is whole at every
// moment. A list that changed in the meantime is merged again. false, with
// the reason in *error, when the list is no list (it is left untouched) or
// cannot be read or written. written, when given, runs each time a merge
// lies written beside the list, before the list is looked at again: where
// a test plays the other program that changes the list in between.
bool AddToRecentList(const std::string& listPath, const std::string& file,
                     const std::string& stamp, std::string* error = nullptr,
                     const std::function<void()>& written = {});
