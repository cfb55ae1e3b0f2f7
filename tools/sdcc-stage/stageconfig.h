// The stage's view of the configuration file that the translator writes for
// the uniter: which devices there are, in the uniter's order, where each
// device's code goes and whether it is built at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xml/xmlparent.h"

class TStageDevice : public TXMLParent {
  public:
    static TStageDevice* Create() { return Make<TStageDevice>(); }
    static void Free(TStageDevice* device) { delete device; }
    void DefineFields() override;

    // The uniter makes an image only of these.
    bool IsBuilt() const { return FNetNum != 0 && FMake; }

    int32_t FNetNum = 0;
    int32_t FCodeLoc = 0;
    bool FMake = true;
};

class TStageConfig : public TXMLParent {
  public:
    static TStageConfig* Create() { return Make<TStageConfig>(); }
    static void Free(TStageConfig* config) { delete config; }
    void DefineFields() override;

    int32_t GetDeviceCount() const { return FDevices.GetCount(); }
    const TStageDevice* GetDevice(int32_t index) const {
        return ObjectAt<TStageDevice>(FDevices, index);
    }

    TPtrList FDevices;
};

struct TStageDeviceInfo {
    int32_t NetNum = 0;
    int32_t CodeLoc = 0;
    bool Built = false;
};

struct TStageConfigRead {
    bool Ok = false;
    std::string Error;
    std::vector<TStageDeviceInfo> Devices;
};

// Reads "<prefix>.conf.xml"; fails when it does not open or does not read.
TStageConfigRead ReadStageConfig(const std::string& path);
