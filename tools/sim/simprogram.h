#pragma once

// The whole engine program: checks the arguments, reads the export, loads
// the libraries, then answers requests on standard input until it ends or
// SIGTERM comes (exit 0). A start-up failure prints one line on stderr and
// returns 1 with nothing written to standard output.
int RunSimulationEngine(int argc, char** argv);
