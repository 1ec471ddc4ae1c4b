/*
 * Maps each trade-response status code to the text the terminal shows for it. A code outside the
 * enum still gets a text, with the number in it.
 */
#include "tradestatus.h"

QString TradeStatus::text(int status)
{
    // Each enumerator of TradeStatus has a case here, so a code added to the enum needs a case
    // too, or it falls to the default.
    switch (status) {
    case Done:
        return QStringLiteral("Request fulfilled");
    case InvalidRequest:
        return QStringLiteral("Invalid request");
    case InvalidVolume:
        return QStringLiteral("Invalid volume");
    case InvalidPrice:
        return QStringLiteral("Invalid price");
    case InvalidStops:
        return QStringLiteral("Wrong stop levels or price");
    case TradeDisabled:
        return QStringLiteral("Trade is disabled");
    case NoMoney:
        return QStringLiteral("Not enough money");
    case InvalidExpiration:
        return QStringLiteral("Invalid order expiration");
    case NoChanges:
        return QStringLiteral("Request does not contain changes");
    case InvalidOrderType:
        return QStringLiteral("Invalid or prohibited order type");
    case PositionClosed:
        return QStringLiteral("Position is already closed");
    default:
        // For example, 12345 gives "Unknown status code: 12345".
        return QStringLiteral("Unknown status code: %1").arg(status);
    }
}
