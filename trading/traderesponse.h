#ifndef TRADERESPONSE_H
#define TRADERESPONSE_H

#include "tradeclient.h"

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

    // What the trader reads of a request whose verdict will not come, as the
    // New Order dialog shows it: that it was not sent (NotSent), or why the
    // verdict will not come and that the order may have been executed. A
    // `leftLogin` above 0 names the account on `leftServer` the request was
    // sent for, which the terminal is no longer on: the Trade tab does not
    // show its trades.
    static QString lostVerdictText(TradeClient::LostVerdict why, qint64 leftLogin = 0,
                                   const QString &leftServer = QString());
    // The journal's line for it: who sent it ("a one-click order") and what
    // it asked (TradeRequests::describe).
    static QString lostVerdictLine(const QString &sender, const QString &request, TradeClient::LostVerdict why,
                                   qint64 leftLogin = 0, const QString &leftServer = QString());
};

#endif // TRADERESPONSE_H
