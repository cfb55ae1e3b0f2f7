// The message texts of the build report, read from the message file of the
// report's code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xml/xmlparent.h"

// The texts by their place in the report; the TYPE word of each is in
// kMessageTypes at the same index.
enum TMsgIndex : int32_t {
    miErr = 0,         // opens every overflow text
    miInDev = 1,       // precedes the device's network number
    miRamOfw = 2,      // overflow of a RAM region
    miParSp = 3,       // saved-parameter RAM
    miTempSp = 4,      // temporary RAM
    miClockSp = 5,     // clock RAM
    miSesPSp = 6,      // session bits in RAM
    miRomOfw = 7,      // overflow of a code-memory region
    miTabSp = 8,       // parameter table space
    miProgSp = 9,      // program code space
    miMomPSp = 10,     // first modem table
    miMomASp = 11,     // second modem table
    miTransSp = 12,    // transfer table
    miSesSp = 13,      // session table
    miTransFail = 14,  // the code image is missing
    miNetNumber = 15,  // precedes the network number of a device that gets no image
    miNoImage = 16     // says that the device named before gets no image
};
constexpr int32_t kMessageCount = 17;
extern const char* const kMessageTypes[kMessageCount];

class TMsg : public TXMLParent {
  public:
    static TMsg* Create() { return Make<TMsg>(); }
    static void Free(TMsg* msg) { delete msg; }
    void DefineFields() override;
    // false without TEXT or TYPE, or for a TYPE that is not listed.
    bool Validate() override;

    TOwnedString FType;
    TOwnedString FText;
    int32_t FIndex = -1;
};

class TMessages : public TXMLParent {
  public:
    static TMessages* Create() { return Make<TMessages>(); }
    static void Free(TMessages* messages) { delete messages; }
    void DefineFields() override;

    // The TEXT of the first message with this index; empty when there is none.
    std::string_view Text(int32_t index) const;

    TPtrList FMsgs;
};

// The message file of a code page below the program folder; nullptr when it
// is missing or any of its messages does not validate.
TMessages* LoadMessageFile(const std::string& programFolder, int32_t codePage);

// The text of index as it stands; empty when messages is nullptr or has no
// such text.
std::string_view MessageText(const TMessages* messages, int32_t index);
