#ifndef CANDLETEXT_H
#define CANDLETEXT_H

#include "candlestick.h"

#include <QString>
#include <QtTest>

// A failed comparison of bars shows each bar's time and prices.
inline char *toString(const CandleStick &bar)
{
    return QTest::toString(QStringLiteral("%1 o %2 h %3 l %4 c %5")
                               .arg(bar.timestamp)
                               .arg(bar.open, 0, 'f', 4)
                               .arg(bar.high, 0, 'f', 4)
                               .arg(bar.low, 0, 'f', 4)
                               .arg(bar.close, 0, 'f', 4));
}

#endif // CANDLETEXT_H
