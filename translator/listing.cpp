/*
 * Writes one listing per device in index order and stops at the first failure.
 */
#include "translator/algoblock.h"
#include "translator/devicelisting.h"
#include "translator/project.h"

TResult TProject::WriteListings() {
    for (std::size_t n = 0; n < FDevices.size(); ++n)
        if (auto written = WriteDeviceListing(*this, n); !written.Ok()) return written;
    return TResult::Success();
}
