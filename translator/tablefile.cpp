#include "translator/tablefile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "translator/algoblock.h"

namespace {

TResult CannotWrite(const std::string& path, int error) {
    return TResult::Failure(
        path + ": cannot be written: " + (error ? std::strerror(error) : "output error"));
}

}  // namespace

TResult WriteTableFile(const std::string& path,
                       const std::function<TResult(std::ostream&)>& write) {
    std::ostringstream bytes(std::ios::binary);
    if (TResult built = write(bytes); !built.Ok()) return built;
    if (!bytes) return TResult::Failure(path + ": the table could not be built");
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return CannotWrite(path, errno);
    std::string text = std::move(bytes).str();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) return CannotWrite(path, errno);
    return TResult::Success();
}

TResult CheckCount(std::size_t count, std::size_t limit, std::string_view what) {
    if (count <= limit) return TResult::Success();
    return TResult::Failure(std::string(what) + ": " + std::to_string(count) +
                            " records, but the table counts at most " + std::to_string(limit));
}

std::string DeviceTitle(const TAlgoBlock& device) {
    std::string title = "device " + std::to_string(device.GetNetNum());
    if (device.GetName()) title += std::string(" \"") + device.GetName() + "\"";
    return title;
}

std::string DeviceFile(const std::string& prefix, std::string_view stem, std::size_t n,
                       std::string_view extension) {
    std::string name = prefix;
    name += stem;
    name += std::to_string(n);
    name += extension;
    return name;
}
