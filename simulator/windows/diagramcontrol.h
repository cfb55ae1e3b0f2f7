// The diagram pages of the simulator window: tabs at the bottom, each
// stacking up to five line charts over simulated time. The pages, charts,
// series and points are those of a TDiagramTables; the views follow it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QChartView>
#include <QDateTime>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

#include "simulator/simu/diagramtables.h"

class QAction;
class QCategoryAxis;
class QLineSeries;
class QMenu;
class QSplitter;
class TDiagramControl;

namespace simu {
class TListItem;
}

// A labelled tick of the time axis: x in seconds since the charts' reset.
struct TTimeTick {
    double X;
    QString Label;
};

// The time axis's ticks over range (seconds since the reset), with at most
// maxTicks of them. With a start on the simulated clock they fall on round
// times of day, labelled hh:mm (hh:mm:ss for steps under a minute, dd.MM for
// whole days) and with the date where the range crosses midnight. Without a
// start, or over more than a year, round numbers of seconds; onClock tells
// which.
std::vector<TTimeTick> TimeAxisTicks(const QDateTime& start, double min, double max,
                                     int maxTicks, bool* onClock = nullptr);

// The colour of a chart's series: distinct from the colours in use while
// fewer than ten are.
QColor SeriesColour(const std::vector<QColor>& inUse);

// One chart; Page and Index are its place in the tables.
class TDiagramChart : public QChartView {
    Q_OBJECT
  public:
    TDiagramChart(TDiagramControl* control, int32_t page, int32_t index);

    int32_t Page;
    int32_t Index;
    QCategoryAxis* TimeAxis;
    QCategoryAxis* ValueAxis;
    // One per series of the chart in the tables, in the same order.
    std::vector<QLineSeries*> Lines;
    // The version of the series' thinned points each line shows.
    std::vector<uint64_t> Drawn;
    // What the axes were last laid out for.
    QString TimeKey;
    QString ValueKey;

    QLineSeries* AddLine(const QString& title);
    void RemoveLine(int32_t index);

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    TDiagramControl* FControl;
};

// One page: its charts stacked by splitters.
class TDiagramSheet : public QWidget {
    Q_OBJECT
  public:
    explicit TDiagramSheet(QWidget* parent = nullptr);

    QSplitter* Splitter;
    std::vector<TDiagramChart*> Charts;

    // All charts the same height.
    void Equalise();
};

class TDiagramControl : public QTabWidget {
    Q_OBJECT
  public:
    // decode turns an 8-bit text of the project into what the window shows.
    explicit TDiagramControl(std::function<QString(const char*)> decode,
                             QWidget* parent = nullptr);

    const simu::TDiagramTables& Tables() const { return FTables; }
    // nullptr when there is no such page or chart.
    TDiagramSheet* Sheet(int32_t page) const;
    TDiagramChart* Chart(int32_t page, int32_t chart) const;

    // "New Page" and "Existing Page": enabled while the tables take one more.
    QAction* NewPage;
    QAction* ExistingPage;
    // The chart's popup: "Delete" with "Diagram", and "Lines" while the
    // chart it last opened on has series.
    QMenu* ChartMenu;
    QMenu* DeleteMenu;
    QAction* Diagram1;
    QMenu* LinesMenu = nullptr;

    // The watch item a drag from source carries when it may be plotted;
    // nullptr refuses the drag.
    std::function<const simu::TListItem*(const QObject* source)> DraggedItem;

    // A new page (made the active one) or a new chart on the active page.
    void AddNewDiagram(bool newPage);
    void CheckAddPossibility(int32_t page);
    // Removes one chart, or its page when it was the page's last.
    void RemapDiagramPage(int32_t page, int32_t chart);
    // Plots item on chart; then SeriesDropped.
    void ChartDragDrop(TDiagramChart* chart, const simu::TListItem& item);
    // Fills "Lines" for chart before the menu opens.
    void ChartMenuPopup(TDiagramChart* chart);
    void LineDelete(int32_t page, int32_t chart, int32_t series);

    // start: the simulated clock at the reset, invalid when unknown.
    void Reset(double axisSeconds, const QDateTime& start = QDateTime());
    void Refresh(double simSeconds, double cycleSeconds,
                 const std::function<const char*(const simu::TListItem&)>& valueOf);
    // Points and axes into the views now rather than at the next repaint.
    void Repaint();
    // The chart's plot has a new width: its series are thinned for it.
    void PlotResized(TDiagramChart* chart);

  signals:
    void SeriesDropped();

  private:
    QString PageCaption(int32_t page) const;
    TDiagramChart* AddChartView(int32_t page, int32_t index);
    void ScheduleRepaint();
    void LayOutTimeAxis(TDiagramChart* view);
    void LayOutValueAxis(TDiagramChart* view);

    simu::TDiagramTables FTables;
    std::function<QString(const char*)> FDecode;
    std::vector<TDiagramSheet*> FSheets;
    QPointer<TDiagramChart> FMenuChart;
    QDateTime FClockStart;
    // Points come faster than anyone can look at them: they are taken into
    // the views a few times a second at most, while events are processed.
    QTimer FRepaint;
};
