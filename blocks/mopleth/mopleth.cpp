#include "blocks/common/blockrecord.h"
#include "blocks/common/simconfig.h"
#include "blocks/mopleth/nonlinear_sim.h"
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

namespace {

bool FPddpSInited = false;
bool FPdSInited = false;

// A carried movement keeps its duration when the cycle time changes, so its
// share of the cycle scales by last dt / dt. A last cycle time of 0 (an
// instance whose first call was not the function's first) counts as the
// current one.
float RescaleCarry(float carry, float lastDt, float dt) {
    if (lastDt == 0.0f) lastDt = dt;
    return carry == 0.0f ? carry : carry * lastDt / dt;
}

// Outputs 0 and 1 of the step blocks; what does not fit into this cycle's
// -100..100 moves on to the next.
void WriteMovement(TBlockRecord& out, float movement, float& carry) {
    float a = movement + carry;
    float limited = Saturation(a, 100.0f, -100.0f);
    carry = a - limited;
    out.SetFloat(0, movement);
    out.SetFloat(1, limited);
}

}  // namespace

// The stand-alone PD/PID step block: the movement of one cycle in percent,
// with T and T2 raised in the input record.
extern "C" TOVALIK_EXPORT void _PDDP_S(void* inputs, void* outputs, void* state) {
    TBlockRecord in(inputs), out(outputs), st(state);
    float dt = ConfigCycleTime();
    float t = AtLeast(in.Float(4), 1.0f), t2 = AtLeast(in.Float(5), 0.0f);
    in.SetFloat(4, t);
    in.SetFloat(5, t2);
    float e = in.Float(3) * in.Float(0);
    TVelocityState velocity{st.Float(0), st.Float(1), st.Float(2)};
    float carry = st.Float(3), lastDt = st.Float(4);
    if (!FPddpSInited) {
        SeedVelocity(velocity, e);
        carry = 0.0f;
        lastDt = dt;
    }
    bool stopped = in.Flag(1) || in.Flag(2);
    if (stopped) carry = 0.0f;
    TVelocityParts parts = VelocityStep(velocity, e, stopped, true, t, t * t2, dt, true);
    carry = RescaleCarry(carry, lastDt, dt);
    WriteMovement(out, Increment(parts) * 100.0f / dt, carry);
    st.SetFloat(0, velocity.PrevE);
    st.SetFloat(1, velocity.PrevD);
    st.SetFloat(2, velocity.Filter);
    st.SetFloat(3, carry);
    st.SetFloat(4, dt);
    FPddpSInited = true;
}

// The stand-alone PI step block.
extern "C" TOVALIK_EXPORT void _PD_S(void* inputs, void* outputs, void* state) {
    TBlockRecord in(inputs), out(outputs), st(state);
    float dt = ConfigCycleTime();
    float t = AtLeast(in.Float(4), 1.0f);
    in.SetFloat(4, t);
    float e = in.Float(3) * in.Float(0);
    float previous = st.Float(0), carry = st.Float(1), lastDt = st.Float(2);
    if (!FPdSInited) {
        previous = e;
        carry = 0.0f;
        lastDt = dt;
    }
    float p = 0.0f, i = 0.0f;
    if (in.Flag(1) || in.Flag(2)) {
        carry = 0.0f;
    } else {
        p = e - previous;
        i = e * dt / t;
    }
    i = Saturation(i, dt, -dt);
    carry = RescaleCarry(carry, lastDt, dt);
    WriteMovement(out, (p + i) * 100.0f / dt, carry);
    st.SetFloat(0, e);
    st.SetFloat(1, carry);
    st.SetFloat(2, dt);
    FPdSInited = true;
}
