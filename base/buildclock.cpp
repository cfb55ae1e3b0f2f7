/*
 * Reduces one time source to a small stamp: BuildStamp folds whatever BuildClockSeconds returns,
 * so a fixed environment value makes both results repeatable.
 */
#include "base/buildclock.h"

#include <cstdlib>
#include <ctime>
#include <string_view>

namespace {

constexpr std::int64_t kStampModulus = 65535;
// More digits could pass the range of a 64-bit count of seconds.
constexpr std::size_t kMostDigits = 18;

}  // namespace

std::int64_t BuildClockSeconds() {
    const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
    std::string_view digits = fixed ? fixed : "";
    if (!digits.empty() && digits.size() <= kMostDigits &&
        digits.find_first_not_of("0123456789") == std::string_view::npos) {
        std::int64_t seconds = 0;
        for (char digit : digits) seconds = seconds * 10 + (digit - '0');
        return seconds;
    }
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::int32_t BuildStamp() {
    std::int64_t stamp = BuildClockSeconds() % kStampModulus;
    // In C++ the remainder takes the sign of the dividend, so a clock one second before 1970 gives
    // -1, which becomes 65534 here.
    return static_cast<std::int32_t>(stamp < 0 ? stamp + kStampModulus : stamp);
}
