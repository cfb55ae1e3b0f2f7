/*
 * Loads block libraries into the test process and calls their exported functions on plain vectors
 * of 32-bit slots, with a temporary file as the configuration they read. The file must exist
 * before a library is loaded, because its stream is handed over right after loading, and it must
 * stay open until the libraries are gone. The fixture keeps that order: the clock is a member,
 * while the libraries come in SetUp and go in TearDown. Problems are reported as test failures,
 * and the objects stay usable in an inert state.
 */
#include "tests/blocks/blockharness.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>

#include "blocks/common/simconfig.h"
#include "tests/support/runprogram.h"

TSimClock::TSimClock() : FStream(std::tmpfile()) {
    if (!FStream) {
        ADD_FAILURE() << "no temporary file for the configuration stream";
        return;
    }
    // The full record is written first, so each later four-byte write replaces existing bytes and
    // fields not yet set read as zero.
    unsigned char zero[TSimConfigRecord::Size] = {};
    std::fwrite(zero, 1, sizeof zero, FStream);
    SetCycleTime(1.0f);
}

TSimClock::~TSimClock() {
    if (FStream) std::fclose(FStream);
}

// Writes exactly four bytes, so value must point to a four-byte type. The seek is needed even at
// the right offset: blocks read from this same stream, and C requires repositioning between a read
// and a following write.
void TSimClock::Put(long offset, const void* value) {
    if (!FStream || std::fseek(FStream, offset, SEEK_SET) != 0 ||
        std::fwrite(value, 1, 4, FStream) != 4 || std::fflush(FStream) != 0)
        ADD_FAILURE() << "configuration stream refused a write";
}

void TSimClock::SetCycleTime(float seconds) {
    Put(TSimConfigRecord::CycleTime, &seconds);
}
void TSimClock::SetTimeOfDay(std::int32_t bcd) {
    Put(TSimConfigRecord::TimeOfDay, &bcd);
}
void TSimClock::SetDate(std::int32_t bcd) {
    Put(TSimConfigRecord::Date, &bcd);
}
void TSimClock::SetWeekday(std::int32_t day) {
    Put(TSimConfigRecord::Weekday, &day);
}

void TSimClock::SetMoment(int year, int month, int day, int hour, int minute) {
    using namespace std::chrono;
    year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                        std::chrono::day{unsigned(day)}};
    SetTimeOfDay(Bcd(hour, minute));
    // The day goes into the high byte: 25 December gives 0x2512. The year is not stored and only
    // influences the weekday.
    SetDate(Bcd(day, month));
    // c_encoding counts from Sunday as 0 to Saturday as 6.
    SetWeekday(static_cast<std::int32_t>(weekday{sys_days{date}}.c_encoding()));
}

std::int32_t Bcd(int high, int low) {
    char text[16];
    // Padding keeps each number in its own byte: 9 and 5 give "0905" and so 0x0905, where "95"
    // would give 0x95. Both numbers must lie in 0 to 99.
    std::snprintf(text, sizeof text, "%02d%02d", high, low);
    return static_cast<std::int32_t>(std::strtol(text, nullptr, 16));
}

std::string SimulatorFile(const std::string& file) {
    return (StageDir() / "Simulator" / file).string();
}

TBlockLibrary::TBlockLibrary(const std::string& file, std::FILE* config, bool global)
    : FPath(SimulatorFile(file)) {
    // RTLD_NOW resolves undefined functions at load time, so a missing one fails here and not in
    // the middle of a cycle. RTLD_LOCAL keeps the exports out of symbol lookup for libraries
    // loaded later.
    FHandle = dlopen(FPath.c_str(), RTLD_NOW | (global ? RTLD_GLOBAL : RTLD_LOCAL));
    if (!FHandle) {
        ADD_FAILURE() << "cannot load " << FPath << ": " << dlerror();
        return;
    }
    auto setConfig = reinterpret_cast<std::FILE* (*)(std::FILE*)>(Symbol("set_Config"));
    if (setConfig) setConfig(config);
}

TBlockLibrary::~TBlockLibrary() {
    if (!FHandle) return;
    dlclose(FHandle);
    // RTLD_NOLOAD loads nothing and returns a handle only if the library is still resident. That
    // handle counts as a further reference, which the dlclose below gives back.
    if (void* still = dlopen(FPath.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        ADD_FAILURE() << FPath << " stayed loaded after dlclose";
        dlclose(still);
    }
}

void* TBlockLibrary::Symbol(const std::string& name) const {
    void* p = FHandle ? dlsym(FHandle, name.c_str()) : nullptr;
    if (!p) ADD_FAILURE() << FPath << " does not export " << name;
    return p;
}

TBlock::TBlock(const TBlockLibrary& library, const std::string& name, int inputs, int outputs,
               std::optional<int> state)
    : FIn(inputs), FOut(outputs), FState(state.value_or(0)) {
    // No state and a state of 0 slots both leave FState empty; only the optional tells which
    // signature to call. If the symbol is missing, both pointers stay null and Cycle does nothing.
    void* entry = library.Symbol(name);
    if (state)
        FThree = reinterpret_cast<TThreePointers>(entry);
    else
        FTwo = reinterpret_cast<TTwoPointers>(entry);
}

void TBlock::Cycle(int times) {
    for (int i = 0; i < times; ++i) {
        if (FThree)
            FThree(FIn.data(), FOut.data(), FState.empty() ? nullptr : FState.data());
        else if (FTwo)
            FTwo(FIn.data(), FOut.data());
    }
}

void TBlocksTest::SetUp() {
    FMopleth = std::make_unique<TBlockLibrary>("mopleth.so", FClock.Stream());
    FQuivane = std::make_unique<TBlockLibrary>("quivane.so", FClock.Stream());
    FBrantol = std::make_unique<TBlockLibrary>("brantol.so", FClock.Stream());
}

// The libraries are unloaded while FClock still holds its stream open, so none of them is left
// with a closed one.
void TBlocksTest::TearDown() {
    FMopleth.reset();
    FQuivane.reset();
    FBrantol.reset();
}
