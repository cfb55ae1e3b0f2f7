// The simulator's diagram pages without any window: which pages and charts
// exist, which watch items each chart plots, the points over simulated time
// and how the time axis runs. The chart views only follow these tables.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "simulator/simu/thinnedline.h"

namespace simu {

class TListItem;

constexpr int32_t kDiagramPageLimit = 5;
constexpr int32_t kDiagramChartLimit = 5;

// The time axis of a chart that does not scroll in a real-time run.
constexpr double kRealTimeAxisSeconds = 60.0;

// Pixel columns a chart is taken to have until its view says.
constexpr int32_t kDefaultChartColumns = 1000;

// Fine columns over a chart's time axis: a new width of the chart is joined
// from them. Many times more than any plot is wide, so that a pixel
// column's border cuts few points; the series keeps at most twice as many.
constexpr int32_t kFineChartColumns = 16384;

struct TDiagramSeries {
    // Not owned; where the points' values come from.
    const TListItem* Item = nullptr;
    // 8-bit, as the item's texts: the legend text.
    std::string Title;
    // Every point of the run since the last reset.
    std::deque<TChartPoint> Points;
    // What the chart draws of them.
    TThinnedLine Thinned;
    // What the chart draws at another width is made from.
    TFineColumns Fine;
};

struct TDiagramChart {
    std::vector<TDiagramSeries> Series;
    // Once the time axis has been passed, it follows the points present.
    bool Scrolled = false;
    // The width of its plot in pixels: the series draw no more columns than
    // twice this.
    int32_t Columns = kDefaultChartColumns;
};

struct TDiagramPage {
    std::vector<TDiagramChart> Charts;
    // The number in the page's caption.
    int32_t Number = 1;
    // Captioned by a renumbering rather than when it was made.
    bool Renumbered = false;
};

struct TAxisRange {
    double Min = 0;
    double Max = 0;
};

enum class TChartRemoval { None, Chart, Page };

class TDiagramTables {
  public:
    int32_t PageCount() const { return int32_t(FPages.size()); }
    // 0 when there is no such page.
    int32_t ChartCount(int32_t page) const;
    // nullptr when there is no such page or chart.
    const TDiagramPage* Page(int32_t page) const;
    const TDiagramChart* Chart(int32_t page, int32_t chart) const;

    bool CanAddPage() const { return PageCount() < kDiagramPageLimit; }
    // false also when there is no such page.
    bool CanAddChart(int32_t page) const;
    // A page with one chart at the end; its index, -1 at the limit.
    int32_t AddPage();
    // A chart at the end of the page; its index, -1 at the limit or without
    // such a page.
    int32_t AddChart(int32_t page);
    // A page keeps its last chart unless another page is left: then the page
    // goes and the pages after it are renumbered. None when nothing changed.
    TChartRemoval RemoveChart(int32_t page, int32_t chart);

    // A series of item without points at the end of the chart; its index, -1
    // without such a chart.
    int32_t AddSeries(int32_t page, int32_t chart, const TListItem& item);
    // false without such a series.
    bool RemoveSeries(int32_t page, int32_t chart, int32_t series);
    // The chart's plot is columns pixels wide (at least 1): its series are
    // thinned again for it when that changed.
    void SetColumns(int32_t page, int32_t chart, int32_t columns);

    // Every series emptied and every time axis from 0 to axisSeconds.
    void Reset(double axisSeconds);
    // One point at simSeconds for every series whose item has a value
    // (valueOf: the item's value as the watch tree shows it, nullptr when it
    // has none); a series without one gets no point. Past the end of the
    // time axis, each series also drops its oldest point and repeats the
    // value one cycle after its last point. false when no point was added.
    bool Refresh(double simSeconds, double cycleSeconds,
                 const std::function<const char*(const TListItem&)>& valueOf);

    bool IsScrolling() const { return FScrolling; }
    double AxisSeconds() const { return FAxisSeconds; }
    // The fixed axis until the chart scrolls; then the smallest to the
    // largest x present. Costs what the chart is wide, not the run long.
    TAxisRange TimeRange(int32_t page, int32_t chart) const;
    // The smallest to the largest y present; false when the chart has no
    // point.
    bool ValueRange(int32_t page, int32_t chart, TAxisRange* range) const;

    // NAME " (" UNITS ")", cut after the first ")" as the watch line is.
    static std::string SeriesTitle(const TListItem& item);
    // The caption a renumbered page gets, 8-bit: "Diagram Page ", the
    // numero sign of code page 1251 and the number.
    static std::string RenumberedCaption(int32_t number);

  private:
    TDiagramChart* MutableChart(int32_t page, int32_t chart);
    // The series' columns started again over its points for the chart's
    // width and the time axis.
    void Rethin(const TDiagramChart& chart, TDiagramSeries* series) const;
    // The series' drawn columns for the chart's width, from its fine columns.
    void Rejoin(const TDiagramChart& chart, TDiagramSeries* series) const;
    double ColumnWidth(const TDiagramChart& chart) const;

    std::vector<TDiagramPage> FPages;
    double FAxisSeconds = kRealTimeAxisSeconds;
    bool FScrolling = false;
};

}  // namespace simu
