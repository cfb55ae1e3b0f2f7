// The editor's end of the compile road, without windows: the per-user build
// folders, running make on a build folder, reading the build result stream
// into one folder per device beside the project, and the lines that report
// a compile. The main window's Compile and the compile server's client call
// these; tests call them directly.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

class TDeviceTable;
class TLibFunction;
class TMessageList;

// The library item of a function name, or nullptr when the library has none.
using TLibLookup = std::function<const TLibFunction*(std::string_view functionName)>;

// Where reading a build result reports: the message window's lines and
// details, the device table of the export (it names the image files), and
// the library that names the blocks a report text refers to.
struct TResultReport {
    TMessageList& Messages;
    const TDeviceTable& Devices;
    TLibLookup FindLibFunction;
};

// Reads a whole build result stream into the device folders below
// baseFolder, the folder of the export: the folder of a device is named by
// its record number in decimal; its old ".bin" files go, and its image is
// written under the device table's name for it. An overflow text becomes an
// error line, the build report the details text, and each note at the
// report's head (a device of which the build made no image) an information
// line, which counts neither as an error nor as a warning. The stream is checked
// whole first: an empty stream, or one that ends inside a record, touches
// no folder and gives the error line "Compilation failed". false then, and
// also when a device folder or image could not be written (an error line
// names it; the other devices are still stored).
bool ReadBuildResult(std::string_view bytes, const std::string& baseFolder,
                      const TResultReport& report);

// The same for the stream in the file at path. false, with the error line
// "Compilation failed", also when the file cannot be read.
bool ReadBuildResultFile(const std::string& path, const std::string& baseFolder,
                         const TResultReport& report);

// The report text with every "<<name>>" whose name the library knows
// replaced by the item's full caption, in one pass from left to right (a
// caption is never looked into), and every line feed made CR LF.
std::string ExpandBlockReferences(std::string_view text, const TLibLookup& findLibFunction);

// The per-user build root: $TMPDIR (/tmp when unset or empty) followed by
// "/tovalik-" and the user's number.
std::string BuildRootPath();
// Makes root with mode 0700 when it is missing, and its missing parents as
// any folder. false (error says why) when it cannot be made, or when it is
// anything but a folder this user owns (a symbolic link included).
bool PrepareBuildRoot(const std::string& root, std::string* error);
// The first missing folder root/F1, root/F2, ... made, with a copy of the
// export as "x.xml" in it; the build prefix "<folder>/x", or "" when the
// folder or the copy could not be made.
std::string MakeBuildFolder(const std::string& root, const std::string& exportPath);
// Runs make with the argument vector [make, prefix] and waits for it to
// end; its exit status is not looked at. A comDir that is not empty is
// appended to make's PATH with ":"; the editor's own environment stays as
// it is. false when make could not be started.
bool RunMake(const std::string& make, const std::string& prefix, const std::string& comDir);

// A local build as the compile settings ask for it.
struct TLocalBuild {
    // The build entry: make/make beside the program folder.
    std::string Make;
    // The build root (BuildRootPath).
    std::string Root;
    // The folder of the C tools, or "".
    std::string ComDir;
    // Whether the build root goes with every build folder in it afterwards.
    bool Delete = true;
};

// Builds the export locally: a fresh build folder, make, the build result
// stream "<prefix>.general" read into the device folders beside the export,
// then the root deleted when asked for (links in it are removed, never
// followed). false when the build failed; error lines say so, the last one
// "Compilation failed".
bool CompileLocally(const std::string& exportPath, const TLocalBuild& build,
                    const TResultReport& report);

// The two lines that end every compile: the totals of the whole message
// list and the compiler's version.
void AddCompileTotals(TMessageList& messages);
