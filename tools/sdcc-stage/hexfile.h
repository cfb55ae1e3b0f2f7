// Reads the Intel HEX output of the SDCC linker into a code image in which
// the offset of each byte is its address.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct THexImage {
    bool Ok = true;
    // "line N: what" when Ok is false.
    std::string Error;
    // Bytes from address 0 to the highest address written; gaps hold 0xFF,
    // the value of erased program memory.
    std::vector<uint8_t> Bytes;
    // Lowest address that a data record wrote; Bytes.size() when none did.
    uint32_t LowestAddress = 0;
};

// Addresses from this one on are refused: a device image section keeps 24
// bits of its address.
constexpr uint32_t kHexAddressLimit = 0x1000000;

// Fails on a malformed record, a wrong checksum, an address at or above
// kHexAddressLimit and a text without end record.
THexImage ReadIntelHex(std::string_view text);
