/*
 * Works out the editor's folders from the program folder, the environment and the user database,
 * and answers questions about paths. ForProgramFolder fills the fields in order, since the
 * documents folder is looked up with the settings folder and the installed root is cut from the
 * program folder. Path tests compare lists of components rather than raw text; only FoldersOverlap
 * consults the disk before comparing.
 */
#include "editor/settings/editorfolders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/pathparts.h"

namespace {

// The root folder "/" keeps its only slash, and an empty path stays empty.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An empty HOME counts as unset; the user database is then asked, and the result is empty when
// that has no entry either.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return WithoutTrailingSlash(home);
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return WithoutTrailingSlash(entry->pw_dir);
    return {};
}

std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

TEditorFolders TEditorFolders::FromEnvironment() {
    return ForProgramFolder(GetProgramFolder());
}

TEditorFolders TEditorFolders::ForProgramFolder(const std::string& program) {
    TEditorFolders folders;
    folders.Program = WithoutTrailingSlash(program);
    std::string home = HomeFolder();
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over in favour of the home folder, as the XDG rules
    // ask.
    if (configHome && *configHome == '/')
        folders.AppData = WithoutTrailingSlash(configHome);
    else if (!home.empty())
        folders.AppData = home + "/.config";
    folders.Documents = XdgDocumentsFolder(folders.AppData, home);
    // "/opt/app/bin" gives "/opt/app" and "/bin" gives "/"; a program folder without a slash
    // leaves the field empty.
    if (size_t slash = folders.Program.rfind('/'); slash != std::string::npos)
        folders.ProgramFiles = slash == 0 ? "/" : folders.Program.substr(0, slash);
    return folders;
}

std::string TEditorFolders::PerUserConfig() const {
    return AppData.empty() ? std::string() : AppData + "/Tovalik/Config";
}

std::string TEditorFolders::ConfigFolder() const {
    std::string perUser = PerUserConfig();
    return !perUser.empty() && FolderExists(perUser) ? perUser : InstalledData();
}

bool TEditorFolders::IsUnderProgramFiles(std::string_view folder) const {
    if (!Program.empty() && IsPathUnder(folder, Program)) return true;
    if (ProgramFiles.empty()) return false;
    // With "/" as the root, an empty prefix makes the joined path "/make" instead of "//make".
    const std::string root = ProgramFiles == "/" ? std::string() : ProgramFiles;
    for (const char* installed : {"make", "Simulator", "dravex"})
        if (IsPathUnder(folder, root + "/" + installed)) return true;
    return false;
}

std::string XdgDocumentsFolder(const std::string& configHome, const std::string& home) {
    if (!configHome.empty()) {
        std::ifstream file(configHome + "/user-dirs.dirs", std::ios::binary);
        std::string line;
        while (std::getline(file, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            static constexpr std::string_view key = "XDG_DOCUMENTS_DIR=\"";
            // The key must start the line, so commented or indented entries do not count.
            if (line.compare(0, key.size(), key) != 0) continue;
            size_t end = line.find('"', key.size());
            if (end == std::string::npos) continue;
            std::string value = line.substr(key.size(), end - key.size());
            // With the home folder "/home/u", "$HOME/Docs" becomes "/home/u/Docs"; without a home
            // folder such a line is skipped.
            if (value.compare(0, 5, "$HOME") == 0) {
                if (home.empty()) continue;
                value = home + value.substr(5);
            }
            // The user-dirs rules allow only absolute paths and $HOME forms.
            if (value.empty() || value[0] != '/') continue;
            // The first usable line wins; unusable ones before it only move the search on.
            return WithoutTrailingSlash(value);
        }
    }
    return home;
}

bool IsPathUnder(std::string_view path, std::string_view root) {
    if (path.empty() || root.empty()) return false;
    // Components drops the leading slash, so without this test "/a/b" would count as lying below
    // the relative "a".
    if ((path[0] == '/') != (root[0] == '/')) return false;
    std::vector<std::string_view> pathParts = Components(path);
    std::vector<std::string_view> rootParts = Components(root);
    // Besides ruling out shorter paths, this keeps the index below within pathParts.
    if (pathParts.size() < rootParts.size()) return false;
    for (size_t i = 0; i < rootParts.size(); ++i)
        if (pathParts[i] != rootParts[i]) return false;
    return true;
}

bool FoldersOverlap(const std::string& first, const std::string& second) {
    namespace fs = std::filesystem;
    auto resolved = [](const std::string& folder) {
        std::error_code error;
        fs::path path = fs::weakly_canonical(folder, error);
        // When the path cannot be resolved on disk, "." and ".." are still removed by text alone,
        // because IsPathUnder compares them as ordinary names.
        return (error ? fs::absolute(folder).lexically_normal() : path).string();
    };
    const std::string a = resolved(first), b = resolved(second);
    // Either folder may be the outer one, so both directions are tried; equal folders already
    // match in the first.
    return IsPathUnder(a, b) || IsPathUnder(b, a);
}

bool FolderExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
