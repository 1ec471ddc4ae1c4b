#include "mydatetimeticker.h"

#include <QDateTime>
#include <QFontMetrics>

#include <cmath>
#include <limits>

namespace {

constexpr int kTickCount = 5;
// Steps in bars, chosen to be readable at minute periods: minutes, hours,
// days, a week and a month of one-minute bars.
const QVector<double> kStepCandidates = { 1, 2, 5, 10, 15, 30, 60, 120, 180, 360, 720, 1440, 2880, 5760, 10080, 43830 };
constexpr double kYearOfMinutes = 525960;
constexpr double kManyYears = 7 * kYearOfMinutes;
// Bar times beyond this many seconds from the epoch are no dates.
constexpr double kLatestTime = 1e13;
// Room between two labels, in pixels.
constexpr int kLabelGapPx = 8;
// The steps above the candidates: 1, 2 or 5 times a power of ten.
const QVector<double> kMantissas = { 1, 2, 5, 10 };

// The smallest step of the same kind as getTickStep's that is at least
// `least` bars.
double coarserStep(double least)
{
    if (least >= 1 && least <= kStepCandidates.last()) {
        for (double candidate : kStepCandidates) {
            if (candidate >= least)
                return candidate;
        }
    }
    const double unit = least > kStepCandidates.last() ? kYearOfMinutes : 1.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(least / unit)));
    for (double mantissa : kMantissas) {
        if (mantissa * magnitude >= least / unit)
            return mantissa * magnitude * unit;
    }
    return least;
}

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
    double readable = 0;
    if (step < 1)
        readable = cleanMantissa(step);
    else if (step < kManyYears)
        readable = pickClosest(step, kStepCandidates);
    else
        readable = cleanMantissa(step / kYearOfMinutes) * kYearOfMinutes;
    // On a narrow chart the closest step may leave less room than a label
    // takes: a coarser one then, with fewer labels.
    m_spacing = labelSpacing(range);
    return m_spacing > readable ? coarserStep(m_spacing) : readable;
}

double MyDateTimeTicker::labelSpacing(const QCPRange &range)
{
    const QCPAxisRect *axisRect = m_axis ? m_axis->axisRect() : nullptr;
    if (!axisRect || !m_axis->parentPlot() || m_axis->orientation() != Qt::Horizontal)
        return 0;
    // The axis rect keeps the size of the last layout until this one is
    // done, and a resize lays out with the ticks of its first pass: a plot
    // just made narrower is measured by its new viewport less the margins.
    const int laidOut = axisRect->rect().width();
    const int now = m_axis->parentPlot()->viewport().width() - axisRect->margins().left()
        - axisRect->margins().right();
    const int pixels = laidOut > 0 ? qMin(laidOut, now) : now;
    const double bars = range.upper - range.lower;
    if (pixels <= 0 || !(bars > 0) || !std::isfinite(bars))
        return 0;
    return (widestLabel(m_axis->tickLabelFont()) + kLabelGapPx) * bars / pixels;
}

int MyDateTimeTicker::widestLabel(const QFont &font)
{
    if (m_widestLabel > 0 && font == m_measuredFont && m_dateTimeFormat == m_measuredFormat)
        return m_widestLabel;
    // Every month's name, and digits that are wide in most fonts.
    const QFontMetrics metrics(font);
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        const QDateTime sample(QDate(2028, month, 28), QTime(20, 58, 58), Qt::LocalTime);
        const QString label = sample.toString(m_dateTimeFormat);
        widest = qMax(widest, metrics.boundingRect(QRect(), Qt::TextDontClip | Qt::AlignHCenter, label).width());
    }
    m_measuredFont = font;
    m_measuredFormat = m_dateTimeFormat;
    m_widestLabel = widest;
    return widest;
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
    // the last regular one: that one's label would be written over. Without
    // an axis to measure, half a step is taken as a label's room.
    const double room = m_spacing > 0 ? m_spacing : m_step / 2;
    double kept = std::numeric_limits<double>::infinity();
    for (int i = ticks.size() - 1; i >= 0; --i) {
        if (labels.at(i).isEmpty())
            continue;
        if (kept - ticks.at(i) < room)
            labels[i].clear();
        else
            kept = ticks.at(i);
    }
    return labels;
}
