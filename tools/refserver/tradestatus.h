#pragma once

#include <QString>

// Verdicts of a trade response ("status") and the texts the terminal shows for them.
namespace TradeStatus {

enum : int {
    Done = 10009,
    InvalidRequest = 10013,
    InvalidVolume = 10014,
    InvalidPrice = 10015,
    InvalidStops = 10016,
    TradeDisabled = 10017,
    NoMoney = 10019,
    InvalidExpiration = 10022,
    NoChanges = 10025,
    InvalidOrderType = 10035,
    PositionClosed = 10036,
};

QString text(int status);

} // namespace TradeStatus
