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
#include "tests/support/testname.h"

using simu::TChartPoint;
using simu::TFineColumns;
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

// A new width joined from the fine columns, checked against columns made
// from the points alone: each point goes into the column of the largest x
// so far, the width doubling from the one asked for until no more than the
// limit are left, and each column holds its first, earliest lowest,
// earliest highest and last point.
struct TRejoinCase {
    const char* Name;
    // Points at x = step, 2 step, ..., each x repeated as often as given
    // (a scrolling chart repeats it), a value that drops back by 3 step at
    // every period-th point when period is not 0.
    size_t Count;
    double Step;
    int Repeat;
    int BackEvery;
    // The time axis, split into fine columns, at most twice fine of them
    // kept.
    double Span;
    int Fine;
    // The oldest points dropped before the first new width.
    size_t Dropped;
    // The plot widths in pixels, one after another; after each, more points
    // come.
    std::vector<int> Widths;
    size_t AppendedAfterEach;
};

std::ostream& operator<<(std::ostream& out, const TRejoinCase& row) { return out << row.Name; }

class RejoinTest : public testing::TestWithParam<TRejoinCase> {
  protected:
    // Point i of the case's series: a random walk with plateaus, so that
    // lows and highs repeat.
    TChartPoint PointAt(size_t i) {
        const TRejoinCase& row = GetParam();
        if (Random() % 4 == 0) Y += double(int(Random() % 7) - 3);
        double x = double(i / size_t(row.Repeat) + 1) * row.Step;
        if (row.BackEvery > 0 && i % size_t(row.BackEvery) == size_t(row.BackEvery) - 1)
            x -= 3 * row.Step;
        return {x, Y};
    }

    std::mt19937 Random{7};
    double Y = 0;
};

std::vector<TThinColumn> Reference(const std::deque<TChartPoint>& points, double width,
                                   size_t limit, double* chosen) {
    for (int doublings = 0;; ++doublings) {
        double w = std::ldexp(width, doublings);
        std::vector<TThinColumn> columns;
        double reach = -INFINITY;
        for (const TChartPoint& point : points) {
            reach = std::max(reach, point.X);
            int64_t index = int64_t(std::floor(reach / w));
            if (columns.empty() || columns.back().Index != index) {
                TThinColumn& column = columns.emplace_back();
                column.Index = index;
                column.First = column.Low = column.High = point;
                column.MinX = column.MaxX = point.X;
            }
            TThinColumn& column = columns.back();
            ++column.Count;
            column.Last = point;
            if (point.Y < column.Low.Y) column.Low = point;
            if (point.Y > column.High.Y) column.High = point;
            column.MinX = std::min(column.MinX, point.X);
            column.MaxX = std::max(column.MaxX, point.X);
        }
        if (columns.size() <= limit) {
            *chosen = w;
            return columns;
        }
    }
}

void ExpectReference(const TThinnedLine& line, const std::deque<TChartPoint>& points,
                     double width, size_t limit) {
    double chosen = 0;
    std::vector<TThinColumn> want = Reference(points, width, limit, &chosen);
    EXPECT_EQ(line.Width(), chosen);
    ASSERT_EQ(line.Columns().size(), want.size());
    for (size_t c = 0; c < want.size(); ++c) {
        const TThinColumn& got = line.Columns()[c];
        SCOPED_TRACE(c);
        ASSERT_EQ(got.Index, want[c].Index);
        ASSERT_EQ(got.Count, want[c].Count);
        ASSERT_TRUE(Same(got.First, want[c].First));
        ASSERT_TRUE(Same(got.Last, want[c].Last));
        ASSERT_TRUE(Same(got.Low, want[c].Low));
        ASSERT_TRUE(Same(got.High, want[c].High));
        ASSERT_EQ(got.MinX, want[c].MinX);
        ASSERT_EQ(got.MaxX, want[c].MaxX);
    }
}

TEST_P(RejoinTest, EveryWidthJoinedFromFineColumnsDrawsWhatItsPointsMake) {
    const TRejoinCase& row = GetParam();
    const double fineWidth = row.Span / row.Fine;
    const size_t fineLimit = 2 * size_t(row.Fine);
    std::deque<TChartPoint> points;
    TFineColumns fine;
    fine.Restart(0.0, fineWidth, fineLimit, points);
    TThinnedLine line;
    int columns = row.Widths.front();
    line.Restart(0.0, row.Span / columns, points);
    size_t next = 0;
    auto append = [&](size_t count) {
        for (size_t i = 0; i < count; ++i) {
            points.push_back(PointAt(next++));
            fine.Append(points);
            line.Append(points.back());
            line.Limit(2 * size_t(columns));
            ASSERT_LE(fine.Columns().size(), fineLimit);
        }
    };
    append(row.Count);
    for (size_t i = 0; i < row.Dropped && !points.empty(); ++i) {
        TChartPoint oldest = points.front();
        points.pop_front();
        line.DropFirst(oldest, points);
        fine.DropFirst(oldest, points);
    }
    for (int width : row.Widths) {
        SCOPED_TRACE(testing::Message() << width << " pixels, " << points.size() << " points");
        columns = width;
        line.Rejoin(row.Span / columns, 2 * size_t(columns), fine, points);
        ExpectReference(line, points, row.Span / columns, 2 * size_t(columns));
        if (HasFatalFailure()) return;
        append(row.AppendedAfterEach);
        if (HasFatalFailure()) return;
        ExpectReference(line, points, row.Span / columns, 2 * size_t(columns));
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RejoinTest,
    testing::Values(
        // A day of 10 s cycles on the axis of a day, a few fine columns to a
        // pixel.
        TRejoinCase{"day", 8641, 10.0, 1, 0, 86400.0, 4096, 0, {1000, 700, 1333, 64, 997}, 0},
        // Many points to a fine column, so that most fine columns are joined
        // whole and borders cut the rest.
        TRejoinCase{"dense", 40000, 1.0, 1, 0, 40000.0, 256, 0, {1000, 37, 255, 256, 3}, 50},
        TRejoinCase{"one_pixel", 5000, 1.0, 1, 0, 5000.0, 64, 0, {1}, 10},
        TRejoinCase{"few_points", 5, 3.0, 1, 0, 60.0, 64, 0, {1000, 2, 700}, 1},
        TRejoinCase{"no_points", 0, 1.0, 1, 0, 60.0, 64, 0, {500, 20}, 0},
        // Every x twice, as a scrolling chart makes them, past the axis.
        TRejoinCase{"equal_times", 6000, 0.5, 2, 0, 600.0, 64, 0, {100, 37, 250}, 300},
        // The run grows far past the axis: the fine columns join many
        // times and the new width joins as far.
        TRejoinCase{"range_grows", 60000, 1.0, 1, 0, 600.0, 32, 0, {50, 7, 400, 1000}, 20000},
        // Plots wider than there are fine columns: borders cut each.
        TRejoinCase{"finer_than_fine", 20000, 1.0, 1, 0, 20000.0, 16, 0, {500, 1000, 33}, 100},
        // A repeated x after points going back in time.
        TRejoinCase{"back_in_time", 9000, 1.0, 2, 11, 4500.0, 64, 0, {300, 1000, 17}, 0},
        // Scrolled: the oldest points left before the new width.
        TRejoinCase{"dropped_in_front", 20000, 1.0, 1, 0, 20000.0, 128, 4321, {640, 99, 1500}, 500}),
    [](const testing::TestParamInfo<TRejoinCase>& info) { return TestName(info.param.Name); });

// Fine columns that do not hold the series' points, behind it by the
// points that came since or holding none, are no help: the new width is
// made from the points.
TEST(ThinnedLine, RejoinFromFineColumnsThatLagBehindGoesThroughThePoints) {
    const struct {
        const char* Name;
        size_t Held;  // the first points, which the fine columns hold
        size_t Count;
    } rows[] = {{"lagging", 100, 150}, {"empty", 0, 50}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        std::deque<TChartPoint> points = Walk(row.Held, 1.0, 3);
        TFineColumns fine;
        fine.Restart(0.0, 160.0 / 64, 128, points);
        points = Walk(row.Count, 1.0, 3);
        TThinnedLine line;
        line.Rejoin(4.0, 80, fine, points);
        ExpectReference(line, points, 4.0, 80);
    }
}

// The new width is joined in advance only when its columns a doubling short
// of the fine width are more than the limit: here exactly as many. 64 fine
// columns over 64 s, joined once to 2 s by points at 2k + 0.999 and
// 2k + 1.001; a 48 pixel plot takes 96 columns of 4/3 s, a pair in each.
TEST(ThinnedLine, RejoinToExactlyTheLimitKeepsTheWidthAskedFor) {
    std::deque<TChartPoint> points;
    TFineColumns fine;
    fine.Restart(0.0, 64.0 / 64, 2 * 64, points);
    for (int k = 0; k < 96; ++k)
        for (double x : {2 * k + 0.999, 2 * k + 1.001}) {
            points.push_back({x, double(k % 5)});
            fine.Append(points);
        }
    ASSERT_EQ(fine.Width(), 2.0);
    TThinnedLine line;
    line.Rejoin(64.0 / 48, 2 * 48, fine, points);
    EXPECT_EQ(line.Columns().size(), 96u);
    ExpectReference(line, points, 64.0 / 48, 2 * 48);
}

}  // namespace
