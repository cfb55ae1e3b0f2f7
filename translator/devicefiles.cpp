#include "translator/codegen.h"
#include "translator/project.h"

TResult TProject::WriteDeviceFiles() {
    for (std::size_t n = 0; n < FDevices.size(); ++n)
        if (auto written = WriteDeviceSources(*FDevices[n], n, *FLibrary, FOutputPrefix);
            !written.Ok())
            return written;
    return TResult::Success();
}
