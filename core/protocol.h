#ifndef PROTOCOL_H
#define PROTOCOL_H

// Codes of the trade-server protocol. They are plain integers on the wire, so
// each set is an unscoped enumeration in a namespace of its own: the values
// convert to int where a JSON object is built.

namespace RequestCode {
enum Value : int { Login = 1, ChartHistory = 3, TradeRequest = 4, TradeHistory = 5 };
}

namespace ResponseCode {
enum Value : int {
    Login = 1,
    Tick = 2,
    ChartHistory = 3,
    OpenPositions = 4,
    TradeHistory = 5,
    PendingOrders = 6,
    TradeResponse = 7,
    SymbolList = 8
};
}

namespace TradeAction {
enum Value : int {
    NewOrder = 0,
    ModifyOrder = 1,
    ModifyPosition = 2,
    DeleteOrder = 3,
    ClosePosition = 4,
    RefreshOpenTrades = 5,
    CloseAll = 9,
    CloseBy = 10
};
}

namespace OrderType {
enum Value : int {
    Buy = 0,
    Sell = 1,
    BuyLimit = 2,
    SellLimit = 3,
    BuyStop = 4,
    SellStop = 5,
    BuyStopLimit = 6,
    SellStopLimit = 7
};
}

// Buy, buy limit, buy stop and buy stop limit are the buy side.
constexpr bool isBuyOrderType(int type)
{
    return type >= OrderType::Buy && type <= OrderType::SellStopLimit && type % 2 == 0;
}

namespace ExpirationType {
enum Value : int { GoodTillCancelled = 0, Today = 1, Specified = 2 };
}

namespace CloseAllMode {
enum Value : int { All = 0, Profitable = 1, Losing = 2 };
}

namespace OrderState {
enum Value : int { Started = 0, Placed = 1, Canceled = 2, Partial = 3, Filled = 4, Rejected = 5, Expired = 6 };
}

namespace DealType {
enum Value : int { Buy = 0, Sell = 1, Balance = 2, Credit = 3, Charge = 4 };
}

// Status of a trade response that means the request was fulfilled.
constexpr int kTradeStatusDone = 10009;

// Volumes travel as whole ten-thousandths of a lot.
constexpr double kVolumeScale = 10000.0;

#endif // PROTOCOL_H
