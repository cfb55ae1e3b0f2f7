// Feeds arbitrary bytes to the text region record reader; no input may
// crash, leak or read outside the bytes, and what reads writes back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/blockitems.h"
#include "model/rowcomment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TBlockReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    TRowComment region;
    if (region.ReadRecord(in)) {
        TBlockWriter out;
        region.WriteRecord(out);
    }
    return 0;
}
