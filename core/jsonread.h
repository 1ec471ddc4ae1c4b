#ifndef JSONREAD_H
#define JSONREAD_H

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// The one way every server message is read. The server is not trusted: a
// missing or mistyped value never fails, it reads as 0, the empty text or
// false, and nothing is reported.
namespace JsonRead {

// A number rounds to the nearest whole number, a string of decimal digits is
// taken, true gives 1. A number outside the 64-bit range reads as 0.
qint64 int64(const QJsonValue &value);
// Only a whole number within the signed 32-bit range.
qint32 int32(const QJsonValue &value);
// Only a number.
double real(const QJsonValue &value);
// Only a string.
QString string(const QJsonValue &value);
// Only true or false; the number 1 is false.
bool boolean(const QJsonValue &value);

// The same rules over a value already taken apart, for readers that do not
// build a QJsonValue (the tick reader): the result is the same to the bit.
qint64 int64FromNumber(double number);
qint64 int64FromText(const QString &text);
qint32 int32FromNumber(double number);

inline qint64 int64(const QJsonObject &o, QLatin1String key) { return int64(o.value(key)); }
inline qint32 int32(const QJsonObject &o, QLatin1String key) { return int32(o.value(key)); }
inline double real(const QJsonObject &o, QLatin1String key) { return real(o.value(key)); }
inline QString string(const QJsonObject &o, QLatin1String key) { return string(o.value(key)); }
inline bool boolean(const QJsonObject &o, QLatin1String key) { return boolean(o.value(key)); }

// An array that a message must carry to mean anything: nothing when the key is
// missing or holds another type, so that a damaged message is told apart from
// an explicit empty list.
std::optional<QJsonArray> array(const QJsonObject &o, QLatin1String key);

// Only a value that is a number (not a string holding one).
bool isNumber(const QJsonObject &o, QLatin1String key);

} // namespace JsonRead

#endif // JSONREAD_H
