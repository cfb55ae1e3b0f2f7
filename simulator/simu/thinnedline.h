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

// A column of the fine columns, which also knows where its points are in
// the series.
struct TFineColumn : TThinColumn {
    // The series' number of its first point, counted from the restart: a
    // dropped point keeps its number.
    int64_t Begin = 0;
};

// The series gathered into columns of a width far finer than any chart's
// pixel, joined as the series grows so that no more than a fixed number are
// kept: a chart given a new width joins these columns rather than going
// through every point again, and looks at the points themselves only in the
// fine columns a pixel column's border cuts.
class TFineColumns {
  public:
    // Columns of width starting at origin over points, never more than
    // limit (at least 2): past it neighbours are joined and the width
    // doubles. A width that is not a positive finite number keeps every point
    // in one column.
    void Restart(double origin, double width, size_t limit,
                 const std::deque<TChartPoint>& points);
    // points.back() has just been appended to the series; as for the drawn
    // columns, a point before the last column goes into it.
    void Append(const std::deque<TChartPoint>& points);
    // The series' first point, removed, has just left it.
    void DropFirst(TChartPoint removed, const std::deque<TChartPoint>& points);

    const std::deque<TFineColumn>& Columns() const { return FColumns; }
    double Origin() const { return FOrigin; }
    double Width() const { return FWidth; }
    // The place in the series of the point numbered number.
    size_t At(int64_t number) const { return size_t(number - FDropped); }

  private:
    int64_t IndexOf(double x) const;

    double FOrigin = 0;
    double FWidth = 0;
    size_t FLimit = 2;
    std::deque<TFineColumn> FColumns;
    // Points dropped since the restart, and the number the next one gets.
    int64_t FDropped = 0;
    int64_t FNext = 0;
};

class TThinnedLine {
  public:
    // Columns of width starting at origin, over points (those of the series).
    // A width that is not a positive finite number keeps every point in one
    // column.
    void Restart(double origin, double width, const std::deque<TChartPoint>& points);
    // The columns Restart at fine's origin and width, then Limit(limit),
    // would make of points (which fine holds), joined from fine's columns:
    // costs what fine holds and the points of the fine columns a border of
    // the new columns cuts, not every point.
    void Rejoin(double width, size_t limit, const TFineColumns& fine,
                const std::deque<TChartPoint>& points);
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
    // Every x below it lies in a column before index.
    double BelowColumn(int64_t index) const;
    // The points of a column made elsewhere (a fine column or a run of
    // one), all in the last column, which is index when a new one is opened.
    void TakeFine(int64_t index, const TThinColumn& fine);

    double FOrigin = 0;
    double FWidth = 0;
    std::deque<TThinColumn> FColumns;
    uint64_t FVersion = 0;
};

}  // namespace simu
