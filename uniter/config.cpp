#include "uniter/config.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "xml/codepage.h"
#include "xml/hash.h"
#include "xml/xmlreader.h"

TUniterConfig* TUniterConfig::Create(const std::string& programFolder) {
    TUniterConfig* config = Make<TUniterConfig>();
    config->FProgramFolder = programFolder;
    return config;
}

TUniterConfig::~TUniterConfig() {
    TMessages::Free(FMessages);
}

bool TUniterConfig::Validate() {
    if (!TConfig::Validate()) return false;
    LoadCodePage();
    LoadMessages();
    return true;
}

void TUniterConfig::LoadCodePage() {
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

void TUniterConfig::LoadMessages() {
    TMessages::Free(FMessages);
    FMessages = LoadMessageFile(FProgramFolder, FCodePage);
}

TConfigRead ReadConfig(const std::string& programFolder, std::istream& in,
                       const std::string& name) {
    TConfigRead result;
    TXMLReadError error;
    TXMLElement* root = TXMLElement::Read(in, nullptr, &error);
    if (root == nullptr) {
        result.Error = error.Message(name);
        return result;
    }
    TUniterConfig* config = TUniterConfig::Create(programFolder);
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
