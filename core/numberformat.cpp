#include "numberformat.h"

#include "protocol.h"

#include <cmath>
#include <limits>

namespace NumberFormat {

namespace {

constexpr double kPowersOfTen[kMaxDigits + 1] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10 };
// A number times a power of ten below this is off the exact product by less
// than 2^-13, so that its rounding is known unless it lies near a half.
constexpr double kExactlyRounded = 1099511627776.0; // 2^40
constexpr double kTieMargin = 1.0 / 4096;

// A whole number of the last decimal's units, with the point set.
QString fixedText(quint64 units, int decimals, bool negative)
{
    char text[32];
    int at = int(sizeof text);
    for (int i = 0; i < decimals; ++i) {
        text[--at] = char('0' + units % 10);
        units /= 10;
    }
    if (decimals > 0)
        text[--at] = '.';
    do {
        text[--at] = char('0' + units % 10);
        units /= 10;
    } while (units);
    if (negative)
        text[--at] = '-';
    return QString::fromLatin1(text + at, int(sizeof text) - at);
}

QString bounded(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString();
    // Every tick formats its prices and profits, every row of a long trade
    // list seven numbers: a usual one is rounded here, to the text Qt
    // gives, at a fraction of the cost. Qt writes a negative number as its
    // magnitude after a minus, "-0.00" too. A possible tie (Qt rounds it
    // away from zero), zero or a huge value is left to Qt.
    const double magnitude = std::fabs(value);
    const double scaled = magnitude * kPowersOfTen[decimals];
    if (magnitude > 0 && scaled < kExactlyRounded) {
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        if (std::fabs(fraction - 0.5) > kTieMargin)
            return fixedText(quint64(whole) + (fraction > 0.5 ? 1 : 0), decimals, value < 0);
    }
    return QString::number(value, magnitude < kMaxFixed ? 'f' : 'e', decimals);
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

QString moneyOrOutOfRange(double value)
{
    return std::isfinite(value) ? bounded(value, 2) : QStringLiteral("out of range");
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
