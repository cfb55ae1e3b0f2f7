#pragma once

// One step of the summing integrator: unless hold is set, x is added to
// sum (once per call, without the cycle time). Returns the new sum.
float IntegratorStep(float x, bool hold, float& sum);

// Cycles a dead time of delay seconds spans at cycle time dt: at least 3,
// at most 127 (a delay line's count is a signed byte), so a delay that is
// no usable number of cycles (cycle time 0 or below, NaN) stays in range.
int DelayCycles(float delay, float dt);
