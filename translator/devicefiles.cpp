/*
 * Writes the sources of each device and then its tables, in device order, returning the first
 * failure at once so that later devices are not attempted.
 */
#include "translator/codegen.h"
#include "translator/partable.h"
#include "translator/project.h"

TResult TProject::WriteDeviceFiles() {
    TAlgoBlock* master = FindMaster();
    for (std::size_t n = 0; n < FDevices.size(); ++n) {
        if (auto written = WriteDeviceSources(FOutputs, *FDevices[n], n, *FLibrary, FOutputPrefix);
            !written.Ok())
            return written;
        if (auto written = WriteDeviceTables(FOutputs, *FDevices[n], n, master, FOutputPrefix); !written.Ok())
            return written;
    }
    return TResult::Success();
}
