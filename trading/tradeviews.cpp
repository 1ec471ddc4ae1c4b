/*
 * Builds the display texts of the trade table, the exposure table and the account line from
 * position and order records, and reads the equity back out of an account line. Position and order
 * rows first handle the columns whose content differs by kind, then fall back to one template for
 * symbol, ticket, time, volume, stop loss and take profit. exposureOf sums a symbol's positions
 * into an Exposure, which exposureText and summaryText then format column by column. equityOf only
 * works while accountLine keeps the equity in the third comma-separated field, between "Equity: "
 * and " USD".
 */
#include "tradeviews.h"

#include "numberformat.h"
#include "protocol.h"
#include "timeformat.h"

#include <cmath>

namespace TradeViews {

namespace {
// The array index is the order type number, so orderTypeName and orderSide depend on this order;
// orderSide passes the matched index on as the type.
const char *const kOrderTypeNames[] = { "buy",       "sell",       "buy limit",      "sell limit",
                                        "buy stop",  "sell stop",  "buy limit stop", "sell limit stop" };
} // namespace

QStringList tradeHeaders()
{
    return { QStringLiteral("symbol"), QStringLiteral("ticket"),     QStringLiteral("time"),
             QStringLiteral("type"),   QStringLiteral("volume"),     QStringLiteral("open Price"),
             QStringLiteral("S/L"),    QStringLiteral("T/P"),        QStringLiteral("current price"),
             QStringLiteral("swap"),   QStringLiteral("profit") };
}

QStringList exposureHeaders()
{
    return { QStringLiteral("Symbol"),      QStringLiteral("Positions"),  QStringLiteral("Buy Volume"),
             QStringLiteral("Buy Price"),   QStringLiteral("Sell Volume"), QStringLiteral("Sell Price"),
             QStringLiteral("Net Volume"), QStringLiteral("Profit") };
}

QString positionTag()
{
    return QStringLiteral("position");
}

QString orderTag()
{
    return QStringLiteral("order");
}

namespace {

// The columns a position row and an order row show alike.
template <typename Trade>
QString sharedCell(const Trade &trade, int column, const QTimeZone &zone)
{
    switch (column) {
    case TradeSymbol:
        return trade.symbol;
    case TradeTicket:
        return QString::number(trade.ticket);
    case TradeTime:
        return formatDateTime(trade.time, zone);
    case TradeVolume:
        return NumberFormat::volume(trade.volume);
    case TradeStopLoss:
        return optionalPrice(trade.sl, trade.digits);
    case TradeTakeProfit:
        return optionalPrice(trade.tp, trade.digits);
    }
    // Any column none of the cases names, such as TradeColumnCount or a negative value, gives
    // empty text.
    return QString();
}

} // namespace

QString positionCell(const Position &p, int column, const QTimeZone &zone)
{
    switch (column) {
    case TradeType:
        return p.type;
    case TradeOpenPrice:
        return NumberFormat::price(p.open_price, p.digits);
    case TradeCurrentPrice:
        return currentPrice(p);
    case TradeSwap:
        return NumberFormat::money(p.swap);
    case TradeProfit:
        return profit(p.profit);
    }
    // Symbol, ticket, time, volume, stop loss and take profit come from the shared template.
    return sharedCell(p, column, zone);
}

QString orderCell(const PendingOrder &o, int column, const QTimeZone &zone)
{
    switch (column) {
    case TradeType:
        return orderTypeName(o.type);
    case TradeOpenPrice:
        return NumberFormat::price(o.price, o.digits);
    case TradeCurrentPrice:
        return optionalPrice(o.s_price, o.digits);
    case TradeSwap:
        return QStringLiteral("Placed");
    case TradeProfit:
        return QString();
    }
    return sharedCell(o, column, zone);
}

QString orderTypeName(int type)
{
    const int known = int(sizeof(kOrderTypeNames) / sizeof(kOrderTypeNames[0]));
    // Type 3 gives "sell limit". A type of 8 or -1 is outside the array and shows as "8" or "-1".
    return type >= 0 && type < known ? QString::fromLatin1(kOrderTypeNames[type]) : QString::number(type);
}

TradeSide orderSide(const QString &name)
{
    const int known = int(sizeof(kOrderTypeNames) / sizeof(kOrderTypeNames[0]));
    // The match is exact and case-sensitive. A bare number that orderTypeName wrote for an unknown
    // type matches no name, so it yields TradeSide::None.
    for (int type = 0; type < known; ++type) {
        if (name == QLatin1String(kOrderTypeNames[type]))
            return isBuyOrderType(type) ? TradeSide::Buy : TradeSide::Sell;
    }
    return TradeSide::None;
}

QString optionalPrice(double value, int digits)
{
    // The comparison is exact, so any nonzero price is shown, however small.
    return value == 0 ? QString() : NumberFormat::price(value, digits);
}

QString currentPrice(const Position &position)
{
    return NumberFormat::price(position.current_price, position.digits);
}

QString profit(double value)
{
    return NumberFormat::money(value);
}

Exposure exposureOf(const QList<Position> &positions)
{
    Exposure e;
    int buys = 0;
    int sells = 0;
    double buyPrices = 0;
    double sellPrices = 0;
    for (const Position &p : positions) {
        const TradeSide side = p.side();
        if (side == TradeSide::Sell) {
            ++sells;
            e.sellVolume += p.volume;
            // Open prices are summed without weighting by volume. Buys at 1.10 with volume 1 and
            // at 1.20 with volume 3 give a buy price of 1.15, not 1.175.
            sellPrices += p.open_price;
        } else if (side == TradeSide::Buy) {
            ++buys;
            e.buyVolume += p.volume;
            buyPrices += p.open_price;
        }
        // Profit counts every position, including one on neither side.
        e.profit += p.profit;
    }
    // Positions of neither side are counted here, so positions can exceed buys plus sells.
    e.positions = positions.size();
    e.buyPrice = buys > 0 ? buyPrices / buys : 0.0;
    e.sellPrice = sells > 0 ? sellPrices / sells : 0.0;
    return e;
}

QString exposureText(int column, const QString &symbol, const Exposure &e, int digits)
{
    switch (column) {
    case ExposureSymbol:
        return symbol;
    case ExposurePositions:
        return QString::number(e.positions);
    case ExposureBuyVolume:
        return NumberFormat::volume(e.buyVolume);
    case ExposureBuyPrice:
        return NumberFormat::price(e.buyPrice, digits);
    case ExposureSellVolume:
        return NumberFormat::volume(e.sellVolume);
    case ExposureSellPrice:
        return NumberFormat::price(e.sellPrice, digits);
    case ExposureNetVolume:
        // This can be negative. A buy volume of 2 against a sell volume of 3 shows -1.
        return NumberFormat::volume(e.buyVolume - e.sellVolume);
    case ExposureProfit:
        return NumberFormat::money(e.profit);
    }
    return QString();
}

QString summaryText(int column, const Exposure &totals)
{
    switch (column) {
    case ExposureSymbol:
        return QStringLiteral("Summary");
    case ExposureBuyPrice:
    case ExposureSellPrice:
        return QString();
    }
    // The 0 digits never reach a price, because both price columns return empty above.
    return exposureText(column, QString(), totals, 0);
}

QString accountLine(double balance, double credit, double margin, double swapTotal, double netProfit)
{
    // Swaps go into equity but not into free margin. Balance 1000, credit 0, net profit 50, swaps
    // -10 and margin 200 give equity 1040 and free margin 850.
    const double base = balance + credit + netProfit;
    const double equity = base + swapTotal;
    const double freeMargin = base - margin;
    // Sums of figures no account holds can leave the range of numbers.
    const auto figure = NumberFormat::moneyOrOutOfRange;
    QString text = QStringLiteral(" Balance: %1 USD, Net profit: %2, Equity: %3 USD")
                       .arg(figure(balance), figure(netProfit), figure(equity));
    // Credit is appended after equity, so equity stays the third comma-separated field whether or
    // not credit is shown.
    if (credit != 0)
        text += QStringLiteral(", Credit: %1").arg(figure(credit));
    text += QStringLiteral(", Used margin: %1, Free margin: %2").arg(figure(margin), figure(freeMargin));
    // The red tag is put before the first field only, so the third field that equityOf reads is
    // unchanged.
    if (freeMargin < 0)
        text = QStringLiteral("<font color='red'>") + text + QStringLiteral(" (soft margin call)</font>");
    return text;
}

std::optional<double> equityOf(const QString &line)
{
    // A plain line splits into " Balance: … USD", " Net profit: …", " Equity: … USD" and so on;
    // index 2 is the equity field.
    const QStringList fields = line.split(QLatin1Char(','));
    if (fields.size() < 3)
        return std::nullopt;
    const QString &field = fields.at(2);
    const QLatin1String label("Equity: ");
    const int start = field.indexOf(label);
    // The search for " USD" begins at the label. Both positions are checked together below before
    // either is used.
    const int end = field.indexOf(QLatin1String(" USD"), start);
    if (start < 0 || end < 0)
        return std::nullopt;
    bool ok = false;
    const int from = start + label.size();
    const double value = field.mid(from, end - from).toDouble(&ok);
    // This rejects text that does not parse and infinite or NaN values, so a figure that could not
    // be represented gives nothing.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace TradeViews
