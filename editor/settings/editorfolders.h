// Where the editor finds its installed data and keeps its settings. Every
// folder is a native path without a trailing "/"; an empty text means the
// system could not tell.
#pragma once

#include <string>
#include <string_view>

struct TEditorFolders {
    // The folder of the editor's program file.
    std::string Program;
    // The per-user settings area ($XDG_CONFIG_HOME, else ~/.config).
    std::string AppData;
    // The XDG documents folder, else the home folder.
    std::string Documents;
    // The root of the installed tree: the parent of the program folder.
    std::string ProgramFiles;

    // The folders of this process and its environment.
    static TEditorFolders FromEnvironment();
    // The same for a program folder given by the caller.
    static TEditorFolders ForProgramFolder(const std::string& program);

    // AppData/Tovalik/Config; empty without AppData.
    std::string PerUserConfig() const;
    // Installed data and program settings: the program folder's CONFIG.
    std::string InstalledData() const { return Program + "/CONFIG"; }
    // The per-user config folder when it exists, else the installed one;
    // decided anew at every call.
    std::string ConfigFolder() const;
    std::string DefaultProjects() const { return Documents + "/Tovalik/Projects"; }
    std::string DefaultCustom() const { return Documents + "/Tovalik/Custom"; }
    // Whether folder lies in a folder the installation laid down: the
    // program folder or one of its siblings of the installed tree (make,
    // Simulator, dravex), compared by whole path components. The root that
    // holds them is no part of it: it may be any folder, the home folder
    // included.
    bool IsUnderProgramFiles(std::string_view folder) const;
};

// The documents folder the XDG user-dirs file in configHome names (with
// $HOME expanded); home when it names none.
std::string XdgDocumentsFolder(const std::string& configHome, const std::string& home);
// Whether path is root or lies below it, by whole components ("/a/bc" is not
// below "/a/b"); repeated and trailing separators do not count.
bool IsPathUnder(std::string_view path, std::string_view root);
// Whether one of the folders is the other or lies inside it (after links
// and "." and ".." are resolved as far as the folders exist).
bool FoldersOverlap(const std::string& first, const std::string& second);
bool FolderExists(const std::string& path);
bool FileExists(const std::string& path);
