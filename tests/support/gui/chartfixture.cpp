#include "chartfixture.h"

#include "symbolchartwidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QMouseEvent>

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

QPoint chartPixel(const SymbolChartWidget *chart, double key, double price)
{
    return QPointF(chart->xAxis->coordToPixel(key), chart->yAxis2->coordToPixel(price)).toPoint();
}

void chartMouse(SymbolChartWidget *chart, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                Qt::MouseButtons held)
{
    if (type == QEvent::MouseButtonRelease)
        held &= ~Qt::MouseButtons(button);
    QMouseEvent event(type, pos, chart->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(chart, &event);
}

void drawStroke(SymbolChartWidget *chart, QPoint from, QPoint to)
{
    chartMouse(chart, QEvent::MouseButtonPress, from);
    chartMouse(chart, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    chartMouse(chart, QEvent::MouseButtonRelease, to);
}

} // namespace TestSupport
