#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "simulator/netlink/devicetable.h"

// Controller memory served by the gateway stand-in, loaded from a fixture
// folder: one folder per device number, holding memory pieces named
// <space>-<bank>-<address in hex>.bin (bytes as they are) or .hex (text).
// Device 0 is the gateway itself; its device list is made from the device
// folders unless a piece of its own covers it.

constexpr std::size_t SpaceSize = 0x10000;

class TFixtureMemory {
  public:
    // Loads a fixture folder, replacing what was loaded. Returns an error
    // text naming the file and what is wrong with it, empty on success.
    std::string Load(const std::filesystem::path& folder);

    // Device 0 always exists; others when the fixture has a folder for them.
    bool HasDevice(std::uint32_t device) const;

    // Copies length bytes at address of a device's space and bank into out;
    // memory no piece covers reads as zero. False when the device does not
    // exist, the space is not one the controllers have, or the range runs
    // past the end of the space.
    bool Read(std::uint32_t device, std::uint8_t space, std::uint8_t bank, std::uint16_t address,
              std::size_t length, std::uint8_t* out) const;
    bool Write(std::uint32_t device, std::uint8_t space, std::uint8_t bank, std::uint16_t address,
               const std::uint8_t* data, std::size_t length);

    // Device numbers in ascending order (not counting the gateway).
    std::vector<std::uint32_t> Devices() const;

    // Reads the text form of a piece: pairs of hex digits (several may stand
    // together), "quoted text" taken byte for byte, @offset (hex) to move
    // within the piece, # to the end of the line a comment. Returns an error
    // text with the line number, empty on success.
    static std::string ParseHexText(std::string_view text, std::vector<std::uint8_t>& out);

  private:
    using TKey = std::tuple<std::uint32_t, std::uint8_t, std::uint8_t>;
    std::vector<std::uint8_t>& Space(std::uint32_t device, std::uint8_t space, std::uint8_t bank);
    std::string LoadDevice(const std::filesystem::path& folder, std::uint32_t device);

    std::map<TKey, std::vector<std::uint8_t>> Spaces;
    std::vector<std::uint32_t> Numbers;
};
