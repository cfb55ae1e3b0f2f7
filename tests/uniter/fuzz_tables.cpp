// The readers of binary inputs on any bytes: the session table's bit count
// and the build result stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/resultstream.h"
#include "uniter/unitedevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    int64_t bits = 0;
    std::string error;
    if (CountSessionBits(bytes, bits, error) ? bits > 8 * 255 * int64_t{65535} : error.empty()) {
        std::abort();
    }
    TResultStream stream = ReadResultStream(bytes);
    std::size_t read = stream.Count < 0 ? 0 : 1;
    for (const auto& record : stream.Records) {
        KindOf(record);
        read += 4 + record.Data.size();
    }
    if (read > size) std::abort();
    return 0;
}
