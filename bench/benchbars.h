#ifndef BENCHBARS_H
#define BENCHBARS_H

#include "candlestick.h"

#include <QVector>

#include <cmath>

// Hourly bars from `first` (UTC seconds) on, in a wave around 1.1, each bar's
// wicks `wick` beyond its body: the history the chart and indicator
// benchmarks load.
inline QVector<CandleStick> wavyHourlyBars(int count, qint64 first = 1000000000, double wick = 0.0004)
{
    QVector<CandleStick> bars;
    bars.reserve(count);
    double price = 1.1;
    for (int i = 0; i < count; ++i) {
        const double next = price + 0.0012 * std::sin(i * 0.35) + 0.0003 * std::cos(i * 1.7);
        bars.append(CandleStick{ first + qint64(i) * 3600, price, qMax(price, next) + wick, qMin(price, next) - wick,
                                 next });
        price = next;
    }
    return bars;
}

#endif // BENCHBARS_H
