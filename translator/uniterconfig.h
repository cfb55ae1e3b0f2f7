#pragma once

#include <cstdint>

#include "translator/result.h"
#include "xml/ptrlist.h"
#include "xml/textutils.h"
#include "xml/xmlparent.h"

class TAlgoBlock;
class TProject;

// One device as the uniter sees it: type, network role and number, the
// memory map of its type and the memory its program needs.
class TDevice : public TXMLParent {
  public:
    static TDevice* Create() { return Make<TDevice>(); }
    static void Free(TDevice* device) { delete device; }
    void DefineFields() override;

    // A device for a device block whose entry has a memory map; nullptr
    // otherwise. A device whose program was not generated needs no memory.
    static TDevice* MakeDeviceConfig(const TAlgoBlock& device);

  private:
    TOwnedString FType;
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
    int32_t FModemSize = 0;
    int32_t FArcLoc = 0;
    int32_t FArcSize = 0;
    int32_t FPageSize = 0;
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
};

// The uniter's configuration: its devices in the order of the device list.
class TConfig : public TXMLParent {
  public:
    static TConfig* Create() { return Make<TConfig>(); }
    static void Free(TConfig* config) { delete config; }
    void DefineFields() override;

    void AddDevice(TDevice* device) { AddObject(FDevices, device); }

  private:
    TPtrList FDevices;
};

// Writes "<prefix>.conf.xml" (text mode) with every device of the project
// that has a memory map, under the encoding the export declared. Fails
// naming the file when it cannot be written; an existing file is then left
// as it was.
TResult WriteUniterConfig(const TProject& project);
