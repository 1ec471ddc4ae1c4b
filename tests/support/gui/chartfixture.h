#ifndef CHARTFIXTURE_H
#define CHARTFIXTURE_H

#include "candlestick.h"
#include "marketdata.h"
#include "popupmenuchooser.h"

#include <QList>
#include <QPoint>
#include <QStringList>
#include <QVector>

class SymbolChartWidget;

namespace TestSupport {

// Hourly bars from `first` (UTC seconds) on, in a gentle wave so that candles
// rise and fall and every indicator has something to show.
QVector<CandleStick> wavyHourlyBars(int count, qint64 first = 1709510400);

// A tick of the symbol at a time, with its bid and ask.
TickData chartTick(const QString &symbol, qint64 time, double bid, int digits = 5);

// Right-clicks the chart as the platform reports it (a context-menu request
// at a point of the chart) and answers the menus that open with `choices`,
// by entry text, one menu after the other; returns what each menu offered.
QList<PopupMenuChooser::Menu> chooseFromChartMenu(SymbolChartWidget *chart, const QStringList &choices,
                                                  QPoint at = QPoint(100, 100));

} // namespace TestSupport

#endif // CHARTFIXTURE_H
