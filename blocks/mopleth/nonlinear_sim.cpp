/*
 * Two stateless curves, a dead zone and a limiter, with block wrappers that read the input record
 * and write output slot 0.
 */
#include "blocks/mopleth/nonlinear_sim.h"

#include "blocks/common/blockrecord.h"

float DeadZone(float x, float width) {
    // With width 4, x = 3 gives 1 and x = -1 gives 0.
    float h = width < 0.0f ? 0.0f : width / 2.0f;
    if (x >= h) return x - h;
    if (x <= -h) return x + h;
    return 0.0f;
}

float Saturation(float x, float max, float min) {
    if (x > max) return max;
    if (x < min) return min;
    return x;
}

void _DEADZONE_SIM(void* inputs, void* outputs, void*) {
    TBlockRecord in(inputs), out(outputs);
    out.SetFloat(0, DeadZone(in.Float(0), in.Float(1)));
}

void _SATURATION_SIM(void* inputs, void* outputs, void*) {
    TBlockRecord in(inputs), out(outputs);
    out.SetFloat(0, Saturation(in.Float(0), in.Float(1), in.Float(2)));
}
