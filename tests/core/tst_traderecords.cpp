/*
 * Checks how positionFromJson and orderFromJson turn the server's JSON objects into Position and
 * PendingOrder records, and that PositionDataStore's static readers give the same results. Each
 * test builds a small JSON object through the object helper, runs it through a reader and compares
 * single fields. The data rows fix how each JSON kind is read for each field: volumes are whole
 * counts scaled to lots; tickets, logins and times are 64-bit values with rounding and digit
 * strings; sides come only from exact lowercase texts. Further tests fix which fields Position
 * equality ignores and that the records are registered as metatypes and can be carried in a
 * QVariant.
 */
#include "positiondatastore.h"
#include "traderecords.h"

#include <QJsonDocument>
#include <QtTest>

// Lets TradeSide sit in a QTest data column and be read back by QFETCH, since both need a declared
// metatype.
Q_DECLARE_METATYPE(TradeSide)

// How the server's position and pending-order objects become records: a
// damaged value never fails, it reads as 0, the empty text or false.
class tst_TradeRecords : public QObject
{
    Q_OBJECT

private:
    // Invalid JSON or a top-level array makes fromJson give a document whose object() is empty, so
    // a mistyped literal here silently tests the empty-object path instead of failing.
    static QJsonObject object(const QByteArray &json)
    {
        return QJsonDocument::fromJson(json).object();
    }

private slots:
    // Volumes come as whole counts where 10000 make one lot, so 1500 / 10000 = 0.15. Anything that
    // is not a whole number within the signed 32-bit range reads 0, including 2147483648.
    void volumesArriveInLots_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<double>("lots");
        QTest::newRow("1500 is 0.15 lot") << QByteArray("1500") << 0.15;
        QTest::newRow("1 is 0.0001 lot") << QByteArray("1") << 0.0001;
        QTest::newRow("fraction reads 0") << QByteArray("1500.5") << 0.0;
        QTest::newRow("string reads 0") << QByteArray(R"("1500")") << 0.0;
        QTest::newRow("above 2147483647 reads 0") << QByteArray("2147483648") << 0.0;
        QTest::newRow("true reads 0") << QByteArray("true") << 0.0;
        QTest::newRow("null reads 0") << QByteArray("null") << 0.0;
    }
    void volumesArriveInLots()
    {
        QFETCH(QByteArray, value);
        QFETCH(double, lots);
        // Raw text is spliced in so that strings, booleans and null reach the "volume" key as
        // their own JSON kind; both readers must apply the same rule.
        const QJsonObject o = object("{\"volume\": " + value + "}");
        QCOMPARE(positionFromJson(o).volume, lots);
        QCOMPARE(orderFromJson(o).volume, lots);
    }

    // Unlike volume, these fields accept fractions rounded to the nearest whole (1234.6 gives
    // 1235), strings made only of digits, and true as 1. A value beyond qint64 such as 1e30, and
    // text mixed with letters, read 0.
    void ticketsLoginsAndTimesAre64Bit_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("fraction rounds") << QByteArray("1234.6") << qint64(1235);
        QTest::newRow("string of digits") << QByteArray(R"("1234")") << qint64(1234);
        QTest::newRow("string of words") << QByteArray(R"("12ab")") << qint64(0);
        QTest::newRow("true") << QByteArray("true") << qint64(1);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("above 2^32 survives") << QByteArray("5000000000") << qint64(5000000000LL);
        QTest::newRow("beyond 64 bits reads 0") << QByteArray("1e30") << qint64(0);
    }
    void ticketsLoginsAndTimesAre64Bit()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, expected);
        // One value fills all four keys, so each row checks every 64-bit field at once;
        // PendingOrder has no time_c to compare.
        const QJsonObject o = object("{\"ticket\": " + value + ", \"login\": " + value + ", \"time\": "
                                     + value + ", \"time_c\": " + value + "}");
        const Position p = positionFromJson(o);
        QCOMPARE(p.ticket, expected);
        QCOMPARE(p.login, expected);
        QCOMPARE(p.time, expected);
        QCOMPARE(p.time_c, expected);
        const PendingOrder order = orderFromJson(o);
        QCOMPARE(order.ticket, expected);
        QCOMPARE(order.login, expected);
        QCOMPARE(order.time, expected);
    }

    // An empty object must give the same record as default construction, so defaults and
    // missing-key reads cannot drift apart.
    void missingKeysGiveZero()
    {
        const Position p = positionFromJson(QJsonObject());
        QCOMPARE(p.ticket, qint64(0));
        QCOMPARE(p.login, qint64(0));
        QCOMPARE(p.volume, 0.0);
        QCOMPARE(p.profit, 0.0);
        QVERIFY(p.symbol.isEmpty());
        QVERIFY(p.type.isEmpty());
        QVERIFY(p == Position());
        const PendingOrder order = orderFromJson(QJsonObject());
        QCOMPARE(order.ticket, qint64(0));
        QCOMPARE(order.type, 0);
        QCOMPARE(order.price, 0.0);
    }

    // price_o sets the open price whenever its key is present, whatever the key order; price is
    // used only when price_o is absent, and price_c never feeds the open price.
    void openPriceTakesPriceOWhenBothCome_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("openPrice");
        QTest::newRow("price alone") << QByteArray(R"({"price": 1.1})") << 1.1;
        QTest::newRow("price_o alone") << QByteArray(R"({"price_o": 1.2})") << 1.2;
        QTest::newRow("price first") << QByteArray(R"({"price": 1.1, "price_o": 1.2})") << 1.2;
        QTest::newRow("price_o first") << QByteArray(R"({"price_o": 1.2, "price": 1.1})") << 1.2;
        QTest::newRow("neither") << QByteArray(R"({"price_c": 1.3})") << 0.0;
        // Presence decides, not type: a string price_o still wins and reads 0 instead of falling
        // back to price's 1.1.
        QTest::newRow("price_o mistyped wins as 0") << QByteArray(R"({"price": 1.1, "price_o": "1.2"})") << 0.0;
    }
    void openPriceTakesPriceOWhenBothCome()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, openPrice);
        const Position p = positionFromJson(object(json));
        QCOMPARE(p.open_price, openPrice);
        // current_price is not taken from any key here, so it stays 0 in every row.
        QCOMPARE(p.current_price, 0.0);
    }

    // Only "buy" and "sell", matched exactly and case-sensitively, name a side. Other casing,
    // padding, pending-order names, longer words, numbers or a missing key give None.
    void onlyTheServersExactTextsNameASide_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<TradeSide>("side");
        QTest::newRow("buy") << QByteArray(R"({"type": "buy"})") << TradeSide::Buy;
        QTest::newRow("sell") << QByteArray(R"({"type": "sell"})") << TradeSide::Sell;
        QTest::newRow("Sell") << QByteArray(R"({"type": "Sell"})") << TradeSide::None;
        QTest::newRow("BUY") << QByteArray(R"({"type": "BUY"})") << TradeSide::None;
        QTest::newRow("a pending order's name") << QByteArray(R"({"type": "buy limit"})") << TradeSide::None;
        QTest::newRow("a longer word") << QByteArray(R"({"type": "sellout"})") << TradeSide::None;
        QTest::newRow("blank before") << QByteArray(R"({"type": " buy"})") << TradeSide::None;
        QTest::newRow("number 1") << QByteArray(R"({"type": 1})") << TradeSide::None;
        QTest::newRow("missing") << QByteArray(R"({})") << TradeSide::None;
    }
    void onlyTheServersExactTextsNameASide()
    {
        QFETCH(QByteArray, json);
        QFETCH(TradeSide, side);
        // Sides are compared as text so that a failing row prints a readable name.
        const auto name = [](TradeSide s) {
            return s == TradeSide::Buy ? "buy" : s == TradeSide::Sell ? "sell" : "neither";
        };
        const Position position = positionFromJson(object(json));
        QCOMPARE(name(position.side()), name(side));
        // Valued at the ask only as a sell.
        QCOMPARE(position.isSell(), side == TradeSide::Sell);
    }

    // The pending type is read only from a JSON whole number. A digit string, a fraction or a
    // boolean gives 0, unlike the looser ticket rules.
    void pendingOrderTypeIsAWholeNumber_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("type");
        QTest::newRow("2 buy limit") << QByteArray("2") << 2;
        QTest::newRow("7 sell stop limit") << QByteArray("7") << 7;
        QTest::newRow("string 2 reads 0") << QByteArray(R"("2")") << 0;
        QTest::newRow("fraction reads 0") << QByteArray("2.5") << 0;
        QTest::newRow("true reads 0") << QByteArray("true") << 0;
    }
    void pendingOrderTypeIsAWholeNumber()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, type);
        QCOMPARE(orderFromJson(object("{\"type\": " + value + "}")).type, type);
    }

    // Values above 2^32 in login and ticket exercise the 64-bit path. Volume 2500 becomes 0.25
    // lot, and current_price stays 0 even though price_c is given.
    void positionReadsEveryField()
    {
        const Position p = positionFromJson(object(R"({"login": 5000000001, "ticket": 7000000002,
            "symbol": "EURUSD", "type": "sell", "volume": 2500, "price_o": 1.1, "price_c": 1.2,
            "sl": 1.15, "tp": 1.05, "profit": -12.5, "csize": 100000, "time": 1700000000,
            "time_c": 1700000100, "r_profit": 0.9, "swap": -1.25, "fee": 0.5, "digits": 5})"));
        QCOMPARE(p.login, qint64(5000000001LL));
        QCOMPARE(p.ticket, qint64(7000000002LL));
        QCOMPARE(p.symbol, QStringLiteral("EURUSD"));
        QCOMPARE(p.type, QStringLiteral("sell"));
        QCOMPARE(p.volume, 0.25);
        QCOMPARE(p.open_price, 1.1);
        QCOMPARE(p.close_price, 1.2);
        QCOMPARE(p.sl, 1.15);
        QCOMPARE(p.tp, 1.05);
        QCOMPARE(p.profit, -12.5);
        QCOMPARE(p.csize, 100000.0);
        QCOMPARE(p.time, qint64(1700000000));
        QCOMPARE(p.time_c, qint64(1700000100));
        QCOMPARE(p.r_profit, 0.9);
        QCOMPARE(p.swap, -1.25);
        QCOMPARE(p.fee, 0.5);
        QCOMPARE(p.digits, 5);
        QCOMPARE(p.current_price, 0.0);
    }

    // Each field gets the wrong JSON kind: quoted numbers, null, a boolean, an array and a
    // fractional digits value all read as zero or the empty text.
    void positionMistypedValuesReadAsZero()
    {
        const Position p = positionFromJson(object(R"({"symbol": 7, "sl": "1.15", "tp": null,
            "profit": true, "csize": "100000", "digits": 5.5, "price_c": "1.2", "swap": [1]})"));
        QVERIFY(p.symbol.isEmpty());
        QCOMPARE(p.sl, 0.0);
        QCOMPARE(p.tp, 0.0);
        QCOMPARE(p.profit, 0.0);
        QCOMPARE(p.csize, 0.0);
        QCOMPARE(p.digits, 0);
        QCOMPARE(p.close_price, 0.0);
        QCOMPARE(p.swap, 0.0);
    }

    void pendingOrderReadsEveryField()
    {
        // A quoted "42" ticket parses like the other 64-bit fields, and volume 100 becomes 0.01
        // lot.
        const PendingOrder o = orderFromJson(object(R"({"login": 5000000001, "ticket": "42",
            "symbol": "XAUUSD", "type": 6, "volume": 100, "price": 1900.5, "s_price": 1899.5,
            "sl": 1890, "tp": 1950, "time": 1700000000, "digits": 2})"));
        QCOMPARE(o.login, qint64(5000000001LL));
        QCOMPARE(o.ticket, qint64(42));
        QCOMPARE(o.symbol, QStringLiteral("XAUUSD"));
        QCOMPARE(o.type, 6);
        QCOMPARE(o.volume, 0.01);
        QCOMPARE(o.price, 1900.5);
        QCOMPARE(o.s_price, 1899.5);
        QCOMPARE(o.sl, 1890.0);
        QCOMPARE(o.tp, 1950.0);
        QCOMPARE(o.time, qint64(1700000000));
        QCOMPARE(o.digits, 2);

        // A price given as text reads 0, and an absent s_price also reads 0.
        const PendingOrder bare = orderFromJson(object(R"({"ticket": 1, "price": "1900.5"})"));
        QCOMPARE(bare.price, 0.0);
        QCOMPARE(bare.s_price, 0.0);
    }

    // Equality ignores just profit and current_price. Any other field differing, down to a 1e-9
    // step in a double or a change of case in type or symbol, makes the records unequal.
    void equalityIgnoresOnlyTheLiveValuation_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("equal");
        QTest::newRow("profit") << QStringLiteral("profit") << true;
        QTest::newRow("current price") << QStringLiteral("current_price") << true;
        QTest::newRow("swap") << QStringLiteral("swap") << false;
        QTest::newRow("fee") << QStringLiteral("fee") << false;
        QTest::newRow("digits") << QStringLiteral("digits") << false;
        QTest::newRow("ticket") << QStringLiteral("ticket") << false;
        QTest::newRow("login") << QStringLiteral("login") << false;
        QTest::newRow("type case") << QStringLiteral("type") << false;
        QTest::newRow("volume") << QStringLiteral("volume") << false;
        QTest::newRow("open price") << QStringLiteral("open_price") << false;
        QTest::newRow("close price") << QStringLiteral("close_price") << false;
        QTest::newRow("sl") << QStringLiteral("sl") << false;
        QTest::newRow("tp") << QStringLiteral("tp") << false;
        QTest::newRow("contract size") << QStringLiteral("csize") << false;
        QTest::newRow("time") << QStringLiteral("time") << false;
        QTest::newRow("close time") << QStringLiteral("time_c") << false;
        QTest::newRow("profit rate") << QStringLiteral("r_profit") << false;
        QTest::newRow("symbol") << QStringLiteral("symbol") << false;
    }
    void equalityIgnoresOnlyTheLiveValuation()
    {
        QFETCH(QString, field);
        QFETCH(bool, equal);
        const Position a = positionFromJson(object(R"({"login": 1, "ticket": 2, "symbol": "EURUSD",
            "type": "buy", "volume": 1000, "price_o": 1.1, "price_c": 1.2, "sl": 1.0, "tp": 1.3,
            "profit": 5, "csize": 100000, "time": 10, "time_c": 20, "r_profit": 1, "swap": 0.5,
            "fee": 0.25, "digits": 5})"));
        // b starts as a copy, then only the field named by the row changes; the 1e-9 steps show
        // the comparison has no tolerance.
        Position b = a;
        if (field == QLatin1String("profit")) b.profit += 1e-9;
        else if (field == QLatin1String("current_price")) b.current_price = 1.15;
        else if (field == QLatin1String("swap")) b.swap += 1e-9;
        else if (field == QLatin1String("fee")) b.fee += 1e-9;
        else if (field == QLatin1String("digits")) b.digits = 4;
        else if (field == QLatin1String("ticket")) b.ticket += 1;
        else if (field == QLatin1String("login")) b.login += 1;
        else if (field == QLatin1String("type")) b.type = QStringLiteral("Buy");
        else if (field == QLatin1String("volume")) b.volume += 1e-9;
        else if (field == QLatin1String("open_price")) b.open_price += 1e-9;
        else if (field == QLatin1String("close_price")) b.close_price += 1e-9;
        else if (field == QLatin1String("sl")) b.sl += 1e-9;
        else if (field == QLatin1String("tp")) b.tp += 1e-9;
        else if (field == QLatin1String("csize")) b.csize += 1;
        else if (field == QLatin1String("time")) b.time += 1;
        else if (field == QLatin1String("time_c")) b.time_c += 1;
        else if (field == QLatin1String("r_profit")) b.r_profit += 1e-9;
        else if (field == QLatin1String("symbol")) b.symbol = QStringLiteral("eurusd");
        // Both operators are checked so that != stays the exact negation of ==.
        QCOMPARE(a == b, equal);
        QCOMPARE(a != b, !equal);
    }

    // The store's static readers must match the free functions; the quoted "77" ticket runs the
    // digit-string rule through both, and volume 1500 gives 0.15 lot.
    void storeReadsThroughTheSameRules()
    {
        const QJsonObject o = object(R"({"ticket": "77", "type": "sell", "volume": 1500, "price": 1.1})");
        QVERIFY(PositionDataStore::positionFromJson(o) == positionFromJson(o));
        QCOMPARE(PositionDataStore::positionFromJson(o).ticket, qint64(77));
        QCOMPARE(PositionDataStore::orderFromJson(o).ticket, qint64(77));
        QCOMPARE(PositionDataStore::orderFromJson(o).volume, 0.15);
    }

    void recordsTravelInQueuedSignals()
    {
        PositionDataStore store; // registers the records
        // Registration is checked by type name, which is how queued connections find an argument's
        // type.
        QVERIFY(QMetaType::type("Position") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("PendingOrder") != QMetaType::UnknownType);
        Position p;
        p.ticket = 5000000000LL;
        p.symbol = QStringLiteral("EURUSD");
        // A round trip through QVariant must keep a ticket above 2^32 intact.
        const QVariant v = QVariant::fromValue(p);
        QCOMPARE(v.value<Position>().ticket, qint64(5000000000LL));
    }
};

// Builds main around a QCoreApplication with no GUI, then runs every private slot as a test, each
// feeding on its _data rows.
QTEST_GUILESS_MAIN(tst_TradeRecords)
#include "tst_traderecords.moc"
