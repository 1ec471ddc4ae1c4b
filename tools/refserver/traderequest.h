#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One trade request ("req_code" 4) as the terminal sends it. Reading is
// strict: a key of the wrong JSON type, a fraction where a whole number
// belongs or a value that is not finite makes the whole request invalid, so
// that a fault on the sending side shows up as a rejection with its reason.
struct TradeRequest
{
    enum Action : int {
        NewOrder = 0,
        ModifyOrder = 1,
        ModifyPosition = 2,
        DeleteOrder = 3,
        ClosePosition = 4,
        RefreshOpenTrades = 5,
        CloseAll = 9,
        CloseBy = 10,
    };

    int action = -1;
    std::optional<qint64> login;
    std::optional<qint64> orderId;
    std::optional<qint64> orderType;
    std::optional<qint64> volume;
    std::optional<QString> symbol;
    std::optional<double> price;
    std::optional<double> stopLimitPrice;
    std::optional<double> sl;
    std::optional<double> tp;
    std::optional<qint64> expirationType;
    std::optional<qint64> expirationMinutes;
    std::optional<qint64> positionId;
    std::optional<qint64> positionById;
    std::optional<qint64> closeAllMode;

    // False with a reason when a key holds a value of the wrong kind or
    // "type" is missing; unknown keys are ignored.
    static bool fromJson(const QJsonObject &object, TradeRequest *request, QString *error);
};
