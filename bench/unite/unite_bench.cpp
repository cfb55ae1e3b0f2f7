// Times ferbal on builds of growing numbers of devices beside cat of the
// same input files into one file (the cost of reading them all and
// writing them once), in one run, and prints both times (wall and
// processor), their ratios and how each grows from the last but one size
// to the last. The tables and the configuration come from gorlix on a
// generated export; the code images and linker maps, which the C51 tools
// would make, are generated to the sizes of each device's memory map.
// Every timed run finds the last run's outputs on disk, as a rebuild does.
// ferbal reads every file once and places each device on its own, so its
// time should grow like the inputs (about 2 from 50 to 100 devices).
//
// unite_bench [--ferbal PATH] [--gorlix PATH] [--runs N] [--per-device N]
//             [--map-lines N] [--keep DIR] [DEVICES...]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/shared/exportwriter.h"
#include "bench/shared/processtimes.h"
#include "uniter/config.h"
#include "base/resultstream.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDescriptorSize = 64;

std::string ReadFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) throw std::runtime_error(path.string() + ": cannot be read");
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream stream(path, std::ios::binary);
    stream << bytes;
    if (!stream) throw std::runtime_error(path.string() + ": cannot be written");
}

// A code image as the C51 tools leave it: every byte at the offset of its
// address, nothing below the code's place, and a program that fills half
// of the code space the memory map gives it.
std::string CodeImage(const TDevice& device, uint32_t seed) {
    const std::size_t length =
        static_cast<std::size_t>(device.FCodeLoc) + kDescriptorSize + device.FCodeSize / 2;
    std::string bytes(length, '\0');
    for (std::size_t i = static_cast<std::size_t>(device.FCodeLoc); i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// A linker map of a number of symbols in code, internal and external RAM, the
// highest external address just below the device's temporary RAM top so
// that the map fits.
std::string LinkerMap(const TDevice& device, int deviceIndex, int lines) {
    std::string map = "BL51 BANKED LINKER/LOCATER, INVOKED BY: BL51 XA" +
                      std::to_string(deviceIndex) + ".OBJ\r\n\r\n";
    const int top = std::max(device.FTempTop - 1, 0x100);
    static const char* const kKinds[] = {"PUBLIC", "SEGMENT", "SYMBOL", "LINE#"};
    char line[96];
    for (int k = 0; k < lines; ++k) {
        const char space = "XCXDXI"[k % 6];
        const int address = space == 'X' ? (k * 7) % top : (k * 13) & 0xFFFF;
        std::snprintf(line, sizeof line, "  %c:%04XH         %-14s_value%d\r\n", space, address,
                      kKinds[k % 4], k);
        map += line;
    }
    std::snprintf(line, sizeof line, "  X:%04XH         PUBLIC        _top\r\n", top);
    return map + line;
}

struct TBuild {
    fs::path Folder;
    std::string Prefix;
    std::vector<std::string> Inputs;          // every file ferbal reads
    std::map<std::string, std::string> Kept;  // files a run extends, as they were
    std::size_t Bytes = 0;                    // of all inputs
};

// Puts every file of the folder on disk, so that a timed run replaces
// files the way a rebuild does and not ones still waiting in the cache.
void Settle(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        fdatasync(fd);
        close(fd);
    }
}

// Runs gorlix on an export of the devices, then adds what the C51 tools
// would have made for each device.
TBuild PrepareBuild(const fs::path& root, const std::string& gorlix,
                    const std::string& programFolder, int devices, int perDevice, int mapLines) {
    TBuild build;
    build.Folder = root / ("devices-" + std::to_string(devices));
    fs::remove_all(build.Folder);
    fs::create_directories(build.Folder);
    build.Prefix = (build.Folder / "x").string();
    const fs::path exportFile = root / ("export-" + std::to_string(devices) + ".des");
    WriteFile(exportFile, TExportWriter(perDevice).Write(devices * perDevice));
    TimeProcess({gorlix, exportFile.string(), build.Prefix});

    TConfigRead read = ReadConfig(programFolder, build.Prefix);
    if (read.Config == nullptr) throw std::runtime_error(read.Error);
    const int32_t count = read.Config->GetDeviceCount();
    for (int32_t i = 0; i < count; ++i) {
        const TDevice& device = *read.Config->GetDevice(i);
        const std::string n = std::to_string(i);
        WriteFile(build.Prefix + "a" + n + ".bin", CodeImage(device, static_cast<uint32_t>(i)));
        WriteFile(build.Prefix + "a" + n + ".m51", LinkerMap(device, i, mapLines));
    }
    TConfig::Free(read.Config);
    if (count != devices) {
        throw std::runtime_error("gorlix made " + std::to_string(count) + " devices of " +
                                 std::to_string(devices));
    }

    // What ferbal reads; files that the device type does not have are left
    // out.
    auto input = [&](const std::string& path) {
        if (!fs::exists(path)) return;
        build.Inputs.push_back(path);
        build.Bytes += fs::file_size(path);
    };
    input(build.Prefix + ".conf.xml");
    input(programFolder + "CONFIG/charsets.xml");
    input(programFolder + "CONFIG/messages.1251.xml");
    for (int i = 0; i < devices; ++i) {
        const std::string n = std::to_string(i);
        input(build.Prefix + "a" + n + ".m51");
        input(build.Prefix + "a" + n + ".bin");
        for (const char* table : {"p", "d", "mp", "me", "arc"}) {
            input(build.Prefix + table + n + ".bin");
        }
        input(build.Prefix + n + ".fs");
        input(build.Prefix + "e" + n + ".txt");
        build.Kept[build.Prefix + "e" + n + ".txt"] = ReadFile(build.Prefix + "e" + n + ".txt");
    }
    // The master's tables, once.
    input(build.Prefix + "ses.bin");
    input(build.Prefix + "t.bin");
    return build;
}

// The stream must hold a record for every device and end with the report.
int CheckStream(const TBuild& build, int devices) {
    const std::string bytes = ReadFile(build.Prefix + ".general");
    TResultStream stream = ReadResultStream(bytes);
    int built = 0;
    int images = 0;
    for (const TResultRecord& record : stream.Records) {
        TRecordKind kind = KindOf(record);
        if (kind == TRecordKind::DeviceImage || kind == TRecordKind::DeviceMessage) ++built;
        if (kind == TRecordKind::DeviceImage) ++images;
    }
    if (stream.Truncated || stream.Count != (devices & 0xFF) || built != devices ||
        stream.Records.empty() || stream.Records.back().Number != kReportRecord) {
        throw std::runtime_error(build.Prefix + ".general does not hold every device");
    }
    return images;
}

struct TOptions {
    std::string Ferbal = UNITE_BENCH_STAGE "/TOVALIK/ferbal";
    std::string Gorlix = UNITE_BENCH_STAGE "/TOVALIK/gorlix";
    int Runs = 5;
    int PerDevice = 200;
    int MapLines = 5000;
    std::string Keep;
    std::vector<int> Sizes;
};

TOptions ParseOptions(int argc, char** argv) {
    TOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--ferbal") {
            options.Ferbal = value();
        } else if (arg == "--gorlix") {
            options.Gorlix = value();
        } else if (arg == "--runs") {
            options.Runs = std::max(1, std::stoi(value()));
        } else if (arg == "--per-device") {
            options.PerDevice = std::stoi(value());
        } else if (arg == "--map-lines") {
            options.MapLines = std::max(0, std::stoi(value()));
        } else if (arg == "--keep") {
            options.Keep = value();
        } else {
            // Network numbers run from 1 to 253.
            options.Sizes.push_back(std::clamp(std::stoi(arg), 1, 253));
        }
    }
    if (options.Sizes.empty()) options.Sizes = {10, 50, 100};
    return options;
}

struct TRow {
    int Devices;
    int Images;
    std::size_t Bytes;
    TTimes Ferbal;
    TTimes Cat;
};

int Run(int argc, char** argv) {
    TOptions options = ParseOptions(argc, argv);
    const fs::path folder = options.Keep.empty() ? fs::temp_directory_path() /
                                                       ("unite-bench-" + std::to_string(getpid()))
                                                 : fs::path(options.Keep);
    fs::create_directories(folder);
    // ferbal takes its message texts from beside itself.
    const std::string programFolder = fs::path(options.Ferbal).parent_path().string() + "/";

    std::vector<TRow> rows;
    for (int devices : options.Sizes) {
        TBuild build = PrepareBuild(folder, options.Gorlix, programFolder, devices,
                                    options.PerDevice, options.MapLines);
        // ferbal extends the device listings; every run starts from
        // gorlix's, with the last run's outputs on disk as a rebuild finds
        // them.
        auto restore = [&] {
            for (const auto& [path, bytes] : build.Kept) WriteFile(path, bytes);
            Settle(build.Folder);
        };
        std::vector<std::string> ferbal = {options.Ferbal, build.Prefix};
        std::vector<std::string> cat = {"cat"};
        cat.insert(cat.end(), build.Inputs.begin(), build.Inputs.end());
        const std::string catOut = (build.Folder / "all-inputs").string();
        // Warm the file cache and both programs before timing.
        restore();
        TimeProcess(ferbal);
        restore();
        TimeProcess(cat, catOut);
        int images = CheckStream(build, devices);
        TTimes ferbalTimes = Best(options.Runs, ferbal, {}, restore);
        TTimes catTimes = Best(options.Runs, cat, catOut, restore);
        rows.push_back({devices, images, build.Bytes, ferbalTimes, catTimes});
    }
    if (options.Keep.empty()) fs::remove_all(folder);

    // Wall time includes what the disk makes the programs wait for;
    // processor time is the work itself.
    std::printf("%7s %6s %12s | %10s %10s | %10s %10s | %7s %7s\n", "devices", "images",
                "input bytes", "ferbal", "cat", "ferbal", "cat", "ratio", "ratio");
    std::printf("%7s %6s %12s | %10s %10s | %10s %10s | %7s %7s\n", "", "", "", "wall ms",
                "wall ms", "cpu ms", "cpu ms", "wall", "cpu");
    for (const TRow& row : rows)
        std::printf("%7d %6d %12zu | %10.1f %10.1f | %10.1f %10.1f | %7.2f %7.2f\n", row.Devices,
                    row.Images, row.Bytes, row.Ferbal.Wall * 1000, row.Cat.Wall * 1000,
                    row.Ferbal.Cpu * 1000, row.Cat.Cpu * 1000, row.Ferbal.Wall / row.Cat.Wall,
                    row.Ferbal.Cpu / row.Cat.Cpu);
    if (rows.size() >= 2) {
        const TRow& from = rows[rows.size() - 2];
        const TRow& to = rows.back();
        std::printf(
            "growth %d -> %d devices: input %.2f; ferbal wall %.2f, cpu %.2f; "
            "cat wall %.2f, cpu %.2f\n",
            from.Devices, to.Devices,
            static_cast<double>(to.Bytes) / static_cast<double>(from.Bytes),
            to.Ferbal.Wall / from.Ferbal.Wall, to.Ferbal.Cpu / from.Ferbal.Cpu,
            to.Cat.Wall / from.Cat.Wall, to.Cat.Cpu / from.Cat.Cpu);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "unite_bench: %s\n", error.what());
        return 1;
    }
}
