// Byte-stream helpers over streams opened in binary mode.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

// Length of a seekable stream, read position kept; -1 when it cannot seek.
std::streamoff GetStreamLength(std::istream& in);
// Writes exactly n bytes: what the input gives, zeros where it comes short.
// false when the output failed.
bool CopyStreamBytes(std::istream& in, std::ostream& out, std::streamoff n);
// Copies the whole input from its start; false when the input cannot seek or
// the output failed.
bool CopyStream(std::istream& in, std::ostream& out);
bool CopyFileStream(std::istream& in, std::ostream& out);
// Reads up to max characters before delimiter into buffer (which holds
// max + 1 bytes) and terminates them; the delimiter stays in the stream.
// Returns the number stored.
int32_t ReadStreamUntil(std::istream& in, char* buffer, int32_t max, char delimiter);
