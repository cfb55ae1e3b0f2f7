#pragma once

#include <string>
#include <string_view>

// Golden files hold binary data as readable dumps.

// Sixteen bytes a line: offset, hex bytes, the printable characters; a run
// of lines equal to the one before shows as one "*"; the last line gives
// the length.
std::string HexDump(std::string_view bytes);

// Bytes from a hand-written fixture: two-digit hex bytes, "xx*N" for N
// copies, quoted text with \r \n \" \\ escapes; "#" starts a comment and
// "|" ends the bytes of a line. Throws std::runtime_error on anything else.
std::string ParseHexFixture(std::string_view text);
