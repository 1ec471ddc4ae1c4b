#include "relayedsession.h"

#include <QtTest>

using TestSupport::RelayedSession;

namespace {

// 600 hourly bars, as a chart's answer brings them.
constexpr int kAnswerBytes = 54 * 1000;
constexpr int kFragmentBytes = 512;

} // namespace

// A server may cut any message into fragments: a slow line that brings a
// large answer in small fragments is alive as one that brings it in one
// frame, at the real timings. It keeps its one connection until the answer
// is whole, and the answer on its way holds back a chart's repeat.
class tst_FragmentedLine : public QObject
{
    Q_OBJECT

private slots:
    void aSlowAnswerKeepsTheConnectionWhateverItsFraming_data()
    {
        QTest::addColumn<int>("fragmentBytes");
        QTest::addColumn<qint64>("bytesPerSecond");
        // As over a poor mobile link: 18 s and 11 s for the answer.
        QTest::newRow("512-byte fragments at 3 KB/s") << kFragmentBytes << qint64(3000);
        QTest::newRow("512-byte fragments at 5 KB/s") << kFragmentBytes << qint64(5000);
        // A control: the same answer in one frame.
        QTest::newRow("one frame at 5 KB/s") << 0 << qint64(5000);
    }

    void aSlowAnswerKeepsTheConnectionWhateverItsFraming()
    {
        QFETCH(int, fragmentBytes);
        QFETCH(qint64, bytesPerSecond);
        // Before the session, which may still relay while it goes.
        const QJsonObject answer = RelayedSession::chartAnswer(kAnswerBytes);
        RelayedSession s{ TradeClient::Timings() };
        s.relay.setTargetFragmentBytes(fragmentBytes);
        s.relay.setTargetBytesPerSecond(bytesPerSecond);
        QVERIFY(s.logIn());
        QVERIFY(s.askChart());
        const qint64 sixtyPercent = s.relay.bytesToClients() + kAnswerBytes * 6 / 10;
        s.server.sendJson(answer);
        QTRY_VERIFY_WITH_TIMEOUT(s.relay.bytesToClients() >= sixtyPercent || s.recorder.disconnects > 0, 60000);
        QVERIFY2(s.recorder.disconnects == 0, qPrintable(s.recorder.journal.join(QLatin1Char('\n'))));
        // Seconds since the login, the last whole answer; well under a second
        // since the line last brought part of this one: a chart's repeat
        // waits behind it.
        const qint64 since = s.client.msSinceLastAnswer();
        QVERIFY2(since >= 0 && since < TradeClient::kPingAfterSilenceMs, qPrintable(QString::number(since)));
        QTRY_VERIFY_WITH_TIMEOUT(s.answers() > 0 || s.recorder.disconnects > 0, 60000);
        const QString journal = s.recorder.journal.join(QLatin1Char('\n'));
        QVERIFY2(s.recorder.disconnects == 0, qPrintable(journal));
        QVERIFY2(!journal.contains(QStringLiteral("dropped")), qPrintable(journal));
        QCOMPARE(s.answers(), 1);
        QCOMPARE(s.recorder.messages.last().second, answer);
        QCOMPARE(s.server.acceptedConnections(), 1);
        QVERIFY(s.client.connected());
        // The relay did cut it: a header of its own for every fragment.
        if (fragmentBytes > 0)
            QVERIFY(s.relay.bytesToClients() - s.relay.bytesFromTarget() >= (kAnswerBytes / fragmentBytes - 2) * 4);
    }
};

QTEST_GUILESS_MAIN(tst_FragmentedLine)
#include "tst_fragmentedline.moc"
