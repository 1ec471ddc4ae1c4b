/*
 * Builds bars, server replies, ticks and synthetic mouse and menu input for the chart tests, and
 * reads back what a SymbolChartWidget shows. The free functions make their data or send events
 * straight to the widget, so each returns only after the chart has handled them. DrawingChart
 * strings them together: it sets the account on its ChartManager before making the chart, feeds
 * the manager a history reply, waits until the chart shows the newest bars, adds a tick and then
 * fixes the view. With the view fixed, keys and prices map to known pixels, and the readers turn
 * pixels, names and plot items back into values the tests can check.
 */
#include "chartfixture.h"

#include "axistag.h"
#include "chartmanager.h"
#include "numberformat.h"
#include "symbolchartwidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace TestSupport {

QVector<CandleStick> wavyHourlyBars(int count, qint64 first)
{
    QVector<CandleStick> bars;
    double price = 1.0850;
    for (int i = 0; i < count; ++i) {
        const double open = price;
        // Each bar opens at the previous close, so the series has no gaps, and the body moves by
        // at most 0.0015; for example, i = 0 gives close 1.0850 + 0.0003 = 1.0853, high 1.0857 and
        // low 1.0846.
        const double close = open + 0.0012 * std::sin(i * 0.35) + 0.0003 * std::cos(i * 1.7);
        bars.append(CandleStick{ first + qint64(i) * 3600, open, qMax(open, close) + 0.0004,
                                 qMin(open, close) - 0.0004, close });
        price = close;
    }
    return bars;
}

QJsonObject historyReply(const QString &symbol, int period, const QVector<CandleStick> &bars)
{
    QJsonArray array;
    for (const CandleStick &b : bars)
        array.append(QJsonObject{ { "datetime", b.timestamp }, { "open", b.open }, { "high", b.high },
                                  { "low", b.low }, { "close", b.close } });
    return QJsonObject{ { "res_code", 3 }, { "symbol", symbol }, { "interval", period }, { "array", array } };
}

TickData chartTick(const QString &symbol, qint64 time, double bid, int digits)
{
    TickData tick;
    tick.symbol = symbol;
    tick.timestamp = time;
    tick.server_time = time;
    // The same moment in milliseconds; ask sits 0.0002 above bid, so a bid of 1.0850 gives an ask
    // of 1.0852.
    tick.tm_ms = time * 1000;
    tick.bid = bid;
    tick.ask = bid + 0.0002;
    tick.digits = digits;
    tick.min_vol = 0.01;
    tick.max_vol = 100;
    tick.step_vol = 0.01;
    return tick;
}

QList<PopupMenuChooser::Menu> chooseFromChartMenu(SymbolChartWidget *chart, const QStringList &choices, QPoint at)
{
    PopupMenuChooser chooser(choices);
    // The event carries both the chart-local point and its global position, as the window system
    // would send them.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, chart->mapToGlobal(at));
    // Returns when the menu was answered and what it chose has run.
    QApplication::sendEvent(chart, &event);
    return chooser.menus();
}

QStringList tradeLineTexts(const SymbolChartWidget *chart)
{
    QStringList lines;
    for (int i = 0; i < chart->itemCount(); ++i) {
        auto *item = qobject_cast<QCPItemText *>(chart->item(i));
        // Trade lines are picked out of all plot items by their text prefix, so other text items
        // such as labels are left out.
        if (item && (item->text().startsWith(QLatin1String("Buy ")) || item->text().startsWith(QLatin1String("Sell "))))
            lines.append(item->text());
    }
    // Sorting makes the list comparable with tradeLineTextsOf whatever order the items were added
    // in.
    lines.sort();
    return lines;
}

QStringList tradeLineTextsOf(const QList<Position> &positions, const QString &symbol)
{
    QStringList lines;
    for (const Position &p : positions) {
        if (p.symbol == symbol)
            lines.append(QStringLiteral("%1 %2").arg(p.isSell() ? "Sell" : "Buy", NumberFormat::price(p.open_price, p.digits)));
    }
    lines.sort();
    return lines;
}

QPoint chartPixel(const SymbolChartWidget *chart, double key, double price)
{
    // Prices live on the right-hand axis yAxis2 and keys on xAxis; toPoint rounds to the nearest
    // pixel.
    return QPointF(chart->xAxis->coordToPixel(key), chart->yAxis2->coordToPixel(price)).toPoint();
}

void chartMouse(SymbolChartWidget *chart, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                Qt::MouseButtons held)
{
    // A released button is no longer down, so with the defaults a left release reports no buttons
    // held.
    if (type == QEvent::MouseButtonRelease)
        held &= ~Qt::MouseButtons(button);
    QMouseEvent event(type, pos, chart->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(chart, &event);
}

void drawStroke(SymbolChartWidget *chart, QPoint from, QPoint to)
{
    chartMouse(chart, QEvent::MouseButtonPress, from);
    // A move has no button of its own; the left button is only reported as held.
    chartMouse(chart, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    chartMouse(chart, QEvent::MouseButtonRelease, to);
}

const QString DrawingChart::kServer = QStringLiteral("Main");
const QString DrawingChart::kSymbol = QStringLiteral("EURUSD");

DrawingChart::DrawingChart(int period, bool withHistory)
    : manager(std::make_unique<ChartManager>(nullptr))
{
    manager->setAccount(kLogin, kServer);
    chart = std::make_unique<SymbolChartWidget>(manager.get(), kSymbol, period);
    chart->resize(800, 600);
    // When history is not wanted or never arrives, the default view is still set, so pixel mapping
    // stays the same for every test.
    if (!withHistory || !loadHistory())
        view();
}

DrawingChart::~DrawingChart() = default;

bool DrawingChart::loadHistory()
{
    const QVector<CandleStick> bars = wavyHourlyBars(kBars);
    // A load shows the newest bars; the view before it does not.
    chart->xAxis->setRange(1000, 1001);
    manager->updateChartHistoryFromServer(historyReply(kSymbol, chart->period(), bars));
    // The range the chart moves to once it shows the newest bars; after 5 s it gives up and
    // reports false instead of hanging.
    if (!QTest::qWaitFor([&] { return chart->xAxis->range() == QCPRange(0, 125); }, 5000))
        return false;
    // 60 s after the newest bar's opening, at its close, so the tick falls inside that hourly bar.
    chart->onTick(chartTick(kSymbol, bars.last().timestamp + 60, bars.last().close));
    // The load and the tick move the axes, so the fixed view is set last.
    view();
    return true;
}

void DrawingChart::view(double lowKey, double highKey, double lowPrice, double highPrice)
{
    chart->xAxis->setRange(lowKey, highKey);
    chart->yAxis2->setRange(lowPrice, highPrice);
    chart->replot();
}

QPoint DrawingChart::at(double key, double price) const
{
    return chartPixel(chart.get(), key, price);
}

double DrawingChart::keyAt(QPoint pixel) const
{
    return chart->xAxis->pixelToCoord(pixel.x());
}

double DrawingChart::priceAt(QPoint pixel) const
{
    return chart->yAxis2->pixelToCoord(pixel.y());
}

QMap<QString, QCPAbstractItem *> DrawingChart::objectsByName() const
{
    QMap<QString, QCPAbstractItem *> byName;
    const QMap<QCPAbstractItem *, QString> names = chart->objectNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        byName.insert(it.value(), it.key());
    return byName;
}

QStringList DrawingChart::objectNames() const
{
    // Sorted by name, unlike orderedNames.
    return objectsByName().keys();
}

QStringList DrawingChart::orderedNames() const
{
    QStringList names;
    const QMap<QCPAbstractItem *, QString> byItem = chart->objectNames();
    // Walks objectItems in drawing order; an item with no name gives an empty string.
    for (QCPAbstractItem *item : chart->objectItems())
        names.append(byItem.value(item));
    return names;
}

void DrawingChart::click(QPoint pos)
{
    chartMouse(chart.get(), QEvent::MouseButtonPress, pos);
    chartMouse(chart.get(), QEvent::MouseButtonRelease, pos);
}

bool DrawingChart::redrawTimerRuns() const
{
    // Only a QTimer that is a direct child of the chart is looked at; when there is none, the
    // answer is false.
    const QTimer *timer = chart->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    return timer && timer->isActive();
}

int DrawingChart::tagCount() const
{
    // Counts AxisTag objects at any depth under the price axis.
    return chart->yAxis2->findChildren<AxisTag *>().size();
}

bool DrawingChart::showsText(const QString &text) const
{
    for (QCPItemText *item : itemsOnPlot<QCPItemText>()) {
        // A matching text item that is hidden does not count.
        if (item->text() == text && item->visible())
            return true;
    }
    return false;
}

QList<QCPAbstractItem *> DrawingChart::allItems() const
{
    QList<QCPAbstractItem *> items;
    for (int i = 0; i < chart->itemCount(); ++i)
        items.append(chart->item(i));
    return items;
}

} // namespace TestSupport
