// Fuzz target: the readers of the SDCC tool chain's outputs (Intel HEX,
// linker map, debug symbols) and the map written from them. The first byte
// chooses the reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/sdcc-stage/hexfile.h"
#include "tools/sdcc-stage/linkmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0: {
            const THexImage image = ReadIntelHex(text);
            if (image.Ok && image.Bytes.size() > kHexAddressLimit) __builtin_trap();
            break;
        }
        case 1:
            WriteUniterMap("fuzz", {{"a", 0x100}}, ReadLinkMap(text));
            break;
        default:
            ReadDebugSymbols(text);
            break;
    }
    return 0;
}
