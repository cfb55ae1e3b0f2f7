// What the tests of several components share: running a program as the
// editor or make does, whole-file reads and writes, temporary folders, and
// where the source tree and the stage lie.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// What a program run from a test left behind.
struct TProgramRun {
    int ExitCode = -1;  // -1 when it did not run or did not end normally
    std::string Stdout;
    std::string Stderr;
};

// What a program's standard input is: the input text, a folder, or nothing
// at all (closed).
enum class TStandardInput { Text, Folder, Closed };

// Runs argv[0] with the given arguments (no shell), input on its standard
// input, and waits for it.
TProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& input = "",
                       TStandardInput kind = TStandardInput::Text);

// Whether golden tests rewrite their expected files from this run: the test
// program's --rebase or TOVALIK_REBASE=1.
bool RebaseRequested();

// Whether text is one line ended by "\n", as a console program's failure
// report must be.
bool IsOneLine(const std::string& text);

// The whole content of a file; empty when it does not open.
std::string ReadWholeFile(const std::string& path);
// Creates or replaces the file; throws when it cannot be written.
void WriteWholeFile(const std::string& path, const std::string& bytes);
// Every file below a folder with its bytes, by its path relative to the
// folder.
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& folder);

// A fresh folder below the test's temporary folder, removed with its content
// when the object goes.
class TTempFolder {
  public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    const std::string& Path() const { return FPath; }
    std::string operator/(const std::string& name) const { return FPath + "/" + name; }
    // The names of what the folder holds, sorted: a test sees what a program
    // left behind.
    std::vector<std::string> Names() const;

  private:
    std::string FPath;
};

// The source tree and the staged installation: the environment when the
// test runner sets TOVALIK_SOURCE or TOVALIK_STAGE, else those of this build.
std::filesystem::path SourceDir();
std::filesystem::path StageDir();
// The staged program folder of the editor (<stage>/TOVALIK).
std::string StagedProgramFolder();
