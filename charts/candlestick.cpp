/*
 * Keeps bar lists in ascending time with one bar per time. sortedCandles restores that order,
 * mergeCandles splices a newer list into an older one, and candlesFromJson reads a reply and
 * passes it through sortedCandles. dropFutureCandles trims the tail by binary search, which holds
 * only on a list that is already sorted.
 */
#include "candlestick.h"

#include "jsonread.h"

#include <QJsonObject>

#include <algorithm>
#include <iterator>

bool CandleStick::operator==(const CandleStick &other) const
{
    return timestamp == other.timestamp && open == other.open && high == other.high && low == other.low
        && close == other.close;
}

QVector<CandleStick> sortedCandles(QVector<CandleStick> bars)
{
    const auto byTime = [](const CandleStick &a, const CandleStick &b) { return a.timestamp < b.timestamp; };
    // Files and replies are nearly always in order already: then nothing moves.
    if (!std::is_sorted(bars.cbegin(), bars.cend(), [](const CandleStick &a, const CandleStick &b) {
            return a.timestamp <= b.timestamp;
        })) {
        // Stable, so of equal times the later arrival stays last in its run, which is the one the
        // pass keeps.
        std::stable_sort(bars.begin(), bars.end(), byTime);
        // Of each run of equal times keep the last, the one that came later.
        int out = 0;
        for (int i = 0; i < bars.size(); ++i) {
            // Times 3, 1, 3 sort to 1, 3a, 3b; 3a is skipped because the next bar shares its time,
            // leaving 1, 3b.
            if (i + 1 < bars.size() && bars.at(i + 1).timestamp == bars.at(i).timestamp)
                continue;
            bars[out++] = bars.at(i);
        }
        bars.resize(out);
    }
    return bars;
}

QVector<CandleStick> mergeCandles(const QVector<CandleStick> &older, const QVector<CandleStick> &newer)
{
    if (newer.isEmpty())
        return older;
    if (older.isEmpty())
        return newer;
    // A reply nearly always starts at the newest cached bar: the bars before
    // its first time are copied in one go, only the overlap is merged.
    const auto firstNewer = std::lower_bound(older.cbegin(), older.cend(), newer.first().timestamp,
                                             [](const CandleStick &bar, qint64 time) { return bar.timestamp < time; });
    QVector<CandleStick> merged;
    merged.reserve(older.size() + newer.size());
    std::copy(older.cbegin(), firstNewer, std::back_inserter(merged));
    auto a = firstNewer;
    auto b = newer.cbegin();
    // In the overlap a tie goes to newer: the older bar of that time is stepped over. Older 1, 2,
    // 3 with newer 3, 4 gives 1, 2 copied, then newer's 3, then 4.
    while (a != older.cend() && b != newer.cend()) {
        if (a->timestamp < b->timestamp) {
            merged.append(*a++);
        } else {
            if (a->timestamp == b->timestamp)
                ++a;
            merged.append(*b++);
        }
    }
    while (a != older.cend())
        merged.append(*a++);
    while (b != newer.cend())
        merged.append(*b++);
    return merged;
}

CandleStick joinedCandle(const CandleStick &first, const CandleStick &last)
{
    return CandleStick{ first.timestamp, first.open, qMax(first.high, last.high), qMin(first.low, last.low),
                        last.close };
}

QVector<CandleStick> candlesFromJson(const QJsonArray &array, int *skipped)
{
    QVector<CandleStick> bars;
    bars.reserve(array.size());
    int dropped = 0;
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        CandleStick bar;
        bar.timestamp = JsonRead::int64(object, QLatin1String("datetime"));
        // Either an element that is not an object or a time of 0 or less is dropped and counted,
        // whatever the other fields hold.
        if (!value.isObject() || bar.timestamp <= 0) {
            ++dropped;
            continue;
        }
        bar.open = JsonRead::real(object, QLatin1String("open"));
        bar.high = JsonRead::real(object, QLatin1String("high"));
        bar.low = JsonRead::real(object, QLatin1String("low"));
        bar.close = JsonRead::real(object, QLatin1String("close"));
        bars.append(bar);
    }
    if (skipped)
        *skipped = dropped;
    return sortedCandles(bars);
}

int dropFutureCandles(QVector<CandleStick> *bars, qint64 now)
{
    const qint64 latest = now + kMaxCandleSecondsAhead;
    // upper_bound finds the first bar strictly after now plus a day, so a bar opening exactly at
    // that limit stays. With now = 1000, a bar at 87400 stays and one at 87401 is dropped,
    // together with every bar after it.
    const auto firstFuture = std::upper_bound(bars->cbegin(), bars->cend(), latest,
                                              [](qint64 time, const CandleStick &bar) { return time < bar.timestamp; });
    const int dropped = int(bars->cend() - firstFuture);
    bars->resize(bars->size() - dropped);
    return dropped;
}
