#pragma once

#include <string>

#include "optimiser/linepattern.h"

// The calls the translator writes for parameters that are not connected:
// their last argument is one of its blank names, which all end in BLANK.
inline constexpr std::string_view kBlankCallPattern = "_$smth$VAR($smth$,$smth$BLANK);";

struct TOptimiseResult {
    bool Ok = true;
    std::string Error;  // what failed, for the one line on stderr
};

// Copies the input file to the output file line by line, leaving out the
// lines that match kBlankCallPattern. Every kept line is cut of its trailing
// blanks (space, tab, line feed, carriage return) and ended with CR LF;
// lines may be of any length. The output is written beside its final name
// and renamed into place, so a failed run leaves an older output untouched
// and the input may be the output itself.
TOptimiseResult OptimiseSource(const std::string& inputPath, const std::string& outputPath);
