#ifndef TRADERESPONSE_H
#define TRADERESPONSE_H

#include <QJsonObject>
#include <QString>

// The trade server's verdict on a trade request ("res_code" 7), read by the
// JSON reading rules: a missing or mistyped key reads as 0 or empty.
struct TradeResponse
{
    int status = 0;    // kTradeStatusDone when the request was fulfilled
    int type = 0;      // the TradeAction answered
    int orderType = 0; // the OrderType concerned
    double price = 0;
    QString msg;
    QString failReason;

    bool fulfilled() const;

    // The readable form of a status, as the log shows it; "Unknown status
    // code: N" for a code without a text of its own.
    static QString statusText(int status);

    static TradeResponse fromJson(const QJsonObject &response);
};

// A trade request waiting for its verdict. The server names no request in a
// verdict and answers in the order it was asked, so a verdict answers the
// oldest request waiting whose fields it repeats.
struct AwaitedVerdict
{
    int action = 0;            // TradeAction
    qint64 ticket = 0;         // the order or position acted on; 0 for a new order
    qint64 oppositeTicket = 0; // close by an opposite position
    int orderType = -1;        // a new order's OrderType; -1 for the other actions
    QString symbol;

    static AwaitedVerdict fromRequest(const QJsonObject &request, const QString &symbol);
    bool isAnsweredBy(const QJsonObject &verdict) const;
};

#endif // TRADERESPONSE_H
