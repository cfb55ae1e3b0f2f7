/*
 * Splits paths at their last separator of either kind. GetProgramFolder applies the same split to
 * the target of the /proc/self/exe link.
 */
#include "base/pathparts.h"

#include <unistd.h>

#include <vector>

namespace {

std::string_view::size_type LastSeparator(std::string_view path) {
    return path.find_last_of("\\/");
}

}  // namespace

std::string GetDirectoryPart(std::string_view path) {
    auto pos = LastSeparator(path);
    if (pos == std::string_view::npos) return "./";
    return std::string(path.substr(0, pos + 1));
}

std::string GetFileNamePart(std::string_view path) {
    auto pos = LastSeparator(path);
    if (pos == std::string_view::npos) return std::string(path);
    return std::string(path.substr(pos + 1));
}

std::string GetProgramFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        // readlink adds no terminating zero and cuts a long target silently. A completely filled
        // buffer may therefore hold a cut path, so it is doubled and read again.
        if (static_cast<std::size_t>(length) < buffer.size())
            return GetDirectoryPart(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
        buffer.resize(buffer.size() * 2);
    }
}
