/*
 * Splits a path at its last backslash or slash, whichever comes later; the separator stays with
 * the directory part.
 */
#include "translator/pathparts.h"

namespace {

std::string_view::size_type LastSeparator(std::string_view path) {
    return path.find_last_of("\\/");
}

}  // namespace

std::string GetDirectoryPart(std::string_view path) {
    auto pos = LastSeparator(path);
    // A bare name such as "a.bin" gives "./", so a file name can be appended directly.
    if (pos == std::string_view::npos) return "./";
    return std::string(path.substr(0, pos + 1));
}

std::string GetFileNamePart(std::string_view path) {
    auto pos = LastSeparator(path);
    if (pos == std::string_view::npos) return std::string(path);
    return std::string(path.substr(pos + 1));
}
