#ifndef TRADEVIEWS_H
#define TRADEVIEWS_H

#include "traderecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// The layout and the texts of the trade table, the exposure table and the
// account line, without widgets. Other views read these texts back (a
// chart's trade lines read the trade table's cells, the account statement
// copies them and parses the account line), so the column order, the number
// formats and the wording are an interface: change them only together with
// their readers.
namespace TradeViews {

enum TradeColumn {
    TradeSymbol,
    TradeTicket,
    TradeTime,
    TradeType,
    TradeVolume,
    TradeOpenPrice,
    TradeStopLoss,
    TradeTakeProfit,
    TradeCurrentPrice, // an order row: its stop-limit price
    TradeSwap,         // an order row: "Placed"
    TradeProfit,       // an order row: its close button
    TradeColumnCount
};

enum ExposureColumn {
    ExposureSymbol,
    ExposurePositions,
    ExposureBuyVolume,
    ExposureBuyPrice,
    ExposureSellVolume,
    ExposureSellPrice,
    ExposureNetVolume,
    ExposureProfit,
    ExposureColumnCount
};

QStringList tradeHeaders();
QStringList exposureHeaders();

// A trade-table row tells its kind under this role of its column-0 item.
constexpr int RowTagRole = Qt::UserRole;
QString positionTag();
QString orderTag();

// What a close control asks for (the kinds of Client_Terminal::onCloseTrade).
enum CloseKind { ClosePositionKind = 1, DeleteOrderKind = 2 };

// One cell of a position row, and of an order row's columns 0 to 9 (empty
// beyond), times in the trade server's zone.
QString positionCell(const Position &position, int column, const QTimeZone &zone);
QString orderCell(const PendingOrder &order, int column, const QTimeZone &zone);
// The name of an OrderType; a type a newer server may add shows its number.
QString orderTypeName(int type);
// The side of an order row's type text: the side of the OrderType it names,
// neither for any other text.
TradeSide orderSide(const QString &name);
// A stop loss, take profit or stop-limit price: empty when not set (0).
QString optionalPrice(double value, int digits);
QString currentPrice(const Position &position);
QString profit(double value);

// One symbol's open positions, buy side against sell side (a position of
// neither side counts among the positions and the profit only). A side's
// price is the mean open price of its positions, 0 when it has none.
struct Exposure
{
    int positions = 0;
    double buyVolume = 0;
    double buyPrice = 0;
    double sellVolume = 0;
    double sellPrice = 0;
    double profit = 0;
};
Exposure exposureOf(const QList<Position> &positions);
// One cell of a symbol's row, and of the Summary row (the totals over all
// symbols; no prices there).
QString exposureText(int column, const QString &symbol, const Exposure &exposure, int digits);
QString summaryText(int column, const Exposure &totals);

// The account line: balance, floating profit, equity (with the swaps),
// credit when there is one, used and free margin (without the swaps); red
// rich text with "(soft margin call)" when the free margin is below 0.
QString accountLine(double balance, double credit, double margin, double swapTotal, double netProfit);
// The equity read back from the line's text, plain or red: the third
// comma-separated field, between "Equity: " and " USD". Nothing when the
// line has no such field or its amount is not a number.
std::optional<double> equityOf(const QString &accountLine);

} // namespace TradeViews

#endif // TRADEVIEWS_H
