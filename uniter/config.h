// The uniter's side of the configuration file the translator writes for it:
// one DEVICE element per device with its network role and number, its
// memory map and the memory its program needs.
#pragma once

#include <cstdint>
#include <string>

#include "base/deviceconfig.h"
#include "uniter/messages.h"

// The configuration with what the uniter loads beside it: the code page
// its messages are written in, and the message texts.
class TUniterConfig : public TConfig {
  public:
    // programFolder: where CONFIG/ lies, with its final separator.
    static TUniterConfig* Create(const std::string& programFolder);
    ~TUniterConfig() override;
    // The configuration's own checks, then loads the code page and the
    // messages.
    bool Validate() override;

    // Takes the code page from CONFIG/charsets.xml by the encoding of the
    // first device; 1251 when the table, the encoding or its entry is missing.
    void LoadCodePage();
    // Messages from the message file of the code page; none when it fails.
    void LoadMessages();

    TMessages* FMessages = nullptr;
    int32_t FCodePage = 1251;
    std::string FProgramFolder;
};

struct TConfigRead {
    TUniterConfig* Config = nullptr;  // owned by the caller (TConfig::Free)
    std::string Error;          // why there is no configuration
};

// Reads "<prefix>.conf.xml" with its code page and messages.
TConfigRead ReadConfig(const std::string& programFolder, const std::string& prefix);
// The same from a stream already open; name is used in the error text.
TConfigRead ReadConfig(const std::string& programFolder, std::istream& in, const std::string& name);
