#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <optional>

// Records of the trade book. Symbols are indexes into the SymbolCatalogue
// (-1 for none); volumes in ten-thousandths of a lot; times in UTC seconds.

namespace OrderKind {
enum : int { Buy = 0, Sell = 1, BuyLimit = 2, SellLimit = 3, BuyStop = 4, SellStop = 5, BuyStopLimit = 6, SellStopLimit = 7 };
inline bool isBuy(int type) { return type % 2 == 0; }
} // namespace OrderKind

namespace OrderState {
enum : int { Started = 0, Placed = 1, Canceled = 2, Partial = 3, Filled = 4, Rejected = 5, Expired = 6 };
}

namespace DealKind {
enum : int { Buy = 0, Sell = 1, Balance = 2, Credit = 3, Charge = 4 };
}

struct OpenPosition
{
    qint64 ticket = 0;
    qint64 login = 0;
    int symbol = -1;
    bool sell = false;
    qint64 volume = 0;
    double openPrice = 0.0;
    double sl = 0.0;
    double tp = 0.0;
    qint64 openTime = 0;
    double swap = 0.0;       // accrued at rollovers, paid out at the close
    double commission = 0.0; // already charged to the balance
};

struct WorkingOrder
{
    qint64 ticket = 0;
    qint64 login = 0;
    int symbol = -1;
    int type = 0;
    qint64 volume = 0;
    double price = 0.0;
    double stopLimitPrice = 0.0;
    double sl = 0.0;
    double tp = 0.0;
    qint64 time = 0;
    int expirationType = 0;
    qint64 expiry = 0; // 0: good till cancelled
};

struct ClosedPosition
{
    qint64 ticket = 0;
    qint64 login = 0;
    int symbol = -1;
    bool sell = false;
    qint64 volume = 0;
    double openPrice = 0.0;
    double closePrice = 0.0;
    double sl = 0.0;
    double tp = 0.0;
    double profit = 0.0;
    double swap = 0.0;
    double commission = 0.0;
    qint64 openTime = 0;
    qint64 closeTime = 0;
};

struct HistoryOrder
{
    qint64 ticket = 0;
    qint64 login = 0;
    int symbol = -1;
    int type = 0;
    qint64 volume = 0;
    double price = 0.0;
    double stopLimitPrice = 0.0;
    double sl = 0.0;
    double tp = 0.0;
    qint64 time = 0;
    int state = OrderState::Filled;
};

struct Deal
{
    qint64 ticket = 0;
    qint64 login = 0;
    int type = DealKind::Buy;
    int symbol = -1;
    QString comment;
    qint64 time = 0;
    qint64 order = 0;
    qint64 position = 0;
    qint64 volume = 0;
    double price = 0.0;
    double profit = 0.0;
    double swap = 0.0;
    double fee = 0.0;
    double commission = 0.0;
};

// One open position valued at the current prices.
struct PositionView
{
    OpenPosition position;
    double currentPrice = 0.0;
    double profit = 0.0;
    double rate = 0.0; // account money per unit of the quote currency
};

struct AccountSnapshot
{
    qint64 login = 0;
    double balance = 0.0;
    double credit = 0.0;
    double margin = 0.0;
    QVector<PositionView> positions;
    QVector<WorkingOrder> orders;
};

struct AccountHistory
{
    QVector<ClosedPosition> positions;
    QVector<HistoryOrder> orders;
    QVector<Deal> deals;
};

struct TradeResult
{
    int status = 0;
    int action = 0;
    // Repeated from the request wherever it could be read, left out of the
    // answer otherwise: the terminal matches a verdict by what it repeats.
    std::optional<int> orderType;
    double price = 0.0;
    qint64 ticket = 0;
    QString message;
    QString failReason;
};
