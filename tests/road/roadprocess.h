// Helpers of the road tests: running a program of the staged tree from an
// argument vector, as the editor does, and reading a file whole.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The file's bytes; empty when it does not open.
std::string ReadText(const std::filesystem::path& path);

struct TProcessRun {
    int Status = -1;  // exit status; -1 when it did not run or ended by a signal
    std::string Stderr;
};

TProcessRun RunProcess(const std::vector<std::string>& args);
