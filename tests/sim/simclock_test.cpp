// The engine's clock against the calendar: a whole common year, a day at a
// time, through every month end and into the next year.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "tools/sim/simclock.h"

namespace {

std::string TwoDigits(unsigned value) {
    return std::string(1, char('0' + value / 10)) + char('0' + value % 10);
}

TEST(SimClockTest, AYearOfDaysFollowsTheCalendar) {
    using namespace std::chrono;
    // 2023 is a common year and began on a Sunday.
    sys_days day = year{2023} / January / 1;
    TSimClock clock;
    ASSERT_TRUE(clock.SetMoment(0, 0, 0, 1, 1, 0));
    ASSERT_TRUE(clock.SetCycleTime("86400"));
    for (int step = 1; step <= 365; ++step) {
        clock.Advance();
        day += days{1};
        const year_month_day date(day);
        std::string shown, dayOfWeek, time;
        ASSERT_TRUE(clock.Get("SIMUDATE", &shown));
        ASSERT_TRUE(clock.Get("WEEKDAY", &dayOfWeek));
        ASSERT_TRUE(clock.Get("SIMUTIME", &time));
        const std::string expected =
            TwoDigits(unsigned(date.day())) + TwoDigits(unsigned(date.month()));
        ASSERT_EQ(shown, expected) << "day " << step;
        ASSERT_EQ(dayOfWeek, std::to_string(weekday{day}.c_encoding()))
            << "day " << step;
        ASSERT_EQ(time, "0000") << "day " << step;
    }
}

}  // namespace
