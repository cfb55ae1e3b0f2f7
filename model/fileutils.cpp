#include "model/fileutils.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "base/pathparts.h"
#include "xml/atomicfile.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Index of the last separator; npos when there is none.
size_t LastSeparator(std::string_view path) {
    for (size_t at = path.size(); at > 0; --at)
        if (IsSeparator(path[at - 1])) return at - 1;
    return std::string_view::npos;
}


// Where the extension of the last component starts; npos when it has none.
size_t ExtensionStart(std::string_view path) {
    size_t separator = LastSeparator(path);
    size_t from = separator == std::string_view::npos ? 0 : separator + 1;
    size_t point = path.rfind('.');
    return point != std::string_view::npos && point >= from ? point : std::string_view::npos;
}

std::string Join(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

struct TDirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using TDirHandle = std::unique_ptr<DIR, TDirCloser>;

// The names in a folder without "." and "..", read before anything in the
// folder changes; false when the folder cannot be read.
bool ListFolder(const std::string& folder, std::vector<std::string>& names) {
    TDirHandle dir(::opendir(folder.c_str()));
    if (!dir) return false;
    errno = 0;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    return errno == 0;
}

bool IsRealFolder(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int64_t ModifiedNs(const struct stat& status) {
    return int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

TCopiedEntry CopiedEntry(const std::string& path, const struct stat& status) {
    return TCopiedEntry{path, S_ISDIR(status.st_mode), uint64_t(status.st_dev),
                        uint64_t(status.st_ino), int64_t(status.st_size), ModifiedNs(status)};
}

// Whether the entry at the path is still the one the copy read, as far as
// its identity, size and time of its last write tell.
bool Unchanged(const TCopiedEntry& entry, const struct stat& status) {
    return uint64_t(status.st_dev) == entry.Device && uint64_t(status.st_ino) == entry.Inode &&
           int64_t(status.st_size) == entry.Size && ModifiedNs(status) == entry.ModifiedNs &&
           bool(S_ISDIR(status.st_mode)) == entry.Folder;
}

// One copy of a folder tree: what it made, so that a copy that fails can
// take exactly that away again, and what stopped it.
struct TCopyRun {
    const TProgressProc& Progress;
    // Every file, link and folder the copy made, in the order made; what
    // it only replaced is not among them.
    std::vector<std::string> Made;
    // Every source entry read, folders before their entries.
    std::vector<TCopiedEntry> Copied;
    std::string Error;

    bool Fail(const std::string& path, const char* what, int error) {
        return Fail(path, what, error == 0 ? std::string() : std::strerror(error));
    }
    bool Fail(const std::string& path, const char* what, const std::string& detail) {
        Error = "'" + path + "' " + I18N.Translate(what);
        if (!detail.empty()) Error += ": " + detail;
        return false;
    }
    bool Taken(const std::string& path) {
        Error = "'" + path + "' " + I18N.Translate("already exists");
        return false;
    }
    bool WasMade(const std::string& path) const {
        return std::find(Made.begin(), Made.end(), path) != Made.end();
    }
    // Made in reverse order: a folder's entries go before the folder. A
    // folder that holds anything the copy did not make stays.
    void Undo() {
        for (auto at = Made.rbegin(); at != Made.rend(); ++at) {
            struct stat status {};
            if (::lstat(at->c_str(), &status) != 0) continue;
            if (S_ISDIR(status.st_mode))
                ::rmdir(at->c_str());
            else
                ::unlink(at->c_str());
        }
        Made.clear();
    }
};

bool Exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// The folder, each one made noted. The target given to the copy and its
// parents (made when missing) may be links to folders; a folder met inside
// the tree must be a real one, as the walk never follows a link.
bool MakeFolder(const std::string& path, bool given, TCopyRun& run) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return run.Fail(path, "cannot be written", ENOENT);
    struct stat status {};
    if (::lstat(folder.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return true;
        if (!given || !S_ISLNK(status.st_mode) || ::stat(folder.c_str(), &status) != 0 ||
            !S_ISDIR(status.st_mode))
            return run.Taken(folder);
        return true;
    }
    size_t separator = folder.rfind('/');
    if (given && separator != std::string::npos && separator > 0 &&
        !MakeFolder(folder.substr(0, separator), true, run))
        return false;
    if (::mkdir(folder.c_str(), 0777) == 0) {
        run.Made.push_back(folder);
        return true;
    }
    int error = errno;
    if (error == EEXIST && ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return true;
    return run.Fail(folder, "cannot be written", error);
}

bool CopyLink(const std::string& source, const std::string& target, TCopyRun& run) {
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t length = ::readlink(source.c_str(), buffer.data(), buffer.size() - 1);
    if (length < 0) return run.Fail(source, "cannot be read", errno);
    if (static_cast<size_t>(length) >= buffer.size() - 1)
        return run.Fail(source, "cannot be read", ENAMETOOLONG);
    buffer[length] = '\0';
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return run.Taken(target);
        if (::unlink(target.c_str()) != 0) return run.Fail(target, "cannot be written", errno);
    }
    if (::symlink(buffer.data(), target.c_str()) != 0)
        return run.Fail(target, "cannot be written", errno);
    return true;
}

// Replaces the target whole or not at all, so that a failure never leaves a
// half-written copy over the user's file. A source that is no regular file
// by the time it is opened (a pipe put in its place) is not waited on.
// read takes the source as it was opened.
bool CopyRegularFile(const std::string& source, const std::string& target, TCopyRun& run,
                     struct stat& read) {
    int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return run.Fail(source, "cannot be read", errno);
    struct TCloser {
        int Fd;
        ~TCloser() { ::close(Fd); }
    } closer{in};
    struct stat status {};
    if (::fstat(in, &status) != 0) return run.Fail(source, "cannot be read", errno);
    if (!S_ISREG(status.st_mode)) return run.Fail(source, "is not a file, folder or link", 0);
    read = status;
    TAtomicFile out(target, TFileMode::Binary, TAtomicFile::Unsynced);
    if (!out.Open()) return run.Fail(target, "cannot be written", out.Error());
    std::vector<char> buffer(65536);
    for (;;) {
        ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return run.Fail(source, "cannot be read", errno);
        if (got == 0) break;
        if (!out.Stream().write(buffer.data(), got)) break;
    }
    if (!out.Commit()) return run.Fail(target, "cannot be written", out.Error());
    if (::chmod(target.c_str(), (status.st_mode & 0777) | S_IWUSR) != 0)
        return run.Fail(target, "cannot be written", errno);
    return true;
}

// The name an entry of the source folder takes in the target: the folder's
// own block file and description follow the folder's name.
std::string CopiedName(const std::string& source, const std::string& target,
                       const std::string& name) {
    std::string sourceName = GetFileNamePart(source);
    std::string targetName = GetFileNamePart(target);
    for (const char* extension : {".ab", ".alg"})
        if (name == sourceName + extension) return Join(target, targetName + extension);
    return Join(target, name);
}

bool CopyFolderEntries(const std::string& source, const std::string& target, bool given,
                       TCopyRun& run) {
    if (!MakeFolder(target, given, run)) return false;
    struct stat folder {};
    if (::lstat(source.c_str(), &folder) != 0) return run.Fail(source, "cannot be read", errno);
    run.Copied.push_back(CopiedEntry(source, folder));
    std::vector<std::string> names;
    if (!ListFolder(source, names)) return run.Fail(source, "cannot be read", errno);
    for (const std::string& name : names) {
        std::string from = Join(source, name);
        struct stat status {};
        if (::lstat(from.c_str(), &status) != 0) return run.Fail(from, "cannot be read", errno);
        if (S_ISDIR(status.st_mode)) {
            if (!CopyFolderEntries(from, Join(target, name), false, run)) return false;
            continue;
        }
        if (!S_ISLNK(status.st_mode) && !S_ISREG(status.st_mode))
            return run.Fail(from, "is not a file, folder or link", 0);
        std::string to = CopiedName(source, target, name);
        // Two entries that take one name (the folder's own block file and
        // a file already named like the target folder's) would leave one.
        if (run.WasMade(to)) return run.Taken(to);
        bool existed = Exists(to);
        bool copied = S_ISLNK(status.st_mode) ? CopyLink(from, to, run)
                                              : CopyRegularFile(from, to, run, status);
        if (!existed && Exists(to)) run.Made.push_back(to);
        if (!copied) return false;
        run.Copied.push_back(CopiedEntry(from, status));
        if (run.Progress) run.Progress();
    }
    return true;
}

void DeleteEntries(const std::string& folder, mode_t mode, const TProgressProc& progress) {
    // Without the owner's bits a folder is read-only and its entries could
    // not go; the folder itself goes afterwards anyway.
    if ((mode & S_IRWXU) != S_IRWXU) ::chmod(folder.c_str(), (mode & 07777) | S_IRWXU);
    std::vector<std::string> names;
    ListFolder(folder, names);
    for (const std::string& name : names) {
        std::string path = Join(folder, name);
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) continue;
        if (S_ISDIR(status.st_mode)) {
            DeleteEntries(path, status.st_mode, progress);
            ::rmdir(path.c_str());
            continue;
        }
        if (S_ISREG(status.st_mode) && !(status.st_mode & S_IWUSR))
            ::chmod(path.c_str(), (status.st_mode & 07777) | S_IWUSR);
        ::unlink(path.c_str());
        if (progress) progress();
    }
}

// Appends what stays below a folder the copy read: every entry it did not
// read (a folder whole) or read but could not delete; a folder it read that
// stays though nothing below it does is named itself. readFolders is sorted.
void CollectKept(const std::string& folder, const std::vector<std::string>& readFolders,
                 std::vector<std::string>& kept) {
    size_t before = kept.size();
    std::vector<std::string> names;
    ListFolder(folder, names);
    for (const std::string& name : names) {
        std::string path = Join(folder, name);
        bool read = std::binary_search(readFolders.begin(), readFolders.end(), path);
        if (read && IsRealFolder(path))
            CollectKept(path, readFolders, kept);
        else
            kept.push_back(path);
    }
    if (kept.size() == before) kept.push_back(folder);
}

int32_t CountEntries(const std::string& folder) {
    std::vector<std::string> names;
    ListFolder(folder, names);
    int32_t count = 0;
    for (const std::string& name : names) {
        std::string path = Join(folder, name);
        count += IsRealFolder(path) ? CountEntries(path) : 1;
    }
    return count;
}

}  // namespace

void SplitFileName(std::string_view path, std::string& folder, std::string& name) {
    size_t separator = LastSeparator(path);
    if (separator == std::string_view::npos) {
        folder.clear();
        name = path;
        return;
    }
    // The root keeps its separator, as it has no other name.
    folder = path.substr(0, separator == 0 ? 1 : separator);
    name = path.substr(separator + 1);
}

std::string StripExtension(std::string_view path) {
    size_t point = ExtensionStart(path);
    return std::string(point == std::string_view::npos ? path : path.substr(0, point));
}

std::string ChangeExtension(std::string_view path, std::string_view extension) {
    std::string changed = StripExtension(path);
    changed += extension;
    return changed;
}

bool IsFolderBlockFile(std::string_view path) {
    if (path.empty()) return false;
    size_t separator = LastSeparator(path);
    if (separator == std::string_view::npos) return false;
    std::string_view name = path.substr(separator + 1);
    size_t point = name.rfind('.');
    if (point != std::string_view::npos) name = name.substr(0, point);
    return name == GetFileNamePart(path.substr(0, separator));
}

std::string TrimTrailingBlanks(std::string_view text) {
    size_t end = text.size();
    while (end > 0) {
        char c = text[end - 1];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\0') break;
        --end;
    }
    return std::string(text.substr(0, end));
}

std::string CollapseBackslashes(std::string_view text) {
    std::string trimmed = TrimTrailingBlanks(text);
    std::string collapsed;
    collapsed.reserve(trimmed.size());
    for (char c : trimmed)
        if (!IsSeparator(c) || collapsed.empty() || !IsSeparator(collapsed.back()))
            collapsed += c;
    return collapsed;
}

std::string FirstFreeNumberedPath(const std::string& folder, std::string_view extension,
                                  std::string* error) {
    for (int64_t n = 0;; ++n) {
        std::string path = Join(folder, "X" + std::to_string(n) + "." + std::string(extension));
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0) continue;
        if (errno == ENOENT) return path;
        // Any other failure (a folder that is a file, a name too long, a
        // folder that cannot be searched) would come again for every n.
        if (error) *error = "cannot look up " + path + ": " + std::strerror(errno);
        return std::string();
    }
}

bool CreateFolderTree(const std::string& path, std::vector<std::string>* created) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return false;
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
    size_t separator = folder.rfind('/');
    if (separator != std::string::npos && separator > 0 &&
        !CreateFolderTree(folder.substr(0, separator), created))
        return false;
    if (::mkdir(folder.c_str(), 0777) == 0) {
        if (created) created->push_back(folder);
        return true;
    }
    return errno == EEXIST && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void RemoveCreatedFolders(const std::vector<std::string>& created) {
    // rmdir takes only an empty folder: whatever was put in meanwhile stays.
    for (auto folder = created.rbegin(); folder != created.rend(); ++folder)
        if (::rmdir(folder->c_str()) != 0) return;
}

bool CopyBlockFolder(const std::string& source, const std::string& target,
                     const TProgressProc& progress, std::string* error,
                     std::vector<TCopiedEntry>* copied) {
    if (copied) copied->clear();
    TCopyRun run{progress, {}, {}, {}};
    auto refuse = [&run, error](const std::string& path, const char* what, int code) {
        run.Fail(path, what, code);
        if (error) *error = run.Error;
        return false;
    };
    if (!IsRealFolder(source)) return refuse(source, "cannot be read", ENOTDIR);
    // A target inside the source would be copied into itself without end.
    std::error_code failed;
    std::filesystem::path from = std::filesystem::canonical(source, failed);
    if (failed) return refuse(source, "cannot be read", failed.value());
    std::filesystem::path to = std::filesystem::weakly_canonical(target, failed);
    if (failed) return refuse(target, "cannot be written", failed.value());
    auto [fromEnd, toAt] = std::mismatch(from.begin(), from.end(), to.begin(), to.end());
    if (fromEnd == from.end()) return refuse(target, "lies inside the folder it copies", 0);
    if (CopyFolderEntries(source, target, true, run)) {
        if (copied) *copied = std::move(run.Copied);
        return true;
    }
    run.Undo();
    if (error) *error = run.Error;
    return false;
}

std::vector<std::string> DeleteCopiedEntries(const std::vector<TCopiedEntry>& copied,
                                             const TProgressProc& progress) {
    std::vector<std::string> kept;
    if (copied.empty()) return kept;
    // A folder without the owner's bits would keep its entries; it gets
    // them first, and gets its own mode back if it stays.
    std::vector<std::pair<std::string, mode_t>> opened;
    std::vector<std::string> readFolders;
    for (const TCopiedEntry& entry : copied) {
        struct stat status {};
        if (!entry.Folder || ::lstat(entry.Path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            continue;
        readFolders.push_back(entry.Path);
        if ((status.st_mode & S_IRWXU) == S_IRWXU) continue;
        if (::chmod(entry.Path.c_str(), (status.st_mode & 07777) | S_IRWXU) == 0)
            opened.emplace_back(entry.Path, status.st_mode & 07777);
    }
    // Entries before their folders; rmdir takes only a folder that is empty
    // by then.
    for (auto entry = copied.rbegin(); entry != copied.rend(); ++entry) {
        struct stat status {};
        if (::lstat(entry->Path.c_str(), &status) != 0) continue;
        if (entry->Folder) {
            // Its own entries going changed its size and time; a folder put
            // in its place is not the one read.
            if (uint64_t(status.st_dev) == entry->Device && uint64_t(status.st_ino) == entry->Inode)
                ::rmdir(entry->Path.c_str());
            continue;
        }
        if (!Unchanged(*entry, status)) continue;
        if (::unlink(entry->Path.c_str()) == 0 && progress) progress();
    }
    for (const auto& [folder, mode] : opened)
        if (IsRealFolder(folder)) ::chmod(folder.c_str(), mode);
    const std::string& source = copied.front().Path;
    std::sort(readFolders.begin(), readFolders.end());
    if (IsRealFolder(source)) CollectKept(source, readFolders, kept);
    std::sort(kept.begin(), kept.end());
    return kept;
}

std::string KeptEntriesText(const std::vector<std::string>& kept) {
    std::string text = I18N.Translate("These were not moved and stay in the old folder:");
    for (const std::string& path : kept) text += "\n" + ShownPath(path);
    return text;
}

std::string FirstTakenName(const std::string& source, const std::string& target) {
    std::vector<std::string> names;
    ListFolder(source, names);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        struct stat status {};
        std::string from = Join(source, name);
        bool folder = ::lstat(from.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        std::string to = folder ? Join(target, name) : CopiedName(source, target, name);
        if (::lstat(to.c_str(), &status) == 0) return to;
    }
    return std::string();
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    return ::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                     RENAME_NOREPLACE) == 0;
}

bool MoveBlockFolder(const std::string& source, const std::string& target, bool rename,
                     std::vector<std::string>* kept, const TProgressProc& progress) {
    if (kept) kept->clear();
    struct stat status {};
    // The same name included: copying a folder onto itself and deleting
    // "the old one" would lose every file.
    if (::lstat(target.c_str(), &status) == 0 || errno != ENOENT) return false;
    if (!IsRealFolder(source)) return false;
    std::string sourceName = GetFileNamePart(source);
    std::string targetName = GetFileNamePart(target);
    if (rename && ::rename(source.c_str(), target.c_str()) == 0) {
        std::vector<std::pair<std::string, std::string>> moved;
        for (const char* extension : {".ab", ".alg"}) {
            std::string from = Join(target, sourceName + extension);
            std::string to = Join(target, targetName + extension);
            if (::lstat(from.c_str(), &status) != 0) continue;
            if (::lstat(to.c_str(), &status) == 0 || ::rename(from.c_str(), to.c_str()) != 0) {
                // Back as it was.
                for (const auto& [done, renamed] : moved) ::rename(renamed.c_str(), done.c_str());
                ::rename(target.c_str(), source.c_str());
                return false;
            }
            moved.emplace_back(from, to);
        }
        return true;
    }
    // A copy that fails takes away what it made.
    std::vector<TCopiedEntry> copied;
    if (!CopyBlockFolder(source, target, progress, nullptr, &copied)) return false;
    // What the copy read is in the target now; anything written into the
    // source meanwhile is only there.
    std::vector<std::string> left = DeleteCopiedEntries(copied);
    if (kept) *kept = std::move(left);
    return true;
}

bool DeleteFolderTree(const std::string& folder, const TProgressProc& progress) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
    DeleteEntries(folder, status.st_mode, progress);
    return ::rmdir(folder.c_str()) == 0;
}

int32_t CountFiles(const std::string& folder) {
    return IsRealFolder(folder) ? CountEntries(folder) : 0;
}
