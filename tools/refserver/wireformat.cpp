/*
 * Renders each server-to-terminal message as one line of compact JSON text. Most methods build a
 * QJsonObject with a "res_code" naming the message kind, plus its fields. The tick is the
 * exception: it is put together byte by byte, with prices fixed to the symbol's digits. Symbol
 * indices are resolved against the catalogue held by reference, which has to outlive this object.
 * Money amounts are rounded to cents, while prices go out as they are. The error forms of chart
 * and trade history keep the usual shape, with empty arrays and an added "msg".
 */
#include "wireformat.h"

#include "symbolcatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

QString compact(const QJsonObject &object)
{
    // Compact mode writes no newlines or indentation, so each message is a single line of text.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

double money(double value)
{
    // Rounds to two decimals, with halves going away from zero. For example 7.126 becomes 712.6,
    // then 713, then 7.13, and -3.456 gives -3.46.
    return std::round(value * 100.0) / 100.0;
}

} // namespace

WireFormat::WireFormat(const SymbolCatalogue &catalogue)
    : m_catalogue(catalogue)
{
}

QString WireFormat::symbolName(int symbol) const
{
    // An index outside the catalogue gives an empty name instead of failing.
    return symbol >= 0 && symbol < m_catalogue.size() ? m_catalogue.at(symbol).name : QString();
}

int WireFormat::digits(int symbol) const
{
    // An index outside the catalogue falls back to 2 digits, in step with the empty name above.
    return symbol >= 0 && symbol < m_catalogue.size() ? m_catalogue.at(symbol).digits : 2;
}

QString WireFormat::loginAccepted(const AccountStore::Account &account, bool investor, const QString &timezone) const
{
    QJsonObject reply;
    reply.insert(QStringLiteral("res_code"), LoginReply);
    // A "state" of 1 marks acceptance; the refused form carries 0 and a "msg" instead of the
    // account fields.
    reply.insert(QStringLiteral("state"), 1);
    reply.insert(QStringLiteral("is_investor_password"), investor);
    reply.insert(QStringLiteral("timezone"), timezone);
    reply.insert(QStringLiteral("login"), account.login);
    reply.insert(QStringLiteral("name"), account.name);
    reply.insert(QStringLiteral("group"), account.group);
    reply.insert(QStringLiteral("leverage"), account.leverage);
    // The currency is fixed here and is not taken from the account.
    reply.insert(QStringLiteral("currency"), QStringLiteral("USD"));
    return compact(reply);
}

QString WireFormat::loginRefused(const QString &reason) const
{
    QJsonObject reply;
    reply.insert(QStringLiteral("res_code"), LoginReply);
    reply.insert(QStringLiteral("state"), 0);
    // The reason goes to the terminal as it is, for example "invalid account or password".
    reply.insert(QStringLiteral("msg"), reason);
    return compact(reply);
}

QString WireFormat::symbolList() const
{
    QJsonArray array;
    // The symbols are listed in catalogue order, each with its volume limits, contract size and
    // path.
    for (int i = 0; i < m_catalogue.size(); ++i) {
        const SymbolSpec &s = m_catalogue.at(i);
        QJsonObject item;
        item.insert(QStringLiteral("symbol"), s.name);
        item.insert(QStringLiteral("desc"), s.description);
        item.insert(QStringLiteral("digits"), s.digits);
        item.insert(QStringLiteral("min_vol"), s.minVolume);
        item.insert(QStringLiteral("max_vol"), s.maxVolume);
        item.insert(QStringLiteral("step_vol"), s.stepVolume);
        item.insert(QStringLiteral("c_size"), s.contractSize);
        item.insert(QStringLiteral("path"), s.path);
        array.append(item);
    }
    QJsonObject message;
    message.insert(QStringLiteral("res_code"), SymbolList);
    message.insert(QStringLiteral("array"), array);
    return compact(message);
}

QString WireFormat::tick(int symbol, const Quote &q) const
{
    const SymbolSpec &s = m_catalogue.at(symbol);
    const int d = s.digits;
    // "timestamp" and "server_time" both hold whole seconds cut from the millisecond time, so
    // 12345 ms gives 12, while "tm_ms" keeps the full value.
    const qint64 seconds = q.timeMs / 1000;
    QByteArray text;
    // Room is reserved up front, so the appends below do not reallocate for a message of the usual
    // length.
    text.reserve(320);
    text += "{\"res_code\":2,\"symbol\":\"";
    text += s.name.toLatin1();
    text += "\",\"timestamp\":";
    text += QByteArray::number(seconds);
    text += ",\"server_time\":";
    text += QByteArray::number(seconds);
    text += ",\"bid\":";
    // Prices are fixed to the symbol's digits, so a bid of 1.0834 with 5 digits is written
    // 1.08340. Volume and the volume limits use the default number format.
    text += QByteArray::number(q.bid, 'f', d);
    text += ",\"ask\":";
    text += QByteArray::number(q.ask, 'f', d);
    text += ",\"volume\":";
    text += QByteArray::number(q.volume);
    text += ",\"tm_ms\":";
    text += QByteArray::number(q.timeMs);
    text += ",\"digits\":";
    text += QByteArray::number(d);
    text += ",\"min_vol\":";
    text += QByteArray::number(s.minVolume);
    text += ",\"max_vol\":";
    text += QByteArray::number(s.maxVolume);
    text += ",\"step_vol\":";
    text += QByteArray::number(s.stepVolume);
    text += ",\"bid_high\":";
    text += QByteArray::number(q.bidHigh, 'f', d);
    text += ",\"bid_low\":";
    text += QByteArray::number(q.bidLow, 'f', d);
    text += ",\"ask_high\":";
    text += QByteArray::number(q.askHigh, 'f', d);
    text += ",\"ask_low\":";
    text += QByteArray::number(q.askLow, 'f', d);
    text += '}';
    // The fixed parts are ASCII and the name was converted to Latin-1, so reading the bytes back
    // as Latin-1 keeps them unchanged.
    return QString::fromLatin1(text);
}

QString WireFormat::chartHistory(const QString &symbol, int interval, const QVector<Bar> &bars, const QString &message) const
{
    QJsonArray array;
    for (const Bar &bar : bars) {
        QJsonObject item;
        item.insert(QStringLiteral("datetime"), bar.time);
        item.insert(QStringLiteral("open"), bar.open);
        item.insert(QStringLiteral("high"), bar.high);
        item.insert(QStringLiteral("low"), bar.low);
        item.insert(QStringLiteral("close"), bar.close);
        array.append(item);
    }
    QJsonObject reply;
    reply.insert(QStringLiteral("res_code"), ChartHistory);
    reply.insert(QStringLiteral("symbol"), symbol);
    reply.insert(QStringLiteral("interval"), interval);
    reply.insert(QStringLiteral("array"), array);
    // "msg" appears only with a problem. A successful reply has none, and an error reply pairs it
    // with an empty array.
    if (!message.isEmpty())
        reply.insert(QStringLiteral("msg"), message);
    return compact(reply);
}

QString WireFormat::openPositions(const AccountSnapshot &snapshot) const
{
    QJsonArray array;
    // Profit, swap and commission are rounded to cents, while prices, stops and "r_profit" go out
    // unrounded.
    for (const PositionView &view : snapshot.positions) {
        const OpenPosition &p = view.position;
        const SymbolSpec &s = m_catalogue.at(p.symbol);
        QJsonObject item;
        item.insert(QStringLiteral("login"), p.login);
        item.insert(QStringLiteral("ticket"), p.ticket);
        item.insert(QStringLiteral("symbol"), s.name);
        item.insert(QStringLiteral("type"), p.sell ? QStringLiteral("sell") : QStringLiteral("buy"));
        item.insert(QStringLiteral("volume"), p.volume);
        item.insert(QStringLiteral("price_o"), p.openPrice);
        item.insert(QStringLiteral("sl"), p.sl);
        item.insert(QStringLiteral("tp"), p.tp);
        item.insert(QStringLiteral("profit"), money(view.profit));
        item.insert(QStringLiteral("csize"), s.contractSize);
        item.insert(QStringLiteral("time"), p.openTime);
        // An open position has no close time, so "time_c" is always 0, and "fee" is always 0 as
        // well.
        item.insert(QStringLiteral("time_c"), 0);
        item.insert(QStringLiteral("r_profit"), view.rate);
        item.insert(QStringLiteral("swap"), money(p.swap));
        item.insert(QStringLiteral("fee"), 0.0);
        item.insert(QStringLiteral("commission"), money(p.commission));
        item.insert(QStringLiteral("digits"), s.digits);
        array.append(item);
    }
    QJsonObject message;
    message.insert(QStringLiteral("res_code"), OpenPositions);
    message.insert(QStringLiteral("balance"), money(snapshot.balance));
    message.insert(QStringLiteral("margin"), money(snapshot.margin));
    message.insert(QStringLiteral("credit"), money(snapshot.credit));
    // All open positions go out in one message, so "is_last" is always 1.
    message.insert(QStringLiteral("is_last"), 1);
    message.insert(QStringLiteral("array"), array);
    return compact(message);
}

QString WireFormat::pendingOrders(const AccountSnapshot &snapshot) const
{
    QJsonArray array;
    for (const WorkingOrder &o : snapshot.orders) {
        QJsonObject item;
        item.insert(QStringLiteral("login"), o.login);
        item.insert(QStringLiteral("ticket"), o.ticket);
        // This uses symbolName and digits, so an unknown symbol index gives an empty name and 2
        // digits instead of failing.
        item.insert(QStringLiteral("symbol"), symbolName(o.symbol));
        item.insert(QStringLiteral("type"), o.type);
        item.insert(QStringLiteral("volume"), o.volume);
        item.insert(QStringLiteral("price"), o.price);
        item.insert(QStringLiteral("s_price"), o.stopLimitPrice);
        item.insert(QStringLiteral("sl"), o.sl);
        item.insert(QStringLiteral("tp"), o.tp);
        item.insert(QStringLiteral("time"), o.time);
        item.insert(QStringLiteral("t_time"), o.expirationType);
        item.insert(QStringLiteral("exp_time"), o.expiry);
        item.insert(QStringLiteral("digits"), digits(o.symbol));
        array.append(item);
    }
    QJsonObject message;
    message.insert(QStringLiteral("res_code"), PendingOrders);
    message.insert(QStringLiteral("array"), array);
    return compact(message);
}

QString WireFormat::tradeHistory(const AccountHistory &history, const QString &note) const
{
    QJsonArray positions;
    // Closed positions carry both the open and the close time and price, with their money fields
    // rounded like those of open positions.
    for (const ClosedPosition &p : history.positions) {
        QJsonObject item;
        item.insert(QStringLiteral("ticket"), p.ticket);
        item.insert(QStringLiteral("symbol"), symbolName(p.symbol));
        item.insert(QStringLiteral("type"), p.sell ? QStringLiteral("sell") : QStringLiteral("buy"));
        item.insert(QStringLiteral("time"), p.openTime);
        item.insert(QStringLiteral("time_c"), p.closeTime);
        item.insert(QStringLiteral("digits"), digits(p.symbol));
        // Volumes, and the order state below, are converted to double before they go into the
        // JSON.
        item.insert(QStringLiteral("volume"), static_cast<double>(p.volume));
        item.insert(QStringLiteral("price_o"), p.openPrice);
        item.insert(QStringLiteral("price_c"), p.closePrice);
        item.insert(QStringLiteral("profit"), money(p.profit));
        item.insert(QStringLiteral("swap"), money(p.swap));
        item.insert(QStringLiteral("commission"), money(p.commission));
        item.insert(QStringLiteral("sl"), p.sl);
        item.insert(QStringLiteral("tp"), p.tp);
        positions.append(item);
    }
    QJsonArray orders;
    for (const HistoryOrder &o : history.orders) {
        QJsonObject item;
        item.insert(QStringLiteral("ticket"), o.ticket);
        item.insert(QStringLiteral("symbol"), symbolName(o.symbol));
        item.insert(QStringLiteral("type"), o.type);
        item.insert(QStringLiteral("time"), o.time);
        item.insert(QStringLiteral("volume"), static_cast<double>(o.volume));
        item.insert(QStringLiteral("price"), o.price);
        item.insert(QStringLiteral("s_price"), o.stopLimitPrice);
        item.insert(QStringLiteral("state"), static_cast<double>(o.state));
        item.insert(QStringLiteral("sl"), o.sl);
        item.insert(QStringLiteral("tp"), o.tp);
        item.insert(QStringLiteral("digits"), digits(o.symbol));
        orders.append(item);
    }
    QJsonArray deals;
    // Deals are the only history entries with a comment, a fee and links to their order and
    // position.
    for (const Deal &d : history.deals) {
        QJsonObject item;
        item.insert(QStringLiteral("ticket"), d.ticket);
        item.insert(QStringLiteral("type"), d.type);
        item.insert(QStringLiteral("symbol"), symbolName(d.symbol));
        item.insert(QStringLiteral("comment"), d.comment);
        item.insert(QStringLiteral("time"), d.time);
        item.insert(QStringLiteral("order"), d.order);
        item.insert(QStringLiteral("position"), d.position);
        item.insert(QStringLiteral("volume"), static_cast<double>(d.volume));
        item.insert(QStringLiteral("price"), d.price);
        item.insert(QStringLiteral("profit"), money(d.profit));
        item.insert(QStringLiteral("swap"), money(d.swap));
        item.insert(QStringLiteral("fee"), money(d.fee));
        item.insert(QStringLiteral("commission"), money(d.commission));
        item.insert(QStringLiteral("digits"), digits(d.symbol));
        deals.append(item);
    }
    QJsonObject message;
    message.insert(QStringLiteral("res_code"), TradeHistory);
    message.insert(QStringLiteral("positions"), positions);
    message.insert(QStringLiteral("orders"), orders);
    // All three arrays are always present, empty when the range has no entries, and "msg" is added
    // only with a note.
    message.insert(QStringLiteral("deals"), deals);
    if (!note.isEmpty())
        message.insert(QStringLiteral("msg"), note);
    return compact(message);
}

QString WireFormat::tradeResponse(const TradeResult &result) const
{
    QJsonObject message;
    message.insert(QStringLiteral("res_code"), TradeResponse);
    message.insert(QStringLiteral("status"), result.status);
    message.insert(QStringLiteral("type"), result.action);
    // "order_type" appears only when one was given, while "type" always repeats the action the
    // caller passed.
    if (result.orderType)
        message.insert(QStringLiteral("order_type"), *result.orderType);
    message.insert(QStringLiteral("price"), result.price);
    message.insert(QStringLiteral("msg"), result.message);
    message.insert(QStringLiteral("fail_reason"), result.failReason);
    // A ticket is written only when it is above 0, while "price" is always written.
    if (result.ticket > 0)
        message.insert(QStringLiteral("ticket"), result.ticket);
    return compact(message);
}
