#include "translator/uniterconfig.h"

#include <memory>
#include <string>

#include "translator/algoblock.h"
#include "translator/layout.h"
#include "translator/library.h"
#include "translator/project.h"

void TDevice::DefineFields() {
    // PARSLOC is J here (L in the library's map), and L stands for MAKE.
    const TXMLFieldDesc rows[] = {
        FieldString("TYPE", 'T', &FType),
        FieldString("NETTYPE", 'N', &FNetType),
        FieldInt("NETNUM", 'U', &FNetNum),
        FieldHex("CODELOC", 'F', &FCodeLoc),
        FieldInt("CODESIZE", 'C', &FCodeSize),
        FieldHex("CODEEND", 'K', &FCodeEnd),
        FieldHex("TRANSLOC", 'R', &FTransLoc),
        FieldInt("TRANSSIZE", 'A', &FTransSize),
        FieldHex("SCHEDLOC", 'G', &FSchedLoc),
        FieldInt("SCHEDSIZE", 'H', &FSchedSize),
        FieldHex("SESLOC", 'Q', &FSesLoc),
        FieldInt("SESSIZE", 'I', &FSesSize),
        FieldInt("SESRAM", 'j', &FSesRam),
        FieldHex("MODEMLOC", 'M', &FModemLoc),
        FieldInt("MODEMSIZE", 'O', &FModemSize),
        FieldHex("ARCLOC", 'W', &FArcLoc),
        FieldInt("ARCSIZE", 'Y', &FArcSize),
        FieldInt("PAGESIZE", 'P', &FPageSize),
        FieldHex("PARSLOC", 'J', &FParsLoc),
        FieldHex("DEFAULTSLOC", 'D', &FDefaultsLoc),
        FieldInt("TEMPSIZE", 'Z', &FTempSize),
        FieldInt("TEMPSPACE", 'E', &FTempSpace),
        FieldHex("TEMPTOP", 'B', &FTempTop),
        FieldInt("SAVEDSIZE", 'V', &FSavedSize),
        FieldInt("SAVEDSPACE", 'S', &FSavedSpace),
        FieldInt("CLOCKSIZE", 'l', &FClockSize),
        FieldInt("CLOCKSPACE", 's', &FClockSpace),
        FieldHex("CODE", 'X', &FCode),
        FieldBool("MAKE", 'L', &FMake),
    };
    RegisterFields(rows);
}

TDevice* TDevice::MakeDeviceConfig(const TAlgoBlock& block) {
    const TLibInterface* face = block.GetEntryInterface();
    const TLink* link = face ? face->GetLink() : nullptr;
    if (!link || !block.GetFunction()) return nullptr;
    std::unique_ptr<TDevice> device(Create());
    device->FType.Assign(block.GetFunction());
    device->FNetType.Assign(block.IsSlave() ? "SLAVE" : "MASTER");
    device->FNetNum = block.GetNetNum();
    device->FCodeLoc = link->FCodeLoc;
    device->FCodeSize = link->FCodeSize;
    device->FCodeEnd = link->FCodeEnd;
    device->FTransLoc = link->FTransLoc;
    device->FTransSize = link->FTransSize;
    device->FSchedLoc = link->FSchedLoc;
    device->FSchedSize = link->FSchedSize;
    device->FSesLoc = link->FSesLoc;
    device->FSesSize = link->FSesSize;
    device->FSesRam = link->FSesRam;
    device->FModemLoc = link->FModemLoc;
    device->FModemSize = link->FModemSize;
    device->FArcLoc = link->FArcLoc;
    device->FArcSize = link->FArcSize;
    device->FPageSize = link->FPageSize;
    device->FParsLoc = link->FParsLoc;
    device->FDefaultsLoc = link->FDefaultsLoc;
    device->FTempSpace = link->FTempSpace;
    device->FTempTop = link->FTempTop;
    device->FSavedSpace = link->FSavedSpace;
    device->FClockSpace = link->FClockSpace;
    device->FCode = link->FCode;
    device->FMake = block.IsMake();
    if (const TDeviceLayout* layout = block.GetLayout()) {
        device->FTempSize = layout->TempSize();
        device->FSavedSize = layout->SavedSize();
        device->FClockSize = layout->ClockSize();
    }
    return device.release();
}

void TConfig::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldObjectList<TDevice>("DEVICE", 'D', &FDevices),
    };
    RegisterFields(rows);
}

TResult WriteUniterConfig(const TProject& project) {
    std::unique_ptr<TConfig, void (*)(TConfig*)> config(TConfig::Create(), &TConfig::Free);
    for (const TAlgoBlock* block : project.GetDevices())
        if (TDevice* device = TDevice::MakeDeviceConfig(*block)) config->AddDevice(device);
    // The uniter picks the code page of its messages by this name.
    config->SetEncoding(project.GetRoot()->GetEncoding(), true);
    std::string path = project.GetOutputPrefix() + ".conf.xml";
    std::string error;
    if (!config->WriteFile(path, TFileMode::Text, &error)) return TResult::Failure(error);
    return TResult::Success();
}
