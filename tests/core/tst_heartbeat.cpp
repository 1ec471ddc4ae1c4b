#include "relayedsession.h"
#include "tradeclient.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <atomic>

using TestSupport::RelayedSession;

// The keep-alive of the trade connection: a ping after a silence, the line
// dropped when its pong does not come, and nothing of an ended line acting
// on the next one.
class tst_Heartbeat : public QObject
{
    Q_OBJECT

private slots:
private slots:
    void silentPeerIsDroppedAndTheAccountLogsInAgain()
    {
        RelayedSession s(RelayedSession::timings(150, 150, 200));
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
        QTRY_COMPARE(s.relay.bytesSwallowedFromClients(), RelayedSession::kPingFrameBytes);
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
        RelayedSession s(RelayedSession::timings(kSilenceMs, kPongMs, 60000));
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
        QCOMPARE(s.relay.bytesSwallowedFromClients(), RelayedSession::kPingFrameBytes);
    }

    void answeredPingsKeepASilentLineOpen()
    {
        RelayedSession s(RelayedSession::timings(100, 1000, 200));
        QVERIFY(s.logIn());
        const qint64 sentBefore = s.relay.bytesFromClients();
        const qint64 receivedBefore = s.relay.bytesFromTarget();
        QVERIFY(!s.dropsWithin(1500));
        QVERIFY(s.relay.bytesFromClients() - sentBefore >= 3 * RelayedSession::kPingFrameBytes);
        QVERIFY(s.relay.bytesFromTarget() > receivedBefore);
        QVERIFY(s.client.connected());
    }

    void anyTextFrameCountsAsTraffic()
    {
        RelayedSession s(RelayedSession::timings(1000, 300, 200));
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
        QTRY_VERIFY(s.relay.bytesFromClients() >= sentBefore + RelayedSession::kPingFrameBytes);
        QCOMPARE(s.recorder.disconnects, 0);
    }

    void pingOfAnEndedConnectionDoesNotJudgeTheNextOne()
    {
        // The next ping of the new connection comes only after the old ping's
        // deadline, so nothing but the old ping could cut the new line.
        RelayedSession s(RelayedSession::timings(600, 500, 50));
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
        const QJsonObject answer = RelayedSession::chartAnswer(RelayedSession::kLargeAnswerBytes);
        RelayedSession s{ TradeClient::Timings() };
        s.relay.setTargetBytesPerSecond(kBytesPerSecond);
        QVERIFY(s.logIn());
        if (midAnswer) {
            QVERIFY(s.askChart());
            const qint64 half = s.relay.bytesToClients() + RelayedSession::kLargeAnswerBytes / 2;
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

    // At the real timings a 3 s silence brings a ping, its pong keeps the
    // line, and a peer that stops answering is dropped 1.5 s later.
    void realTimingsKeepAHealthyLineAndDropASilentOne()
    {
        RelayedSession s{TradeClient::Timings()};
        QVERIFY(s.logIn());
        const qint64 sentBefore = s.relay.bytesFromClients();
        const qint64 receivedBefore = s.relay.bytesFromTarget();
        QTRY_VERIFY_WITH_TIMEOUT(s.relay.bytesFromClients() >= sentBefore + RelayedSession::kPingFrameBytes, 5000);
        QTRY_VERIFY(s.relay.bytesFromTarget() > receivedBefore);
        QVERIFY(!s.dropsWithin(2000));

        s.relay.setBlackHole(true);
        QVERIFY(s.dropsWithin(6000));
        s.client.logout();
    }
};

QTEST_GUILESS_MAIN(tst_Heartbeat)
#include "tst_heartbeat.moc"
