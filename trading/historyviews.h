#ifndef HISTORYVIEWS_H
#define HISTORYVIEWS_H

#include "traderecords.h"

#include <QColor>
#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// The layout and the texts of the three history tables (closed positions,
// orders, deals) and their footers, and the periods their menu asks for,
// without widgets. The account statement copies the positions table and
// reads the deals footer back, so the column order, the number formats and
// the footers' wording are an interface: change them only together with
// readDealsFooter.
namespace HistoryViews {

enum PositionColumn {
    PositionSymbol,
    PositionTicket,
    PositionTime,
    PositionType,
    PositionVolume,
    PositionStopLoss,
    PositionTakeProfit,
    PositionOpenPrice,
    PositionClosePrice,
    PositionSwap,
    PositionCommission,
    PositionProfit,
    PositionColumnCount
};

enum OrderColumn {
    OrderSymbol,
    OrderTicket,
    OrderTime,
    OrderTypeText,
    OrderVolume,
    OrderStopLoss,
    OrderTakeProfit,
    OrderPrice,
    OrderStopLimitPrice,
    OrderState,
    OrderColumnCount
};

enum DealColumn {
    DealSymbol,
    DealTicket,
    DealOrder,
    DealTime,
    DealTypeText,
    DealVolume,
    DealPrice,
    DealSwap,
    DealCommission,
    DealProfit,
    DealComment,
    DealColumnCount
};

// How many columns, from column 0, each footer spans.
constexpr int kPositionsFooterSpan = 11;
constexpr int kOrdersFooterSpan = OrderColumnCount;
constexpr int kDealsFooterSpan = 8;

QStringList positionHeaders();
QStringList orderHeaders();
QStringList dealHeaders();

// One element of each array of the trade-history message, read by the JSON
// rules: a missing or mistyped key reads as 0 or empty. Tickets and times
// keep 64 bits; volumes are in lots.
struct ClosedPosition
{
    qint64 ticket = 0;
    QString symbol;
    QString type; // as received
    qint64 time = 0;
    int digits = 0;
    double volume = 0;
    double openPrice = 0;
    double closePrice = 0;
    double stopLoss = 0;
    double takeProfit = 0;
    double swap = 0;
    double commission = 0;
    double profit = 0;

    static ClosedPosition fromJson(const QJsonObject &object);
    TradeSide side() const { return tradeSide(type); }
};

struct HistoryOrder
{
    qint64 ticket = 0;
    QString symbol;
    int type = 0; // an OrderType
    qint64 time = 0;
    int digits = 0;
    double volume = 0;
    double price = 0;
    double stopLimitPrice = 0;
    double stopLoss = 0;
    double takeProfit = 0;
    double state = 0; // an OrderState, cut toward zero when shown

    static HistoryOrder fromJson(const QJsonObject &object);
};

struct HistoryDeal
{
    qint64 ticket = 0;
    qint64 order = 0;
    int type = 0; // a DealType
    QString symbol;
    QString comment;
    qint64 time = 0;
    int digits = 0;
    double volume = 0;
    double price = 0;
    double swap = 0;
    double commission = 0;
    double profit = 0;
    double fee = 0;

    static HistoryDeal fromJson(const QJsonObject &object);
    bool isTrade() const; // buy or sell
};

// The decimals of an order's or a deal's prices: the catalogue's digits of
// its symbol, or its own when the catalogue does not know the symbol.
int priceDigits(int catalogueDigits, int ownDigits);

// The cells of one row, times in the trade server's zone.
QStringList positionCells(const ClosedPosition &position, const QTimeZone &zone);
QStringList orderCells(const HistoryOrder &order, const QTimeZone &zone, int digits);
QStringList dealCells(const HistoryDeal &deal, const QTimeZone &zone, int digits);

// Texts of the columns "state" and "type"; a code a newer server may add
// shows its number.
QString orderStateName(double state);
QString dealTypeName(int type);

// The background of a deal row by its comment: take profit light blue, stop
// loss and stop out light red; invalid for any other comment.
QColor dealTint(const QString &comment);

// What the footers add up over one trade-history message.
struct Totals
{
    double profit = 0;     // positions
    double commission = 0; // positions
    double swap = 0;       // positions and deals
    double deposit = 0;
    double withdrawal = 0; // 0 or below
    double credit = 0;
    double fee = 0;
    int filled = 0;
    int canceled = 0;
    int orders = 0;

    void add(const ClosedPosition &position);
    void add(const HistoryOrder &order);
    void add(const HistoryDeal &deal);
    double balance() const;
};

QString positionsFooter(const Totals &totals);
QString ordersFooter(const Totals &totals);
QString dealsFooter(const Totals &totals);

// The amounts read back from a deals footer's text, each missing when its
// field is not there or not a number.
struct DealsFooterValues
{
    std::optional<double> profit;
    std::optional<double> deposit;
    std::optional<double> withdrawal;
    std::optional<double> swap;
};
DealsFooterValues readDealsFooter(const QString &text);

// The periods of the history menu, by their number in it.
enum Period { Today, ThisWeek, ThisMonth, AllHistory, CustomDates };

// A trade-history request for [from, to) in UTC seconds.
QJsonObject historyRequest(qint64 from, qint64 to);
// "All": from the beginning to the server's now.
QJsonObject allHistoryRequest();
// From the local midnight of `first` to the local midnight after `last`.
QJsonObject customHistoryRequest(const QDate &first, const QDate &last);

// The text of the custom-period dialog: "yyyy-MM-dd to yyyy-MM-dd".
enum class DateRangeError { None, NotTwoDates, InvalidDate, EndBeforeStart };
DateRangeError readDateRange(const QString &text, QDate *first, QDate *last);
QString dateRangeText(const QDate &first, const QDate &last);

} // namespace HistoryViews

#endif // HISTORYVIEWS_H
