// Reads a generated build result stream of 16 MiB (253 device images of
// 64 KiB and a report) from its file into the device folders beside a
// project, as a local build does, and stores the same images with plain
// read and write calls as the reference; prints both and their ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/resultstream.h"
#include "bench/shared/bestreporter.h"
#include "bench/shared/interleaved.h"
#include "editor/compile/compiledriver.h"
#include "model/devicetable.h"
#include "model/messagelist.h"

namespace {

constexpr int kDevices = 253;
constexpr std::size_t kImageSize = 64 * 1024;

struct TSetup {
    std::string Folder;
    std::string StreamFile;
    std::string Ours;
    std::string Reference;
    TDeviceTable Devices;
};

TSetup& Setup() {
    static TSetup setup = [] {
        TSetup s;
        char pattern[] = "/tmp/result-stream-bench-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        s.Folder = made ? made : "/tmp";
        s.StreamFile = s.Folder + "/x.general";
        s.Ours = s.Folder + "/ours";
        s.Reference = s.Folder + "/reference";
        ::mkdir(s.Ours.c_str(), 0755);
        ::mkdir(s.Reference.c_str(), 0755);
        std::ostringstream out;
        WriteResultCount(out, kDevices);
        std::string error;
        for (int d = 1; d <= kDevices; ++d) {
            std::string image(kImageSize, static_cast<char>(d));
            image[0] = 0x40;  // a code section header, never five zeros
            WriteResultRecord(out, d, image, &error);
            s.Devices.AddDevice("Device", "", "D" + std::to_string(d) + ".ab", 5, d);
        }
        WriteResultRecord(out, kReportRecord, "---------\nreport\n", &error);
        const std::string bytes = out.str();
        std::FILE* file = std::fopen(s.StreamFile.c_str(), "wb");
        if (file) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return s;
    }();
    return setup;
}

void BM_ReadBuildResult(benchmark::State& state) {
    TSetup& s = Setup();
    for (auto _ : state) {
        TMessageList messages;
        if (!ReadBuildResultFile(s.StreamFile, s.Ours, {messages, s.Devices, nullptr})) {
            state.SkipWithError("the stream was not stored");
            break;
        }
    }
}

// The file read whole with read calls, and each device's image written to
// its folder (made once) with unlink, open, write and close: no check of
// the whole stream, no search for old images, no temporary file.
void BM_PlainReadWrite(benchmark::State& state) {
    TSetup& s = Setup();
    for (int d = 1; d <= kDevices; ++d)
        ::mkdir((s.Reference + "/" + std::to_string(d)).c_str(), 0755);
    std::vector<char> buffer;
    for (auto _ : state) {
        int in = ::open(s.StreamFile.c_str(), O_RDONLY);
        struct stat status {};
        ::fstat(in, &status);
        buffer.resize(static_cast<std::size_t>(status.st_size));
        std::size_t got = 0;
        while (got < buffer.size()) {
            ssize_t n = ::read(in, buffer.data() + got, buffer.size() - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        ::close(in);
        std::size_t at = 1;
        while (at + 4 <= got) {
            int number = static_cast<unsigned char>(buffer[at]);
            std::size_t length = static_cast<unsigned char>(buffer[at + 1]) |
                                 static_cast<std::size_t>(static_cast<unsigned char>(buffer[at + 2])) << 8 |
                                 static_cast<std::size_t>(static_cast<unsigned char>(buffer[at + 3])) << 16;
            at += 4;
            if (number >= 1 && number <= kDevices) {
                std::string path = s.Reference + "/" + std::to_string(number) + "/" +
                                   s.Devices.DeviceImageFileName(number);
                // The old image goes first, as the reader's does: truncating
                // a file whose data is still being written out waits for it.
                ::unlink(path.c_str());
                int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (::write(out, buffer.data() + at, length) != static_cast<ssize_t>(length))
                    state.SkipWithError("a write failed");
                ::close(out);
            }
            at += length;
        }
    }
}

BENCHMARK(BM_ReadBuildResult)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_PlainReadWrite)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    if (!InitializeInterleaved(argc, argv)) return 1;
    Setup();
    TBestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = reporter.Best("BM_ReadBuildResult");
    double reference = reporter.Best("BM_PlainReadWrite");
    std::error_code ignored;
    std::filesystem::remove_all(Setup().Folder, ignored);
    if (ours <= 0 || reference <= 0) {
        std::fprintf(stderr, "result stream benchmark: both runs must run to give the ratio\n");
        return 1;
    }
    std::printf("253 images of 64 KiB: stored from the stream %.3f ms, plain read and write %.3f ms, ratio %.2f\n",
                ours, reference, ours / reference);
    return 0;
}
