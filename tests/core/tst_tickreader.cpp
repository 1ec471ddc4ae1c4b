/*
 * Checks that TickReader, which reads a tick frame without building a QJsonDocument, agrees field
 * for field with tickFromJson over Qt's parser. It must also return NotRead for every frame whose
 * reading it leaves to the Qt path. Each data-driven row is read both ways: a taken frame must
 * match qtTick, and a refused one must leave the output TickData as it was. FramesToBuffer then
 * sends frames through TradeClient::handleTextFrame into a PriceDataBuffer and reads its flushes
 * back by symbol. That shows frames the fast reader declines still arrive through Qt, while a tick
 * lacking a bid or ask arrives by neither path.
 */
#include "jsonread.h"
#include "marketdata.h"
#include "pricedatabuffer.h"
#include "tickreader.h"
#include "tradeclient.h"

#include <QJsonDocument>
#include <QtTest>

// Registers the enum with the meta-type system so that QTest::addColumn and QFETCH can carry it in
// a QVariant.
Q_DECLARE_METATYPE(TickReader::Result)

namespace {

// One server tick holding every field the reader takes; the first test reads it with the QString
// overload, and the buffer tests send it as the frame that must arrive.
const QByteArray kTick = R"({"res_code":2,"symbol":"EURUSD","timestamp":1797096973,"server_time":1797096974,)"
                         R"("bid":1.07651,"ask":1.07659,"volume":1500,"tm_ms":1797096973250,"digits":5,)"
                         R"("min_vol":100,"max_vol":1000000,"step_vol":100,"bid_high":1.08,"bid_low":1.07,)"
                         R"("ask_high":1.08008,"ask_low":1.07008})";

// The tick as the Qt path reads it: the reference for every frame the reader takes.
TickData qtTick(const QByteArray &frame)
{
    return tickFromJson(QJsonDocument::fromJson(frame).object());
}

// One QCOMPARE per field, so a failure names the field that differs; a failing QCOMPARE returns
// from this helper only, and the calling test still records the failure.
void compareTicks(const TickData &actual, const TickData &expected)
{
    QCOMPARE(actual.symbol, expected.symbol);
    QCOMPARE(actual.timestamp, expected.timestamp);
    QCOMPARE(actual.server_time, expected.server_time);
    QCOMPARE(actual.tm_ms, expected.tm_ms);
    QCOMPARE(actual.digits, expected.digits);
    QCOMPARE(actual.bid, expected.bid);
    QCOMPARE(actual.ask, expected.ask);
    QCOMPARE(actual.volume, expected.volume);
    QCOMPARE(actual.min_vol, expected.min_vol);
    QCOMPARE(actual.max_vol, expected.max_vol);
    QCOMPARE(actual.step_vol, expected.step_vol);
    QCOMPARE(actual.bid_high, expected.bid_high);
    QCOMPARE(actual.bid_low, expected.bid_low);
    QCOMPARE(actual.ask_high, expected.ask_high);
    QCOMPARE(actual.ask_low, expected.ask_low);
}

// The client thread's path without a connection: frames handed to the
// client reach a tick buffer that flushes every 10 ms.
struct FramesToBuffer
{
    FramesToBuffer()
    {
        // A 10 ms flush interval keeps each QSignalSpy::wait in the tests short.
        buffer.setInterval(10);
        buffer.beginTimer();
        client.setBuffer(&buffer);
    }

    // The ticks of every flush so far, by symbol.
    QHash<QString, TickData> ticks() const
    {
        QHash<QString, TickData> bySymbol;
        // Each recorded emission holds the flushed QList<TickData> as its first argument; a later
        // flush of a symbol overwrites the earlier entry, so the hash holds the newest tick per
        // symbol.
        for (const QList<QVariant> &arguments : flushed) {
            for (const TickData &t : arguments.at(0).value<QList<TickData>>())
                bySymbol.insert(t.symbol, t);
        }
        return bySymbol;
    }

    PriceDataBuffer buffer;
    // Declared after buffer so the spy is built on a constructed buffer; members are destroyed in
    // reverse order, so the client goes first, then the spy, then the buffer.
    QSignalSpy flushed{ &buffer, &PriceDataBuffer::tickUpdated };
    TradeClient client;
};

} // namespace

// Ticks are read without Qt's document, by the same rules; what the fast
// reader cannot vouch for is left to the Qt path, so that nothing is lost.
class tst_TickReader : public QObject
{
    Q_OBJECT

private slots:
    void aServerTickReadsAsQtReadsIt()
    {
        TickReader reader;
        TickData tick;
        // The QString overload; the data-driven tests use the pointer-and-size one.
        QCOMPARE(reader.read(QString::fromUtf8(kTick), tick), TickReader::Result::Tick);
        compareTicks(tick, qtTick(kTick));
        // The raw volume 1500 and min_vol 100 come out as 0.15 and 0.01, a scale of 1/10000 that
        // both paths must apply alike.
        QCOMPARE(tick.volume, 0.15);
        QCOMPARE(tick.min_vol, 0.01);
        QCOMPARE(tick.server_time, qint64(1797096974));
    }

    void readingRules_data()
    {
        QTest::addColumn<QByteArray>("frame");
        // Each row must be taken as a Tick and then match the Qt path field for field, so the row
        // names describe what both readers do, not what the fast reader does alone.
        QTest::newRow("missing keys read 0") << QByteArray(R"({"res_code":2,"bid":1.1,"ask":1.2})");
        QTest::newRow("times as strings of digits")
            << QByteArray(R"({"res_code":2,"symbol":"X","bid":1,"ask":2,"timestamp":"1234","tm_ms":"12ab"})");
        QTest::newRow("true as a time, null as a volume")
            << QByteArray(R"({"res_code":2,"symbol":"X","bid":1,"ask":2,"timestamp":true,"volume":null})");
        QTest::newRow("fractions round, volumes must be whole")
            << QByteArray(R"({"res_code":2,"symbol":"X","bid":1,"ask":2,"timestamp":1234.6,"volume":1500.5})");
        // 9223372036854775808 is one past the largest qint64, 2147483648 one past the largest
        // 32-bit int, and 4294967296 one past the largest unsigned 32-bit value.
        QTest::newRow("beyond 64 and 32 bits read 0")
            << QByteArray(R"({"res_code":2,"symbol":"X","bid":1,"ask":2,"tm_ms":9223372036854775808,)"
                          R"("server_time":-1e30,"digits":2147483648,"max_vol":4294967296})");
        QTest::newRow("lowest 64-bit value survives")
            << QByteArray(R"({"res_code":2,"symbol":"X","bid":1,"ask":2,"tm_ms":-9223372036854775808})");
        QTest::newRow("huge prices pass as they are")
            << QByteArray(R"({"res_code":2,"symbol":"X","bid":1e308,"ask":-1.7976931348623157e308})");
        QTest::newRow("mistyped symbol reads empty") << QByteArray(R"({"res_code":2,"symbol":42,"bid":1,"ask":2})");
        QTest::newRow("escaped keys and symbol")
            << QByteArray(R"({"res_\u0063ode":2,"symbol":"EUR\/USD \u00e9\ud83d\ude00","bi\u0064":1.1,"ask":1.2})");
        QTest::newRow("negative zero is zero") << QByteArray(R"({"res_code":2,"symbol":"X","bid":-0.0,"ask":-0})");
        QTest::newRow("unread keys of any scalar type")
            << QByteArray(R"({"res_code":2,"symbol":"X","bid":1,"ask":2,"spread":8,"note":"x","on":false,"no":null})");
        QTest::newRow("a repeated unread key") << QByteArray(R"({"res_code":2,"symbol":"X","bid":1,"ask":2,"n":1,"n":2})");
        // A whole number written with a fraction still counts as the tick code, unlike the text
        // "2" among the refused frames, which leaves the frame to Qt.
        QTest::newRow("res_code 2.0 is 2") << QByteArray(R"({"res_code":2.0,"symbol":"X","bid":1,"ask":2})");
    }
    void readingRules()
    {
        QFETCH(QByteArray, frame);
        TickReader reader;
        TickData tick;
        QCOMPARE(reader.read(frame.constData(), size_t(frame.size()), tick), TickReader::Result::Tick);
        compareTicks(tick, qtTick(frame));
    }

    void framesTheReaderDoesNotTake_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<TickReader::Result>("result");
        // Dropped is the reader refusing a tick without usable prices, and such a frame reaches no
        // buffer; NotRead leaves the frame to the Qt path, which decides on its own.
        QTest::newRow("no bid") << QByteArray(R"({"res_code":2,"symbol":"X","ask":2})") << TickReader::Result::Dropped;
        QTest::newRow("no ask") << QByteArray(R"({"res_code":2,"symbol":"X","bid":1})") << TickReader::Result::Dropped;
        QTest::newRow("ask as text")
            << QByteArray(R"({"res_code":2,"symbol":"X","bid":1,"ask":"2"})") << TickReader::Result::Dropped;
        QTest::newRow("another message") << QByteArray(R"({"res_code":7,"status":10009})") << TickReader::Result::NotRead;
        // A res_code given as text is no tick code to the reader, so the frame is left to Qt
        // rather than refused.
        QTest::newRow("res_code as text")
            << QByteArray(R"({"res_code":"2","symbol":"X","bid":1,"ask":2})") << TickReader::Result::NotRead;
        QTest::newRow("not an object") << QByteArray(R"([{"res_code":2}])") << TickReader::Result::NotRead;
        QTest::newRow("not JSON") << QByteArray("this is not JSON {") << TickReader::Result::NotRead;
        QTest::newRow("text after the object")
            << QByteArray(R"({"res_code":2,"symbol":"X","bid":1,"ask":2} x)") << TickReader::Result::NotRead;
        QTest::newRow("invalid UTF-8")
            << QByteArray("{\"res_code\":2,\"symbol\":\"EUR\xffUSD\",\"bid\":1,\"ask\":2}") << TickReader::Result::NotRead;
        // Unread contents would go unchecked; Qt judges the whole frame.
        QTest::newRow("nested value")
            << QByteArray(R"({"res_code":2,"symbol":"X","bid":1,"ask":2,"extra":[1,tru]})") << TickReader::Result::NotRead;
        // Which of two values Qt keeps depends on the object's size.
        QTest::newRow("a read key twice")
            << QByteArray(R"({"res_code":2,"symbol":"X","bid":1,"ask":2,"bid":3})") << TickReader::Result::NotRead;
        QTest::newRow("a key holding a NUL")
            << QByteArray(R"({"res_code":2,"symbol":"X","bid":1,"ask":2,"n\u0000":1})") << TickReader::Result::NotRead;
        QTest::newRow("underflow Qt refuses")
            << QByteArray(R"({"res_code":2,"symbol":"X","bid":1e-400,"ask":2})") << TickReader::Result::NotRead;
        QTest::newRow("more digits than a price has")
            << QByteArray(R"({"res_code":2,"symbol":"X","bid":1,"ask":-0.11111111111111111111111})")
            << TickReader::Result::NotRead;
        QTest::newRow("number syntax only Qt takes")
            << QByteArray(R"({"res_code":2,"symbol":"X","bid":1.,"ask":.5})") << TickReader::Result::NotRead;
        // The padding alone is kMaxTickFrameBytes bytes, so the whole frame is longer than that
        // bound whatever the rest adds.
        QTest::newRow("larger than any tick")
            << QByteArray(R"({"res_code":2,"symbol":"X","bid":1,"ask":2,"pad":")")
                   + QByteArray(int(TickReader::kMaxTickFrameBytes), 'x') + QByteArray(R"("})")
            << TickReader::Result::NotRead;
    }
    void framesTheReaderDoesNotTake()
    {
        QFETCH(QByteArray, frame);
        QFETCH(TickReader::Result, result);
        TickReader reader;
        TickData tick;
        // A sentinel symbol shows that either refusal left the output alone, at least as far as
        // the symbol.
        tick.symbol = QStringLiteral("untouched");
        QCOMPARE(reader.read(frame.constData(), size_t(frame.size()), tick), result);
        QCOMPARE(tick.symbol, QStringLiteral("untouched"));
    }

    // The client hands every frame the reader leaves alone to Qt: a tick
    // that only Qt reads still reaches the window, one without prices does not.
    void ticksOnlyQtReadsStillReachTheBuffer()
    {
        FramesToBuffer path;
        TradeClient &client = path.client;
        // A writes its bid as "1." and holds a nested array, so only Qt reads it, as bid 1.0.
        client.handleTextFrame(QStringLiteral(R"({"res_code":2,"symbol":"A","bid":1.,"ask":2,"x":[1]})"));
        // B repeats its bid, which the fast reader refuses; the check below expects Qt to keep the
        // later 1.25.
        client.handleTextFrame(QStringLiteral(R"({"res_code":2,"symbol":"B","bid":1.5,"ask":2,"bid":1.25})"));
        // C has no bid: refused, and absent from the flushes.
        client.handleTextFrame(QStringLiteral(R"({"res_code":2,"symbol":"C","ask":2})"));
        client.handleTextFrame(QChar(0xfeff) + QString::fromUtf8(kTick)); // a byte-order mark first
        // The é here is a JSON escape inside the text, and the symbol must arrive decoded.
        client.handleTextFrame(QStringLiteral(R"({"res_code":2,"symbol":"D\u00e9","bid":3,"ask":4})"));

        // Waits for one flush; all five frames were handed over before it, so the hash read next
        // is expected to hold every one that passed.
        QVERIFY(path.flushed.wait());
        const QHash<QString, TickData> ticks = path.ticks();
        QCOMPARE(ticks.value(QStringLiteral("A")).bid, 1.0);
        QCOMPARE(ticks.value(QStringLiteral("B")).bid, 1.25);
        QVERIFY(!ticks.contains(QStringLiteral("C")));
        QCOMPARE(ticks.value(QStringLiteral("D\u00e9")).ask, 4.0);
        compareTicks(ticks.value(QStringLiteral("EURUSD")), qtTick(kTick));
        // Four symbols: A, B, D and EURUSD, with C left out.
        QCOMPARE(ticks.size(), 4);
    }

    // Whichever reader takes it, a quote that lacks a price never reaches
    // the window, where it would show and price positions at 0. A nested
    // value makes the fast reader leave a frame to the Qt path.
    void aTickWithoutBothPricesNeverReachesTheWindow_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<TickReader::Result>("fastReader");
        // The second column is what the fast reader alone returns; the nested "x":[1] in the Qt
        // rows makes it return NotRead, so those frames test the Qt path's own refusal.
        const TickReader::Result fast = TickReader::Result::Dropped;
        const TickReader::Result qt = TickReader::Result::NotRead;
        QTest::newRow("fast reader: no bid") << R"({"res_code":2,"symbol":"X","ask":2})" << fast;
        QTest::newRow("fast reader: no ask") << R"({"res_code":2,"symbol":"X","bid":1})" << fast;
        QTest::newRow("fast reader: no prices") << R"({"res_code":2,"symbol":"X"})" << fast;
        QTest::newRow("fast reader: bid null") << R"({"res_code":2,"symbol":"X","bid":null,"ask":2})" << fast;
        QTest::newRow("Qt path: no bid") << R"({"res_code":2,"symbol":"X","ask":2,"x":[1]})" << qt;
        QTest::newRow("Qt path: no ask") << R"({"res_code":2,"symbol":"X","bid":1,"x":[1]})" << qt;
        QTest::newRow("Qt path: no prices") << R"({"res_code":2,"symbol":"X","x":[1]})" << qt;
        QTest::newRow("Qt path: ask as text") << R"({"res_code":2,"symbol":"X","bid":1,"ask":"2","x":[1]})" << qt;
        QTest::newRow("Qt path: bid null") << R"({"res_code":2,"symbol":"X","bid":null,"ask":2,"x":[1]})" << qt;
    }
    void aTickWithoutBothPricesNeverReachesTheWindow()
    {
        QFETCH(QString, frame);
        QFETCH(TickReader::Result, fastReader);
        TickReader reader;
        TickData unused;
        // Confirms which path the frame takes before it is sent through the client.
        QCOMPARE(reader.read(frame, unused), fastReader);

        FramesToBuffer path;
        path.client.handleTextFrame(frame);
        // Both frames are taken before the next flush, which then holds only this one.
        path.client.handleTextFrame(QString::fromUtf8(kTick));
        QVERIFY(path.flushed.wait());
        // Only EURUSD came through, so the frame without both prices was refused by whichever path
        // took it.
        QCOMPARE(path.ticks().keys(), QList<QString>{ QStringLiteral("EURUSD") });
    }
};

// QTEST_GUILESS_MAIN provides a QCoreApplication, whose event loop the buffer's timer and
// QSignalSpy::wait need.
QTEST_GUILESS_MAIN(tst_TickReader)
#include "tst_tickreader.moc"
