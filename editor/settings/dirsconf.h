// The two text files of the folder settings: projdir.conf (projects folder,
// custom blocks folder and whether to offer moving each of them) and
// u-dirs.conf (the user library folders, one a line). Both are text-mode
// files: lines end with CR LF; readers take LF and CR LF, u-dirs.conf also CR.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The whole of a file; false for anything but a readable regular file (a
// pipe or a device is never opened, so never waited for or acted on).
bool ReadRegularFile(const std::string& path, std::string& bytes);

struct TProjDirConf {
    std::string Projects;
    std::string CustomBlocks;
    // Whether the file named each folder.
    bool ProjectsRead = false;
    bool CustomBlocksRead = false;
    bool DontAskProjects = false;
    bool DontAskCustom = false;
};

// The longest flag line the reader takes. The folders have no limit: a
// folder the user chose is never dropped for its length.
constexpr size_t kProjDirFlagLimit = 99;

// Reads the file's lines into conf. A flag line longer than its limit is not
// used (its flag keeps its value); neither is an empty line. A flag line sets
// its flag exactly when it is the "don't ask" text. false when the file does
// not open or is no regular file (a pipe, a device: never opened, so never
// waited for), with conf untouched.
bool ReadProjDirConf(const std::string& path, TProjDirConf& conf);
void ParseProjDirConf(std::string_view bytes, TProjDirConf& conf);
// The four lines, each of the first three followed by "\n" (CR LF once
// written in text mode).
std::string ProjDirConfText(const TProjDirConf& conf);
// Replaces the file whole, or leaves it as it was and says why in *error.
bool WriteProjDirConf(const std::string& path, const TProjDirConf& conf, std::string* error);

// The lines of u-dirs.conf; empty when the file does not open or is no
// regular file.
std::vector<std::string> ReadUserDirs(const std::string& path);
std::vector<std::string> ParseUserDirs(std::string_view bytes);
bool WriteUserDirs(const std::string& path, const std::vector<std::string>& dirs,
                   std::string* error);
