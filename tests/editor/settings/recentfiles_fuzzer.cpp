// The desktop's recently-used list reader on any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "editor/settings/recentfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RecentBlockFiles(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
