/*
 * Reads server JSON values into plain C++ types by checking each value's type first and falling
 * back to 0, the empty text or false. int64 sends numbers and strings to the FromNumber and
 * FromText helpers. Readers that have already taken a value apart can call those helpers directly
 * and get the same result.
 */
#include "jsonread.h"

#include <cmath>
#include <limits>

namespace JsonRead {

qint64 int64FromNumber(double number)
{
    // Rounding comes before the range test, so 2.5 gives 3 (halves go away from zero) and -0.4
    // gives 0; NaN and the infinities read as 0.
    const double d = std::round(number);
    // 2^63 itself is not representable as qint64; converting it would be undefined.
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return 0;
    return static_cast<qint64>(d);
}

qint64 int64FromText(const QString &text)
{
    bool ok = false;
    // A sign, spaces or digits beyond the qint64 range decide ok here; any failure reads as 0.
    const qint64 v = text.toLongLong(&ok, 10);
    return ok ? v : 0;
}

qint32 int32FromNumber(double d)
{
    // Unlike int64FromNumber, a fraction is refused rather than rounded: 3.5 reads as 0, 3.0 as 3.
    if (!std::isfinite(d) || std::floor(d) != d
        || d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<qint32>::max())
        return 0;
    return static_cast<qint32>(d);
}

qint64 int64(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return int64FromNumber(value.toDouble());
    case QJsonValue::String:
        return int64FromText(value.toString());
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return 0;
    }
}

qint32 int32(const QJsonValue &value)
{
    return value.type() == QJsonValue::Double ? int32FromNumber(value.toDouble()) : 0;
}

double real(const QJsonValue &value)
{
    return value.type() == QJsonValue::Double ? value.toDouble() : 0.0;
}

QString string(const QJsonValue &value)
{
    return value.type() == QJsonValue::String ? value.toString() : QString();
}

bool boolean(const QJsonValue &value)
{
    return value.type() == QJsonValue::Bool && value.toBool();
}

std::optional<QJsonArray> array(const QJsonObject &o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    if (!v.isArray())
        return std::nullopt;
    return v.toArray();
}

bool isNumber(const QJsonObject &o, QLatin1String key)
{
    return o.value(key).type() == QJsonValue::Double;
}

} // namespace JsonRead
