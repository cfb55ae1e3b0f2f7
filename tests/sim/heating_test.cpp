// The heating sample through the real engine for a simulated day at 10 s
// cycles: the measured room temperature follows the time program's day and
// night setpoints, and the controller regulates a step of the outside air
// away.
#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sim/simprocess.h"
#include "tests/support/runprogram.h"

namespace {

std::string HeatingExport() { return (SourceDir() / "data/samples/heating.xml").string(); }

// A watched value: its parameter and its block, found by its name in the
// export's watch list.
struct TWatched {
    long Par = 0;
    long Block = 0;
};

TWatched Watched(const std::string& exportText, const std::string& name) {
    std::smatch match;
    const std::regex entry("<N>" + name + "</N>\\s*<P>(\\d+)</P>\\s*<B>(\\d+)</B>");
    if (!std::regex_search(exportText, match, entry)) {
        ADD_FAILURE() << "no watched " << name;
        return {};
    }
    return {std::stol(match[1]), std::stol(match[2])};
}

constexpr int kCyclesPerHour = 360;

// One simulated moment: the watched values after a cycle.
struct TSample {
    double Setpoint, Measured, Valve;
};

class HeatingLoopTest : public testing::Test {
  protected:
    void SetUp() override {
        const std::string text = ReadWholeFile(HeatingExport());
        FSetpoint = Watched(text, "Setpoint");
        FMeasured = Watched(text, "Measured value");
        FValve = Watched(text, "Valve");
        FOutside = Watched(text, "Outside air");
        ASSERT_TRUE(FEngine.Started());
        Exchange(SetRequest("CYCLE", "10"), "<<SUC;\n");
        Exchange(SetRequest("SIMUTIME", "0000"), "<<SUC;\n");
    }
    void Exchange(const std::string& request, const std::string& reply) {
        ASSERT_TRUE(FEngine.Send(request));
        ASSERT_EQ(FEngine.ReadReply(), reply) << request;
    }
    // Runs the cycles up to the hour given, recording each. The requests go
    // out in batches, as many as the pipes hold, so the day runs quickly.
    void RunUntil(double hour) {
        const size_t end = size_t(std::lround(hour * kCyclesPerHour));
        while (Samples.size() < end) {
            const size_t batch = std::min<size_t>(64, end - Samples.size());
            std::string requests;
            for (size_t i = 0; i < batch; ++i) requests += CycleRequest();
            ASSERT_TRUE(FEngine.Send(requests));
            for (size_t i = 0; i < batch; ++i) {
                const std::string document = FEngine.ReadReply();
                ASSERT_EQ(document.rfind("<<SUC;", 0), 0u) << document;
                Samples.push_back({std::stod(ValueIn(document, FSetpoint.Par)),
                                   std::stod(ValueIn(document, FMeasured.Par)),
                                   std::stod(ValueIn(document, FValve.Par))});
            }
        }
    }
    void SetOutside(const std::string& value) {
        Exchange(SetParRequest(FOutside.Block, FOutside.Par, value), "<<SUC;\n");
    }
    // The samples from one hour up to another.
    std::vector<TSample> Between(double from, double to) const {
        return {Samples.begin() + std::lround(from * kCyclesPerHour),
                Samples.begin() + std::lround(to * kCyclesPerHour)};
    }
    static double Largest(const std::vector<TSample>& samples, double TSample::*value,
                          double target) {
        double largest = 0;
        for (const TSample& sample : samples)
            largest = std::max(largest, std::abs(sample.*value - target));
        return largest;
    }
    static double Mean(const std::vector<TSample>& samples, double TSample::*value) {
        double sum = 0;
        for (const TSample& sample : samples) sum += sample.*value;
        return sum / double(samples.size());
    }

    TSimProcess FEngine{{HeatingExport()}};
    TWatched FSetpoint, FMeasured, FValve, FOutside;
    std::vector<TSample> Samples;
};

TEST_F(HeatingLoopTest, FollowsTheDayAndNightSetpointsAndRegulatesTheOutsideAirAway) {
    // Night until 06:00, the morning ramp to 21 until 06:30, day until
    // 22:00, the evening ramp to 17 until 22:30.
    RunUntil(14);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Largest(Between(5, 6), &TSample::Setpoint, 17), 0);
    EXPECT_EQ(Largest(Between(7, 14), &TSample::Setpoint, 21), 0);
    EXPECT_LT(Largest(Between(5, 6), &TSample::Measured, 17), 0.5) << "night before the day";
    // Settled on the day setpoint long before the day ends, and staying.
    EXPECT_LT(Largest(Between(9, 14), &TSample::Measured, 21), 0.5);
    const double valveBefore = Mean(Between(12, 14), &TSample::Valve);

    // A cold spell: 10 degrees colder outside at 14:00.
    SetOutside("-10");
    RunUntil(24);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(Largest(Between(14, 16), &TSample::Measured, 21), 0.2)
        << "the step does not reach the room";
    EXPECT_LT(Largest(Between(18, 22), &TSample::Measured, 21), 0.5) << "not regulated away";
    EXPECT_GT(Mean(Between(18, 22), &TSample::Valve), valveBefore + 20)
        << "the valve does not open further against the cold";
    // Down to the night setpoint after the evening ramp.
    EXPECT_EQ(Largest(Between(22.5, 24), &TSample::Setpoint, 17), 0);
    EXPECT_LT(Largest(Between(23.5, 24), &TSample::Measured, 17), 0.5) << "night after the day";
}

}  // namespace
