#ifndef CHARTFIXTURE_H
#define CHARTFIXTURE_H

#include "candlestick.h"
#include "marketdata.h"
#include "popupmenuchooser.h"

#include <QEvent>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QVector>

class SymbolChartWidget;

namespace TestSupport {

// Hourly bars from `first` (UTC seconds) on, in a gentle wave so that candles
// rise and fall and every indicator has something to show.
QVector<CandleStick> wavyHourlyBars(int count, qint64 first = 1709510400);

// A chart-history reply of the server ("res_code" 3) carrying the bars.
QJsonObject historyReply(const QString &symbol, int period, const QVector<CandleStick> &bars);

// A tick of the symbol at a time, with its bid and ask.
TickData chartTick(const QString &symbol, qint64 time, double bid, int digits = 5);

// Right-clicks the chart as the platform reports it (a context-menu request
// at a point of the chart) and answers the menus that open with `choices`,
// by entry text, one menu after the other; returns what each menu offered.
QList<PopupMenuChooser::Menu> chooseFromChartMenu(SymbolChartWidget *chart, const QStringList &choices,
                                                  QPoint at = QPoint(100, 100));

// The pixel of a bar key and a price on the chart's price pane.
QPoint chartPixel(const SymbolChartWidget *chart, double key, double price);

// A mouse event on the chart as the window system delivers it: `button` is
// the one pressed or released, `held` the buttons down during and after it.
void chartMouse(SymbolChartWidget *chart, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                Qt::MouseButtons held = Qt::LeftButton);
// One stroke of a drawing tool: a left press, a move with the button held and
// the release.
void drawStroke(SymbolChartWidget *chart, QPoint from, QPoint to);

} // namespace TestSupport

#endif // CHARTFIXTURE_H
