#ifndef TRADECLIENTRECORDER_H
#define TRADECLIENTRECORDER_H

#include "marketdata.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>

class PriceDataBuffer;
class TradeClient;

// Records, in the test's thread, what a trade client signals and what the
// journal receives. Every signal arrives queued, in the order it was raised,
// so that a test reads plain members with QTRY_* and no data race. It may go
// while another thread still logs.
class TradeClientRecorder : public QObject
{
    Q_OBJECT

public:
    explicit TradeClientRecorder(TradeClient *client, PriceDataBuffer *buffer = nullptr,
                                 QObject *parent = nullptr);
    ~TradeClientRecorder() override;

    int connects = 0;
    int disconnects = 0;
    int loginFails = 0;
    QStringList errors;
    QList<QJsonObject> logins;
    // The name of the signal ("chartHistoryReceived", ...) and its message.
    QList<QPair<QString, QJsonObject>> messages;
    QList<QList<TickData>> tickLists;
    // "title|message" of every journal line since construction.
    QStringList journal;
    // Journal lines whose title is one of the client's: "Terminal", "Network".
    QStringList connectionJournal() const;

    // The newest tick seen per symbol, over every list.
    TickData lastTick(const QString &symbol) const;

private:
    QMetaObject::Connection journalLines;
};

#endif // TRADECLIENTRECORDER_H
