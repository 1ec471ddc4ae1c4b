#include "mydatetimeticker.h"

#include <QDateTime>

#include <cmath>

namespace {

constexpr int kTickCount = 5;
// Steps in bars, chosen to be readable at minute periods: minutes, hours,
// days, a week and a month of one-minute bars.
const QVector<double> kStepCandidates = { 1, 2, 5, 10, 15, 30, 60, 120, 180, 360, 720, 1440, 2880, 5760, 10080, 43830 };
constexpr double kYearOfMinutes = 525960;
constexpr double kManyYears = 7 * kYearOfMinutes;
// Bar times beyond this many seconds from the epoch are no dates.
constexpr double kLatestTime = 1e13;

// A key truncated toward zero, kept within [low, high] so that a far-off or
// broken range never overflows the conversion to an integer.
qint64 truncatedKey(double key, qint64 low, qint64 high)
{
    if (std::isnan(key) || key <= double(low))
        return low;
    if (key >= double(high))
        return high;
    return qint64(key);
}

} // namespace

MyDateTimeTicker::MyDateTimeTicker()
{
    setTickCount(kTickCount);
}

double MyDateTimeTicker::getTickStep(const QCPRange &range)
{
    const double step = (range.upper - range.lower) / (tickCount() + 1e-10);
    // An empty, inverted or broken range: one bar, which the tick cap below
    // keeps from producing a flood of ticks.
    if (!(step > 0) || !std::isfinite(step))
        return 1;
    if (step < 1)
        return cleanMantissa(step);
    if (step < kManyYears)
        return pickClosest(step, kStepCandidates);
    return cleanMantissa(step / kYearOfMinutes) * kYearOfMinutes;
}

int MyDateTimeTicker::getSubTickCount(double tickStep)
{
    Q_UNUSED(tickStep)
    return m_subTickCount;
}

QString MyDateTimeTicker::getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision)
{
    Q_UNUSED(locale)
    Q_UNUSED(formatChar)
    Q_UNUSED(precision)
    const qint64 count = m_timestamps.size();
    if (!(tick > -1.0) || !(tick < double(count)))
        return QString();
    const qint64 index = qint64(tick); // -0.5 is bar 0
    const double time = m_timestamps.at(int(index));
    if (!(std::fabs(time) < kLatestTime))
        return QString();
    return QDateTime::fromSecsSinceEpoch(qint64(time), Qt::LocalTime).toString(m_dateTimeFormat);
}

QVector<double> MyDateTimeTicker::createTickVector(double tickStep, const QCPRange &range)
{
    QVector<double> ticks;
    m_step = 0;
    const qint64 count = m_timestamps.size();
    if (count == 0)
        return ticks;
    const qint64 start = range.lower < 0 ? 0 : truncatedKey(range.lower, 0, count - 1);
    const qint64 end = truncatedKey(qMin(range.upper, double(count - 1)), 0, count - 1);
    if (end > start && tickStep > 0) {
        // Never more than kMaxTicks, however small the step.
        const double step = qMax(tickStep, double(end - start) / kMaxTicks);
        m_step = step;
        for (double tick = double(start); tick < double(end) && ticks.size() < kMaxTicks; tick += step)
            ticks.append(tick);
    }
    ticks.append(double(end));
    return ticks;
}

QVector<QString> MyDateTimeTicker::createLabelVector(const QVector<double> &ticks, const QLocale &locale,
                                                    QChar formatChar, int precision)
{
    QVector<QString> labels = QCPAxisTicker::createLabelVector(ticks, locale, formatChar, precision);
    // The newest bar in view always has a tick, often only a few bars after
    // the last regular one: that one's label would be written over.
    const int n = ticks.size();
    if (n >= 2 && ticks.at(n - 1) - ticks.at(n - 2) < m_step / 2)
        labels[n - 2].clear();
    return labels;
}
