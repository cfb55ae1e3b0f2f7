/*
 * Holds pages of charts and their series, and adds points to them over simulated time. Each series
 * keeps its raw points together with two reductions, fine columns and the columns drawn, and
 * whatever changes the points must update both. A new chart width rebuilds the drawn columns from
 * the fine ones, while a reset or a new series starts both afresh. Axis ranges are read from the
 * drawn columns. Page and chart indexes are checked by the lookup methods before the vectors are
 * touched.
 */
#include "simulator/simu/diagramtables.h"

#include <algorithm>

#include "simulator/simu/itemtext.h"
#include "simulator/simu/listitem.h"

namespace simu {

int32_t TDiagramTables::ChartCount(int32_t page) const {
    const TDiagramPage* p = Page(page);
    return p ? int32_t(p->Charts.size()) : 0;
}

const TDiagramPage* TDiagramTables::Page(int32_t page) const {
    if (page < 0 || page >= PageCount()) return nullptr;
    return &FPages[size_t(page)];
}

const TDiagramChart* TDiagramTables::Chart(int32_t page, int32_t chart) const {
    const TDiagramPage* p = Page(page);
    if (!p || chart < 0 || chart >= int32_t(p->Charts.size())) return nullptr;
    return &p->Charts[size_t(chart)];
}

TDiagramChart* TDiagramTables::MutableChart(int32_t page, int32_t chart) {
    // Casting away const is allowed here because this method is itself non-const, so the tables
    // are not a const object.
    return const_cast<TDiagramChart*>(Chart(page, chart));
}

bool TDiagramTables::CanAddChart(int32_t page) const {
    const TDiagramPage* p = Page(page);
    return p && int32_t(p->Charts.size()) < kDiagramChartLimit;
}

int32_t TDiagramTables::AddPage() {
    if (!CanAddPage()) return -1;
    TDiagramPage& page = FPages.emplace_back();
    // Counted after the page was added, so numbers start at 1 while the returned index starts at
    // 0.
    page.Number = PageCount();
    page.Charts.emplace_back();
    return PageCount() - 1;
}

int32_t TDiagramTables::AddChart(int32_t page) {
    if (!CanAddChart(page)) return -1;
    std::vector<TDiagramChart>& charts = FPages[size_t(page)].Charts;
    charts.emplace_back();
    return int32_t(charts.size()) - 1;
}

TChartRemoval TDiagramTables::RemoveChart(int32_t page, int32_t chart) {
    if (!Chart(page, chart)) return TChartRemoval::None;
    std::vector<TDiagramChart>& charts = FPages[size_t(page)].Charts;
    if (charts.size() > 1) {
        charts.erase(charts.begin() + chart);
        return TChartRemoval::Chart;
    }
    // The only chart of the only page stays, so removal never leaves the tables without a page.
    if (FPages.size() == 1) return TChartRemoval::None;
    FPages.erase(FPages.begin() + page);
    // Only pages behind the gap are renumbered. When the first of three goes, the others become 1
    // and 2; when the last goes, no number changes.
    for (size_t p = size_t(page); p < FPages.size(); ++p) {
        FPages[p].Number = int32_t(p) + 1;
        FPages[p].Renumbered = true;
    }
    return TChartRemoval::Page;
}

int32_t TDiagramTables::AddSeries(int32_t page, int32_t chart, const TListItem& item) {
    TDiagramChart* c = MutableChart(page, chart);
    if (!c) return -1;
    TDiagramSeries& series = c->Series.emplace_back();
    // Only the address is kept and Refresh reads through it, so the item has to outlive the
    // series.
    series.Item = &item;
    series.Title = SeriesTitle(item);
    Rethin(*c, &series);
    return int32_t(c->Series.size()) - 1;
}

bool TDiagramTables::RemoveSeries(int32_t page, int32_t chart, int32_t series) {
    TDiagramChart* c = MutableChart(page, chart);
    if (!c || series < 0 || series >= int32_t(c->Series.size())) return false;
    c->Series.erase(c->Series.begin() + series);
    return true;
}

void TDiagramTables::SetColumns(int32_t page, int32_t chart, int32_t columns) {
    TDiagramChart* c = MutableChart(page, chart);
    // ColumnWidth divides by this count, so it must not reach zero.
    columns = std::max(columns, 1);
    if (!c || c->Columns == columns) return;
    c->Columns = columns;
    for (TDiagramSeries& series : c->Series) Rejoin(*c, &series);
}

double TDiagramTables::ColumnWidth(const TDiagramChart& chart) const {
    // A column a pixel wide over the fixed axis; once the points pass it,
    // the columns double in width as they grow past twice the chart.
    double span = FAxisSeconds > 0.0 ? FAxisSeconds : 1.0;
    // A 60 second axis over 1000 columns gives 0.06 seconds for each.
    return span / chart.Columns;
}

void TDiagramTables::Rethin(const TDiagramChart& chart, TDiagramSeries* series) const {
    // An axis of zero or less is taken as one second, so that the columns never get a width of
    // zero.
    double span = FAxisSeconds > 0.0 ? FAxisSeconds : 1.0;
    series->Fine.Restart(0.0, span / kFineChartColumns, 2 * size_t(kFineChartColumns),
                         series->Points);
    series->Thinned.Restart(0.0, ColumnWidth(chart), series->Points);
    series->Thinned.Limit(2 * size_t(chart.Columns));
}

void TDiagramTables::Rejoin(const TDiagramChart& chart, TDiagramSeries* series) const {
    series->Thinned.Rejoin(ColumnWidth(chart), 2 * size_t(chart.Columns), series->Fine,
                           series->Points);
}

void TDiagramTables::Reset(double axisSeconds) {
    // Must be set before the loop, because Rethin derives both column widths from it.
    FAxisSeconds = axisSeconds;
    FScrolling = false;
    for (TDiagramPage& page : FPages)
        for (TDiagramChart& chart : page.Charts) {
            chart.Scrolled = false;
            for (TDiagramSeries& series : chart.Series) {
                series.Points.clear();
                Rethin(chart, &series);
            }
        }
}

bool TDiagramTables::Refresh(double simSeconds, double cycleSeconds,
                             const std::function<const char*(const TListItem&)>& valueOf) {
    bool added = false;
    for (TDiagramPage& page : FPages)
        for (TDiagramChart& chart : page.Charts)
            for (TDiagramSeries& series : chart.Series) {
                const char* text = valueOf(*series.Item);
                double y = 0;
                // A series without a number is left alone entirely: it gains no point and, when
                // scrolling, loses none either.
                if (!text || !ItemValueNumber(text, &y)) continue;
                std::deque<TChartPoint>& points = series.Points;
                // A point on the end of the axis still fits: a run that
                // fills the axis exactly keeps its first point.
                if (FScrolling || simSeconds > FAxisSeconds) {
                    FScrolling = true;
                    chart.Scrolled = true;
                    // The repeated value keeps the line's step at the cycle
                    // it belongs to while the oldest point leaves.
                    if (!points.empty()) {
                        // Read before the removal below, which empties the deque when it held a
                        // single point.
                        double last = points.back().X;
                        TChartPoint oldest = points.front();
                        points.pop_front();
                        // Both reductions get the removed point and the deque already without it,
                        // so this has to come after pop_front and before the new points are added.
                        series.Thinned.DropFirst(oldest, points);
                        series.Fine.DropFirst(oldest, points);
                        // Carries the new value, not the previous one. With the last point at 60,
                        // a cycle of 1 and a time of 65, points at 61 and 65 both get y. One point
                        // leaves and two come, so a scrolling series still grows by one per
                        // refresh.
                        points.push_back({last + cycleSeconds, y});
                        series.Thinned.Append(points.back());
                        series.Fine.Append(points);
                    }
                }
                points.push_back({simSeconds, y});
                series.Thinned.Append(points.back());
                series.Fine.Append(points);
                series.Thinned.Limit(2 * size_t(chart.Columns));
                added = true;
            }
    return added;
}

TAxisRange TDiagramTables::TimeRange(int32_t page, int32_t chart) const {
    const TDiagramChart* c = Chart(page, chart);
    TAxisRange fixed{0.0, FAxisSeconds};
    if (!c || !c->Scrolled) return fixed;
    bool any = false;
    TAxisRange range;
    for (const TDiagramSeries& series : c->Series)
        for (const TThinColumn& column : series.Thinned.Columns()) {
            range.Min = any ? std::min(range.Min, column.MinX) : column.MinX;
            range.Max = any ? std::max(range.Max, column.MaxX) : column.MaxX;
            any = true;
        }
    // A scrolled chart can be without columns, for example after its series were removed; it then
    // shows the fixed axis.
    return any ? range : fixed;
}

bool TDiagramTables::ValueRange(int32_t page, int32_t chart, TAxisRange* range) const {
    const TDiagramChart* c = Chart(page, chart);
    if (!c) return false;
    // Tells the first column from the rest, so whatever the caller left in range is overwritten,
    // not merged. Without points range stays as it was.
    bool any = false;
    for (const TDiagramSeries& series : c->Series)
        for (const TThinColumn& column : series.Thinned.Columns()) {
            range->Min = any ? std::min(range->Min, column.Low.Y) : column.Low.Y;
            range->Max = any ? std::max(range->Max, column.High.Y) : column.High.Y;
            any = true;
        }
    return any;
}

std::string TDiagramTables::SeriesTitle(const TListItem& item) {
    std::string title = item.GetName() ? item.GetName() : "";
    title += " (";
    if (item.GetUnits()) title += item.GetUnits();
    title += ")";
    // The search always succeeds, as a ")" was just appended. A bracket in the name cuts earlier:
    // "P(1)" with units "bar" gives "P(1)", without the units.
    return title.substr(0, title.find(')') + 1);
}

std::string TDiagramTables::RenumberedCaption(int32_t number) {
    return "Diagram Page \xB9" + std::to_string(number);
}

}  // namespace simu
