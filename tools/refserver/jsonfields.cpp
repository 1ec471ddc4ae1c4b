/*
 * Reads numbers out of JSON values only when both the type and the range fit, returning nullopt
 * otherwise so that callers can refuse the request.
 */
#include "jsonfields.h"

#include <cmath>
#include <limits>

namespace {
constexpr double kLargestExactWhole = 9007199254740992.0;
}

std::optional<qint64> JsonFields::whole(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double n = value.toDouble();
    // For example, 3.0 gives 3, while 2.5, NaN, a string "3" or 2^53 + 2 give none.
    if (!std::isfinite(n) || std::floor(n) != n || std::fabs(n) > kLargestExactWhole)
        return std::nullopt;
    return static_cast<qint64>(n);
}

std::optional<double> JsonFields::number(const QJsonValue &value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<int> JsonFields::narrowed(std::optional<qint64> value)
{
    // For example, 2147483648 gives none; an empty input stays empty.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}
