/*
 * Checks that the build stamp is a number of seconds modulo 65535, taken from SOURCE_DATE_EPOCH
 * when that is usable and from the calendar time otherwise, and that it reaches the parameter
 * tables of a whole translation. A TFixedClock must exist before the stamp is computed, since it
 * works through the environment of the process.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>

#include "base/buildclock.h"
#include "tests/support/testname.h"
#include "tests/translator/fixture.h"
#include "translator/translator.h"

namespace {

// Sets SOURCE_DATE_EPOCH for one test and takes it away after.
class TFixedClock {
  public:
    // A null pointer stands for the variable being absent, which is a case of its own and not the
    // same as a text without a usable number.
    explicit TFixedClock(const char* seconds) {
        if (seconds)
            setenv("SOURCE_DATE_EPOCH", seconds, 1);
        else
            unsetenv("SOURCE_DATE_EPOCH");
    }
    ~TFixedClock() { unsetenv("SOURCE_DATE_EPOCH"); }
};

struct ClockCase {
    const char* epoch;
    int stamp;  // -1: the calendar time's
};

class GorlixBuildStamp : public ::testing::TestWithParam<ClockCase> {};

TEST_P(GorlixBuildStamp, SecondsModuloTheStampRange) {
    const auto& c = GetParam();
    TFixedClock clock(c.epoch);
    if (c.stamp >= 0) {
        EXPECT_EQ(BuildStamp(), c.stamp);
        return;
    }
    // The second may change during the call, so the time is taken on both sides of it. The stamp
    // is compared with both values and not with a range, because it can wrap from 65534 to 0 in
    // between.
    int before = static_cast<int>(std::time(nullptr) % 65535);
    int stamp = BuildStamp();
    int after = static_cast<int>(std::time(nullptr) % 65535);
    EXPECT_TRUE(stamp == before || stamp == after) << stamp;
}

// 65534 is the largest stamp, and 65535 starts again at 0. The rows with -1 cannot be used as a
// time and fall back to the clock, among them a number of 19 digits.
INSTANTIATE_TEST_SUITE_P(Epochs, GorlixBuildStamp,
                         ::testing::Values(ClockCase{"0", 0}, ClockCase{"65534", 65534},
                                           ClockCase{"65535", 0}, ClockCase{"65536", 1},
                                           ClockCase{"1781654400", 1781654400 % 65535},
                                           ClockCase{"12a", -1}, ClockCase{"-5", -1},
                                           ClockCase{"", -1}, ClockCase{"1234567890123456789", -1},
                                           ClockCase{nullptr, -1}),
                         [](const auto& info) {
                             const char* epoch = info.param.epoch;
                             return epoch ? "epoch_" + SpelledName(epoch) : std::string("no_epoch");
                         });

// The sample project of a master and a slave translated in one second:
// both parameter tables carry that second's stamp, right after the name.
TEST(GorlixBuildStamp, EveryDeviceOfARunSharesThePinnedStamp) {
    const char* stage = std::getenv("TOVALIK_STAGE");
    const char* source = std::getenv("TOVALIK_SOURCE");
    // Checked before use, as building a std::string from a null pointer is undefined.
    ASSERT_TRUE(stage && source);
    gorlixtest::TTempDir out;
    // 65537 modulo 65535 is 2, which gives the bytes 0 and 2 expected below.
    TFixedClock clock("65537");
    std::istringstream none;
    TResult run =
        Translate(std::string(stage) + "/TOVALIK/LIBRARY/library.20.xml",
                  std::string(source) + "/data/samples/two-devices.xml", out.Path() + "x", none);
    ASSERT_TRUE(run.Ok()) << run.Error;
    // The stamp lies at 69, behind 23 bytes of counts and offsets and the 46 bytes of the name.
    // The expected text is built with an explicit length because its first byte is zero.
    for (const char* table : {"xp0.bin", "xp1.bin"})
        EXPECT_EQ(gorlixtest::ReadText(out.Path() + table).substr(69, 2), std::string("\0\2", 2))
            << table;
}

}  // namespace
