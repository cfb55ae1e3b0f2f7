#include "simulator/simu/thinnedline.h"

#include <cmath>

namespace simu {

namespace {

// Far beyond any chart, and exact in a double.
constexpr double kIndexLimit = 9.0e15;

}  // namespace

void TThinnedLine::Restart(double origin, double width, const std::deque<TChartPoint>& points) {
    FOrigin = std::isfinite(origin) ? origin : 0.0;
    FWidth = width > 0.0 && std::isfinite(width) ? width : 0.0;
    FColumns.clear();
    for (const TChartPoint& point : points) Append(point);
    ++FVersion;
}

int64_t TThinnedLine::IndexOf(double x) const {
    if (FWidth <= 0.0) return 0;
    double index = std::floor((x - FOrigin) / FWidth);
    if (!(index > -kIndexLimit)) return int64_t(-kIndexLimit);
    if (!(index < kIndexLimit)) return int64_t(kIndexLimit);
    return int64_t(index);
}

void TThinnedLine::Open(TThinColumn* column, int64_t index, TChartPoint point) {
    column->Index = index;
    column->Count = 1;
    column->First = column->Last = column->Low = column->High = point;
    column->MinX = column->MaxX = point.X;
}

void TThinnedLine::Take(TThinColumn* column, TChartPoint point) {
    ++column->Count;
    column->Last = point;
    if (point.Y < column->Low.Y) column->Low = point;
    if (point.Y > column->High.Y) column->High = point;
    if (point.X < column->MinX) column->MinX = point.X;
    if (point.X > column->MaxX) column->MaxX = point.X;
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
    TThinColumn& column = FColumns.front();
    ++FVersion;
    if (--column.Count <= 0 || points.empty()) {
        FColumns.pop_front();
        return;
    }
    column.First = points.front();
    bool extreme = removed.Y <= column.Low.Y || removed.Y >= column.High.Y ||
                   removed.X <= column.MinX || removed.X >= column.MaxX;
    if (!extreme) return;
    // Only the column the point left is looked at again.
    int64_t count = column.Count;
    Open(&column, column.Index, points.front());
    for (int64_t i = 1; i < count && size_t(i) < points.size(); ++i) Take(&column, points[size_t(i)]);
    column.Count = count;
}

void TThinnedLine::Limit(size_t limit) {
    if (limit == 0 || FWidth <= 0.0) return;
    while (FColumns.size() > limit) {
        // Column k goes into k / 2 of the doubled width; the origin stays.
        std::deque<TThinColumn> joined;
        for (const TThinColumn& column : FColumns) {
            int64_t index = column.Index >= 0 ? column.Index / 2 : (column.Index - 1) / 2;
            if (joined.empty() || joined.back().Index != index) {
                TThinColumn& next = joined.emplace_back(column);
                next.Index = index;
                continue;
            }
            TThinColumn& into = joined.back();
            into.Count += column.Count;
            into.Last = column.Last;
            if (column.Low.Y < into.Low.Y) into.Low = column.Low;
            if (column.High.Y > into.High.Y) into.High = column.High;
            if (column.MinX < into.MinX) into.MinX = column.MinX;
            if (column.MaxX > into.MaxX) into.MaxX = column.MaxX;
        }
        FColumns.swap(joined);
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
