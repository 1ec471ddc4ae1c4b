/*
 * Turns PositionRecord and OrderRecord values into the JSON objects the trade server sends, and
 * wraps lists of them in the two list messages. Fields the records do not hold, such as contract
 * size, profits and open time, get the same fixed values in every object.
 */
#include "trademessages.h"

#include <cmath>

namespace TestSupport {

namespace {
constexpr qint64 kOpenTime = 1700000000;

// Lots to the wire's ten-thousandths, rounded to the nearest integer: 1.5 lots gives 15000 and
// 0.01 gives 100.
qint64 wireVolume(double lots)
{
    return std::llround(lots * 10000);
}
} // namespace

QJsonObject positionObject(const PositionRecord &p)
{
    return QJsonObject{ { "ticket", p.ticket }, { "symbol", p.symbol },     { "type", p.type },
                        { "volume", wireVolume(p.lots) }, { "price_o", p.openPrice }, { "sl", p.stopLoss },
                        { "tp", p.takeProfit },   { "digits", p.digits },    { "csize", 100000 },
                        { "r_profit", 1.0 },      { "profit", 0.0 },         { "time", kOpenTime } };
}

QJsonObject orderObject(const OrderRecord &o)
{
    return QJsonObject{ { "ticket", o.ticket }, { "symbol", o.symbol },        { "type", o.type },
                        { "volume", wireVolume(o.lots) }, { "price", o.price },        { "s_price", o.stopLimitPrice },
                        { "sl", o.stopLoss },     { "tp", o.takeProfit },      { "digits", o.digits },
                        { "time", kOpenTime } };
}

QJsonObject positionsMessage(const QList<PositionRecord> &positions)
{
    QJsonArray array;
    for (const PositionRecord &p : positions)
        array.append(positionObject(p));
    // The fixed balance, margin and credit are sent with every list, and "is_last" 1 makes the
    // message the whole list.
    return QJsonObject{ { "res_code", 4 }, { "balance", 10000.0 }, { "margin", 0.0 },
                        { "credit", 0.0 }, { "is_last", 1 },       { "array", array } };
}

QJsonObject ordersMessage(const QList<OrderRecord> &orders)
{
    QJsonArray array;
    for (const OrderRecord &o : orders)
        array.append(orderObject(o));
    // Order messages carry no account money, only the array.
    return QJsonObject{ { "res_code", 6 }, { "array", array } };
}

} // namespace TestSupport
