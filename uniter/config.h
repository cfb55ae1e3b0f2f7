// The uniter's side of the configuration file the translator writes for it:
// one DEVICE element per device with its network role and number, its
// memory map and the memory its program needs.
#pragma once

#include <cstdint>
#include <string>

#include "uniter/messages.h"
#include "xml/xmlparent.h"

class TDevice : public TXMLParent {
  public:
    static TDevice* Create() { return Make<TDevice>(); }
    static void Free(TDevice* device) { delete device; }
    void DefineFields() override;
    // Takes the network role from NETTYPE (upper-cased in place); false for
    // a NETTYPE other than SLAVE or MASTER.
    bool Validate() override;

    // Whether the build makes an image of this device.
    bool IsBuilt() const { return FNetNum != 0 && FMake; }

    // Stored, in the file's order.
    TOwnedString FNetType;
    int32_t FNetNum = 0;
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
    int32_t FModemSize = 1;
    int32_t FArcLoc = 0;
    int32_t FArcSize = 0;
    int32_t FPageSize = 1;
    int32_t FParsLoc = -1;
    int32_t FDefaultsLoc = -1;
    int32_t FTempSize = 0;
    int32_t FTempSpace = 0;
    int32_t FTempTop = 0;
    int32_t FSavedSize = 0;
    int32_t FSavedSpace = 0;
    int32_t FClockSize = 0;
    int32_t FClockSpace = 0;
    int32_t FCode = 0;
    bool FMake = true;

    // Set while the device is united.
    bool FSlave = true;
    bool FOk = true;  // cleared by every failed check and a missing code image
    int64_t FCodeEndAddr = -1;
    int64_t FPlaceEnd = 0;
    int64_t FParTableLoc = 0;
    int64_t FParTableSize = 0;
};

class TConfig : public TXMLParent {
  public:
    // programFolder: where CONFIG/ lies, with its final separator.
    static TConfig* Create(const std::string& programFolder);
    static void Free(TConfig* config) { delete config; }
    ~TConfig() override;
    void DefineFields() override;
    // false without DEVICE or when a built device's network number does not
    // fit a record number; otherwise loads the code page and the messages.
    bool Validate() override;

    // Takes the code page from CONFIG/charsets.xml by the encoding of the
    // first device; 1251 when the table, the encoding or its entry is missing.
    void LoadCodePage();
    // Messages from the message file of the code page; none when it fails.
    void LoadMessages();

    int32_t GetDeviceCount() const { return FDevices.GetCount(); }
    TDevice* GetDevice(int32_t index) const { return ObjectAt<TDevice>(FDevices, index); }

    TPtrList FDevices;
    TMessages* FMessages = nullptr;
    int32_t FCodePage = 1251;
    std::string FProgramFolder;
    // Why the read failed, when the file said so.
    std::string FError;
};

struct TConfigRead {
    TConfig* Config = nullptr;  // owned by the caller (TConfig::Free)
    std::string Error;          // why there is no configuration
};

// Reads "<prefix>.conf.xml" with its code page and messages.
TConfigRead ReadConfig(const std::string& programFolder, const std::string& prefix);
// The same from a stream already open; name is used in the error text.
TConfigRead ReadConfig(const std::string& programFolder, std::istream& in, const std::string& name);
