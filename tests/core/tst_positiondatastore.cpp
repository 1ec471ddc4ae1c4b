/*
 * Tests PositionDataStore by feeding it JSON position and pending-order lists through
 * onOpenPositionsReceived and onPendingOrdersReceived, and ticks through onPriceChanged. It then
 * checks the stored records and the exact order of the signals that SignalLog records. The static
 * helpers build the records, arrays and ticks the tests use, and with() derives variants of a base
 * record. Most tests connect SignalLog only after their setup calls, so the log holds just the
 * signals of the step under test. Data-driven cases pair a *_data slot that adds rows with the
 * test slot that reads them through QFETCH.
 */
#include "jsonread.h"
#include "positiondatastore.h"
#include "testsupport.h"

#include <QJsonDocument>
#include <QtTest>

// The open positions and pending orders, valued live: which ticks and which
// server lists change them, and what is signalled for it, once.
class tst_PositionDataStore : public QObject
{
    Q_OBJECT

private:
    // A position of 0.1 lot, contract size 100000, profit rate 1.
    static QJsonObject position(qint64 ticket, const QString &symbol, const QString &type, double open,
                                int volume = 1000)
    {
        // The expectations below read volume in ten-thousandths of a lot: 1000 is 0.1, 2000 is 0.2
        // and 500 is 0.05. Profit starts at 0, so a test that sets a server profit with with() can
        // tell it apart from a recomputed one.
        return QJsonObject{{"ticket", ticket}, {"login", 5000000001LL}, {"symbol", symbol},
                           {"type", type},     {"volume", volume},      {"price_o", open},
                           {"csize", 100000},  {"r_profit", 1},         {"digits", 5},
                           {"profit", 0}};
    }

    // Takes the object by value and returns the changed copy, so calls can be nested, as in
    // with(with(buy, ...), ...), without touching the base record.
    static QJsonObject with(QJsonObject o, const QString &key, const QJsonValue &value)
    {
        // QJsonValue::Undefined removes the key, which is how the "no contract size" and "no
        // profit rate" rows drop a field entirely.
        if (value.isUndefined())
            o.remove(key);
        else
            o.insert(key, value);
        return o;
    }

    // Compared as lists, so that a wrong or missing ticket fails the compare
    // and shows the tickets, instead of indexing past the end.
    template <typename Record>
    static QList<qint64> tickets(const QList<Record> &records)
    {
        QList<qint64> found;
        // Keeps the store's order, so a compare also checks the sorting the store returns, for
        // example {1, 3} for orders received as 3 then 1.
        for (const Record &record : records)
            found << record.ticket;
        return found;
    }

    static QJsonArray array(const QByteArray &json)
    {
        // Text that does not parse as a JSON array gives an empty array, so every literal passed
        // here must be a valid array.
        return QJsonDocument::fromJson(json).array();
    }

    static TickData tick(const QString &symbol, double bid, double ask, int digits = 5)
    {
        // Only these four fields are set and the rest keep their defaults;
        // repeatedPriceChangesNothing changes some of the others to show they do not count as a
        // new price.
        TickData t;
        t.symbol = symbol;
        t.bid = bid;
        t.ask = ask;
        t.digits = digits;
        return t;
    }

    // Every signal of the store, in the order it came.
    struct SignalLog
    {
        // Each connection uses the member context as its receiver context, so it is dropped when
        // the log is destroyed. A lambda that captures this therefore never runs after the log is
        // gone. In one thread the slots run during the emit, so entries are complete as soon as a
        // store call returns.
        explicit SignalLog(PositionDataStore &store)
        {
            QObject::connect(&store, &PositionDataStore::openPositionChanged, &context,
                             [this] { entries << QStringLiteral("opened"); });
            QObject::connect(&store, &PositionDataStore::positionProfitChanged, &context,
                             [this](const Position &p) {
                                 // The entry names the ticket for order checks, and the full
                                 // record is kept so its current_price, profit and digits can be
                                 // compared.
                                 entries << QStringLiteral("position:%1").arg(p.ticket);
                                 positions << p;
                             });
            QObject::connect(&store, &PositionDataStore::symbolNetProfitChanged, &context,
                             [this](const QString &symbol, int count, double buyVolume, double buyPrice,
                                    double sellVolume, double sellPrice, double netProfit) {
                                 // The entry is "symbol:<name>:<count>". exposure is overwritten
                                 // on every emit, so it holds only the most recent symbol's five
                                 // figures.
                                 entries << QStringLiteral("symbol:%1:%2").arg(symbol).arg(count);
                                 exposure = {buyVolume, buyPrice, sellVolume, sellPrice, netProfit};
                             });
            QObject::connect(&store, &PositionDataStore::netProfitChanged, &context, [this](double total) {
                // One total is appended per emit, so totals.size() counts the netProfitChanged
                // signals.
                entries << QStringLiteral("total");
                totals << total;
            });
        }
        // Clears the recorded data but keeps the connections, so one test can check several steps
        // in a row.
        void reset()
        {
            entries.clear();
            positions.clear();
            totals.clear();
            exposure.clear();
        }
        QObject context;
        QStringList entries;
        QList<Position> positions;
        QList<double> totals;
        QList<double> exposure; // buy volume, buy price, sell volume, sell price, net profit
    };

    // Recomputes the account total from the stored profits, independently of netProfitChanged, so
    // the signalled total can be checked against it.
    static double sumOfProfits(const PositionDataStore &store)
    {
        double sum = 0;
        for (const Position &p : store.openPositions())
            sum += p.profit;
        return sum;
    }

private slots:
    // Expected profit is (closing price − open) × contract size × lots × profit rate for a buy,
    // and (open − closing price) × the same for a sell. A buy closes at the bid and a sell at the
    // ask. When the contract size is missing or not a number, or the profit rate is missing or
    // zero, the server's 12.5 is kept.
    void positionIsValuedAtItsClosingPrice_data()
    {
        QTest::addColumn<QJsonObject>("received");
        QTest::addColumn<TickData>("tick");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("profit");

        const QJsonObject buy = with(position(1, "EURUSD", "buy", 1.1), "profit", 12.5);
        const QJsonObject sell = with(position(1, "EURUSD", "sell", 1.1), "profit", 12.5);
        const TickData up = tick("EURUSD", 1.105, 1.1052, 4);
        const TickData down = tick("EURUSD", 1.0948, 1.095, 4);
        // Buy from 1.1 closing at the bid 1.105: 0.005 × 100000 × 0.1 × 1 = 50.
        QTest::newRow("buy at the bid") << buy << up << 1.105 << ((1.105 - 1.1) * 100000.0) * 0.1 * 1.0;
        // Sell from 1.1 closing at the ask 1.095 of the down tick: (1.1 − 1.095) × 100000 × 0.1 =
        // 50.
        QTest::newRow("sell at the ask") << sell << down << 1.095 << ((1.1 - 1.095) * 100000.0) * 0.1 * 1.0;
        // The buy now closes at the down tick's bid 1.0948: −0.0052 × 100000 × 0.1 = −52.
        QTest::newRow("buy losing") << buy << down << 1.0948 << ((1.0948 - 1.1) * 100000.0) * 0.1 * 1.0;
        // The same 50 scaled by a rate of 0.8 gives 40.
        QTest::newRow("profit rate converts") << with(buy, "r_profit", 0.8) << up << 1.105
            << ((1.105 - 1.1) * 100000.0) * 0.1 * 0.8;
        // The tick keeps the symbol EURUSD because the position's symbol is still EURUSD. The
        // result is (1912.25 − 1900) × 100 × 0.1 = 122.5, priced with 2 digits.
        QTest::newRow("gold, contract 100") << with(with(buy, "csize", 100), "price_o", 1900.0)
            << tick("EURUSD", 1912.25, 1912.75, 2) << 1912.25 << ((1912.25 - 1900.0) * 100.0) * 0.1 * 1.0;
        QTest::newRow("no contract size keeps the server's profit") << with(buy, "csize", QJsonValue::Undefined)
            << up << 1.105 << 12.5;
        // The value is a JSON string rather than a number, so it counts as no contract size.
        QTest::newRow("mistyped contract size keeps the server's profit") << with(buy, "csize", "100000")
            << up << 1.105 << 12.5;
        QTest::newRow("no profit rate keeps the server's profit") << with(sell, "r_profit", QJsonValue::Undefined)
            << down << 1.095 << 12.5;
        QTest::newRow("zero profit rate keeps the server's profit") << with(sell, "r_profit", 0)
            << down << 1.095 << 12.5;
    }
    void positionIsValuedAtItsClosingPrice()
    {
        QFETCH(QJsonObject, received);
        QFETCH(TickData, tick);
        QFETCH(double, price);
        QFETCH(double, profit);
        PositionDataStore store;
        store.onOpenPositionsReceived(QJsonArray{received});
        // The log is connected after the list arrives, so it holds only the tick's signals:
        // position first, then symbol summary, then total.
        SignalLog log(store);

        store.onPriceChanged(tick);

        QCOMPARE(log.entries, QStringList({"position:1", "symbol:EURUSD:1", "total"}));
        const Position signalled = log.positions.at(0);
        QCOMPARE(signalled.current_price, price);
        QCOMPARE(signalled.profit, profit);
        // The signalled record carries the tick's digits (4, or 2 for the gold row), although the
        // position was received with 5.
        QCOMPARE(signalled.digits, tick.digits);
        QCOMPARE(log.totals, QList<double>({profit}));
        // Index 4 of exposure is the symbol's net profit, which for a single position equals that
        // position's profit.
        QCOMPARE(log.exposure.at(4), profit);
        const Position stored = store.position(1);
        QCOMPARE(stored.current_price, price);
        QCOMPARE(stored.profit, profit);
    }

    void tenPipsOnATenthOfALotIsAboutFifty()
    {
        PositionDataStore store;
        store.onOpenPositionsReceived(QJsonArray{position(1, "EURUSD", "buy", 1.1),
                                                 position(2, "EURUSD", "sell", 1.1)});
        // Buy at the bid: (1.105 − 1.1) × 100000 × 0.1 = 50. Sell at the ask: (1.1 − 1.106) ×
        // 100000 × 0.1 = −60. A tolerance absorbs floating-point error in these differences.
        store.onPriceChanged(tick("EURUSD", 1.1050, 1.1060));
        QVERIFY(qAbs(store.position(1).profit - 50.0) < 1e-6);
        QVERIFY(qAbs(store.position(2).profit + 60.0) < 1e-6);
    }

    void repeatedPriceChangesNothing()
    {
        PositionDataStore store;
        store.onOpenPositionsReceived(QJsonArray{position(1, "EURUSD", "buy", 1.1)});
        store.onPriceChanged(tick("EURUSD", 1.105, 1.106));
        // Connected after the first tick, so the initial valuation is not logged.
        SignalLog log(store);

        TickData same = tick("EURUSD", 1.105, 1.106);
        same.timestamp = 1700000000;
        same.server_time = 1700000000;
        same.volume = 3;
        same.bid_high = 2;
        // Bid, ask and digits match the previous tick, and the timestamps, volume and bid_high
        // that differ do not make it a new price.
        store.onPriceChanged(same);
        QVERIFY(log.entries.isEmpty());

        // New digits alone count as a new price, yet the position's valuation
        // did not move, so it stays silent.
        store.onPriceChanged(tick("EURUSD", 1.105, 1.106, 4));
        // The symbol summary and total are still sent, with no position signal, and the stored
        // position keeps its received 5 digits.
        QCOMPARE(log.entries, QStringList({"symbol:EURUSD:1", "total"}));
        QCOMPARE(store.position(1).digits, 5);

        // A tick without a symbol is nobody's.
        log.reset();
        // An empty symbol produces no signal at all, not even the total that a symbol without
        // positions still gets.
        store.onPriceChanged(tick(QString(), 1, 2));
        QVERIFY(log.entries.isEmpty());
    }

    void askMoveLeavesBuysSilentButCounted()
    {
        PositionDataStore store;
        store.onOpenPositionsReceived(QJsonArray{position(1, "EURUSD", "buy", 1.1),
                                                 position(2, "EURUSD", "sell", 1.1, 2000)});
        store.onPriceChanged(tick("EURUSD", 1.105, 1.106));
        SignalLog log(store);
        // Only the ask moves (1.106 to 1.107). The sell, which closes at the ask, is revalued and
        // signalled. The buy, closing at the unchanged bid, stays silent but is still counted in
        // the summary.
        store.onPriceChanged(tick("EURUSD", 1.105, 1.107));
        QCOMPARE(log.entries, QStringList({"position:2", "symbol:EURUSD:2", "total"}));
        // Exposure volumes are in lots: 1000 gives 0.1 on the buy side and 2000 gives 0.2 on the
        // sell side.
        QCOMPARE(log.exposure.at(0), 0.1);
        QCOMPARE(log.exposure.at(2), 0.2);
        const double buyProfit = ((1.105 - 1.1) * 100000.0) * 0.1 * 1.0;
        // (1.1 − 1.107) × 100000 × 0.2 = −140. Added to the buy's 50, the net is −90.
        const double sellProfit = ((1.1 - 1.107) * 100000.0) * 0.2 * 1.0;
        QCOMPARE(log.exposure.at(4), buyProfit + sellProfit);
        QCOMPARE(log.totals.at(0), buyProfit + sellProfit);
    }

    void exposureAveragesOpenPricesPerSide()
    {
        PositionDataStore store;
        store.onOpenPositionsReceived(QJsonArray{
            position(1, "EURUSD", "buy", 1.1, 1000), position(2, "EURUSD", "buy", 1.2, 2000),
            position(3, "EURUSD", "buy", 1.3, 3000), position(4, "EURUSD", "sell", 1.25, 500),
            position(5, "GBPUSD", "sell", 1.5, 9000)});
        SignalLog log(store);
        store.onPriceChanged(tick("EURUSD", 1.2, 1.21));
        // The GBPUSD position is not touched by an EURUSD tick; the one summary counts the four
        // EURUSD positions.
        QCOMPARE(log.entries.filter("symbol:"), QStringList({"symbol:EURUSD:4"}));
        QCOMPARE(log.entries.filter("position:").size(), 4);
        // Buy volume 0.1 + 0.2 + 0.3 = 0.6 lot.
        QCOMPARE(log.exposure.at(0), 0.6);
        // 1.2 matches the plain mean (1.1 + 1.2 + 1.3) / 3. A volume-weighted mean would be 0.74 /
        // 0.6 ≈ 1.233 and would fail this compare.
        QCOMPARE(log.exposure.at(1), 1.2);
        // The single sell of 500 is 0.05 lot at its own open price of 1.25.
        QCOMPARE(log.exposure.at(2), 0.05);
        QCOMPARE(log.exposure.at(3), 1.25);

        // A side without positions has a mean price of 0.
        log.reset();
        // GBPUSD holds only a sell, so the buy side reports volume 0 and price 0.
        store.onPriceChanged(tick("GBPUSD", 1.49, 1.495));
        QCOMPARE(log.entries, QStringList({"position:5", "symbol:GBPUSD:1", "total"}));
        QCOMPARE(log.exposure.at(0), 0.0);
        QCOMPARE(log.exposure.at(1), 0.0);
        QCOMPARE(log.exposure.at(3), 1.5);
    }

    void aPositionOfNeitherSideKeepsTheServersFigures_data()
    {
        QTest::addColumn<QString>("type");
        // Only the exact lowercase "buy" and "sell" pick a side; capitalised or empty types are
        // neither.
        QTest::newRow("Sell in capitals") << "Sell";
        QTest::newRow("Buy in capitals") << "Buy";
        QTest::newRow("no type") << "";
    }
    void aPositionOfNeitherSideKeepsTheServersFigures()
    {
        // Valued as a buy or a sell, it would show a profit the server never
        // made and move the account's total with it; it still counts among
        // its symbol's positions and profit, on no side.
        QFETCH(QString, type);
        PositionDataStore store;
        // The tick arrives before the list, so position 2 takes that symbol's last price on
        // arrival, while the neither-side position gets no price at all.
        store.onPriceChanged(tick("EURUSD", 1.1, 1.1002));
        store.onOpenPositionsReceived(QJsonArray{with(position(1, "EURUSD", type, 1.1), "profit", 12.5),
                                                 position(2, "EURUSD", "buy", 1.1)});
        QCOMPARE(store.position(1).current_price, 0.0);
        SignalLog log(store);

        store.onPriceChanged(tick("EURUSD", 1.105, 1.1052));

        // Only position 2 is revalued, yet the summary counts 2 positions, the neither-side one
        // included.
        QCOMPARE(log.entries, QStringList({"position:2", "symbol:EURUSD:2", "total"}));
        const Position stored = store.position(1);
        QCOMPARE(stored.current_price, 0.0);
        QCOMPARE(stored.profit, 12.5);
        const double buyProfit = ((1.105 - 1.1) * 100000.0) * 0.1 * 1.0;
        // Buy side 0.1 lot at 1.1, sell side empty, net 12.5 + 50 = 62.5. The server's 12.5 is
        // carried on no side.
        QCOMPARE(log.exposure, QList<double>({0.1, 1.1, 0.0, 0.0, 12.5 + buyProfit}));
        QCOMPARE(log.totals, QList<double>({12.5 + buyProfit}));
    }

    void tickTouchesOnlyItsOwnSymbol()
    {
        PositionDataStore store;
        store.onOpenPositionsReceived(QJsonArray{with(position(1, "EURUSD", "buy", 1.1), "profit", 3.0),
                                                 with(position(2, "GBPUSD", "buy", 1.3), "profit", 7.0)});
        SignalLog log(store);
        store.onPriceChanged(tick("EURUSD", 1.101, 1.102));
        QCOMPARE(log.entries, QStringList({"position:1", "symbol:EURUSD:1", "total"}));
        QCOMPARE(store.position(2).current_price, 0.0);
        QCOMPARE(store.position(2).profit, 7.0);
        // The total is EURUSD's recomputed profit plus GBPUSD's untouched server profit of 7.
        QCOMPARE(log.totals.at(0), store.position(1).profit + 7.0);

        // A symbol without positions still announces the unchanged total.
        log.reset();
        // XAUUSD has no positions here; the total is still announced, unchanged.
        store.onPriceChanged(tick("XAUUSD", 1900, 1901));
        QCOMPARE(log.entries, QStringList({"total"}));
        QCOMPARE(log.totals.at(0), store.position(1).profit + 7.0);
    }

    void accountTotalIsTheSumOfItsPositions()
    {
        PositionDataStore store;
        QJsonArray received;
        const QStringList symbols{"EURUSD", "GBPUSD", "XAUUSD"};
        for (int i = 0; i < 11; ++i)
            received.append(position(100 + i, symbols.at(i % 3), i % 2 ? "sell" : "buy", 1.0 + i * 0.01,
                                     1000 + i * 700));
        store.onOpenPositionsReceived(received);
        SignalLog log(store);
        for (int step = 0; step < 300; ++step) {
            // (step × 37) % 101 scatters the bids. For example, step 3 gives 111 % 101 = 10, so
            // the bid is 1.013. A symbol repeats a price only after 303 steps (a multiple of both
            // 101 and 3), so each of the 300 ticks is a real change.
            const double bid = 1.0 + ((step * 37) % 101) * 0.0013;
            store.onPriceChanged(tick(symbols.at(step % 3), bid, bid + 0.0002));
            QVERIFY(qAbs(log.totals.last() - sumOfProfits(store)) < 1e-9);
        }
        // Because no tick repeats, exactly one total is expected per tick.
        QCOMPARE(log.totals.size(), 300);
    }

    void hedgedPositionsTotalExactlyZero()
    {
        // A long and a short of the same size at the same price cancel; the
        // account line must not turn red from rounding left by earlier ticks.
        PositionDataStore store;
        store.onOpenPositionsReceived(QJsonArray{position(1, "EURUSD", "buy", 1.1),
                                                 position(2, "EURUSD", "sell", 1.1),
                                                 position(3, "GBPUSD", "buy", 1.3)});
        SignalLog log(store);
        for (int step = 0; step < 200; ++step) {
            const double price = 1.1 + ((step * 53) % 97) * 0.00017;
            // Bid equals ask, so the EURUSD buy and sell from 1.1 value to equal and opposite
            // amounts on every tick.
            store.onPriceChanged(tick("EURUSD", price, price));
            // Only the GBPUSD bid drifts, by 1e-5 a step, so the GBPUSD buy is revalued each time.
            store.onPriceChanged(tick("GBPUSD", 1.3 + step * 1e-5, 1.3002));
        }
        // The last GBPUSD bid before this was about 1.30199, so 1.3 is a change. It puts the buy
        // back at its open price, a profit of 0.
        store.onPriceChanged(tick("GBPUSD", 1.3, 1.3002));
        // Compared with == so that any residue, however small, left from summing earlier ticks
        // fails the test.
        QVERIFY(log.totals.last() == 0.0);
    }

    void repeatedPositionListChangesNothing_data()
    {
        QTest::addColumn<QJsonArray>("next");
        QTest::addColumn<bool>("replaced");
        const QJsonObject a = position(1, "EURUSD", "buy", 1.1);
        const QJsonObject b = position(2, "EURUSD", "sell", 1.1);
        QTest::newRow("same positions, other profits")
            << QJsonArray{with(a, "profit", 99), with(b, "profit", -99)} << false;
        // Reordering alone is not a change; the comparison ignores list order.
        QTest::newRow("same positions, other order") << QJsonArray{b, a} << false;
        QTest::newRow("price alone instead of price_o")
            << QJsonArray{with(with(a, "price_o", QJsonValue::Undefined), "price", 1.1), b} << false;
        QTest::newRow("one added") << QJsonArray{a, b, position(3, "GBPUSD", "buy", 1.3)} << true;
        QTest::newRow("one closed") << QJsonArray{a} << true;
        // A changed stop loss or swap counts as a new list, unlike a changed profit.
        QTest::newRow("stop loss moved") << QJsonArray{a, with(b, "sl", 1.2)} << true;
        QTest::newRow("swap charged") << QJsonArray{with(a, "swap", -0.5), b} << true;
        QTest::newRow("all closed") << QJsonArray{} << true;
    }
    void repeatedPositionListChangesNothing()
    {
        QFETCH(QJsonArray, next);
        QFETCH(bool, replaced);
        PositionDataStore store;
        store.onOpenPositionsReceived(QJsonArray{position(1, "EURUSD", "buy", 1.1),
                                                 position(2, "EURUSD", "sell", 1.1)});
        // A pending order is stored first so the test can check that a positions list leaves
        // orders alone.
        store.onPendingOrdersReceived(array(R"([{"ticket": 9, "symbol": "EURUSD", "type": 2}])"));
        store.onPriceChanged(tick("EURUSD", 1.105, 1.106));
        const Position live = store.position(1);
        SignalLog log(store);

        store.onOpenPositionsReceived(next);

        // A replaced list is announced by one "opened" only, with no profit or total signals.
        QCOMPARE(log.entries, replaced ? QStringList{"opened"} : QStringList());
        QCOMPARE(store.openPositions().size(), next.size());
        // Pending orders stay at one whatever the positions list held.
        QCOMPARE(store.pendingOrderList().size(), 1);
        if (!replaced) {
            // The live valuation survives a repeated list.
            QCOMPARE(store.position(1).current_price, live.current_price);
            QCOMPARE(store.position(1).profit, live.profit);
        }
    }

    void emptyListWithNothingStoredSaysNothing()
    {
        PositionDataStore store;
        SignalLog log(store);
        // Nothing was stored, so an empty list changes nothing. Contrast the "all closed" row,
        // which does announce.
        store.onOpenPositionsReceived(QJsonArray());
        QVERIFY(log.entries.isEmpty());
    }

    void damagedMessageNeverWipesPositionsOrOrders_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Each row has an "array" that is missing or is not a JSON array.
        QTest::newRow("no array") << QByteArray(R"({"res_code": 4, "is_last": 1})");
        QTest::newRow("array is null") << QByteArray(R"({"res_code": 4, "array": null})");
        QTest::newRow("array is an object") << QByteArray(R"({"res_code": 4, "array": {"ticket": 1}})");
        QTest::newRow("array is a number") << QByteArray(R"({"res_code": 4, "array": 0})");
    }
    void damagedMessageNeverWipesPositionsOrOrders()
    {
        QFETCH(QByteArray, json);
        PositionDataStore store;
        store.onOpenPositionsReceived(QJsonArray{position(1, "EURUSD", "buy", 1.1)});
        store.onPendingOrdersReceived(array(R"([{"ticket": 9, "symbol": "EURUSD", "type": 2}])"));
        SignalLog log(store);
        const QJsonObject message = QJsonDocument::fromJson(json).object();

        // ignoreMessage must come before the call that warns, and the test fails if that exact
        // warning is not emitted.
        QTest::ignoreMessage(QtWarningMsg, "Open positions without an \"array\" ignored");
        // The test expects each handler, given what JsonRead::array yields here, to warn and keep
        // its stored list. A genuine empty array instead clears the list, as
        // everyPendingOrderListIsAnnounced shows.
        store.onOpenPositionsReceived(JsonRead::array(message, QLatin1String("array")));
        QTest::ignoreMessage(QtWarningMsg, "Pending orders without an \"array\" ignored");
        store.onPendingOrdersReceived(JsonRead::array(message, QLatin1String("array")));

        QVERIFY(log.entries.isEmpty());
        QCOMPARE(store.openPositions().size(), 1);
        QCOMPARE(store.pendingOrderList().size(), 1);
    }

    void elementsWithoutATicketAreNeverStored()
    {
        // Stored, such a record would be a row whose close request carries
        // order id 0.
        const QJsonArray received = array(R"([1, "EURUSD", null, true, [5],
            {"symbol": "EURUSD", "type": "buy"}, {"ticket": 0, "symbol": "EURUSD"},
            {"ticket": "x", "symbol": "EURUSD"}, {"ticket": 5, "symbol": "EURUSD", "type": 2}])");
        // Created before the store, so it also catches warnings that are only told when the store
        // is destroyed at the closing brace.
        TestSupport::WarningCollector warnings({QStringLiteral("Skipped a")});
        {
            PositionDataStore store;
            SignalLog log(store);
            store.onOpenPositionsReceived(received);
            store.onPendingOrdersReceived(received);

            // Each list is announced once, even though most of its elements were dropped.
            QCOMPARE(log.entries, QStringList({"opened", "opened"}));
            QCOMPARE(tickets(store.openPositions()), QList<qint64>({5}));
            QCOMPARE(tickets(store.pendingOrderList()), QList<qint64>({5}));
            // found starts true so the check sees the lookup set it to false.
            bool found = true;
            store.position(0, &found);
            QVERIFY(!found);
        }
        // Each one skipped is told, at the latest when the store goes.
        const TestSupport::DiagnosticTally told(warnings.warnings());
        for (const char *what : {"position", "pending order"}) {
            // Five non-objects and three ticketless objects per list, as counted in the array
            // above.
            QCOMPARE(told.told(QStringLiteral("Skipped a %1 that is not a JSON object").arg(what)), 5);
            QCOMPARE(told.told(QStringLiteral("Skipped a %1 without a ticket").arg(what)), 3);
        }
    }

    // One message of junk elements writes a line a second of each kind, not
    // a line an element: a server cannot flood the terminal's output with it.
    void aMessageOfJunkElementsIsToldInAFewLines()
    {
        // Half the elements are integers and half are objects without a ticket, so each kind of
        // warning applies 50000 times.
        constexpr int kJunk = 100000;
        QJsonArray received;
        for (int i = 0; i < kJunk; ++i)
            received.append(i % 2 == 0 ? QJsonValue(i) : QJsonValue(QJsonObject{{"symbol", "EURUSD"}}));
        TestSupport::WarningCollector warnings({QStringLiteral("Skipped a")});
        {
            PositionDataStore store;
            store.onOpenPositionsReceived(received);
            const int lines = warnings.warnings().size();
            // Checked while the store is still alive: fewer than 1000 lines for 100000 skipped
            // elements.
            QVERIFY2(lines < kJunk / 100, qPrintable(QString::number(lines)));
        }
        const TestSupport::DiagnosticTally told(warnings.warnings());
        // Although the lines are few, the tally still adds up to one skip per element by the time
        // the store is gone.
        QCOMPARE(told.told(QStringLiteral("Skipped a position that is not a JSON object")), kJunk / 2);
        QCOMPARE(told.told(QStringLiteral("Skipped a position without a ticket")), kJunk / 2);
    }

    void laterElementOfTheSameTicketWins()
    {
        PositionDataStore store;
        store.onOpenPositionsReceived(QJsonArray{position(1, "EURUSD", "buy", 1.1),
                                                 position(1, "GBPUSD", "sell", 1.3)});
        QCOMPARE(store.openPositions().size(), 1);
        // Of two elements with ticket 1, the later one, on GBPUSD, is the one stored.
        QCOMPARE(store.position(1).symbol, QStringLiteral("GBPUSD"));
        store.onPendingOrdersReceived(array(R"([{"ticket": 4, "price": 1.0}, {"ticket": 4, "price": 2.0}])"));
        QCOMPARE(store.pendingOrderList().size(), 1);
        // Duplicate orders follow the same rule: the later price of 2.0 is kept.
        QCOMPARE(store.pendingOrder(4).price, 2.0);

        // Re-pricing follows the later symbol only.
        SignalLog log(store);
        store.onPriceChanged(tick("EURUSD", 1.2, 1.21));
        // No EURUSD position remains, so the tick yields only the total.
        QCOMPARE(log.entries, QStringList({"total"}));
    }

    void newPositionsTakeTheLastPriceOfTheirSymbol()
    {
        PositionDataStore store;
        store.onPriceChanged(tick("EURUSD", 1.2, 1.21));
        store.onOpenPositionsReceived(QJsonArray{with(position(1, "EURUSD", "buy", 1.1), "profit", 4.0),
                                                 position(2, "EURUSD", "sell", 1.1),
                                                 position(3, "GBPUSD", "buy", 1.3)});
        // The new buy takes the last bid 1.2 and the sell at 474 takes the ask 1.21. The GBPUSD
        // position has no tick yet, so its price is 0.
        QCOMPARE(store.position(1).current_price, 1.2);
        QCOMPARE(store.position(1).profit, 4.0); // the server's, until the price moves
        QCOMPARE(store.position(2).current_price, 1.21);
        QCOMPARE(store.position(3).current_price, 0.0);

        // The same price again is dropped: the positions keep the server's profit.
        SignalLog log(store);
        store.onPriceChanged(tick("EURUSD", 1.2, 1.21));
        QVERIFY(log.entries.isEmpty());

        // A new login empties the store but remembers the prices.
        store.clear();
        QVERIFY(log.entries.isEmpty());
        QVERIFY(store.openPositions().isEmpty());
        QVERIFY(store.pendingOrderList().isEmpty());
        store.onOpenPositionsReceived(QJsonArray{position(7, "EURUSD", "sell", 1.1)});
        QCOMPARE(store.position(7).current_price, 1.21);
        // Starting from an empty store, this list is a change and is announced once.
        QCOMPARE(log.entries, QStringList({"opened"}));
    }

    void aPositionKeepsItsPriceWhenItsSymbolsTickIsForgotten()
    {
        PositionDataStore store;
        store.onPriceChanged(tick("EURUSD", 1.2, 1.21));
        store.onPriceChanged(tick("USDJPY", 150.0, 150.02, 3));
        store.onOpenPositionsReceived(QJsonArray{position(1, "USDJPY", "buy", 149.0),
                                                 position(2, "EURUSD", "sell", 1.1)});
        SignalLog log(store);
        // Only EURUSD's tick is kept. USDJPY's is forgotten, yet stored USDJPY positions keep the
        // price they already had.
        store.keepTicksOf([](const QString &symbol) { return symbol == QLatin1String("EURUSD"); });
        QVERIFY(log.entries.isEmpty());
        QCOMPARE(store.position(1).current_price, 150.0);

        // A list that still reports the position keeps its price; a new
        // position of that symbol has none yet, one of a kept symbol takes its tick.
        store.onOpenPositionsReceived(QJsonArray{position(1, "USDJPY", "buy", 149.0),
                                                 position(2, "EURUSD", "sell", 1.1),
                                                 position(3, "USDJPY", "buy", 149.5),
                                                 position(4, "EURUSD", "buy", 1.1)});
        QCOMPARE(store.position(1).current_price, 150.0);
        // The new USDJPY position finds no remembered tick; the new EURUSD buy takes the kept bid
        // 1.2.
        QCOMPARE(store.position(3).current_price, 0.0);
        QCOMPARE(store.position(4).current_price, 1.2);

        // The symbol's next tick counts as its first, even at the old price.
        log.reset();
        store.onPriceChanged(tick("USDJPY", 150.0, 150.02, 3));
        // Position 1 already stands at 150.0, so its valuation does not move and it stays silent.
        // Position 3 is priced for the first time, and the summary counts both USDJPY positions.
        QCOMPARE(log.entries, QStringList({"position:3", "symbol:USDJPY:2", "total"}));
        QCOMPARE(store.position(3).current_price, 150.0);
        // (150 − 149.5) × 100000 × 0.1 = 5000, because the helper's contract size applies whatever
        // the symbol.
        QCOMPARE(store.position(3).profit, 5000.0);
    }

    void everyPendingOrderListIsAnnounced()
    {
        PositionDataStore store;
        SignalLog log(store);
        const QJsonArray orders = array(R"([{"ticket": 3, "symbol": "EURUSD", "type": 2, "price": 1.05},
                                            {"ticket": 1, "symbol": "GBPUSD", "type": 5, "price": 1.2}])");
        store.onPendingOrdersReceived(orders);
        // Unlike positions, an identical order list is announced again.
        store.onPendingOrdersReceived(orders);
        QCOMPARE(log.entries, QStringList({"opened", "opened"}));
        // Orders come back sorted by ticket, so 1 comes before 3.
        QCOMPARE(tickets(store.pendingOrderList()), QList<qint64>({1, 3}));
        QCOMPARE(store.pendingOrderList().at(1).type, 2);

        // An empty order list clears the orders and is still announced, making the third entry.
        store.onPendingOrdersReceived(QJsonArray());
        QCOMPARE(log.entries.size(), 3);
        QVERIFY(store.pendingOrderList().isEmpty());
    }

    void lookupsTakeSixtyFourBitTickets()
    {
        PositionDataStore store;
        store.onOpenPositionsReceived(QJsonArray{position(5000000000LL, "EURUSD", "buy", 1.1),
                                                 position(3, "EURUSD", "buy", 1.1)});
        store.onPendingOrdersReceived(array(R"([{"ticket": 5000000001, "symbol": "EURUSD"}])"));
        const QList<Position> before = store.openPositions();
        // Sorted ascending, so 3 comes before 5000000000.
        QCOMPARE(tickets(before), QList<qint64>({3, 5000000000LL}));
        QCOMPARE(tickets(store.pendingOrderList()), QList<qint64>({5000000001LL}));

        bool found = false;
        QCOMPARE(store.position(5000000000LL, &found).ticket, qint64(5000000000LL));
        QVERIFY(found);
        // The low 32 bits of a long ticket are another ticket.
        store.position(qint64(5000000000LL & 0xffffffff), &found);
        QVERIFY(!found);
        QCOMPARE(store.pendingOrder(5000000001LL, &found).symbol, QStringLiteral("EURUSD"));
        QVERIFY(found);

        // A missing ticket gives a default-constructed record and sets found to false.
        const Position missing = store.position(4, &found);
        QVERIFY(!found);
        QVERIFY(missing == Position());
        QCOMPARE(missing.profit, 0.0);
        const PendingOrder noOrder = store.pendingOrder(4, &found);
        QVERIFY(!found);
        QCOMPARE(noOrder.ticket, qint64(0));
        QCOMPARE(store.position(3).ticket, qint64(3)); // found is optional
        // Looking up missing tickets adds nothing to the store.
        QCOMPARE(store.openPositions().size(), before.size());
    }

    void oppositePositionsAreTheOtherSideOfTheSameSymbol()
    {
        PositionDataStore store;
        store.onOpenPositionsReceived(QJsonArray{
            position(10, "EURUSD", "buy", 1.1), position(12, "EURUSD", "sell", 1.1),
            position(11, "EURUSD", "sell", 1.1), position(13, "EURUSD", "buy", 1.1),
            position(14, "GBPUSD", "sell", 1.1), position(15, "EURUSD", "", 1.1),
            position(16, "EURUSD", "Buy", 1.1), position(17, "EURUSD", "Sell", 1.1)});
        // The opposites of buy 10 are the EURUSD sells, in ticket order. GBPUSD sell 14 and the
        // neither-side positions 15 to 17 are excluded.
        QCOMPARE(tickets(store.oppositePositions(10)), QList<qint64>({11, 12}));
        QCOMPARE(tickets(store.oppositePositions(12)), QList<qint64>({10, 13}));
        // Ticket 14 is the only GBPUSD position, so nothing lies on its other side. Unknown ticket
        // 99 also yields an empty list.
        QCOMPARE(tickets(store.oppositePositions(14)), QList<qint64>());
        QCOMPARE(tickets(store.oppositePositions(99)), QList<qint64>());
        // A position of neither side is nobody's opposite and has none.
        for (const qint64 neither : {15, 16, 17})
            QCOMPARE(tickets(store.oppositePositions(neither)), QList<qint64>());
    }

    void receiverThatChangesTheStoreMidTickIsSafe()
    {
        PositionDataStore store;
        store.onOpenPositionsReceived(QJsonArray{position(1, "EURUSD", "buy", 1.1),
                                                 position(2, "EURUSD", "buy", 1.2),
                                                 position(3, "EURUSD", "sell", 1.3)});
        SignalLog log(store);
        int calls = 0;
        QObject context;
        // Connected after the log, so for each emit the log's slot runs first and records
        // "position:1" before the replacement's "opened".
        connect(&store, &PositionDataStore::positionProfitChanged, &context, [&] {
            if (++calls == 1)
                store.onOpenPositionsReceived(QJsonArray{position(4, "GBPUSD", "buy", 1.3)});
        });
        store.onPriceChanged(tick("EURUSD", 1.25, 1.26));
        // After the store is replaced mid-tick, positions 2 and 3 are still signalled and counted
        // from the tick in progress, followed by the EURUSD summary and the total.
        QCOMPARE(log.entries, QStringList({"position:1", "opened", "position:2", "position:3",
                                           "symbol:EURUSD:3", "total"}));
        QCOMPARE(store.openPositions().size(), 1);
        // The replacement on GBPUSD has never seen a tick, so its price is 0.
        QCOMPARE(store.position(4).current_price, 0.0);
    }
};

// Runs the tests under a QCoreApplication with no GUI. The .moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(tst_PositionDataStore)
#include "tst_positiondatastore.moc"
