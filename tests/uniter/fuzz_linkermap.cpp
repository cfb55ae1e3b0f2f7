// The linker map reader on any bytes: it must end and give an address of
// at most four hex digits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "uniter/linkermap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream map(std::string(reinterpret_cast<const char*>(data), size));
    int32_t top = ReadMapRamTop(map);
    if (top < 0 || top > 0xFFFF) std::abort();
    return 0;
}
