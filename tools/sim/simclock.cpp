/*
 * Keeps the simulated moment and cycle time and mirrors them into a record in memory that the
 * blocks read. The moment is held as seconds since midnight, day, month and weekday, with no year.
 * Advance moves it by one cycle, while Set changes one value from request text and Get gives it
 * back as text. Each change ends in Publish, and a refused value returns before anything is
 * altered, so record and members stay in step.
 */
#include "tools/sim/simclock.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "blocks/common/simconfig.h"
#include "simulator/simvalue/simvalue.h"

namespace {

constexpr double kDay = 86400.0;

}  // namespace

TSimClock::TSimClock() {
    // A buffered memory stream: blocks read the record from its buffer, and
    // the clock writes each new record through the stream, which empties
    // that buffer, so no block sees an old one.
    FStream = fmemopen(FBacking, sizeof FBacking, "r+");
    // The simulation starts at the machine's local time. SetMoment publishes by itself when it
    // accepts, so the Publish below serves only the case where the members keep their initial
    // values.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) &&
        SetMoment(local.tm_hour, local.tm_min, local.tm_sec, local.tm_mday, local.tm_mon + 1,
                  local.tm_wday))
        return;
    Publish();
}

TSimClock::~TSimClock() {
    if (FStream) std::fclose(FStream);
}

// Seconds are cut off, not rounded: 3725 seconds give 62 whole minutes, packed as hour 1, minute
// 2.
std::uint32_t TSimClock::TimeOfDayBcd() const {
    int minutes = static_cast<int>(FSeconds / 60.0);
    return BcdWord(minutes / 60, minutes % 60);
}

std::uint32_t TSimClock::DateBcd() const {
    return BcdWord(FDay, FMonth);
}

void TSimClock::Publish() {
    std::int32_t time = static_cast<std::int32_t>(TimeOfDayBcd());
    std::int32_t date = static_cast<std::int32_t>(DateBcd());
    std::int32_t weekday = FWeekday;
    std::memcpy(FRecord + TSimConfigRecord::CycleTime, &FCycleTime, 4);
    std::memcpy(FRecord + TSimConfigRecord::TimeOfDay, &time, 4);
    std::memcpy(FRecord + TSimConfigRecord::Date, &date, 4);
    std::memcpy(FRecord + TSimConfigRecord::Weekday, &weekday, 4);
    if (FStream) {
        // Without the rewind each record would land behind the previous one instead of replacing
        // it.
        std::fseek(FStream, 0, SEEK_SET);
        std::fwrite(FRecord, 1, sizeof FRecord, FStream);
        std::fflush(FStream);
    }
}

void TSimClock::Advance() {
    double seconds = FSeconds + static_cast<double>(FCycleTime);
    // Counts the midnights passed: at 86390 seconds a cycle of 20 gives 86410, which is one day
    // and 10 seconds left over.
    double days = std::floor(seconds / kDay);
    FSeconds = seconds - days * kDay;
    if (!(FSeconds >= 0 && FSeconds < kDay)) FSeconds = 0;  // rounding at the very edge
    if (days > 0) {
        // Whole years change neither date nor the cycle of the weekdays'
        // remainder, so huge steps cost no more than small ones.
        int inYear = static_cast<int>(std::fmod(days, 365.0));
        // The weekday takes its remainder from the full day count, not from inYear, because 365 is
        // not a multiple of 7. A step of 366 days moves the date by one day but the weekday by
        // two.
        FWeekday = static_cast<int>((FWeekday + static_cast<long long>(std::fmod(days, 7.0))) % 7);
        for (int i = 0; i < inYear; ++i) {
            if (++FDay > DaysInMonth(FMonth)) {
                FDay = 1;
                if (++FMonth > 12) FMonth = 1;
            }
        }
    }
    Publish();
}

// Checks everything before the first assignment, so a refused moment leaves the clock as it was.
// Months count from 1 and weekdays from 0.
bool TSimClock::SetMoment(int hour, int minute, int second, int day, int month, int weekday) {
    // A leap day of the machine's calendar has no place in a common year.
    if (month == 2 && day == 29) day = 28;
    if (!IsTimeOfDay(hour, minute) || second < 0 || second > 60 ||
        !IsDateOfCommonYear(day, month) || weekday < 0 || weekday > 6)
        return false;
    // A leap second is accepted but held at 59, so 23:59:60 becomes 86399 and FSeconds stays below
    // a full day.
    FSeconds = hour * 3600.0 + minute * 60.0 + (second > 59 ? 59 : second);
    FDay = day;
    FMonth = month;
    FWeekday = weekday;
    Publish();
    return true;
}

bool TSimClock::SetCycleTime(std::string_view text) {
    std::uint32_t word;
    if (!ParseRequestValue(text, skFloat, &word)) return false;
    float v;
    std::memcpy(&v, &word, 4);
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    // Advance relies on a positive step, as it carries days only forwards.
    if (!(v > 0.0f)) return false;
    FCycleTime = v;
    Publish();
    return true;
}

bool TSimClock::SetTimeOfDay(std::string_view text) {
    int hour, minute;
    if (!ParseTimeOfDay(text, &hour, &minute)) return false;
    // The new time starts on the full minute: 12:30 gives 45000 seconds.
    FSeconds = hour * 3600.0 + minute * 60.0;
    Publish();
    return true;
}

bool TSimClock::SetDate(std::string_view text) {
    int day, month;
    if (!ParseDate(text, &day, &month)) return false;
    // The weekday is left alone: without a year it cannot be derived from the date, so it has to
    // be set separately.
    FDay = day;
    FMonth = month;
    Publish();
    return true;
}

bool TSimClock::SetWeekday(std::string_view text) {
    // Exactly one digit from 0 to 6 passes, which keeps the weekday a single character for Get.
    if (text.size() != 1 || text[0] < '0' || text[0] > '6') return false;
    FWeekday = text[0] - '0';
    Publish();
    return true;
}

// An unknown name returns false and leaves word empty, whatever it held before.
bool TSimClock::Get(std::string_view name, std::string* word) const {
    word->clear();
    if (name == "CYCLE") {
        std::uint32_t bits;
        std::memcpy(&bits, &FCycleTime, 4);
        AppendSlotValue(bits, skFloat, *word);
    } else if (name == "SIMUTIME") {
        AppendSlotValue(TimeOfDayBcd(), skTime, *word);
    } else if (name == "SIMUDATE") {
        AppendSlotValue(DateBcd(), skDate, *word);
    } else if (name == "WEEKDAY") {
        *word = char('0' + FWeekday);
    } else {
        return false;
    }
    return true;
}

// False means either an unknown name or a refused value; the caller cannot tell which. Names are
// compared exactly, including case.
bool TSimClock::Set(std::string_view name, std::string_view value) {
    if (name == "CYCLE") return SetCycleTime(value);
    if (name == "SIMUTIME") return SetTimeOfDay(value);
    if (name == "SIMUDATE") return SetDate(value);
    if (name == "WEEKDAY") return SetWeekday(value);
    return false;
}
