#include "translator/uniterconfig.h"

#include <memory>
#include <string>

#include "translator/algoblock.h"
#include "translator/layout.h"
#include "translator/library.h"
#include "translator/project.h"

TDevice* MakeDeviceConfig(const TAlgoBlock& block) {
    const TLibInterface* face = block.GetEntryInterface();
    const TLink* link = face ? face->GetLink() : nullptr;
    if (!link || !block.GetFunction()) return nullptr;
    std::unique_ptr<TDevice> device(TDevice::Create());
    device->FType.Assign(block.GetFunction());
    device->FNetType.Assign(block.IsSlave() ? "SLAVE" : "MASTER");
    device->FNetNum = block.GetNetNum();
    static_cast<TMemoryMap&>(*device) = *link;
    device->FMake = block.IsMake();
    if (const TDeviceLayout* layout = block.GetLayout()) {
        device->FTempSize = layout->TempSize();
        device->FSavedSize = layout->SavedSize();
        device->FClockSize = layout->ClockSize();
    }
    return device.release();
}

TResult WriteUniterConfig(const TProject& project) {
    std::unique_ptr<TConfig, void (*)(TConfig*)> config(TConfig::Create(), &TConfig::Free);
    for (const TAlgoBlock* block : project.GetDevices())
        if (TDevice* device = MakeDeviceConfig(*block)) config->AddDevice(device);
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
