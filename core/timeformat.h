#ifndef TIMEFORMAT_H
#define TIMEFORMAT_H

#include <QString>
#include <QTimeZone>

// The trade server's zone text: a sign, two digits of hours, a colon, two
// digits of minutes ("+03:00", "-03:30"). Anything else reads as UTC.
QTimeZone timeZoneFromString(const QString &text);

// A UTC time in seconds shown in the server's zone; empty for a time outside
// the years 1 to 9999, which only a damaged message carries.
QString formatDateTime(qint64 utcSeconds, const QTimeZone &zone); // "yyyy-MM-dd HH:mm:ss"
QString formatTime(qint64 utcSeconds, const QTimeZone &zone);     // "HH:mm:ss"
QString formatDateTime(qint64 utcSeconds, const QString &zone);
QString formatTime(qint64 utcSeconds, const QString &zone);

#endif // TIMEFORMAT_H
