#include "blocks/common/simconfig.h"

#include <cstring>

std::FILE* Configuration = nullptr;

std::FILE* set_Config(std::FILE* stream) {
    Configuration = stream;
    return stream;
}

// Nothing is cached: the engine rewrites the record as simulated time moves
// on, so every value is fetched when a block needs it.
void ReadConfigValue(long offset, void* value) {
    unsigned char bytes[4] = {};
    if (Configuration == nullptr || std::fseek(Configuration, offset, SEEK_SET) != 0 ||
        std::fread(bytes, 1, sizeof bytes, Configuration) != sizeof bytes)
        std::memset(bytes, 0, sizeof bytes);
    std::memcpy(value, bytes, sizeof bytes);
}

float ConfigCycleTime() {
    float v;
    ReadConfigValue(TSimConfigRecord::CycleTime, &v);
    return v;
}

std::int32_t ConfigTimeOfDay() {
    std::int32_t v;
    ReadConfigValue(TSimConfigRecord::TimeOfDay, &v);
    return v;
}

std::int32_t ConfigDate() {
    std::int32_t v;
    ReadConfigValue(TSimConfigRecord::Date, &v);
    return v;
}

std::int32_t ConfigWeekday() {
    std::int32_t v;
    ReadConfigValue(TSimConfigRecord::Weekday, &v);
    return v;
}
