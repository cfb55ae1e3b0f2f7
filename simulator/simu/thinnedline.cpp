#include "simulator/simu/thinnedline.h"

#include <algorithm>
#include <cmath>

namespace simu {

namespace {

// Far beyond any chart, and exact in a double.
constexpr double kIndexLimit = 9.0e15;

int64_t ColumnOf(double origin, double width, double x) {
    if (width <= 0.0) return 0;
    double index = std::floor((x - origin) / width);
    if (!(index > -kIndexLimit)) return int64_t(-kIndexLimit);
    if (!(index < kIndexLimit)) return int64_t(kIndexLimit);
    return int64_t(index);
}

// Column k of a width is column k / 2, rounded down, of twice the width: x /
// (2 w) is (x / w) / 2 to the last bit, so joining neighbours makes what the
// doubled width makes afresh.
int64_t Halved(int64_t index) { return index >= 0 ? index / 2 : (index - 1) / 2; }

void Open(TThinColumn* column, int64_t index, TChartPoint point) {
    column->Index = index;
    column->Count = 1;
    column->First = column->Last = column->Low = column->High = point;
    column->MinX = column->MaxX = point.X;
}

void Take(TThinColumn* column, TChartPoint point) {
    ++column->Count;
    column->Last = point;
    if (point.Y < column->Low.Y) column->Low = point;
    if (point.Y > column->High.Y) column->High = point;
    if (point.X < column->MinX) column->MinX = point.X;
    if (point.X > column->MaxX) column->MaxX = point.X;
}

// The column of points[from, to), its index left 0.
TThinColumn Summary(const std::deque<TChartPoint>& points, size_t from, size_t to) {
    TThinColumn column;
    Open(&column, 0, points[from]);
    for (size_t i = from + 1; i < to; ++i) Take(&column, points[i]);
    return column;
}

// column's points follow those of into.
void Join(TThinColumn* into, const TThinColumn& column) {
    into->Count += column.Count;
    into->Last = column.Last;
    if (column.Low.Y < into->Low.Y) into->Low = column.Low;
    if (column.High.Y > into->High.Y) into->High = column.High;
    if (column.MinX < into->MinX) into->MinX = column.MinX;
    if (column.MaxX > into->MaxX) into->MaxX = column.MaxX;
}

// The columns of twice the width: column k goes into k / 2, the origin
// stays. A joined fine column keeps where its first part begins.
template <typename TColumn>
void JoinNeighbours(std::deque<TColumn>* columns) {
    std::deque<TColumn> joined;
    for (const TColumn& column : *columns) {
        int64_t index = Halved(column.Index);
        if (joined.empty() || joined.back().Index != index) {
            joined.push_back(column);
            joined.back().Index = index;
        } else {
            Join(&joined.back(), column);
        }
    }
    columns->swap(joined);
}

// removed, the first point of the front column, has just left the series;
// the column's other points start at points[at].
template <typename TColumn>
void DropFront(std::deque<TColumn>* columns, TChartPoint removed,
               const std::deque<TChartPoint>& points, size_t at) {
    TColumn& column = columns->front();
    if (--column.Count <= 0 || at >= points.size()) {
        columns->pop_front();
        return;
    }
    column.First = points[at];
    bool extreme = removed.Y <= column.Low.Y || removed.Y >= column.High.Y ||
                   removed.X <= column.MinX || removed.X >= column.MaxX;
    if (!extreme) return;
    // Only the column the point left is looked at again.
    int64_t count = column.Count;
    Open(&column, column.Index, points[at]);
    for (int64_t i = 1; i < count && at + size_t(i) < points.size(); ++i)
        Take(&column, points[at + size_t(i)]);
    column.Count = count;
}

}  // namespace

void TFineColumns::Restart(double origin, double width, size_t limit,
                           const std::deque<TChartPoint>& points) {
    FOrigin = std::isfinite(origin) ? origin : 0.0;
    FWidth = width > 0.0 && std::isfinite(width) ? width : 0.0;
    FLimit = std::max<size_t>(limit, 2);
    FColumns.clear();
    FDropped = 0;
    FNext = 0;
    for (size_t i = 0; i < points.size(); ++i) Append(points);
}

int64_t TFineColumns::IndexOf(double x) const { return ColumnOf(FOrigin, FWidth, x); }

void TFineColumns::Append(const std::deque<TChartPoint>& points) {
    int64_t number = FNext++;
    const TChartPoint& point = points[At(number)];
    int64_t index = IndexOf(point.X);
    if (FColumns.empty() || index > FColumns.back().Index) {
        TFineColumn& column = FColumns.emplace_back();
        Open(&column, index, point);
        column.Begin = number;
    } else {
        Take(&FColumns.back(), point);
    }
    while (FColumns.size() > FLimit) {
        JoinNeighbours(&FColumns);
        FWidth *= 2.0;
    }
}

void TFineColumns::DropFirst(TChartPoint removed, const std::deque<TChartPoint>& points) {
    if (FColumns.empty()) return;
    ++FDropped;
    ++FColumns.front().Begin;
    DropFront(&FColumns, removed, points, At(FColumns.front().Begin));
}

void TThinnedLine::Restart(double origin, double width, const std::deque<TChartPoint>& points) {
    FOrigin = std::isfinite(origin) ? origin : 0.0;
    FWidth = width > 0.0 && std::isfinite(width) ? width : 0.0;
    FColumns.clear();
    for (const TChartPoint& point : points) Append(point);
    ++FVersion;
}

int64_t TThinnedLine::IndexOf(double x) const { return ColumnOf(FOrigin, FWidth, x); }

double TThinnedLine::BelowColumn(int64_t index) const {
    if (FWidth <= 0.0) return INFINITY;
    if (!(double(index) < kIndexLimit)) return -INFINITY;
    // Far more than the rounding of IndexOf can move a border.
    double border = FOrigin + double(index) * FWidth;
    return border - 1e-9 * (std::fabs(FOrigin) + std::fabs(double(index) * FWidth)) -
           1e-9 * FWidth;
}

void TThinnedLine::Rejoin(double width, size_t limit, const TFineColumns& fine,
                          const std::deque<TChartPoint>& points) {
    const std::deque<TFineColumn>& fines = fine.Columns();
    if (fines.empty() || fine.At(fines.front().Begin) != 0 ||
        fine.At(fines.back().Begin + fines.back().Count) != points.size()) {
        // Fine columns that do not hold these points are no help.
        Restart(fine.Origin(), width, points);
        Limit(limit);
        return;
    }
    FOrigin = fine.Origin();
    FWidth = width > 0.0 && std::isfinite(width) ? width : 0.0;
    FColumns.clear();
    ++FVersion;
    if (FWidth > 0.0 && limit > 0 && fine.Width() > FWidth) {
        // Columns narrower than the fine ones would be cut by borders in
        // every fine column. Start joined as far as Limit would surely join:
        // the last point of each fine column lies in a column of the width
        // joined once less than that, so when even those columns are more
        // than limit, Limit would have gone further.
        int doublings = 0;
        while (std::ldexp(FWidth, doublings) < fine.Width()) ++doublings;
        double below = std::ldexp(FWidth, doublings - 1);
        double reach = -INFINITY;
        size_t count = 0;
        int64_t last = 0;
        for (const TFineColumn& column : fines) {
            reach = std::max(reach, column.MaxX);
            int64_t index = ColumnOf(FOrigin, below, reach);
            if (count == 0 || index != last) ++count;
            last = index;
        }
        if (count > limit) FWidth = std::ldexp(FWidth, doublings);
    }
    // A point goes into the column of the largest x so far, as Append puts
    // a point that goes back in time into the last column. The column is
    // worked out again only when the largest x comes near its next border.
    double reach = -INFINITY;
    int64_t index = 0;
    double next = -INFINITY;
    auto follow = [&](double x) {
        reach = std::max(reach, x);
        if (reach >= next) {
            index = IndexOf(reach);
            next = BelowColumn(index + 1);
        }
    };
    for (const TFineColumn& column : fines) {
        follow(column.First.X);
        if (std::max(reach, column.MaxX) < next) {
            TakeFine(index, column);
            reach = std::max(reach, column.MaxX);
            continue;
        }
        // A border of the new width may cut this fine column: its points go
        // in runs, each as far as the next border.
        size_t at = fine.At(column.Begin);
        size_t end = at + size_t(column.Count);
        for (size_t from = at; from < end;) {
            if (from > at) follow(points[from].X);
            size_t to = from + 1;
            for (; to < end; ++to) {
                double further = std::max(reach, points[to].X);
                if (further >= next) break;
                reach = further;
            }
            TakeFine(index, Summary(points, from, to));
            from = to;
        }
    }
    Limit(limit);
}

void TThinnedLine::TakeFine(int64_t index, const TThinColumn& fine) {
    if (FColumns.empty() || index > FColumns.back().Index) {
        FColumns.push_back(fine);
        FColumns.back().Index = index;
    } else {
        Join(&FColumns.back(), fine);
    }
}

void TThinnedLine::Append(TChartPoint point) {
    int64_t index = IndexOf(point.X);
    if (!FColumns.empty() && index <= FColumns.back().Index)
        Take(&FColumns.back(), point);
    else
        Open(&FColumns.emplace_back(), index, point);
    ++FVersion;
}

void TThinnedLine::DropFirst(TChartPoint removed, const std::deque<TChartPoint>& points) {
    if (FColumns.empty()) return;
    ++FVersion;
    DropFront(&FColumns, removed, points, 0);
}

void TThinnedLine::Limit(size_t limit) {
    if (limit == 0 || FWidth <= 0.0) return;
    while (FColumns.size() > limit) {
        JoinNeighbours(&FColumns);
        FWidth *= 2.0;
        ++FVersion;
    }
}

void TThinnedLine::Drawn(std::vector<TChartPoint>* out) const {
    out->clear();
    auto add = [out](const TChartPoint& point) {
        if (out->empty() || out->back().X != point.X || out->back().Y != point.Y)
            out->push_back(point);
    };
    for (const TThinColumn& column : FColumns) {
        add(column.First);
        if (column.Count > 1) {
            // Low and high in the order they came, as far as their times tell.
            bool lowFirst = column.Low.X <= column.High.X;
            add(lowFirst ? column.Low : column.High);
            add(lowFirst ? column.High : column.Low);
            add(column.Last);
        }
    }
}

}  // namespace simu
