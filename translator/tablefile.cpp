/*
 * Shared helpers for the table writers: they build a table in memory before its file is opened,
 * check counts against their fields, and compose device titles and file names.
 */
#include "translator/tablefile.h"

#include <sstream>

#include "translator/algoblock.h"

TResult WriteTableFile(TRunOutputs& outputs, const std::string& path,
                       const std::function<TResult(std::ostream&)>& write) {
    std::ostringstream bytes(std::ios::binary);
    if (TResult built = write(bytes); !built.Ok()) return built;
    // Catches a stream that went bad although write reported success, before a short table reaches
    // the outputs.
    if (!bytes) return TResult::Failure(path + ": the table could not be built");
    TResult error;
    TRunOutputs::TOutput* output = outputs.Open(path, TFileMode::Binary, error);
    if (!output) return error;
    const std::string text = std::move(bytes).str();
    // The stream state is not tested here; a failed write shows up in the result of Close.
    output->Stream().write(text.data(), static_cast<std::streamsize>(text.size()));
    return outputs.Close(*output);
}

TResult CheckCount(std::size_t count, std::size_t limit, std::string_view what) {
    // The limit itself still fits: with kMostInByte, 255 records pass and 256 fail.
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
