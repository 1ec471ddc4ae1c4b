#ifndef TRADERECORDS_H
#define TRADERECORDS_H

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// The side of a trade by its type text. The server sends "buy" or "sell",
// exactly so; any other text names neither side: every view shows it as it
// came and counts or draws it on no side.
enum class TradeSide { None, Buy, Sell };
TradeSide tradeSide(const QString &type);

// One open position. Volumes are in lots, times in UTC seconds, `profit`,
// `swap` and `fee` in account money.
struct Position
{
    qint64 login = 0;
    qint64 ticket = 0;
    QString symbol;
    QString type;              // "buy" or "sell"
    double volume = 0;
    double open_price = 0;
    double current_price = 0;  // the bid for a buy, the ask for a sell; set by the store
    double close_price = 0;
    double sl = 0;
    double tp = 0;
    double profit = 0;
    double csize = 0;          // contract size: units of the symbol per lot
    qint64 time = 0;
    qint64 time_c = 0;
    double r_profit = 0;       // profit rate into account money
    double swap = 0;
    double fee = 0;
    qint32 digits = 0;

    TradeSide side() const { return tradeSide(type); }
    // False for a buy and for a position of neither side alike: side() tells them apart.
    bool isSell() const { return side() == TradeSide::Sell; }

    // The live valuation (`current_price`, `profit`) is left out, so that a
    // repeated position list compares equal to the stored, re-priced one.
    bool operator==(const Position &other) const;
    bool operator!=(const Position &other) const { return !(*this == other); }
};

// One pending order. `type` is an OrderType code.
struct PendingOrder
{
    qint64 login = 0;
    qint64 ticket = 0;
    QString symbol;
    qint32 type = 0;
    double volume = 0;
    double price = 0;
    double s_price = 0;        // the stop-limit price
    double sl = 0;
    double tp = 0;
    qint64 time = 0;
    qint32 digits = 0;
};

// Stateless readers of the server's position and pending-order objects.
Position positionFromJson(const QJsonObject &object);
PendingOrder orderFromJson(const QJsonObject &object);

Q_DECLARE_METATYPE(Position)
Q_DECLARE_METATYPE(PendingOrder)

#endif // TRADERECORDS_H
