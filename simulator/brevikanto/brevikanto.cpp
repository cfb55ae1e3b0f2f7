#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "simulator/launcher/launcher.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    TLaunchResult result = RunSimulation(args);
    if (result.Signal != 0) {
        // Ended from outside: end as that signal would have ended us.
        std::signal(result.Signal, SIG_DFL);
        std::raise(result.Signal);
    }
    if (!result.Error.empty()) {
        std::fprintf(stderr, "brevikanto: %s\n", result.Error.c_str());
        return 1;
    }
    return 0;
}
