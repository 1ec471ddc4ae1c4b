#pragma once

#include <QJsonValue>

#include <optional>

// Strict readers of request values: a request whose value has the wrong JSON
// type is refused with a reason rather than read as 0.
namespace JsonFields {

// A JSON number with a whole value that a double holds exactly (|n| <= 2^53).
std::optional<qint64> whole(const QJsonValue &value);
// A finite JSON number.
std::optional<double> number(const QJsonValue &value);
// A whole number that an int holds, or none.
std::optional<int> narrowed(std::optional<qint64> value);

} // namespace JsonFields
