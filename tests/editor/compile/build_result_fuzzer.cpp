// The editor's reading of a build result stream on any bytes: it must read
// or refuse the stream cleanly, write only below its folder, and a refused
// stream must leave that folder as it was.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "editor/compile/compiledriver.h"
#include "model/devicetable.h"
#include "model/libfunction.h"
#include "model/messagelist.h"

namespace {

std::size_t CountEntries(const std::string& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        ++count;
    return count;
}

// The project folder of the run, gone when the run ends.
struct TProjectFolder {
    TProjectFolder() {
        Path = std::filesystem::temp_directory_path().string() + "/fuzz-build-XXXXXX";
        if (!mkdtemp(Path.data())) std::abort();
    }
    ~TProjectFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    std::string Path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One project folder for the run: each stream replaces the images of the
    // one before, so it never grows past a folder per record number.
    static const TProjectFolder folder;
    const std::string& project = folder.Path;
    static TLibFunction pid;
    static const bool loaded = pid.LoadFromText("CAPTION = \"PID\";\nCOMMENT = \"c\";\n");
    (void)loaded;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TMessageList messages;
    TDeviceTable devices;
    devices.AddDevice("Boiler", "", "Boiler.ab", 5, 1);
    TLibLookup lookup = [](std::string_view name) { return name == "PID" ? &pid : nullptr; };
    const std::size_t before = CountEntries(project);
    bool read = ReadBuildResult(bytes, project, {messages, devices, lookup});
    if (!read && messages.GetErrorCount() == 0) std::abort();
    if (!read && CountEntries(project) != before) std::abort();
    return 0;
}
