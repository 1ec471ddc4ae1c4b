#ifndef RELAYEDSESSION_H
#define RELAYEDSESSION_H

#include "localtradeserver.h"
#include "pricedatabuffer.h"
#include "tcprelay.h"
#include "tradeclient.h"
#include "tradeclientrecorder.h"

#include <QJsonObject>

namespace TestSupport {

// A trade client that reaches its server through a relay: Qt answers pings
// by itself, so only a relay can make a peer stop answering, pass a message
// at the pace of a slow line, or end the line halfway through one.
struct RelayedSession
{
    static constexpr qint64 kLogin = 1001;
    // A ping with no payload, as a client sends it: two header bytes and the mask.
    static constexpr qint64 kPingFrameBytes = 6;
    // The history of a day of minute bars and more, as a chart's first request brings.
    static constexpr int kLargeAnswerBytes = 180 * 1000;

    explicit RelayedSession(const TradeClient::Timings &timings);
    // The client thread logs into the recorder, which goes first: the thread
    // ends before anything of the session does.
    ~RelayedSession();

    static TradeClient::Timings timings(int silenceMs, int pongMs, int reconnectMs);
    // The EURUSD M1 chart's request, and its answer in one frame of at least
    // `bytes` bytes.
    static QJsonObject chartRequest();
    static QJsonObject chartAnswer(int bytes);

    bool logIn();
    bool dropsWithin(int ms);
    // The chart asks on the connection of the login-th login, and the server has it.
    bool askChart(int login = 1);
    // The chart answers the window has received.
    int answers() const;

    LocalTradeServer server;
    TcpRelay relay;
    PriceDataBuffer buffer;
    TradeClient client;
    TradeClientRecorder recorder;
};

} // namespace TestSupport

Q_DECLARE_METATYPE(TradeClient::Timings)

#endif // RELAYEDSESSION_H
