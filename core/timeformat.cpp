#include "timeformat.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

constexpr int kMaxOffsetSeconds = 14 * 3600;
// 0001-01-01 and 9999-12-31 23:59:59 UTC: a server time outside these years is
// damaged, and converting it would overflow the milliseconds Qt counts in.
constexpr qint64 kFirstShownSecond = -62135596800LL;
constexpr qint64 kLastShownSecond = 253402300799LL;

bool isShownTime(qint64 utcSeconds)
{
    return utcSeconds >= kFirstShownSecond && utcSeconds <= kLastShownSecond;
}

// An invalid zone would format as an empty text; fall back to UTC instead.
QDateTime inZone(qint64 utcSeconds, const QTimeZone &zone)
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC);
    return zone.isValid() ? utc.toTimeZone(zone) : utc;
}

} // namespace

QTimeZone timeZoneFromString(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([+-])(\\d\\d):(\\d\\d)$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return QTimeZone(0);
    const int hours = m.capturedRef(2).toInt();
    const int minutes = m.capturedRef(3).toInt();
    const int magnitude = hours * 3600 + minutes * 60;
    if (minutes > 59 || magnitude > kMaxOffsetSeconds)
        return QTimeZone(0);
    // The sign applies to the whole offset: -00:30 is half an hour behind UTC.
    return QTimeZone(m.capturedRef(1) == QLatin1String("-") ? -magnitude : magnitude);
}

QString formatDateTime(qint64 utcSeconds, const QTimeZone &zone)
{
    if (!isShownTime(utcSeconds))
        return QString();
    return inZone(utcSeconds, zone).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString formatTime(qint64 utcSeconds, const QTimeZone &zone)
{
    if (!isShownTime(utcSeconds))
        return QString();
    return inZone(utcSeconds, zone).toString(QStringLiteral("HH:mm:ss"));
}

QString formatDateTime(qint64 utcSeconds, const QString &zone)
{
    return formatDateTime(utcSeconds, timeZoneFromString(zone));
}

QString formatTime(qint64 utcSeconds, const QString &zone)
{
    return formatTime(utcSeconds, timeZoneFromString(zone));
}
