/*
 * Turns chart periods into labels, bar numbers and bar start times. Fixed periods are whole
 * minutes, and their bars are epoch-aligned by floor division of UTC seconds; from kMonthly up,
 * bars are calendar months taken from the UTC date. periodSeconds routes every minute-based period
 * through checked, so a period below 1 never reaches a division.
 */
#include "chartperiod.h"

#include <QDateTime>

namespace ChartPeriod {

namespace {

struct Entry
{
    int period;
    const char *label;
};

// label and fromLabel both scan this table; kMonthly is the only entry labelled "MN".
constexpr Entry kPeriods[] = { { 1, "M1" },    { 5, "M5" },    { 15, "M15" },    { 30, "M30" },     { 60, "H1" },
                               { 240, "H4" },  { 1440, "D1" }, { 10080, "W1" }, { kMonthly, "MN" } };

// Bars a chart with nothing cached asks for.
constexpr qint64 kInitialBars = 2000;

// Rounds toward minus infinity, not toward zero as C++ division does, so a time before the epoch
// falls into the bar that started before it: floorDiv(-1, 60) is -1, not 0.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0))
        --q;
    return q;
}

qint64 periodSeconds(int period)
{
    return qint64(checked(period)) * 60;
}

} // namespace

int checked(int period)
{
    return period < 1 ? 1 : period;
}

bool isMonthly(int period)
{
    return period >= kMonthly;
}

QString label(int period)
{
    for (const Entry &entry : kPeriods) {
        if (entry.period == period)
            return QLatin1String(entry.label);
    }
    return QStringLiteral("MN");
}

int fromLabel(const QString &text)
{
    for (const Entry &entry : kPeriods) {
        if (text == QLatin1String(entry.label))
            return entry.period;
    }
    return 0;
}

qint64 slot(qint64 utcSeconds, int period)
{
    if (!isMonthly(period))
        return floorDiv(utcSeconds, periodSeconds(period));
    const QDate date = QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC).date();
    // January 1970 is 0, and each later month adds one; twelve per year, so month numbers run on
    // across year boundaries.
    return (qint64(date.year()) - 1970) * 12 + (date.month() - 1);
}

qint64 barStart(qint64 utcSeconds, int period)
{
    if (!isMonthly(period))
        return slot(utcSeconds, period) * periodSeconds(period);
    const QDate date = QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC).date();
    return QDateTime(QDate(date.year(), date.month(), 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
}

qint64 historyStart(qint64 nowUtcSeconds, int period)
{
    if (isMonthly(period))
        return 0;
    // Example for H1: 2000 × 3600 = 7,200,000 seconds before now, clamped to 0 if now is earlier
    // than that.
    return qMax<qint64>(0, nowUtcSeconds - kInitialBars * periodSeconds(period));
}

} // namespace ChartPeriod
