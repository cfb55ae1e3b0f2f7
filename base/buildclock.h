#pragma once

#include <cstdint>

// The clock the build stamps come from: SOURCE_DATE_EPOCH when it holds a
// whole number of seconds (reproducible builds, tests), else the calendar
// time. A malformed value is passed over.
std::int64_t BuildClockSeconds();

// The build stamp of a block made now: the clock's seconds modulo 65535,
// so 0 to 65534.
std::int32_t BuildStamp();
