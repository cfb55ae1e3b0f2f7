// "<prefix>.conf.xml", what the translator tells the uniter about each
// device: its type, network role and number, the memory map of its type and
// the memory its program needs. The translator writes it, the uniter reads
// it; both use these records and their one field table. There is a DEVICE
// element for every device of the project, in the translator's device order,
// so the position of an element is the number in its device's file names.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "xml/ptrlist.h"
#include "xml/textutils.h"
#include "xml/xmlparent.h"

class TDevice;

// The highest network number of a device: record numbers 254 and 255 carry
// the report and the transfer images.
inline constexpr int32_t kHighestNetNum = 253;

// A text of the configuration as a message quotes it: each line break (CR
// LF, CR or LF) one blank, so that the message keeps to its one line.
std::string OneLine(std::string_view text);

// The memory map of a device type as the library's LINK element gives it;
// the configuration passes it on unchanged.
struct TMemoryMap {
    int32_t FCodeLoc = 0;
    int32_t FCodeSize = 0;
    int32_t FCodeEnd = 0;
    int32_t FTransLoc = 0;
    int32_t FTransSize = 0;
    int32_t FSchedLoc = 0;
    int32_t FSchedSize = 0;
    int32_t FSesLoc = 0;
    int32_t FSesSize = 0;
    int32_t FSesRam = 0;
    int32_t FModemLoc = 0;
    int32_t FModemSize = 0;
    int32_t FArcLoc = 0;
    int32_t FArcSize = 0;
    int32_t FPageSize = 0;
    int32_t FParsLoc = -1;
    int32_t FDefaultsLoc = -1;
    int32_t FTempSpace = 0;
    int32_t FTempTop = 0;
    int32_t FSavedSpace = 0;
    int32_t FClockSpace = 0;
    int32_t FCode = 0;
};

// Appends the field rows of map in the order both files keep them. PARSLOC
// is short L in the library and J in the configuration, where L stands for
// MAKE; a device adds the memory its program needs among them.
void AppendMemoryMapRows(TMemoryMap& map, char parsLocShort, TDevice* device,
                         std::vector<TXMLFieldDesc>& rows);

// One DEVICE element.
class TDevice : public TXMLParent, public TMemoryMap {
  public:
    // A DEVICE element without MODEMSIZE or PAGESIZE reads as 1: one byte
    // per modem entry, no page rounding (0 would divide by zero).
    TDevice();
    static TDevice* Create() { return Make<TDevice>(); }
    static void Free(TDevice* device) { delete device; }
    void DefineFields() override;
    // Takes the network role from NETTYPE (upper-cased in place); false for
    // a NETTYPE other than SLAVE or MASTER.
    bool Validate() override;

    // Whether the project asks for an image of this device.
    bool IsMade() const { return FNetNum != 0 && FMake; }
    // Whether the build makes an image of this device.
    bool IsBuilt() const { return IsMade() && !FNoImage; }
    // Marks a device whose type has no program or memory map, named name
    // (may be empty): the build makes no image of it and says so.
    void MarkNoImage(std::string_view name);

    // Stored, in the file's order around the memory map.
    TOwnedString FType;
    TOwnedString FNetType;
    int32_t FNetNum = 0;
    int32_t FTempSize = 0;
    int32_t FSavedSize = 0;
    int32_t FClockSize = 0;
    bool FMake = true;
    // Only for a device that gets no image: "TRUE", and the device's name
    // for the line that tells the user. Kept as texts, which are written
    // only when they have a value, so that the element of every other
    // device stays as it always was.
    TOwnedString FName;
    TOwnedString FNoImageText;

    // Read from NETTYPE.
    bool FSlave = true;
    // Read from FNoImageText: the device's type has no program or memory
    // map (or the library does not know it).
    bool FNoImage = false;
    // Set while the uniter builds the device's image.
    bool FOk = true;  // cleared by every failed check and a missing code image
    int64_t FCodeEndAddr = -1;
    int64_t FPlaceEnd = 0;
    int64_t FParTableLoc = 0;
    int64_t FParTableSize = 0;
};

// The root: the devices in the order of the translator's device list, which
// is how the SDCC stage and the uniter number them.
class TConfig : public TXMLParent {
  public:
    static TConfig* Create() { return Make<TConfig>(); }
    static void Free(TConfig* config) { delete config; }
    void DefineFields() override;
    // A configuration read back needs a DEVICE, and a built device a network
    // number that fits a record number; FError says why it refused.
    bool Validate() override;

    void AddDevice(TDevice* device) { AddObject(FDevices, device); }
    int32_t GetDeviceCount() const { return FDevices.GetCount(); }
    TDevice* GetDevice(int32_t index) const { return ObjectAt<TDevice>(FDevices, index); }

    // Writes the file in text mode; false with error when it cannot be
    // written, an existing file is then left as it was.
    bool Write(const std::string& path, std::string* error);

    TPtrList FDevices;
    // Why the read failed, when the file said so.
    std::string FError;
};

// Reads a configuration into config (a fresh one, or one of a derived kind);
// false with error as one line that starts with name, or with path.
bool ReadConfig(std::istream& in, const std::string& name, TConfig& config, std::string& error);
bool ReadConfigFile(const std::string& path, TConfig& config, std::string& error);
