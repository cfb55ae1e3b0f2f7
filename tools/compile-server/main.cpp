// compile-server: the stand-in for the compile server (see README.md).
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/compile-server/compileserver.h"
#include "tools/gateway/parsenumber.h"

namespace {

constexpr const char* Usage =
    "usage: compile-server --root DIR --work DIR [--address A] [--port N] [--log FILE] "
    "[--fault RULE]... [--request-timeout SECONDS] [--make-timeout SECONDS]";

// Arguments are taken strictly in pairs, an option and then its value. Failure is reported by
// returning the Usage text itself, which main compares against to choose the exit code.
std::string ParseArguments(int argc, char** argv, TCompileServerOptions& options) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // An option left without a value ends here, so the argv[++i] below stays within the
        // arguments.
        if (i + 1 >= argc) return Usage;
        std::string_view v = argv[++i];
        int number = 0;
        if (arg == "--root") {
            options.Root = v;
        } else if (arg == "--work") {
            options.Work = v;
        } else if (arg == "--address") {
            options.Address = v;
        } else if (arg == "--port" && ParseNumber(v, number) && number >= 0 && number <= 65535) {
            // A value that does not parse or is out of range makes the condition false and falls
            // through to the last else: --port 65536 gives the usage text, never a port wrapped to
            // 0.
            options.Port = static_cast<std::uint16_t>(number);
        } else if (arg == "--log") {
            options.LogFile = v;
        } else if (arg == "--fault") {
            options.Faults.emplace_back(v);
        } else if (arg == "--request-timeout" && ParseNumber(v, number) && number >= 1 &&
                   number <= 3600) {
            options.RequestTimeoutMs = number * 1000;
        } else if (arg == "--make-timeout" && ParseNumber(v, number) && number >= 1 &&
                   number <= 86400) {
            // The upper bound keeps the product within int: 86400 * 1000 is 86,400,000.
            options.MakeTimeoutMs = number * 1000;
        } else {
            return Usage;
        }
    }
    if (options.Root.empty() || options.Work.empty()) return Usage;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    TCompileServerOptions options;
    auto error = ParseArguments(argc, argv, options);
    // Decided before RunCompileServer can replace the text: 2 means bad arguments, 1 a server that
    // could not start.
    const bool usage = error == Usage;
    if (error.empty()) error = RunCompileServer(options);
    if (error.empty()) return 0;
    std::fprintf(stderr, "compile-server: %s\n", error.c_str());
    return usage ? 2 : 1;
}
