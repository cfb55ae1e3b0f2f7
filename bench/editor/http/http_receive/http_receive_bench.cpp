// Times the compile server's client receiving a 20 MiB answer from lighttpd
// (the post of a small export, the answer read into its file in the build
// root and mapped for the stream's reader) beside curl posting the same
// export and writing the same answer with -o, in one run, interleaved, in a
// private network of the benchmark's own. Prints both best times and their
// ratio. Both read every byte once and write it once, so the ratio should
// stay near 1; curl's time includes starting its process.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/shared/bestreporter.h"
#include "bench/shared/interleaved.h"
#include "editor/http/httpclient.h"
#include "editor/settings/httpconfig.h"
#include "model/messagelist.h"
#include "tests/support/httpservers.h"
#include "tests/support/netnamespace.h"
#include "tests/support/runprogram.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t AnswerSize = 20 << 20;

struct TSetup {
    std::string Folder;
    std::string Export;
    std::string BuildRoot;
    std::string CurlOutput;
};

TSetup* Setup = nullptr;

void BM_Client(benchmark::State& state) {
    std::unique_ptr<THTTPConfig, void (*)(THTTPConfig*)> config(THTTPConfig::Create(),
                                                                &THTTPConfig::Free);
    config->SetHost(TestServerAddress);
    config->SetUrl("stream");
    for (auto _ : state) {
        TMessageList messages;
        std::size_t received = 0;
        TServerPost post{messages, Setup->BuildRoot,
                         [&](std::string_view stream) {
                             received = stream.size();
                             return true;
                         },
                         THttpLimits(),
                         {}};
        if (!PostExportToServer(*config, Setup->Export, false, post) || received != AnswerSize)
            state.SkipWithError("the client did not receive the answer");
    }
}

void BM_CurlDashO(benchmark::State& state) {
    const std::vector<std::string> argv{"/usr/bin/curl", "-s", "-f", "--noproxy", "*", "-o", Setup->CurlOutput,
                                        "--data-binary", "@" + Setup->Export,
                                        std::string("http://") + TestServerAddress + "/stream"};
    for (auto _ : state) {
        auto run = RunProgram(argv);
        struct stat info {};
        if (run.ExitCode != 0 || stat(Setup->CurlOutput.c_str(), &info) != 0 ||
            static_cast<std::size_t>(info.st_size) != AnswerSize)
            state.SkipWithError("curl did not receive the answer");
    }
}

BENCHMARK(BM_Client)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_CurlDashO)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!EnterPrivateNetwork(error)) {
        std::fprintf(stderr, "http_receive benchmark: %s\n", error.c_str());
        return 1;
    }
    if (!InitializeInterleaved(argc, argv)) return 1;
    TTempFolder temp;
    TSetup setup{temp.Path(), temp / "X1.des", temp / "build-root", temp / "curl.out"};
    Setup = &setup;
    fs::create_directories(setup.BuildRoot);
    fs::create_directories(temp / "documents");
    WriteWholeFile(setup.Export, "<?xml version='1.0'?><A><I>1</I></A>\n");
    std::string answer(AnswerSize, '\0');
    uint32_t seed = 12345;
    for (char& c : answer) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
    WriteWholeFile(temp / "documents/stream", answer);
    TServerProcess lighttpd;
    if (!StartLighttpd(lighttpd, temp / "documents", temp.Path(), error)) {
        std::fprintf(stderr, "http_receive benchmark: %s\n", error.c_str());
        return 1;
    }
    TBestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Best("BM_Client"), curl = reporter.Best("BM_CurlDashO");
    if (ours <= 0 || curl <= 0) {
        std::fprintf(stderr, "http_receive benchmark: both runs must run to give the ratio\n");
        return 1;
    }
    std::printf("20 MiB answer from lighttpd: client %.2f ms, curl -o %.2f ms, ratio %.2f\n", ours,
                curl, ours / curl);
    return 0;
}
