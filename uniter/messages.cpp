/*
 * Reads the report's message texts from XML and finds them by index. LoadMessageFile parses the
 * file into TMessages, TMsg::Validate turns each TYPE word into an index, and MessageText looks a
 * text up.
 */
#include "uniter/messages.h"

#include <cstring>

#include "xml/xmlreader.h"

// The order must match TMsgIndex, because Validate stores the position found here as FIndex:
// "NOIMAGE" is at 16, which is miNoImage.
const char* const kMessageTypes[kMessageCount] = {
    "ERR",    "INDEV",  "RAMOFW", "PARSP",   "TEMPSP", "CLOCKSP",   "SESPSP",    "ROMOFW", "TABSP",
    "PROGSP", "MOMPSP", "MOMASP", "TRANSSP", "SESSP",  "TRANSFAIL", "NETNUMBER", "NOIMAGE"};

void TMsg::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldString("TYPE", 'T', &FType),
        FieldString("TEXT", 'X', &FText),
    };
    RegisterFields(rows);
}

bool TMsg::Validate() {
    if (!FText.HasValue() || !FType.HasValue()) return false;
    for (int32_t i = 0; i < kMessageCount; ++i) {
        // The comparison is exact, including case.
        if (std::strcmp(FType.Get(), kMessageTypes[i]) == 0) {
            FIndex = i;
            return true;
        }
    }
    return false;
}

void TMessages::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldObjectList<TMsg>("MSG", 'M', &FMsgs),
    };
    RegisterFields(rows);
}

std::string_view TMessages::Text(int32_t index) const {
    for (auto* node = FMsgs.GetNode(0); node != nullptr; node = node->GetNext()) {
        const TMsg* msg = ObjectOf<TMsg>(node);
        // This is a view of the message's own text, so it must not outlive the TMessages.
        if (msg->FIndex == index) return msg->FText.View();
    }
    return {};
}

TMessages* LoadMessageFile(const std::string& programFolder, int32_t codePage) {
    std::string path = programFolder + "CONFIG/messages." + std::to_string(codePage) + ".xml";
    TXMLElement* root = TXMLElement::ReadFile(path);
    if (root == nullptr) return nullptr;
    TMessages* messages = TMessages::Create();
    // A file that fails leaves no partial set of texts; the element tree is freed either way.
    if (!messages->ReadElement(root)) {
        TMessages::Free(messages);
        messages = nullptr;
    }
    TXMLElement::Free(root);
    return messages;
}

std::string_view MessageText(const TMessages* messages, int32_t index) {
    return messages != nullptr ? messages->Text(index) : std::string_view();
}
