#pragma once

#include "blocks/common/simconfig.h"

// What the controllers of this library share.

// Filter state of a velocity-form controller: the previous scaled input e,
// the previous derivative value d and the derivative filter.
struct TVelocityState {
    float PrevE;
    float PrevD;
    float Filter;
};

// The three parts of one call's increment; Derivative is the change of d.
struct TVelocityParts {
    float Integral;
    float Proportional;
    float Derivative;
};

// Seeds a state on the first call of a function: no filtered derivative yet
// and the current scaled input taken as the previous one.
void SeedVelocity(TVelocityState& state, float e);

// One call of the velocity form on scaled input e: the proportional part is
// the change of e, the integral part e dt / ti (0 when integrate is clear,
// held to +-dt when limitIntegral is set), the derivative the change of the
// part of 8 e that a first-order filter with time constant spread / 8 has not
// yet followed. While hold is set every part is 0 and the filter sits on 8 e.
TVelocityParts VelocityStep(TVelocityState& state, float e, bool hold, bool integrate, float ti,
                            float spread, float dt, bool limitIntegral);

// Whether the integral part may move an output whose last value is last:
// always inside min..max, beyond a limit only toward it (by the sign of x
// and of k).
bool MayIntegrate(float last, float x, float k, float min, float max);

// The band of the PI loops: 0 for -0.25 < x < 0.25, otherwise x moved away
// from zero by 0.25.
float PiBand(float x);

// One call of a PID block with a preset (the _PID2 blocks): the sum restarts
// from the preset value once the preset flag clears, and the block's hold
// acts through the helper only. withParts adds the integral, proportional
// and derivative parts as outputs 2 to 4.
void PidPresetBlock(void* inputs, void* outputs, void* state, bool withParts);

// v, or low when v is below it (time constants raised to their floor).
float AtLeast(float v, float low);

// The sum of the three parts, derivative first.
float Increment(const TVelocityParts& parts);

// The three-point helpers that the stand-alone step blocks share names with;
// they are exported under these parameter-typed names. Each gives the wanted
// movement of one cycle in percent of the cycle.
TOVALIK_EXPORT void _PDDP_S(float x, bool hold, float* result, float k, float t, float t2);
TOVALIK_EXPORT void _PD_S(float x, unsigned char hold, float* result, float k, float t);
