#include "blocks/mopleth/regulators_sim.h"

#include "blocks/common/blockrecord.h"
#include "blocks/common/simconfig.h"
#include "blocks/mopleth/dynamic_sim.h"
#include "blocks/mopleth/nonlinear_sim.h"

// The helpers keep their filter state in exported variables; each block
// copies its own state slots in before a call and back afterwards. Their
// first-call flags belong to the function, not to a block instance.
extern "C" {
TOVALIK_EXPORT float _PDD_XN_1, _PDD_YD1N_1, _PDD_YAN_1;
TOVALIK_EXPORT float _PDD_V_XN_1, _PDD_V_YD1N_1, _PDD_V_YAN_1;
}

namespace {

bool FPddInited = false;
bool FPddVInited = false;
bool FPddpInited = false;
bool FPddpVInited = false;

float AtLeast(float v, float low) {
    return v < low ? low : v;
}

TVelocityParts PddHelper(float& xn, float& yd1n, float& yan, bool& inited, float last, float x,
                         bool hold, float k, float ti, float td, float min, float max) {
    float dt = ConfigCycleTime();
    ti = AtLeast(ti, 1.0f);
    td = AtLeast(td, 0.0f);
    float e = k * x;
    TVelocityState state{xn, yd1n, yan};
    if (!inited) SeedVelocity(state, e);
    TVelocityParts parts =
        VelocityStep(state, e, hold, MayIntegrate(last, x, k, min, max), ti, ti * td, dt, false);
    xn = state.PrevE;
    yd1n = state.PrevD;
    yan = state.Filter;
    inited = true;
    return parts;
}

float Increment(const TVelocityParts& parts) {
    return parts.Derivative + parts.Integral + parts.Proportional;
}

}  // namespace

void SeedVelocity(TVelocityState& state, float e) {
    state.Filter = 0.0f;
    state.PrevD = 0.0f;
    state.PrevE = e;
}

TVelocityParts VelocityStep(TVelocityState& state, float e, bool hold, bool integrate, float ti,
                            float spread, float dt, bool limitIntegral) {
    TVelocityParts parts{0.0f, 0.0f, 0.0f};
    if (hold) {
        state.Filter = 8.0f * e;
        state.PrevD = 0.0f;
    } else {
        parts.Proportional = e - state.PrevE;
        if (integrate) parts.Integral = e * dt / ti;
        state.Filter = state.Filter + (8.0f * e - state.Filter) / (spread / (8.0f * dt) + 1.0f);
    }
    float d = 8.0f * e - state.Filter;
    if (limitIntegral) parts.Integral = Saturation(parts.Integral, dt, -dt);
    parts.Derivative = d - state.PrevD;
    state.PrevE = e;
    state.PrevD = d;
    return parts;
}

bool MayIntegrate(float last, float x, float k, float min, float max) {
    if (min <= last && last <= max) return true;
    if (last > max) return k > 0.0f ? x <= 0.0f : x >= 0.0f;
    if (last < min) return k > 0.0f ? x >= 0.0f : x <= 0.0f;
    return false;
}

float PiBand(float x) {
    if (x > -0.25f && x < 0.25f) return 0.0f;
    if (x > 0.0f) return x + 0.25f;
    if (x < 0.0f) return x - 0.25f;
    return x;
}

// The integral increment of the I controller. Beyond a limit it integrates
// only toward the limit, as the PID blocks do: stopping at any violation
// would freeze a sum that has once passed a limit there for good.
extern "C" TOVALIK_EXPORT void _P(float last, float x, unsigned char hold, float* result, float k,
                                  float ti, float min, float max) {
    float dt = ConfigCycleTime();
    ti = AtLeast(ti, 1.0f);
    *result = !hold && MayIntegrate(last, x, k, min, max) ? k * x * dt / ti : 0.0f;
}

extern "C" TOVALIK_EXPORT void _PDD_SIM(float last, float x, unsigned char hold, float* result,
                                        float k, float ti, float td, float min, float max) {
    TVelocityParts parts = PddHelper(_PDD_XN_1, _PDD_YD1N_1, _PDD_YAN_1, FPddInited, last, x,
                                     hold != 0, k, ti, td, min, max);
    *result = Increment(parts);
}

extern "C" TOVALIK_EXPORT void _PDD_V_SIM(float last, float x, unsigned char hold, float* result,
                                          float k, float ti, float td, float min, float max,
                                          float* integral, float* proportional, float* derivative) {
    TVelocityParts parts = PddHelper(_PDD_V_XN_1, _PDD_V_YD1N_1, _PDD_V_YAN_1, FPddVInited, last, x,
                                     hold != 0, k, ti, td, min, max);
    *result = Increment(parts);
    *integral = parts.Integral;
    *proportional = parts.Proportional;
    *derivative = parts.Derivative;
}

namespace {

// Input slots of the PID blocks.
enum { kX, kHold, kDeadZone, kK, kTi, kTd, kMin, kMax, kPreset, kPresetValue };

// The helper's increment for one PID instance: dead zone, then the helper on
// the instance's state slots 1..3 with the last unlimited output (slot 4).
TVelocityParts PidIncrement(TBlockRecord& in, TBlockRecord& st, bool withParts, float& inc) {
    float y1 = DeadZone(in.Float(kX), in.Float(kDeadZone));
    float* vars[3] = {&_PDD_XN_1, &_PDD_YD1N_1, &_PDD_YAN_1};
    if (withParts) {
        vars[0] = &_PDD_V_XN_1;
        vars[1] = &_PDD_V_YD1N_1;
        vars[2] = &_PDD_V_YAN_1;
    }
    for (int i = 0; i < 3; ++i) *vars[i] = st.Float(1 + i);
    TVelocityParts parts{0.0f, 0.0f, 0.0f};
    if (withParts)
        _PDD_V_SIM(st.Float(4), y1, in.Flag(kHold), &inc, in.Float(kK), in.Float(kTi),
                   in.Float(kTd), in.Float(kMin), in.Float(kMax), &parts.Integral,
                   &parts.Proportional, &parts.Derivative);
    else
        _PDD_SIM(st.Float(4), y1, in.Flag(kHold), &inc, in.Float(kK), in.Float(kTi), in.Float(kTd),
                 in.Float(kMin), in.Float(kMax));
    for (int i = 0; i < 3; ++i) st.SetFloat(1 + i, *vars[i]);
    return parts;
}

void WriteParts(TBlockRecord& out, int first, const TVelocityParts& parts) {
    out.SetFloat(first, parts.Integral);
    out.SetFloat(first + 1, parts.Proportional);
    out.SetFloat(first + 2, parts.Derivative);
}

void Pid(void* inputs, void* outputs, void* state, bool withParts) {
    TBlockRecord in(inputs), out(outputs), st(state);
    float inc;
    TVelocityParts parts = PidIncrement(in, st, withParts, inc);
    float sum = st.Float(0);
    float s = IntegratorStep(inc, in.Flag(kHold), sum);
    st.SetFloat(0, sum);
    out.SetFloat(0, Saturation(s, in.Float(kMax), in.Float(kMin)));
    st.SetFloat(4, s);
    if (withParts) WriteParts(out, 1, parts);
}

}  // namespace

void PidPresetBlock(void* inputs, void* outputs, void* state, bool withParts) {
    TBlockRecord in(inputs), out(outputs), st(state);
    float inc;
    TVelocityParts parts = PidIncrement(in, st, withParts, inc);
    float sum = st.Float(0);
    float s = IntegratorStep(inc, in.Flag(kPreset), sum);
    st.SetFloat(0, in.Flag(kPreset) ? in.Float(kPresetValue) : sum);
    out.SetFloat(0, Saturation(s, in.Float(kMax), in.Float(kMin)));
    out.SetFloat(1, s);
    st.SetFloat(4, s);
    if (withParts) WriteParts(out, 2, parts);
}

extern "C" TOVALIK_EXPORT void _PID_SIM(void* inputs, void* outputs, void* state) {
    Pid(inputs, outputs, state, false);
}

extern "C" TOVALIK_EXPORT void _PID_V_SIM(void* inputs, void* outputs, void* state) {
    Pid(inputs, outputs, state, true);
}

extern "C" TOVALIK_EXPORT void _PID2_SIM(void* inputs, void* outputs, void* state) {
    PidPresetBlock(inputs, outputs, state, false);
}

extern "C" TOVALIK_EXPORT void _PID2_V_SIM(void* inputs, void* outputs, void* state) {
    PidPresetBlock(inputs, outputs, state, true);
}

extern "C" TOVALIK_EXPORT void _IREG_SIM(void* inputs, void* outputs, void* state) {
    TBlockRecord in(inputs), out(outputs), st(state);
    float y1 = DeadZone(in.Float(0), in.Float(2));
    float inc;
    _P(st.Float(0), y1, in.Flag(1), &inc, in.Float(3), in.Float(4), in.Float(5), in.Float(6));
    float sum = st.Float(1);
    float s = IntegratorStep(inc, false, sum);
    out.SetFloat(0, Saturation(s, in.Float(6), in.Float(5)));
    st.SetFloat(0, s);
    st.SetFloat(1, s);
}

// A PI loop whose output is a position of 0..100; off clears the sum and the
// preset flag shows the preset value instead.
extern "C" TOVALIK_EXPORT void _PILOOP_SIM(void* inputs, void* outputs, void* state) {
    TBlockRecord in(inputs), out(outputs), st(state);
    float dt = ConfigCycleTime();
    float x = PiBand(in.Float(0));
    float k = in.Float(2);
    float ti = AtLeast(in.Float(3), 1.0f);
    float e = k * x;
    float sum = 0.0f;
    if (!in.Flag(1)) {
        float last = st.Float(1);
        float i = MayIntegrate(last, x, k, 0.0f, 100.0f) ? e * dt / ti : 0.0f;
        sum = i + (e - st.Float(0)) + last;
    }
    float v = in.Flag(4) ? in.Float(5) : sum;
    out.SetFloat(0, v >= 100.0f ? 100.0f : v <= 0.0f ? 0.0f : v);
    st.SetFloat(0, e);
    st.SetFloat(1, v);
    st.SetFloat(2, sum);
}

namespace {

// _PDDP_SIM and _PDDP_V_SIM: the increment alone, with the integral part held
// to +-dt, on the block's own state record.
TVelocityParts Pddp(TBlockRecord& in, TBlockRecord& st, bool& inited) {
    float dt = ConfigCycleTime();
    float t = AtLeast(in.Float(3), 1.0f);
    float t2 = AtLeast(in.Float(4), 0.0f);
    float e = in.Float(2) * in.Float(0);
    TVelocityState state{st.Float(0), st.Float(1), st.Float(2)};
    if (!inited) SeedVelocity(state, e);
    TVelocityParts parts = VelocityStep(state, e, in.Flag(1), true, t, t2 * t, dt, true);
    st.SetFloat(0, state.PrevE);
    st.SetFloat(1, state.PrevD);
    st.SetFloat(2, state.Filter);
    inited = true;
    return parts;
}

}  // namespace

extern "C" TOVALIK_EXPORT void _PDDP_SIM(void* inputs, void* outputs, void* state) {
    TBlockRecord in(inputs), out(outputs), st(state);
    out.SetFloat(0, Increment(Pddp(in, st, FPddpInited)));
}

extern "C" TOVALIK_EXPORT void _PDDP_V_SIM(void* inputs, void* outputs, void* state) {
    TBlockRecord in(inputs), out(outputs), st(state);
    TVelocityParts parts = Pddp(in, st, FPddpVInited);
    out.SetFloat(0, Increment(parts));
    WriteParts(out, 1, parts);
}
