// What a trade server sends beyond what the terminal asked for, through the
// window as the program builds it: chart history of charts nobody opened,
// more bars than a chart can use, ticks of symbols the catalogue does not
// hold, names no symbol has, catalogue after catalogue of new symbols.
// Memory and disk keep to their bounds.

#include "client_terminal.h"

#include "chartfixture.h"
#include "chartmanager.h"
#include "loggedinterminal.h"
#include "loggedlines.h"
#include "new_order.h"
#include "positiondatastore.h"
#include "pricedatabuffer.h"
#include "symboldatastorage.h"
#include "testsupport.h"
#include "tradeviewsfixture.h"
#include "workspacefiles.h"

#include <QDir>
#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <qcustomplot.h>

using namespace TestSupport;

namespace {

constexpr qint64 kLogin = 1001;
// New symbols in each of the catalogues a server sends one after another:
// more than the symbol store keeps outside its catalogue.
constexpr int kNewSymbols = 300;
const QList<CatalogueSymbol> kCatalogue = { { QStringLiteral("EURUSD") },
                                            { QStringLiteral("GBPUSD") },
                                            { QStringLiteral("USDJPY"), 3 },
                                            { QStringLiteral("XAUUSD"), 2 } };

QStringList historyFiles()
{
    return QDir(accountFolderPath(QStringLiteral("Local"), kLogin) + QStringLiteral("/ChartHistory"))
        .entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A window logged in with four symbols, whose four default charts have
// asked for their hourly history, which the server has not sent yet.
struct Terminal : LoggedInTerminal
{
    bool start()
    {
        if (!logIn(kLogin) || !sendCatalogue(kCatalogue))
            return false;
        return QTest::qWaitFor([&] { return historyRequests() == kCatalogue.size(); }, 5000);
    }

    int historyRequests() const
    {
        int count = 0;
        for (const QJsonObject &frame : server.objects())
            count += frame.value(QLatin1String("req_code")).toInt() == 3;
        return count;
    }

    ChartManager *charts() const { return window->findChild<ChartManager *>(); }

    // Sends the reply of an asked chart after whatever was sent before, and
    // waits until the window and the chart files have taken both.
    bool sendAskedHistory(const QString &symbol, const QVector<CandleStick> &bars)
    {
        QSignalSpy ready(charts(), &ChartManager::readyChartHistory);
        server.sendJson(historyReply(symbol, 60, bars));
        const bool taken = QTest::qWaitFor(
            [&] {
                for (const QList<QVariant> &chart : qAsConst(ready)) {
                    if (chart.at(0).toString() == symbol && chart.at(1).toInt() == 60)
                        return true;
                }
                return false;
            },
            20000);
        charts()->waitForFileJobs();
        return taken;
    }

    // Which of the symbols have a last tick in the window's symbol store.
    QSet<QString> held(const QStringList &symbols)
    {
        QSet<QString> found;
        for (const QString &symbol : symbols) {
            if (!window->symbols().lastTick(symbol).symbol.isEmpty())
                found.insert(symbol);
        }
        return found;
    }

    int ticked(const QStringList &symbols) { return held(symbols).size(); }

    New_Order *orderDialog() const { return window->findChild<New_Order *>(); }

    // Which of the symbols the order dialog keeps a tick series of.
    QSet<QString> withTickSeries(const QStringList &symbols) const
    {
        QSet<QString> found;
        for (const QString &symbol : symbols) {
            if (!orderDialog()->lastTick(symbol).symbol.isEmpty())
                found.insert(symbol);
        }
        return found;
    }

    // Opens a buy position on each symbol and returns the price each was
    // valued at on arrival: the last tick of its symbol the position store
    // kept, or 0 without one.
    QHash<QString, double> pricesOfNewPositions(const QStringList &symbols)
    {
        QJsonArray positions;
        for (int i = 0; i < symbols.size(); ++i)
            positions.append(positionJson(i + 1, symbols.at(i), QStringLiteral("buy"), 0.1, 1.0, 5));
        server.sendJson(positionsMessage(positions));
        QHash<QString, double> prices;
        if (!QTest::qWaitFor([&] { return window->positions().openPositions().size() == symbols.size(); }, 20000))
            return prices;
        for (const Position &position : window->positions().openPositions())
            prices.insert(position.symbol, position.current_price);
        return prices;
    }

    // Sends a catalogue and waits until the symbol store has taken it. (After
    // a login the market watch shows what the workspace kept of it, not all.)
    bool sendSymbolList(const QStringList &symbols)
    {
        QJsonArray array;
        for (const QString &symbol : symbols)
            array.append(QJsonObject{ { "symbol", symbol }, { "digits", 5 }, { "c_size", 100000 } });
        server.sendJson(QJsonObject{ { "res_code", 8 }, { "array", array } });
        QStringList sorted = symbols;
        sorted.sort();
        return QTest::qWaitFor([&] { return window->symbols().symbolList() == sorted; }, 5000);
    }

    // Sends the ticks and waits until the window has taken all of them.
    bool sendTicks(const QList<QJsonObject> &ticks)
    {
        for (const QJsonObject &tick : ticks)
            server.sendJson(tick);
        // The client hands the ticks to the buffer before the messages sent
        // after them; the buffer's flush then hands them to the stores.
        if (!messagesTaken(*this))
            return false;
        auto *buffer = window->findChild<PriceDataBuffer *>();
        return buffer && QTest::qWaitFor([&] { return buffer->waitingTicks() == 0; }, 5000);
    }

    // The server drops the line; the client connects again by itself and
    // the window takes the new login reply as a login.
    bool logInAgain()
    {
        if (!QTest::qWaitFor([&] { return client->autoReconnect(); }, 5000))
            return false;
        const QString connected = QStringLiteral(":/sound/connected.wav");
        const int logins = playsOf(window.get(), connected);
        server.dropConnections();
        return QTest::qWaitFor([&] { return playsOf(window.get(), connected) > logins; }, 20000);
    }
};

} // namespace

class tst_UnaskedMarketData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.226"); }
    void init() { TestSupport::resetConfigRoot(); }

    void historyOfChartsNobodyOpenedIsNeitherKeptNorWritten()
    {
        Terminal t;
        QVERIFY(t.start());
        // A hundred replies for charts no window shows: other symbols, and
        // other periods of the symbols that are shown.
        const QVector<CandleStick> bars = wavyHourlyBars(500);
        for (int i = 0; i < 50; ++i) {
            t.server.sendJson(historyReply(QStringLiteral("NEW%1").arg(i), 60, bars));
            t.server.sendJson(historyReply(QStringLiteral("EURUSD"), 61 + i, bars));
        }
        QVERIFY(t.sendAskedHistory(QStringLiteral("EURUSD"), bars));
        // Answered once: a second reply for the chart is unasked too.
        t.server.sendJson(historyReply(QStringLiteral("EURUSD"), 60, wavyHourlyBars(800)));
        QVERIFY(t.sendAskedHistory(QStringLiteral("GBPUSD"), bars));

        QCOMPARE(historyFiles(), QStringList({ "EURUSD_60", "GBPUSD_60" }));
        QCOMPARE(t.charts()->candleSticks(QStringLiteral("EURUSD"), 60).size(), 500);
        for (const QString &symbol : { QStringLiteral("NEW0"), QStringLiteral("NEW49") })
            QVERIFY(t.charts()->candleSticks(symbol, 60).isEmpty());
        QVERIFY(t.charts()->candleSticks(QStringLiteral("EURUSD"), 61).isEmpty());
        QVERIFY(!t.charts()->waitsForHistory(QStringLiteral("EURUSD"), 60));
        QVERIFY(t.charts()->waitsForHistory(QStringLiteral("USDJPY"), 60));
    }

    void aReplyBeyondTheBoundKeepsItsNewestBars()
    {
        Terminal t;
        QVERIFY(t.start());
        const int bound = ChartManager::kMaxBarsPerReply;
        const QVector<CandleStick> bars = wavyHourlyBars(bound + 500, 1000000000);
        QVERIFY(t.sendAskedHistory(QStringLiteral("EURUSD"), bars));

        const QVector<CandleStick> cached = t.charts()->candleSticks(QStringLiteral("EURUSD"), 60);
        QCOMPARE(cached.size(), bound);
        QCOMPARE(cached.first().timestamp, bars.at(500).timestamp);
        QCOMPARE(cached.last().timestamp, bars.last().timestamp);
        QCOMPARE(cached.last(), bars.last());
        // The file holds every bar of the cache but the newest, still forming.
        const QFileInfo file(accountFolderPath(QStringLiteral("Local"), kLogin)
                             + QStringLiteral("/ChartHistory/EURUSD_60"));
        QCOMPARE(file.size(), qint64(bound - 1) * 40);
    }

    void ticksOfSymbolsOutsideTheCatalogueAreKeptForAFewOnly()
    {
        Terminal t;
        QVERIFY(t.start());
        QStringList invented;
        for (int i = 0; i < 1000; ++i) {
            invented.append(QStringLiteral("INV%1").arg(i));
            t.server.sendJson(LoggedInTerminal::tick(invented.last(), 1.1, 1.2));
        }
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.1, 1.2)));

        QCOMPARE(t.ticked(invented), SymbolDataStorage::kMaxUncataloguedSymbols);
        QCOMPARE(t.ticked({ QStringLiteral("EURUSD") }), 1);
        // Nothing waits in the tick buffer once it has flushed.
        auto *buffer = t.window->findChild<PriceDataBuffer *>();
        QVERIFY(buffer);
        QTRY_COMPARE(buffer->waitingTicks(), 0);

        // Symbols the catalogue takes in later have their ticks kept again.
        QList<CatalogueSymbol> larger = kCatalogue;
        larger.append({ QStringLiteral("INV999") });
        QVERIFY(t.sendCatalogue(larger));
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("INV999"), 1.3, 1.4)));
        QCOMPARE(t.window->symbols().lastTick(QStringLiteral("INV999")).bid, 1.3);
    }

    void catalogueAfterCatalogueOfNewSymbolsKeepsTheWindowsTicksBounded_data()
    {
        QTest::addColumn<bool>("loginBeforeEach");
        QTest::addColumn<bool>("catalogues");
        QTest::addColumn<int>("bound");
        const int uncatalogued = SymbolDataStorage::kMaxUncataloguedSymbols;
        QTest::newRow("catalogues in one session") << false << true << kNewSymbols + 1 + uncatalogued;
        QTest::newRow("a login before each catalogue") << true << true << kNewSymbols + 1 + uncatalogued;
        // Ticks outside any catalogue: what the symbol store holds, and what
        // it held when the login began.
        QTest::newRow("logins without a catalogue") << true << false << 2 * uncatalogued;
    }
    void catalogueAfterCatalogueOfNewSymbolsKeepsTheWindowsTicksBounded()
    {
        QFETCH(bool, loginBeforeEach);
        QFETCH(bool, catalogues);
        QFETCH(int, bound);
        Terminal t;
        QVERIFY(t.logIn(kLogin));
        const QString euro = QStringLiteral("EURUSD");
        QStringList everySymbol{ euro };
        QSet<QString> heldAtLogin;
        for (int round = 0; round < 4; ++round) {
            if (loginBeforeEach && round > 0) {
                heldAtLogin = t.held(everySymbol);
                QVERIFY(t.logInAgain());
            }
            QStringList catalogue{ euro };
            QList<QJsonObject> ticks;
            for (int i = 0; i < kNewSymbols; ++i) {
                const QString symbol = QStringLiteral("NEW%1_%2").arg(round).arg(i);
                catalogue.append(symbol);
                everySymbol.append(symbol);
                ticks.append(LoggedInTerminal::tick(symbol, 1.1, 1.2));
            }
            ticks.append(LoggedInTerminal::tick(euro, 1.1 + round / 100.0, 1.2));
            if (catalogues)
                QVERIFY(t.sendSymbolList(catalogue));
            QVERIFY(t.sendTicks(ticks));
        }

        const QSet<QString> held = t.held(everySymbol);
        const QSet<QString> mayHold = held + heldAtLogin;
        // Every tick the symbol store took reached the window's stores, and
        // they keep no symbol it has forgotten since the last login began.
        const QSet<QString> series = t.withTickSeries(everySymbol);
        QVERIFY(series.contains(held));
        QVERIFY2(mayHold.contains(series), qPrintable(QString::number(series.size())));
        QVERIFY2(series.size() <= bound, qPrintable(QString::number(series.size())));

        const QHash<QString, double> prices = t.pricesOfNewPositions(everySymbol);
        QCOMPARE(prices.size(), everySymbol.size());
        QSet<QString> priced;
        for (auto it = prices.cbegin(); it != prices.cend(); ++it) {
            if (it.value() != 0)
                priced.insert(it.key());
        }
        QVERIFY(priced.contains(held));
        QVERIFY2(mayHold.contains(priced), qPrintable(QString::number(priced.size())));
        QVERIFY2(priced.size() <= bound, qPrintable(QString::number(priced.size())));
    }

    void aLoginKeepsThePricesOfTheSymbolsTheCatalogueStillLists()
    {
        Terminal t;
        QVERIFY(t.logIn(kLogin));
        QVERIFY(t.sendCatalogue(kCatalogue));
        t.window->show();
        const QString euro = QStringLiteral("EURUSD");
        t.doubleClickMarketRow(t.marketWatchRow(euro));
        QTRY_VERIFY(t.orderDialog()->isVisible());
        QCOMPARE(t.orderDialog()->currentSymbol(), euro);
        QVERIFY(t.sendTicks({ LoggedInTerminal::tick(euro, 1.1, 1.2),
                              LoggedInTerminal::tick(QStringLiteral("USDJPY"), 150.0, 150.02, 3),
                              LoggedInTerminal::tick(QStringLiteral("OUTSIDE"), 2.0, 2.1) }));

        // The server drops USDJPY, and never listed OUTSIDE.
        QVERIFY(t.logInAgain());
        QVERIFY(t.sendSymbolList({ euro, QStringLiteral("GBPUSD"), QStringLiteral("NEWONE") }));

        const QStringList symbols{ euro, QStringLiteral("USDJPY"), QStringLiteral("OUTSIDE"),
                                   QStringLiteral("NEWONE") };
        QStringList prices;
        const QHash<QString, double> valued = t.pricesOfNewPositions(symbols);
        for (const QString &symbol : symbols)
            prices.append(QStringLiteral("%1 at %2").arg(symbol).arg(valued.value(symbol, -1)));
        QCOMPARE(prices, QStringList({ "EURUSD at 1.1", "USDJPY at 0", "OUTSIDE at 0", "NEWONE at 0" }));
        QCOMPARE(t.withTickSeries(symbols).values(), QList<QString>{ euro });
        // The dialog, still on EURUSD, still draws the tick from before the login.
        QVERIFY(t.orderDialog()->isVisible());
        auto *chart = t.orderDialog()->findChild<QCustomPlot *>(QStringLiteral("tickGraphWidget"));
        QTRY_COMPARE(chart->graph(0)->dataCount(), 1);
        QCOMPARE(chart->graph(0)->data()->at(0)->value, 1.1);
    }

    void namesLongerThanAnySymbolAreRefusedWithOneLine()
    {
        Terminal t;
        QVERIFY(t.start());
        LoggedLines journal(QStringLiteral("Network"));
        const QString longName = QString(100000, QLatin1Char('X'));
        // In the catalogue, in ticks and in a chart history.
        QJsonArray catalogue;
        for (const QString &symbol : { QStringLiteral("EURUSD"), longName })
            catalogue.append(QJsonObject{ { "symbol", symbol }, { "digits", 5 }, { "c_size", 100000 } });
        t.server.sendJson(QJsonObject{ { "res_code", 8 }, { "array", catalogue } });
        QTRY_COMPARE(t.window->symbols().symbolList(), QStringList{ "EURUSD" });
        const QString sixtyFour(SymbolDataStorage::kMaxSymbolLength, QLatin1Char('Y'));
        for (const QString &symbol : { longName + 'A', longName + 'B', sixtyFour })
            t.server.sendJson(LoggedInTerminal::tick(symbol, 1.1, 1.2));
        t.server.sendJson(historyReply(longName, 60, wavyHourlyBars(10)));
        QVERIFY(t.sendAskedHistory(QStringLiteral("EURUSD"), wavyHourlyBars(10)));
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.1, 1.2)));

        QCOMPARE(t.ticked({ longName + 'A', longName + 'B' }), 0);
        QCOMPARE(t.ticked({ sixtyFour }), 1);
        QVERIFY(t.charts()->candleSticks(longName, 60).isEmpty());
        QTRY_COMPARE(journal.lines().size(), 1);
        QVERIFY2(journal.lines().at(0).startsWith(QStringLiteral("Symbol names longer than 64 characters refused: ")),
                 qPrintable(journal.lines().at(0)));
    }
};

QTEST_MAIN(tst_UnaskedMarketData)
#include "tst_unaskedmarketdata.moc"
