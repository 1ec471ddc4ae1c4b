#include "tradeclientrecorder.h"

#include "logger.h"
#include "pricedatabuffer.h"
#include "tradeclient.h"

TradeClientRecorder::TradeClientRecorder(TradeClient *client, PriceDataBuffer *buffer, QObject *parent)
    : QObject(parent)
{
    const auto queued = Qt::QueuedConnection;
    connect(client, &TradeClient::websocketConnected, this, [this] { ++connects; }, queued);
    connect(client, &TradeClient::websocketDisconnected, this, [this] { ++disconnects; }, queued);
    connect(client, &TradeClient::loginFail, this, [this] { ++loginFails; }, queued);
    connect(client, &TradeClient::error, this, [this](const QString &e) { errors.append(e); }, queued);
    connect(client, &TradeClient::loginSuccess, this, [this](const QJsonObject &o) { logins.append(o); }, queued);
    const auto record = [this](const char *name) {
        return [this, name](const QJsonObject &o) { messages.append({QString::fromLatin1(name), o}); };
    };
    connect(client, &TradeClient::chartHistoryReceived, this, record("chartHistoryReceived"), queued);
    connect(client, &TradeClient::openPositionsReceived, this, record("openPositionsReceived"), queued);
    connect(client, &TradeClient::tradeHistoryReceived, this, record("tradeHistoryReceived"), queued);
    connect(client, &TradeClient::pendingOrdersReceived, this, record("pendingOrdersReceived"), queued);
    connect(client, &TradeClient::tradeResponseReceived, this, record("tradeResponseReceived"), queued);
    connect(client, &TradeClient::symbolListReceived, this, record("symbolListReceived"), queued);
    if (buffer) {
        connect(buffer, &PriceDataBuffer::tickUpdated, this,
                [this](const QList<TickData> &ticks) { tickLists.append(ticks); });
    }
    journalLines = connect(Logger::instance(), &Logger::logMessage, this,
                           [this](const QDateTime &, const QString &title, const QString &message) {
                               journal.append(title + QLatin1Char('|') + message);
                           }, queued);
}

TradeClientRecorder::~TradeClientRecorder()
{
    // Any thread logs. Left to ~QObject, whose sweep takes the slot off the
    // connection, a line being logged at that moment keeps a reference to the
    // slot that is never dropped (24 bytes leaked). Disconnected here, the
    // slot stays with the connection until its last reference goes, and that
    // line is either posted before, then removed with this object's events,
    // or not at all.
    disconnect(journalLines);
}

QStringList TradeClientRecorder::connectionJournal() const
{
    QStringList lines;
    for (const QString &line : journal) {
        if (line.startsWith(QLatin1String("Terminal|")) || line.startsWith(QLatin1String("Network|")))
            lines.append(line);
    }
    return lines;
}

TickData TradeClientRecorder::lastTick(const QString &symbol) const
{
    TickData last;
    for (const QList<TickData> &ticks : tickLists) {
        for (const TickData &tick : ticks) {
            if (tick.symbol == symbol)
                last = tick;
        }
    }
    return last;
}
