// What a chart draws of a long series: columns of equal time keeping their
// first, lowest, highest and last point, checked against the points
// themselves and against columns built afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <vector>

#include "simulator/simu/thinnedline.h"

using simu::TChartPoint;
using simu::TThinColumn;
using simu::TThinnedLine;

namespace {

// A random walk at x = step, 2 step, ...
std::deque<TChartPoint> Walk(size_t count, double step, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> move(0.0, 1.0);
    std::deque<TChartPoint> points;
    double y = 0;
    for (size_t i = 1; i <= count; ++i) {
        y += move(random);
        points.push_back({double(i) * step, y});
    }
    return points;
}

bool Same(const TChartPoint& a, const TChartPoint& b) { return a.X == b.X && a.Y == b.Y; }

// The columns of line equal those of a line built at once over points.
void ExpectFresh(const TThinnedLine& line, double origin, const std::deque<TChartPoint>& points) {
    TThinnedLine fresh;
    fresh.Restart(origin, line.Width(), points);
    ASSERT_EQ(line.Columns().size(), fresh.Columns().size());
    for (size_t c = 0; c < fresh.Columns().size(); ++c) {
        const TThinColumn& got = line.Columns()[c];
        const TThinColumn& want = fresh.Columns()[c];
        SCOPED_TRACE(c);
        EXPECT_EQ(got.Index, want.Index);
        EXPECT_EQ(got.Count, want.Count);
        EXPECT_TRUE(Same(got.First, want.First));
        EXPECT_TRUE(Same(got.Last, want.Last));
        EXPECT_EQ(got.Low.Y, want.Low.Y);
        EXPECT_EQ(got.High.Y, want.High.Y);
        EXPECT_EQ(got.MinX, want.MinX);
        EXPECT_EQ(got.MaxX, want.MaxX);
    }
}

TEST(ThinnedLine, EveryColumnDrawsItsFirstLowestHighestAndLastPoint) {
    // Ten points a column.
    std::deque<TChartPoint> points = Walk(10000, 0.1, 1);
    TThinnedLine line;
    line.Restart(0.05, 1.0, {});
    for (const TChartPoint& point : points) line.Append(point);
    std::vector<TChartPoint> drawn;
    line.Drawn(&drawn);
    ASSERT_EQ(line.Columns().size(), 1000u);
    EXPECT_LE(drawn.size(), 4 * line.Columns().size());
    auto has = [&](const TChartPoint& point) {
        return std::any_of(drawn.begin(), drawn.end(),
                           [&](const TChartPoint& d) { return Same(d, point); });
    };
    for (size_t first = 0; first < points.size();) {
        size_t end = first;
        double column = std::floor((points[first].X - 0.05) / 1.0);
        while (end < points.size() && std::floor((points[end].X - 0.05) / 1.0) == column) ++end;
        auto [low, high] = std::minmax_element(
            points.begin() + long(first), points.begin() + long(end),
            [](const TChartPoint& a, const TChartPoint& b) { return a.Y < b.Y; });
        for (const TChartPoint& kept : {points[first], *low, *high, points[end - 1]})
            ASSERT_TRUE(has(kept)) << "column from x = " << points[first].X;
        first = end;
    }
    // In the order of time.
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end(),
                               [](const TChartPoint& a, const TChartPoint& b) { return a.X < b.X; }));
}

TEST(ThinnedLine, FewPointsAreDrawnAsTheyAre) {
    std::deque<TChartPoint> points = Walk(21, 0.5, 2);
    TThinnedLine line;
    line.Restart(0.0, 10.0 / 700, points);
    std::vector<TChartPoint> drawn;
    line.Drawn(&drawn);
    ASSERT_EQ(drawn.size(), points.size());
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_TRUE(Same(drawn[i], points[i])) << i;
}

TEST(ThinnedLine, JoinedColumnsAreThoseOfTheWiderWidth) {
    std::deque<TChartPoint> points = Walk(5000, 0.37, 3);
    TThinnedLine line;
    line.Restart(-3.0, 0.5, {});
    for (const TChartPoint& point : points) {
        line.Append(point);
        line.Limit(100);
        ASSERT_LE(line.Columns().size(), 100u);
    }
    EXPECT_GT(line.Columns().size(), 50u) << "joined no further than needed";
    EXPECT_EQ(std::exp2(std::round(std::log2(line.Width() / 0.5))), line.Width() / 0.5);
    ExpectFresh(line, -3.0, points);
}

TEST(ThinnedLine, DroppingThePointsInFrontLeavesTheColumnsOfTheRest) {
    std::deque<TChartPoint> points = Walk(600, 0.25, 4);
    TThinnedLine line;
    line.Restart(0.0, 2.0, points);
    while (points.size() > 1) {
        TChartPoint oldest = points.front();
        points.pop_front();
        line.DropFirst(oldest, points);
        ExpectFresh(line, 0.0, points);
        if (HasFatalFailure()) return;
    }
}

TEST(ThinnedLine, AMillionPointsDrawNoMoreThanTheColumnsAllow) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> value(-100.0, 100.0);
    TThinnedLine line;
    line.Restart(0.0, 604800.0 / 800, {});
    double low = 1e9, high = -1e9;
    for (int i = 1; i <= 1000000; ++i) {
        double y = value(random);
        low = std::min(low, y);
        high = std::max(high, y);
        line.Append({i * 10.0, y});
        line.Limit(1600);
    }
    std::vector<TChartPoint> drawn;
    line.Drawn(&drawn);
    EXPECT_LE(line.Columns().size(), 1600u);
    EXPECT_LE(drawn.size(), 4 * 1600u);
    double seenLow = 1e9, seenHigh = -1e9;
    for (const TChartPoint& point : drawn) {
        seenLow = std::min(seenLow, point.Y);
        seenHigh = std::max(seenHigh, point.Y);
    }
    EXPECT_EQ(seenLow, low);
    EXPECT_EQ(seenHigh, high);
    EXPECT_EQ(drawn.back().X, 1e7);
}

TEST(ThinnedLine, WidthThatIsNoNumberKeepsOneColumn) {
    for (double width : {0.0, -1.0, std::nan(""), double(INFINITY)}) {
        TThinnedLine line;
        line.Restart(0.0, width, Walk(50, 1.0, 6));
        EXPECT_EQ(line.Columns().size(), 1u) << width;
        EXPECT_EQ(line.Columns()[0].Count, 50);
    }
}

}  // namespace
