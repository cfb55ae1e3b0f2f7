// The simulation launcher: starts the engine and dravex cross-connected by
// two pipes, waits for dravex, then ends the engine.
#pragma once

#include <string>
#include <vector>

// The children, relative to the current folder (the editor sets it to its
// own program folder): the one place where the system finds a program other
// than beside its own executable.
inline constexpr const char* kEnginePath = "../Simulator/sim";
inline constexpr const char* kDravexPath = "../dravex/dravex";

// How a simulation run ended.
struct TLaunchResult {
    // Empty when both children ran and dravex ended; otherwise one line
    // naming what failed (nothing is left running then).
    std::string Error;
    // The signal (SIGTERM, SIGINT or SIGHUP) that ended the run early, 0 when
    // none came.
    int Signal = 0;
};

// Starts both children with args (everything after the program name) passed
// on unchanged, waits for dravex to end and then ends the engine: SIGTERM to
// both children's process group, SIGKILL after 2 s, both reaped. A
// termination signal to the launcher ends the group the same way.
TLaunchResult RunSimulation(const std::vector<std::string>& args);
