#ifndef CHARTPERIOD_H
#define CHARTPERIOD_H

#include <QString>

// Chart periods in minutes: 1, 5, 15, 30, 60, 240, 1440, 10080, and 40000 for
// the monthly period; every period from 40000 on counts in calendar months.
// Bars are keyed at the start of their period in UTC, aligned to the epoch
// (months at 00:00 UTC of their first day), as the trade server keys them.
namespace ChartPeriod {

constexpr int kMonthly = 40000;
constexpr int kDefault = 60;

// A period below 1 is 1, so that no bar arithmetic divides by zero.
int checked(int period);
bool isMonthly(int period);

// "M1" ... "W1"; "MN" for every other period.
QString label(int period);
// The period of a label of the table; 0 for any other text.
int fromLabel(const QString &label);

// The number of the bar a time falls into: periods since the epoch, or
// calendar months since January 1970 for the monthly period.
qint64 slot(qint64 utcSeconds, int period);
// The start of the bar a time falls into, UTC seconds.
qint64 barStart(qint64 utcSeconds, int period);

// Where a chart with nothing cached asks history from: 2000 bars back, or
// the beginning for the monthly period.
qint64 historyStart(qint64 nowUtcSeconds, int period);

} // namespace ChartPeriod

#endif // CHARTPERIOD_H
