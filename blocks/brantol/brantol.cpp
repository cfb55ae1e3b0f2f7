#include "blocks/common/blockrecord.h"
#include "blocks/common/simconfig.h"

// A duty cycle in percent as an on/off signal of the given period. Each phase
// is counted down in whole cycles and ends at the first call that finds its
// time used up; what it overran is not carried into the next phase.
extern "C" TOVALIK_EXPORT void _PULSESFLUS_SIM(void* inputs, void* outputs, void* state) {
    TBlockRecord in(inputs), out(outputs), st(state);
    float duty = in.Float(1);
    if (duty > 100.0f) duty = 100.0f;
    if (duty < 0.0f) duty = 0.0f;
    if (!in.Flag(0)) {
        st.SetFloat(0, 0.0f);
        st.SetFlag(1, false);
        out.SetFlag(0, false);
        return;
    }
    float remaining = st.Float(0);
    if (remaining > 0.0f) {
        st.SetFloat(0, remaining - ConfigCycleTime());
        return;
    }
    float period = in.Float(2);
    bool wasOn = st.Flag(1);
    float length = wasOn ? period * (100.0f - duty) / 100.0f : period * duty / 100.0f;
    st.SetFlag(1, !wasOn);
    st.SetFloat(0, length);
    if (length > 0.0f) out.SetFlag(0, !wasOn);
}
