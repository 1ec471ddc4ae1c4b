#ifndef POSITIONDATASTORE_H
#define POSITIONDATASTORE_H

#include "diagnosticthrottle.h"
#include "marketdata.h"
#include "traderecords.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QVector>
#include <functional>
#include <optional>

// The account's open positions and pending orders as the trade server last
// reported them, valued live: a tick re-prices only its own symbol's
// positions (a buy at the bid, a sell at the ask; one of neither side keeps
// the server's figures) and signals what changed.
// Lives in the window thread and takes no lock; its signals reach their
// receivers directly.
class PositionDataStore : public QObject
{
    Q_OBJECT

public:
    explicit PositionDataStore(QObject *parent = nullptr);

    // The one way a position and a pending order are read (see traderecords.h).
    static Position positionFromJson(const QJsonObject &object);
    static PendingOrder orderFromJson(const QJsonObject &object);

    // The "array" of an open-positions or pending-orders message, as
    // JsonRead::array gives it: nothing means the message carried no list,
    // which is ignored rather than taken as "no positions".
    void onOpenPositionsReceived(const std::optional<QJsonArray> &array);
    void onPendingOrdersReceived(const std::optional<QJsonArray> &array);

    // Copies, in ascending ticket order.
    QList<Position> openPositions() const;
    QList<PendingOrder> pendingOrderList() const;

    // A copy of the record, or the default one (and found false) for a
    // ticket that is not stored.
    Position position(qint64 ticket, bool *found = nullptr) const;
    PendingOrder pendingOrder(qint64 ticket, bool *found = nullptr) const;

    // The open positions of the same symbol on the other side, in ticket
    // order; empty for a ticket that is not an open position or is a
    // position of neither side.
    QList<Position> oppositePositions(qint64 ticket) const;

    // Forgets the last tick of every symbol `held` refuses; the positions
    // stay as they are valued, and signal nothing. The ticks survive
    // clear(), so only this bounds them: the window calls it whenever the
    // symbol store forgets symbols.
    void keepTicksOf(const std::function<bool(const QString &symbol)> &held);

public slots:
    void onPriceChanged(const TickData &tick);
    // Forgets positions and orders but keeps the last ticks, so that
    // positions received after a new login are priced at once.
    void clear();

signals:
    void openPositionChanged();
    void positionProfitChanged(Position position);
    void netProfitChanged(double profit);
    void symbolNetProfitChanged(QString symbol, int positions, double buy_volume, double buy_price,
                                double sell_volume, double sell_price, double net_profit);

private:
    // Returns whether the position's valuation price moved.
    bool updatePositionProfit(int slot, const TickData &tick);
    int slotOf(qint64 ticket) const;
    void setProfit(int slot, double profit);
    double totalProfit() const;

    // Open positions in ascending ticket order; a position's place in it is
    // its slot.
    QVector<Position> positions;
    QMap<qint64, PendingOrder> pendingOrders;
    // What a message held that could not be stored, a line a second of each
    // kind: one message of junk elements would otherwise write a line each.
    DiagnosticThrottle diagnostics;
    // For each symbol the slots of its open positions, ascending, so that a
    // tick touches only its own symbol's positions.
    QHash<QString, QVector<int>> symbolPositions;
    // The last accepted tick of each symbol; survives clear(), not keepTicksOf().
    QHash<QString, TickData> lastTicks;
    // Pairwise sums of the positions' profits (leaves from profitLeaves on,
    // the total at 1), so that a tick updates the account's floating profit
    // in log time and the total never drifts from the sum of its parts.
    QVector<double> profitSums;
    int profitLeaves = 0;
};

#endif // POSITIONDATASTORE_H
