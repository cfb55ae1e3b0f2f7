#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/simu/partype.h"

namespace simu {

// The controllers found by a network scan: each device's parameter table,
// read from its configuration memory, as named lists of named parameters
// with their addresses, types and a writable flag.

// Where the gateway keeps its device list (in its configuration memory) and
// how a device lays out its own configuration memory.
constexpr std::uint8_t DeviceListBank = 2;
constexpr std::uint16_t DeviceListAddress = 0xF400;
constexpr std::size_t DeviceListSize = 256;
constexpr std::size_t DeviceListStride = 5;
constexpr std::size_t DeviceListFirst = 5;
constexpr std::size_t MaxScannedDevices = 32;
constexpr std::uint16_t ModelCodeAddress = 266;
constexpr std::uint16_t ModelCodeSize = 3;
constexpr std::uint16_t DescriptorSize = 5;
constexpr std::size_t TableBufferSize = 65535;
constexpr std::size_t TableChunkSize = 1024;

// Parameter table layout.
constexpr std::size_t TableFirstRecord = 1;
constexpr std::size_t TableListCount = 3;
constexpr std::size_t TableListNames = 4;
constexpr std::size_t TableDeviceName = 23;
constexpr std::size_t DeviceNameSize = 46;
constexpr std::size_t RecordSize = 38;
constexpr std::size_t RecordName = 1;
constexpr std::size_t ParNameSize = 24;
constexpr std::size_t RecordAddress = 26;
constexpr std::size_t RecordType = 36;
constexpr std::size_t ListNameSize = 16;

class TDevicePar {
  public:
    std::int32_t ListIndex = 0;
    std::int32_t Type = 0;  // TParType
    bool Writable = false;
    std::uint16_t Address = 0;
    std::string Name;  // up to 24 characters

    // A parameter from a 38-byte record.
    static TDevicePar FromRecord(const std::uint8_t* record);
};

class TDeviceList {
  public:
    std::string Name;  // up to 16 characters
    std::vector<std::unique_ptr<TDevicePar>> Pars;

    // The first parameter of exactly that name; nullptr when none.
    TDevicePar* FindPar(std::string_view name) const;
};

class TDevice {
  public:
    std::string Name;  // up to 46 characters
    std::uint32_t Number = 0;
    std::int32_t Kind = 3;
    std::string Model;  // 3 characters
    std::vector<std::unique_ptr<TDeviceList>> Lists;
    std::uint32_t TableBank = 0;
    std::uint32_t TableAddress = 0;
    std::uint32_t TableLength = 0;

    // The kind a model code stands for: 0 ZUQ, ZUJ, ZUX; 1 KEV; 2 KEP; 3
    // anything else (a model the scan does not know).
    static std::int32_t KindOfModel(std::string_view model);

    // "%02d-%s(%s)" of number, name and model, tabs shown as "@".
    std::string GetLabel() const;
    // Where the table descriptor lies for the device's kind.
    std::uint16_t GetDescriptorAddress() const;
    // From the 5 descriptor bytes: bank, table address, table length.
    void SetDescriptor(const std::uint8_t* descriptor);

    // Builds the name, lists and parameters from `length` table bytes.
    // Nothing outside those bytes is taken: records and list names that
    // would reach past them are left out.
    void ParseTable(const std::uint8_t* table, std::size_t length);

    void MarkWritten() { Written = true; }
    // The written mark, cleared.
    bool TakeWritten();

    // The first list of exactly that name; nullptr when none.
    TDeviceList* FindList(std::string_view name) const;

  private:
    bool Written = false;
};

// The devices of a scan in ascending network number order.
using TDevices = std::vector<std::unique_ptr<TDevice>>;

// The device numbers of the gateway's list: byte 0 the count (at most 32
// taken), number i at byte 5 + 5 i; only numbers among the `length` bytes
// that arrived are taken.
std::vector<std::uint32_t> ParseDeviceNumbers(const std::uint8_t* data, std::size_t length);

// Puts the device behind every device whose number is not greater.
TDevice* AddDeviceSorted(TDevices& devices, std::unique_ptr<TDevice> device);

// The first device with that number; nullptr when none.
TDevice* FindDevice(const TDevices& devices, std::uint32_t number);

}  // namespace simu
