/*
 * Computes chart indicator lines from parallel bar vectors (key and open, high, low, close prices)
 * into Series that keep their points between calls, so each call only extends them. Every
 * calculator first calls resumeAt, which keeps the points already computed, drops the point of a
 * bar still forming and restarts a series longer than the bars allow. It then appends one point
 * per remaining bar through the shared window, average and price helpers. Some calculators stop
 * one bar before the newest; others include it and compute it again on the next call. update runs
 * each enabled calculator on one Results and one Bars with periods from Period, and the parabolic
 * SAR also carries a SarState between calls.
 */
#include "indicators.h"

#include <QtGlobal>

#include <climits>
#include <cmath>
#include <initializer_list>

namespace Indicators {

namespace Line {
// These are the names under which the calculators file their series in a Lines, so every
// lines[...] lookup reaches the same series.
const QString Adx = QStringLiteral("adx");
const QString PlusDi = QStringLiteral("pdi");
const QString MinusDi = QStringLiteral("mdi");
const QString Middle = QStringLiteral("ml");
const QString Top = QStringLiteral("tl");
const QString Bottom = QStringLiteral("bl");
const QString FastEma = QStringLiteral("fastEMA");
const QString SlowEma = QStringLiteral("slowEMA");
const QString Macd = QStringLiteral("MACD");
const QString Signal = QStringLiteral("signal");
const QString Upper = QStringLiteral("upper");
const QString Lower = QStringLiteral("lower");
const QString Jaws = QStringLiteral("jaws");
const QString Teeth = QStringLiteral("teeth");
const QString Lips = QStringLiteral("lips");
const QString Rvi1 = QStringLiteral("rvi1");
const QString Rvi2 = QStringLiteral("rvi2");
} // namespace Line

void Series::clear()
{
    keys.clear();
    values.clear();
    changedFrom = 0;
}

// keys and values grow together, so point j is (keys[j], values[j]).
void Series::append(double key, double value)
{
    keys.append(key);
    values.append(value);
}

// A negative size counts as 0. changedFrom is lowered to the new size, so truncating to 9 turns a
// changedFrom of 12 into 9, the first point that will be appended again.
void Series::truncate(int size)
{
    size = qMax(0, size);
    if (size < keys.size())
        keys.resize(size);
    if (size < values.size())
        values.resize(size);
    changedFrom = qMin(changedFrom, size);
}

namespace {

// This is the fewest bars the Alligator needs; each of its three lines pairs a smoothing period
// with a shift in bars. kCciFactor scales the CCI's mean deviation.
constexpr int kAlligatorMinBars = 52;
constexpr int kJawsPeriod = 13, kJawsShift = 8;
constexpr int kTeethPeriod = 8, kTeethShift = 5;
constexpr int kLipsPeriod = 5, kLipsShift = 3;
constexpr double kCciFactor = 0.015;

// The bars every given vector holds.
int barCount(std::initializer_list<const QVector<double> *> vectors)
{
    // INT_MAX stands for "no vector seen yet", so an empty list gives 0. Sizes 10 and 9 give 9,
    // which keeps every loop index inside every vector.
    int n = INT_MAX;
    for (const QVector<double> *v : vectors)
        n = qMin(n, v->size());
    return n == INT_MAX ? 0 : n;
}

// Prepares series whose point j belongs to bar `first` + j and whose range
// ends at bar `last` (last >= first), and returns the first bar to compute.
// When the range reaches the newest bar, the last point held was computed
// while its bar was still forming and is dropped to be computed again. Series
// holding more points than the range allows came from other bars and start
// afresh; lines of one calculator always keep the same number of points.
int resumeAt(std::initializer_list<Series *> series, int first, int last, bool reachesNewest)
{
    // With first 0, last 9 and every line holding 10 points, held becomes 9 and bar 9 is computed
    // again. With 12 points, held is 0 and all lines start over. Lines of unequal size are cut to
    // the shortest.
    int held = INT_MAX;
    for (const Series *s : series)
        held = qMin(held, s->size());
    if (held > last - first + 1)
        held = 0;
    if (reachesNewest && held > 0)
        --held;
    for (Series *s : series)
        s->truncate(held);
    return first + held;
}

// A whole number, cut toward zero as through a 32-bit int, without the
// undefined conversion of a value that does not fit.
double truncated(double value)
{
    // NaN and infinities become 0. 1e12 is clamped to 2147483647 before trunc, and -3.7 gives -3.
    if (!std::isfinite(value))
        return 0;
    return std::trunc(qBound(double(INT_MIN), value, double(INT_MAX)));
}

double ratio(double numerator, double denominator)
{
    // A zero denominator yields 0 instead of an infinity or NaN, which keeps flat ranges at 0.
    return denominator == 0 ? 0 : numerator / denominator;
}

// 100 - 100 / (up / down + 1): 100 when nothing went down, 50 when nothing moved.
double strengthIndex(double up, double down)
{
    // Up 3 and down 1 give 100 - 100 / 4 = 75.
    if (down == 0)
        return up == 0 ? 50 : 100;
    return 100 - 100 / (up / down + 1);
}

// Both bounds are inclusive; from > to sums nothing.
double windowSum(const QVector<double> &x, int from, int to)
{
    double sum = 0;
    for (int j = from; j <= to; ++j)
        sum += x[j];
    return sum;
}

double trueRange(const QVector<double> &high, const QVector<double> &low, const QVector<double> &close, int m)
{
    // Needs m >= 1, since it reads the close of bar m - 1.
    const double previous = close[m - 1];
    return qMax(high[m] - low[m], qMax(std::abs(high[m] - previous), std::abs(low[m] - previous)));
}

} // namespace

// --- Shared routines --------------------------------------------------------

double appliedPrice(const QVector<double> &open, const QVector<double> &high, const QVector<double> &low,
                    const QVector<double> &close, int i, int code)
{
    // Any other code, PriceClose included, falls through to the close. PriceWeighted counts the
    // close twice.
    switch (code) {
    case PriceOpen:
        return open[i];
    case PriceHigh:
        return high[i];
    case PriceLow:
        return low[i];
    case PriceMedian:
        return (high[i] + low[i]) * 0.5;
    case PriceTypical:
        return (close[i] + high[i] + low[i]) / 3;
    case PriceWeighted:
        return (close[i] + close[i] + high[i] + low[i]) * 0.25;
    default:
        return close[i];
    }
}

double appliedPriceAverage(const QVector<double> &open, const QVector<double> &high, const QVector<double> &low,
                           const QVector<double> &close, int i, int p, int code)
{
    // The window is clipped at bar 0, so early bars average fewer prices: i 2 with p 5 averages
    // bars 0 to 2. Only p < 1 leaves i below from, and that returns 0.
    const int from = qMax(i - p + 1, 0);
    double sum = 0;
    for (int j = from; j <= i; ++j)
        sum += appliedPrice(open, high, low, close, j, code);
    return i >= from ? sum / (i - from + 1) : 0;
}

double appliedPriceEma(const QVector<double> &open, const QVector<double> &high, const QVector<double> &low,
                       const QVector<double> &close, double previous, int i, int p, int code)
{
    // Until p bars exist, the value is the plain average of bars 0 to i, so `previous` is ignored
    // and a first call can pass 0. From bar p on, k is 2 / (p + 1), which is 2/13 for p 12.
    if (i < p)
        return appliedPriceAverage(open, high, low, close, i, i + 1, code);
    const double k = 2.0 / (p + 1.0);
    return (1 - k) * previous + k * appliedPrice(open, high, low, close, i, code);
}

double windowMean(const QVector<double> &x, int i, int p)
{
    // Clipped at bar 0 like appliedPriceAverage; p < 1 gives 0.
    const int from = qMax(i - p + 1, 0);
    return i >= from ? windowSum(x, from, i) / (i - from + 1) : 0;
}

double windowStdDev(const QVector<double> &x, int i, int p, double mean)
{
    // Divides by the bar count, not count - 1, and measures around the mean the caller passes in;
    // p < 1 gives 0.
    const int from = qMax(i - p + 1, 0);
    if (i < from)
        return 0;
    double squares = 0;
    for (int j = from; j <= i; ++j)
        squares += (x[j] - mean) * (x[j] - mean);
    return std::sqrt(squares / (i - from + 1));
}

double windowEma(const QVector<double> &x, int p, int i)
{
    // Starts from x[i] and folds in the older bars i - 1 down to i - p + 1, each moving the value
    // toward itself by k. Callers must keep i >= p - 1, or x is read below index 0.
    const double k = 2.0 / (p + 1.0);
    double value = x[i];
    for (int j = i - 1; j >= i - p + 1; --j)
        value += (x[j] - value) * k;
    return value;
}

QVector<double> syntheticVolume(const QVector<double> &key, int from, const RandomSource &random)
{
    // Bars before `from` keep volume 0; if `from` is negative, every bar gets random() % 1000 +
    // 100.
    QVector<double> volume(key.size(), 0.0);
    for (int i = qMax(from, 0); i < volume.size(); ++i)
        volume[i] = double(random() % 1000 + 100);
    return volume;
}

// --- Calculators --------------------------------------------------------------

void calculateADX(Lines &lines, const QVector<double> &key, const QVector<double> &high,
                  const QVector<double> &low, const QVector<double> &close, int period)
{
    const int n = barCount({ &key, &high, &low, &close });
    if (period < 1 || n < 1)
        return;
    // Point 0 is (0, 0) and point i belongs to bar i, so values[i - 1] is the previous bar's
    // smoothed value. With fewer than `period` bars, only that first point is kept.
    Series &adx = lines[Line::Adx];
    Series &pdi = lines[Line::PlusDi];
    Series &mdi = lines[Line::MinusDi];
    // The lines start with the point (0, 0). While it is all they hold,
    // resuming drops it as the last point, and it is put back.
    const int from = resumeAt({ &adx, &pdi, &mdi }, 0, n - 1, true);
    if (from == 0) {
        for (Series *s : { &adx, &pdi, &mdi })
            s->append(0.0, 0.0);
    }
    if (n < period)
        return;

    const double k = 2.0 / (period + 1.0);
    // Bar 0 has no bar before it, so the loop starts at 1 even when all lines start afresh.
    for (int i = qMax(from, 1); i < n; ++i) {
        double plusDm = qMax(high[i] - high[i - 1], 0.0);
        double minusDm = qMax(low[i - 1] - low[i], 0.0);
        // Only the larger directional move counts, and equal moves both count as none. A high up 2
        // with a low down 1 gives +DM 2 and -DM 0.
        if (plusDm > minusDm) {
            minusDm = 0;
        } else if (minusDm > plusDm) {
            plusDm = 0;
        } else {
            plusDm = minusDm = 0;
        }
        const double range = qMax(std::abs(low[i] - close[i - 1]),
                                  qMax(std::abs(high[i] - close[i - 1]), std::abs(high[i] - low[i])));
        const double rawPlus = ratio(plusDm * 100, range);
        const double rawMinus = ratio(minusDm * 100, range);
        // Both directional lines and the ADX are smoothed with k = 2 / (period + 1) and cut to
        // whole numbers. With plus 30 and minus 10, dx is 20 / 40 * 100 = 50.
        const double plus = truncated((1 - k) * pdi.values[i - 1] + k * rawPlus);
        const double minus = truncated((1 - k) * mdi.values[i - 1] + k * rawMinus);
        const double dx = ratio(std::abs(plus - minus), plus + minus) * 100;
        adx.append(key[i], truncated((1 - k) * adx.values[i - 1] + k * dx));
        pdi.append(key[i], plus);
        mdi.append(key[i], minus);
    }
}

void calculateBollingerBands(Lines &lines, const QVector<double> &key, const QVector<double> &close, int period,
                             int width)
{
    const int n = barCount({ &key, &close });
    if (period < 1 || n < 1)
        return;
    Series &middle = lines[Line::Middle];
    Series &top = lines[Line::Top];
    Series &bottom = lines[Line::Bottom];
    // Point i is bar i. Early bars use the clipped window, so bar 0 has deviation 0 and all three
    // lines sit at its close. The bands sit `width` population deviations from the mean.
    for (int i = resumeAt({ &middle, &top, &bottom }, 0, n - 1, true); i < n; ++i) {
        const double mean = windowMean(close, i, period);
        const double deviation = windowStdDev(close, i, period, mean);
        middle.append(key[i], mean);
        top.append(key[i], mean + width * deviation);
        bottom.append(key[i], mean - width * deviation);
    }
}

void calculateCCI(Series &series, const QVector<double> &key, const QVector<double> &open,
                  const QVector<double> &high, const QVector<double> &low, const QVector<double> &close, int period,
                  int code)
{
    // Stops one bar before the newest, so no point reads the bar still forming and nothing has to
    // be dropped on resume. Fewer than 2 bars give no points.
    const int last = barCount({ &key, &open, &high, &low, &close }) - 2;
    if (period < 1 || last < 0)
        return;
    for (int i = resumeAt({ &series }, 0, last, false); i <= last; ++i) {
        const double average = appliedPriceAverage(open, high, low, close, i, period, code);
        double deviation = 0;
        for (int j = qMax(i - period + 1, 0); j <= i; ++j)
            deviation += std::abs(appliedPrice(open, high, low, close, j, code) - average);
        // The summed deviation is divided by `period` even where the clipped window is shorter,
        // then scaled by 0.015. A zero deviation makes the point 0.
        deviation = deviation * kCciFactor / period;
        series.append(key[i], ratio(appliedPrice(open, high, low, close, i, code) - average, deviation));
    }
}

void calculateMACD(Lines &lines, const QVector<double> &key, const QVector<double> &open,
                   const QVector<double> &high, const QVector<double> &low, const QVector<double> &close, int fast,
                   int slow, int signal, int code)
{
    const int last = barCount({ &key, &open, &high, &low, &close }) - 2;
    if (fast < 1 || slow < 1 || signal < 1 || last < 0)
        return;
    Series &fastLine = lines[Line::FastEma];
    Series &slowLine = lines[Line::SlowEma];
    Series &macdLine = lines[Line::Macd];
    Series &signalLine = lines[Line::Signal];
    const double k = 2.0 / (signal + 1.0);
    // Point i is bar i, so values[i - 1] is the previous bar's value. At bar 0 each EMA starts
    // from the average and the signal from 0, which gives signal = macd * k.
    for (int i = resumeAt({ &fastLine, &slowLine, &macdLine, &signalLine }, 0, last, false); i <= last; ++i) {
        const bool first = i == 0;
        const double fastValue =
            appliedPriceEma(open, high, low, close, first ? 0 : fastLine.values[i - 1], i, fast, code);
        const double slowValue =
            appliedPriceEma(open, high, low, close, first ? 0 : slowLine.values[i - 1], i, slow, code);
        const double macd = fastValue - slowValue;
        fastLine.append(key[i], fastValue);
        slowLine.append(key[i], slowValue);
        macdLine.append(key[i], macd);
        signalLine.append(key[i], macd * k + (1 - k) * (first ? 0 : signalLine.values[i - 1]));
    }
}

void calculateMomentum(Series &series, const QVector<double> &key, const QVector<double> &open,
                       const QVector<double> &high, const QVector<double> &low, const QVector<double> &close,
                       int period, int code)
{
    const int last = barCount({ &key, &open, &high, &low, &close }) - 2;
    if (period < 1 || last < period)
        return;
    // Point j is bar period + j. With period 10, bar 10 compares its price with bar 0's, so 105
    // over 100 gives 105; a zero base price gives 0.
    for (int i = resumeAt({ &series }, period, last, false); i <= last; ++i) {
        const double base = appliedPrice(open, high, low, close, i - period, code);
        series.append(key[i], ratio(appliedPrice(open, high, low, close, i, code) * 100, base));
    }
}

void calculateMovingAverage(Series &series, const QVector<double> &key, const QVector<double> &open,
                            const QVector<double> &high, const QVector<double> &low, const QVector<double> &close,
                            int period, const QString &method, int code)
{
    Q_UNUSED(method) // "Simple" is the only method
    const int last = barCount({ &key, &open, &high, &low, &close }) - 2;
    if (period < 1 || last < 0)
        return;
    // Stops before the newest bar like calculateCCI; point i is the clipped average of up to
    // `period` prices ending at bar i.
    for (int i = resumeAt({ &series }, 0, last, false); i <= last; ++i)
        series.append(key[i], appliedPriceAverage(open, high, low, close, i, period, code));
}

void calculateParabolicSAR(const QVector<double> &key, const QVector<double> &high, const QVector<double> &low,
                           Series &series, double step, double maximum, SarState *state)
{
    const int n = barCount({ &key, &high, &low });
    if (n < 2)
        return;
    SarState none;
    SarState &kept = state ? *state : none;
    int from = resumeAt({ &series }, 0, n - 1, true);
    // Resuming needs where the SAR stood after the bar before the first one
    // computed; after bar 0 that is where every run starts.
    if (from > 1 && kept.bar != from - 1) {
        series.truncate(0);
        from = 0;
    }
    // Starting at bar 0 or 1, the state is seeded from bar 0's low and high with the factor at
    // `step`. Without a `state`, the seed lives only for this call.
    if (from <= 1)
        kept = SarState{ 0, true, low[0], high[0], step };
    // The series is sized to every bar and written by index, so point i is bar i and a resumed run
    // overwrites the newest point in place.
    series.keys.resize(n);
    series.values.resize(n);
    double *keys = series.keys.data();
    double *values = series.values.data();
    if (from == 0) {
        keys[0] = key[0];
        values[0] = 0;
    }

    SarState s = kept;
    for (int i = qMax(from, 1); i < n; ++i) {
        // The SAR moves toward the extreme by the factor, and each new extreme raises the factor
        // by `step` up to `maximum`; with 0.02 and 0.2 it tops out after nine new extremes. A bar
        // that crosses the SAR flips the trend, puts the SAR at the old extreme and resets the
        // factor to `step`.
        s.sar += s.factor * (s.extreme - s.sar);
        if (s.rising) {
            if (high[i] > s.extreme) {
                s.extreme = high[i];
                s.factor = qMin(s.factor + step, maximum);
            }
            if (low[i] < s.sar) {
                s.rising = false;
                s.sar = s.extreme;
                s.extreme = low[i];
                s.factor = step;
            }
        } else {
            if (low[i] < s.extreme) {
                s.extreme = low[i];
                s.factor = qMin(s.factor + step, maximum);
            }
            if (high[i] > s.sar) {
                s.rising = true;
                s.sar = s.extreme;
                s.extreme = high[i];
                s.factor = step;
            }
        }
        s.bar = i;
        keys[i] = key[i];
        values[i] = s.sar;
        // The newest bar is still forming: the next run goes on from the bar
        // before it.
        if (i == n - 2)
            kept = s;
    }
}

void calculateEnvelopes(const QVector<double> &key, const QVector<double> &close, Lines &lines, int period,
                        double deviation)
{
    const int n = barCount({ &key, &close });
    if (period < 1 || n < period)
        return;
    Series &upper = lines[Line::Upper];
    Series &lower = lines[Line::Lower];
    for (int i = resumeAt({ &upper, &lower }, 0, n - 1, true); i < n; ++i) {
        if (i < period - 1) {
            upper.append(key[i], 0);
            lower.append(key[i], 0);
            continue;
        }
        const double average = windowSum(close, i - period + 1, i) / period;
        upper.append(key[i], average * (1 + deviation / 100));
        lower.append(key[i], average * (1 - deviation / 100));
    }
}

void calculateAlligator(const QVector<double> &key, const QVector<double> &close, Lines &lines)
{
    const int n = barCount({ &key, &close });
    if (n < kAlligatorMinBars)
        return;
    const struct
    {
        const QString &name;
        int period;
        int shift;
    } parts[] = { { Line::Jaws, kJawsPeriod, kJawsShift },
                  { Line::Teeth, kTeethPeriod, kTeethShift },
                  { Line::Lips, kLipsPeriod, kLipsShift } };
    for (const auto &part : parts) {
        // The point of bar j is the smoothed average of bar j - shift: later
        // in time and cut at the newest bar, so no point reads the bar still
        // forming, and the average of the bar before is the point before.
        Series &line = lines[part.name];
        const int p = part.period;
        // Point j is bar j. For the jaws (period 13, shift 8), points 0 to 19 are 0, point 20 is
        // the plain average of closes 0 to 12, and each later point smooths the previous point
        // with close j - 8.
        for (int j = resumeAt({ &line }, 0, n - 1, false); j < n; ++j) {
            const int i = j - part.shift;
            double value = 0;
            if (i == p - 1)
                value = windowSum(close, 0, p - 1) / p;
            else if (i > p - 1)
                value = ((p - 1) * line.values.at(j - 1) + close[i]) / p;
            line.append(key[j], value);
        }
    }
}

void calculateRSI(Series &series, const QVector<double> &key, const QVector<double> &close, int period)
{
    const int n = barCount({ &key, &close });
    if (period < 1 || n <= period)
        return;
    // Point j is bar period + j. Each point sums the last `period` one-bar gains and losses
    // afresh, so bar i reads closes i - period to i; gains of 7 against losses of 7 give 50.
    for (int i = resumeAt({ &series }, period, n - 1, true); i < n; ++i) {
        double gain = 0;
        double loss = 0;
        for (int j = i - period + 1; j <= i; ++j) {
            const double change = close[j] - close[j - 1];
            if (change > 0)
                gain += change;
            else if (change < 0)
                loss -= change;
        }
        series.append(key[i], strengthIndex(gain / period, loss / period));
    }
}

void calculateStandardDeviation(Series &series, const QVector<double> &key, const QVector<double> &close,
                                int period)
{
    const int n = barCount({ &key, &close });
    if (period < 2 || n <= period)
        return;
    // The squares are divided by period - 1, which is why period must be at least 2; point j is
    // bar period + j.
    for (int i = resumeAt({ &series }, period, n - 1, true); i < n; ++i) {
        const double mean = windowSum(close, i - period + 1, i) / period;
        double squares = 0;
        for (int j = i - period + 1; j <= i; ++j)
            squares += (close[j] - mean) * (close[j] - mean);
        series.append(key[i], std::sqrt(squares / (period - 1)));
    }
}

void calculateForceIndex(Series &series, const QVector<double> &key, const QVector<double> &close,
                         const QVector<double> &volume, int period)
{
    const int n = barCount({ &key, &close, &volume });
    if (period < 1 || n <= period)
        return;
    // The period only sets the first bar: each point is the one-bar close change times that bar's
    // volume.
    for (int i = resumeAt({ &series }, period, n - 1, true); i < n; ++i)
        series.append(key[i], (close[i] - close[i - 1]) * volume[i]);
}

void calculateWilliamsR(Series &series, const QVector<double> &key, const QVector<double> &high,
                        const QVector<double> &low, const QVector<double> &close, int period)
{
    const int n = barCount({ &key, &high, &low, &close });
    if (period < 1 || n <= period)
        return;
    // Point j is bar period + j. Values run from 0 when the close is at the window's highest high
    // to -100 at its lowest low, and a flat window gives 0.
    for (int i = resumeAt({ &series }, period, n - 1, true); i < n; ++i) {
        double highest = high[i - period + 1];
        double lowest = low[i - period + 1];
        for (int j = i - period + 2; j <= i; ++j) {
            highest = qMax(highest, high[j]);
            lowest = qMin(lowest, low[j]);
        }
        series.append(key[i], ratio(highest - close[i], highest - lowest) * -100);
    }
}

void calculateATR(Series &series, const QVector<double> &key, const QVector<double> &high,
                  const QVector<double> &low, const QVector<double> &close, int period)
{
    const int n = barCount({ &key, &high, &low, &close });
    if (period < 1 || n <= period)
        return;
    // Summed afresh per bar rather than as a running sum, so that a resumed
    // series holds the very values of one pass.
    for (int i = resumeAt({ &series }, period, n - 1, true); i < n; ++i) {
        double sum = 0;
        for (int m = i - period + 1; m <= i; ++m)
            sum += trueRange(high, low, close, m);
        series.append(key[i], sum / period);
    }
}

void calculateDeMarker(Series &series, const QVector<double> &key, const QVector<double> &high,
                       const QVector<double> &low, int period)
{
    const int n = barCount({ &key, &high, &low });
    if (period < 1 || n <= period)
        return;
    // Point j is bar period + j; a bar whose up and down moves are equal counts on the down side.
    for (int i = resumeAt({ &series }, period, n - 1, true); i < n; ++i) {
        double sumUp = 0;
        double sumDown = 0;
        for (int m = i - period + 1; m <= i; ++m) {
            const double up = high[m] - high[m - 1];
            const double down = low[m - 1] - low[m];
            // A move against its side counts as none, so the value stays in [0, 1].
            if (up > down)
                sumUp += qMax(up, 0.0);
            else
                sumDown += qMax(down, 0.0);
        }
        series.append(key[i], ratio(sumUp, sumUp + sumDown));
    }
}

void calculateAccumulationDistribution(Series &series, const QVector<double> &key, const QVector<double> &high,
                                       const QVector<double> &low, const QVector<double> &close)
{
    const int n = barCount({ &key, &high, &low, &close });
    if (n < 2)
        return;
    const int from = resumeAt({ &series }, 1, n - 1, true);
    // Point j is bar j + 1. After resumeAt, the last kept point is the sum through the bar before
    // `from`, so the running total continues from it instead of restarting.
    double running = series.isEmpty() ? 0 : series.values.constLast();
    for (int m = from; m < n; ++m) {
        if (high[m] != low[m])
            running = ((close[m] - low[m]) - (high[m] - close[m])) / (high[m] - low[m]) * key[m] + running;
        series.append(key[m], running);
    }
}

void calculateOBV(Series &series, const QVector<double> &key, const QVector<double> &close,
                  const QVector<double> &volume)
{
    const int n = barCount({ &key, &close, &volume });
    if (n < 2)
        return;
    const int from = resumeAt({ &series }, 1, n - 1, true);
    // Point j is bar j + 1, and as in the accumulation line the running total resumes from the
    // last kept point. An unchanged close adds nothing.
    double running = series.isEmpty() ? 0 : series.values.constLast();
    for (int m = from; m < n; ++m) {
        if (close[m] > close[m - 1])
            running += volume[m];
        else if (close[m] < close[m - 1])
            running -= volume[m];
        series.append(key[m], running);
    }
}

void calculateMFI(Series &series, const QVector<double> &key, const QVector<double> &high,
                  const QVector<double> &low, const QVector<double> &close, int period)
{
    const int n = barCount({ &key, &high, &low, &close });
    if (period < 1 || n <= period)
        return;
    const auto typical = [&](int m) { return (high[m] + low[m] + close[m]) / 3; };
    // Each typical price is weighted by the bar's close, and a bar whose typical price equals the
    // one before counts on neither side.
    for (int i = resumeAt({ &series }, period, n - 1, true); i < n; ++i) {
        double positive = 0;
        double negative = 0;
        for (int j = i - period + 1; j <= i; ++j) {
            const double price = typical(j);
            const double before = typical(j - 1);
            if (price > before)
                positive += price * close[j];
            else if (price < before)
                negative += price * close[j];
        }
        series.append(key[i], strengthIndex(positive, negative));
    }
}

void calculatePower(const QVector<double> &key, const QVector<double> &price, const QVector<double> &close,
                    Series &series, int period)
{
    const int n = barCount({ &key, &price, &close });
    if (period < 1 || n < period)
        return;
    // Point i is bar i, and bars before period - 1 get 0 because windowEma would read below bar 0
    // there. Bears pass the lows and bulls the highs as `price`.
    for (int i = resumeAt({ &series }, 0, n - 1, true); i < n; ++i)
        series.append(key[i], i < period - 1 ? 0 : price[i] - windowEma(close, period, i));
}

void calculateRVI(Lines &lines, const QVector<double> &key, const QVector<double> &open,
                  const QVector<double> &high, const QVector<double> &low, const QVector<double> &close, int period)
{
    const int n = barCount({ &key, &open, &high, &low, &close });
    if (period < 1 || n < period)
        return;
    Series &first = lines[Line::Rvi1];
    Series &second = lines[Line::Rvi2];
    // Point i is bar i, with 0 before period - 1. The second line weights bar i and bar i - period
    // / 2 twice: with period 10, offsets 0 and 5.
    for (int i = resumeAt({ &first, &second }, 0, n - 1, true); i < n; ++i) {
        if (i < period - 1) {
            first.append(key[i], 0);
            second.append(key[i], 0);
            continue;
        }
        double sumCo = 0, sumHl = 0, weightedCo = 0, weightedHl = 0;
        for (int k = 0; k < period; ++k) {
            const double co = close[i - k] - open[i - k];
            const double hl = high[i - k] - low[i - k];
            const int weight = (k == 0 || k == period / 2) ? 2 : 1;
            sumCo += co;
            sumHl += hl;
            weightedCo += weight * co;
            weightedHl += weight * hl;
        }
        first.append(key[i], ratio(sumCo / period, sumHl / period));
        second.append(key[i], ratio(weightedCo, weightedHl));
    }
}

// --- All of them ----------------------------------------------------------------

void update(Results &r, const Bars &b, const IndicatorSet &on, const VolumeSource &volume)
{
    // Each enabled indicator is brought up to the bars in `b`; the series in `r`, and for the SAR
    // its state, carry over from the previous call.
    if (on[Adx])
        calculateADX(r.adx, b.key, b.high, b.low, b.close, Period::Adx);
    if (on[Bollinger])
        calculateBollingerBands(r.bollinger, b.key, b.close, Period::Bollinger, Period::BollingerWidth);
    if (on[CommodityChannelIndex])
        calculateCCI(r.cci, b.key, b.open, b.high, b.low, b.close, Period::Cci, PriceWeighted);
    if (on[Macd])
        calculateMACD(r.macd, b.key, b.open, b.high, b.low, b.close, Period::MacdFast, Period::MacdSlow,
                      Period::MacdSignal, PriceClose);
    if (on[Momentum])
        calculateMomentum(r.momentum, b.key, b.open, b.high, b.low, b.close, Period::Momentum, PriceClose);
    if (on[MovingAverage])
        calculateMovingAverage(r.movingAverage, b.key, b.open, b.high, b.low, b.close, Period::MovingAverage,
                               QStringLiteral("Simple"), PriceClose);
    if (on[ParabolicSar])
        calculateParabolicSAR(b.key, b.high, b.low, r.parabolicSar, Period::SarStep, Period::SarMaximum,
                              &r.parabolicSarState);
    if (on[Envelopes])
        calculateEnvelopes(b.key, b.close, r.envelopes, Period::Envelopes, Period::EnvelopesDeviation);
    if (on[Alligator])
        calculateAlligator(b.key, b.close, r.alligator);
    if (on[Rsi])
        calculateRSI(r.rsi, b.key, b.close, Period::Rsi);
    if (on[StandardDeviation])
        calculateStandardDeviation(r.standardDeviation, b.key, b.close, Period::StandardDeviation);
    if (on[ForceIndex]) {
        // Only the bars it computes now need a volume (it computes its last
        // point again, or all when it holds more points than the bars allow).
        int from = Period::ForceIndex + qMax(r.forceIndex.size() - 1, 0);
        // With period 13 and 50 points held (bars 13 to 62), from is 62, the bar computed again. A
        // series longer than the bars allow starts over, so every bar gets a volume.
        if (from >= b.key.size())
            from = 0;
        // A given volume source is asked for all bars; otherwise bars before `from` get volume 0
        // and later ones synthetic values.
        calculateForceIndex(r.forceIndex, b.key, b.close, volume ? volume(b.key) : syntheticVolume(b.key, from),
                            Period::ForceIndex);
    }
    if (on[WilliamsR])
        calculateWilliamsR(r.williamsR, b.key, b.high, b.low, b.close, Period::WilliamsR);
    if (on[AverageTrueRange])
        calculateATR(r.atr, b.key, b.high, b.low, b.close, Period::Atr);
    if (on[DeMarker])
        calculateDeMarker(r.deMarker, b.key, b.high, b.low, Period::DeMarker);
    if (on[AccumulationDistribution])
        calculateAccumulationDistribution(r.accumulationDistribution, b.key, b.high, b.low, b.close);
    // The chart has no volume; the highs stand in for it.
    if (on[OnBalanceVolume])
        calculateOBV(r.onBalanceVolume, b.key, b.close, b.high);
    if (on[BearsPower])
        calculatePower(b.key, b.low, b.close, r.bearsPower, Period::Power);
    if (on[BullsPower])
        calculatePower(b.key, b.high, b.close, r.bullsPower, Period::Power);
    if (on[MoneyFlowIndex])
        calculateMFI(r.moneyFlowIndex, b.key, b.high, b.low, b.close, Period::Mfi);
    if (on[RelativeVigorIndex])
        calculateRVI(r.rvi, b.key, b.open, b.high, b.low, b.close, Period::Rvi);
}

} // namespace Indicators
