// Path and folder helpers of the model and the editor. Paths are native;
// the functions that take paths apart accept "\" as well as "/", since
// relative paths stored in block files and descriptions keep "\".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Called once for every file (or link) copied or deleted.
using TProgressProc = std::function<void()>;

// The folder (without a trailing separator) and the file name; the folder
// is empty for a bare name.
void SplitFileName(std::string_view path, std::string& folder, std::string& name);
// The path without the point and extension of its last component.
std::string StripExtension(std::string_view path);
// The extension (with its point) in place of the last component's one, or
// appended when that component has none.
std::string ChangeExtension(std::string_view path, std::string_view extension);
// Whether the file is a folder's block file: its name without extension
// equals the name of its folder, exactly (file names here tell case apart).
bool IsFolderBlockFile(std::string_view path);
// Without trailing space, TAB, LF, CR and NUL.
std::string TrimTrailingBlanks(std::string_view text);
// Trimmed, and every run of separators made one.
std::string CollapseBackslashes(std::string_view text);
// folder/Xn.extension for the smallest n from 0 that names nothing yet; ""
// when a name cannot be looked up, with the reason in error.
std::string FirstFreeNumberedPath(const std::string& folder, std::string_view extension,
                                  std::string* error = nullptr);

// Whether the folder exists afterwards, its missing parents made first;
// created, when given, takes each folder made, outermost first (also when
// a later one could not be made).
bool CreateFolderTree(const std::string& path, std::vector<std::string>* created = nullptr);
// Takes away the folders CreateFolderTree made, innermost first; one that
// holds anything by now stays, and so do the folders around it.
void RemoveCreatedFolders(const std::vector<std::string>& created);
// A source entry as CopyBlockFolder read it. A move deletes it only while
// it is still that entry, unchanged: a file written meanwhile stays.
struct TCopiedEntry {
    std::string Path;
    bool Folder = false;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    int64_t ModifiedNs = 0;
};

// Copies a block folder into target: the folder's own block file and
// description take the target folder's name. Links inside are copied as
// links and never entered; a link given as the source is refused, and so is
// a target inside the source. Copied files get the owner's write bit; a
// file already in the target is replaced. false as soon as anything fails:
// a file that could not be replaced or read, an entry that is no file,
// folder or link (a pipe is never opened), two entries that would take one
// name. Then every file, link and folder the copy made (missing parents of
// the target included) is removed again, and what was there before stays;
// error, when given, takes the path that stopped the copy and why, as a
// text to show. copied, when given, takes every source entry a copy that
// succeeds read, folders before their entries (empty after a failure).
bool CopyBlockFolder(const std::string& source, const std::string& target,
                     const TProgressProc& progress = nullptr, std::string* error = nullptr,
                     std::vector<TCopiedEntry>* copied = nullptr);
// Deletes from the source what a copy read (copied as CopyBlockFolder gave
// it), links as links: a file or link that changed or came since, and the
// folders around it, stay, and so does whatever cannot be deleted. Returns
// what stays, sorted: each entry the copy did not read or that changed, a
// folder it did not read named as a whole.
std::vector<std::string> DeleteCopiedEntries(const std::vector<TCopiedEntry>& copied,
                                             const TProgressProc& progress = nullptr);
// The text that names what a move left in the old folder, one path a line.
std::string KeptEntriesText(const std::vector<std::string>& kept);
// The first path in target that copying the source folder's entries there
// (as CopyBlockFolder names them) would write and that already exists, as a
// file, folder or link; empty when there is none (or the target cannot be
// looked into).
std::string FirstTakenName(const std::string& source, const std::string& target);
// Moves a block folder to target (which must not exist, the source's own
// name included), its block file and description taking the target's name:
// renamed when rename is set and the system can, else copied whole and only
// then what was copied deleted from the source (DeleteCopiedEntries); kept,
// when given, takes what stays there. false, with every file where it was
// and no partial target, when anything failed. progress is the copy's.
bool MoveBlockFolder(const std::string& source, const std::string& target, bool rename,
                     std::vector<std::string>* kept = nullptr,
                     const TProgressProc& progress = nullptr);
// Renames a file without ever replacing another; false when the target
// exists or the rename fails (from keeps its name).
bool RenameNoReplace(const std::string& from, const std::string& to);
// Deletes the tree and the folder itself, read-only files included; links
// inside are removed as links and a link given as the tree is refused. Goes
// on past failures; true when the folder is gone.
bool DeleteFolderTree(const std::string& folder, const TProgressProc& progress = nullptr);
// Files and links in the whole tree (folders not counted, links not
// entered): as many as the copy and delete report progress for.
int32_t CountFiles(const std::string& folder);
