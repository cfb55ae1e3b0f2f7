#include "blocks/mopleth/dynamic_sim.h"

#include "blocks/common/blockrecord.h"
#include "blocks/common/floattable.h"
#include "blocks/common/simconfig.h"

float IntegratorStep(float x, bool hold, float& sum) {
    if (!hold) sum = sum + x;
    return sum;
}

int DelayCycles(float delay, float dt) {
    if (3.0f * dt > delay) return 3;
    float cycles = delay / dt;
    if (!(cycles >= 3.0f)) return 3;
    if (cycles >= float(TFloatTable::kMaxCount)) return TFloatTable::kMaxCount;
    return static_cast<int>(cycles);
}

// The two filters keep no state record: the output slot is their memory.
extern "C" TOVALIK_EXPORT void _FILTER_SIM(void* inputs, void* outputs) {
    TBlockRecord in(inputs), out(outputs);
    float dt = ConfigCycleTime();
    float t = in.Float(0), x = in.Float(1), y = out.Float(0);
    out.SetFloat(0, t > dt ? y + (x - y) * dt / (dt + t) : x);
}

extern "C" TOVALIK_EXPORT void _FILTERF_SIM(void* inputs, void* outputs) {
    TBlockRecord in(inputs), out(outputs);
    if (in.Flag(2)) return;
    float dt = ConfigCycleTime();
    float x = in.Float(0), t = 60.0f * in.Float(1), y = out.Float(0);
    out.SetFloat(0, t > dt ? y + (x - y) * dt / (t + dt) : x);
}

extern "C" TOVALIK_EXPORT void _GAIN_SIM(void* inputs, void* outputs) {
    TBlockRecord in(inputs), out(outputs);
    out.SetFloat(0, in.Float(1) * in.Float(0));
}

extern "C" TOVALIK_EXPORT void _INTEGRATOR_SIM(void* inputs, void* outputs, void* state) {
    TBlockRecord in(inputs), out(outputs), st(state);
    float sum = st.Float(0);
    out.SetFloat(0, IntegratorStep(in.Float(0), in.Flag(1), sum));
    st.SetFloat(0, sum);
}

// While hold is set and set is not, the output is the preset, not the held
// sum, and integration goes on from the preset once hold is released.
extern "C" TOVALIK_EXPORT void _INTEGRATOR2_SIM(void* inputs, void* outputs, void* state) {
    TBlockRecord in(inputs), out(outputs), st(state);
    float dt = ConfigCycleTime();
    float preset = in.Float(1);
    float v = preset;
    if (!in.Flag(3)) v = st.Float(0) + in.Float(0) * dt / in.Float(2);
    if (in.Flag(4)) v = preset;
    st.SetFloat(0, v);
    out.SetFloat(0, v);
}

extern "C" TOVALIK_EXPORT void _DIFIDEAL_SIM(void* inputs, void* outputs, void* state) {
    TBlockRecord in(inputs), out(outputs), st(state);
    float dt = ConfigCycleTime();
    float x = in.Float(0);
    out.SetFloat(0, (x - st.Float(0)) / dt);
    st.SetFloat(0, x);
}

// Second-order lag by the implicit (backward) difference scheme; time
// constants below three cycles are raised to three cycles to keep it stable.
extern "C" TOVALIK_EXPORT void _LAG2_SIM(void* inputs, void* outputs, void* state) {
    TBlockRecord in(inputs), out(outputs), st(state);
    float dt = ConfigCycleTime();
    float x = in.Float(0), t = in.Float(1), z = in.Float(2);
    if (z <= 0.0f || z >= 1.0f) z = 0.8f;
    if (t < 3.0f * dt) t = 3.0f * dt;
    float tau = t / dt;
    float y1 = st.Float(0), y2 = st.Float(1);
    float y = (2.0f * (z * tau + tau * tau) * y1 - tau * tau * y2 + x) /
              (2.0f * z * tau + tau * tau + 1.0f);
    st.SetFloat(1, y1);
    st.SetFloat(0, y);
    out.SetFloat(0, y);
}

// The delay line lives in low memory behind the state slot. A line too short
// for the current delay is replaced (its values are lost); a longer one keeps
// its length and only its first values are used.
extern "C" TOVALIK_EXPORT void _TIMEDELAY_SIM(void* inputs, void* outputs, void* state) {
    TBlockRecord in(inputs), out(outputs), st(state);
    int n = DelayCycles(in.Float(1), ConfigCycleTime());
    TFloatTable line = TFloatTable::FromSlot(st.Word(0));
    if (line.Count() < n) {
        TFloatTable longer = TFloatTable::Create(n);
        if (longer.Empty()) {
            n = line.Count();
        } else {
            line.Free();
            line = longer;
            st.SetWord(0, line.Slot());
        }
    }
    if (n <= 0) {
        out.SetFloat(0, 0.0f);
        return;
    }
    out.SetFloat(0, line.Get(n - 1));
    line.ShiftUp(n);
    line.Set(0, in.Float(0));
}
