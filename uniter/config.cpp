#include "uniter/config.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "xml/codepage.h"
#include "xml/hash.h"
#include "xml/xmlreader.h"

namespace {

// Record numbers 254 and 255 carry the report and the transfer images.
constexpr int32_t kHighestNetNum = 253;

}  // namespace

void TDevice::DefineFields() {
    const TXMLFieldDesc rows[] = {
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

bool TDevice::Validate() {
    if (!FNetType.HasValue()) return true;
    UpperCase(FNetType.Data());
    if (std::strcmp(FNetType.Get(), "SLAVE") == 0) {
        FSlave = true;
    } else if (std::strcmp(FNetType.Get(), "MASTER") == 0) {
        FSlave = false;
    } else {
        if (auto* config = dynamic_cast<TConfig*>(GetParent())) {
            config->FError = "device " + std::to_string(config->GetDeviceCount()) +
                             " has the network role \"" + FNetType.Get() +
                             "\", neither SLAVE nor MASTER";
        }
        return false;
    }
    return true;
}

TConfig* TConfig::Create(const std::string& programFolder) {
    TConfig* config = Make<TConfig>();
    config->FProgramFolder = programFolder;
    return config;
}

TConfig::~TConfig() {
    TMessages::Free(FMessages);
}

void TConfig::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldObjectList<TDevice>("DEVICE", 'D', &FDevices),
    };
    RegisterFields(rows);
}

bool TConfig::Validate() {
    if (FDevices.GetCount() == 0) {
        FError = "no DEVICE element";
        return false;
    }
    for (int32_t i = 0; i < FDevices.GetCount(); ++i) {
        const TDevice* device = GetDevice(i);
        if (device->IsBuilt() && (device->FNetNum < 1 || device->FNetNum > kHighestNetNum)) {
            FError = "device " + std::to_string(i) + " has the network number " +
                     std::to_string(device->FNetNum) + ", outside 1 to " +
                     std::to_string(kHighestNetNum);
            return false;
        }
    }
    LoadCodePage();
    LoadMessages();
    return true;
}

void TConfig::LoadCodePage() {
    FCodePage = 1251;
    const char* encoding = FDevices.GetCount() > 0 ? GetDevice(0)->GetEncoding() : nullptr;
    TXMLElement* root = TXMLElement::ReadFile(FProgramFolder + "CONFIG/charsets.xml");
    if (root == nullptr) return;
    THash* table = THash::Create();
    if (table->ReadElement(root) && encoding != nullptr) {
        table->SetCaseSensitive(false);
        if (const char* value = table->Lookup(encoding)) FCodePage = XMLTextToInt(value);
    }
    THash::Free(table);
    TXMLElement::Free(root);
}

void TConfig::LoadMessages() {
    TMessages::Free(FMessages);
    FMessages = LoadMessageFile(FProgramFolder, FCodePage);
}

TConfigRead ReadConfig(const std::string& programFolder, std::istream& in,
                       const std::string& name) {
    TConfigRead result;
    TXMLElement* root = TXMLElement::Read(in);
    if (root == nullptr) {
        result.Error = name + " is not a readable XML document";
        return result;
    }
    TConfig* config = TConfig::Create(programFolder);
    if (config->ReadElement(root)) {
        result.Config = config;
    } else {
        result.Error = name + ": " +
                       (config->FError.empty() ? "a DEVICE element does not read" : config->FError);
        TConfig::Free(config);
    }
    TXMLElement::Free(root);
    return result;
}

TConfigRead ReadConfig(const std::string& programFolder, const std::string& prefix) {
    std::string path = prefix + ".conf.xml";
    std::ifstream in(path, std::ios::binary);
    if (!in) return {nullptr, "cannot open " + path + ": " + std::strerror(errno)};
    return ReadConfig(programFolder, in, path);
}
