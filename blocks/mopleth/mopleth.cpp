#include "blocks/common/blockrecord.h"
#include "blocks/common/simconfig.h"
#include "blocks/mopleth/regulators_sim.h"

namespace {

bool FPid2aoovrInited = false;

}  // namespace

// _PID2_SIM whose first call in the process starts from a last unlimited
// output of 0, whatever the state slot holds.
extern "C" TOVALIK_EXPORT void _PID2AOOVR(void* inputs, void* outputs, void* state) {
    if (!FPid2aoovrInited) TBlockRecord(state).SetFloat(4, 0.0f);
    PidPresetBlock(inputs, outputs, state, false);
    FPid2aoovrInited = true;
}
