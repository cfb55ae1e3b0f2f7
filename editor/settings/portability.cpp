/*
 * Maps the port sets to XML and looks devices up in them. FindPorts asks the sets in list order,
 * each through IndexOfDevice, so a device named in several sets is found in the first.
 */
#include "editor/settings/portability.h"

void TPort::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldString("DEVICE", 'D', &FDevice),
        FieldString("AS", 'A', &FAs),
    };
    RegisterFields(rows);
}

void TPortSet::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldObjectList<TPort>("PORT", 'P', &FPorts),
    };
    RegisterFields(rows);
}

int32_t TPortSet::IndexOfDevice(std::string_view name) const {
    int32_t index = 0;
    for (TListNode* node = FPorts.GetFirst(); node; node = node->GetNext(), ++index) {
        const char* device = ObjectOf<TPort>(node)->GetDevice();
        // A port without a device never matches but is still counted, so the index stays its
        // position in the list.
        if (device && name == device) return index;
    }
    return -1;
}

void TPortability::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldObjectList<TPortSet>("PORTSET", 'S', &FSets),
    };
    RegisterFields(rows);
}

const TPtrList* TPortability::FindPorts(std::string_view device, int32_t* index) const {
    for (TListNode* node = FSets.GetFirst(); node; node = node->GetNext()) {
        const TPortSet* set = ObjectOf<TPortSet>(node);
        *index = set->IndexOfDevice(device);
        // The result points into the set itself and is valid only as long as that set.
        if (*index >= 0) return &set->GetPorts();
    }
    return nullptr;
}
