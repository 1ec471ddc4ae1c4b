#include "messagemailbox.h"

#include <QtTest>

namespace {

using Kind = MessageMailbox::Kind;

// A mail told apart by its name; its size is what the bounds count, not
// what it holds.
MessageMailbox::Mail mail(Kind kind, const QString &name, bool answer, qint64 bytes = 100)
{
    MessageMailbox::Mail m;
    m.kind = kind;
    m.message = QJsonObject{ { "name", name } };
    m.answer = answer;
    m.bytes = bytes;
    m.run = 1;
    return m;
}

QStringList names(const QList<MessageMailbox::Mail> &mails)
{
    QStringList found;
    for (const MessageMailbox::Mail &m : mails)
        found.append(m.message.value("name").toString());
    return found;
}

// Posts mail named "<prefix>1" and on, and tells what was dropped.
QStringList postMany(MessageMailbox &box, Kind kind, const QString &prefix, int count, bool answer,
                     qint64 bytes = 100)
{
    QStringList dropped;
    for (int i = 1; i <= count; ++i)
        dropped += names(box.post(mail(kind, prefix + QString::number(i), answer, bytes)).dropped);
    return dropped;
}

} // namespace

// What waits for the window while it is busy: the bounds keep answers to
// the requests made and give way only to the same sort.
class tst_MessageMailbox : public QObject
{
    Q_OBJECT

private slots:
    void theCountBoundOfAKindGivesWayOnlyToTheSameSort_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("answers");
        QTest::addColumn<int>("unasked");
        QTest::addColumn<bool>("lastIsAnswer");
        QTest::addColumn<QStringList>("dropped");
        const int responses = MessageMailbox::kMaxWaitingTradeResponses;
        const int charts = MessageMailbox::kMaxWaitingChartHistories;
        for (const auto &kind : { qMakePair(int(Kind::TradeResponse), responses),
                                  qMakePair(int(Kind::ChartHistory), charts) }) {
            const char *name = kind.first == int(Kind::TradeResponse) ? "responses" : "charts";
            const int limit = kind.second;
            QTest::addRow("%s: as many answers as may wait", name)
                << kind.first << limit - 1 << 0 << true << QStringList();
            QTest::addRow("%s: one answer more pushes out the oldest answer", name)
                << kind.first << limit << 0 << true << QStringList{ "answer1" };
            // The bound is reached by answers alone: the reply nobody asked
            // for finds no room and goes itself, never the oldest answer.
            QTest::addRow("%s: an unasked reply at the bound of answers is dropped itself", name)
                << kind.first << limit << 0 << false << QStringList{ "last" };
            QTest::addRow("%s: an unasked reply below the bound waits", name)
                << kind.first << limit - 1 << 0 << false << QStringList();
            QTest::addRow("%s: an answer at the bound pushes out the unasked first", name)
                << kind.first << limit - 2 << 2 << true << QStringList{ "unasked1" };
            QTest::addRow("%s: unasked replies at the bound give way to each other", name)
                << kind.first << 0 << limit << false << QStringList{ "unasked1" };
        }
    }

    void theCountBoundOfAKindGivesWayOnlyToTheSameSort()
    {
        QFETCH(int, kind);
        QFETCH(int, answers);
        QFETCH(int, unasked);
        QFETCH(bool, lastIsAnswer);
        QFETCH(QStringList, dropped);
        MessageMailbox box;
        QStringList found = postMany(box, Kind(kind), QStringLiteral("answer"), answers, true);
        found += postMany(box, Kind(kind), QStringLiteral("unasked"), unasked, false);
        QCOMPARE(found, QStringList());
        found = names(box.post(mail(Kind(kind), QStringLiteral("last"), lastIsAnswer)).dropped);
        QCOMPARE(found, dropped);

        // Everything else waits, in the order posted.
        const QStringList waiting = names(box.take(1));
        QCOMPARE(waiting.size(), answers + unasked + 1 - dropped.size());
        for (const QString &name : qAsConst(dropped))
            QVERIFY(!waiting.contains(name));
        if (!dropped.contains(QStringLiteral("last")))
            QCOMPARE(waiting.last(), QStringLiteral("last"));
    }

    // The window shows the newest trade history alone: a newer one takes the
    // waiting one's place, whatever size other replies fill.
    void theNewestTradeHistoryAlwaysWaits()
    {
        MessageMailbox box;
        const qint64 half = MessageMailbox::kMaxWaitingBytes / 2;
        QCOMPARE(names(box.post(mail(Kind::ChartHistory, QStringLiteral("chart1"), true, half)).dropped), QStringList());
        QCOMPARE(names(box.post(mail(Kind::ChartHistory, QStringLiteral("chart2"), true, half)).dropped), QStringList());
        QCOMPARE(names(box.post(mail(Kind::TradeHistory, QStringLiteral("history1"), true, half)).dropped),
                 QStringList());
        QCOMPARE(names(box.post(mail(Kind::TradeHistory, QStringLiteral("history2"), true, half)).dropped),
                 QStringList());
        QCOMPARE(names(box.take(1)), (QStringList{ "chart1", "chart2", "history2" }));
    }
};

QTEST_GUILESS_MAIN(tst_MessageMailbox)
#include "tst_messagemailbox.moc"
