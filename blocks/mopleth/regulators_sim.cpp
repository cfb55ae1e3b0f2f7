#include "blocks/mopleth/regulators_sim.h"

#include <array>
#include <cstddef>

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
TOVALIK_EXPORT float _PDDP_S_XN_1, _PDDP_S_YD1N_1, _PDDP_S_YAN_1;
// Exported beside the others; no function uses them.
TOVALIK_EXPORT float _PDDP_S_V_XN_1, _PDDP_S_V_YD1N_1, _PDDP_S_V_YAN_1;
TOVALIK_EXPORT float _PD_S_XN_1;
TOVALIK_EXPORT float _PDM_SUM, _PDM_DELAY;
}

namespace {

bool FPddInited = false;
bool FPddVInited = false;
bool FPddpInited = false;
bool FPddpVInited = false;
bool FPddpSHelperInited = false;
bool FPddpSVInited = false;
bool FPdSHelperInited = false;
bool FPdmInited = false;
bool FPipInited = false;

// An instance's values go into a helper's exported variables from its state
// slots first, first + 1, ... before the call and back after it.
template <std::size_t N>
void LoadVars(const std::array<float*, N>& vars, const TBlockRecord& st, int first) {
    for (std::size_t i = 0; i < N; ++i) *vars[i] = st.Float(first + static_cast<int>(i));
}

template <std::size_t N>
void StoreVars(const std::array<float*, N>& vars, TBlockRecord& st, int first) {
    for (std::size_t i = 0; i < N; ++i) st.SetFloat(first + static_cast<int>(i), *vars[i]);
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

}  // namespace

float AtLeast(float v, float low) {
    return v < low ? low : v;
}

float Increment(const TVelocityParts& parts) {
    return parts.Derivative + parts.Integral + parts.Proportional;
}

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
    const std::array<float*, 3> vars = withParts
                                           ? std::array{&_PDD_V_XN_1, &_PDD_V_YD1N_1, &_PDD_V_YAN_1}
                                           : std::array{&_PDD_XN_1, &_PDD_YD1N_1, &_PDD_YAN_1};
    LoadVars(vars, st, 1);
    TVelocityParts parts{0.0f, 0.0f, 0.0f};
    if (withParts)
        _PDD_V_SIM(st.Float(4), y1, in.Flag(kHold), &inc, in.Float(kK), in.Float(kTi),
                   in.Float(kTd), in.Float(kMin), in.Float(kMax), &parts.Integral,
                   &parts.Proportional, &parts.Derivative);
    else
        _PDD_SIM(st.Float(4), y1, in.Flag(kHold), &inc, in.Float(kK), in.Float(kTi), in.Float(kTd),
                 in.Float(kMin), in.Float(kMax));
    StoreVars(vars, st, 1);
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

namespace {

// The three-point PD/PID helpers on the exported variables: the integral part
// is held to +-dt and hold sits the derivative filter on 8 e.
TVelocityParts PddpS(float x, bool hold, float k, float t, float t2, bool& inited, float& dt) {
    dt = ConfigCycleTime();
    t = AtLeast(t, 1.0f);
    t2 = AtLeast(t2, 0.0f);
    float e = k * x;
    TVelocityState state{_PDDP_S_XN_1, _PDDP_S_YD1N_1, _PDDP_S_YAN_1};
    if (!inited) SeedVelocity(state, e);
    TVelocityParts parts = VelocityStep(state, e, hold, true, t, t * t2, dt, true);
    _PDDP_S_XN_1 = state.PrevE;
    _PDDP_S_YD1N_1 = state.PrevD;
    _PDDP_S_YAN_1 = state.Filter;
    inited = true;
    return parts;
}

}  // namespace

void _PDDP_S(float x, bool hold, float* result, float k, float t, float t2) {
    float dt;
    TVelocityParts parts = PddpS(x, hold, k, t, t2, FPddpSHelperInited, dt);
    *result = Increment(parts) * 100.0f / dt;
}

extern "C" TOVALIK_EXPORT void _PDDP_S_V(float x, bool hold, float* result, float k, float t,
                                         float t2, float* integral, float* proportional,
                                         float* derivative) {
    float dt;
    TVelocityParts parts = PddpS(x, hold, k, t, t2, FPddpSVInited, dt);
    *result = (parts.Integral + parts.Proportional + parts.Derivative) * 100.0f / dt;
    *integral = parts.Integral;
    *proportional = parts.Proportional;
    *derivative = parts.Derivative;
}

void _PD_S(float x, unsigned char hold, float* result, float k, float t) {
    float dt = ConfigCycleTime();
    float e = k * x;
    if (!FPdSHelperInited) _PD_S_XN_1 = e;
    float p = 0.0f, i = 0.0f;
    if (!hold) {
        p = e - _PD_S_XN_1;
        i = e * dt / AtLeast(t, 1.0f);
    }
    i = Saturation(i, dt, -dt);
    *result = (i + p) * 100.0f / dt;
    _PD_S_XN_1 = e;
    FPdSHelperInited = true;
}

// Turns the wanted movement (percent of a cycle) into open and close pulses
// of at least the pulse length. open and close hold the previous call's
// outputs on entry; a pulse consumes the accumulated movement while it runs,
// and movement the other way waits until it has ended.
extern "C" TOVALIK_EXPORT void _PDM(float percentage, unsigned char forceOpen,
                                    unsigned char forceClose, unsigned char stop, float pulse,
                                    float, unsigned char* open, unsigned char* close) {
    float dt = ConfigCycleTime();
    if (stop) {
        *open = 0;
        *close = 0;
    } else if (forceOpen && forceClose) {
        *open = 0;
        *close = 0;
    } else if (forceOpen) {
        *open = 1;
        *close = 0;
    } else if (forceClose) {
        *close = 1;
        *open = 0;
    }
    if (!FPdmInited || forceOpen || forceClose || stop) {
        _PDM_DELAY = 0.0f;
        _PDM_SUM = 0.0f;
        FPdmInited = true;
        return;
    }
    if (_PDM_DELAY > 0.0f) {
        _PDM_DELAY = _PDM_DELAY - dt;
        if (*open) _PDM_SUM = _PDM_SUM - dt;
        if (*close) _PDM_SUM = _PDM_SUM + dt;
        if (!*open && !*close) {
            _PDM_DELAY = 0.0f;
            _PDM_SUM = 0.0f;
        }
    }
    _PDM_SUM = _PDM_SUM + dt * percentage / 100.0f;
    if (_PDM_DELAY <= 0.0f) {
        if (_PDM_SUM >= pulse && !*close) {
            _PDM_DELAY = pulse;
            *open = 1;
        } else if (_PDM_SUM <= -pulse && !*open) {
            _PDM_DELAY = pulse;
            *close = 1;
        }
        if (_PDM_DELAY <= 0.0f) {
            *open = 0;
            *close = 0;
        }
    }
    FPdmInited = true;
}

namespace {

// Input slots of the pulse blocks.
enum { kPx, kForceOpen, kForceClose, kStop };

// Runs the modulator on the instance's sum and delay, kept in state slots
// first and first + 1.
void Modulate(TBlockRecord& in, TBlockRecord& out, TBlockRecord& st, int first, float percentage,
              float pulse, float unused) {
    const std::array vars{&_PDM_SUM, &_PDM_DELAY};
    LoadVars(vars, st, first);
    _PDM(percentage, in.Flag(kForceOpen), in.Flag(kForceClose), in.Flag(kStop), pulse, unused,
         out.FlagByte(0), out.FlagByte(1));
    StoreVars(vars, st, first);
}

bool Held(TBlockRecord& in) {
    return in.Flag(kStop) || in.Flag(kForceOpen) || in.Flag(kForceClose);
}

void Pidp(void* inputs, void* outputs, void* state, bool withParts) {
    TBlockRecord in(inputs), out(outputs), st(state);
    float y = DeadZone(in.Float(kPx), in.Float(4));
    const std::array vars{&_PDDP_S_XN_1, &_PDDP_S_YD1N_1, &_PDDP_S_YAN_1};
    LoadVars(vars, st, 0);
    float percentage;
    TVelocityParts parts{0.0f, 0.0f, 0.0f};
    if (withParts)
        _PDDP_S_V(y, Held(in), &percentage, in.Float(5), in.Float(6), in.Float(7), &parts.Integral,
                  &parts.Proportional, &parts.Derivative);
    else
        _PDDP_S(y, Held(in), &percentage, in.Float(5), in.Float(6), in.Float(7));
    StoreVars(vars, st, 0);
    Modulate(in, out, st, 3, percentage, in.Float(8), in.Float(9));
    if (withParts) WriteParts(out, 2, parts);
}

}  // namespace

extern "C" TOVALIK_EXPORT void _PIDP_SIM(void* inputs, void* outputs, void* state) {
    Pidp(inputs, outputs, state, false);
}

extern "C" TOVALIK_EXPORT void _PIDP_V_SIM(void* inputs, void* outputs, void* state) {
    Pidp(inputs, outputs, state, true);
}

// The PI step controller; its very first call in the process takes the
// state as zero and asks the modulator for no movement.
extern "C" TOVALIK_EXPORT void _PIP_SIM(void* inputs, void* outputs, void* state) {
    TBlockRecord in(inputs), out(outputs), st(state);
    float percentage = 0.0f;
    if (FPipInited) {
        _PD_S_XN_1 = st.Float(0);
        _PD_S(PiBand(in.Float(kPx)), Held(in), &percentage, in.Float(4), in.Float(5));
        st.SetFloat(0, _PD_S_XN_1);
    } else {
        st.SetFloat(1, 0.0f);
        st.SetFloat(2, 0.0f);
    }
    Modulate(in, out, st, 1, percentage, in.Float(6), in.Float(7));
    st.SetFloat(3, percentage);
    FPipInited = true;
}
