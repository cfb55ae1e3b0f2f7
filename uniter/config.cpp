/*
 * Loads the uniter's configuration together with the code page and message texts its report needs.
 * Both ReadConfig overloads create a TUniterConfig for a program folder and fill it from a file or
 * a stream. Validate extends the base checks by the two loading steps, which share FCodePage.
 */
#include "uniter/config.h"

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
    // The code page must come first, since LoadMessages builds the message file's name from
    // FCodePage.
    LoadCodePage();
    LoadMessages();
    return true;
}

void TUniterConfig::LoadCodePage() {
    // Set before any return, so a repeated call can't keep an earlier value.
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
    // Frees the earlier texts, so validating twice does not leak them.
    TMessages::Free(FMessages);
    FMessages = LoadMessageFile(FProgramFolder, FCodePage);
}

TConfigRead ReadConfig(const std::string& programFolder, std::istream& in,
                       const std::string& name) {
    TConfigRead result;
    TUniterConfig* config = TUniterConfig::Create(programFolder);
    if (::ReadConfig(in, name, *config, result.Error))
        result.Config = config;
    else
        TConfig::Free(config);
    // Either Config is set or it stays nullptr and the half-read configuration has been freed.
    return result;
}

TConfigRead ReadConfig(const std::string& programFolder, const std::string& prefix) {
    TConfigRead result;
    TUniterConfig* config = TUniterConfig::Create(programFolder);
    if (ReadConfigFile(prefix + ".conf.xml", *config, result.Error))
        result.Config = config;
    else
        TConfig::Free(config);
    return result;
}
