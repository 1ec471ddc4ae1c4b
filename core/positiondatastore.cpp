#include "positiondatastore.h"

#include <QDebug>
#include <algorithm>
#include <utility>

namespace {

// The valuation price: a buy closes at the bid, a sell at the ask. A
// position of neither side has none: valued as either, it would show a
// profit the server never made.
std::optional<double> valuationPrice(TradeSide side, const TickData &tick)
{
    switch (side) {
    case TradeSide::Buy:
        return tick.bid;
    case TradeSide::Sell:
        return tick.ask;
    case TradeSide::None:
        break;
    }
    return std::nullopt;
}

// Reads the records of one list message. A non-object element or a record
// without a ticket is dropped: stored, it would be a row whose close or
// delete request carries order id 0.
template<typename Record, typename Read>
QMap<qint64, Record> readRecords(const QJsonArray &array, Read read, const char *what,
                                 DiagnosticThrottle &diagnostics)
{
    const QString notAnObject = QStringLiteral("Skipped a %1 that is not a JSON object").arg(QLatin1String(what));
    const QString noTicket = QStringLiteral("Skipped a %1 without a ticket").arg(QLatin1String(what));
    QMap<qint64, Record> records;
    for (const QJsonValue &element : array) {
        if (!element.isObject()) {
            diagnostics.write(notAnObject);
            continue;
        }
        const Record record = read(element.toObject());
        if (record.ticket == 0) {
            diagnostics.write(noTicket);
            continue;
        }
        records.insert(record.ticket, record); // a later element of the same ticket wins
    }
    return records;
}

} // namespace

PositionDataStore::PositionDataStore(QObject *parent)
    : QObject(parent)
    , diagnostics([](const QString &line) { qWarning().noquote() << line; })
{
    qRegisterMetaType<TickData>();
    qRegisterMetaType<Position>();
    qRegisterMetaType<PendingOrder>();
}

Position PositionDataStore::positionFromJson(const QJsonObject &object)
{
    return ::positionFromJson(object);
}

PendingOrder PositionDataStore::orderFromJson(const QJsonObject &object)
{
    return ::orderFromJson(object);
}

void PositionDataStore::onOpenPositionsReceived(const std::optional<QJsonArray> &array)
{
    if (!array) {
        diagnostics.write(QStringLiteral("Open positions without an \"array\" ignored"));
        return;
    }
    const QMap<qint64, Position> received =
        readRecords<Position>(*array, ::positionFromJson, "position", diagnostics);

    // Equality leaves out the live price and profit: a repeated list keeps
    // the stored valuation and signals nothing.
    if (received.size() == positions.size()
        && std::equal(positions.cbegin(), positions.cend(), received.cbegin()))
        return;

    QVector<Position> rebuilt;
    rebuilt.reserve(received.size());
    symbolPositions.clear();
    for (Position position : received) {
        const auto tick = lastTicks.constFind(position.symbol);
        if (tick != lastTicks.cend()) {
            position.current_price = valuationPrice(position.side(), *tick).value_or(0);
        } else {
            // A position whose symbol's tick was forgotten keeps the price
            // it was valued at until the symbol ticks again.
            const int slot = slotOf(position.ticket);
            const bool same = slot >= 0 && positions.at(slot).symbol == position.symbol
                && positions.at(slot).side() == position.side();
            position.current_price = same ? positions.at(slot).current_price : 0;
        }
        symbolPositions[position.symbol].append(rebuilt.size());
        rebuilt.append(position);
    }
    positions = std::move(rebuilt);

    profitLeaves = 1;
    while (profitLeaves < positions.size())
        profitLeaves *= 2;
    profitSums.fill(0.0, 2 * profitLeaves);
    for (int slot = 0; slot < positions.size(); ++slot)
        profitSums[profitLeaves + slot] = positions.at(slot).profit;
    for (int node = profitLeaves - 1; node > 0; --node)
        profitSums[node] = profitSums.at(2 * node) + profitSums.at(2 * node + 1);

    emit openPositionChanged();
}

void PositionDataStore::onPendingOrdersReceived(const std::optional<QJsonArray> &array)
{
    if (!array) {
        diagnostics.write(QStringLiteral("Pending orders without an \"array\" ignored"));
        return;
    }
    pendingOrders = readRecords<PendingOrder>(*array, ::orderFromJson, "pending order", diagnostics);
    // Announced every time, unchanged or empty as well: the trade table
    // reloads on it.
    emit openPositionChanged();
}

QList<Position> PositionDataStore::openPositions() const
{
    QList<Position> list;
    list.reserve(positions.size());
    for (const Position &position : positions)
        list.append(position);
    return list;
}

QList<PendingOrder> PositionDataStore::pendingOrderList() const
{
    return pendingOrders.values();
}

Position PositionDataStore::position(qint64 ticket, bool *found) const
{
    const int slot = slotOf(ticket);
    if (found)
        *found = slot >= 0;
    return slot >= 0 ? positions.at(slot) : Position();
}

PendingOrder PositionDataStore::pendingOrder(qint64 ticket, bool *found) const
{
    const auto it = pendingOrders.constFind(ticket);
    if (found)
        *found = it != pendingOrders.cend();
    return it != pendingOrders.cend() ? it.value() : PendingOrder();
}

QList<Position> PositionDataStore::oppositePositions(qint64 ticket) const
{
    QList<Position> opposite;
    const int slot = slotOf(ticket);
    if (slot < 0)
        return opposite;
    const Position &own = positions.at(slot);
    const TradeSide side = own.side();
    // A position of neither side has no opposite, and is none.
    if (side == TradeSide::None)
        return opposite;
    for (int other : symbolPositions.value(own.symbol)) {
        const TradeSide otherSide = positions.at(other).side();
        if (otherSide != TradeSide::None && otherSide != side)
            opposite.append(positions.at(other));
    }
    return opposite;
}

void PositionDataStore::onPriceChanged(const TickData &tick)
{
    if (tick.symbol.isEmpty())
        return;
    auto last = lastTicks.find(tick.symbol);
    if (last != lastTicks.end()) {
        // A new time or volume alone moves no valuation.
        if (last->bid == tick.bid && last->ask == tick.ask && last->digits == tick.digits)
            return;
        *last = tick;
    } else {
        lastTicks.insert(tick.symbol, tick);
    }

    int count = 0;
    int buyCount = 0;
    int sellCount = 0;
    double buyVolume = 0;
    double buyPrices = 0;
    double sellVolume = 0;
    double sellPrices = 0;
    double netProfit = 0;
    // Everything is re-priced before anyone is told, so that a receiver that
    // reads the store, or changes it, never meets a half-priced symbol.
    QVector<Position> changed;
    const QVector<int> owned = symbolPositions.value(tick.symbol);
    for (int slot : owned) {
        const bool moved = updatePositionProfit(slot, tick);
        const Position &position = positions.at(slot);
        if (moved)
            changed.append(position);
        ++count;
        // A position of neither side counts, but on no side.
        const TradeSide side = position.side();
        if (side == TradeSide::Sell) {
            sellVolume += position.volume;
            sellPrices += position.open_price;
            ++sellCount;
        } else if (side == TradeSide::Buy) {
            buyVolume += position.volume;
            buyPrices += position.open_price;
            ++buyCount;
        }
        netProfit += position.profit;
    }

    const double total = totalProfit();

    for (const Position &position : changed)
        emit positionProfitChanged(position);
    if (count > 0) {
        const double buyPrice = buyCount > 0 ? buyPrices / buyCount : 0.0;
        const double sellPrice = sellCount > 0 ? sellPrices / sellCount : 0.0;
        emit symbolNetProfitChanged(tick.symbol, count, buyVolume, buyPrice, sellVolume, sellPrice,
                                    netProfit);
    }
    emit netProfitChanged(total);
}

void PositionDataStore::keepTicksOf(const std::function<bool(const QString &symbol)> &held)
{
    for (auto it = lastTicks.begin(); it != lastTicks.end();) {
        if (held(it.key()))
            ++it;
        else
            it = lastTicks.erase(it);
    }
}

void PositionDataStore::clear()
{
    positions.clear();
    symbolPositions.clear();
    pendingOrders.clear();
    profitSums.clear();
    profitLeaves = 0;
}

bool PositionDataStore::updatePositionProfit(int slot, const TickData &tick)
{
    Position &position = positions[slot];
    const TradeSide side = position.side();
    const std::optional<double> valuation = valuationPrice(side, tick);
    // A position of neither side keeps the server's figures.
    if (!valuation || *valuation == position.current_price)
        return false;
    const double price = *valuation;
    position.current_price = price;
    position.digits = tick.digits;

    // Without a contract size or a profit rate the formula can only give 0;
    // the server's own figure is the better one to show.
    if (position.csize == 0 || position.r_profit == 0)
        return true;
    const double move = side == TradeSide::Sell ? position.open_price - price : price - position.open_price;
    setProfit(slot, move * position.csize * position.volume * position.r_profit);
    return true;
}

int PositionDataStore::slotOf(qint64 ticket) const
{
    const auto it = std::lower_bound(positions.cbegin(), positions.cend(), ticket,
                                     [](const Position &p, qint64 t) { return p.ticket < t; });
    if (it == positions.cend() || it->ticket != ticket)
        return -1;
    return int(it - positions.cbegin());
}

void PositionDataStore::setProfit(int slot, double profit)
{
    positions[slot].profit = profit;
    int node = profitLeaves + slot;
    profitSums[node] = profit;
    for (node /= 2; node > 0; node /= 2)
        profitSums[node] = profitSums.at(2 * node) + profitSums.at(2 * node + 1);
}

double PositionDataStore::totalProfit() const
{
    return profitSums.size() > 1 ? profitSums.at(1) : 0.0;
}
