/*
 * Checks the JsonRead helpers and the tickFromJson and symbolInfoFromJson readers against small
 * JSON texts parsed with QJsonDocument. Each data-driven test pairs a raw text with the value the
 * reader must give, covering wrong types, fractions, strings and numbers out of range. Their
 * expected values show that such input reads as 0, the empty text or false. Later tests cover
 * ticks converting wire volumes into lots, SymbolInfo keeping volumes in wire units and its own
 * defaults, and equality leaving visibility out.
 */
#include "jsonread.h"
#include "marketdata.h"

#include <QJsonDocument>
#include <QtTest>

// How server values are read: a damaged or hostile message never fails, it
// reads as 0, the empty text or false.
class tst_MarketData : public QObject
{
    Q_OBJECT

private:
    // Invalid JSON gives an empty object, so a mistyped test text would read as missing fields
    // rather than fail here.
    static QJsonObject object(const char *json)
    {
        return QJsonDocument::fromJson(QByteArray(json)).object();
    }

private slots:
    // Fractions round half away from zero: 1234.6 gives 1235 and -2.5 gives -3. Digit strings are
    // parsed, other strings give 0, and true gives 1. A double holds 2^32 exactly, so 4294967296
    // survives, but 2^63 lies just outside qint64 and reads 0.
    void int64Rule_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("whole number") << QByteArray(R"({"v": 1234})") << qint64(1234);
        QTest::newRow("fraction rounds up") << QByteArray(R"({"v": 1234.6})") << qint64(1235);
        QTest::newRow("negative fraction rounds away") << QByteArray(R"({"v": -2.5})") << qint64(-3);
        QTest::newRow("string of digits") << QByteArray(R"({"v": "1234"})") << qint64(1234);
        QTest::newRow("string of words") << QByteArray(R"({"v": "12ab"})") << qint64(0);
        QTest::newRow("true") << QByteArray(R"({"v": true})") << qint64(1);
        QTest::newRow("null") << QByteArray(R"({"v": null})") << qint64(0);
        QTest::newRow("missing") << QByteArray(R"({})") << qint64(0);
        QTest::newRow("above 2^31 survives") << QByteArray(R"({"v": 4294967296})") << qint64(4294967296LL);
        QTest::newRow("beyond 64 bits reads 0") << QByteArray(R"({"v": 1e30})") << qint64(0);
        QTest::newRow("exactly 2^63 reads 0") << QByteArray(R"({"v": 9223372036854775808})") << qint64(0);
    }
    void int64Rule()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, expected);
        QCOMPARE(JsonRead::int64(object(json), QLatin1String("v")), expected);
    }

    // Stricter than int64: only a whole JSON number inside int's range counts, so a fraction, a
    // digit string, true or 2^31 all give 0.
    void int32Rule_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("expected");
        QTest::newRow("whole number") << QByteArray(R"({"v": 1500})") << 1500;
        QTest::newRow("fraction") << QByteArray(R"({"v": 1500.5})") << 0;
        QTest::newRow("string") << QByteArray(R"({"v": "1500"})") << 0;
        QTest::newRow("above range") << QByteArray(R"({"v": 2147483648})") << 0;
        // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int before the
        // minus is applied.
        QTest::newRow("lowest in range") << QByteArray(R"({"v": -2147483648})") << int(-2147483647 - 1);
        QTest::newRow("true") << QByteArray(R"({"v": true})") << 0;
    }
    void int32Rule()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, expected);
        QCOMPARE(JsonRead::int32(object(json), QLatin1String("v")), expected);
    }

    // real accepts only JSON numbers and string only JSON strings, so "1.5" reads 0 and 7 reads
    // empty. boolean accepts only JSON booleans, so the number 1 reads false.
    void otherRules()
    {
        const QJsonObject o = object(R"({"d": "1.5", "n": 1.5, "s": 7, "t": "x", "b1": 1, "b2": true})");
        QCOMPARE(JsonRead::real(o, QLatin1String("d")), 0.0);
        QCOMPARE(JsonRead::real(o, QLatin1String("n")), 1.5);
        QCOMPARE(JsonRead::string(o, QLatin1String("s")), QString());
        QCOMPARE(JsonRead::string(o, QLatin1String("t")), QStringLiteral("x"));
        QVERIFY(!JsonRead::boolean(o, QLatin1String("b1")));
        QVERIFY(JsonRead::boolean(o, QLatin1String("b2")));
    }

    // The result tests false both when the key is missing and when it holds an object, but holds
    // an empty array for [], so callers can tell the two apart.
    void arrayTellsMissingFromEmpty()
    {
        QVERIFY(!JsonRead::array(object(R"({})"), QLatin1String("array")));
        QVERIFY(!JsonRead::array(object(R"({"array": {}})"), QLatin1String("array")));
        const auto empty = JsonRead::array(object(R"({"array": []})"), QLatin1String("array"));
        QVERIFY(empty && empty->isEmpty());
    }

    // Tick volume follows the int32 cases and is then divided by 10000: 1500 gives 0.15 and 1
    // gives 0.0001. 3000000000 is above 2^31 and reads 0.
    void tickVolumesAreLots_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("volume");
        QTest::newRow("1500 is 0.15 lot") << QByteArray(R"({"volume": 1500})") << 0.15;
        QTest::newRow("1 is 0.0001 lot") << QByteArray(R"({"volume": 1})") << 0.0001;
        QTest::newRow("fraction reads 0") << QByteArray(R"({"volume": 1500.5})") << 0.0;
        QTest::newRow("string reads 0") << QByteArray(R"({"volume": "1500"})") << 0.0;
        QTest::newRow("beyond 32 bits reads 0") << QByteArray(R"({"volume": 3000000000})") << 0.0;
    }
    void tickVolumesAreLots()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, volume);
        QCOMPARE(tickFromJson(object(json)).volume, volume);
    }

    // The timestamp arrives as a digit string and still reads 1234, and the absent tm_ms reads 0.
    // Minimum, maximum and step volumes become lots the way volume does: 100 gives 0.01 and
    // 1000000 gives 100.
    void tickReadsEveryField()
    {
        const TickData t = tickFromJson(object(R"({"res_code": 2, "symbol": "EURUSD",
            "timestamp": "1234", "server_time": 1700000000, "bid": 1.1, "ask": 1.2,
            "volume": 100, "digits": 5, "min_vol": 100, "max_vol": 1000000, "step_vol": 100,
            "bid_high": 1.3, "bid_low": 1.0, "ask_high": 1.4, "ask_low": 1.05})"));
        QCOMPARE(t.symbol, QStringLiteral("EURUSD"));
        QCOMPARE(t.timestamp, qint64(1234));
        QCOMPARE(t.server_time, qint64(1700000000));
        QCOMPARE(t.tm_ms, qint64(0));
        QCOMPARE(t.bid, 1.1);
        QCOMPARE(t.ask, 1.2);
        QCOMPARE(t.digits, 5);
        QCOMPARE(t.min_vol, 0.01);
        QCOMPARE(t.max_vol, 100.0);
        QCOMPARE(t.step_vol, 0.01);
        QCOMPARE(t.bid_high, 1.3);
        QCOMPARE(t.ask_low, 1.05);
    }

    void symbolLimitsStayInTenThousandths()
    {
        const SymbolInfo s = symbolInfoFromJson(object(R"({"symbol": "XAUUSD", "desc": "Gold",
            "digits": 2, "min_vol": 100, "max_vol": 500000, "step_vol": 100, "c_size": 100,
            "path": "Metals"})"));
        // Unlike a tick, SymbolInfo keeps its volume limits in wire units, so 100 stays 100.
        QCOMPARE(s.min_vol, qint64(100));
        QCOMPARE(s.max_vol, qint64(500000));
        QCOMPARE(s.c_size, 100.0);
        QCOMPARE(s.path, QStringLiteral("Metals"));
        // The JSON has no visible key, yet the record reads as visible.
        QVERIFY(s.visible);

        // A record read from JSON takes the reading rule's 0, not the default.
        const SymbolInfo bare = symbolInfoFromJson(object(R"({"symbol": "X"})"));
        QCOMPARE(bare.c_size, 0.0);
        QCOMPARE(bare.min_vol, qint64(0));
        // A default-made record starts at 100, 100000 and 100 with a c_size of 100000, values
        // symbolInfoFromJson does not fall back to.
        const SymbolInfo made;
        QCOMPARE(made.min_vol, qint64(100));
        QCOMPARE(made.max_vol, qint64(100000));
        QCOMPARE(made.step_vol, qint64(100));
        QCOMPARE(made.c_size, 100000.0);
    }

    // == leaves visible out but compares c_size exactly, so a change of 1e-9 already makes the two
    // records differ.
    void symbolEqualityIgnoresVisibility()
    {
        SymbolInfo a;
        a.symbol = QStringLiteral("EURUSD");
        SymbolInfo b = a;
        b.visible = false;
        QVERIFY(a == b);
        b.c_size = a.c_size + 1e-9;
        QVERIFY(a != b);
    }
};

QTEST_GUILESS_MAIN(tst_MarketData)
#include "tst_marketdata.moc"
