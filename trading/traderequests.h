#ifndef TRADEREQUESTS_H
#define TRADEREQUESTS_H

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

// The body of every trade request the terminal sends ("req_code" 4), built in
// one place for the main window, the New Order dialog, tests and benchmarks.
// TradeClient::sendRequest adds the account's "login" to a body that names
// none. Volumes are taken in lots and leave as whole ten-thousandths of a lot.
//
// A body that would act on no real ticket (0, negative, unreadable), no
// account, no symbol or no known order type comes back empty, and an empty
// body is never sent: a close of "ticket 0" is a fault of the caller, not a
// request for the server.
namespace TradeRequests {

// A market order at the current price: the one-click strip.
QJsonObject oneClickOrder(const QString &symbol, int orderType, double lots);

// A market order from the New Order dialog's Sell or Buy: the price always,
// stop loss and take profit only when above 0.
QJsonObject instantOrder(const QString &symbol, int orderType, double lots, double price, double stopLoss,
                         double takeProfit);

// What the New Order dialog's Place button sends in the modes that carry the
// whole form: a new pending order (0), modify order (1), modify position (2),
// delete order (3), close by an opposite position (10).
struct OrderForm
{
    int action = 0;      // TradeAction
    qint64 ticket = 0;   // 0 for a new order
    int orderType = 0;   // OrderType
    double price = 0;
    bool withStopLimitPrice = false; // only while the dialog's stop-limit box is enabled
    double stopLimitPrice = 0;
    double stopLoss = 0;
    double takeProfit = 0;
    double lots = 0;
    QString symbol;
    int expiration = 0;        // ExpirationType
    int expirationMinutes = 0; // sent only when above 0
    qint64 oppositeTicket = 0; // close by an opposite position only
};
QJsonObject placeOrder(const OrderForm &form);

// Whole minutes from now to an expiry, as "exp_mins" carries them: truncated,
// 0 for an expiry in the past, and never beyond what the key's int holds.
int expirationMinutes(qint64 secondsAhead);

QJsonObject closePosition(qint64 ticket);
QJsonObject deleteOrder(qint64 ticket);

// The account's open trades again: after a login (with "is_last" 1), and
// after a response to a closing request.
QJsonObject openTradesAfterLogin(qint64 login);
QJsonObject refreshOpenTrades(qint64 login);

// Bulk close of the account's positions, `mode` a CloseAllMode.
QJsonObject closeAll(qint64 login, int mode);

// What a request asks, as the journal names it: the action, then the
// order's kind, ticket, volume and symbol where the body names them ("new
// order buy 0.01 lots EURUSD", "close all profitable positions"). A close or
// delete names only its ticket: `symbol` and `lots` (0: not known) name the
// trade it acts on.
QString describe(const QJsonObject &request, const QString &symbol = QString(), double lots = 0);

} // namespace TradeRequests

#endif // TRADEREQUESTS_H
