#pragma once

#include <string>
#include <vector>

// What a program run from a test left behind.
struct TProgramRun {
    int ExitCode = -1;  // -1 when it did not end normally
    std::string Stdout;
    std::string Stderr;
};

// Runs argv[0] with the given arguments (no shell), standard input from
// /dev/null, and waits for it.
TProgramRun RunProgram(const std::vector<std::string>& argv);

// The whole content of a file; empty when it does not open.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);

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

  private:
    std::string FPath;
};

// The staged program folder of the editor (TOVALIK_STAGE/TOVALIK).
std::string StagedProgramFolder();
