#pragma once

#include <string>
#include <string_view>

// Paths in library descriptions and on command lines may use either
// separator; the last one of either kind splits folder from file name.

// The folder part up to and including the last "\" or "/"; "./" when the
// path holds no separator.
std::string GetDirectoryPart(std::string_view path);

// What follows the last "\" or "/"; the whole path when there is none.
std::string GetFileNamePart(std::string_view path);

// The folder of the running program file, with its final "/", where the
// installed data lies beside it; empty when the system cannot tell (errno
// says why).
std::string GetProgramFolder();
