#ifndef CANDLESTICK_H
#define CANDLESTICK_H

#include <QJsonArray>
#include <QMetaType>
#include <QVector>

// One bar of a chart. Lists of bars are in ascending time, one bar per time.
struct CandleStick
{
    qint64 timestamp = 0; // UTC seconds, the start of the bar; the bar's key
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;

    bool operator==(const CandleStick &other) const;
    bool operator!=(const CandleStick &other) const { return !(*this == other); }
};

// Bars in any order, possibly with repeated times, into ascending time with
// one bar per time: of equal times the one that came later wins.
QVector<CandleStick> sortedCandles(QVector<CandleStick> bars);

// Both lists in ascending time, one bar per time. Every bar of `newer` goes
// in, replacing the bar of its time in `older`; the other bars of `older` stay.
QVector<CandleStick> mergeCandles(const QVector<CandleStick> &older, const QVector<CandleStick> &newer);

// One bar of a period as two sources saw it, each from the moment it began to
// watch: `first`'s open (it saw the period begin), the higher high, the lower
// low and `last`'s close (it saw the period go on longest). Keyed at `first`'s
// time. A server's bar built while its period still formed, and the bar a
// chart's ticks made of the same period from the middle of it, are each part
// of the bar; so are the bars two charts of one symbol and period hand over.
CandleStick joinedCandle(const CandleStick &first, const CandleStick &last);

// The bars of a chart-history reply's "array" in ascending time. Elements that
// are not objects or carry no time above 0 are skipped; a missing or
// non-numeric price reads as 0.
QVector<CandleStick> candlesFromJson(const QJsonArray &array, int *skipped = nullptr);

// No server knows a bar that opens later than this after the computer's clock
// (a day: room for any server's time zone and a wrong clock). One such bar
// kept would have every later request ask from it, and the chart would stop.
constexpr qint64 kMaxCandleSecondsAhead = 24 * 60 * 60;
// Takes the bars that open more than kMaxCandleSecondsAhead after `now` (UTC
// seconds) out of a list in ascending time; returns how many.
int dropFutureCandles(QVector<CandleStick> *bars, qint64 now);

Q_DECLARE_METATYPE(CandleStick)
Q_DECLARE_METATYPE(QVector<CandleStick>)

#endif // CANDLESTICK_H
