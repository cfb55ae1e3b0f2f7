/*
 * Parses the configuration file into an XML tree, lets TStageConfig fill itself from it through
 * the registered field tables, and copies the devices into plain values in list order. A failure
 * at either step returns early with Error set and Ok still false.
 */
#include "tools/sdcc-stage/stageconfig.h"

#include <memory>

#include "xml/xmlreader.h"

void TStageDevice::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldInt("NETNUM", 'U', &FNetNum),
        FieldHex("CODELOC", 'F', &FCodeLoc),
        FieldBool("MAKE", 'L', &FMake),
    };
    RegisterFields(rows);
}

void TStageConfig::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldObjectList<TStageDevice>("DEVICE", 'D', &FDevices),
    };
    RegisterFields(rows);
}

TStageConfigRead ReadStageConfig(const std::string& path) {
    TStageConfigRead read;
    std::unique_ptr<TXMLElement, void (*)(TXMLElement*)> root(TXMLElement::ReadFile(path),
                                                              &TXMLElement::Free);
    if (!root) {
        read.Error = "cannot read " + path;
        return read;
    }
    std::unique_ptr<TStageConfig, void (*)(TStageConfig*)> config(TStageConfig::Create(),
                                                                  &TStageConfig::Free);
    if (!config->ReadElement(root.get())) {
        read.Error = path + " is not a device configuration";
        return read;
    }
    // The copies outlive config, which is freed on return. Devices that are not built are listed
    // too, with Built false, so positions still match the configuration's order.
    for (int32_t i = 0; i < config->GetDeviceCount(); ++i) {
        const TStageDevice* device = config->GetDevice(i);
        read.Devices.push_back({device->FNetNum, device->FCodeLoc, device->IsBuilt()});
    }
    read.Ok = true;
    return read;
}
