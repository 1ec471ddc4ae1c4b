#include "timeformat.h"

#include <QDateTime>
#include <QRegularExpression>

#include <optional>

namespace {

constexpr int kMaxOffsetSeconds = 14 * 3600;
// 0001-01-01 and 9999-12-31 23:59:59 UTC: a server time outside these years is
// damaged, and converting it would overflow the milliseconds Qt counts in.
constexpr qint64 kFirstShownSecond = -62135596800LL;
constexpr qint64 kLastShownSecond = 253402300799LL;
constexpr qint64 kSecondsPerDay = 86400;

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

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

// The zone's one distance from UTC, which every zone the server names has;
// nothing for a zone with rules of its own, which only Qt can apply.
std::optional<int> fixedOffset(const QTimeZone &zone)
{
    if (!zone.isValid())
        return 0;
    if (zone.hasTransitions() || zone.hasDaylightTime())
        return std::nullopt;
    return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
}

// A time in the zone, taken apart as QDate and QTime would take it apart,
// without a QDateTime: the trade table formats one per row, and Qt's
// formatting costs many times the rest of a row. The proleptic Gregorian
// calendar, counted in eras of 400 years from 0000-03-01 so that a leap
// day ends its year.
struct LocalTime
{
    qint64 year = 0;
    int month = 0;
    int day = 0;
    int secondOfDay = 0;
};

LocalTime localTime(qint64 utcSeconds, int offsetSeconds)
{
    const qint64 local = utcSeconds + offsetSeconds;
    qint64 days = local / kSecondsPerDay;
    qint64 second = local % kSecondsPerDay;
    if (second < 0) {
        second += kSecondsPerDay;
        --days;
    }
    constexpr qint64 kDaysPerEra = 146097;
    const qint64 sinceMarch0000 = days + 719468; // 1970-01-01 is day 719468 from 0000-03-01
    const qint64 era = (sinceMarch0000 >= 0 ? sinceMarch0000 : sinceMarch0000 - kDaysPerEra + 1) / kDaysPerEra;
    const qint64 dayOfEra = sinceMarch0000 - era * kDaysPerEra;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    LocalTime t;
    t.day = int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    t.month = int(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    t.year = yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0);
    t.secondOfDay = int(second);
    return t;
}

QChar *putDigits(QChar *at, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        at[i] = QLatin1Char(char('0' + value % 10));
        value /= 10;
    }
    return at + width;
}

QChar *putTime(QChar *at, int secondOfDay)
{
    at = putDigits(at, secondOfDay / 3600, 2);
    *at++ = QLatin1Char(':');
    at = putDigits(at, secondOfDay / 60 % 60, 2);
    *at++ = QLatin1Char(':');
    return putDigits(at, secondOfDay % 60, 2);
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
    if (const std::optional<int> offset = fixedOffset(zone)) {
        const LocalTime t = localTime(utcSeconds, *offset);
        // A year beyond four digits, or before the first (the zone moves
        // the shown seconds' first and last hours there), is Qt's to write.
        if (t.year >= 1 && t.year <= 9999) {
            QString text(kDateTimeFormat.size(), Qt::Uninitialized);
            QChar *at = putDigits(text.data(), int(t.year), 4);
            *at++ = QLatin1Char('-');
            at = putDigits(at, t.month, 2);
            *at++ = QLatin1Char('-');
            at = putDigits(at, t.day, 2);
            *at++ = QLatin1Char(' ');
            putTime(at, t.secondOfDay);
            return text;
        }
    }
    return inZone(utcSeconds, zone).toString(kDateTimeFormat);
}

QString formatTime(qint64 utcSeconds, const QTimeZone &zone)
{
    if (!isShownTime(utcSeconds))
        return QString();
    if (const std::optional<int> offset = fixedOffset(zone)) {
        QString text(kTimeFormat.size(), Qt::Uninitialized);
        putTime(text.data(), localTime(utcSeconds, *offset).secondOfDay);
        return text;
    }
    return inZone(utcSeconds, zone).toString(kTimeFormat);
}

QString formatDateTime(qint64 utcSeconds, const QString &zone)
{
    return formatDateTime(utcSeconds, timeZoneFromString(zone));
}

QString formatTime(qint64 utcSeconds, const QString &zone)
{
    return formatTime(utcSeconds, timeZoneFromString(zone));
}
