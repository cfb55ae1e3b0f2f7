// Times gorlix on generated compilation exports of growing size beside
// xmllint --noout on the same files, in one run, and prints both times
// (wall and processor), their ratios and how each grows from the last but
// one size to the last. The
// translator does one pass per step over the project, so its time should
// grow like the export (about 2 from 10,000 to 20,000 blocks).
//
// translate_bench [--gorlix PATH] [--runs N] [--per-device N] [--keep DIR] [SIZE...]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

// One export of the sample library: devices of CTRL51 (the first one the
// master), each holding groups of ten function blocks in chains (ADD feeds
// ALARM feeds DELAY feeds COUNTER), lists of values, settings and alarms,
// values crossing from the master to every slave and back, and the
// master's session list showing one value of every slave.
class TExportWriter {
  public:
    explicit TExportWriter(int perDevice) : FPerDevice(std::max(perDevice, 8)) {}

    std::string Write(int blocks) {
        int devices = std::max(1, (blocks + FPerDevice - 1) / FPerDevice);
        // Identities are handed out in document order, so the links into
        // later devices are known before those devices are written.
        FFirstAddOut.assign(static_cast<std::size_t>(devices), {0, 0});
        FLastAddOut.assign(static_cast<std::size_t>(devices), {0, 0});
        PlanIdentities(blocks, devices);
        FId = 1;
        FText = "<?xml version='1.0' encoding='Windows-1251' ?>\n\n<A>\n<I>" +
                std::to_string(NextId()) + "</I>\n<T>FUNCTION</T>\n<F>MAIN</F>";
        int left = blocks;
        for (int d = 0; d < devices; ++d) {
            int count = std::min(left, FPerDevice);
            left -= count;
            WriteDevice(d, devices, count);
        }
        FText += "</A>";
        return std::move(FText);
    }

  private:
    struct TRef {
        int Block;
        int Par;
    };

    int NextId() { return FId++; }

    // A first walk over the same structure that only counts identities, to
    // learn where the outputs linked across devices will be.
    void PlanIdentities(int blocks, int devices) {
        FId = 2;
        FPlanning = true;
        int left = blocks;
        for (int d = 0; d < devices; ++d) {
            int count = std::min(left, FPerDevice);
            left -= count;
            FText.clear();
            WriteDevice(d, devices, count);
        }
        FPlanning = false;
    }

    void Open(int id, const char* type, const char* function) {
        FText += "\n<A>\n<I>" + std::to_string(id) + "</I>\n<T>" + type + "</T>\n<F>" + function +
                 "</F>";
    }

    void Par(int id, const char* name, const std::string& value, TRef source = {0, 0},
             bool isConst = false) {
        FText += "\n<P>\n<I>" + std::to_string(id) + "</I>\n<N>" + name + "</N>";
        if (isConst) FText += "\n<C>TRUE</C>";
        FText += "\n<V>" + value + "</V>";
        if (source.Block) {
            FText += "\n<P>" + std::to_string(source.Par) + "</P>\n<B>" +
                     std::to_string(source.Block) + "</B>";
        }
        FText += "</P>";
    }

    void Entry(const std::string& name, TRef shown, const char* units, int dot) {
        FText += "\n<T>\n<N>" + name + "</N>\n<P>" + std::to_string(shown.Par) + "</P>\n<B>" +
                 std::to_string(shown.Block) + "</B>";
        if (units[0]) FText += std::string("\n<U>") + units + "</U>";
        FText += "\n<D>" + std::to_string(dot) + "</D></T>";
    }

    void WriteDevice(int d, int devices, int count) {
        int deviceId = NextId();
        Open(deviceId, "DEVICE", "CTRL51");
        std::vector<TRef> adds, alarmOuts, alarmLows;
        TRef previous{0, 0};
        int groupId = 0;
        for (int b = 0; b < count; ++b) {
            if (b % 10 == 0) {
                if (groupId) FText += "</A>";
                groupId = NextId();
                Open(groupId, "FUNCTION", "GROUP");
            }
            int id = NextId();
            switch (b % 4) {
                case 0: {
                    Open(id, "FUNCTION", "ADD");
                    TRef in2{0, 0};
                    // The master's first sum feeds every slave; the master
                    // adds up the last sum of the slave its block number
                    // names.
                    if (d > 0 && b == 0) in2 = FFirstAddOut[0];
                    if (d == 0 && b / 4 + 1 < devices) in2 = FLastAddOut[b / 4 + 1];
                    Par(NextId(), "IN1", "0", previous);
                    Par(NextId(), "IN2", "1,5", in2);
                    int out = NextId();
                    Par(out, "OUT", "0");
                    previous = {id, out};
                    adds.push_back(previous);
                    if (FPlanning) {
                        if (b == 0) FFirstAddOut[static_cast<std::size_t>(d)] = previous;
                        FLastAddOut[static_cast<std::size_t>(d)] = previous;
                    }
                    break;
                }
                case 1: {
                    Open(id, "FUNCTION", "ALARM");
                    Par(NextId(), "IN", "0", previous);
                    int low = NextId();
                    Par(low, "LOW", "-20");
                    Par(NextId(), "HIGH", "60", {0, 0}, true);
                    int out = NextId();
                    Par(out, "OUT", "FALSE");
                    alarmLows.push_back({id, low});
                    alarmOuts.push_back({id, out});
                    previous = {id, out};
                    break;
                }
                case 2: {
                    Open(id, "FUNCTION", "DELAY");
                    Par(NextId(), "IN", "FALSE", previous);
                    Par(NextId(), "SEC", "60", {0, 0}, true);
                    int out = NextId();
                    Par(out, "OUT", "FALSE");
                    previous = {id, out};
                    break;
                }
                default: {
                    Open(id, "FUNCTION", "COUNTER");
                    Par(NextId(), "IN", "FALSE", previous);
                    Par(NextId(), "RESET", "FALSE");
                    int out = NextId();
                    Par(out, "OUT", "0");
                    previous = {0, 0};
                    break;
                }
            }
            FText += "</A>";
        }
        if (groupId) FText += "</A>";

        FText += "\n<N>Device " + std::to_string(d + 1) + "</N>\n<Y>" +
                 (d == 0 ? "MASTER" : "SLAVE") + "</Y>\n<D>170624</D>\n<U>" +
                 std::to_string(d + 1) + "</U>\n<K>TRUE</K>";
        // At most 20 entries a list: a device table counts 255 records.
        FText += "\n<L>\n<N>Values</N>";
        for (std::size_t i = 0; i < adds.size() && i < 20; ++i)
            Entry("Sum " + std::to_string(i), adds[i], "C", 1);
        FText += "</L>\n<L>\n<N>Settings</N>";
        for (std::size_t i = 0; i < alarmLows.size() && i < 20; ++i)
            Entry("Low " + std::to_string(i), alarmLows[i], "C", 0);
        FText += "</L>\n<L>\n<N>__ALARMS</N>";
        for (std::size_t i = 0; i < alarmOuts.size() && i < 20; ++i)
            Entry("Alarm " + std::to_string(i), alarmOuts[i], "", 0);
        FText += "</L>";
        if (d == 0) {
            FText += "\n<L>\n<N>__WEBPANEL</N>";
            for (int s = 1; s < devices && s < 250; ++s)
                Entry("Device " + std::to_string(s + 1), FFirstAddOut[static_cast<std::size_t>(s)],
                      "C", 1);
            FText += "</L>";
        }
        FText += "</A>";
    }

    int FPerDevice;
    int FId = 1;
    bool FPlanning = false;
    std::string FText;
    std::vector<TRef> FFirstAddOut;
    std::vector<TRef> FLastAddOut;
};

// Wall time and processor time (user and system) of one run, in seconds.
struct TTimes {
    double Wall = 0;
    double Cpu = 0;
};

// Runs argv as a child process and times it; throws when it cannot start or
// does not end with exit code 0.
TTimes TimeProcess(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (int error = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ))
        throw std::runtime_error(argv[0] + ": cannot be started: " + std::strerror(error));
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        throw std::runtime_error(argv[0] + ": lost while waiting for it");
    auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(argv[0] + " " + argv[1] + ": failed");
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return {std::chrono::duration<double>(end - start).count(),
            seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// The fastest of runs, wall and processor time each on its own.
TTimes Best(int runs, const std::vector<std::string>& argv) {
    TTimes best = TimeProcess(argv);
    for (int r = 1; r < runs; ++r) {
        TTimes next = TimeProcess(argv);
        best.Wall = std::min(best.Wall, next.Wall);
        best.Cpu = std::min(best.Cpu, next.Cpu);
    }
    return best;
}

struct TOptions {
    std::string Gorlix = TRANSLATE_BENCH_GORLIX;
    int Runs = 3;
    int PerDevice = 200;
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
        if (arg == "--gorlix") {
            options.Gorlix = value();
        } else if (arg == "--runs") {
            options.Runs = std::max(1, std::stoi(value()));
        } else if (arg == "--per-device") {
            options.PerDevice = std::stoi(value());
        } else if (arg == "--keep") {
            options.Keep = value();
        } else {
            options.Sizes.push_back(std::stoi(arg));
        }
    }
    if (options.Sizes.empty()) options.Sizes = {1000, 10000, 20000};
    return options;
}

struct TRow {
    int Blocks;
    std::size_t Bytes;
    TTimes Gorlix;
    TTimes Xmllint;
};

int Run(int argc, char** argv) {
    TOptions options = ParseOptions(argc, argv);
    namespace fs = std::filesystem;
    fs::path folder = options.Keep.empty() ? fs::temp_directory_path() /
                                                 ("translate-bench-" + std::to_string(getpid()))
                                           : fs::path(options.Keep);
    fs::create_directories(folder);

    std::vector<TRow> rows;
    for (int blocks : options.Sizes) {
        std::string text = TExportWriter(options.PerDevice).Write(blocks);
        fs::path file = folder / ("export-" + std::to_string(blocks) + ".des");
        fs::path out = folder / ("out-" + std::to_string(blocks));
        fs::create_directories(out);
        {
            std::ofstream stream(file, std::ios::binary);
            stream << text;
            if (!stream) throw std::runtime_error(file.string() + ": cannot be written");
        }
        std::vector<std::string> gorlix = {options.Gorlix, file.string(), out.string() + "/x"};
        std::vector<std::string> xmllint = {"xmllint", "--noout", file.string()};
        // Warm the file cache and both programs before timing.
        TimeProcess(xmllint);
        TimeProcess(gorlix);
        if (!fs::exists(out / "xt.bin") || !fs::exists(out / "xses.bin"))
            throw std::runtime_error("gorlix wrote no transfer or session table for " +
                                     file.string());
        rows.push_back(
            {blocks, text.size(), Best(options.Runs, gorlix), Best(options.Runs, xmllint)});
    }
    if (options.Keep.empty()) fs::remove_all(folder);

    // Wall time includes what the disk makes the programs wait for (file
    // creation, syncing); processor time is the work itself.
    std::printf("%8s %12s | %10s %10s | %10s %10s | %7s %7s\n", "blocks", "export bytes", "gorlix",
                "xmllint", "gorlix", "xmllint", "ratio", "ratio");
    std::printf("%8s %12s | %10s %10s | %10s %10s | %7s %7s\n", "", "", "wall ms", "wall ms",
                "cpu ms", "cpu ms", "wall", "cpu");
    for (const TRow& row : rows)
        std::printf("%8d %12zu | %10.1f %10.1f | %10.1f %10.1f | %7.2f %7.2f\n", row.Blocks,
                    row.Bytes, row.Gorlix.Wall * 1000, row.Xmllint.Wall * 1000,
                    row.Gorlix.Cpu * 1000, row.Xmllint.Cpu * 1000,
                    row.Gorlix.Wall / row.Xmllint.Wall, row.Gorlix.Cpu / row.Xmllint.Cpu);
    if (rows.size() >= 2) {
        const TRow& from = rows[rows.size() - 2];
        const TRow& to = rows.back();
        std::printf(
            "growth %d -> %d blocks: export %.2f; gorlix wall %.2f, cpu %.2f; "
            "xmllint wall %.2f, cpu %.2f\n",
            from.Blocks, to.Blocks, static_cast<double>(to.Bytes) / static_cast<double>(from.Bytes),
            to.Gorlix.Wall / from.Gorlix.Wall, to.Gorlix.Cpu / from.Gorlix.Cpu,
            to.Xmllint.Wall / from.Xmllint.Wall, to.Xmllint.Cpu / from.Xmllint.Cpu);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "translate_bench: %s\n", error.what());
        return 1;
    }
}
