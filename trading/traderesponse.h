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

#endif // TRADERESPONSE_H
