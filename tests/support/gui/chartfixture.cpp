#include "chartfixture.h"

#include "symbolchartwidget.h"

#include <QApplication>
#include <QContextMenuEvent>

#include <cmath>

namespace TestSupport {

QVector<CandleStick> wavyHourlyBars(int count, qint64 first)
{
    QVector<CandleStick> bars;
    double price = 1.0850;
    for (int i = 0; i < count; ++i) {
        const double open = price;
        const double close = open + 0.0012 * std::sin(i * 0.35) + 0.0003 * std::cos(i * 1.7);
        bars.append(CandleStick{ first + qint64(i) * 3600, open, qMax(open, close) + 0.0004,
                                 qMin(open, close) - 0.0004, close });
        price = close;
    }
    return bars;
}

TickData chartTick(const QString &symbol, qint64 time, double bid, int digits)
{
    TickData tick;
    tick.symbol = symbol;
    tick.timestamp = time;
    tick.server_time = time;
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
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, chart->mapToGlobal(at));
    // Returns when the menu was answered and what it chose has run.
    QApplication::sendEvent(chart, &event);
    return chooser.menus();
}

} // namespace TestSupport
