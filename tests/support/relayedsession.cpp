/*
 * Builds a trade client whose connection passes through a TcpRelay to a LocalTradeServer, with
 * helpers that wait on the recorder or the server for logins, drops and chart history requests.
 * Member order matters: the server starts listening inside the initialiser list, so the relay is
 * constructed with its port, and then the relay listens on a port of its own, which logIn gives
 * the client.
 */
#include "relayedsession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace TestSupport {

namespace {

const QString kSymbol = QStringLiteral("EURUSD");
constexpr int kPeriod = 1;

// Lets the server listen within the initialiser list, before relay is built from its port.
quint16 listening(LocalTradeServer &server)
{
    server.listen();
    return server.port();
}

} // namespace

RelayedSession::RelayedSession(const TradeClient::Timings &timings)
    : relay(listening(server))
    , client(timings)
    , recorder(&client, &buffer)
{
    relay.listen();
    client.setBuffer(&buffer);
}

RelayedSession::~RelayedSession()
{
    client.stop();
}

TradeClient::Timings RelayedSession::timings(int silenceMs, int pongMs, int reconnectMs)
{
    TradeClient::Timings t;
    t.pingAfterSilenceMs = silenceMs;
    t.pongTimeoutMs = pongMs;
    t.reconnectDelayMs = reconnectMs;
    return t;
}

QJsonObject RelayedSession::chartRequest()
{
    return QJsonObject{ { "req_code", 3 }, { "symbol", kSymbol }, { "interval", kPeriod }, { "from", 0 }, { "to", -1 } };
}

QJsonObject RelayedSession::chartAnswer(int bytes)
{
    QJsonArray bars;
    int size = 0;
    // Adds bars 60 s apart until their compact sizes, plus one separator byte each, reach `bytes`,
    // so the answer is at least that large.
    for (int i = 0; size < bytes; ++i) {
        const QJsonObject bar{ { "datetime", 1700000000 + 60 * i }, { "open", 1.08512 }, { "high", 1.08544 },
                               { "low", 1.08497 },                 { "close", 1.08531 }, { "volume", 1200 + i } };
        size += QJsonDocument(bar).toJson(QJsonDocument::Compact).size() + 1;
        bars.append(bar);
    }
    return QJsonObject{ { "res_code", 3 }, { "symbol", kSymbol }, { "interval", kPeriod }, { "array", bars } };
}

bool RelayedSession::logIn()
{
    // Taken first, so only a login arriving after this call counts.
    const int before = recorder.logins.size();
    client.connectToServer(QStringLiteral("ws://127.0.0.1:%1").arg(relay.port()), kLogin, QStringLiteral("secret"),
                           QStringLiteral("Main"));
    return QTest::qWaitFor([&] { return recorder.logins.size() == before + 1; }, 5000);
}

bool RelayedSession::dropsWithin(int ms)
{
    const int before = recorder.disconnects;
    return QTest::qWaitFor([&] { return recorder.disconnects > before; }, ms);
}

bool RelayedSession::askChart(int login)
{
    client.sendRequest(chartRequest());
    // Succeeds when exactly one such request has come after the login-th login.
    return QTest::qWaitFor([&] { return server.chartHistoryRequests(kSymbol, kPeriod, login).size() == 1; }, 5000);
}

int RelayedSession::answers() const
{
    int count = 0;
    for (const auto &message : recorder.messages)
        count += message.first == QLatin1String("chartHistoryReceived") ? 1 : 0;
    return count;
}

} // namespace TestSupport
