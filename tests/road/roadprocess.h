// Runs a program of the staged tree from an argument vector, as the editor
// does, and keeps what it wrote on stderr.
#pragma once

#include <string>
#include <vector>

struct TProcessRun {
    int Status = -1;  // exit status; -1 when it did not run or ended by a signal
    std::string Stderr;
};

TProcessRun RunProcess(const std::vector<std::string>& args);
