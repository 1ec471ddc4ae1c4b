#include "numberformat.h"

#include "protocol.h"

#include <cmath>
#include <limits>

namespace NumberFormat {

namespace {

QString bounded(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString();
    return QString::number(value, std::fabs(value) < kMaxFixed ? 'f' : 'e', decimals);
}

} // namespace

int displayDigits(int digits)
{
    return qBound(0, digits, kMaxDigits);
}

QString price(double value, int digits)
{
    return bounded(value, displayDigits(digits));
}

QString money(double value)
{
    return bounded(value, 2);
}

QString volume(double lots)
{
    return bounded(lots, 2);
}

QString percent(double value)
{
    return std::isfinite(value) ? bounded(value, 2) + QLatin1Char('%') : QString();
}

int roundToInt(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::round(value);
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(r);
}

qint64 roundToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::round(value);
    // 2^63 is exactly representable; anything at or beyond it is out of range.
    if (r >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (r < -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(r);
}

qint64 volumeToWire(double lots)
{
    return roundToInt64(lots * kVolumeScale);
}

int points(double from, double to, int digits)
{
    const double scaled = (to - from) * std::pow(10.0, displayDigits(digits));
    return std::isfinite(scaled) ? roundToInt(scaled) : 0;
}

} // namespace NumberFormat
