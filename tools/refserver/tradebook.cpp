/*
 * Holds account ledgers, open positions, working pending orders and, per login, a history of
 * orders, deals and closed positions, all valued at the MarketWalk's current quotes. execute()
 * routes a request by action to handlers that either reject it with a status and a reason, or
 * apply it and return a done result. Each change emits accountChanged for the login. onQuote()
 * must be called after a symbol is requoted, to trigger that symbol's pending orders and stop-loss
 * and take-profit closes, and a one-second timer runs maintain() for expirations and daily swaps.
 * Per-symbol ticket sets mirror m_positions and m_orders so that quote handling scans one symbol.
 */
#include "tradebook.h"

#include "jsonfields.h"
#include "marketwalk.h"
#include "symbolcatalogue.h"
#include "traderequest.h"
#include "tradestatus.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kMaintenanceIntervalMs = 1000;
// 366 days in minutes, which is 527040: the longest expiry a type-2 request may ask for.
constexpr qint64 kLongestExpirationMinutes = 366 * 24 * 60;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The rejection echoes the request's action, order type and price, so the client can match the
// reply. The message is the status text and failReason holds the detail.
TradeResult rejected(const TradeRequest &request, int status, const QString &reason)
{
    TradeResult result;
    result.status = status;
    result.action = request.action;
    result.orderType = JsonFields::narrowed(request.orderType);
    result.price = request.price.value_or(0.0);
    result.message = TradeStatus::text(status);
    result.failReason = reason;
    return result;
}

TradeResult done(int action, int orderType, double price, qint64 ticket, const QString &message)
{
    TradeResult result;
    result.status = TradeStatus::Done;
    result.action = action;
    result.orderType = orderType;
    result.price = price;
    result.ticket = ticket;
    result.message = message;
    return result;
}

// Indexed by order type when done messages name the order, so the array order must follow the
// OrderKind values.
const char *const kOrderTypeNames[] = {"buy", "sell", "buy limit", "sell limit", "buy stop", "sell stop",
                                      "buy stop limit", "sell stop limit"};

// Keeps items whose time lies in [from, to], both ends included, and orders them by that time. The
// stable sort keeps entries with equal times in insertion order.
template <typename Item, typename TimeOf>
QVector<Item> inPeriod(const QVector<Item> &items, qint64 from, qint64 to, TimeOf timeOf)
{
    QVector<Item> result;
    for (const Item &item : items) {
        const qint64 t = timeOf(item);
        if (t >= from && t <= to)
            result.append(item);
    }
    std::stable_sort(result.begin(), result.end(),
                     [&](const Item &a, const Item &b) { return timeOf(a) < timeOf(b); });
    return result;
}

} // namespace

// The per-symbol ticket sets are sized to the catalogue once, and onQuote() bounds-checks against
// them. The maintenance timer passes wall-clock seconds.
TradeBook::TradeBook(const MarketWalk &market, int utcOffsetSeconds, QObject *parent)
    : QObject(parent)
    , m_market(market)
    , m_utcOffset(utcOffsetSeconds)
{
    const int symbols = market.catalogue().size();
    m_symbolPositions.resize(symbols);
    m_symbolOrders.resize(symbols);
    m_maintenance.setInterval(kMaintenanceIntervalMs);
    connect(&m_maintenance, &QTimer::timeout, this,
            [this] { maintain(QDateTime::currentSecsSinceEpoch()); });
    m_maintenance.start();
}

const SymbolSpec &TradeBook::spec(int symbol) const
{
    return m_market.catalogue().at(symbol);
}

// Volume 1000 becomes "0.1000", then trailing zeros are chopped while more than two decimals
// remain, giving "0.10". Volume 12345 stays "1.2345" and 10000 gives "1.00".
QString TradeBook::lots(qint64 volume) const
{
    QString text = QString::number(volume / 10000.0, 'f', 4);
    while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
        text.chop(1);
    return text;
}

QString TradeBook::price(int symbol, double value) const
{
    return QString::number(value, 'f', spec(symbol).digits);
}

// Leverage is forced to at least 1, so the margin divisions never divide by zero. Inserting
// replaces any existing ledger and history for the login. A non-zero deposit is booked as a
// balance deal, labelled a withdrawal when negative.
void TradeBook::openAccount(qint64 login, int leverage, double deposit, qint64 time)
{
    Ledger ledger;
    ledger.leverage = qMax(1, leverage);
    m_accounts.insert(login, ledger);
    m_history.insert(login, AccountHistory());
    if (deposit != 0.0) {
        m_accounts[login].balance += deposit;
        Deal deal;
        deal.login = login;
        deal.type = DealKind::Balance;
        deal.comment = deposit > 0 ? QStringLiteral("Deposit") : QStringLiteral("Withdrawal");
        deal.time = time;
        deal.profit = deposit;
        addDeal(deal);
    }
}

// Deal tickets come from their own counter, separate from order and position tickets.
void TradeBook::addDeal(Deal deal)
{
    deal.ticket = m_nextDealTicket++;
    m_history[deal.login].deals.append(deal);
}

double TradeBook::positionProfit(const OpenPosition &position, double closePrice) const
{
    const SymbolSpec &s = spec(position.symbol);
    const double difference = position.sell ? position.openPrice - closePrice : closePrice - position.openPrice;
    return difference * s.contractSize * (position.volume / 10000.0) * m_market.usdPerUnit(s.quoteCurrency);
}

// A buy is closed by selling at the bid, and a sell by buying at the ask.
double TradeBook::closingPrice(const OpenPosition &position) const
{
    const Quote &q = m_market.quote(position.symbol);
    return position.sell ? q.ask : q.bid;
}

// The dollar notional of the volume at the current mid, before leverage; callers divide by the
// account's leverage. One lot of EURUSD at mid 1.085 gives 108500, or 1085 at leverage 100. For
// USDJPY, the mid and the 1/mid rate cancel, giving 100000 per lot.
double TradeBook::requiredMargin(int symbol, qint64 volume) const
{
    const SymbolSpec &s = spec(symbol);
    const Quote &q = m_market.quote(symbol);
    const double mid = (q.bid + q.ask) / 2.0;
    return (volume / 10000.0) * s.contractSize * mid * m_market.usdPerUnit(s.quoteCurrency);
}

// Scans every open position and uses the account's current leverage for all of them.
double TradeBook::usedMargin(qint64 login) const
{
    const int leverage = m_accounts.value(login).leverage;
    double margin = 0.0;
    for (const OpenPosition &p : m_positions) {
        if (p.login == login)
            margin += requiredMargin(p.symbol, p.volume) / leverage;
    }
    return margin;
}

// Equity is balance plus credit plus the floating profit and accrued swap of the login's
// positions. Commissions are not added here, because they were taken from the balance when
// charged.
double TradeBook::equity(qint64 login) const
{
    const Ledger ledger = m_accounts.value(login);
    double value = ledger.balance + ledger.credit;
    for (const OpenPosition &p : m_positions) {
        if (p.login == login)
            value += positionProfit(p, closingPrice(p)) + p.swap;
    }
    return value;
}

// Returns null for a missing ticket, an unknown ticket, or a ticket that belongs to another login.
// The pointer is only valid until m_positions changes.
OpenPosition *TradeBook::ownPosition(qint64 login, std::optional<qint64> ticket)
{
    if (!ticket)
        return nullptr;
    auto it = m_positions.find(*ticket);
    if (it == m_positions.end() || it->login != login)
        return nullptr;
    return &it.value();
}

WorkingOrder *TradeBook::ownOrder(qint64 login, std::optional<qint64> ticket)
{
    if (!ticket)
        return nullptr;
    auto it = m_orders.find(*ticket);
    if (it == m_orders.end() || it->login != login)
        return nullptr;
    return &it.value();
}

namespace {

// A stop loss below and a take profit above `reference` for a buy; mirrored for a sell.
QString stopsProblem(bool buy, double sl, double tp, double reference, int digits)
{
    // A level of 0 means none is set. For a buy checked against bid 1.08500, a stop loss or take
    // profit of exactly 1.08500 is rejected: the comparisons are strict.
    if (sl < 0.0 || tp < 0.0)
        return QStringLiteral("stop levels cannot be negative");
    const QString ref = QString::number(reference, 'f', digits);
    if (buy) {
        if (sl > 0.0 && sl >= reference)
            return QStringLiteral("stop loss %1 must lie below %2").arg(QString::number(sl, 'f', digits), ref);
        if (tp > 0.0 && tp <= reference)
            return QStringLiteral("take profit %1 must lie above %2").arg(QString::number(tp, 'f', digits), ref);
    } else {
        if (sl > 0.0 && sl <= reference)
            return QStringLiteral("stop loss %1 must lie above %2").arg(QString::number(sl, 'f', digits), ref);
        if (tp > 0.0 && tp >= reference)
            return QStringLiteral("take profit %1 must lie below %2").arg(QString::number(tp, 'f', digits), ref);
    }
    return QString();
}

} // namespace

// The account is checked before the action, so a request from an unknown login is always answered
// InvalidRequest.
TradeResult TradeBook::execute(qint64 login, const TradeRequest &request, qint64 now)
{
    if (!m_accounts.contains(login))
        return rejected(request, TradeStatus::InvalidRequest, QStringLiteral("unknown account %1").arg(login));
    switch (request.action) {
    case TradeRequest::NewOrder:
        return newOrder(login, request, now);
    case TradeRequest::ModifyOrder:
        return modifyOrder(login, request, now);
    case TradeRequest::ModifyPosition:
        return modifyPosition(login, request);
    case TradeRequest::DeleteOrder:
        return deleteOrder(login, request, now);
    case TradeRequest::ClosePosition:
        return closePosition(login, request, now);
    case TradeRequest::CloseAll:
        return closeAll(login, request, now);
    case TradeRequest::CloseBy:
        return closeBy(login, request, now);
    default:
        return rejected(request, TradeStatus::InvalidRequest,
                        QStringLiteral("unknown trade action %1").arg(request.action));
    }
}

TradeResult TradeBook::newOrder(qint64 login, const TradeRequest &request, qint64 now)
{
    if (!request.symbol)
        return rejected(request, TradeStatus::InvalidRequest, QStringLiteral("\"symbol\" is missing"));
    const int symbol = m_market.catalogue().indexOf(*request.symbol);
    if (symbol < 0)
        return rejected(request, TradeStatus::InvalidRequest, QStringLiteral("unknown symbol \"%1\"").arg(*request.symbol));
    // Types from Buy to SellStopLimit are accepted. Buy and Sell, being at or below Sell, go to
    // market execution, and all others become pending orders.
    if (!request.orderType || *request.orderType < OrderKind::Buy || *request.orderType > OrderKind::SellStopLimit)
        return rejected(request, TradeStatus::InvalidOrderType,
                        request.orderType ? QStringLiteral("order type %1 does not exist").arg(*request.orderType)
                                          : QStringLiteral("\"order_type\" is missing"));
    if (!request.volume)
        return rejected(request, TradeStatus::InvalidVolume, QStringLiteral("\"volume\" is missing"));
    const SymbolSpec &s = spec(symbol);
    const qint64 volume = *request.volume;
    if (volume < s.minVolume)
        return rejected(request, TradeStatus::InvalidVolume,
                        QStringLiteral("volume %1 is below the minimum %2 of %3").arg(lots(volume), lots(s.minVolume), s.name));
    if (volume > s.maxVolume)
        return rejected(request, TradeStatus::InvalidVolume,
                        QStringLiteral("volume %1 is above the maximum %2 of %3").arg(lots(volume), lots(s.maxVolume), s.name));
    // Volume must be a multiple of the step: with a step of 100, 150 is rejected and 200 passes.
    if (volume % s.stepVolume != 0)
        return rejected(request, TradeStatus::InvalidVolume,
                        QStringLiteral("volume %1 is not a multiple of the step %2 of %3").arg(lots(volume), lots(s.stepVolume), s.name));
    if (*request.orderType <= OrderKind::Sell)
        return openMarket(login, request, symbol, now);
    return placePending(login, request, symbol, now);
}

TradeResult TradeBook::openMarket(qint64 login, const TradeRequest &request, int symbol, qint64 now)
{
    const SymbolSpec &s = spec(symbol);
    const Quote &q = m_market.quote(symbol);
    const bool buy = *request.orderType == OrderKind::Buy;
    // A buy opens at the ask and a sell at the bid. The stops are checked against the opposite
    // side, which is the price the new position would close at.
    const double openPrice = buy ? q.ask : q.bid;
    const double sl = s.roundPrice(request.sl.value_or(0.0));
    const double tp = s.roundPrice(request.tp.value_or(0.0));
    const QString stops = stopsProblem(buy, sl, tp, buy ? q.bid : q.ask, s.digits);
    if (!stops.isEmpty())
        return rejected(request, TradeStatus::InvalidStops, stops);
    const double margin = requiredMargin(symbol, *request.volume) / m_accounts.value(login).leverage;
    // The new margin is compared with equity minus the margin already in use. The account's other
    // positions are valued at current quotes in both terms.
    const double freeMargin = equity(login) - usedMargin(login);
    if (freeMargin < margin)
        return rejected(request, TradeStatus::NoMoney,
                        QStringLiteral("margin %1 needed, free margin %2").arg(margin, 0, 'f', 2).arg(freeMargin, 0, 'f', 2));

    // openPosition is given ticket 0, so it draws a new ticket; the filled history order then
    // reuses it.
    const qint64 ticket = openPosition(login, symbol, !buy, *request.volume, openPrice, sl, tp, 0, now);
    HistoryOrder order;
    order.ticket = ticket;
    order.login = login;
    order.symbol = symbol;
    order.type = buy ? OrderKind::Buy : OrderKind::Sell;
    order.volume = *request.volume;
    order.price = openPrice;
    order.sl = sl;
    order.tp = tp;
    order.time = now;
    order.state = OrderState::Filled;
    m_history[login].orders.append(order);
    emit accountChanged(login);
    return done(request.action, order.type, openPrice, ticket,
                QStringLiteral("%1 %2 %3 at %4, position #%5")
                    .arg(QLatin1String(kOrderTypeNames[order.type]), lots(order.volume), s.name, price(symbol, openPrice))
                    .arg(ticket));
}

// A ticket above 0 keeps a filled pending order's number on its position. Otherwise a new one is
// drawn from the order counter.
qint64 TradeBook::openPosition(qint64 login, int symbol, bool sell, qint64 volume, double openPrice, double sl,
                               double tp, qint64 ticket, qint64 time)
{
    const SymbolSpec &s = spec(symbol);
    OpenPosition position;
    position.ticket = ticket > 0 ? ticket : m_nextOrderTicket++;
    position.login = login;
    position.symbol = symbol;
    position.sell = sell;
    position.volume = volume;
    position.openPrice = openPrice;
    position.sl = sl;
    position.tp = tp;
    position.openTime = time;
    // The opening commission goes to the balance at once: at 3.5 per lot, 1 lot charges -3.5. It
    // is kept on the position so that closes can split it.
    position.commission = -s.commissionPerLot * (volume / 10000.0);
    m_accounts[login].balance += position.commission;
    m_positions.insert(position.ticket, position);
    m_symbolPositions[symbol].insert(position.ticket);

    Deal deal;
    deal.login = login;
    deal.type = sell ? DealKind::Sell : DealKind::Buy;
    deal.symbol = symbol;
    deal.time = time;
    deal.order = position.ticket;
    deal.position = position.ticket;
    deal.volume = volume;
    deal.price = openPrice;
    deal.commission = position.commission;
    addDeal(deal);
    return position.ticket;
}

// Limits must rest on the favourable side of the market and stops on the adverse side, and being
// equal to the current price is allowed. For a stop limit, the limit must lie on the near side of
// the stop.
QString TradeBook::pendingPriceProblem(int type, int symbol, double orderPrice, double stopLimitPrice) const
{
    const Quote &q = m_market.quote(symbol);
    const QString p = price(symbol, orderPrice);
    switch (type) {
    case OrderKind::BuyLimit:
        if (orderPrice > q.ask)
            return QStringLiteral("a buy limit at %1 must lie at or below the ask %2").arg(p, price(symbol, q.ask));
        break;
    case OrderKind::SellLimit:
        if (orderPrice < q.bid)
            return QStringLiteral("a sell limit at %1 must lie at or above the bid %2").arg(p, price(symbol, q.bid));
        break;
    case OrderKind::BuyStop:
    case OrderKind::BuyStopLimit:
        if (orderPrice < q.ask)
            return QStringLiteral("a buy stop at %1 must lie at or above the ask %2").arg(p, price(symbol, q.ask));
        if (type == OrderKind::BuyStopLimit && stopLimitPrice > orderPrice)
            return QStringLiteral("the limit price %1 must lie at or below the stop price %2").arg(price(symbol, stopLimitPrice), p);
        break;
    case OrderKind::SellStop:
    case OrderKind::SellStopLimit:
        if (orderPrice > q.bid)
            return QStringLiteral("a sell stop at %1 must lie at or below the bid %2").arg(p, price(symbol, q.bid));
        if (type == OrderKind::SellStopLimit && stopLimitPrice < orderPrice)
            return QStringLiteral("the limit price %1 must lie at or above the stop price %2").arg(price(symbol, stopLimitPrice), p);
        break;
    default:
        break;
    }
    return QString();
}

QString TradeBook::expirationProblem(const TradeRequest &request, qint64 now, qint64 *expiry) const
{
    *expiry = 0;
    // Type 0 means no expiry and leaves *expiry at 0, which maintain() treats as never expiring.
    const qint64 type = request.expirationType.value_or(0);
    if (type == 0)
        return QString();
    // The next server midnight. With offset 7200 and now = 79200 (22:00 UTC), local time 86400 is
    // day 1, so expiry = 2 × 86400 - 7200 = 165600, which is 22:00 UTC the next day.
    if (type == 1) {
        // The end of the server's day.
        *expiry = (floorDiv(now + m_utcOffset, kSecondsPerDay) + 1) * kSecondsPerDay - m_utcOffset;
        return QString();
    }
    // Minutes must lie from 1 to 527040; the expiry is then now plus that many minutes in seconds.
    if (type == 2) {
        const qint64 minutes = request.expirationMinutes.value_or(0);
        if (minutes < 1 || minutes > kLongestExpirationMinutes)
            return request.expirationMinutes ? QStringLiteral("expiry in %1 minutes is out of range").arg(minutes)
                                             : QStringLiteral("\"exp_mins\" is missing for a specified expiry");
        *expiry = now + minutes * 60;
        return QString();
    }
    return QStringLiteral("expiration type %1 does not exist").arg(type);
}

TradeResult TradeBook::placePending(qint64 login, const TradeRequest &request, int symbol, qint64 now)
{
    const SymbolSpec &s = spec(symbol);
    const int type = static_cast<int>(*request.orderType);
    const bool stopLimit = type == OrderKind::BuyStopLimit || type == OrderKind::SellStopLimit;
    if (!request.price || *request.price <= 0.0)
        return rejected(request, TradeStatus::InvalidPrice, QStringLiteral("a pending order needs a price above 0"));
    if (stopLimit && (!request.stopLimitPrice || *request.stopLimitPrice <= 0.0))
        return rejected(request, TradeStatus::InvalidPrice, QStringLiteral("a stop limit order needs a limit price above 0"));
    const double orderPrice = s.roundPrice(*request.price);
    const double limitPrice = stopLimit ? s.roundPrice(*request.stopLimitPrice) : 0.0;
    const QString priceProblem = pendingPriceProblem(type, symbol, orderPrice, limitPrice);
    if (!priceProblem.isEmpty())
        return rejected(request, TradeStatus::InvalidPrice, priceProblem);
    const double sl = s.roundPrice(request.sl.value_or(0.0));
    const double tp = s.roundPrice(request.tp.value_or(0.0));
    // A stop-limit order opens at its limit price, so its stops are checked against the limit, not
    // the stop.
    const QString stops = stopsProblem(OrderKind::isBuy(type), sl, tp, stopLimit ? limitPrice : orderPrice, s.digits);
    if (!stops.isEmpty())
        return rejected(request, TradeStatus::InvalidStops, stops);
    qint64 expiry = 0;
    const QString expiration = expirationProblem(request, now, &expiry);
    if (!expiration.isEmpty())
        return rejected(request, TradeStatus::InvalidExpiration, expiration);

    // The order takes its ticket only after every check passes, so a rejected request uses no
    // ticket number.
    WorkingOrder order;
    order.ticket = m_nextOrderTicket++;
    order.login = login;
    order.symbol = symbol;
    order.type = type;
    order.volume = *request.volume;
    order.price = orderPrice;
    order.stopLimitPrice = limitPrice;
    order.sl = sl;
    order.tp = tp;
    order.time = now;
    order.expirationType = static_cast<int>(request.expirationType.value_or(0));
    order.expiry = expiry;
    m_orders.insert(order.ticket, order);
    m_symbolOrders[symbol].insert(order.ticket);
    emit accountChanged(login);
    return done(request.action, type, orderPrice, order.ticket,
                QStringLiteral("%1 %2 %3 at %4 placed, order #%5")
                    .arg(QLatin1String(kOrderTypeNames[type]), lots(order.volume), s.name, price(symbol, orderPrice))
                    .arg(order.ticket));
}

// The changes are applied to a copy and written back only after all checks pass, so a rejected
// request leaves the order untouched. Fields the request leaves out keep their current values.
TradeResult TradeBook::modifyOrder(qint64 login, const TradeRequest &request, qint64 now)
{
    WorkingOrder *order = ownOrder(login, request.orderId);
    if (!order)
        return rejected(request, TradeStatus::InvalidRequest,
                        QStringLiteral("no pending order #%1").arg(request.orderId.value_or(0)));
    const SymbolSpec &s = spec(order->symbol);
    const bool stopLimit = order->type == OrderKind::BuyStopLimit || order->type == OrderKind::SellStopLimit;
    WorkingOrder changed = *order;
    if (request.price) {
        if (*request.price <= 0.0)
            return rejected(request, TradeStatus::InvalidPrice, QStringLiteral("a pending order needs a price above 0"));
        changed.price = s.roundPrice(*request.price);
    }
    if (stopLimit && request.stopLimitPrice) {
        if (*request.stopLimitPrice <= 0.0)
            return rejected(request, TradeStatus::InvalidPrice, QStringLiteral("a stop limit order needs a limit price above 0"));
        changed.stopLimitPrice = s.roundPrice(*request.stopLimitPrice);
    }
    changed.sl = s.roundPrice(request.sl.value_or(order->sl));
    changed.tp = s.roundPrice(request.tp.value_or(order->tp));
    if (request.expirationType) {
        qint64 expiry = 0;
        const QString expiration = expirationProblem(request, now, &expiry);
        if (!expiration.isEmpty())
            return rejected(request, TradeStatus::InvalidExpiration, expiration);
        changed.expirationType = static_cast<int>(*request.expirationType);
        changed.expiry = expiry;
    }
    // The reply carries the order's own type, since a modify request need not send one.
    TradeRequest answered = request;
    answered.orderType = order->type;
    const QString priceProblem = pendingPriceProblem(changed.type, changed.symbol, changed.price, changed.stopLimitPrice);
    if (!priceProblem.isEmpty())
        return rejected(answered, TradeStatus::InvalidPrice, priceProblem);
    const QString stops = stopsProblem(OrderKind::isBuy(changed.type), changed.sl, changed.tp,
                                       stopLimit ? changed.stopLimitPrice : changed.price, s.digits);
    if (!stops.isEmpty())
        return rejected(answered, TradeStatus::InvalidStops, stops);
    // The comparison uses the rounded values, so a price that rounds to the current one counts as
    // no change.
    if (changed.price == order->price && changed.stopLimitPrice == order->stopLimitPrice && changed.sl == order->sl
        && changed.tp == order->tp && changed.expirationType == order->expirationType && changed.expiry == order->expiry)
        return rejected(answered, TradeStatus::NoChanges, QStringLiteral("order #%1 already has these values").arg(order->ticket));
    *order = changed;
    emit accountChanged(login);
    return done(request.action, changed.type, changed.price, changed.ticket,
                QStringLiteral("order #%1 modified").arg(changed.ticket));
}

// The position's ticket arrives in orderId. The new stops are checked against the price the
// position would close at now.
TradeResult TradeBook::modifyPosition(qint64 login, const TradeRequest &request)
{
    OpenPosition *position = ownPosition(login, request.orderId);
    if (!position)
        return rejected(request, TradeStatus::PositionClosed,
                        QStringLiteral("position #%1 is not open").arg(request.orderId.value_or(0)));
    const SymbolSpec &s = spec(position->symbol);
    const double sl = s.roundPrice(request.sl.value_or(position->sl));
    const double tp = s.roundPrice(request.tp.value_or(position->tp));
    TradeRequest answered = request;
    answered.orderType = position->sell ? OrderKind::Sell : OrderKind::Buy;
    answered.price = position->openPrice;
    const QString stops = stopsProblem(!position->sell, sl, tp, closingPrice(*position), s.digits);
    if (!stops.isEmpty())
        return rejected(answered, TradeStatus::InvalidStops, stops);
    if (sl == position->sl && tp == position->tp)
        return rejected(answered, TradeStatus::NoChanges,
                        QStringLiteral("position #%1 already has these stops").arg(position->ticket));
    position->sl = sl;
    position->tp = tp;
    emit accountChanged(login);
    return done(request.action, *answered.orderType, position->openPrice, position->ticket,
                QStringLiteral("position #%1 modified").arg(position->ticket));
}

TradeResult TradeBook::deleteOrder(qint64 login, const TradeRequest &request, qint64 now)
{
    WorkingOrder *order = ownOrder(login, request.orderId);
    if (!order)
        return rejected(request, TradeStatus::InvalidRequest,
                        QStringLiteral("no pending order #%1").arg(request.orderId.value_or(0)));
    // The order is copied first, because finishOrder erases it from m_orders and the pointer would
    // then dangle.
    const WorkingOrder removed = *order;
    finishOrder(removed, OrderState::Canceled, now);
    emit accountChanged(login);
    return done(request.action, removed.type, removed.price, removed.ticket,
                QStringLiteral("order #%1 deleted").arg(removed.ticket));
}

// The history record's time is the time the order finished, not the time it was placed. The ticket
// is dropped from both the symbol set and the order map.
void TradeBook::finishOrder(const WorkingOrder &order, int state, qint64 time)
{
    HistoryOrder record;
    record.ticket = order.ticket;
    record.login = order.login;
    record.symbol = order.symbol;
    record.type = order.type;
    record.volume = order.volume;
    record.price = order.price;
    record.stopLimitPrice = order.stopLimitPrice;
    record.sl = order.sl;
    record.tp = order.tp;
    record.time = time;
    record.state = state;
    m_history[order.login].orders.append(record);
    m_symbolOrders[order.symbol].remove(order.ticket);
    m_orders.remove(order.ticket);
}

TradeResult TradeBook::closePosition(qint64 login, const TradeRequest &request, qint64 now)
{
    OpenPosition *position = ownPosition(login, request.orderId);
    if (!position)
        return rejected(request, TradeStatus::PositionClosed,
                        QStringLiteral("position #%1 is not open").arg(request.orderId.value_or(0)));
    // Ticket, symbol and price are read before closeVolume, which may erase the position the
    // pointer refers to.
    const qint64 ticket = position->ticket;
    const int symbol = position->symbol;
    const int closingType = position->sell ? OrderKind::Buy : OrderKind::Sell;
    const double closePrice = closingPrice(*position);
    closeVolume(ticket, position->volume, closePrice, now, QString());
    emit accountChanged(login);
    return done(request.action, closingType, closePrice, ticket,
                QStringLiteral("position #%1 closed at %2").arg(ticket).arg(price(symbol, closePrice)));
}

TradeResult TradeBook::closeAll(qint64 login, const TradeRequest &request, qint64 now)
{
    // Mode 0 closes all, 1 closes profitable and 2 closes losing positions. Profit here leaves out
    // swap and commission, and a position at exactly 0 is taken by neither 1 nor 2.
    const qint64 mode = request.closeAllMode.value_or(0);
    if (mode < 0 || mode > 2)
        return rejected(request, TradeStatus::InvalidRequest, QStringLiteral("close-all mode %1 does not exist").arg(mode));
    // Tickets are collected first, because closeVolume erases entries from m_positions and the
    // scan must not run while it does.
    QVector<qint64> tickets;
    for (const OpenPosition &p : qAsConst(m_positions)) {
        if (p.login != login)
            continue;
        const double profit = positionProfit(p, closingPrice(p));
        if (mode == 0 || (mode == 1 && profit > 0.0) || (mode == 2 && profit < 0.0))
            tickets.append(p.ticket);
    }
    if (tickets.isEmpty()) {
        static const char *const kWhich[] = {"open", "profitable", "losing"};
        return rejected(request, TradeStatus::PositionClosed,
                        QStringLiteral("no %1 position to close").arg(QLatin1String(kWhich[mode])));
    }
    for (qint64 ticket : qAsConst(tickets)) {
        const OpenPosition &p = m_positions[ticket];
        closeVolume(ticket, p.volume, closingPrice(p), now, QString());
    }
    emit accountChanged(login);
    return done(request.action, 0, 0.0, 0, QStringLiteral("%1 position(s) closed").arg(tickets.size()));
}

TradeResult TradeBook::closeBy(qint64 login, const TradeRequest &request, qint64 now)
{
    if (!request.positionId || !request.positionById)
        return rejected(request, TradeStatus::InvalidRequest,
                        QStringLiteral("\"position_id\" and \"position_by_id\" are both needed"));
    // Equal ids are rejected before lookup, so a position is never paired with itself.
    if (*request.positionId == *request.positionById)
        return rejected(request, TradeStatus::InvalidRequest, QStringLiteral("a position cannot close itself"));
    OpenPosition *position = ownPosition(login, request.positionId);
    OpenPosition *opposite = ownPosition(login, request.positionById);
    if (!position || !opposite)
        return rejected(request, TradeStatus::PositionClosed,
                        QStringLiteral("position #%1 is not open").arg(position ? *request.positionById : *request.positionId));
    if (position->symbol != opposite->symbol || position->sell == opposite->sell)
        return rejected(request, TradeStatus::InvalidRequest,
                        QStringLiteral("#%1 and #%2 are not opposite positions of one symbol")
                            .arg(position->ticket)
                            .arg(opposite->ticket));
    // Both sides close at the opposite position's open price, so the pair
    // realises exactly the difference locked in between them.
    const double closePrice = opposite->openPrice;
    // Both sides close at the opposite's open price for the smaller volume, and the larger
    // position keeps the rest. A buy of 1.00 at 1.08500 closed by a sell of 0.50 at 1.08700
    // realises +100 on the buy and 0 on the sell, leaving a buy of 0.50. Each side pays its own
    // closing commission.
    const qint64 volume = qMin(position->volume, opposite->volume);
    const qint64 ticket = position->ticket;
    const qint64 oppositeTicket = opposite->ticket;
    const int symbol = position->symbol;
    const int closingType = position->sell ? OrderKind::Buy : OrderKind::Sell;
    closeVolume(ticket, volume, closePrice, now, QStringLiteral("close by #%1").arg(oppositeTicket));
    closeVolume(oppositeTicket, volume, closePrice, now, QStringLiteral("close by #%1").arg(ticket));
    emit accountChanged(login);
    return done(request.action, closingType, closePrice, ticket,
                QStringLiteral("#%1 closed by #%2 at %3").arg(ticket).arg(oppositeTicket).arg(price(symbol, closePrice)));
}

// Closes part or all of a position at closePrice and books profit, a share of swap and the closing
// commission to the balance. An unknown ticket or a volume at or below 0 does nothing.
void TradeBook::closeVolume(qint64 ticket, qint64 volume, double closePrice, qint64 time, const QString &comment)
{
    auto it = m_positions.find(ticket);
    if (it == m_positions.end() || volume <= 0)
        return;
    OpenPosition &position = it.value();
    const SymbolSpec &s = spec(position.symbol);
    // Swap and opening commission are split in proportion to the volume. Closing 5000 of 20000
    // with a swap of -10 credits -2.5 now and leaves -7.5 on the position.
    const double fraction = qMin(1.0, static_cast<double>(volume) / static_cast<double>(position.volume));
    OpenPosition part = position;
    part.volume = volume;
    const double profit = positionProfit(part, closePrice);
    const double swap = position.swap * fraction;
    const double openCommission = position.commission * fraction;
    const double closeCommission = -s.commissionPerLot * (volume / 10000.0);
    // The opening commission is not charged again here; it only goes into the closed record's
    // total.
    m_accounts[position.login].balance += profit + swap + closeCommission;

    // Each close gets its own filled history order, with a new ticket and the opposite type.
    const qint64 closingOrder = m_nextOrderTicket++;
    HistoryOrder order;
    order.ticket = closingOrder;
    order.login = position.login;
    order.symbol = position.symbol;
    order.type = position.sell ? OrderKind::Buy : OrderKind::Sell;
    order.volume = volume;
    order.price = closePrice;
    order.time = time;
    order.state = OrderState::Filled;
    m_history[position.login].orders.append(order);

    // The swap is reported once, with the closed position: the terminal adds
    // the swaps of positions and deals together.
    Deal deal;
    deal.login = position.login;
    deal.type = position.sell ? DealKind::Buy : DealKind::Sell;
    deal.symbol = position.symbol;
    deal.comment = comment;
    deal.time = time;
    deal.order = closingOrder;
    deal.position = position.ticket;
    deal.volume = volume;
    deal.price = closePrice;
    deal.profit = profit;
    deal.commission = closeCommission;
    addDeal(deal);

    ClosedPosition closed;
    closed.ticket = position.ticket;
    closed.login = position.login;
    closed.symbol = position.symbol;
    closed.sell = position.sell;
    closed.volume = volume;
    closed.openPrice = position.openPrice;
    closed.closePrice = closePrice;
    closed.sl = position.sl;
    closed.tp = position.tp;
    closed.profit = profit;
    closed.swap = swap;
    closed.commission = openCommission + closeCommission;
    closed.openTime = position.openTime;
    closed.closeTime = time;
    m_history[position.login].positions.append(closed);

    // A full close removes the ticket from both containers. A partial close shrinks the position's
    // volume and keeps its unbooked swap and commission.
    if (volume >= position.volume) {
        m_symbolPositions[position.symbol].remove(ticket);
        m_positions.erase(it);
    } else {
        position.volume -= volume;
        position.swap -= swap;
        position.commission -= openCommission;
    }
}

// Returns true when the order changed state: filled, rejected for margin, or turned from a stop
// limit into a limit. It returns false when it stays as it was.
bool TradeBook::fillOrder(qint64 ticket, qint64 now)
{
    auto it = m_orders.find(ticket);
    if (it == m_orders.end())
        return false;
    WorkingOrder &order = it.value();
    const Quote &q = m_market.quote(order.symbol);
    switch (order.type) {
    case OrderKind::BuyStopLimit:
        if (q.ask < order.price)
            return false;
        // The stop is hit: the order becomes a limit at its limit price.
        order.type = OrderKind::BuyLimit;
        // For example, a buy stop limit with stop 1.0900 and limit 1.0880, hit at ask 1.0905,
        // becomes a buy limit at 1.0880 and waits. At an ask of 1.0880 or below, it falls through
        // and fills at once.
        order.price = order.stopLimitPrice;
        order.stopLimitPrice = 0.0;
        if (q.ask > order.price)
            return true;
        break;
    case OrderKind::SellStopLimit:
        if (q.bid > order.price)
            return false;
        order.type = OrderKind::SellLimit;
        order.price = order.stopLimitPrice;
        order.stopLimitPrice = 0.0;
        if (q.bid < order.price)
            return true;
        break;
    case OrderKind::BuyLimit:
        if (q.ask > order.price)
            return false;
        break;
    case OrderKind::SellLimit:
        if (q.bid < order.price)
            return false;
        break;
    case OrderKind::BuyStop:
        if (q.ask < order.price)
            return false;
        break;
    case OrderKind::SellStop:
        if (q.bid > order.price)
            return false;
        break;
    default:
        return false;
    }
    // The order is copied before finishOrder erases it. The fill price is the current ask or bid,
    // not the order's price.
    const WorkingOrder filled = order;
    const bool buy = OrderKind::isBuy(filled.type);
    const double margin = requiredMargin(filled.symbol, filled.volume) / m_accounts.value(filled.login).leverage;
    // When free margin is short, the order moves to history as Rejected and no position opens.
    if (equity(filled.login) - usedMargin(filled.login) < margin) {
        finishOrder(filled, OrderState::Rejected, now);
        return true;
    }
    finishOrder(filled, OrderState::Filled, now);
    openPosition(filled.login, filled.symbol, !buy, filled.volume, buy ? q.ask : q.bid, filled.sl, filled.tp,
                 filled.ticket, now);
    return true;
}

// Runs after a symbol's quote changes. Both ticket sets are copied, because fillOrder and
// closeVolume edit them while the loops run.
void TradeBook::onQuote(int symbol, qint64 now)
{
    if (symbol < 0 || symbol >= m_symbolOrders.size())
        return;
    QSet<qint64> changedLogins;
    if (!m_symbolOrders[symbol].isEmpty()) {
        const QSet<qint64> tickets = m_symbolOrders[symbol];
        for (qint64 ticket : tickets) {
            // The login is read before fillOrder, which may erase the order.
            const qint64 login = m_orders.value(ticket).login;
            if (fillOrder(ticket, now))
                changedLogins.insert(login);
        }
    }
    // Orders are handled first, so a position just opened by a fill is already in the set copied
    // below, and its stops are checked against this same quote.
    if (!m_symbolPositions[symbol].isEmpty()) {
        const Quote &q = m_market.quote(symbol);
        const QSet<qint64> tickets = m_symbolPositions[symbol];
        for (qint64 ticket : tickets) {
            const OpenPosition &p = m_positions[ticket];
            if (p.sl <= 0.0 && p.tp <= 0.0)
                continue;
            const double closePrice = p.sell ? q.ask : q.bid;
            QString comment;
            // The stop loss is tested before the take profit. The whole volume closes at the
            // current closing price, not at the stop level.
            if (p.sl > 0.0 && (p.sell ? closePrice >= p.sl : closePrice <= p.sl))
                comment = QStringLiteral("SL");
            else if (p.tp > 0.0 && (p.sell ? closePrice <= p.tp : closePrice >= p.tp))
                comment = QStringLiteral("TP");
            if (comment.isEmpty())
                continue;
            changedLogins.insert(p.login);
            closeVolume(ticket, p.volume, closePrice, now, comment);
        }
    }
    for (qint64 login : qAsConst(changedLogins))
        emit accountChanged(login);
}

// Runs once a second with wall-clock seconds. The order map is copied because finishOrder removes
// expired orders while the loop runs.
void TradeBook::maintain(qint64 now)
{
    QSet<qint64> changedLogins;
    const QList<WorkingOrder> orders = m_orders.values();
    for (const WorkingOrder &order : orders) {
        if (order.expiry > 0 && now >= order.expiry) {
            finishOrder(order, OrderState::Expired, now);
            changedLogins.insert(order.login);
        }
    }
    const qint64 day = floorDiv(now + m_utcOffset, kSecondsPerDay);
    // The first call only records the day, so starting the server charges no swap. A jump of
    // several days charges one night. For 2 lots long at a swapLongPerLot of -6.9, each rollover
    // adds -13.8.
    if (m_lastRolloverDay != 0 && day > m_lastRolloverDay) {
        for (OpenPosition &p : m_positions) {
            const SymbolSpec &s = spec(p.symbol);
            p.swap += (p.sell ? s.swapShortPerLot : s.swapLongPerLot) * (p.volume / 10000.0);
            changedLogins.insert(p.login);
        }
    }
    m_lastRolloverDay = day;
    for (qint64 login : qAsConst(changedLogins))
        emit accountChanged(login);
}

// The margin is summed with the account's leverage. Each view's rate is dollars per unit of the
// symbol's quote currency, so clients can convert the displayed profit.
AccountSnapshot TradeBook::snapshot(qint64 login) const
{
    AccountSnapshot result;
    result.login = login;
    const Ledger ledger = m_accounts.value(login);
    result.balance = ledger.balance;
    result.credit = ledger.credit;
    for (const OpenPosition &p : m_positions) {
        if (p.login != login)
            continue;
        PositionView view;
        view.position = p;
        view.currentPrice = closingPrice(p);
        view.profit = positionProfit(p, view.currentPrice);
        view.rate = m_market.usdPerUnit(spec(p.symbol).quoteCurrency);
        result.margin += requiredMargin(p.symbol, p.volume) / ledger.leverage;
        result.positions.append(view);
    }
    for (const WorkingOrder &o : m_orders) {
        if (o.login == login)
            result.orders.append(o);
    }
    return result;
}

// Closed positions are filtered by close time, orders by their recorded time and deals by deal
// time, all with both ends included.
AccountHistory TradeBook::history(qint64 login, qint64 from, qint64 to) const
{
    const AccountHistory all = m_history.value(login);
    AccountHistory result;
    result.positions = inPeriod(all.positions, from, to, [](const ClosedPosition &p) { return p.closeTime; });
    result.orders = inPeriod(all.orders, from, to, [](const HistoryOrder &o) { return o.time; });
    result.deals = inPeriod(all.deals, from, to, [](const Deal &d) { return d.time; });
    return result;
}

// Builds a repeatable sample history from the seed and the login. It makes up to nine round trips
// over 28 days, ending an hour before the earlier of now and the live start, priced from the
// seeded history so that trades line up with chart bars. The trades go through openPosition and
// closeVolume, so commissions, swaps and profits reach the balance.
void TradeBook::addSampleHistory(qint64 login, quint64 seed, qint64 now)
{
    if (!m_accounts.contains(login))
        return;
    // The seed and the login fold into one 32-bit generator seed, so each account gets its own
    // repeatable sequence.
    QRandomGenerator random(static_cast<quint32>(seed * 2654435761u + static_cast<quint64>(login)));
    const SymbolCatalogue &catalogue = m_market.catalogue();
    const QStringList traded = {QStringLiteral("EURUSD"), QStringLiteral("GBPUSD"), QStringLiteral("USDJPY"),
                                QStringLiteral("XAUUSD"), QStringLiteral("EURJPY"), QStringLiteral("AUDUSD")};
    const qint64 historyEnd = qMin(now, m_market.liveStart()) - 3600;
    qint64 time = historyEnd - 28 * qint64(kSecondsPerDay);

    for (int i = 0; i < 9 && time < historyEnd; ++i) {
        const int symbol = catalogue.indexOf(traded.at(static_cast<int>(random.bounded(traded.size()))));
        const SymbolSpec &s = spec(symbol);
        const bool sell = random.bounded(2) == 1;
        // Each trade is 0.10 to 1.00 lot and is held from 1 hour to just under 3 days plus 1 hour,
        // cut off at the history end.
        const qint64 volume = (1 + static_cast<qint64>(random.bounded(10))) * 1000;
        const qint64 hold = 3600 + static_cast<qint64>(random.bounded(3 * kSecondsPerDay));
        const qint64 closeTime = qMin(time + hold, historyEnd);
        const double spread = s.spreadPoints * s.point();
        const double bidOpen = m_market.historyBid(symbol, time);
        const double bidClose = m_market.historyBid(symbol, closeTime);
        // A buy opens at bid plus the base spread and closes at the bid; a sell opens at the bid
        // and closes at bid plus spread.
        const double openPrice = sell ? bidOpen : s.roundPrice(bidOpen + spread);
        const double closePrice = sell ? s.roundPrice(bidClose + spread) : bidClose;

        const qint64 ticket = openPosition(login, symbol, sell, volume, openPrice, 0.0, 0.0, 0, time);
        HistoryOrder order;
        order.ticket = ticket;
        order.login = login;
        order.symbol = symbol;
        order.type = sell ? OrderKind::Sell : OrderKind::Buy;
        order.volume = volume;
        order.price = openPrice;
        order.time = time;
        m_history[login].orders.append(order);
        // Swaps for every server midnight the position was held over.
        const qint64 nights = floorDiv(closeTime + m_utcOffset, kSecondsPerDay) - floorDiv(time + m_utcOffset, kSecondsPerDay);
        // Counts server midnights crossed: a trade opened at 22:00 on one server day and closed at
        // 02:00 two days later pays two nights.
        m_positions[ticket].swap = nights * (sell ? s.swapShortPerLot : s.swapLongPerLot) * (volume / 10000.0);
        closeVolume(ticket, volume, closePrice, closeTime, random.bounded(4) == 0 ? QStringLiteral("TP") : QString());

        // On the fourth trade, a cancelled buy limit and an expired sell stop are written straight
        // into history. Neither ever becomes a working order.
        if (i == 3) {
            // A pending order the trader cancelled, and one that expired.
            WorkingOrder cancelled;
            cancelled.ticket = m_nextOrderTicket++;
            cancelled.login = login;
            cancelled.symbol = symbol;
            cancelled.type = OrderKind::BuyLimit;
            cancelled.volume = volume;
            cancelled.price = s.roundPrice(bidOpen * 0.995);
            cancelled.time = time;
            HistoryOrder record;
            record.ticket = cancelled.ticket;
            record.login = login;
            record.symbol = symbol;
            record.type = cancelled.type;
            record.volume = volume;
            record.price = cancelled.price;
            record.time = time + 1800;
            record.state = OrderState::Canceled;
            m_history[login].orders.append(record);
            record.ticket = m_nextOrderTicket++;
            record.type = OrderKind::SellStop;
            record.price = s.roundPrice(bidOpen * 0.99);
            record.time = time + 7200;
            record.state = OrderState::Expired;
            m_history[login].orders.append(record);
        }
        // On the sixth trade, a withdrawal of 500 is booked ten minutes after the close.
        if (i == 5) {
            Deal withdrawal;
            withdrawal.login = login;
            withdrawal.type = DealKind::Balance;
            withdrawal.comment = QStringLiteral("Withdrawal");
            withdrawal.time = closeTime + 600;
            withdrawal.profit = -500.0;
            m_accounts[login].balance += withdrawal.profit;
            addDeal(withdrawal);
        }
        // The next trade opens 30 minutes to about a day and a half after this close, and the loop
        // stops once that passes the history end.
        time = closeTime + 1800 + static_cast<qint64>(random.bounded(kSecondsPerDay));
    }
}
