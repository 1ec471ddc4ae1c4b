#include "localtradeserver.h"
#include "pricedatabuffer.h"
#include "tcprelay.h"
#include "tradeclient.h"
#include "tradeclientrecorder.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QtTest>

#include <atomic>

Q_DECLARE_METATYPE(TradeClient::Timings)

namespace {

constexpr qint64 kLogin = 1001;
// A ping with no payload, as a client sends it: two header bytes and the mask.
constexpr qint64 kPingFrameBytes = 6;
// A chart whose history comes as one large frame.
const QString kSymbol = QStringLiteral("EURUSD");
constexpr int kPeriod = 1;
// The history of a day of minute bars and more, as a chart's first request brings.
constexpr int kLargeAnswerBytes = 180 * 1000;

TradeClient::Timings timings(int silenceMs, int pongMs, int reconnectMs)
{
    TradeClient::Timings t;
    t.pingAfterSilenceMs = silenceMs;
    t.pongTimeoutMs = pongMs;
    t.reconnectDelayMs = reconnectMs;
    return t;
}

QJsonObject chartRequest()
{
    return QJsonObject{{"req_code", 3}, {"symbol", kSymbol}, {"interval", kPeriod}, {"from", 0}, {"to", -1}};
}

// The answer to chartRequest in one frame of at least `bytes` bytes.
QJsonObject chartAnswer(int bytes)
{
    QJsonArray bars;
    int size = 0;
    for (int i = 0; size < bytes; ++i) {
        const QJsonObject bar{{"datetime", 1700000000 + 60 * i}, {"open", 1.08512}, {"high", 1.08544},
                              {"low", 1.08497}, {"close", 1.08531}, {"volume", 1200 + i}};
        size += QJsonDocument(bar).toJson(QJsonDocument::Compact).size() + 1;
        bars.append(bar);
    }
    return QJsonObject{{"res_code", 3}, {"symbol", kSymbol}, {"interval", kPeriod}, {"array", bars}};
}

quint16 listening(LocalTradeServer &server)
{
    server.listen();
    return server.port();
}

// The client reaches the server through a relay that can go silent: Qt
// answers pings by itself, so only a relay can make a peer stop answering.
struct RelayedSession
{
    explicit RelayedSession(const TradeClient::Timings &t)
        : relay(listening(server))
        , client(t)
        , recorder(&client, &buffer)
    {
        relay.listen();
        client.setBuffer(&buffer);
    }

    // The client thread logs into the recorder, which goes first: the thread
    // ends before anything of the session does.
    ~RelayedSession() { client.stop(); }

    bool logIn()
    {
        const int before = recorder.logins.size();
        client.connectToServer(QStringLiteral("ws://127.0.0.1:%1").arg(relay.port()), kLogin,
                               QStringLiteral("secret"), QStringLiteral("Main"));
        return QTest::qWaitFor([&] { return recorder.logins.size() == before + 1; }, 5000);
    }

    bool dropsWithin(int ms)
    {
        const int before = recorder.disconnects;
        return QTest::qWaitFor([&] { return recorder.disconnects > before; }, ms);
    }

    // The chart asks on the connection of the login-th login, and the server has it.
    bool askChart(int login = 1)
    {
        client.sendRequest(chartRequest());
        return QTest::qWaitFor([&] { return server.chartHistoryRequests(kSymbol, kPeriod, login).size() == 1; },
                               5000);
    }

    int answers() const
    {
        int count = 0;
        for (const auto &message : recorder.messages)
            count += message.first == QLatin1String("chartHistoryReceived") ? 1 : 0;
        return count;
    }

    LocalTradeServer server;
    TcpRelay relay;
    PriceDataBuffer buffer;
    TradeClient client;
    TradeClientRecorder recorder;
};

} // namespace

class tst_Heartbeat : public QObject
{
    Q_OBJECT

private slots:
    void silentPeerIsDroppedAndTheAccountLogsInAgain()
    {
        RelayedSession s(timings(150, 150, 200));
        // The line goes silent the moment the login reply has passed: had
        // this thread cut it any later, a ping could already be on its way
        // and only its pong be lost, and no byte of the client's be seen.
        s.relay.silenceAfter(QByteArrayLiteral("\"res_code\":1"));
        QVERIFY(s.logIn());
        QTRY_COMPARE(s.recorder.disconnects, 1);
        QVERIFY(s.recorder.journal.contains(QStringLiteral("Network|Disconnected from Main")));
        QVERIFY(s.recorder.journal.contains(
            QStringLiteral("Network|Connection to Main dropped: no answer to a ping within 0.15 s")));
        // The next connection passes.
        QTRY_COMPARE(s.recorder.logins.size(), 2);
        QCOMPARE(s.server.loginRequests().size(), 2);
        // One ping, then the line is cut without a close frame, which a
        // silent peer would not answer anyway.
        QTRY_COMPARE(s.relay.bytesSwallowedFromClients(), kPingFrameBytes);
        QCOMPARE(s.relay.bytesSwallowedFromTarget(), qint64(0));
    }

    void unansweredPingDropsTheLineAtItsDeadline()
    {
        // A pong deadline far shorter than the silence before a ping, so that
        // a deadline taken from the wrong timer shows.
        constexpr int kSilenceMs = 600;
        constexpr int kPongMs = 100;
        // Timers of a loaded machine run late; never by half a second.
        constexpr qint64 kLatenessMs = 250;
        // Before the session: the client may still signal while it goes.
        QElapsedTimer clock;
        clock.start();
        std::atomic<qint64> pingSeenMs{-1};
        std::atomic<qint64> droppedMs{-1};
        RelayedSession s(timings(kSilenceMs, kPongMs, 60000));
        s.relay.silenceAfter(QByteArrayLiteral("\"res_code\":1"));
        QObject::connect(&s.relay, &TcpRelay::bytesSwallowed, &s.relay, [&](bool fromClient, qint64) {
            if (fromClient && pingSeenMs < 0)
                pingSeenMs = clock.elapsed();
        });
        // Timed in the client's own thread, where the line is cut.
        QObject::connect(&s.client, &TradeClient::websocketDisconnected, &s.relay,
                         [&] { droppedMs = clock.elapsed(); }, Qt::DirectConnection);
        QVERIFY(s.logIn());
        QTRY_VERIFY(droppedMs >= 0);
        QTRY_VERIFY(pingSeenMs >= 0);
        // The ping was seen here after the client sent it, so this is at most
        // the deadline itself, plus the client's lateness.
        const qint64 afterPing = droppedMs - pingSeenMs;
        QVERIFY2(afterPing <= kPongMs + kLatenessMs,
                 qPrintable(QStringLiteral("dropped %1 ms after the ping (deadline %2 ms, ping after %3 ms)")
                                .arg(afterPing).arg(kPongMs).arg(kSilenceMs)));
        QCOMPARE(s.relay.bytesSwallowedFromClients(), kPingFrameBytes);
    }

    void answeredPingsKeepASilentLineOpen()
    {
        RelayedSession s(timings(100, 1000, 200));
        QVERIFY(s.logIn());
        const qint64 sentBefore = s.relay.bytesFromClients();
        const qint64 receivedBefore = s.relay.bytesFromTarget();
        QVERIFY(!s.dropsWithin(1500));
        QVERIFY(s.relay.bytesFromClients() - sentBefore >= 3 * kPingFrameBytes);
        QVERIFY(s.relay.bytesFromTarget() > receivedBefore);
        QVERIFY(s.client.connected());
    }

    void anyTextFrameCountsAsTraffic()
    {
        RelayedSession s(timings(1000, 300, 200));
        QVERIFY(s.logIn());
        const qint64 sentBefore = s.relay.bytesFromClients();
        int framesSent = 0;
        QTimer chatter;
        QObject::connect(&chatter, &QTimer::timeout, [&] {
            // Unreadable frames are traffic too.
            s.server.sendText(QStringLiteral("not json"));
            ++framesSent;
        });
        chatter.start(100);
        QTRY_VERIFY_WITH_TIMEOUT(framesSent >= 15, 5000);
        chatter.stop();
        QCOMPARE(s.relay.bytesFromClients(), sentBefore);
        // Silence again: the ping follows.
        QTRY_VERIFY(s.relay.bytesFromClients() >= sentBefore + kPingFrameBytes);
        QCOMPARE(s.recorder.disconnects, 0);
    }

    void pingOfAnEndedConnectionDoesNotJudgeTheNextOne()
    {
        // The next ping of the new connection comes only after the old ping's
        // deadline, so nothing but the old ping could cut the new line.
        RelayedSession s(timings(600, 500, 50));
        QVERIFY(s.logIn());
        const qint64 sentBefore = s.relay.bytesFromClients();
        s.relay.setBlackHole(true);
        QTRY_VERIFY(s.relay.bytesFromClients() > sentBefore);
        s.relay.setBlackHole(false);
        s.relay.dropConnections();
        QTRY_COMPARE(s.recorder.logins.size(), 2);
        QCOMPARE(s.recorder.disconnects, 1);
        QVERIFY(!s.dropsWithin(1000));
        QVERIFY(s.client.connected());
    }

    // A line that is still bringing a message is alive, however long the
    // message takes and whatever waits behind it, such as the pong.
    void aLargeAnswerOnASlowLineKeepsTheConnection_data()
    {
        QTest::addColumn<TradeClient::Timings>("timings");
        QTest::addColumn<qint64>("bytesPerSecond");
        QTest::addColumn<bool>("answerAsThePingPasses");
        // The answer begins at once and takes 10 s, as at about 140 kbit/s.
        QTest::newRow("10 s answer at the real timings") << TradeClient::Timings() << qint64(18000) << false;
        // A control: the answer and the pong behind it come before the
        // pong's deadline, in time even where only whole frames count.
        QTest::newRow("answer within a ping and its deadline") << TradeClient::Timings() << qint64(50000) << false;
        // The server answers as the client pings after a silence: the pong
        // is sent behind the whole answer.
        QTest::newRow("pong behind the answer") << timings(400, 200, 60000) << qint64(72000) << true;
    }

    void aLargeAnswerOnASlowLineKeepsTheConnection()
    {
        QFETCH(TradeClient::Timings, timings);
        QFETCH(qint64, bytesPerSecond);
        QFETCH(bool, answerAsThePingPasses);
        // Before the session, which may still relay while it goes.
        const QJsonObject answer = chartAnswer(kLargeAnswerBytes);
        qint64 pingedAt = -1;
        RelayedSession s(timings);
        s.relay.setTargetBytesPerSecond(bytesPerSecond);
        QVERIFY(s.logIn());
        QVERIFY(s.askChart());
        const qint64 asked = s.relay.bytesFromClients();
        if (answerAsThePingPasses) {
            // Sent before the server reads the ping, so the pong follows the answer.
            QObject::connect(&s.relay, &TcpRelay::bytesPassed, &s.relay, [&](bool fromClient, qint64) {
                if (fromClient && pingedAt < 0) {
                    pingedAt = s.relay.bytesFromClients();
                    s.server.sendJson(answer);
                }
            });
        } else {
            s.server.sendJson(answer);
        }
        QTRY_VERIFY_WITH_TIMEOUT(s.answers() > 0 || s.recorder.disconnects > 0, 30000);
        QCOMPARE(s.recorder.disconnects, 0);
        if (answerAsThePingPasses)
            QCOMPARE(pingedAt, asked + kPingFrameBytes);
        QCOMPARE(s.answers(), 1);
        QCOMPARE(s.recorder.messages.last().second, answer);
        QCOMPARE(s.server.acceptedConnections(), 1);
        QVERIFY(s.client.connected());
    }

    // A line that stops in the middle of a message is dead all the same, and
    // the next connection's bytes count, not those of the one that ended.
    void aLineThatStopsMidAnswerIsDroppedAndTheNextOneKeptAlive()
    {
        constexpr qint64 kBytesPerSecond = 90000; // 2 s for the answer
        RelayedSession s(timings(600, 300, 200));
        s.relay.setTargetBytesPerSecond(kBytesPerSecond);
        QVERIFY(s.logIn());
        QVERIFY(s.askChart());
        const QJsonObject answer = chartAnswer(kLargeAnswerBytes);
        const qint64 half = s.relay.bytesToClients() + kLargeAnswerBytes / 2;
        s.server.sendJson(answer);
        QTRY_VERIFY(s.relay.bytesToClients() >= half || s.recorder.disconnects > 0);
        QCOMPARE(s.recorder.disconnects, 0);

        s.relay.setBlackHole(true);
        // Well before the socket's own reader gives up on the frame (5 s).
        QVERIFY(s.dropsWithin(4000));
        QCOMPARE(s.answers(), 0);
        s.relay.setBlackHole(false);
        QTRY_COMPARE(s.recorder.logins.size(), 2);
        QCOMPARE(s.server.acceptedConnections(), 2);

        // The chart asks again on the new connection, and its answer comes as slowly.
        QVERIFY(s.askChart(2));
        s.server.sendJson(answer);
        QTRY_VERIFY_WITH_TIMEOUT(s.answers() > 0 || s.recorder.disconnects > 1, 30000);
        QCOMPARE(s.recorder.disconnects, 1);
        QCOMPARE(s.recorder.messages.last().second, answer);
        QCOMPARE(s.server.acceptedConnections(), 2);
    }

    // A line is alive while it delivers at a pace a trader can trade on: a
    // message still arriving must bring 1 KB within the keep-alive's 4.5 s.
    // One that trickles in a byte at a time would keep the line up for good
    // while the prices behind it stand still.
    void aLineIsAliveWhileItDeliversNotWhileItTrickles_data()
    {
        QTest::addColumn<qint64>("burstBytes");
        QTest::addColumn<int>("everyMs");
        QTest::addColumn<qint64>("bytesPerSecond");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a byte every 2 s") << qint64(1) << 2000 << qint64(0) << false;
        QTest::newRow("a byte every 4 s") << qint64(1) << 4000 << qint64(0) << false;
        // The same large answer over a minute, as at about 24 kbit/s.
        QTest::newRow("180 KB over 60 s") << qint64(0) << 0 << qint64(3000) << true;
    }

    void aLineIsAliveWhileItDeliversNotWhileItTrickles()
    {
        QFETCH(qint64, burstBytes);
        QFETCH(int, everyMs);
        QFETCH(qint64, bytesPerSecond);
        QFETCH(bool, kept);
        const QJsonObject answer = chartAnswer(kept ? kLargeAnswerBytes : 64 * 1000);
        RelayedSession s{ TradeClient::Timings() };
        QVERIFY(s.logIn());
        QVERIFY(s.askChart());
        if (burstBytes > 0)
            s.relay.setTargetBursts(burstBytes, everyMs);
        else
            s.relay.setTargetBytesPerSecond(bytesPerSecond);
        s.server.sendJson(answer);
        if (kept) {
            QTRY_VERIFY_WITH_TIMEOUT(s.answers() > 0 || s.recorder.disconnects > 0, 120000);
            QCOMPARE(s.recorder.disconnects, 0);
            QCOMPARE(s.recorder.messages.last().second, answer);
            QCOMPARE(s.server.acceptedConnections(), 1);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(s.recorder.disconnects, 1, 20000);
        QCOMPARE(s.answers(), 0);
        QVERIFY2(s.recorder.journal.contains(QStringLiteral(
                     "Network|Connection to Main dropped: a message from the trade server arrived slower than "
                     "1024 bytes in 4.5 s")),
                 qPrintable(s.recorder.journal.join(QLatin1Char('\n'))));
        // A healthy line again: the account logs in on a new connection.
        s.relay.setTargetBursts(0, 1);
        QTRY_COMPARE(s.recorder.logins.size(), 2);
    }

    // A large answer that comes in bursts, the line stalling between them for
    // up to just under a ping's silence: every burst is life, so no ping is
    // left waiting for a pong queued behind the answer.
    void aLargeAnswerArrivingInBurstsKeepsTheConnection_data()
    {
        QTest::addColumn<int>("everyMs");
        QTest::newRow("a burst every 2 s") << 2000;
        QTest::newRow("a burst every 2.8 s") << 2800;
    }

    void aLargeAnswerArrivingInBurstsKeepsTheConnection()
    {
        QFETCH(int, everyMs);
        const QJsonObject answer = chartAnswer(28 * 1000);
        RelayedSession s{ TradeClient::Timings() };
        QVERIFY(s.logIn());
        QVERIFY(s.askChart());
        s.relay.setTargetBursts(4000, everyMs);
        s.server.sendJson(answer);
        QTRY_VERIFY_WITH_TIMEOUT(s.answers() > 0 || s.recorder.disconnects > 0, 60000);
        QCOMPARE(s.recorder.disconnects, 0);
        QCOMPARE(s.recorder.messages.last().second, answer);
        QCOMPARE(s.server.acceptedConnections(), 1);
    }

    // What the line last delivered starts the keep-alive's clock: a line that
    // stalls in the middle of an answer is dropped once a ping and its pong's
    // deadline have passed since then, never sooner.
    void aStalledLineIsDroppedNoSoonerThanTheKeepAliveAllows()
    {
        // Timers may fire a little early (5 % of 1.5 s), and the last life
        // may precede the last byte by up to 1 KB of the line (57 ms here).
        constexpr qint64 kEarliestMs =
            TradeClient::kPingAfterSilenceMs + TradeClient::kPongTimeoutMs - 75 - 100;
        QElapsedTimer clock;
        clock.start();
        std::atomic<qint64> lastPassedMs{-1};
        std::atomic<qint64> droppedMs{-1};
        RelayedSession s{ TradeClient::Timings() };
        QVERIFY(s.logIn());
        QVERIFY(s.askChart());
        s.relay.setTargetBytesPerSecond(18000);
        QObject::connect(&s.relay, &TcpRelay::bytesPassed, &s.relay, [&](bool fromClient, qint64) {
            if (!fromClient)
                lastPassedMs = clock.elapsed();
        });
        QObject::connect(&s.client, &TradeClient::websocketDisconnected, &s.relay,
                         [&] { droppedMs = clock.elapsed(); }, Qt::DirectConnection);
        const qint64 half = s.relay.bytesToClients() + kLargeAnswerBytes / 2;
        s.server.sendJson(chartAnswer(kLargeAnswerBytes));
        QTRY_VERIFY_WITH_TIMEOUT(s.relay.bytesToClients() >= half || droppedMs >= 0, 30000);
        QCOMPARE(droppedMs.load(), qint64(-1));
        s.relay.setBlackHole(true);
        const qint64 stalledMs = clock.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(droppedMs >= 0, 15000);
        // The paced bytes are held once the line is a black hole.
        QVERIFY(lastPassedMs <= stalledMs);
        QVERIFY2(droppedMs - stalledMs >= kEarliestMs,
                 qPrintable(QStringLiteral("dropped %1 ms after the line stalled").arg(droppedMs - stalledMs)));
    }

    // The server ends its side of the line (FIN) halfway through an answer,
    // or between messages. The account logs in again on a new connection,
    // and nothing of the ended one (its half-read frame, the socket's wait
    // for the rest of it) cuts the new one.
    void anEndedLineLeavesNothingThatActsOnTheNext_data()
    {
        QTest::addColumn<bool>("midAnswer");
        QTest::newRow("ended halfway through an answer") << true;
        QTest::newRow("ended between messages") << false;
    }

    void anEndedLineLeavesNothingThatActsOnTheNext()
    {
        QFETCH(bool, midAnswer);
        constexpr qint64 kBytesPerSecond = 90000; // 2 s for the answer
        const QJsonObject answer = chartAnswer(kLargeAnswerBytes);
        RelayedSession s{ TradeClient::Timings() };
        s.relay.setTargetBytesPerSecond(kBytesPerSecond);
        QVERIFY(s.logIn());
        if (midAnswer) {
            QVERIFY(s.askChart());
            const qint64 half = s.relay.bytesToClients() + kLargeAnswerBytes / 2;
            s.server.sendJson(answer);
            QTRY_VERIFY(s.relay.bytesToClients() >= half || s.recorder.disconnects > 0);
            QCOMPARE(s.recorder.disconnects, 0);
        }
        s.relay.endConnections();
        QTRY_COMPARE(s.recorder.logins.size(), 2);
        QCOMPARE(s.recorder.disconnects, 1);
        // Past the socket's own 5 s wait for the rest of a frame.
        QVERIFY(!s.dropsWithin(7000));
        QVERIFY(s.askChart(2));
        s.server.sendJson(answer);
        QTRY_VERIFY_WITH_TIMEOUT(s.answers() > 0 || s.recorder.disconnects > 1, 30000);
        QCOMPARE(s.recorder.disconnects, 1);
        QCOMPARE(s.server.acceptedConnections(), 2);
    }

    // A chart's request is asked again when its answer seems lost, judged by
    // how long ago the connection last answered: an answer still arriving on
    // a slow line holds a repeat back as it holds the keep-alive.
    void anAnswerStillArrivingCountsAsTheConnectionAnswering()
    {
        RelayedSession s{ TradeClient::Timings() };
        QVERIFY(s.logIn());
        QVERIFY(s.askChart());
        s.relay.setTargetBytesPerSecond(18000); // 10 s for the answer
        const qint64 sixtyPercent = s.relay.bytesToClients() + kLargeAnswerBytes * 6 / 10;
        s.server.sendJson(chartAnswer(kLargeAnswerBytes));
        QTRY_VERIFY_WITH_TIMEOUT(s.relay.bytesToClients() >= sixtyPercent, 30000);
        QCOMPARE(s.answers(), 0);
        // Six seconds since the last whole answer (the login); well under a
        // second since the line last brought part of this one.
        const qint64 since = s.client.msSinceLastAnswer();
        QVERIFY2(since >= 0 && since < TradeClient::kPingAfterSilenceMs, qPrintable(QString::number(since)));
        QTRY_VERIFY_WITH_TIMEOUT(s.answers() == 1, 30000);
    }

    // At the real timings a 3 s silence brings a ping, its pong keeps the
    // line, and a peer that stops answering is dropped 1.5 s later.
    void realTimingsKeepAHealthyLineAndDropASilentOne()
    {
        RelayedSession s{TradeClient::Timings()};
        QVERIFY(s.logIn());
        const qint64 sentBefore = s.relay.bytesFromClients();
        const qint64 receivedBefore = s.relay.bytesFromTarget();
        QTRY_VERIFY_WITH_TIMEOUT(s.relay.bytesFromClients() >= sentBefore + kPingFrameBytes, 5000);
        QTRY_VERIFY(s.relay.bytesFromTarget() > receivedBefore);
        QVERIFY(!s.dropsWithin(2000));

        s.relay.setBlackHole(true);
        QVERIFY(s.dropsWithin(6000));
        s.client.logout();
    }
};

QTEST_GUILESS_MAIN(tst_Heartbeat)
#include "tst_heartbeat.moc"
