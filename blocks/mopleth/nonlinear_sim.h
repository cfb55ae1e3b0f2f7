#pragma once

#include "blocks/common/simconfig.h"

// x with a dead zone of the given width around 0: inside it 0, outside it
// moved toward 0 by half the width. A negative width counts as 0.
float DeadZone(float x, float width);
// x held between min and max; the upper limit is tested first.
float Saturation(float x, float max, float min);

// These two are exported under their parameter-typed names only; the third
// pointer is not used.
TOVALIK_EXPORT void _DEADZONE_SIM(void* inputs, void* outputs, void* unused);
TOVALIK_EXPORT void _SATURATION_SIM(void* inputs, void* outputs, void* unused);
