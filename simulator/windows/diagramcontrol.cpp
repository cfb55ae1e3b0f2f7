#include "simulator/windows/diagramcontrol.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QCategoryAxis>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLineSeries>
#include <QList>
#include <QMenu>
#include <QPointF>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

#include "qtcanvas/qtcanvas.h"
#include "simulator/simu/listitem.h"
#include "xml/i18n.h"

using simu::TAxisRange;
using simu::TDiagramSeries;
using simu::TListItem;

namespace {

// The money-green colour of the charts' panels.
const QColor kMoneyGreen(192, 220, 192);
constexpr int kLineWidth = 3;
// Four redraws a second: a long run is watched, not read point by point.
constexpr int kRepaintMs = 250;
constexpr double kDay = 86400.0;
// Room an axis label needs beside its text.
constexpr int kLabelPadding = 16;
constexpr double kYear = 365.0 * kDay;

// Ten colours that stay apart from each other and from the money green.
const QRgb kSeriesColours[] = {0x1f77b4, 0xd62728, 0x006400, 0xff7f0e, 0x9467bd,
                               0x8c564b, 0xc71585, 0x404040, 0x808000, 0x008b8b};

// The look every chart starts with: a 2D line chart on money green with
// its legend at the bottom, no zoom and no pan.
void SetupChart(QChart* chart, const QPalette& palette) {
    chart->setBackgroundBrush(kMoneyGreen);
    chart->setBackgroundRoundness(0);
    // The panel fills the whole chart, as the money green is the chart's own.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);
    // Five charts share a page: little room above and below the plot.
    chart->setMargins(QMargins(12, 4, 12, 2));
    QLegend* legend = chart->legend();
    legend->setAlignment(Qt::AlignBottom);
    legend->setBackgroundVisible(true);
    legend->setBrush(palette.color(QPalette::Button));
    legend->setShowToolTips(true);
    // One line of names, so a short chart keeps room for its plot.
    legend->setContentsMargins(0, 0, 0, 0);
    if (legend->layout()) legend->layout()->setContentsMargins(2, 1, 2, 1);
}

// A range Qt can draw: an axis of no width is widened by one each way.
TAxisRange Drawable(TAxisRange range) {
    if (range.Max > range.Min) return range;
    return TAxisRange{std::min(range.Min, range.Max) - 1.0, std::max(range.Min, range.Max) + 1.0};
}

// The smallest of 1, 2 or 5 times a power of ten that cuts span into no more
// than parts; not finite when span is not.
double RoundStep(double span, int parts) {
    double rough = span / std::max(parts, 1);
    double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double factor : {2.0, 5.0, 10.0})
        if (step < rough) step = power * factor;
    return step;
}

// A round number as an axis shows it: as many decimals as step has, so a
// sum that missed 0 by a rounding error still reads 0.
QString RoundNumber(double value, double step) {
    if (!(step >= 1e-6 && step < 1e9)) return QString::number(value, 'g', 6);
    int decimals = std::max(0, int(-std::floor(std::log10(step) + 1e-9)));
    QString text = QString::number(value, 'f', decimals);
    // No "-0".
    bool zero = std::all_of(text.begin(), text.end(),
                            [](QChar c) { return c == '-' || c == '0' || c == '.'; });
    return zero ? QString::number(0.0, 'f', decimals) : text;
}

// Ticks at the multiples of step from min to max, spanning at most limit
// steps (limit + 1 ticks).
std::vector<TTimeTick> RoundTicks(double min, double max, double step, int limit) {
    std::vector<TTimeTick> ticks;
    if (!std::isfinite(step) || step <= 0.0) return ticks;
    double first = std::ceil(min / step);
    double slack = (max - min) * 1e-9;
    for (double k = first; k * step <= max + slack && int(ticks.size()) <= limit; ++k)
        ticks.push_back(TTimeTick{k * step, RoundNumber(k * step, step)});
    return ticks;
}

// The axis labelled at ticks over range. A label stands at the end of its
// category, so one at the very start of the axis gets a category of its own
// just before it.
void SetTicks(QCategoryAxis* axis, TAxisRange range, const std::vector<TTimeTick>& ticks) {
    for (const QString& label : axis->categoriesLabels()) axis->remove(label);
    double before = range.Min - (range.Max - range.Min) * 1e-9;
    axis->setStartValue(!ticks.empty() && ticks.front().X <= range.Min ? before : range.Min);
    for (const TTimeTick& tick : ticks) axis->append(tick.Label, tick.X);
    axis->setRange(range.Min, range.Max);
}

// The value axis spans 5 % to 95 % of the plot's height with the values
// present, so no line runs along the plot's edge.
TAxisRange ValueAxisRange(TAxisRange values) {
    double margin = (values.Max - values.Min) * 5.0 / 90.0;
    return TAxisRange{values.Min - margin, values.Max + margin};
}

// Steps of the time axis on the clock, in seconds.
const double kClockSteps[] = {1,       2,       5,       10,      15,      30,     60,
                              120,     300,     600,     900,     1800,    3600,   7200,
                              10800,   21600,   43200,   kDay,    2 * kDay, 7 * kDay,
                              14 * kDay, 28 * kDay, 91 * kDay, kYear};

// A tick of a drop: a copy is all a chart takes, so the watch tree keeps
// its item whatever keys are held.
bool AcceptCopy(QDropEvent* event) {
    if (!(event->possibleActions() & Qt::CopyAction)) return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

}  // namespace

std::vector<TTimeTick> TimeAxisTicks(const QDateTime& start, double min, double max,
                                     int maxTicks, bool* onClock) {
    std::vector<TTimeTick> ticks;
    if (onClock) *onClock = false;
    maxTicks = std::max(maxTicks, 1);
    if (!(max > min) || !std::isfinite(min) || !std::isfinite(max)) return ticks;
    double span = max - min;
    // A hundredth of a millisecond keeps a tick at the very end of the range.
    double slack = span * 1e-9;
    if (start.isValid() && span <= kYear && std::abs(min) <= kYear && std::abs(max) <= 2 * kYear) {
        double step = 0;
        for (double candidate : kClockSteps)
            if (span / candidate <= maxTicks) {
                step = candidate;
                break;
            }
        if (step > 0) {
            QDateTime midnight(start.date(), QTime(0, 0), start.timeSpec());
            double origin = start.time().msecsSinceStartOfDay() / 1000.0;
            const char* format = step >= kDay ? "dd.MM" : step < 60 ? "hh:mm:ss" : "hh:mm";
            bool crosses = std::floor((origin + min) / kDay) != std::floor((origin + max) / kDay);
            // Over more than a day every hh:mm comes more than once.
            bool dateOnAll = step < kDay && span > kDay;
            QDate previous;
            for (double clock = std::ceil((origin + min) / step) * step; clock <= origin + max + slack;
                 clock += step) {
                QDateTime at = midnight.addMSecs(qint64(std::llround(clock * 1000.0)));
                QString label = at.toString(QString::fromLatin1(format));
                bool newDay = previous.isValid() ? at.date() != previous : crosses;
                if (step < kDay && (dateOnAll || newDay))
                    label = at.toString(QStringLiteral("dd.MM ")) + label;
                previous = at.date();
                ticks.push_back(TTimeTick{clock - origin, label});
            }
            // A range shorter than the clock's smallest step is read in
            // seconds.
            if (ticks.size() >= 2) {
                if (onClock) *onClock = true;
                return ticks;
            }
            ticks.clear();
        }
    }
    return RoundTicks(min, max, RoundStep(span, maxTicks), maxTicks);
}

QColor SeriesColour(const std::vector<QColor>& inUse) {
    for (QRgb colour : kSeriesColours)
        if (std::find(inUse.begin(), inUse.end(), QColor(colour)) == inUse.end())
            return QColor(colour);
    return QColor(kSeriesColours[inUse.size() % std::size(kSeriesColours)]);
}

TDiagramChart::TDiagramChart(TDiagramControl* control, int32_t page, int32_t index)
    : Page(page), Index(index), FControl(control) {
    setObjectName("Chart");
    SetupChart(chart(), palette());
    setFrameShape(QFrame::NoFrame);
    setRubberBand(QChartView::NoRubberBand);
    TimeAxis = new QCategoryAxis(chart());
    TimeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    ValueAxis = new QCategoryAxis(chart());
    ValueAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(TimeAxis), static_cast<QAbstractAxis*>(ValueAxis)}) {
        QFont font = axis->titleFont();
        font.setBold(false);
        axis->setTitleFont(font);
    }
    chart()->addAxis(TimeAxis, Qt::AlignBottom);
    chart()->addAxis(ValueAxis, Qt::AlignLeft);
    TAxisRange time = Drawable(control->Tables().TimeRange(page, index));
    TimeAxis->setRange(time.Min, time.Max);
    SetTicks(ValueAxis, TAxisRange{0.0, 1.0}, RoundTicks(0.0, 1.0, 0.2, 5));
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    connect(chart(), &QChart::plotAreaChanged, this, [this] { FControl->PlotResized(this); });
}

QLineSeries* TDiagramChart::AddLine(const QString& title) {
    auto* line = new QLineSeries(chart());
    line->setName(title);
    chart()->addSeries(line);
    line->attachAxis(TimeAxis);
    line->attachAxis(ValueAxis);
    // After addSeries, which would give the line a colour of the theme's
    // five.
    std::vector<QColor> inUse;
    for (QLineSeries* other : Lines) inUse.push_back(other->pen().color());
    QPen pen = line->pen();
    pen.setWidth(kLineWidth);
    pen.setColor(SeriesColour(inUse));
    line->setPen(pen);
    Lines.push_back(line);
    Drawn.push_back(~uint64_t(0));
    return line;
}

void TDiagramChart::RemoveLine(int32_t index) {
    if (index < 0 || index >= int32_t(Lines.size())) return;
    QLineSeries* line = Lines[size_t(index)];
    Lines.erase(Lines.begin() + index);
    Drawn.erase(Drawn.begin() + index);
    chart()->removeSeries(line);
    delete line;
}

void TDiagramChart::dragEnterEvent(QDragEnterEvent* event) {
    if (!FControl->DraggedItem || !FControl->DraggedItem(event->source()) || !AcceptCopy(event))
        event->ignore();
}

void TDiagramChart::dragMoveEvent(QDragMoveEvent* event) {
    if (!FControl->DraggedItem || !FControl->DraggedItem(event->source()) || !AcceptCopy(event))
        event->ignore();
}

void TDiagramChart::dropEvent(QDropEvent* event) {
    // A move, which Shift asks for, would take the item out of the tree.
    const TListItem* item = FControl->DraggedItem ? FControl->DraggedItem(event->source()) : nullptr;
    if (!item || !AcceptCopy(event)) {
        event->ignore();
        return;
    }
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

void TDiagramControl::Reset(double axisSeconds, const QDateTime& start) {
    FTables.Reset(axisSeconds);
    FClockStart = start;
    ScheduleRepaint();
}

void TDiagramControl::Refresh(double simSeconds, double cycleSeconds,
                              const std::function<const char*(const TListItem&)>& valueOf) {
    if (FTables.Refresh(simSeconds, cycleSeconds, valueOf)) ScheduleRepaint();
}

void TDiagramControl::ScheduleRepaint() {
    if (!FRepaint.isActive()) FRepaint.start();
}

void TDiagramControl::PlotResized(TDiagramChart* chart) {
    int columns = int(std::lround(chart->chart()->plotArea().width()));
    if (columns <= 0) return;
    FTables.SetColumns(chart->Page, chart->Index, columns);
    ScheduleRepaint();
}

void TDiagramControl::LayOutTimeAxis(TDiagramChart* view) {
    TAxisRange range = Drawable(FTables.TimeRange(view->Page, view->Index));
    QCategoryAxis* axis = view->TimeAxis;
    int width = int(view->chart()->plotArea().width());
    QString key = QString::number(range.Min, 'g', 17) + ' ' + QString::number(range.Max, 'g', 17) +
                  ' ' + FClockStart.toString(Qt::ISODate) + ' ' + QString::number(width);
    if (key == view->TimeKey) return;
    view->TimeKey = key;
    // As many ticks as their labels leave room for: the axis cuts every
    // label to an equal share of its width, one more share than ticks.
    QFontMetrics metrics(axis->labelsFont());
    int room = std::max(width, 100);
    int maxTicks = std::max(
        1, room / (metrics.horizontalAdvance(QStringLiteral("00:00")) + kLabelPadding) - 1);
    std::vector<TTimeTick> ticks;
    bool onClock = false;
    int widest = 0;
    for (;;) {
        ticks = TimeAxisTicks(FClockStart, range.Min, range.Max, maxTicks, &onClock);
        widest = 0;
        for (const TTimeTick& tick : ticks)
            widest = std::max(widest, metrics.horizontalAdvance(tick.Label));
        if (maxTicks == 1 || (int(ticks.size()) + 1) * (widest + kLabelPadding) <= room) break;
        maxTicks = std::max(1, std::min(maxTicks, int(ticks.size())) - 1);
    }
    // A label at the end of the axis stands half outside the plot.
    QMargins margins = view->chart()->margins();
    margins.setRight(std::max(12, widest / 2 + 4));
    view->chart()->setMargins(margins);
    SetTicks(axis, range, ticks);
    // The unit is part of the text: each language writes its own.
    axis->setTitleText(onClock ? Tr("Time") : Tr("Time (s)"));
}

void TDiagramControl::LayOutValueAxis(TDiagramChart* view) {
    const simu::TDiagramChart& chart = *FTables.Chart(view->Page, view->Index);
    // The units of the chart's items, each once.
    QStringList units;
    for (const TDiagramSeries& series : chart.Series) {
        QString unit = FDecode(series.Item->GetUnits());
        if (!unit.isEmpty() && !units.contains(unit)) units.append(unit);
    }
    TAxisRange values;
    bool any = FTables.ValueRange(view->Page, view->Index, &values);
    int height = int(view->chart()->plotArea().height());
    // A plot too short for the whole title keeps the units.
    QString title = Tr("Value");
    if (!units.isEmpty()) {
        QString list = units.join(QStringLiteral(", "));
        title += QStringLiteral(" (") + list + ')';
        if (QFontMetrics(view->ValueAxis->titleFont()).horizontalAdvance(title) > height) title = list;
    }
    QString key = title + ' ' + QString::number(height);
    if (any)
        key += ' ' + QString::number(values.Min, 'g', 17) + ' ' + QString::number(values.Max, 'g', 17);
    if (key == view->ValueKey) return;
    view->ValueKey = key;
    view->ValueAxis->setTitleText(title);
    // The axis cuts every label to an equal share of its height, one more
    // share than ticks: as many ticks as leave each label a line and a gap,
    // up to one every three lines.
    int line = QFontMetrics(view->ValueAxis->labelsFont()).height();
    int fit = height / (line + kLabelPadding) - 1;
    int maxTicks = std::max(1, std::min(fit, std::max(3, height / (3 * line))));
    TAxisRange range = any ? Drawable(ValueAxisRange(values)) : TAxisRange{0.0, 1.0};
    // maxTicks - 1 steps cover the range with maxTicks multiples at most;
    // a plot with room for one label shows the highest of two, which tells
    // the scale better than the lowest.
    double step = RoundStep(range.Max - range.Min, std::max(2, maxTicks - 1));
    std::vector<TTimeTick> ticks =
        RoundTicks(range.Min, range.Max, step, maxTicks == 1 ? 3 : maxTicks);
    if (maxTicks == 1 && ticks.size() > 1) ticks.erase(ticks.begin(), ticks.end() - 1);
    SetTicks(view->ValueAxis, range, ticks);
}

void TDiagramControl::Repaint() {
    FRepaint.stop();
    std::vector<simu::TChartPoint> drawn;
    QList<QPointF> points;
    for (int32_t p = 0; p < FTables.PageCount(); ++p)
        for (int32_t c = 0; c < FTables.ChartCount(p); ++c) {
            TDiagramChart* view = Chart(p, c);
            const simu::TDiagramChart& chart = *FTables.Chart(p, c);
            for (size_t s = 0; s < chart.Series.size() && s < view->Lines.size(); ++s) {
                // Only what changed since the last redraw, and never more
                // points than the plot has pixel columns to show.
                const simu::TThinnedLine& thinned = chart.Series[s].Thinned;
                if (view->Drawn[s] == thinned.Version()) continue;
                thinned.Drawn(&drawn);
                points.clear();
                points.reserve(qsizetype(drawn.size()));
                for (const simu::TChartPoint& point : drawn) points.append(QPointF(point.X, point.Y));
                view->Lines[s]->replace(points);
                view->Drawn[s] = thinned.Version();
            }
            LayOutTimeAxis(view);
            LayOutValueAxis(view);
        }
}
