#pragma once

#include "accountstore.h"
#include "bookrecords.h"
#include "marketrecords.h"

#include <QString>
#include <QVector>

class SymbolCatalogue;

// Writes the trade server's messages, one compact JSON object each, keyed by
// "res_code": 1 login reply, 2 tick, 3 chart history, 4 open positions,
// 5 trade history, 6 pending orders, 7 trade response, 8 symbol list.
class WireFormat
{
public:
    enum ResponseCode : int {
        LoginReply = 1,
        Tick = 2,
        ChartHistory = 3,
        OpenPositions = 4,
        TradeHistory = 5,
        PendingOrders = 6,
        TradeResponse = 7,
        SymbolList = 8,
    };

    explicit WireFormat(const SymbolCatalogue &catalogue);

    QString loginAccepted(const AccountStore::Account &account, bool investor, const QString &timezone) const;
    QString loginRefused(const QString &reason) const;
    QString symbolList() const;
    // Written by hand: this is the hot path of a fast tick stream.
    QString tick(int symbol, const Quote &quote) const;
    // A refused request gets no bars and the reason in "msg".
    QString chartHistory(const QString &symbol, int interval, const QVector<Bar> &bars, const QString &message) const;
    QString openPositions(const AccountSnapshot &snapshot) const;
    QString pendingOrders(const AccountSnapshot &snapshot) const;
    // A refused request gets empty lists and the reason in "msg".
    QString tradeHistory(const AccountHistory &history, const QString &note = QString()) const;
    QString tradeResponse(const TradeResult &result) const;

private:
    QString symbolName(int symbol) const;
    int digits(int symbol) const;

    const SymbolCatalogue &m_catalogue;
};
