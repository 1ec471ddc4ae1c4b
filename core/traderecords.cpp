/*
 * Turns the server's JSON objects for positions and pending orders into Position and PendingOrder
 * values, maps a trade type text to its side, and compares positions on their stored fields. The
 * readers keep no state and take every field through JsonRead, so each call stands alone.
 */
#include "traderecords.h"

#include "jsonread.h"
#include "protocol.h"

// The match is exact and case-sensitive, so "Buy" or "buy " gives None.
TradeSide tradeSide(const QString &type)
{
    if (type == QLatin1String("buy"))
        return TradeSide::Buy;
    if (type == QLatin1String("sell"))
        return TradeSide::Sell;
    return TradeSide::None;
}

bool Position::operator==(const Position &other) const
{
    // The server's profit is read by positionFromJson but not compared here, so a list whose only
    // change is profit does not count as changed.
    return login == other.login && ticket == other.ticket && symbol == other.symbol
        && type == other.type && volume == other.volume && open_price == other.open_price
        && close_price == other.close_price && sl == other.sl && tp == other.tp
        && csize == other.csize && time == other.time && time_c == other.time_c
        && r_profit == other.r_profit && swap == other.swap && fee == other.fee
        && digits == other.digits;
}

Position positionFromJson(const QJsonObject &o)
{
    using namespace JsonRead;
    // current_price is never read here and stays 0 until the store sets it.
    Position p;
    p.login = int64(o, QLatin1String("login"));
    p.symbol = string(o, QLatin1String("symbol"));
    p.ticket = int64(o, QLatin1String("ticket"));
    p.time = int64(o, QLatin1String("time"));
    p.type = string(o, QLatin1String("type"));
    // The volume is read as an integer and divided by kVolumeScale to give the lots the struct
    // holds.
    p.volume = int32(o, QLatin1String("volume")) / kVolumeScale;
    // The open price comes as "price" or "price_o"; "price_o" wins when both
    // are present, whatever their order in the object.
    if (o.contains(QLatin1String("price")))
        p.open_price = real(o, QLatin1String("price"));
    p.sl = real(o, QLatin1String("sl"));
    p.tp = real(o, QLatin1String("tp"));
    p.csize = real(o, QLatin1String("csize"));
    p.digits = int32(o, QLatin1String("digits"));
    if (o.contains(QLatin1String("price_o")))
        p.open_price = real(o, QLatin1String("price_o"));
    p.close_price = real(o, QLatin1String("price_c"));
    p.profit = real(o, QLatin1String("profit"));
    p.time_c = int64(o, QLatin1String("time_c"));
    p.swap = real(o, QLatin1String("swap"));
    p.fee = real(o, QLatin1String("fee"));
    p.r_profit = real(o, QLatin1String("r_profit"));
    return p;
}

PendingOrder orderFromJson(const QJsonObject &o)
{
    using namespace JsonRead;
    PendingOrder order;
    order.login = int64(o, QLatin1String("login"));
    order.symbol = string(o, QLatin1String("symbol"));
    order.ticket = int64(o, QLatin1String("ticket"));
    order.time = int64(o, QLatin1String("time"));
    // Unlike Position's text type, the order's type stays the numeric code the server sent.
    order.type = int32(o, QLatin1String("type"));
    order.volume = int32(o, QLatin1String("volume")) / kVolumeScale;
    order.price = real(o, QLatin1String("price"));
    order.s_price = real(o, QLatin1String("s_price"));
    order.sl = real(o, QLatin1String("sl"));
    order.tp = real(o, QLatin1String("tp"));
    order.digits = int32(o, QLatin1String("digits"));
    return order;
}
