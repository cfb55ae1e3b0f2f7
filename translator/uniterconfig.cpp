/*
 * Turns the project's device blocks into the configuration file the uniter reads.
 * WriteUniterConfig builds one device record per block through MakeDeviceConfig, hands each to the
 * configuration, then sets the encoding and writes everything through the project's outputs.
 */
#include "translator/uniterconfig.h"

#include <memory>
#include <string>

#include "translator/algoblock.h"
#include "translator/layout.h"
#include "translator/library.h"
#include "translator/project.h"

namespace {

// The device's own name: the export follows it with a tab and the
// project's name.
std::string_view DeviceName(const TAlgoBlock& block) {
    const char* name = block.GetName();
    // A block without a name gives an empty view. Without a tab, find returns npos and substr
    // keeps the whole name.
    if (!name) return {};
    std::string_view text(name);
    return text.substr(0, text.find('\t'));
}

}  // namespace

TDevice* MakeDeviceConfig(const TAlgoBlock& block) {
    std::unique_ptr<TDevice> device(TDevice::Create());
    if (block.GetFunction()) device->FType.Assign(block.GetFunction());
    device->FNetType.Assign(block.IsSlave() ? "SLAVE" : "MASTER");
    device->FNetNum = block.GetNetNum();
    device->FMake = block.IsMake();
    const TLibInterface* face = block.GetEntryInterface();
    const TLink* link = face ? face->GetLink() : nullptr;
    if (!link || !block.GetFunction()) {
        device->MarkNoImage(DeviceName(block));
        // The early return leaves the memory map and the sizes as TDevice::Create set them.
        return device.release();
    }
    // Assigns only the TMemoryMap base of the device, so the type, network role and number set
    // above stay.
    static_cast<TMemoryMap&>(*device) = *link;
    if (const TDeviceLayout* layout = block.GetLayout()) {
        device->FTempSize = layout->TempSize();
        device->FSavedSize = layout->SavedSize();
        device->FClockSize = layout->ClockSize();
    }
    return device.release();
}

TResult WriteUniterConfig(const TProject& project) {
    // The deleter frees the configuration on each return path, including the failing ones.
    std::unique_ptr<TConfig, void (*)(TConfig*)> config(TConfig::Create(), &TConfig::Free);
    for (const TAlgoBlock* block : project.GetDevices())
        config->AddDevice(MakeDeviceConfig(*block));
    // The uniter picks the code page of its messages by this name.
    config->SetEncoding(project.GetRoot()->GetEncoding(), true);
    TResult error;
    TRunOutputs::TOutput* file =
        project.Outputs().Open(project.GetOutputPrefix() + ".conf.xml", TFileMode::Text, error);
    if (!file) return error;
    if (!config->WriteXml(file->Stream()))
        return TResult::Failure("cannot write " + project.GetOutputPrefix() + ".conf.xml");
    return project.Outputs().Close(*file);
}
