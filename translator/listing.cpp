#include "translator/algoblock.h"
#include "translator/devicelisting.h"
#include "translator/project.h"

TResult TProject::WriteListings() {
    // The device list shrinks while it is walked when a refused block takes
    // devices with it; those always come later in the list.
    for (std::size_t n = 0; n < FDevices.size(); ++n)
        if (auto written = WriteDeviceListing(*this, n); !written.Ok()) return written;
    return TResult::Success();
}
