// What a chart draws of a series that may hold millions of points: the points
// gathered into columns of equal time, each keeping its first, lowest,
// highest and last point. A column as wide as a pixel column draws the same
// picture as all its points, so a line costs what the chart is wide, not
// what the run was long. Adding a point costs the same at any length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace simu {

struct TChartPoint {
    double X = 0;
    double Y = 0;
};

struct TThinColumn {
    // The column's place: it covers [origin + Index * width, + width).
    int64_t Index = 0;
    // How many of the series' points it holds; they follow each other.
    int64_t Count = 0;
    TChartPoint First, Last, Low, High;
    double MinX = 0, MaxX = 0;
};

class TThinnedLine {
  public:
    // Columns of width starting at origin, over points (those of the series).
    // A width that is not a positive finite number keeps every point in one
    // column.
    void Restart(double origin, double width, const std::deque<TChartPoint>& points);
    // point has just been appended to the series. A point before the last
    // column goes into it, so every column holds a run of the series.
    void Append(TChartPoint point);
    // The series' first point, removed, has just left it; points is what is
    // left.
    void DropFirst(TChartPoint removed, const std::deque<TChartPoint>& points);
    // With more than limit columns, neighbours are joined and the width
    // doubles until no more than limit are left.
    void Limit(size_t limit);

    const std::deque<TThinColumn>& Columns() const { return FColumns; }
    double Width() const { return FWidth; }
    // Goes up with every change of the columns.
    uint64_t Version() const { return FVersion; }
    // The points to draw, in the series' order: each column's first, lowest,
    // highest and last, without repeating one.
    void Drawn(std::vector<TChartPoint>* out) const;

  private:
    int64_t IndexOf(double x) const;
    static void Open(TThinColumn* column, int64_t index, TChartPoint point);
    static void Take(TThinColumn* column, TChartPoint point);

    double FOrigin = 0;
    double FWidth = 0;
    std::deque<TThinColumn> FColumns;
    uint64_t FVersion = 0;
};

}  // namespace simu
