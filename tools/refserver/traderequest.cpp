/*
 * Turns a trade request's JSON object into a TradeRequest, one field at a time. The three small
 * readers share one contract. An absent or null key leaves the optional empty and succeeds. A
 * present key of the wrong kind fails with a message naming that key. fromJson first requires
 * "type" and checks its range, then runs the readers in a chain that stops at the first failure,
 * so the error names the earliest bad key in that order.
 */
#include "traderequest.h"

#include "jsonfields.h"

#include <QJsonValue>

namespace {

// The conversion is left to JsonFields::whole, and an empty result from it is what marks the value
// as not a whole number.
bool readWhole(const QJsonObject &object, const char *key, std::optional<qint64> *out, QString *error)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    *out = JsonFields::whole(value);
    if (!*out) {
        *error = QStringLiteral("\"%1\" is not a whole number").arg(QLatin1String(key));
        return false;
    }
    return true;
}

bool readReal(const QJsonObject &object, const char *key, std::optional<double> *out, QString *error)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    *out = JsonFields::number(value);
    if (!*out) {
        *error = QStringLiteral("\"%1\" is not a number").arg(QLatin1String(key));
        return false;
    }
    return true;
}

// Only JSON strings are accepted here, so a number is not turned into text.
bool readText(const QJsonObject &object, const char *key, std::optional<QString> *out, QString *error)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString()) {
        *error = QStringLiteral("\"%1\" is not a string").arg(QLatin1String(key));
        return false;
    }
    *out = value.toString();
    return true;
}

} // namespace

bool TradeRequest::fromJson(const QJsonObject &object, TradeRequest *request, QString *error)
{
    *request = TradeRequest();
    std::optional<qint64> action;
    if (!readWhole(object, "type", &action, error))
        return false;
    if (!action) {
        *error = QStringLiteral("\"type\" is missing");
        return false;
    }
    // Only the range is checked here, so -1 or 1001 is refused with its number in the reason.
    if (*action < 0 || *action > 1000) {
        *error = QStringLiteral("unknown trade action %1").arg(*action);
        return false;
    }
    request->action = static_cast<int>(*action);
    return readWhole(object, "login", &request->login, error)
        && readWhole(object, "order_id", &request->orderId, error)
        && readWhole(object, "order_type", &request->orderType, error)
        && readWhole(object, "volume", &request->volume, error)
        && readText(object, "symbol", &request->symbol, error)
        && readReal(object, "price", &request->price, error)
        && readReal(object, "s_price", &request->stopLimitPrice, error)
        && readReal(object, "sl", &request->sl, error)
        && readReal(object, "tp", &request->tp, error)
        && readWhole(object, "t_time", &request->expirationType, error)
        && readWhole(object, "exp_mins", &request->expirationMinutes, error)
        && readWhole(object, "position_id", &request->positionId, error)
        && readWhole(object, "position_by_id", &request->positionById, error)
        && readWhole(object, "sub_type", &request->closeAllMode, error);
}
