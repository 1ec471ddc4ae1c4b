#pragma once

#include "bookrecords.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVector>

#include <optional>

class MarketWalk;
struct SymbolSpec;
struct TradeRequest;

// The ledger of every account: money, open positions, pending orders and the
// history, in account money (US dollars). It carries out trade requests at the
// market's current prices, fills pending orders and stops when a quote crosses
// them, expires orders and charges swaps at the server's midnight.
// It knows nothing of connections or passwords.
class TradeBook : public QObject
{
    Q_OBJECT

public:
    TradeBook(const MarketWalk &market, int utcOffsetSeconds, QObject *parent = nullptr);

    void openAccount(qint64 login, int leverage, double deposit, qint64 time);
    bool hasAccount(qint64 login) const { return m_accounts.contains(login); }
    // Gives the account a month of closed trades priced from the market's history.
    void addSampleHistory(qint64 login, quint64 seed, qint64 now);

    TradeResult execute(qint64 login, const TradeRequest &request, qint64 now);
    // Fills the pending orders and stops of `symbol` at its current quote.
    void onQuote(int symbol, qint64 now);
    // Expires orders and, after the server's midnight, charges swaps.
    void maintain(qint64 now);

    AccountSnapshot snapshot(qint64 login) const;
    // Closed positions by close time, orders and deals by time, in [from, to].
    AccountHistory history(qint64 login, qint64 from, qint64 to) const;

signals:
    void accountChanged(qint64 login);

private:
    struct Ledger
    {
        int leverage = 100;
        double balance = 0.0;
        double credit = 0.0;
    };

    TradeResult newOrder(qint64 login, const TradeRequest &request, qint64 now);
    TradeResult openMarket(qint64 login, const TradeRequest &request, int symbol, qint64 now);
    TradeResult placePending(qint64 login, const TradeRequest &request, int symbol, qint64 now);
    TradeResult modifyOrder(qint64 login, const TradeRequest &request, qint64 now);
    TradeResult modifyPosition(qint64 login, const TradeRequest &request);
    TradeResult deleteOrder(qint64 login, const TradeRequest &request, qint64 now);
    TradeResult closePosition(qint64 login, const TradeRequest &request, qint64 now);
    TradeResult closeAll(qint64 login, const TradeRequest &request, qint64 now);
    TradeResult closeBy(qint64 login, const TradeRequest &request, qint64 now);

    QString pendingPriceProblem(int type, int symbol, double price, double stopLimitPrice) const;
    QString expirationProblem(const TradeRequest &request, qint64 now, qint64 *expiry) const;
    double positionProfit(const OpenPosition &position, double closePrice) const;
    double closingPrice(const OpenPosition &position) const;
    double requiredMargin(int symbol, qint64 volume) const;
    double usedMargin(qint64 login) const;
    double equity(qint64 login) const;

    OpenPosition *ownPosition(qint64 login, std::optional<qint64> ticket);
    WorkingOrder *ownOrder(qint64 login, std::optional<qint64> ticket);

    // Opens a position (from a market order or a filled pending order).
    qint64 openPosition(qint64 login, int symbol, bool sell, qint64 volume, double price, double sl, double tp,
                        qint64 ticket, qint64 time);
    // Closes `volume` of the position at `price`; the rest stays open.
    void closeVolume(qint64 ticket, qint64 volume, double price, qint64 time, const QString &comment);
    void finishOrder(const WorkingOrder &order, int state, qint64 time);
    void addDeal(Deal deal);
    bool fillOrder(qint64 ticket, qint64 now);

    const SymbolSpec &spec(int symbol) const;
    QString lots(qint64 volume) const;
    QString price(int symbol, double value) const;

    const MarketWalk &m_market;
    int m_utcOffset = 0;
    QHash<qint64, Ledger> m_accounts;
    QMap<qint64, OpenPosition> m_positions; // by ticket
    QMap<qint64, WorkingOrder> m_orders;    // by ticket
    QVector<QSet<qint64>> m_symbolPositions; // tickets per symbol, for the quote path
    QVector<QSet<qint64>> m_symbolOrders;
    QHash<qint64, AccountHistory> m_history;
    qint64 m_nextOrderTicket = 5000001;
    qint64 m_nextDealTicket = 3000001;
    qint64 m_lastRolloverDay = 0;
    QTimer m_maintenance;
};
