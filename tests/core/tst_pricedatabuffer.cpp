/*
 * Checks that PriceDataBuffer coalesces ticks between timer flushes: ticks passed to addTick wait,
 * and each tickUpdated emission carries one tick per changed symbol, the newest. Ticks added
 * before beginTimer or after endTimer are expected to vanish. Flushes run only when the test
 * thread reenters its event loop, through QSignalSpy::wait or the QTRY macros, which lets a test
 * add many ticks before any flush can happen. The helpers build ticks with a fixed spread and
 * reduce a flushed list to a symbol-to-bid map for comparison.
 */
#include "pricedatabuffer.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

// Builds a tick whose ask sits 0.0002 above its bid; the tests compare bids only.
TickData tick(const QString &symbol, double bid)
{
    TickData t;
    t.symbol = symbol;
    t.bid = bid;
    t.ask = bid + 0.0002;
    return t;
}

// QMap::insert replaces, so a symbol listed twice keeps its later bid; duplicates therefore show
// only by comparing list sizes, as the flush test does.
QMap<QString, double> bidsOf(const QList<TickData> &ticks)
{
    QMap<QString, double> bids;
    for (const TickData &t : ticks)
        bids.insert(t.symbol, t.bid);
    return bids;
}

} // namespace

class tst_PriceDataBuffer : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs its expected symbols and bids by index, in no particular order.
    void oneFlushCarriesTheNewestTickOfEachChangedSymbol_data()
    {
        QTest::addColumn<QList<TickData>>("added");
        QTest::addColumn<QStringList>("symbols"); // expected, in any order
        QTest::addColumn<QList<double>>("bids");
        QTest::newRow("two ticks of one symbol: only the second")
            << QList<TickData>{tick("EURUSD", 1.1), tick("EURUSD", 1.2)}
            << QStringList{"EURUSD"} << QList<double>{1.2};
        QTest::newRow("three symbols: one list of three")
            << QList<TickData>{tick("EURUSD", 1.1), tick("GBPUSD", 1.3), tick("USDJPY", 150.0)}
            << QStringList{"EURUSD", "GBPUSD", "USDJPY"} << QList<double>{1.1, 1.3, 150.0};
        QTest::newRow("a tick without a symbol is dropped")
            << QList<TickData>{tick(QString(), 1.0), tick("EURUSD", 1.1)}
            << QStringList{"EURUSD"} << QList<double>{1.1};
        // The name is 65 X characters long; the row expects the buffer to drop it and still flush
        // EURUSD.
        QTest::newRow("a name longer than any symbol is dropped")
            << QList<TickData>{tick(QString(65, QLatin1Char('X')), 1.0), tick("EURUSD", 1.1)}
            << QStringList{"EURUSD"} << QList<double>{1.1};
    }

    // All of a row's ticks are added right after beginTimer, so exactly one emission must carry
    // them, and a later quiet period must bring none.
    void oneFlushCarriesTheNewestTickOfEachChangedSymbol()
    {
        QFETCH(QList<TickData>, added);
        QFETCH(QStringList, symbols);
        QFETCH(QList<double>, bids);
        PriceDataBuffer buffer;
        QSignalSpy spy(&buffer, &PriceDataBuffer::tickUpdated);
        buffer.beginTimer();
        // All added before the event loop runs again, so one flush takes them.
        for (const TickData &t : qAsConst(added))
            buffer.addTick(t);
        // With no argument, wait allows up to five seconds and returns at the first emission.
        QVERIFY(spy.wait());
        QCOMPARE(spy.count(), 1);
        const QMap<QString, double> got = bidsOf(spy.first().first().value<QList<TickData>>());
        // The raw list's size is checked, not the map's, so a symbol sent twice in one list fails
        // here even though bidsOf would merge it.
        QCOMPARE(spy.first().first().value<QList<TickData>>().size(), symbols.size());
        // Lookups go through the map, so the order within the flushed list does not matter.
        for (int i = 0; i < symbols.size(); ++i)
            QCOMPARE(got.value(symbols.at(i)), bids.at(i));

        // Nothing new since: no list at all.
        QVERIFY(!spy.wait(4 * buffer.interval()));
        QCOMPARE(spy.count(), 1);
    }

    void ticksAreDroppedWhileTheTimerIsStopped()
    {
        PriceDataBuffer buffer;
        // The default interval is 50 ms.
        QCOMPARE(buffer.interval(), 50);
        QSignalSpy spy(&buffer, &PriceDataBuffer::tickUpdated);
        buffer.addTick(tick("EURUSD", 1.0)); // before any connection
        buffer.setInterval(20);              // only remembered while stopped
        QCOMPARE(buffer.interval(), 20);
        // 200 ms is far longer than either interval; the tick added before beginTimer must never
        // surface.
        QVERIFY(!spy.wait(200));

        buffer.beginTimer();
        buffer.addTick(tick("GBPUSD", 1.3));
        QVERIFY(spy.wait());
        // takeFirst empties the spy, so the next takeFirst reads the next flush.
        QCOMPARE(bidsOf(spy.takeFirst().first().value<QList<TickData>>()).keys(), QStringList{"GBPUSD"});

        // USDJPY falls between endTimer and beginTimer; comparing the whole map shows it is absent
        // and GBPUSD carries 1.4.
        buffer.endTimer();
        buffer.addTick(tick("USDJPY", 150.0)); // after the connection ended
        buffer.beginTimer();
        buffer.addTick(tick("GBPUSD", 1.4));
        QVERIFY(spy.wait());
        QCOMPARE(bidsOf(spy.takeFirst().first().value<QList<TickData>>()),
                 (QMap<QString, double>{{"GBPUSD", 1.4}}));
    }

    // Adds 100 more distinct symbols than kMaxWaitingSymbols, all before any flush can run.
    void whatWaitsForAFlushIsBoundedAndGoneAfterIt()
    {
        // The window thread is busy while a server invents symbols.
        PriceDataBuffer buffer;
        QSignalSpy spy(&buffer, &PriceDataBuffer::tickUpdated);
        buffer.beginTimer();
        const int bound = PriceDataBuffer::kMaxWaitingSymbols;
        for (int i = 0; i < bound + 100; ++i)
            buffer.addTick(tick(QStringLiteral("SYM%1").arg(i), 1.0));
        // The surplus symbols are refused instead of evicting earlier ones.
        QCOMPARE(buffer.waitingTicks(), bound);
        // A symbol already waiting still gets its newer tick.
        buffer.addTick(tick(QStringLiteral("SYM0"), 2.0));
        QVERIFY(spy.wait());
        const QMap<QString, double> flushed = bidsOf(spy.first().first().value<QList<TickData>>());
        QCOMPARE(flushed.size(), bound);
        QCOMPARE(flushed.value(QStringLiteral("SYM0")), 2.0);
        // SYM<bound> is the first name past the cap, so its absence shows that the earliest
        // symbols stay and the later ones are dropped.
        QVERIFY(!flushed.contains(QStringLiteral("SYM%1").arg(bound)));
        // Nothing of it is kept once it has gone to the window.
        QCOMPARE(buffer.waitingTicks(), 0);
    }

    // A producer thread adds 400 rounds of 50 symbols, using the round number as the bid, while
    // the slot on the test thread checks each list for a repeated symbol and a falling bid.
    void ticksFromAnotherThreadArriveNewestLast()
    {
        constexpr int kSymbols = 50;
        constexpr int kRounds = 400;
        PriceDataBuffer buffer;
        // A 5 ms interval lets many flushes fall during production, which the final check needs.
        buffer.setInterval(5);
        QMap<QString, double> lastSeen;
        int lists = 0;
        connect(&buffer, &PriceDataBuffer::tickUpdated, this, [&](const QList<TickData> &ticks) {
            ++lists;
            QSet<QString> inList;
            for (const TickData &t : ticks) {
                QVERIFY2(!inList.contains(t.symbol), qPrintable(t.symbol + QLatin1String(" twice in one list")));
                inList.insert(t.symbol);
                // Never an older tick after a newer one.
                QVERIFY2(t.bid > lastSeen.value(t.symbol, -1.0),
                         qPrintable(QStringLiteral("%1: %2 after %3").arg(t.symbol).arg(t.bid)
                                        .arg(lastSeen.value(t.symbol, -1.0))));
                lastSeen.insert(t.symbol, t.bid);
            }
        });
        buffer.beginTimer();
        // The producer calls addTick from its own thread while flushes run on the test thread.
        QScopedPointer<QThread> producer(QThread::create([&] {
            for (int round = 0; round < kRounds; ++round) {
                for (int s = 0; s < kSymbols; ++s)
                    buffer.addTick(tick(QStringLiteral("SYM%1").arg(s), round));
                if (round % 50 == 0)
                    QThread::msleep(2); // let flushes fall between rounds
            }
        }));
        producer->start();
        // QTRY_VERIFY keeps the event loop turning, so flushes are delivered while the producer
        // runs.
        QTRY_VERIFY(producer->isFinished());
        QTRY_COMPARE(lastSeen.size(), kSymbols);
        for (int s = 0; s < kSymbols; ++s)
            QTRY_COMPARE(lastSeen.value(QStringLiteral("SYM%1").arg(s)), double(kRounds - 1));
        // More than one list shows that flushes interleaved with production and did not come as a
        // single final list.
        QVERIFY2(lists > 1, qPrintable(QStringLiteral("%1 lists").arg(lists)));
    }
};

// The buffer's timer needs a QCoreApplication event loop, which this macro supplies without a GUI.
QTEST_GUILESS_MAIN(tst_PriceDataBuffer)
#include "tst_pricedatabuffer.moc"
