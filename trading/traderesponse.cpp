#include "traderesponse.h"

#include "jsonread.h"
#include "protocol.h"

bool TradeResponse::fulfilled() const
{
    return status == kTradeStatusDone;
}

TradeResponse TradeResponse::fromJson(const QJsonObject &response)
{
    TradeResponse r;
    r.status = JsonRead::int32(response, QLatin1String("status"));
    r.type = JsonRead::int32(response, QLatin1String("type"));
    r.orderType = JsonRead::int32(response, QLatin1String("order_type"));
    r.price = JsonRead::real(response, QLatin1String("price"));
    r.msg = JsonRead::string(response, QLatin1String("msg"));
    r.failReason = JsonRead::string(response, QLatin1String("fail_reason"));
    return r;
}
