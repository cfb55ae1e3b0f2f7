// The configuration reader and the message file reader on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "uniter/config.h"
#include "uniter/messages.h"
#include "xml/xmlreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(bytes);
        TConfigRead read = ReadConfig("/nonexistent/", in, "fuzz");
        // Aborts unless exactly one of the two is set: a configuration that comes with an error
        // text is as wrong as none without a text.
        if ((read.Config == nullptr) == read.Error.empty()) std::abort();
        if (read.Config != nullptr) {
            for (int32_t i = 0; i < read.Config->GetDeviceCount(); ++i) {
                const TDevice* device = read.Config->GetDevice(i);
                // Only devices that are built must have FNetNum in 1 to 253; the others may hold
                // any value here.
                if (device->IsBuilt() && (device->FNetNum < 1 || device->FNetNum > 253)) {
                    std::abort();
                }
            }
        }
        TConfig::Free(read.Config);
    }
    // A new stream over the same bytes, since ReadConfig has already read from the first.
    std::istringstream in(bytes);
    if (TXMLElement* root = TXMLElement::Read(in)) {
        TMessages* messages = TMessages::Create();
        if (messages->ReadElement(root)) {
            // The texts are thrown away; the loop only asks that every index can be looked up
            // after a successful read.
            for (int32_t index = 0; index < kMessageCount; ++index) MessageText(messages, index);
        }
        TMessages::Free(messages);
        TXMLElement::Free(root);
    }
    return 0;
}
