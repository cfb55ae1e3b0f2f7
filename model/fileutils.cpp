#include "model/fileutils.h"

#include <dirent.h>
#include <sys/stat.h>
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
#include "xml/streamutils.h"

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

bool CopyLink(const std::string& source, const std::string& target) {
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t length = ::readlink(source.c_str(), buffer.data(), buffer.size() - 1);
    if (length < 0 || static_cast<size_t>(length) >= buffer.size() - 1) return false;
    buffer[length] = '\0';
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode) || ::unlink(target.c_str()) != 0) return false;
    }
    return ::symlink(buffer.data(), target.c_str()) == 0;
}

// Replaces the target whole or not at all, so that a failure never leaves a
// half-written copy over the user's file.
bool CopyRegularFile(const std::string& source, const std::string& target, mode_t mode) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return false;
    TAtomicFile out(target, TFileMode::Binary, TAtomicFile::Unsynced);
    if (!out.Open() || !CopyFileStream(in, out.Stream()) || !out.Commit()) return false;
    return ::chmod(target.c_str(), (mode & 0777) | S_IWUSR) == 0;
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

bool CopyFolderEntries(const std::string& source, const std::string& target,
                       const TProgressProc& progress) {
    if (!CreateFolderTree(target)) return false;
    std::vector<std::string> names;
    if (!ListFolder(source, names)) return false;
    for (const std::string& name : names) {
        std::string from = Join(source, name);
        struct stat status {};
        if (::lstat(from.c_str(), &status) != 0) return false;
        if (S_ISDIR(status.st_mode)) {
            if (!CopyFolderEntries(from, Join(target, name), progress)) return false;
            continue;
        }
        std::string to = CopiedName(source, target, name);
        bool copied = S_ISLNK(status.st_mode)   ? CopyLink(from, to)
                      : S_ISREG(status.st_mode) ? CopyRegularFile(from, to, status.st_mode)
                                                : false;
        if (!copied) return false;
        if (progress) progress();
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

bool CreateFolderTree(const std::string& path) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return false;
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
    size_t separator = folder.rfind('/');
    if (separator != std::string::npos && separator > 0 &&
        !CreateFolderTree(folder.substr(0, separator)))
        return false;
    if (::mkdir(folder.c_str(), 0777) == 0) return true;
    return errno == EEXIST && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool CopyBlockFolder(const std::string& source, const std::string& target,
                     const TProgressProc& progress) {
    if (!IsRealFolder(source)) return false;
    // A target inside the source would be copied into itself without end.
    std::error_code error;
    std::filesystem::path from = std::filesystem::canonical(source, error);
    if (error) return false;
    std::filesystem::path to = std::filesystem::weakly_canonical(target, error);
    if (error) return false;
    auto [fromEnd, toAt] = std::mismatch(from.begin(), from.end(), to.begin(), to.end());
    if (fromEnd == from.end()) return false;
    return CopyFolderEntries(source, target, progress);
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

bool MoveBlockFolder(const std::string& source, const std::string& target, bool rename) {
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
    if (!CopyBlockFolder(source, target)) {
        DeleteFolderTree(target);
        return false;
    }
    // Every file is in the target now; what the source keeps is a copy.
    DeleteFolderTree(source);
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
