// What a trade server sends beyond what the terminal asked for, through the
// window as the program builds it: chart history of charts nobody opened,
// more bars than a chart can use, ticks of symbols the catalogue does not
// hold, names no symbol has. Memory and disk keep to their bounds.

#include "client_terminal.h"

#include "chartfixture.h"
#include "chartmanager.h"
#include "loggedinterminal.h"
#include "loggedlines.h"
#include "pricedatabuffer.h"
#include "symboldatastorage.h"
#include "testsupport.h"
#include "workspacefiles.h"

#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace TestSupport;

namespace {

constexpr qint64 kLogin = 1001;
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

    // How many of the symbols have a last tick in the window's store.
    int ticked(const QStringList &symbols)
    {
        int count = 0;
        for (const QString &symbol : symbols)
            count += !window->symbols().lastTick(symbol).symbol.isEmpty();
        return count;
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
        QCOMPARE(t.charts()->unansweredRequests(QStringLiteral("EURUSD"), 60), 0);
        QCOMPARE(t.charts()->unansweredRequests(QStringLiteral("USDJPY"), 60), 1);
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
