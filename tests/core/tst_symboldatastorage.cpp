/*
 * Checks SymbolDataStorage only through its public calls. Each test builds a fresh store and feeds
 * it some of four inputs: symbol-list messages shaped like the server's (res_code 8 with an
 * "array"), tick batches, restored market-watch lists and single records. It then compares the
 * catalogue, the visible symbols, the market-watch order and the last ticks, plus the signals the
 * step emitted, in order. SignalLog is attached after the set-up calls, so its entries hold only
 * what the step under test signalled. Each data-driven test pairs a _data function with the slot
 * of the same name through its QFETCH columns.
 */
#include "symboldatastorage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <algorithm>

// The symbol catalogue, the market-watch list and the last tick of every
// symbol: what a symbol-list message or a tick flush changes, and what is
// signalled for it, once.
class tst_SymbolDataStorage : public QObject
{
    Q_OBJECT

private:
    // Text that is not a JSON object parses to a null document, whose object() is empty, so a
    // malformed literal here would quietly hand the store an empty message.
    static QJsonObject message(const QByteArray &json)
    {
        return QJsonDocument::fromJson(json).object();
    }

    // A symbol-list message naming the given symbols, each with 5 digits.
    static QJsonObject symbolList(const QStringList &names, int digits = 5)
    {
        QJsonArray array;
        for (const QString &name : names) {
            // Every record gets the same volumes, contract size and path, so two lists of the same
            // names and digits are equal record for record; passing other digits is what makes a
            // repeated list differ, as in changedRecordRebuildsTheMarketWatch.
            array.append(QJsonObject{{"symbol", name}, {"desc", name + " spot"}, {"digits", digits},
                                     {"min_vol", 100}, {"max_vol", 1000000}, {"step_vol", 100},
                                     {"c_size", 100000}, {"path", "Forex"}});
        }
        return QJsonObject{{"res_code", 8}, {"array", array}};
    }

    // Only symbol, bid, ask and digits are set; every other field keeps TickData's defaults, so
    // two ticks for one symbol differ only in the prices a test gives.
    static TickData tick(const QString &symbol, double bid, double ask)
    {
        TickData t;
        t.symbol = symbol;
        t.bid = bid;
        t.ask = ask;
        t.digits = 5;
        return t;
    }

    // Records the store's signals in the order they came.
    struct SignalLog
    {
        // The context object is the receiver of all three connections, so they are dropped when
        // the log goes out of scope and the lambdas never write to a destroyed entries list. A
        // list signal is logged as "list:" plus comma-joined names, so an empty list reads as
        // "list:".
        explicit SignalLog(SymbolDataStorage &store)
        {
            QObject::connect(&store, &SymbolDataStorage::symbolListChanged, &context,
                             [this](const QStringList &symbols) {
                                 entries << QStringLiteral("list:") + symbols.join(QLatin1Char(','));
                             });
            QObject::connect(&store, &SymbolDataStorage::symbolSettingChanged, &context,
                             [this] { entries << QStringLiteral("setting"); });
            QObject::connect(&store, &SymbolDataStorage::tickChanged, &context,
                             [this](const TickData &t) { entries << QStringLiteral("tick:") + t.symbol; });
        }
        QObject context;
        QStringList entries;
    };

    // Alphabetical, which is the order the store reports for its catalogue and visible symbols;
    // the market-watch order for the same names is EURUSD, GBPUSD, then the rest.
    static const QStringList fiveMajors()
    {
        return {QStringLiteral("AUDUSD"), QStringLiteral("EURJPY"), QStringLiteral("EURUSD"),
                QStringLiteral("GBPUSD"), QStringLiteral("XAUUSD")};
    }

private slots:
    // As the rows show, names holding EURUSD or GBPUSD in any case go first and the rest follow,
    // each group in code-point order. For the second row, XEURUSD, eurusd.m and gbpusd match;
    // uppercase X sorts before lowercase, so they give XEURUSD, eurusd.m, gbpusd, then AUDUSD,
    // USDJPY. EURJPY does not match, so it stays in the alphabetical remainder. The catalogue is
    // plainly sorted and drops repeats.
    void marketWatchPutsEuroAndPoundFirst_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("marketWatch");
        QTest::addColumn<QStringList>("catalogue");
        QTest::newRow("five majors") << fiveMajors()
            << QStringList{"EURUSD", "GBPUSD", "AUDUSD", "EURJPY", "XAUUSD"}
            << QStringList{"AUDUSD", "EURJPY", "EURUSD", "GBPUSD", "XAUUSD"};
        QTest::newRow("suffixes and case count, upper case sorts first")
            << QStringList{"gbpusd", "eurusd.m", "AUDUSD", "XEURUSD", "USDJPY"}
            << QStringList{"XEURUSD", "eurusd.m", "gbpusd", "AUDUSD", "USDJPY"}
            << QStringList{"AUDUSD", "USDJPY", "XEURUSD", "eurusd.m", "gbpusd"};
        QTest::newRow("no euro or pound") << QStringList{"XAUUSD", "BTCUSD"}
            << QStringList{"BTCUSD", "XAUUSD"} << QStringList{"BTCUSD", "XAUUSD"};
        QTest::newRow("repeated name listed once") << QStringList{"EURUSD", "AUDUSD", "EURUSD"}
            << QStringList{"EURUSD", "AUDUSD"} << QStringList{"AUDUSD", "EURUSD"};
    }
    void marketWatchPutsEuroAndPoundFirst()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, marketWatch);
        QFETCH(QStringList, catalogue);
        SymbolDataStorage store;
        SignalLog log(store);
        store.onSymbolListReceived(symbolList(names));
        // One list signal and then one setting signal, in that order, for a list that changes the
        // store. The visible symbols follow catalogue order, not market-watch order.
        QCOMPARE(log.entries, QStringList({"list:" + marketWatch.join(','), "setting"}));
        QCOMPARE(store.symbolList(), catalogue);
        QCOMPARE(store.visibleSymbols(), catalogue);
    }

    void symbolRecordsComeFromTheList()
    {
        SymbolDataStorage store;
        // Two elements share the name EURUSD, and both lack every field but digits, which is what
        // the checks on defaults and replacement below rely on.
        store.onSymbolListReceived(message(R"({"res_code": 8, "array": [
            {"symbol": "XAUUSD", "desc": "Gold", "digits": 2, "min_vol": 100, "max_vol": 500000,
             "step_vol": 100, "c_size": 100, "path": "Metals"},
            {"symbol": "EURUSD", "digits": 4},
            {"symbol": "EURUSD", "digits": 5}]})"));
        const SymbolInfo gold = store.symbolInfo(QStringLiteral("XAUUSD"));
        QCOMPARE(gold.desc, QStringLiteral("Gold"));
        QCOMPARE(gold.c_size, 100.0);
        QCOMPARE(gold.max_vol, qint64(500000));
        QCOMPARE(gold.path, QStringLiteral("Metals"));
        // A symbol new to the store is visible even though the message carries no visibility flag.
        QVERIFY(gold.visible);
        QCOMPARE(store.symbolDigits(QStringLiteral("XAUUSD")), 2);
        // A later element of the same name replaces an earlier one.
        QCOMPARE(store.symbolDigits(QStringLiteral("EURUSD")), 5);
        // Missing keys read as 0, not as the defaults of a made record.
        QCOMPARE(store.symbolInfo(QStringLiteral("EURUSD")).c_size, 0.0);
    }

    // An identical list must emit nothing at all and must not reset a flag the user changed before
    // it arrived.
    void repeatedListChangesNothingAndKeepsHiddenSymbols()
    {
        SymbolDataStorage store;
        store.onSymbolListReceived(symbolList(fiveMajors()));
        store.setSymbolVisible(QStringLiteral("EURJPY"), false);
        SignalLog log(store);
        store.onSymbolListReceived(symbolList(fiveMajors()));
        QVERIFY(log.entries.isEmpty());
        QCOMPARE(store.visibleSymbols(), QStringList({"AUDUSD", "EURUSD", "GBPUSD", "XAUUSD"}));
        QVERIFY(!store.symbolInfo(QStringLiteral("EURJPY")).visible);
    }

    void changedRecordRebuildsTheMarketWatch()
    {
        SymbolDataStorage store;
        store.onSymbolListReceived(symbolList(fiveMajors()));
        store.setSymbolVisible(QStringLiteral("EURJPY"), false);
        store.setSymbolVisible(QStringLiteral("EURUSD"), false);
        SignalLog log(store);
        // Only the digits differ, and that is enough to count as a change. The market watch
        // returns to its default order, and both hidden symbols are shown again.
        store.onSymbolListReceived(symbolList(fiveMajors(), 3));
        QCOMPARE(log.entries, QStringList({"list:EURUSD,GBPUSD,AUDUSD,EURJPY,XAUUSD", "setting"}));
        QCOMPARE(store.visibleSymbols(), fiveMajors());
        QCOMPARE(store.symbolDigits(QStringLiteral("EURUSD")), 3);
    }

    void droppedSymbolLeavesCatalogueButKeepsItsLastTick()
    {
        SymbolDataStorage store;
        store.onSymbolListReceived(symbolList(fiveMajors()));
        store.onUpdatedTicks({tick(QStringLiteral("XAUUSD"), 1900.5, 1901.0)});
        SignalLog log(store);
        // The first four of the sorted majors, so XAUUSD leaves the catalogue while its tick,
        // stored earlier, must still be readable.
        store.onSymbolListReceived(symbolList(fiveMajors().mid(0, 4)));
        QCOMPARE(log.entries, QStringList({"list:EURUSD,GBPUSD,AUDUSD,EURJPY", "setting"}));
        QVERIFY(!store.symbolList().contains(QStringLiteral("XAUUSD")));
        QCOMPARE(store.lastTick(QStringLiteral("XAUUSD")).bid, 1900.5);
    }

    // Symbols a new catalogue drops keep their last ticks within the bound
    // on symbols outside the catalogue; past it the ticks that came in
    // longest ago are forgotten, whatever number of catalogues came before.
    void droppedSymbolsKeepTheirTicksWithinTheBound_data()
    {
        // The rows assume the bound is at least 100 and below 300. The first row keeps all 100
        // dropped symbols; the others keep exactly the bound out of 300 or 900 dropped.
        QTest::addColumn<int>("catalogues");
        QTest::addColumn<int>("symbolsEach");
        QTest::addColumn<int>("keptOutside");
        const int bound = SymbolDataStorage::kMaxUncataloguedSymbols;
        QTest::newRow("fewer dropped than the bound: all kept") << 2 << 100 << 100;
        QTest::newRow("more dropped than the bound: the newest kept") << 2 << 300 << bound;
        QTest::newRow("four catalogues of 300 symbols") << 4 << 300 << bound;
    }
    void droppedSymbolsKeepTheirTicksWithinTheBound()
    {
        QFETCH(int, catalogues);
        QFETCH(int, symbolsEach);
        QFETCH(int, keptOutside);
        SymbolDataStorage store;
        QVector<QStringList> names(catalogues);
        // Catalogue c names C<c>S0 to C<c>S<n-1>, unique across catalogues. Each new catalogue
        // pushes the previous one's symbols outside the catalogue while their ticks are still
        // held.
        for (int c = 0; c < catalogues; ++c) {
            for (int i = 0; i < symbolsEach; ++i)
                names[c].append(QStringLiteral("C%1S%2").arg(c).arg(i));
            store.onSymbolListReceived(symbolList(names.at(c)));
            QList<TickData> ticks;
            for (const QString &name : qAsConst(names.at(c)))
                ticks.append(tick(name, 1.1, 1.2));
            // The first symbol quotes again: the newest tick of its catalogue.
            ticks.append(tick(names.at(c).first(), 1.3, 1.4));
            // Within a batch, S1 has the oldest tick left and S0 the newest, because S0 is quoted
            // again at the end with bid 1.3.
            store.onUpdatedTicks(ticks);
        }
        // A symbol counts as held when lastTick returns a record with a name, because an unknown
        // symbol reads back with an empty one.
        const auto held = [&store](const QStringList &symbols) {
            return int(std::count_if(symbols.cbegin(), symbols.cend(), [&store](const QString &symbol) {
                return !store.lastTick(symbol).symbol.isEmpty();
            }));
        };

        QStringList dropped;
        for (int c = 0; c + 1 < catalogues; ++c)
            dropped += names.at(c);
        QCOMPARE(held(dropped), keptOutside);
        QCOMPARE(held(names.last()), symbolsEach);
        // The catalogue dropped most recently. Its S0 survives every row with bid 1.3. Its S1, the
        // oldest tick in it, survives only when nothing was forgotten: with 300 dropped and the
        // bound below 300, S1 is forgotten first and held reads 0. Its last symbol is among the
        // newest and stays.
        const QStringList &lastDropped = names.at(catalogues - 2);
        QCOMPARE(store.lastTick(lastDropped.first()).bid, 1.3);
        QCOMPARE(held({ lastDropped.at(1) }), keptOutside < symbolsEach ? 0 : 1);
        QCOMPARE(held({ lastDropped.last() }), 1);

        // The held ones still take their ticks; one more such symbol only
        // when there is room.
        store.onUpdatedTicks({ tick(lastDropped.last(), 2.1, 2.2), tick(QStringLiteral("NEW"), 3.1, 3.2) });
        // Re-quoting a held symbol adds no entry, so NEW finds room only when fewer than the bound
        // are held, as in the first row with 100.
        QCOMPARE(store.lastTick(lastDropped.last()).bid, 2.1);
        QCOMPARE(held({ QStringLiteral("NEW") }), keptOutside < SymbolDataStorage::kMaxUncataloguedSymbols ? 1 : 0);
    }

    void explicitEmptyListEmptiesTheCatalogue()
    {
        SymbolDataStorage store;
        SignalLog log(store);
        // An empty array on an empty store changes nothing, so nothing is signalled.
        store.onSymbolListReceived(message(R"({"res_code": 8, "array": []})"));
        QVERIFY(log.entries.isEmpty()); // nothing to empty

        store.onSymbolListReceived(symbolList(fiveMajors()));
        log.entries.clear();
        store.onSymbolListReceived(message(R"({"res_code": 8, "array": []})"));
        // After a real catalogue, the same empty array empties it and signals an empty list and
        // then the setting.
        QCOMPARE(log.entries, QStringList({"list:", "setting"}));
        QVERIFY(store.symbolList().isEmpty());
        QVERIFY(store.visibleSymbols().isEmpty());
    }

    void damagedListNeverWipesTheMarketWatch_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Each of the five shapes must emit exactly this warning, because QTest::ignoreMessage
        // fails the test when the expected message never comes. The key lookup is case-sensitive,
        // so "Array" counts as missing.
        QTest::newRow("no array") << QByteArray(R"({"res_code": 8})");
        QTest::newRow("array is null") << QByteArray(R"({"res_code": 8, "array": null})");
        QTest::newRow("array is an object") << QByteArray(R"({"res_code": 8, "array": {"symbol": "EURUSD"}})");
        QTest::newRow("array is a string") << QByteArray(R"({"res_code": 8, "array": "EURUSD"})");
        QTest::newRow("misspelt key") << QByteArray(R"({"res_code": 8, "Array": []})");
    }
    void damagedListNeverWipesTheMarketWatch()
    {
        QFETCH(QByteArray, json);
        SymbolDataStorage store;
        store.onSymbolListReceived(symbolList(fiveMajors()));
        SignalLog log(store);
        QTest::ignoreMessage(QtWarningMsg, "Symbol list without an \"array\" ignored");
        store.onSymbolListReceived(message(json));
        QVERIFY(log.entries.isEmpty());
        QCOMPARE(store.symbolList(), fiveMajors());
    }

    void elementsThatAreNotSymbolsAreSkipped()
    {
        SymbolDataStorage store;
        SignalLog log(store);
        // Only objects whose "symbol" is a non-empty string count, so the bare string GBPUSD, the
        // array holding EURJPY, the nameless object, the empty name and the number 7 are all
        // skipped.
        store.onSymbolListReceived(message(R"({"res_code": 8, "array": [1, "GBPUSD", null, true,
            ["EURJPY"], {"desc": "no name"}, {"symbol": ""}, {"symbol": 7}, {"symbol": "EURUSD"}]})"));
        QCOMPARE(log.entries, QStringList({"list:EURUSD", "setting"}));
        QCOMPARE(store.symbolList(), QStringList({"EURUSD"}));
    }

    void everyStoredTickIsSignalledInOrder()
    {
        SymbolDataStorage store;
        store.onSymbolListReceived(symbolList({QStringLiteral("EURUSD")}));
        SignalLog log(store);
        QSignalSpy ticks(&store, &SymbolDataStorage::tickChanged);
        // The tick with an empty name is neither stored nor signalled. The others are signalled in
        // batch order, and BTCUSD is stored although it is not in the catalogue.
        store.onUpdatedTicks({tick(QStringLiteral("EURUSD"), 1.1, 1.2), tick(QString(), 9, 9),
                              tick(QStringLiteral("BTCUSD"), 30000, 30010)});
        QCOMPARE(log.entries, QStringList({"tick:EURUSD", "tick:BTCUSD"}));
        QCOMPARE(ticks.count(), 2);
        // at(1) is the second emission and at(0) its only argument, the BTCUSD tick.
        QCOMPARE(ticks.at(1).at(0).value<TickData>().ask, 30010.0);
        QCOMPARE(store.lastTick(QStringLiteral("EURUSD")).ask, 1.2);
        // Ticks are stored whatever the catalogue says.
        QCOMPARE(store.lastTick(QStringLiteral("BTCUSD")).bid, 30000.0);
        QVERIFY(!store.symbolList().contains(QStringLiteral("BTCUSD")));

        // The newer tick replaces the whole record.
        TickData newer = tick(QStringLiteral("EURUSD"), 1.3, 1.4);
        newer.digits = 0;
        store.onUpdatedTicks({newer});
        QCOMPARE(store.lastTick(QStringLiteral("EURUSD")).bid, 1.3);
        QCOMPARE(store.lastTick(QStringLiteral("EURUSD")).digits, 0);
        QCOMPARE(ticks.count(), 3);
    }

    void unknownSymbolReadsDefaultsAndInsertsNothing()
    {
        SymbolDataStorage store;
        store.onSymbolListReceived(symbolList({QStringLiteral("EURUSD")}));
        SignalLog log(store);

        // Lookups of an absent name return default records. Unlike a record read from JSON, whose
        // missing keys are 0, these carry nonzero volume defaults and are visible. The closing
        // checks show that the reads inserted nothing and signalled nothing.
        const SymbolInfo info = store.symbolInfo(QStringLiteral("NOPE"));
        QVERIFY(info.symbol.isEmpty());
        QCOMPARE(info.min_vol, qint64(100));
        QCOMPARE(info.max_vol, qint64(100000));
        QCOMPARE(info.step_vol, qint64(100));
        QCOMPARE(info.c_size, 100000.0);
        QVERIFY(info.visible);
        QCOMPARE(store.symbolDigits(QStringLiteral("NOPE")), 0);
        const TickData t = store.lastTick(QStringLiteral("NOPE"));
        QVERIFY(t.symbol.isEmpty());
        QCOMPARE(t.bid, 0.0);
        QCOMPARE(t.ask, 0.0);
        QCOMPARE(t.timestamp, qint64(0));

        QCOMPARE(store.symbolList(), QStringList({"EURUSD"}));
        QCOMPARE(store.visibleSymbols(), QStringList({"EURUSD"}));
        QVERIFY(store.lastTick(QStringLiteral("NOPE")).symbol.isEmpty());
        QVERIFY(log.entries.isEmpty());
    }

    void showingAndHidingASymbol_data()
    {
        // In every row the set-up leaves XAUUSD hidden, so it is absent from the market-watch
        // list. Only a change to that list is signalled, and never the setting.
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QStringList>("signalled");
        QTest::addColumn<QStringList>("visibleAfter");
        // Catalogue EURUSD, GBPUSD, XAUUSD; XAUUSD hidden, so unlisted.
        const QStringList all{"EURUSD", "GBPUSD", "XAUUSD"};
        const QStringList shown{"EURUSD", "GBPUSD"};
        QTest::newRow("showing a listed symbol") << "EURUSD" << true << QStringList() << shown;
        QTest::newRow("hiding a listed symbol") << "GBPUSD" << false
            << QStringList{"list:EURUSD"} << QStringList{"EURUSD"};
        QTest::newRow("showing an unlisted symbol") << "XAUUSD" << true
            << QStringList{"list:EURUSD,GBPUSD,XAUUSD"} << all;
        QTest::newRow("hiding an unlisted symbol") << "XAUUSD" << false << QStringList() << shown;
        // A name outside the catalogue joins the market-watch list, which signals, but it does not
        // join the visible symbols, since those come from catalogue records.
        QTest::newRow("showing a symbol outside the catalogue") << "BTCUSD" << true
            << QStringList{"list:EURUSD,GBPUSD,BTCUSD"} << shown;
        QTest::newRow("hiding a symbol outside the catalogue") << "BTCUSD" << false << QStringList() << shown;
        QTest::newRow("showing an empty name") << "" << true << QStringList() << shown;
        // Names are matched case-sensitively, so "eurusd" touches nothing and nothing is
        // signalled.
        QTest::newRow("name differs in case") << "eurusd" << false << QStringList() << shown;
    }
    void showingAndHidingASymbol()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, visible);
        QFETCH(QStringList, signalled);
        QFETCH(QStringList, visibleAfter);
        SymbolDataStorage store;
        store.onSymbolListReceived(symbolList({"EURUSD", "GBPUSD", "XAUUSD"}));
        store.setSymbolVisible(QStringLiteral("XAUUSD"), false);
        SignalLog log(store);
        store.setSymbolVisible(symbol, visible);
        QCOMPARE(log.entries, signalled);
        QCOMPARE(store.visibleSymbols(), visibleAfter);
        QVERIFY(!store.symbolList().contains(QStringLiteral("BTCUSD")));
    }

    void restoredWorkspaceListIsTakenAsItComes()
    {
        SymbolDataStorage store;
        store.onSymbolListReceived(symbolList(fiveMajors()));
        SignalLog log(store);

        // With false as the second argument, setting the list emits nothing. With true, as below,
        // it signals the list as given, including names no record has.
        store.setSymbolList(QStringList{"XAUUSD", "OLDSYM", "EURUSD"}, false);
        QVERIFY(log.entries.isEmpty());
        // Flags stay as they were: the list alone changed.
        QCOMPARE(store.visibleSymbols(), fiveMajors());
        // Hiding works on the restored list.
        store.setSymbolVisible(QStringLiteral("OLDSYM"), false);
        // Hiding removes OLDSYM from the restored list and signals what remains, in the restored
        // order.
        QCOMPARE(log.entries, QStringList({"list:XAUUSD,EURUSD"}));

        log.entries.clear();
        store.setSymbolList(QVector<QString>{"GBPUSD", "AUDUSD"}, true);
        QCOMPARE(log.entries, QStringList({"list:GBPUSD,AUDUSD"}));
    }

    // A list restored before any catalogue keeps its order when the first catalogue arrives. Names
    // the catalogue lacks are dropped, repeats collapse, and catalogued names outside the list are
    // hidden. If no name survives, the default order returns and all symbols are shown.
    void restoredListSurvivesTheFirstCatalogue_data()
    {
        QTest::addColumn<QStringList>("restored");
        QTest::addColumn<QStringList>("marketWatch");
        QTest::addColumn<QStringList>("visible");
        const QStringList defaultOrder{"EURUSD", "GBPUSD", "AUDUSD", "EURJPY", "XAUUSD"};
        QTest::newRow("saved order kept, the rest hidden") << QStringList{"XAUUSD", "EURUSD"}
            << QStringList{"XAUUSD", "EURUSD"} << QStringList{"EURUSD", "XAUUSD"};
        QTest::newRow("symbols no longer traded are dropped") << QStringList{"OLDSYM", "GBPUSD", "AUDUSD"}
            << QStringList{"GBPUSD", "AUDUSD"} << QStringList{"AUDUSD", "GBPUSD"};
        QTest::newRow("a name saved twice is listed once") << QStringList{"EURJPY", "XAUUSD", "EURJPY"}
            << QStringList{"EURJPY", "XAUUSD"} << QStringList{"EURJPY", "XAUUSD"};
        QTest::newRow("none traded: the default list") << QStringList{"OLDSYM"} << defaultOrder << fiveMajors();
        QTest::newRow("names differ in case: the default list") << QStringList{"eurusd", "gbpusd"}
            << defaultOrder << fiveMajors();
    }
    void restoredListSurvivesTheFirstCatalogue()
    {
        QFETCH(QStringList, restored);
        QFETCH(QStringList, marketWatch);
        QFETCH(QStringList, visible);
        SymbolDataStorage store;
        // Restored before any catalogue, so the first catalogue below takes it over.
        store.setSymbolList(restored, false);
        // Saved again before the catalogue came, the list is kept as it was.
        QCOMPARE(store.marketWatchList(), restored);
        SignalLog log(store);
        store.onSymbolListReceived(symbolList(fiveMajors()));
        QCOMPARE(log.entries, QStringList({"list:" + marketWatch.join(','), "setting"}));
        QCOMPARE(store.marketWatchList(), marketWatch);
        QCOMPARE(store.visibleSymbols(), visible);
        QCOMPARE(store.symbolList(), fiveMajors());
    }

    void restoredListIsUsedOnceAndOnlyBeforeAnyCatalogue()
    {
        SymbolDataStorage store;
        store.setSymbolList(QStringList{"XAUUSD", "EURUSD"}, false);
        // An empty catalogue changes nothing: the list still waits.
        store.onSymbolListReceived(message(R"({"res_code": 8, "array": []})"));
        QCOMPARE(store.marketWatchList(), QStringList({"XAUUSD", "EURUSD"}));
        store.onSymbolListReceived(symbolList(fiveMajors()));
        QCOMPARE(store.marketWatchList(), QStringList({"XAUUSD", "EURUSD"}));
        // The same catalogue again keeps the restored choice.
        store.onSymbolListReceived(symbolList(fiveMajors()));
        QCOMPARE(store.visibleSymbols(), QStringList({"EURUSD", "XAUUSD"}));
        // A changed catalogue later rebuilds as always.
        store.onSymbolListReceived(symbolList(fiveMajors(), 3));
        QCOMPARE(store.visibleSymbols(), fiveMajors());

        // Cleared at the next login, a list set without a new one waits for nothing.
        store.clear();
        // After clear, showing a symbol lists it alone, and this list is not treated as restored:
        // the catalogue then rebuilds the default and shows all five.
        store.setSymbolVisible(QStringLiteral("XAUUSD"), true);
        store.onSymbolListReceived(symbolList(fiveMajors()));
        QCOMPARE(store.visibleSymbols(), fiveMajors());
    }

    void clearForgetsEverythingSilently()
    {
        SymbolDataStorage store;
        store.onSymbolListReceived(symbolList(fiveMajors()));
        store.onUpdatedTicks({tick(QStringLiteral("EURUSD"), 1.1, 1.2)});
        SignalLog log(store);
        // Clearing the store emits no signal, yet it empties the catalogue, the market-watch list
        // and the ticks.
        store.clear();
        QVERIFY(log.entries.isEmpty());
        QVERIFY(store.symbolList().isEmpty());
        QVERIFY(store.visibleSymbols().isEmpty());
        QVERIFY(store.lastTick(QStringLiteral("EURUSD")).symbol.isEmpty());
        // The market-watch list is empty too: showing a symbol lists it alone.
        store.setSymbolVisible(QStringLiteral("GBPUSD"), true);
        QCOMPARE(log.entries, QStringList({"list:GBPUSD"}));
        // And the same list arriving again is a change now.
        log.entries.clear();
        store.onSymbolListReceived(symbolList(fiveMajors()));
        // The store now starts empty, so the once-identical list counts as a change and emits both
        // the list and the setting.
        QCOMPARE(log.entries.size(), 2);
    }

    void updatingOneRecordKeepsTheUsersChoice()
    {
        SymbolDataStorage store;
        SignalLog log(store);
        SymbolInfo info;
        // A record without a name is refused. A new record is accepted and shown whatever its flag
        // says. A record equal to the stored one except for the flag is refused as no change.
        QVERIFY(!store.updateSymbolInfo(info)); // no name
        info.symbol = QStringLiteral("EURUSD");
        info.digits = 5;
        info.visible = false;
        QVERIFY(store.updateSymbolInfo(info));
        QVERIFY(store.symbolInfo(info.symbol).visible); // a new record is shown
        QVERIFY(!store.updateSymbolInfo(info));         // equal but for the flag

        store.setSymbolVisible(info.symbol, false);
        info.digits = 3;
        info.visible = true;
        // A changed record is accepted but keeps the visibility the user set. Across the whole
        // test, updateSymbolInfo emits none of the three logged signals.
        QVERIFY(store.updateSymbolInfo(info));
        QCOMPARE(store.symbolDigits(info.symbol), 3);
        QVERIFY(!store.symbolInfo(info.symbol).visible);
        QCOMPARE(log.entries, QStringList()); // setSymbolVisible of an unlisted symbol says nothing
    }

    void digitsAreTheCataloguesHoweverItChanged()
    {
        SymbolDataStorage store;
        // The first catalogue taken over a restored list, then a list that
        // drops symbols, a record added alone, and a new login.
        store.setSymbolList(QStringList{"XAUUSD"}, false);
        // Each step below replaces the digits. The restored list is taken over by a catalogue with
        // 3 digits, a later list drops XAUUSD so it reads 0, a record is added alone, and clear
        // resets every symbol to 0.
        store.onSymbolListReceived(symbolList(fiveMajors(), 3));
        QCOMPARE(store.symbolDigits(QStringLiteral("XAUUSD")), 3);
        store.onSymbolListReceived(symbolList({QStringLiteral("EURUSD"), QStringLiteral("GBPUSD")}, 5));
        QCOMPARE(store.symbolDigits(QStringLiteral("EURUSD")), 5);
        QCOMPARE(store.symbolDigits(QStringLiteral("XAUUSD")), 0);
        SymbolInfo added;
        added.symbol = QStringLiteral("USDJPY");
        added.digits = 2;
        QVERIFY(store.updateSymbolInfo(added));
        QCOMPARE(store.symbolDigits(QStringLiteral("USDJPY")), 2);
        store.clear();
        QCOMPARE(store.symbolDigits(QStringLiteral("EURUSD")), 0);
        QCOMPARE(store.symbolDigits(QStringLiteral("USDJPY")), 0);
    }

    void storeReadsThroughTheSameRules()
    {
        // The timestamp arrives as a string and tm_ms as a number wider than 32 bits. The same key
        // min_vol is read in both records here.
        const QJsonObject t = message(R"({"res_code": 2, "symbol": "EURUSD", "volume": 1500,
            "timestamp": "1234", "tm_ms": 1700000000123, "min_vol": 100})");
        // A volume of 1500 reads as 0.15 and a min_vol of 100 as 0.01, each a ten-thousandth. The
        // symbol reader below keeps min_vol as the integer 100.
        QCOMPARE(SymbolDataStorage::tickFromJson(t).volume, 0.15);
        QCOMPARE(SymbolDataStorage::tickFromJson(t).timestamp, qint64(1234));
        QCOMPARE(SymbolDataStorage::tickFromJson(t).tm_ms, qint64(1700000000123LL));
        QCOMPARE(SymbolDataStorage::tickFromJson(t).min_vol, 0.01);
        const QJsonObject s = message(R"({"symbol": "EURUSD", "min_vol": 100})");
        QCOMPARE(SymbolDataStorage::symbolInfoFromJson(s).min_vol, qint64(100));
        // The store's static reader and the unqualified symbolInfoFromJson must give equal records
        // for the same object.
        QVERIFY(SymbolDataStorage::symbolInfoFromJson(s) == symbolInfoFromJson(s));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication without a GUI. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_SymbolDataStorage)
#include "tst_symboldatastorage.moc"
