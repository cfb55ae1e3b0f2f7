#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/common/blockrecord.h"

// Drives the block libraries the way the simulation engine does: the
// libraries loaded with dlopen, set_Config called first with the stream that
// holds the configuration record, one zeroed set of records per block
// instance, one call per instance and cycle, all on one thread.

// The configuration stream: one seekable binary stream holding the 20-byte
// record, rewritten in place whenever a value changes.
class TSimClock {
  public:
    TSimClock();
    ~TSimClock();
    TSimClock(const TSimClock&) = delete;
    TSimClock& operator=(const TSimClock&) = delete;

    std::FILE* Stream() const { return FStream; }
    void SetCycleTime(float seconds);
    void SetTimeOfDay(std::int32_t bcd);
    void SetDate(std::int32_t bcd);
    void SetWeekday(std::int32_t day);
    // Time of day, date and weekday of a calendar moment; the weekday comes
    // from the calendar.
    void SetMoment(int year, int month, int day, int hour, int minute);

  private:
    void Put(long offset, const void* value);
    std::FILE* FStream;
};

// The BCD word of two two-digit numbers, 12 and 30 giving 0x1230, read from
// their decimal text.
std::int32_t Bcd(int high, int low);

// The full path of a file in the staged Simulator folder.
std::string SimulatorFile(const std::string& file);

// One loaded block library. The destructor unloads it and fails the running
// test when it stayed in memory, since the first-call flags of its functions
// would then leak into the next test.
class TBlockLibrary {
  public:
    TBlockLibrary(const std::string& file, std::FILE* config, bool global = false);
    ~TBlockLibrary();
    TBlockLibrary(const TBlockLibrary&) = delete;
    TBlockLibrary& operator=(const TBlockLibrary&) = delete;

    bool Loaded() const { return FHandle != nullptr; }
    // The address of an exported name; null (and a test failure) when the
    // library does not export it.
    void* Symbol(const std::string& name) const;

  private:
    std::string FPath;
    void* FHandle = nullptr;
};

// One block instance with its records, each sized exactly to the block's
// slots, so a block that strays past its last slot trips the address
// sanitizer. Blocks called with two pointers have no state record; blocks
// called with three get a null third pointer when state has 0 slots.
class TBlock {
  public:
    TBlock(const TBlockLibrary& library, const std::string& name, int inputs, int outputs,
           std::optional<int> state = std::nullopt);

    TBlockRecord In() { return TBlockRecord(FIn.data()); }
    TBlockRecord Out() { return TBlockRecord(FOut.data()); }
    TBlockRecord State() { return TBlockRecord(FState.data()); }
    std::vector<std::uint32_t>& InSlots() { return FIn; }
    std::vector<std::uint32_t>& OutSlots() { return FOut; }
    std::vector<std::uint32_t>& StateSlots() { return FState; }

    void Cycle(int times = 1);

  private:
    using TThreePointers = void (*)(void*, void*, void*);
    using TTwoPointers = void (*)(void*, void*);
    std::vector<std::uint32_t> FIn, FOut, FState;
    TThreePointers FThree = nullptr;
    TTwoPointers FTwo = nullptr;
};

// Every test starts with freshly loaded libraries (so the first-call flags
// are clear), a cycle time of 1 s and midnight of a zero date.
class TBlocksTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    TSimClock FClock;
    std::unique_ptr<TBlockLibrary> FMopleth, FQuivane, FBrantol;
};
