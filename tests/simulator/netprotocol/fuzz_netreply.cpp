// Feeds arbitrary bytes to the reply parser as they could come from the gateway.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "simulator/netprotocol/netprotocol.h"

using namespace simu;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The object is static, so it is keyed once and its packet and data length carry over from one
    // input to the next.
    static auto protocol = [] {
        auto p = std::make_unique<TNetProtocol>();
        p->SetPassword("Kessel42");
        return p;
    }();
    const int code = protocol->ParseReply(data, size);
    // The reply head is 5 bytes, so a 21-byte dump must report 16 bytes of data.
    if (code == prDataDump && protocol->GetDataLength() != size - ReplyHeadSize) std::abort();
    if (code != prDataDump && protocol->GetDataLength() != 0) std::abort();
    if (code >= 0) {
        const char* text =
            protocol->FormatResponseError(static_cast<std::uint8_t>(code), prDataDump);
        // Equality would leave no room for the terminating zero.
        if (std::strlen(text) >= TNetProtocol::MessageSize) std::abort();
    }
    return 0;
}
