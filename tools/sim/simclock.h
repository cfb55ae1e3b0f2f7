// The simulated clock and the configuration stream the block libraries read
// it from.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Cycle time, time of day (with its seconds), date of a common year and
// weekday, and the 20-byte configuration record that shows them to the
// blocks. The record lives in memory behind a memory stream, so a block's
// seek and read need no system call.
class TSimClock {
  public:
    // Starts at the machine's local time and date with a cycle of 1 s.
    TSimClock();
    ~TSimClock();
    TSimClock(const TSimClock&) = delete;
    TSimClock& operator=(const TSimClock&) = delete;

    // The stream handed to every library's set_Config; null when it could
    // not be opened.
    std::FILE* Stream() const { return FStream; }

    // Moves the clock on by one cycle: midnight rolls the date (28 days in
    // February) and the weekday.
    void Advance();

    // Each setter takes the text a request carries and is false (nothing
    // changed) when it does not fit: a cycle time above 0 ("." or ","), a
    // time hhmm up to 23:59 (seconds become 0), a date ddmm of a common year,
    // a weekday 0 (Sunday) to 6.
    bool SetCycleTime(std::string_view text);
    bool SetTimeOfDay(std::string_view text);
    bool SetDate(std::string_view text);
    bool SetWeekday(std::string_view text);
    // The same, from numbers; false when out of range.
    bool SetMoment(int hour, int minute, int second, int day, int month, int weekday);

    // The GET word of CYCLE (as a document writes a float), SIMUTIME (hhmm), SIMUDATE (ddmm) and
    // WEEKDAY; false for another name.
    bool Get(std::string_view name, std::string* word) const;
    // The SET of a variable by name; false for another name or a value that
    // does not fit.
    bool Set(std::string_view name, std::string_view value);

    float CycleTime() const { return FCycleTime; }
    std::uint32_t TimeOfDayBcd() const;
    std::uint32_t DateBcd() const;
    int Weekday() const { return FWeekday; }

  private:
    void Publish();

    float FCycleTime = 1.0f;
    double FSeconds = 0;  // since midnight, below 86400
    int FDay = 1, FMonth = 1, FWeekday = 0;
    unsigned char FRecord[20] = {};  // little-endian, as the blocks read it (x86-64)
    unsigned char FBacking[20] = {};  // the stream's memory
    std::FILE* FStream = nullptr;
};
