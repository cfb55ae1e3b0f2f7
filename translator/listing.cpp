#include "translator/algoblock.h"
#include "translator/project.h"

TResult TProject::WriteListings() {
    // The device list shrinks while it is walked when a refused block takes
    // devices with it; those always come later in the list.
    for (std::size_t n = 0; n < FDevices.size(); ++n)
        CheckDevicePortability(n, [](const TAlgoBlock&) {});
    return TResult::Success();
}
