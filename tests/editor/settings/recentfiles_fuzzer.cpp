// The desktop's recently-used list reader, and the merge that adds a file
// to it, on any bytes: a merge that succeeds lists the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "editor/settings/recentfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view xbel(reinterpret_cast<const char*>(data), size);
    RecentBlockFiles(xbel);
    const std::string path = "/p/R&D x.ab";
    std::string merged;
    if (AddRecentFile(xbel, path, "2999-01-01T00:00:00.000000Z", merged)) {
        std::vector<std::string> files = RecentBlockFiles(merged, SIZE_MAX);
        if (std::find(files.begin(), files.end(), path) == files.end()) std::abort();
    }
    return 0;
}
