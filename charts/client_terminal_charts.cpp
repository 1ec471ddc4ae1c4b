// The main window's chart commands. The chart windows are the sub-windows of
// the chart area in creation order; there is no other list of them.

#include "client_terminal.h"
#include "ui_client_terminal.h"

#include "chartmanager.h"
#include "chartperiod.h"
#include "new_order.h"
#include "numberformat.h"
#include "plainmessagebox.h"
#include "symbolchartwidget.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWheelEvent>

#include <cmath>
#include <exception>

namespace {

// openDefaultCharts opens at most this many charts, taken from the first visible symbols.
constexpr int kDefaultChartCount = 4;
// The net-volume label: centred at this pixel of the chart, black at alpha 150.
const QPointF kNetVolumeLabelAt(100, 25);
const QColor kNetVolumeBackground(0, 0, 0, 150);
// Point size of the label's Arial font.
constexpr int kNetVolumePoints = 6;
// Buys and sells that cancel out to this are no net volume.
constexpr double kNetVolumeEpsilon = 0.000001;
// One standard wheel notch: Qt reports angle deltas in eighths of a degree, so 120 is 15 degrees.
constexpr int kWheelStep = 120;
// Set on the whole chart area again each time a chart is created.
const char *const kSubWindowStyle = "QMdiSubWindow { padding: 4; }";

// Null for a null window or for a sub-window whose widget is not a chart, so callers can skip
// non-chart windows.
SymbolChartWidget *chartOf(QMdiSubWindow *window)
{
    return window ? qobject_cast<SymbolChartWidget *>(window->widget()) : nullptr;
}

} // namespace

QList<SymbolChartWidget *> Client_Terminal::chartWindows() const
{
    QList<SymbolChartWidget *> charts;
    for (QMdiSubWindow *window : ui->graphArea->subWindowList(QMdiArea::CreationOrder)) {
        if (SymbolChartWidget *chart = chartOf(window))
            charts.append(chart);
    }
    return charts;
}

SymbolChartWidget *Client_Terminal::activeChart() const
{
    return chartOf(ui->graphArea->activeSubWindow());
}

// Returns null when the manager or chart area is missing, or when creation throws a
// std::exception. On success the chart sits in a sub-window that deletes itself on close.
SymbolChartWidget *Client_Terminal::createNewChart(QString symbol, int period)
{
    if (!chartManager || !ui || !ui->graphArea) {
        qCritical() << "Chart manager or graph area is not initialized!";
        return nullptr;
    }
    try {
        qDebug() << "Creating new chart for symbol:" << symbol << "with period:" << period;
        auto *chart = new SymbolChartWidget(chartManager, symbol, period, this);
        qDebug() << "Chart widget created for symbol:" << symbol;

        QMdiSubWindow *window = ui->graphArea->addSubWindow(chart);
        window->setAttribute(Qt::WA_DeleteOnClose);
        ui->graphArea->setStyleSheet(QLatin1String(kSubWindowStyle));
        qDebug() << "Chart added to graph area.";

        // An empty symbol in the stored tick means no tick has arrived yet. Otherwise the chart is
        // given the last tick now rather than waiting for the next one.
        const TickData tick = symbolStorage.lastTick(symbol);
        if (tick.symbol.isEmpty()) {
            qWarning() << "No tick data available for symbol:" << symbol;
        } else {
            qDebug() << "Tick data found for symbol:" << symbol;
            chart->onTick(tick);
        }
        window->show();
        qDebug() << "Chart shown successfully.";

        // When the chart is destroyed, every connection it still has as a sender is dropped.
        connect(chart, &QObject::destroyed, this, [chart] { QObject::disconnect(chart, nullptr, nullptr, nullptr); });
        connect(chart, &SymbolChartWidget::sell, this, &Client_Terminal::doInstantSell);
        connect(chart, &SymbolChartWidget::buy, this, &Client_Terminal::doInstantBuy);
        // Queued, so the window's period actions are updated only after the chart has returned
        // from emitting the change.
        connect(chart, &SymbolChartWidget::timeframeChanged, this, &Client_Terminal::onTimeframeChanged,
                Qt::QueuedConnection);
        // A string-based connection is resolved at run time: a misspelt signature fails with a
        // warning, not a compile error.
        connect(chart, SIGNAL(drawStateFinished()), this, SLOT(onDrawStateFinished()));

        chart->loadTradeLines();
        // The symbol's net volume at once, not only after the next change of
        // the positions.
        if (findChartBySymbol(symbol) == chart)
            updateChartWithnetVolume(symbol, chart);
        return chart;
    } catch (const std::exception &error) {
        qCritical() << "Error creating chart for symbol:" << symbol << "Error:" << error.what();
        return nullptr;
    }
}

SymbolChartWidget *Client_Terminal::createNewChart(QString symbol)
{
    return createNewChart(symbol, ChartPeriod::kDefault);
}

// The first match in creation order, so with two charts of one symbol the older one wins.
SymbolChartWidget *Client_Terminal::findChartBySymbol(const QString &symbol) const
{
    for (SymbolChartWidget *chart : chartWindows()) {
        if (chart->symbol() == symbol)
            return chart;
    }
    return nullptr;
}

// Activates the first chart of the symbol and records it as selected. Otherwise it opens one at
// the default period and retiles every window. selectedSymbol is not set on that second path.
void Client_Terminal::showChartGraph(QString symbol)
{
    for (QMdiSubWindow *window : ui->graphArea->subWindowList(QMdiArea::CreationOrder)) {
        SymbolChartWidget *chart = chartOf(window);
        if (chart && chart->symbol() == symbol) {
            ui->graphArea->setActiveSubWindow(window);
            selectedSymbol = symbol;
            return;
        }
    }
    createNewChart(symbol, ChartPeriod::kDefault);
    adjustFontAndUI();
    tileChartWindows();
}

void Client_Terminal::openDefaultCharts()
{
    const QStringList visible = symbolStorage.visibleSymbols();
    // mid takes fewer than four when fewer symbols are visible, and none when there are none.
    for (const QString &symbol : visible.mid(0, kDefaultChartCount))
        createNewChart(symbol, ChartPeriod::kDefault);
    tileChartWindows();
}

void Client_Terminal::onSymbolSettingChanged()
{
    // Only an area with no sub-windows at all gets default charts, so later changes to the symbol
    // settings do not open them again.
    if (ui->graphArea->subWindowList().isEmpty())
        openDefaultCharts();
    newOrderDlg->setSymbolList(symbolStorage.symbolList());
}

void Client_Terminal::setChartWindowsVisible(bool visible)
{
    // Acts on every sub-window, chart or not.
    for (QMdiSubWindow *window : ui->graphArea->subWindowList(QMdiArea::CreationOrder))
        window->setVisible(visible);
}

void Client_Terminal::viewChartAction()
{
    setChartWindowsVisible(true);
}

void Client_Terminal::viewCopyTradingAction()
{
    setChartWindowsVisible(false);
}

void Client_Terminal::on_actionTile_Windows_triggered()
{
    tileChartWindows();
}

void Client_Terminal::tileChartWindows()
{
    // The area's tiling widens the whole window until every chart has its
    // minimum width in its column (three columns from five charts on): past
    // the screen's edge with a few charts on a small screen. Held at its
    // size, the window keeps it, and the area scrolls to the tiles it
    // cannot show.
    //
    // A tile is at least as high as its chart needs for the candles' share
    // beside its indicator panes: the area tiles by the windows' own minimum,
    // not the one their chart asks for, and squeezed the candles away.
    for (QMdiSubWindow *window : ui->graphArea->subWindowList(QMdiArea::CreationOrder))
        window->setMinimumHeight(chartOf(window) ? window->minimumSizeHint().height() : 0);
    // The maximum size is pinned to the current size only while tiling runs, then restored so the
    // user can resize the window again.
    const QSize maximum = maximumSize();
    setMaximumSize(size());
    ui->graphArea->tileSubWindows();
    setMaximumSize(maximum);
}

void Client_Terminal::on_actionCascade_triggered()
{
    ui->graphArea->cascadeSubWindows();
}

// No active chart means the command does nothing; style 0 is passed here and style 1 for
// candlesticks.
void Client_Terminal::on_actionBar_Chart_triggered()
{
    if (SymbolChartWidget *chart = activeChart())
        chart->setChartStyle(0);
}

void Client_Terminal::on_actionCandlesticks_triggered()
{
    if (SymbolChartWidget *chart = activeChart())
        chart->setChartStyle(1);
}

// --- Timeframes ------------------------------------------------------------

void Client_Terminal::onTimeframeActionSelected()
{
    // sender() is the triggering action only when this slot runs through a signal connection; a
    // direct call sees null and returns.
    auto *action = qobject_cast<QAction *>(sender());
    if (!action) {
        qWarning() << "No action triggered.";
        return;
    }
    if (!ui || !ui->graphArea) {
        qWarning() << "UI or graphArea is null.";
        return;
    }
    QMdiSubWindow *window = ui->graphArea->activeSubWindow();
    if (!window) {
        qWarning() << "No active subwindow.";
        return;
    }
    if (window->children().isEmpty()) {
        qWarning() << "Current chart has no children.";
        return;
    }
    SymbolChartWidget *chart = chartOf(window);
    if (!chart) {
        qWarning() << "Failed to cast to SymbolChartWidget.";
        return;
    }
    chart->onTimeframeChanged(action);
}

void Client_Terminal::onTimeframeChanged(int interval)
{
    // Any interval not listed here, 40000 and every unknown value included, checks MN.
    const QList<QPair<int, QAction *>> actions = {
        { 1, ui->actionM1 },     { 5, ui->actionM5 },    { 15, ui->actionM15 },
        { 30, ui->actionM30 },   { 60, ui->actionH1 },   { 240, ui->actionH4 },
        { 1440, ui->actionD1 }, { 10080, ui->actionW1 },
    };
    // Checking only: the group unchecks the others and nothing is triggered.
    for (const auto &entry : actions) {
        if (entry.first == interval) {
            entry.second->setChecked(true);
            return;
        }
    }
    ui->actionMN->setChecked(true);
}

// --- Zoom ------------------------------------------------------------------

void Client_Terminal::onZoomIn()
{
    zoomActiveChart(kWheelStep);
}

void Client_Terminal::onZoomOut()
{
    zoomActiveChart(-kWheelStep);
}

void Client_Terminal::zoomActiveChart(int delta)
{
    SymbolChartWidget *chart = activeChart();
    if (!chart)
        return;
    // One wheel notch at the chart's centre; the chart's own range zoom acts.
    const QPoint centre(chart->width() / 2, chart->height() / 2);
    // Both the angle and the pixel delta carry the step, so a positive delta (onZoomIn) and a
    // negative one (onZoomOut) zoom in opposite directions.
    QWheelEvent wheel(QPointF(centre), QPointF(chart->mapToGlobal(centre)), QPoint(0, delta), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized);
    QApplication::sendEvent(chart, &wheel);
}

// --- Drawing tools ---------------------------------------------------------

void Client_Terminal::setDrawStateOfAllCharts(int state)
{
    // A crosshair or a first click left on any chart ends with the old tool.
    for (SymbolChartWidget *chart : chartWindows()) {
        // The chart's current tool is ended before the new state is set, so an unfinished drawing
        // closes under the tool that started it.
        chart->endTool();
        chart->drawState = state;
    }
}

void Client_Terminal::on_actionCursor_triggered()
{
    setDrawStateOfAllCharts(SymbolChartWidget::NoTool);
}

void Client_Terminal::on_actionHorizontal_Line_triggered()
{
    setDrawStateOfAllCharts(SymbolChartWidget::HorizontalLineTool);
}

void Client_Terminal::on_actionVertical_Line_triggered()
{
    setDrawStateOfAllCharts(SymbolChartWidget::VerticalLineTool);
}

void Client_Terminal::on_actionCrosshair_triggered()
{
    setDrawStateOfAllCharts(SymbolChartWidget::CrosshairTool);
    // The crosshair is started only after every chart holds the crosshair state.
    for (SymbolChartWidget *chart : chartWindows())
        chart->startCrosshair();
}

void Client_Terminal::on_actionTrendline_triggered()
{
    setDrawStateOfAllCharts(SymbolChartWidget::TrendLineTool);
}

void Client_Terminal::on_actionFibonacciRetracement_triggered()
{
    PlainMessageBox::information(this, tr("Draw Fibonacci Retracement"),
                                 tr("Click on the highest Candle in chart first."));
    // Called on the class, before the tool is set on any chart.
    SymbolChartWidget::resetFibonacciClicks();
    setDrawStateOfAllCharts(SymbolChartWidget::FibonacciTool);
}

void Client_Terminal::onDrawStateFinished()
{
    // One chart finishing a drawing returns every chart to the cursor, and the Cursor action is
    // checked to match.
    setDrawStateOfAllCharts(SymbolChartWidget::NoTool);
    ui->actionCursor->setChecked(true);
}

// --- Colours ---------------------------------------------------------------

void Client_Terminal::resetChartColors()
{
    // The defaults from ChartManager are applied to each open chart and also stored with the
    // manager under the chart's symbol and period.
    const ChartColors colors = ChartManager::defaultColors();
    for (SymbolChartWidget *chart : chartWindows()) {
        chart->setBackgroundColor(colors.at(BackgroundColor));
        chart->setAxisColor(colors.at(AxisColor));
        chart->setObjectColor(colors.at(ObjectColor));
        chart->setBullCandleColor(colors.at(BullCandleColor));
        chart->setBearCandleColor(colors.at(BearCandleColor));
        chart->setGridColor(colors.at(GridColor));
        chart->setBullOutlineColor(colors.at(BullOutlineColor));
        chart->setBearOutlineColor(colors.at(BearOutlineColor));
        chartManager->setChartColors(chart->symbol(), chart->period(), colors, true);
        // Queued, so each chart repaints once on the next event-loop pass rather than immediately.
        chart->replot(QCustomPlot::rpQueuedReplot);
    }
}

// --- Net volume -------------------------------------------------------------

void Client_Terminal::updateChartWithnetVolume(QString symbol, SymbolChartWidget *chart)
{
    if (!chart) {
        qCritical() << "Chart is null for symbol:" << symbol;
        return;
    }
    // Labels are keyed by symbol, then by label name; operator[] creates an empty map for a symbol
    // seen for the first time.
    QMap<QString, QPointer<QCPItemText>> &labels = m_chartLabels[symbol];
    for (const QPointer<QCPItemText> &label : qAsConst(labels)) {
        // Gone with a closed chart; otherwise taken from whichever chart
        // holds it, which need not be this one.
        if (label && label->parentPlot()->hasItem(label))
            label->parentPlot()->removeItem(label);
        else
            qWarning() << "Attempted to remove an item not in list";
    }
    // Emptied even when removal failed, so stale pointers are not tried again.
    labels.clear();

    double net = 0;
    // Open positions of this symbol only: buys add their volume, sells subtract it, and any other
    // side is skipped. Example: buys of 1.0 and 0.5 against a sell of 1.5 net to 0, so no label is
    // drawn.
    for (const Position &position : positionStore.openPositions()) {
        if (position.symbol != symbol)
            continue;
        if (position.side() == TradeSide::Buy)
            net += position.volume;
        else if (position.side() == TradeSide::Sell)
            net -= position.volume;
    }
    // The epsilon drops leftovers such as 1e-12 from buys and sells that cancel out; a NaN or
    // infinite sum also gives no label. Old labels are already gone, so a flat position leaves
    // none.
    if (std::isfinite(net) && std::fabs(net) > kNetVolumeEpsilon) {
        auto *label = new QCPItemText(chart);
        label->position->setType(QCPItemPosition::ptAbsolute);
        // Pixel coordinates on the widget, so the label stays put while the chart pans or zooms.
        label->position->setCoords(kNetVolumeLabelAt);
        label->setPositionAlignment(Qt::AlignCenter);
        label->setClipToAxisRect(false);
        label->setText(tr("Net Volume: %1").arg(NumberFormat::volume(net)));
        label->setFont(QFont(QStringLiteral("Arial"), kNetVolumePoints));
        label->setColor(Qt::yellow);
        label->setPen(QPen(Qt::yellow));
        label->setBrush(QBrush(kNetVolumeBackground));
        labels.insert(QStringLiteral("netVolume"), label);
    }
    // Replotted even when no label was added, so a removed label disappears from the screen.
    chart->replot(QCustomPlot::rpQueuedReplot);
}
