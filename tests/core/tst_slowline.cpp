#include "relayedsession.h"

#include <QtTest>

using TestSupport::RelayedSession;

// A slow line is alive while it delivers: a large answer that takes its time,
// steadily or in bursts, keeps the connection, and holds back a chart's
// request repeated behind it.
class tst_SlowLine : public QObject
{
    Q_OBJECT

private slots:
    // A line that is still bringing a message is alive, however long the
    // message takes and whatever waits behind it, such as the pong.
    void aLargeAnswerOnASlowLineKeepsTheConnection_data()
    {
        QTest::addColumn<TradeClient::Timings>("timings");
        QTest::addColumn<qint64>("bytesPerSecond");
        QTest::addColumn<bool>("answerAsThePingPasses");
        // The answer begins at once and takes 10 s, as at about 140 kbit/s.
        QTest::newRow("10 s answer at the real timings") << TradeClient::Timings() << qint64(18000) << false;
        // The same over a minute, as at about 24 kbit/s.
        QTest::newRow("60 s answer at the real timings") << TradeClient::Timings() << qint64(3000) << false;
        // A control: the answer and the pong behind it come before the
        // pong's deadline, in time even where only whole frames count.
        QTest::newRow("answer within a ping and its deadline") << TradeClient::Timings() << qint64(50000) << false;
        // The server answers as the client pings after a silence: the pong
        // is sent behind the whole answer.
        QTest::newRow("pong behind the answer") << RelayedSession::timings(400, 200, 60000) << qint64(72000) << true;
    }

    void aLargeAnswerOnASlowLineKeepsTheConnection()
    {
        QFETCH(TradeClient::Timings, timings);
        QFETCH(qint64, bytesPerSecond);
        QFETCH(bool, answerAsThePingPasses);
        // Before the session, which may still relay while it goes.
        const QJsonObject answer = RelayedSession::chartAnswer(RelayedSession::kLargeAnswerBytes);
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
        QTRY_VERIFY_WITH_TIMEOUT(s.answers() > 0 || s.recorder.disconnects > 0, 120000);
        QCOMPARE(s.recorder.disconnects, 0);
        if (answerAsThePingPasses)
            QCOMPARE(pingedAt, asked + RelayedSession::kPingFrameBytes);
        QCOMPARE(s.answers(), 1);
        QCOMPARE(s.recorder.messages.last().second, answer);
        QCOMPARE(s.server.acceptedConnections(), 1);
        QVERIFY(s.client.connected());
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
        const QJsonObject answer = RelayedSession::chartAnswer(28 * 1000);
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

    // A chart's request is asked again when its answer seems lost, judged by
    // how long ago the connection last answered: an answer still arriving on
    // a slow line holds a repeat back as it holds the keep-alive.
    void anAnswerStillArrivingCountsAsTheConnectionAnswering()
    {
        RelayedSession s{ TradeClient::Timings() };
        QVERIFY(s.logIn());
        QVERIFY(s.askChart());
        s.relay.setTargetBytesPerSecond(18000); // 10 s for the answer
        const qint64 sixtyPercent = s.relay.bytesToClients() + RelayedSession::kLargeAnswerBytes * 6 / 10;
        s.server.sendJson(RelayedSession::chartAnswer(RelayedSession::kLargeAnswerBytes));
        QTRY_VERIFY_WITH_TIMEOUT(s.relay.bytesToClients() >= sixtyPercent, 30000);
        QCOMPARE(s.answers(), 0);
        // Six seconds since the last whole answer (the login); well under a
        // second since the line last brought part of this one.
        const qint64 since = s.client.msSinceLastAnswer();
        QVERIFY2(since >= 0 && since < TradeClient::kPingAfterSilenceMs, qPrintable(QString::number(since)));
        QTRY_VERIFY_WITH_TIMEOUT(s.answers() == 1, 30000);
    }
};

QTEST_GUILESS_MAIN(tst_SlowLine)
#include "tst_slowline.moc"
