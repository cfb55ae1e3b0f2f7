#include "simulator/windows/diagramcontrol.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLineSeries>
#include <QList>
#include <QMenu>
#include <QPointF>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>
#include <QValueAxis>

#include "qtcanvas/qtcanvas.h"

using simu::TAxisRange;
using simu::TDiagramSeries;
using simu::TListItem;

namespace {

// The money-green colour of the charts' panels.
const QColor kMoneyGreen(192, 220, 192);
constexpr int kLineWidth = 3;
constexpr int kRepaintMs = 50;

// The look every chart starts with: a 2D line chart on money green with
// its legend at the bottom, no zoom and no pan.
void SetupChart(QChart* chart, const QPalette& palette) {
    chart->setBackgroundBrush(kMoneyGreen);
    chart->setBackgroundRoundness(0);
    // The panel fills the whole chart, as the money green is the chart's own.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);
    QLegend* legend = chart->legend();
    legend->setAlignment(Qt::AlignBottom);
    legend->setBackgroundVisible(true);
    legend->setBrush(palette.color(QPalette::Button));
    legend->setShowToolTips(true);
}

// A range Qt can draw: an axis of no width is widened by one each way.
// Ticks fall on round numbers (1, 2 or 5 times a power of ten) however odd
// the ends of a scrolling axis are.
void SetRange(QValueAxis* axis, TAxisRange range) {
    if (!(range.Max > range.Min))
        range = TAxisRange{std::min(range.Min, range.Max) - 1.0,
                           std::max(range.Min, range.Max) + 1.0};
    double span = range.Max - range.Min;
    double rough = span / 5.0;
    double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double factor : {2.0, 5.0, 10.0})
        if (step < rough) step = power * factor;
    if (!std::isfinite(step) || step <= 0.0) {
        axis->setTickType(QValueAxis::TicksFixed);
        axis->setRange(range.Min, range.Max);
        return;
    }
    // The axis lays out its ticks for every state it passes through. Between
    // the old state and the new one it holds either the new range at the old
    // step or the old range at the new step; the one with fewer ticks goes
    // between, or a week's range at a minute's step makes tens of thousands.
    bool stepFirst = true;
    if (axis->tickType() == QValueAxis::TicksDynamic && axis->tickInterval() > 0.0)
        stepFirst = span / axis->tickInterval() > (axis->max() - axis->min()) / step;
    if (stepFirst) axis->setTickInterval(step);
    axis->setRange(range.Min, range.Max);
    if (!stepFirst) axis->setTickInterval(step);
    axis->setTickAnchor(0.0);
    axis->setTickType(QValueAxis::TicksDynamic);
}

// The value axis spans 5 % to 95 % of the plot's height with the values
// present, so no line runs along the plot's edge.
TAxisRange ValueAxisRange(TAxisRange values) {
    double margin = (values.Max - values.Min) * 5.0 / 90.0;
    return TAxisRange{values.Min - margin, values.Max + margin};
}

}  // namespace

TDiagramChart::TDiagramChart(TDiagramControl* control, int32_t page, int32_t index)
    : Page(page), Index(index), FControl(control) {
    setObjectName("Chart");
    SetupChart(chart(), palette());
    setFrameShape(QFrame::NoFrame);
    setRubberBand(QChartView::NoRubberBand);
    TimeAxis = new QValueAxis(chart());
    ValueAxis = new QValueAxis(chart());
    TimeAxis->setLabelFormat("%g");
    ValueAxis->setLabelFormat("%g");
    chart()->addAxis(TimeAxis, Qt::AlignBottom);
    chart()->addAxis(ValueAxis, Qt::AlignLeft);
    SetRange(TimeAxis, control->Tables().TimeRange(page, index));
    SetRange(ValueAxis, TAxisRange{0.0, 1.0});
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

QLineSeries* TDiagramChart::AddLine(const QString& title) {
    auto* line = new QLineSeries(chart());
    line->setName(title);
    chart()->addSeries(line);
    line->attachAxis(TimeAxis);
    line->attachAxis(ValueAxis);
    // After addSeries, which gives the line its colour from the theme.
    QPen pen = line->pen();
    pen.setWidth(kLineWidth);
    line->setPen(pen);
    Lines.push_back(line);
    return line;
}

void TDiagramChart::RemoveLine(int32_t index) {
    if (index < 0 || index >= int32_t(Lines.size())) return;
    QLineSeries* line = Lines[size_t(index)];
    Lines.erase(Lines.begin() + index);
    chart()->removeSeries(line);
    delete line;
}

void TDiagramChart::dragEnterEvent(QDragEnterEvent* event) {
    if (FControl->DraggedItem && FControl->DraggedItem(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDiagramChart::dragMoveEvent(QDragMoveEvent* event) {
    if (FControl->DraggedItem && FControl->DraggedItem(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDiagramChart::dropEvent(QDropEvent* event) {
    const TListItem* item = FControl->DraggedItem ? FControl->DraggedItem(event->source()) : nullptr;
    if (!item) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    FControl->ChartDragDrop(this, *item);
}

void TDiagramChart::contextMenuEvent(QContextMenuEvent* event) {
    FControl->ChartMenuPopup(this);
    FControl->ChartMenu->exec(event->globalPos());
}

TDiagramSheet::TDiagramSheet(QWidget* parent) : QWidget(parent) {
    setObjectName("DiagramSheet");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setChildrenCollapsible(false);
    layout->addWidget(Splitter);
}

void TDiagramSheet::Equalise() {
    int count = int(Charts.size());
    if (count == 0) return;
    int height = std::max(Splitter->height(), count);
    Splitter->setSizes(QList<int>(count, height / count));
}

TDiagramControl::TDiagramControl(std::function<QString(const char*)> decode, QWidget* parent)
    : QTabWidget(parent), FDecode(std::move(decode)) {
    setObjectName("DiagramControl");
    setTabPosition(QTabWidget::South);
    NewPage = new QAction(Tr("New Page"), this);
    NewPage->setObjectName("ExistingPage1");
    NewPage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    NewPage->setToolTip(Tr("Create Diagram"));
    NewPage->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    ExistingPage = new QAction(Tr("Existing Page"), this);
    ExistingPage->setObjectName("ExistingPage2");
    ExistingPage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    ExistingPage->setToolTip(Tr("Add Diagram"));
    ExistingPage->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(NewPage, &QAction::triggered, this, [this] { AddNewDiagram(true); });
    connect(ExistingPage, &QAction::triggered, this, [this] { AddNewDiagram(false); });

    ChartMenu = new QMenu(this);
    ChartMenu->setObjectName("ChartMenu");
    DeleteMenu = ChartMenu->addMenu(Tr("Delete"));
    DeleteMenu->setObjectName("Delete1");
    Diagram1 = DeleteMenu->addAction(Tr("Diagram"));
    Diagram1->setObjectName("Diagram1");
    connect(Diagram1, &QAction::triggered, this, [this] {
        if (FMenuChart) RemapDiagramPage(FMenuChart->Page, FMenuChart->Index);
    });

    connect(this, &QTabWidget::currentChanged, this,
            [this](int page) { CheckAddPossibility(page); });
    FRepaint.setSingleShot(true);
    FRepaint.setInterval(kRepaintMs);
    connect(&FRepaint, &QTimer::timeout, this, &TDiagramControl::Repaint);
}

TDiagramSheet* TDiagramControl::Sheet(int32_t page) const {
    if (page < 0 || page >= int32_t(FSheets.size())) return nullptr;
    return FSheets[size_t(page)];
}

TDiagramChart* TDiagramControl::Chart(int32_t page, int32_t chart) const {
    TDiagramSheet* sheet = Sheet(page);
    if (!sheet || chart < 0 || chart >= int32_t(sheet->Charts.size())) return nullptr;
    return sheet->Charts[size_t(chart)];
}

QString TDiagramControl::PageCaption(int32_t page) const {
    const simu::TDiagramPage* p = FTables.Page(page);
    if (!p) return QString();
    if (p->Renumbered)
        return FromCodePage(simu::TDiagramTables::RenumberedCaption(p->Number));
    return Tr("Diagram Page #") + QString::number(p->Number);
}

TDiagramChart* TDiagramControl::AddChartView(int32_t page, int32_t index) {
    TDiagramSheet* sheet = Sheet(page);
    auto* view = new TDiagramChart(this, page, index);
    sheet->Splitter->addWidget(view);
    sheet->Charts.push_back(view);
    sheet->Equalise();
    return view;
}

void TDiagramControl::AddNewDiagram(bool newPage) {
    if (newPage) {
        int32_t page = FTables.AddPage();
        if (page < 0) return;
        auto* sheet = new TDiagramSheet(this);
        FSheets.push_back(sheet);
        AddChartView(page, 0);
        addTab(sheet, PageCaption(page));
        setCurrentIndex(page);
    } else {
        int32_t page = currentIndex();
        int32_t chart = FTables.AddChart(page);
        if (chart < 0) return;
        AddChartView(page, chart);
    }
    CheckAddPossibility(currentIndex());
}

void TDiagramControl::CheckAddPossibility(int32_t page) {
    NewPage->setEnabled(FTables.CanAddPage());
    ExistingPage->setEnabled(FTables.CanAddChart(page));
}

void TDiagramControl::RemapDiagramPage(int32_t page, int32_t chart) {
    switch (FTables.RemoveChart(page, chart)) {
        case simu::TChartRemoval::None:
            break;
        case simu::TChartRemoval::Chart: {
            TDiagramSheet* sheet = Sheet(page);
            TDiagramChart* view = sheet->Charts[size_t(chart)];
            sheet->Charts.erase(sheet->Charts.begin() + chart);
            for (size_t c = size_t(chart); c < sheet->Charts.size(); ++c)
                sheet->Charts[c]->Index = int32_t(c);
            // The chart may be the one whose menu is still returning.
            view->hide();
            view->setParent(nullptr);
            view->deleteLater();
            sheet->Equalise();
            break;
        }
        case simu::TChartRemoval::Page: {
            TDiagramSheet* sheet = Sheet(page);
            FSheets.erase(FSheets.begin() + page);
            removeTab(page);
            sheet->hide();
            sheet->setParent(nullptr);
            sheet->deleteLater();
            for (size_t p = size_t(page); p < FSheets.size(); ++p) {
                for (TDiagramChart* view : FSheets[p]->Charts) view->Page = int32_t(p);
                setTabText(int(p), PageCaption(int32_t(p)));
            }
            break;
        }
    }
    CheckAddPossibility(currentIndex());
}

void TDiagramControl::ChartDragDrop(TDiagramChart* chart, const TListItem& item) {
    int32_t series = FTables.AddSeries(chart->Page, chart->Index, item);
    if (series < 0) return;
    const TDiagramSeries& added =
        FTables.Chart(chart->Page, chart->Index)->Series[size_t(series)];
    chart->AddLine(FDecode(added.Title.c_str()));
    ScheduleRepaint();
    emit SeriesDropped();
}

void TDiagramControl::ChartMenuPopup(TDiagramChart* chart) {
    FMenuChart = chart;
    delete LinesMenu;
    LinesMenu = nullptr;
    const simu::TDiagramChart* c = FTables.Chart(chart->Page, chart->Index);
    if (!c || c->Series.empty()) return;
    LinesMenu = DeleteMenu->addMenu(Tr("Lines"));
    LinesMenu->setObjectName("Lines");
    for (size_t s = 0; s < c->Series.size(); ++s) {
        QAction* entry = LinesMenu->addAction(FDecode(c->Series[s].Title.c_str()));
        entry->setData(int(s));
        connect(entry, &QAction::triggered, this, [this, s] {
            if (FMenuChart) LineDelete(FMenuChart->Page, FMenuChart->Index, int32_t(s));
        });
    }
}

void TDiagramControl::LineDelete(int32_t page, int32_t chart, int32_t series) {
    if (!FTables.RemoveSeries(page, chart, series)) return;
    Chart(page, chart)->RemoveLine(series);
    ScheduleRepaint();
}

void TDiagramControl::Reset(double axisSeconds) {
    FTables.Reset(axisSeconds);
    ScheduleRepaint();
}

void TDiagramControl::Refresh(double simSeconds, double cycleSeconds,
                              const std::function<const char*(const TListItem&)>& valueOf) {
    if (FTables.Refresh(simSeconds, cycleSeconds, valueOf)) ScheduleRepaint();
}

void TDiagramControl::ScheduleRepaint() {
    if (!FRepaint.isActive()) FRepaint.start();
}

void TDiagramControl::Repaint() {
    FRepaint.stop();
    QList<QPointF> points;
    for (int32_t p = 0; p < FTables.PageCount(); ++p)
        for (int32_t c = 0; c < FTables.ChartCount(p); ++c) {
            TDiagramChart* view = Chart(p, c);
            const simu::TDiagramChart& chart = *FTables.Chart(p, c);
            for (size_t s = 0; s < chart.Series.size() && s < view->Lines.size(); ++s) {
                points.clear();
                points.reserve(qsizetype(chart.Series[s].Points.size()));
                for (const simu::TChartPoint& point : chart.Series[s].Points)
                    points.append(QPointF(point.X, point.Y));
                view->Lines[s]->replace(points);
            }
            SetRange(view->TimeAxis, FTables.TimeRange(p, c));
            TAxisRange values;
            if (FTables.ValueRange(p, c, &values))
                SetRange(view->ValueAxis, ValueAxisRange(values));
        }
}
