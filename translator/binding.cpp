#include <string>

#include "base/buildclock.h"
#include "base/deviceconfig.h"
#include "base/resultstream.h"
#include "translator/algoblock.h"
#include "translator/library.h"
#include "translator/project.h"

namespace {

std::string Named(const TAlgoBlock& block) {
    std::string text = "block " + std::to_string(block.GetID());
    if (block.GetName() && *block.GetName()) text += std::string(" \"") + block.GetName() + "\"";
    return text;
}

}  // namespace

// A block the library does not know is left out, as the controller could
// not run it; the user hears of it, or the build would look complete.
void TProject::BindFunctions() {
    FRoot->BindLibrary(*FLibrary, false, [&](const TAlgoBlock& block, const TAlgoBlock& parent) {
        Warn(Named(block) + " of " + Named(parent) + ": the function \"" +
             std::string(block.Function()) + "\" is not in the library; the block is left out");
    });
    FIndexed = false;
}

void TProject::BindDevices() {
    FRoot->BindLibrary(*FLibrary, true, [&](const TAlgoBlock& block, const TAlgoBlock& parent) {
        Warn("device " + Named(block) + " of " + Named(parent) + ": the device type \"" +
             std::string(block.Function()) + "\" is not in the library; the device is left out");
    });
    FIndexed = false;
}

TResult TProject::CheckNetworkNumbers() const {
    for (const TAlgoBlock* device : FDevices) {
        // Devices that are not made, or whose type has no memory map (the
        // build makes no image of them), keep whatever number they have.
        const TLibInterface* face = device->GetEntryInterface();
        if (!device->IsMake() || !face || !face->GetLink()) continue;
        int32_t number = device->GetNetNum();
        if (number < 0 || number > kHighestNetNum)
            return TResult::Failure("device " + Named(*device) + ": the network number " +
                                    std::to_string(number) + " is outside 0 to " +
                                    std::to_string(kHighestNetNum) +
                                    (number == -1 ? " (the device has none)" : ""));
    }
    return TResult::Success();
}

TResult TProject::CheckDeviceCount() const {
    // Every device counts, those not built too, as the uniter counts them.
    if (FDevices.size() <= size_t(kMaxResultDevices)) return TResult::Success();
    return TResult::Failure("the export holds " + std::to_string(FDevices.size()) +
                            " devices, more than the " + std::to_string(kMaxResultDevices) +
                            " that the build result stream can count");
}

void TProject::LoadFunctionInterfaces() {
    FLibrary->LoadInterfaces(TLibList::Functions);
}

void TProject::LoadDeviceInterfaces() {
    FLibrary->LoadInterfaces(TLibList::Devices);
}

void TProject::CollectDevices() {
    FDevices.clear();
    FRoot->CollectDevices(FDevices);
    // One clock reading for the whole run, so devices built together share
    // their stamp even when the second ticks between them.
    const int32_t stamp = BuildStamp();
    for (TAlgoBlock* device : FDevices) device->SetBuildStamp(stamp);
}
