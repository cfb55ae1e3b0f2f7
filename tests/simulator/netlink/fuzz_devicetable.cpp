// Feeds arbitrary bytes to the readers of what a scan downloads: the
// gateway's device list and a device's parameter table.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "simulator/netlink/devicetable.h"

using namespace simu;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The table gets a buffer of exactly its own size, so that any read
    // past it is seen.
    std::vector<std::uint8_t> table(data, data + size);
    TDevice device;
    device.ParseTable(table.data(), table.size());
    if (device.Name.size() > DeviceNameSize) std::abort();
    for (const auto& list : device.Lists) {
        if (list->Name.size() > ListNameSize) std::abort();
        for (const auto& par : list->Pars)
            if (par->Name.size() > ParNameSize || par->Type > 127) std::abort();
    }
    if (ParseDeviceNumbers(table.data(), table.size()).size() > MaxScannedDevices) std::abort();
    return 0;
}
