#pragma once

#include <istream>
#include <string>

#include "translator/result.h"

// The library description, relative to the folder of the program.
inline constexpr const char* kLibraryFile = "LIBRARY/library.20.xml";
// The project argument that reads the export from the standard input.
inline constexpr const char* kStandardInputArgument = "-x";

// The folder of the running program with its trailing separator; fails when
// the system does not tell where the program lies.
TResult ProgramFolder(std::string& folder);

// One whole run: reads the library at libraryPath and the export named by
// projectArgument (kStandardInputArgument: standardInput), then writes every
// output under outputPrefix. Fails naming the file that could not be read or
// the pass that could not write.
TResult Translate(const std::string& libraryPath, const std::string& projectArgument,
                  const std::string& outputPrefix, std::istream& standardInput);

// The command line: the export (or "-x") and the output prefix after the
// program name; further arguments are ignored. The library lies beside the
// program.
TResult RunGorlix(int argc, const char* const* argv, std::istream& standardInput);
