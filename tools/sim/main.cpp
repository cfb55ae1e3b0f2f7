// sim <export> [<language file>]: the simulation engine. Reads the
// simulation export, loads the block libraries beside itself and answers the
// user interface's requests on standard input until it ends.
#include <cstdio>

#include "tools/sim/simprogram.h"

int main(int argc, char** argv) {
    return RunSimulationEngine(argc, argv);
}
