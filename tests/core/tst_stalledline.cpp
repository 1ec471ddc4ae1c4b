#include "relayedsession.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>

using TestSupport::RelayedSession;

// A line that stops delivering, or trickles, is dead: it is dropped once the
// keep-alive allows, never sooner, with a journal line saying why, and the
// account logs in again on a new one.
class tst_StalledLine : public QObject
{
    Q_OBJECT

private slots:
    // A line is alive while it delivers at a pace a trader can trade on: a
    // message still arriving must bring 1 KB within the keep-alive's 4.5 s,
    // in one frame or in fragments. One that trickles in a byte at a time
    // would keep the line up for good while the prices behind it stand
    // still. An answer of 180 KB over a minute keeps the line (tst_slowline),
    // and so does one in fragments (tst_fragmentedline).
    void aLineIsAliveWhileItDeliversNotWhileItTrickles_data()
    {
        QTest::addColumn<qint64>("burstBytes");
        QTest::addColumn<int>("everyMs");
        QTest::addColumn<int>("fragmentBytes");
        QTest::newRow("a byte every 2 s") << qint64(1) << 2000 << 0;
        QTest::newRow("a byte every 4 s") << qint64(1) << 4000 << 0;
        // Half the pace the line must keep.
        QTest::newRow("500 bytes every 4.5 s") << qint64(500) << 4500 << 0;
        QTest::newRow("a byte a second in 512-byte fragments") << qint64(1) << 1000 << 512;
        QTest::newRow("500 bytes every 4.5 s in 512-byte fragments") << qint64(500) << 4500 << 512;
    }

    void aLineIsAliveWhileItDeliversNotWhileItTrickles()
    {
        QFETCH(qint64, burstBytes);
        QFETCH(int, everyMs);
        QFETCH(int, fragmentBytes);
        const QJsonObject answer = RelayedSession::chartAnswer(64 * 1000);
        RelayedSession s{ TradeClient::Timings() };
        s.relay.setTargetFragmentBytes(fragmentBytes);
        QVERIFY(s.logIn());
        QVERIFY(s.askChart());
        s.relay.setTargetBursts(burstBytes, everyMs);
        s.server.sendJson(answer);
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
        const qint64 half = s.relay.bytesToClients() + RelayedSession::kLargeAnswerBytes / 2;
        s.server.sendJson(RelayedSession::chartAnswer(RelayedSession::kLargeAnswerBytes));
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

    // A line that stops in the middle of a message is dead all the same, and
    // the next connection's bytes count, not those of the one that ended.
    void aLineThatStopsMidAnswerIsDroppedAndTheNextOneKeptAlive()
    {
        constexpr qint64 kBytesPerSecond = 90000; // 2 s for the answer
        RelayedSession s(RelayedSession::timings(600, 300, 200));
        s.relay.setTargetBytesPerSecond(kBytesPerSecond);
        QVERIFY(s.logIn());
        QVERIFY(s.askChart());
        const QJsonObject answer = RelayedSession::chartAnswer(RelayedSession::kLargeAnswerBytes);
        const qint64 half = s.relay.bytesToClients() + RelayedSession::kLargeAnswerBytes / 2;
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
};

QTEST_GUILESS_MAIN(tst_StalledLine)
#include "tst_stalledline.moc"
