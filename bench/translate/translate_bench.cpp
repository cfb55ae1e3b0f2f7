// Times gorlix on generated compilation exports of growing size beside
// xmllint --noout on the same files, in one run, and prints both times
// (wall and processor), their ratios and how each grows from the last but
// one size to the last, and gorlix's peak memory per block. The translator
// does one pass per step over the project, so its time should grow like the
// export (about 2 from 10,000 to 20,000 blocks).
//
// translate_bench [--gorlix PATH] [--runs N] [--per-device N] [--keep DIR] [SIZE...]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/shared/exportwriter.h"
#include "bench/shared/processtimes.h"

namespace {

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

double PeakPerBlock(const TRow& row) {
    return static_cast<double>(row.Gorlix.PeakKiB) / row.Blocks;
}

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
    std::printf("%8s %12s | %10s %10s | %10s %10s | %7s %7s | %10s %9s\n", "blocks",
                "export bytes", "gorlix", "xmllint", "gorlix", "xmllint", "ratio", "ratio",
                "gorlix", "gorlix");
    std::printf("%8s %12s | %10s %10s | %10s %10s | %7s %7s | %10s %9s\n", "", "", "wall ms",
                "wall ms", "cpu ms", "cpu ms", "wall", "cpu", "peak KB", "KB/block");
    for (const TRow& row : rows)
        std::printf("%8d %12zu | %10.1f %10.1f | %10.1f %10.1f | %7.2f %7.2f | %10ld %9.2f\n",
                    row.Blocks, row.Bytes, row.Gorlix.Wall * 1000, row.Xmllint.Wall * 1000,
                    row.Gorlix.Cpu * 1000, row.Xmllint.Cpu * 1000,
                    row.Gorlix.Wall / row.Xmllint.Wall, row.Gorlix.Cpu / row.Xmllint.Cpu,
                    row.Gorlix.PeakKiB, PeakPerBlock(row));
    if (rows.size() >= 2) {
        const TRow& from = rows[rows.size() - 2];
        const TRow& to = rows.back();
        std::printf(
            "growth %d -> %d blocks: export %.2f; gorlix wall %.2f, cpu %.2f; "
            "xmllint wall %.2f, cpu %.2f\n",
            from.Blocks, to.Blocks, static_cast<double>(to.Bytes) / static_cast<double>(from.Bytes),
            to.Gorlix.Wall / from.Gorlix.Wall, to.Gorlix.Cpu / from.Gorlix.Cpu,
            to.Xmllint.Wall / from.Xmllint.Wall, to.Xmllint.Cpu / from.Xmllint.Cpu);
        // What a block adds, without what the program holds at any size
        // (its code, the library).
        std::printf("gorlix peak per added block %d -> %d: %.2f KB\n", from.Blocks, to.Blocks,
                    static_cast<double>(to.Gorlix.PeakKiB - from.Gorlix.PeakKiB) /
                        (to.Blocks - from.Blocks));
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
