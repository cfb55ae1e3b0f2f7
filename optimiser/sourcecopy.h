#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "optimiser/linepattern.h"

// The calls the translator writes for parameters that are not connected:
// their last argument is one of its blank names, which all end in BLANK.
inline constexpr std::string_view kBlankCallPattern = "_$smth$VAR($smth$,$smth$BLANK);";

// Copies the lines of in to out, each cut of its trailing blanks (space,
// tab, line feed, carriage return) and ended with "\n" (out is a text-mode
// stream), leaving out the lines that match the pattern. Lines may be of any length. False when the
// output refused a write.
bool CopyKeptLines(std::istream& in, std::ostream& out, const TLinePattern& pattern);

struct TOptimiseResult {
    bool Ok = true;
    std::string Error;  // what failed, for the one line on stderr
};

// Copies the input file to the output file without the blank calls. The
// output is written beside its final name and renamed into place, so a
// failed run leaves an older output untouched and the input may be the
// output itself.
TOptimiseResult OptimiseSource(const std::string& inputPath, const std::string& outputPath);
