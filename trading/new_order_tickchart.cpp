// The New Order dialog's tick chart: the last 200 seconds of bid (red) and
// ask (blue) of the selected symbol, each with a price tag on the right axis.
// A series is kept for every symbol that ticks, so that a switch of symbol
// shows its recent ticks at once; a 50 ms timer redraws what changed.

#include "new_order.h"
#include "ui_new_order.h"

#include "axistag.h"
#include "numberformat.h"

#include <QFontMetrics>
#include <QTimer>

#include <qcustomplot.h>

#include <cmath>

namespace {

// Ticks stamped outside the years the date-time axis can show are not drawn.
constexpr qint64 kLastDrawableMs = 253402300799999; // 9999-12-31 23:59:59.999 UTC
// Room right of the axis rect for the price tags.
const char *const kTagRoom = "000000000";

} // namespace

void New_Order::TickSeries::append(double time, double bid, double ask)
{
    // A clock that went back by more than the window starts the series
    // again: trimming looks at the front only, so nothing newer would ever
    // lie far enough from a front stamped in the future.
    if (!isEmpty() && times.last() - time > kTickWindowSeconds) {
        times.clear();
        bids.clear();
        asks.clear();
        head = 0;
    }
    while (head < times.size() && time - times.at(head) > kTickWindowSeconds)
        ++head;
    // A quarter of dead ticks at most: each compaction moves three times the
    // ticks dropped since the last, a few bytes a tick, and the vectors never
    // hold much more than the window.
    if (head > 0 && head * 4 >= times.size())
        compact();
    times.append(time);
    bids.append(bid);
    asks.append(ask);
}

void New_Order::TickSeries::compact()
{
    if (head == 0)
        return;
    times.remove(0, head);
    bids.remove(0, head);
    asks.remove(0, head);
    head = 0;
}

void New_Order::initTickChart()
{
    QCustomPlot *plot = ui->tickGraphWidget;
    plot->clearGraphs();
    // No legend is shown: the graphs stay out of it, so a replot lays out no text for it.
    plot->setAutoAddPlottableToLegend(false);
    QCPGraph *bids = plot->addGraph(plot->xAxis, plot->yAxis2);
    QCPGraph *asks = plot->addGraph(plot->xAxis, plot->yAxis2);
    bids->setPen(QPen(Qt::red));
    asks->setPen(QPen(Qt::blue));

    plot->xAxis->setVisible(true);
    plot->yAxis->setVisible(true);
    plot->xAxis2->setVisible(true);
    plot->yAxis2->setVisible(true);
    plot->xAxis->setTickLabels(true);
    plot->xAxis2->setTickLabels(false);
    plot->xAxis2->setTicks(false);
    plot->yAxis->setTickLabels(false);
    plot->yAxis->setTicks(false);
    plot->yAxis2->setTickLabels(true);

    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeFormat(QStringLiteral("HH:mm"));
    plot->xAxis->setTicker(ticker);

    plot->axisRect()->setAutoMargins(QCP::msLeft | QCP::msTop | QCP::msBottom);
    plot->axisRect()->setMargins(
        QMargins(0, 0, QFontMetrics(plot->font()).horizontalAdvance(QLatin1String(kTagRoom)), 0));

    bidTag = new AxisTag(plot->yAxis2);
    bidTag->setPen(QPen(Qt::red));
    askTag = new AxisTag(plot->yAxis2);
    askTag->setPen(QPen(Qt::blue));
    // Shown with the first tick of the chosen symbol.
    bidTag->setVisible(false);
    askTag->setVisible(false);

    // The dialog has a fixed size: the chart takes its right half.
    plot->setFixedWidth(width() / 2);

    tickSeries.clear();
    auto *drawTimer = new QTimer(this);
    // Runs while the dialog is hidden too; only a shown chart is drawn.
    connect(drawTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            drawTickGraph();
    });
    drawTimer->start(kDrawIntervalMs);
}

void New_Order::appendTickGraph(TickData tick)
{
    if (tick.symbol.isEmpty())
        return;
    TickSeries &series = tickSeries[tick.symbol];
    series.last = tick;
    if (tick.tm_ms <= 0 || tick.tm_ms > kLastDrawableMs || !std::isfinite(tick.bid) || !std::isfinite(tick.ask))
        return;
    series.append(tick.tm_ms / 1000.0, tick.bid, tick.ask);
    if (tick.symbol == selectedSymbol)
        chartDirty = true;
}

void New_Order::keepTickSeriesOf(const std::function<bool(const QString &symbol)> &held)
{
    for (auto it = tickSeries.begin(); it != tickSeries.end();) {
        if (held(it.key())) {
            ++it;
            continue;
        }
        // The chart shows the forgotten ticks until it is drawn again.
        if (it.key() == selectedSymbol)
            chartDirty = true;
        it = tickSeries.erase(it);
    }
}

void New_Order::drawTickGraph()
{
    if (!chartDirty)
        return;
    chartDirty = false;
    const auto found = tickSeries.find(selectedSymbol);
    if (found == tickSeries.end() || found->isEmpty()) {
        // No ticks of this symbol yet: nothing of the previous one may stay.
        clearTickChart();
        return;
    }
    TickSeries &series = *found;
    series.compact();

    QCustomPlot *plot = ui->tickGraphWidget;
    plot->graph(0)->setData(series.times, series.bids);
    plot->graph(1)->setData(series.times, series.asks);
    const double first = series.times.first();
    plot->xAxis->setRange(first, first + kTickAxisSeconds);
    plot->yAxis2->rescale(true);
    plot->yAxis2->setTickLabels(true);

    const double bid = series.bids.last();
    const double ask = series.asks.last();
    bidTag->setText(NumberFormat::price(bid, series.last.digits));
    askTag->setText(NumberFormat::price(ask, series.last.digits));
    bidTag->updatePosition(bid);
    askTag->updatePosition(ask);
    bidTag->setVisible(true);
    askTag->setVisible(true);
    plot->replot(QCustomPlot::rpRefreshHint);
}

void New_Order::clearTickChart()
{
    QCustomPlot *plot = ui->tickGraphWidget;
    plot->graph(0)->data()->clear();
    plot->graph(1)->data()->clear();
    // The price scale of the symbol shown before would read as this one's.
    plot->yAxis2->setTickLabels(false);
    bidTag->setVisible(false);
    askTag->setVisible(false);
    plot->replot(QCustomPlot::rpRefreshHint);
}
