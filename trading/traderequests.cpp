/*
 * Builds the JSON body of each trade request and the journal's description of one. Every builder
 * starts from `request`, which stamps the request code and the action in "type", then adds the
 * keys its action needs. The private helpers `ticketRequest` and `marketOrder` check their input
 * and return an empty object on failure, and the public builders hand that empty object straight
 * back instead of adding keys to it. `describe` works the other way: it reads a finished body back
 * through JsonRead and names its action, kind, ticket, volume and symbol.
 */
#include "traderequests.h"

#include "jsonread.h"
#include "numberformat.h"
#include "printabletext.h"
#include "protocol.h"
#include "symboldatastorage.h"
#include "tradeviews.h"

#include <QHash>
#include <QStringList>

#include <limits>

namespace TradeRequests {

namespace {

// The dealer number the server expects on a bulk close.
constexpr int kCloseAllDealer = 1000;

// The keys every body shares. Callers insert the rest.
QJsonObject request(int action)
{
    return QJsonObject{ { QStringLiteral("req_code"), int(RequestCode::TradeRequest) },
                        { QStringLiteral("type"), action } };
}

// Shared by close position and delete order, which carry nothing but the ticket.
QJsonObject ticketRequest(int action, qint64 ticket)
{
    // Rejects 0 and every negative ticket alike.
    if (ticket <= 0)
        return QJsonObject();
    QJsonObject body = request(action);
    body.insert(QStringLiteral("order_id"), ticket);
    return body;
}

// Only Buy and Sell pass. Any other order type, such as a pending one, gives an empty body here.
QJsonObject marketOrder(const QString &symbol, int orderType, double lots)
{
    if (symbol.isEmpty() || (orderType != OrderType::Buy && orderType != OrderType::Sell))
        return QJsonObject();
    QJsonObject body = request(TradeAction::NewOrder);
    body.insert(QStringLiteral("order_type"), orderType);
    body.insert(QStringLiteral("volume"), NumberFormat::volumeToWire(lots));
    body.insert(QStringLiteral("symbol"), symbol);
    return body;
}

} // namespace

QJsonObject oneClickOrder(const QString &symbol, int orderType, double lots)
{
    return marketOrder(symbol, orderType, lots);
}

QJsonObject instantOrder(const QString &symbol, int orderType, double lots, double price, double stopLoss,
                         double takeProfit)
{
    // An empty result from `marketOrder` is returned as it is, so an invalid symbol or type never
    // gains a price.
    QJsonObject body = marketOrder(symbol, orderType, lots);
    if (body.isEmpty())
        return body;
    body.insert(QStringLiteral("price"), price);
    // A stop loss or take profit of 0 or below means "none": the key is left out rather than sent
    // as 0.
    if (stopLoss > 0)
        body.insert(QStringLiteral("sl"), stopLoss);
    if (takeProfit > 0)
        body.insert(QStringLiteral("tp"), takeProfit);
    return body;
}

QJsonObject placeOrder(const OrderForm &form)
{
    // Each action is checked against its tickets first. A new order needs ticket 0 exactly, so a
    // negative ticket is refused as well. Actions that have builders of their own, such as close
    // position or close all, fall to `default` and give an empty body.
    switch (form.action) {
    case TradeAction::NewOrder:
        if (form.ticket != 0)
            return QJsonObject();
        break;
    case TradeAction::ModifyOrder:
    case TradeAction::ModifyPosition:
    case TradeAction::DeleteOrder:
        if (form.ticket <= 0)
            return QJsonObject();
        break;
    case TradeAction::CloseBy:
        if (form.ticket <= 0 || form.oppositeTicket <= 0)
            return QJsonObject();
        break;
    default:
        return QJsonObject();
    }

    QJsonObject body = request(form.action);
    // From here on the whole form is sent, so a new order carries "order_id" 0.
    body.insert(QStringLiteral("order_id"), form.ticket);
    body.insert(QStringLiteral("order_type"), form.orderType);
    body.insert(QStringLiteral("price"), form.price);
    if (form.withStopLimitPrice)
        body.insert(QStringLiteral("s_price"), form.stopLimitPrice);
    // Unlike `instantOrder`, stop loss and take profit are always sent, even at 0.
    body.insert(QStringLiteral("sl"), form.stopLoss);
    body.insert(QStringLiteral("tp"), form.takeProfit);
    body.insert(QStringLiteral("volume"), NumberFormat::volumeToWire(form.lots));
    body.insert(QStringLiteral("symbol"), form.symbol);
    body.insert(QStringLiteral("t_time"), form.expiration);
    if (form.expirationMinutes > 0)
        body.insert(QStringLiteral("exp_mins"), form.expirationMinutes);
    // A close-by sends the first position twice: once as "order_id" and once as "position_id".
    if (form.action == TradeAction::CloseBy) {
        body.insert(QStringLiteral("position_id"), form.ticket);
        body.insert(QStringLiteral("position_by_id"), form.oppositeTicket);
    }
    return body;
}

// Truncates to whole minutes. For example, 150 seconds gives 2, 59 gives 0, and 0 or -5 give 0.
int expirationMinutes(qint64 secondsAhead)
{
    if (secondsAhead <= 0)
        return 0;
    // The minimum is taken in qint64 before the cast, so a huge span is capped at the int maximum
    // instead of wrapping.
    return int(qMin<qint64>(secondsAhead / 60, std::numeric_limits<int>::max()));
}

QJsonObject closePosition(qint64 ticket)
{
    return ticketRequest(TradeAction::ClosePosition, ticket);
}

QJsonObject deleteOrder(qint64 ticket)
{
    return ticketRequest(TradeAction::DeleteOrder, ticket);
}

QJsonObject openTradesAfterLogin(qint64 login)
{
    // "is_last" is added only to a valid body, so a login of 0 still yields an empty object.
    QJsonObject body = refreshOpenTrades(login);
    if (!body.isEmpty())
        body.insert(QStringLiteral("is_last"), 1);
    return body;
}

QJsonObject refreshOpenTrades(qint64 login)
{
    if (login <= 0)
        return QJsonObject();
    QJsonObject body = request(TradeAction::RefreshOpenTrades);
    body.insert(QStringLiteral("login"), login);
    return body;
}

QJsonObject closeAll(qint64 login, int mode)
{
    // `mode` must lie between All and Losing inclusive. Any value outside that range gives an
    // empty body.
    if (login <= 0 || mode < CloseAllMode::All || mode > CloseAllMode::Losing)
        return QJsonObject();
    QJsonObject body = request(TradeAction::CloseAll);
    body.insert(QStringLiteral("login"), login);
    body.insert(QStringLiteral("dealer"), kCloseAllDealer);
    body.insert(QStringLiteral("sub_type"), mode);
    return body;
}

QString describe(const QJsonObject &request, const QString &symbol, double lots)
{
    // A missing or mistyped "type" reads as 0 and ends in the unknown-type wording below.
    const int action = JsonRead::int32(request, QLatin1String("type"));
    if (action == TradeAction::CloseAll) {
        // A "sub_type" other than Profitable or Losing, including a missing one, is named "close
        // all positions".
        const int mode = JsonRead::int32(request, QLatin1String("sub_type"));
        return mode == CloseAllMode::Profitable ? QStringLiteral("close all profitable positions")
               : mode == CloseAllMode::Losing   ? QStringLiteral("close all losing positions")
                                                : QStringLiteral("close all positions");
    }
    // Built once, on the first call. An action not in this table is named by its number.
    static const QHash<int, QString> kActionNames{
        { TradeAction::NewOrder, QStringLiteral("new order") },
        { TradeAction::ModifyOrder, QStringLiteral("modify order") },
        { TradeAction::ModifyPosition, QStringLiteral("modify position") },
        { TradeAction::DeleteOrder, QStringLiteral("delete order") },
        { TradeAction::ClosePosition, QStringLiteral("close position") },
        { TradeAction::CloseBy, QStringLiteral("close by") },
    };
    const auto name = kActionNames.constFind(action);
    if (name == kActionNames.constEnd())
        return QStringLiteral("trade request of type %1").arg(action);
    QStringList words{ *name };
    // The kind is named only for new and modify order, and only when "order_type" is a JSON
    // number.
    if (action == TradeAction::NewOrder || action == TradeAction::ModifyOrder) {
        const QJsonValue kind = request.value(QLatin1String("order_type"));
        if (kind.isDouble())
            words << TradeViews::orderTypeName(JsonRead::int32(kind));
    }
    const qint64 ticket = JsonRead::int64(request, QLatin1String("order_id"));
    // A new order's ticket of 0 adds no word.
    if (ticket > 0)
        words << QStringLiteral("#%1").arg(ticket);
    const qint64 opposite = JsonRead::int64(request, QLatin1String("position_by_id"));
    if (opposite > 0)
        words << QStringLiteral("by #%1").arg(opposite);
    const qint64 volume = JsonRead::int64(request, QLatin1String("volume"));
    // The body's own volume comes first. The caller's `lots` fills in for bodies that carry none,
    // such as a close, so `closePosition(42)` described with the trade's lots and symbol reads
    // "close position #42", then those lots and that symbol.
    const double shownLots = volume > 0 ? volume / kVolumeScale : lots;
    if (shownLots > 0)
        words << NumberFormat::volume(shownLots) + QStringLiteral(" lots");
    // The body's symbol wins over the caller's. Either way it is shortened to the longest symbol
    // the store allows.
    QString named = JsonRead::string(request, QLatin1String("symbol"));
    if (named.isEmpty())
        named = symbol;
    if (!named.isEmpty())
        words << PrintableText::shortened(named, SymbolDataStorage::kMaxSymbolLength);
    return words.join(QLatin1Char(' '));
}

} // namespace TradeRequests
