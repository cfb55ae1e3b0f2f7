// The one thing the uniter reads from a device's linker map: the highest
// external-RAM address the linked program uses.
#pragma once

#include <cstdint>
#include <istream>

// Scans the map for lines that carry an external-RAM address: "X" at
// position 2, ":" at 3, four hexadecimal digits at 4 to 7 and "H" at 8
// (counted from 0), for example "  X:01A0H  PUBLIC  _buf". Lines end in LF
// or CR LF and may be of any length; every line is judged by its first nine
// characters, so no line ends the scan early. Returns the highest such
// address, 0 when there is none.
int32_t ReadMapRamTop(std::istream& map);
