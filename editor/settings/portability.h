// The port settings of the devices (config-port.xml): sets of devices that
// stand for one another.
#pragma once

#include <string_view>

#include "xml/xmlparent.h"

class TPort : public TXMLParent {
  public:
    static TPort* Create() { return Make<TPort>(); }
    static void Free(TPort* port) { delete port; }
    void DefineFields() override;

    const char* GetDevice() const { return FDevice.Get(); }
    const char* GetAs() const { return FAs.Get(); }

  private:
    TOwnedString FDevice;
    TOwnedString FAs;
};

class TPortSet : public TXMLParent {
  public:
    static TPortSet* Create() { return Make<TPortSet>(); }
    static void Free(TPortSet* set) { delete set; }
    void DefineFields() override;

    // The first port whose device is name exactly (case counts); -1 when none.
    int32_t IndexOfDevice(std::string_view name) const;
    const TPtrList& GetPorts() const { return FPorts; }

  private:
    TPtrList FPorts;
};

class TPortability : public TXMLParent {
  public:
    static TPortability* Create() { return Make<TPortability>(); }
    static void Free(TPortability* portability) { delete portability; }
    void DefineFields() override;

    // The ports of the first set that holds the device, with the device's
    // index in *index; nullptr when no set does (*index is then -1, or left
    // alone when there is no set at all).
    const TPtrList* FindPorts(std::string_view device, int32_t* index) const;
    const TPtrList& GetSets() const { return FSets; }

  private:
    TPtrList FSets;
};
