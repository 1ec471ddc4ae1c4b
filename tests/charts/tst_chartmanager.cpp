// The candle cache of the chart manager: history requests, replies, finished
// bars, the history files of each account and the worker that reads and
// writes them.

#include "chartmanager.h"

#include "candletext.h"
#include "configroot.h"
#include "filesizelimit.h"
#include "historyfile.h"
#include "loggedinclient.h"
#include "loggedlines.h"
#include "messagemailbox.h"
#include "pricedatabuffer.h"
#include "testsupport.h"
#include "workspacefiles.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

const QString kServer = QStringLiteral("Main");
constexpr qint64 kAccountA = 1001;
constexpr qint64 kAccountB = 2002;

CandleStick bar(qint64 time, double close)
{
    return CandleStick{ time, close - 0.001, close + 0.002, close - 0.002, close };
}

QJsonObject reply(const QString &symbol, int interval, const QVector<CandleStick> &bars)
{
    QJsonArray array;
    for (const CandleStick &b : bars)
        array.append(QJsonObject{ { "datetime", b.timestamp }, { "open", b.open }, { "high", b.high },
                                  { "low", b.low }, { "close", b.close } });
    return QJsonObject{ { "res_code", 3 }, { "symbol", symbol }, { "interval", interval }, { "array", array } };
}

QString historyPath(qint64 login, const QString &name, const QString &server = kServer)
{
    return accountFolderPath(server, login) + QStringLiteral("/ChartHistory/") + name;
}

void writeHistory(qint64 login, const QString &name, const QByteArray &bytes)
{
    const QString path = historyPath(login, name);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QVector<qint64> timesOf(const QVector<CandleStick> &bars)
{
    QVector<qint64> times;
    for (const CandleStick &b : bars)
        times.append(b.timestamp);
    return times;
}

QSet<QString> emitted(const QSignalSpy &spy)
{
    QSet<QString> charts;
    for (const QList<QVariant> &arguments : spy)
        charts.insert(arguments.at(0).toString() + QLatin1Char('/') + arguments.at(1).toString());
    return charts;
}

// M1 bars as minutes from `minute0` with the source of each, told by its
// close: "-1f 0s 1c" (the file's, the server's, a chart's).
constexpr double kFileClose = 1.1;
constexpr double kServerClose = 1.2;
constexpr double kChartClose = 1.3;

QString minutesAndSources(const QVector<CandleStick> &bars, qint64 minute0)
{
    QStringList minutes;
    for (const CandleStick &b : bars) {
        const char source = b.close == kFileClose ? 'f' : b.close == kServerClose ? 's' : b.close == kChartClose ? 'c' : '?';
        minutes.append(QStringLiteral("%1%2").arg((b.timestamp - minute0) / 60).arg(QLatin1Char(source)));
    }
    return minutes.join(QLatin1Char(' '));
}

// Bar times as minutes from `minute0`: "-2 -1 0".
QString minutesOf(const QVector<CandleStick> &bars, qint64 minute0)
{
    QStringList minutes;
    for (const CandleStick &b : bars)
        minutes.append(QString::number((b.timestamp - minute0) / 60));
    return minutes.join(QLatin1Char(' '));
}

// Minutes `from` to `to` of one source, as minutesAndSources() lists them.
QString run(int from, int to, char source)
{
    QStringList minutes;
    for (int minute = from; minute <= to; ++minute)
        minutes.append(QStringLiteral("%1%2").arg(minute).arg(QLatin1Char(source)));
    return minutes.join(QLatin1Char(' '));
}

// The server's answer to a request the manager sent for the reply's chart.
void answer(ChartManager &manager, const QJsonObject &message)
{
    manager.requestChartHistory(message.value("symbol").toString(), message.value("interval").toInt(), 0, -1);
    manager.updateChartHistoryFromServer(message);
}

// A chart manager that asks a logged-in client, its replies wired as the
// main window wires them, with a short wait for an answer.
struct WiredManager
{
    static constexpr int kAnswerTimeoutMs = 300;

    explicit WiredManager(int answerTimeoutMs = kAnswerTimeoutMs)
        : manager(&session.client, answerTimeoutMs)
    {
        QObject::connect(&session.client, &TradeClient::chartHistoryReceived, &manager,
                         &ChartManager::updateChartHistoryFromServer);
    }

    // As a chart window opens: it shows the chart and asks for its history.
    void openChart(const QString &symbol, int period = 60, qint64 from = 1000)
    {
        manager.chartOpened(symbol, period);
        manager.requestChartHistory(symbol, period, from, -1);
    }

    // The chart's history requests the server received on the login-th
    // connection and later ones, in order.
    QList<QJsonObject> asksOf(const QString &symbol, int period = 60, int login = 1) const
    {
        return session.server.chartHistoryRequests(symbol, period, login);
    }
    int asks(const QString &symbol, int period = 60, int login = 1) const
    {
        return asksOf(symbol, period, login).size();
    }

    TestSupport::LoggedInClient session;
    ChartManager manager;
};

// Until the loader's results, queued to the window thread, have arrived.
void settle(ChartManager &manager)
{
    manager.waitForFileJobs();
    QCoreApplication::processEvents();
}

} // namespace

class tst_ChartManager : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestSupport::resetConfigRoot(); }

    void historyRequestsCarryTheChartAndTheAccount_data();
    void historyRequestsCarryTheChartAndTheAccount();
    void aRequestTakenWhileTheFilesAreReadAsksOnlyForWhatTheyLack();
    void aReplyMergesIntoTheCacheAndTheFileKeepsAllButTheNewestBar();
    void repliesWithoutBarsSymbolOrPeriodChangeNothing_data();
    void repliesWithoutBarsSymbolOrPeriodChangeNothing();
    void aFinishedBarIsCachedAndAppended();
    void theLoaderReadsEveryHistoryFileOfTheAccount();
    void aReplyBeforeTheLoaderFinishedLosesNothingOnDiskOrInMemory();
    void switchingAccountsWhileFilesAreInFlightKeepsEachAccountsBars();
    void theSameAccountAgainNeitherEmptiesNorReloads();
    void unsafeNamesAreKeptInMemoryOnly();
    void queuedFileJobsStillRunWhenTheManagerGoes();
    void aDeletedAccountGetsFilesAgainOnlyWhenItsFolderIsBack();
    void aWriteTheDiskCutsShortKeepsTheHistoryFileWhole_data();
    void aWriteTheDiskCutsShortKeepsTheHistoryFileWhole();
    void aChartWithoutAnAnswerAsksAgain_data();
    void aChartWithoutAnAnswerAsksAgain();
    void aServerThatNeverAnswersIsAskedAFewTimesOnly();
    void aServerStillAnsweringIsNotAskedAgain();
    void theWaitBeforeAskingAgainDoublesWithEachAsk();
    void aBarFinishedWhileTheChartWaitsLeavesNoGap_data();
    void aBarFinishedWhileTheChartWaitsLeavesNoGap();
    void barsFinishedWhileTheChartWaitsJoinItsAnswer_data();
    void barsFinishedWhileTheChartWaitsJoinItsAnswer();
    void aChartHoldsTheNewestBarsOfAReplyAtMost_data();
    void aChartHoldsTheNewestBarsOfAReplyAtMost();
    void barsHeldForOneAccountNeverReachAnother();
    void aBarBegunMidMinuteKeepsWhatTheServerSawOfIt_data();
    void aBarBegunMidMinuteKeepsWhatTheServerSawOfIt();
    void aBarWhoseTimeTheFileHasIsNeverWrittenTwice();
    void aRepeatsAnswerAfterTheFirstFillsTheMinutesTheFirstLacked();
    void aBarFromTheFutureInAnAnswerIsLeftOut();
    void aBarFromTheFutureInAHistoryFileIsLeftOutAndRewrittenAway();
    void aConnectionBusyAnsweringOthersStillAsksALostChartAgain();
    void aBusyMarketsTicksLeaveALostChartsRepeatOnItsTimeout();
    void theFirstRepeatLeavesOnceTheAnswerIsOverdue();
    void aChartAnswerDroppedOnItsWayToTheWindowComesWithTheRepeat();
    void anAnswerToTheRepeatAfterTheFirstAnswerIsTakenToo();
    void aNewConnectionAsksEachWaitingChartOnce_data();
    void aNewConnectionAsksEachWaitingChartOnce();
    void chartsAnsweredInAnotherOrderThanAskedEachGetTheirBars();
};

void tst_ChartManager::historyRequestsCarryTheChartAndTheAccount_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("interval");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<bool>("sent");
    QTest::newRow("newest bars") << "EURUSD" << 60 << qint64(1700000000) << qint64(-1) << true;
    QTest::newRow("from the epoch, monthly") << "XAUUSD" << 40000 << qint64(0) << qint64(-1) << true;
    QTest::newRow("a time beyond 32 bits") << "EURUSD" << 1 << qint64(5000000000) << qint64(5000000600) << true;
    QTest::newRow("from below 0") << "EURUSD" << 60 << qint64(-1) << qint64(-1) << false;
    QTest::newRow("period 0") << "EURUSD" << 0 << qint64(0) << qint64(-1) << false;
    QTest::newRow("no symbol") << "" << 60 << qint64(0) << qint64(-1) << false;
}

void tst_ChartManager::historyRequestsCarryTheChartAndTheAccount()
{
    QFETCH(QString, symbol);
    QFETCH(int, interval);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(bool, sent);

    TestSupport::LoggedInClient session;
    QVERIFY(session.loggedIn());
    ChartManager manager(&session.client);
    manager.requestChartHistory(symbol, interval, from, to);
    // A request that follows shows that the one before was sent or dropped.
    manager.requestChartHistory(QStringLiteral("MARKER"), 5, 0, -1);
    QTRY_VERIFY(!session.requests(3).isEmpty() && session.requests(3).last().value("symbol") == "MARKER");

    const QList<QJsonObject> requests = session.requests(3);
    QCOMPARE(requests.size(), sent ? 2 : 1);
    if (sent) {
        const QJsonObject expected{ { "from", from }, { "to", to }, { "symbol", symbol }, { "interval", interval },
                                    { "req_code", 3 }, { "login", TestSupport::LoggedInClient::kLogin } };
        QCOMPARE(requests.first(), expected);
    }
}

void tst_ChartManager::aRequestTakenWhileTheFilesAreReadAsksOnlyForWhatTheyLack()
{
    writeHistory(TestSupport::LoggedInClient::kLogin, QStringLiteral("EURUSD_60"),
                 HistoryFile::encode({ bar(3600, 1.1), bar(7200, 1.2) }));
    TestSupport::LoggedInClient session;
    QVERIFY(session.loggedIn());
    ChartManager manager(&session.client);
    // A chart opened at login asks at once, before the files are read.
    manager.setAccount(TestSupport::LoggedInClient::kLogin, kServer);
    QVERIFY(manager.isLoadingHistory());
    manager.requestChartHistory(QStringLiteral("EURUSD"), 60, 1000, -1);
    manager.requestChartHistory(QStringLiteral("GBPUSD"), 60, 1000, -1);
    // A second chart of the same waits with the first: its request brings
    // all the second asks for.
    manager.requestChartHistory(QStringLiteral("EURUSD"), 60, 9000, -1);
    QTRY_COMPARE(session.requests(3).size(), 2);
    QVERIFY(!manager.isLoadingHistory());
    QList<qint64> froms;
    for (const QJsonObject &request : session.requests(3))
        froms.append(qint64(request.value("from").toDouble()));
    QCOMPARE(froms, QList<qint64>({ 7200, 1000 }));

    // A switch of account drops what was waiting for the old one.
    manager.setAccount(kAccountB, kServer);
    manager.requestChartHistory(QStringLiteral("EURUSD"), 60, 1000, -1);
    manager.setAccount(kAccountA, kServer);
    settle(manager);
    manager.requestChartHistory(QStringLiteral("MARKER"), 5, 0, -1);
    QTRY_COMPARE(session.requests(3).size(), 3);
    QCOMPARE(session.requests(3).last().value("symbol").toString(), QStringLiteral("MARKER"));
}

void tst_ChartManager::aReplyMergesIntoTheCacheAndTheFileKeepsAllButTheNewestBar()
{
    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    QSignalSpy ready(&manager, &ChartManager::readyChartHistory);
    const QString file = historyPath(kAccountA, QStringLiteral("EURUSD_60"));

    // A first reply of one bar: cached and announced, but nothing finished to write.
    answer(manager, reply(QStringLiteral("EURUSD"), 60, { bar(3600, 1.1) }));
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.first(), QList<QVariant>({ QStringLiteral("EURUSD"), 60 }));
    manager.waitForFileJobs();
    QVERIFY(!QFile::exists(file));

    answer(manager, reply(QStringLiteral("EURUSD"), 60, { bar(7200, 1.2), bar(10800, 1.3) }));
    QCOMPARE(ready.size(), 2);
    manager.waitForFileJobs();
    QCOMPARE(timesOf(HistoryFile::read(file)), QVector<qint64>({ 3600, 7200 }));

    // The next reply replaces the bars of its times and keeps the others.
    answer(manager, reply(QStringLiteral("EURUSD"), 60, { bar(10800, 1.35), bar(14400, 1.4) }));
    QCOMPARE(ready.size(), 3);
    const QVector<CandleStick> cached = manager.candleSticks(QStringLiteral("EURUSD"), 60);
    QCOMPARE(timesOf(cached), QVector<qint64>({ 3600, 7200, 10800, 14400 }));
    QCOMPARE(cached.at(2).close, 1.35);
    manager.waitForFileJobs();
    QCOMPARE(HistoryFile::read(file), cached.mid(0, 3));
    // Other periods of the symbol are untouched.
    QVERIFY(manager.candleSticks(QStringLiteral("EURUSD"), 5).isEmpty());
}

void tst_ChartManager::repliesWithoutBarsSymbolOrPeriodChangeNothing_data()
{
    QTest::addColumn<QJsonObject>("message");
    const QJsonObject good = reply(QStringLiteral("EURUSD"), 60, { bar(3600, 1.1), bar(7200, 1.2) });
    QJsonObject noArray = good;
    noArray.remove("array");
    QJsonObject arrayAsText = good;
    arrayAsText.insert("array", "[]");
    QJsonObject noSymbol = good;
    noSymbol.insert("symbol", "");
    QJsonObject periodZero = good;
    periodZero.insert("interval", 0);
    QJsonObject periodAsText = good;
    periodAsText.insert("interval", "60");
    QTest::newRow("empty array") << reply(QStringLiteral("EURUSD"), 60, {});
    QTest::newRow("no array") << noArray;
    QTest::newRow("array of the wrong type") << arrayAsText;
    QTest::newRow("empty symbol") << noSymbol;
    QTest::newRow("period 0") << periodZero;
    QTest::newRow("period as text") << periodAsText;
    QTest::newRow("no bar with a time") << QJsonObject{ { "symbol", "EURUSD" }, { "interval", 60 },
                                                        { "array", QJsonArray{ QJsonObject{ { "open", 1 } } } } };
}

void tst_ChartManager::repliesWithoutBarsSymbolOrPeriodChangeNothing()
{
    QFETCH(QJsonObject, message);
    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    QSignalSpy ready(&manager, &ChartManager::readyChartHistory);
    manager.requestChartHistory(QStringLiteral("EURUSD"), 60, 0, -1);
    manager.updateChartHistoryFromServer(message);
    QVERIFY(ready.isEmpty());
    QVERIFY(manager.candleSticks(QStringLiteral("EURUSD"), 60).isEmpty());
    manager.waitForFileJobs();
    QVERIFY(!QDir(historyPath(kAccountA, QString())).exists());
}

void tst_ChartManager::aFinishedBarIsCachedAndAppended()
{
    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    const QString file = historyPath(kAccountA, QStringLiteral("EURUSD_5"));

    // Nothing cached for the chart: the bar is neither kept nor written.
    manager.appendCandleStick(QStringLiteral("EURUSD"), 5, 300, 1, 1, 1, 1);
    QVERIFY(manager.candleSticks(QStringLiteral("EURUSD"), 5).isEmpty());

    answer(manager, reply(QStringLiteral("EURUSD"), 5, { bar(300, 1.0), bar(600, 1.1) }));
    manager.waitForFileJobs();
    QCOMPARE(QFileInfo(file).size(), qint64(40));

    // Older than the newest cached bar: ignored.
    manager.appendCandleStick(QStringLiteral("EURUSD"), 5, 300, 9, 9, 9, 9);
    // The newest bar's own time, which the reply's bar still forming held:
    // joined with it in memory and appended to the file, which lacked it.
    manager.appendCandleStick(QStringLiteral("EURUSD"), 5, 600, 1.1, 1.2, 1.0, 1.15);
    manager.appendCandleStick(QStringLiteral("EURUSD"), 5, 900, 1.15, 1.16, 1.14, 1.16);
    const QVector<CandleStick> expected = { bar(300, 1.0), CandleStick{ 600, bar(600, 1.1).open, 1.2, 1.0, 1.15 },
                                            CandleStick{ 900, 1.15, 1.16, 1.14, 1.16 } };
    QCOMPARE(manager.candleSticks(QStringLiteral("EURUSD"), 5), expected);
    manager.waitForFileJobs();
    QCOMPARE(QFileInfo(file).size(), qint64(3 * 40));
    QCOMPARE(HistoryFile::read(file), expected);
}

void tst_ChartManager::theLoaderReadsEveryHistoryFileOfTheAccount()
{
    writeHistory(kAccountA, QStringLiteral("EURUSD_60"), HistoryFile::encode({ bar(3600, 1.1), bar(7200, 1.2) }));
    writeHistory(kAccountA, QStringLiteral("US_TECH_100_1440"), HistoryFile::encode({ bar(86400, 15000) }));
    writeHistory(kAccountA, QStringLiteral("EURUSD_H1"), HistoryFile::encode({ bar(3600, 1.1) }));
    writeHistory(kAccountA, QStringLiteral("README"), HistoryFile::encode({ bar(3600, 1.1) }));
    writeHistory(kAccountA, QStringLiteral("GBPUSD_60"), QByteArray());
    // One and a half records: the whole one is read, the rest is no bar of zeros.
    writeHistory(kAccountA, QStringLiteral("XAUUSD_5"),
                 HistoryFile::encode({ bar(300, 2000), bar(600, 2001) }).left(60));
    QVERIFY(QDir().mkpath(historyPath(kAccountA, QStringLiteral("AUDUSD_5"))));

    ChartManager manager(nullptr);
    QSignalSpy ready(&manager, &ChartManager::readyChartHistory);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("partial record")));
    manager.setAccount(kAccountA, kServer);
    settle(manager);

    QCOMPARE(emitted(ready), QSet<QString>({ "EURUSD/60", "US_TECH_100/1440", "EURUSD/0", "XAUUSD/5" }));
    QCOMPARE(ready.size(), 4);
    QCOMPARE(timesOf(manager.candleSticks(QStringLiteral("EURUSD"), 60)), QVector<qint64>({ 3600, 7200 }));
    QCOMPARE(manager.candleSticks(QStringLiteral("US_TECH_100"), 1440).size(), 1);
    QCOMPARE(manager.candleSticks(QStringLiteral("XAUUSD"), 5), QVector<CandleStick>({ bar(300, 2000) }));
    QVERIFY(manager.candleSticks(QStringLiteral("GBPUSD"), 60).isEmpty());
}

void tst_ChartManager::aReplyBeforeTheLoaderFinishedLosesNothingOnDiskOrInMemory()
{
    writeHistory(kAccountA, QStringLiteral("EURUSD_60"),
                 HistoryFile::encode({ bar(3600, 1.1), bar(7200, 1.2), bar(10800, 9.9) }));
    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    // The reply is taken before the loader's bars reach the window thread.
    answer(manager, 
        reply(QStringLiteral("EURUSD"), 60, { bar(10800, 1.3), bar(14400, 1.4), bar(18000, 1.5) }));
    settle(manager);

    const QVector<CandleStick> expected = { bar(3600, 1.1), bar(7200, 1.2), bar(10800, 1.3), bar(14400, 1.4),
                                            bar(18000, 1.5) };
    // The file's bars fill only the times the reply did not bring.
    QCOMPARE(manager.candleSticks(QStringLiteral("EURUSD"), 60), expected);
    // The rewrite merged with the file instead of replacing it.
    QCOMPARE(HistoryFile::read(historyPath(kAccountA, QStringLiteral("EURUSD_60"))), expected.mid(0, 4));
}

void tst_ChartManager::switchingAccountsWhileFilesAreInFlightKeepsEachAccountsBars()
{
    writeHistory(kAccountA, QStringLiteral("EURUSD_60"), HistoryFile::encode({ bar(3600, 1.1) }));
    writeHistory(kAccountB, QStringLiteral("GBPUSD_60"), HistoryFile::encode({ bar(3600, 1.3) }));
    ChartManager manager(nullptr);
    QSignalSpy ready(&manager, &ChartManager::readyChartHistory);

    // A's files are still being read when B logs in.
    manager.setAccount(kAccountA, kServer);
    manager.setAccount(kAccountB, kServer);
    settle(manager);
    QCOMPARE(emitted(ready), QSet<QString>({ "GBPUSD/60" }));
    QVERIFY(manager.candleSticks(QStringLiteral("EURUSD"), 60).isEmpty());
    QCOMPARE(manager.candleSticks(QStringLiteral("GBPUSD"), 60).size(), 1);

    // A reply and a finished bar taken for A are written to A's folder, even
    // when B has logged in before the worker gets to them.
    manager.setAccount(kAccountA, kServer);
    settle(manager);
    answer(manager, reply(QStringLiteral("USDJPY"), 60, { bar(3600, 150), bar(7200, 151) }));
    manager.appendCandleStick(QStringLiteral("USDJPY"), 60, 7200, 151, 151, 151, 151);
    manager.setAccount(kAccountB, kServer);
    settle(manager);
    QCOMPARE(timesOf(HistoryFile::read(historyPath(kAccountA, QStringLiteral("USDJPY_60")))),
             QVector<qint64>({ 3600, 7200 }));
    QVERIFY(!QFile::exists(historyPath(kAccountB, QStringLiteral("USDJPY_60"))));
    QVERIFY(manager.candleSticks(QStringLiteral("USDJPY"), 60).isEmpty());
    QCOMPARE(manager.candleSticks(QStringLiteral("GBPUSD"), 60).size(), 1);
}

void tst_ChartManager::theSameAccountAgainNeitherEmptiesNorReloads()
{
    writeHistory(kAccountA, QStringLiteral("EURUSD_60"), HistoryFile::encode({ bar(3600, 1.1) }));
    writeHistory(kAccountA, QStringLiteral("EURUSD_60"), HistoryFile::encode({ bar(3600, 1.1) }));
    QVERIFY(QDir().mkpath(accountFolderPath(QStringLiteral("Other"), kAccountA)));
    ChartManager manager(nullptr);
    QSignalSpy ready(&manager, &ChartManager::readyChartHistory);
    manager.setAccount(kAccountA, kServer);
    settle(manager);
    answer(manager, reply(QStringLiteral("GBPUSD"), 60, { bar(3600, 1.3) }));
    QCOMPARE(ready.size(), 2);
    const quint64 generation = manager.accountGeneration();

    manager.setAccount(kAccountA, kServer);
    settle(manager);
    QCOMPARE(ready.size(), 2);
    QCOMPARE(manager.accountGeneration(), generation);
    QCOMPARE(manager.candleSticks(QStringLiteral("GBPUSD"), 60).size(), 1);

    // The same login on another server is another account.
    manager.setAccount(kAccountA, QStringLiteral("Other"));
    settle(manager);
    QVERIFY(manager.accountGeneration() != generation);
    QVERIFY(manager.candleSticks(QStringLiteral("GBPUSD"), 60).isEmpty());
    QVERIFY(manager.candleSticks(QStringLiteral("EURUSD"), 60).isEmpty());
}

void tst_ChartManager::unsafeNamesAreKeptInMemoryOnly()
{
    const QString root = configRootPath();
    const auto filesUnder = [](const QString &folder) {
        QStringList files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    };
    QVERIFY(QDir().mkpath(root));

    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    for (const QString &symbol : { QStringLiteral("../../escape"), QStringLiteral("a/b"), QStringLiteral("..") }) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot name a file")));
        answer(manager, reply(symbol, 60, { bar(3600, 1.1), bar(7200, 1.2) }));
        QCOMPARE(manager.candleSticks(symbol, 60).size(), 2);
    }
    manager.waitForFileJobs();
    QVERIFY(filesUnder(QFileInfo(root).path()).isEmpty());

    // A server whose name is no folder: no files at all, the cache still works.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot name a folder")));
    manager.setAccount(kAccountA, QStringLiteral("../up"));
    QVERIFY(manager.historyFolder().isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot name a folder")));
    answer(manager, reply(QStringLiteral("EURUSD"), 60, { bar(3600, 1.1), bar(7200, 1.2) }));
    QCOMPARE(manager.candleSticks(QStringLiteral("EURUSD"), 60).size(), 2);
    manager.waitForFileJobs();
    QVERIFY(filesUnder(QFileInfo(root).path()).isEmpty());
}

void tst_ChartManager::queuedFileJobsStillRunWhenTheManagerGoes()
{
    {
        ChartManager manager(nullptr);
        manager.setAccount(kAccountA, kServer);
        for (int i = 0; i < 50; ++i) {
            const QString symbol = QStringLiteral("SYM%1").arg(i);
            answer(manager, reply(symbol, 1, { bar(60, 1), bar(120, 2), bar(180, 3) }));
            manager.appendCandleStick(symbol, 1, 180, 3, 3, 3, 3);
        }
    }
    for (int i = 0; i < 50; ++i)
        QCOMPARE(HistoryFile::read(historyPath(kAccountA, QStringLiteral("SYM%1_1").arg(i))).size(), 3);
}

void tst_ChartManager::aDeletedAccountGetsFilesAgainOnlyWhenItsFolderIsBack()
{
    const QString folder = accountFolderPath(kServer, kAccountA);
    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    // Another account's Delete leaves this one's files alone.
    manager.forgetAccountFiles(kAccountB, kServer);
    answer(manager, reply(QStringLiteral("EURUSD"), 60, { bar(3600, 1.1), bar(7200, 1.2) }));
    for (int i = 0; i < 50; ++i)
        answer(manager, reply(QStringLiteral("SYM%1").arg(i), 1, { bar(60, 1), bar(120, 2), bar(180, 3) }));

    // What was queued has run when the Delete goes on to remove the folder.
    manager.forgetAccountFiles(kAccountA, kServer);
    QCOMPARE(HistoryFile::read(historyPath(kAccountA, QStringLiteral("SYM49_1"))).size(), 2);
    QVERIFY(QDir(folder).removeRecursively());

    // A reply, a finished bar and a chart's settings: kept in memory only,
    // also after the terminal's own login to the same account.
    manager.setAccount(kAccountA, kServer);
    answer(manager, reply(QStringLiteral("EURUSD"), 60, { bar(7200, 1.2), bar(10800, 1.3) }));
    manager.appendCandleStick(QStringLiteral("EURUSD"), 60, 14400, 1.3, 1.4, 1.2, 1.35);
    manager.setChartColors(QStringLiteral("EURUSD"), 60, ChartManager::defaultColors(), true);
    manager.waitForFileJobs();
    QVERIFY(!QDir(folder).exists());
    QCOMPARE(manager.candleSticks(QStringLiteral("EURUSD"), 60).size(), 4);

    // A login the trader starts makes the folder again: the files follow.
    QVERIFY(QDir().mkpath(folder));
    manager.appendCandleStick(QStringLiteral("EURUSD"), 60, 18000, 1.35, 1.4, 1.3, 1.36);
    manager.waitForFileJobs();
    QCOMPARE(timesOf(HistoryFile::read(historyPath(kAccountA, QStringLiteral("EURUSD_60")))), QVector<qint64>{ 18000 });
}

void tst_ChartManager::aWriteTheDiskCutsShortKeepsTheHistoryFileWhole_data()
{
    QTest::addColumn<bool>("finishedBar");
    QTest::newRow("a reply's rewrite") << false;
    QTest::newRow("a finished bar's record") << true;
}

void tst_ChartManager::aWriteTheDiskCutsShortKeepsTheHistoryFileWhole()
{
    QFETCH(bool, finishedBar);
    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    QVector<CandleStick> bars;
    for (int i = 1; i <= 100; ++i)
        bars.append(bar(i * 3600, 1.0 + i * 1e-3));
    answer(manager, reply(QStringLiteral("EURUSD"), 60, bars));
    manager.waitForFileJobs();
    const QString file = historyPath(kAccountA, QStringLiteral("EURUSD_60"));
    const QByteArray written = TestSupport::fileContent(file);
    QCOMPARE(written.size(), 99 * HistoryFile::kRecordSize);

    TestSupport::LoggedLines journal(QStringLiteral("Terminal"));
    {
        // Room for half a record more.
        TestSupport::FileSizeLimit fullDisk(written.size() + HistoryFile::kRecordSize / 2);
        QVERIFY(fullDisk.active());
        if (finishedBar) {
            manager.appendCandleStick(QStringLiteral("EURUSD"), 60, 100 * 3600, 1.1, 1.2, 1.0, 1.15);
        } else {
            QVector<CandleStick> more;
            for (int i = 101; i <= 1100; ++i)
                more.append(bar(i * 3600, 1.0 + i * 1e-3));
            answer(manager, reply(QStringLiteral("EURUSD"), 60, more));
        }
        manager.waitForFileJobs();
    }
    QCOMPARE(QFileInfo(file).size(), qint64(written.size()));
    QCOMPARE(TestSupport::fileContent(file), written);
    QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden), QStringList{ "EURUSD_60" });
    QTRY_COMPARE(journal.lines().size(), 1);
    QVERIFY2(journal.lines().at(0).startsWith("Not written: " + QDir::toNativeSeparators(file)),
             qPrintable(journal.lines().at(0)));
}

QTEST_GUILESS_MAIN(tst_ChartManager)
#include "tst_chartmanager.moc"

void tst_ChartManager::aChartWithoutAnAnswerAsksAgain_data()
{
    QTest::addColumn<bool>("lineDrops");
    QTest::newRow("the server let the request pass") << false;
    QTest::newRow("the line dropped before the answer") << true;
}

// However the answer was lost (the server, the line, a bound on what waits
// for the window), the chart asks again instead of staying empty.
void tst_ChartManager::aChartWithoutAnAnswerAsksAgain()
{
    QFETCH(bool, lineDrops);
    WiredManager w;
    QVERIFY(w.session.loggedIn());
    QSignalSpy ready(&w.manager, &ChartManager::readyChartHistory);
    w.openChart(QStringLiteral("EURUSD"));
    QTRY_COMPARE(w.session.requests(3).size(), 1);
    if (lineDrops) {
        w.session.server.dropConnections();
        QTRY_COMPARE_WITH_TIMEOUT(w.session.server.loginRequests().size(), 2, 10000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(w.session.requests(3).size() >= 2, 10000);
    QCOMPARE(w.session.requests(3).at(1), w.session.requests(3).at(0));

    w.session.server.sendJson(reply(QStringLiteral("EURUSD"), 60, { bar(3600, 1.1), bar(7200, 1.2) }));
    QTRY_COMPARE(ready.count(), 1);
    QCOMPARE(timesOf(w.manager.candleSticks(QStringLiteral("EURUSD"), 60)), QVector<qint64>({ 3600, 7200 }));
    // Answered, it asks no more.
    const int asked = w.session.requests(3).size();
    QVERIFY(!QTest::qWaitFor([&] { return w.session.requests(3).size() > asked; }, 4 * WiredManager::kAnswerTimeoutMs));
}

void tst_ChartManager::aServerThatNeverAnswersIsAskedAFewTimesOnly()
{
    TestSupport::LoggedLines journal(QStringLiteral("Terminal"));
    WiredManager w;
    QVERIFY(w.session.loggedIn());
    w.openChart(QStringLiteral("EURUSD"));
    const QString givenUp = QStringLiteral("No chart history of EURUSD, period 60, from the trade server after %1 "
                                           "requests: it is not asked for again until the chart is reopened")
                                .arg(ChartManager::kMaxAsks);
    QTRY_VERIFY_WITH_TIMEOUT(journal.lines().contains(givenUp), 20000);
    QCOMPARE(w.session.requests(3).size(), ChartManager::kMaxAsks);
    QVERIFY(!QTest::qWaitFor([&] { return w.session.requests(3).size() > ChartManager::kMaxAsks; },
                             4 * WiredManager::kAnswerTimeoutMs));

    // A late answer is still the chart's.
    QSignalSpy ready(&w.manager, &ChartManager::readyChartHistory);
    w.session.server.sendJson(reply(QStringLiteral("EURUSD"), 60, { bar(3600, 1.1) }));
    QTRY_COMPARE(ready.count(), 1);
}

// The second chart's answer comes first: each chart gets its own bars.
void tst_ChartManager::chartsAnsweredInAnotherOrderThanAskedEachGetTheirBars()
{
    WiredManager w;
    QVERIFY(w.session.loggedIn());
    QSignalSpy ready(&w.manager, &ChartManager::readyChartHistory);
    w.manager.requestChartHistory(QStringLiteral("EURUSD"), 60, 1000, -1);
    w.manager.requestChartHistory(QStringLiteral("GBPUSD"), 60, 1000, -1);
    QTRY_COMPARE(w.session.requests(3).size(), 2);
    w.session.server.sendJson(reply(QStringLiteral("GBPUSD"), 60, { bar(3600, 1.3) }));
    w.session.server.sendJson(reply(QStringLiteral("EURUSD"), 60, { bar(3600, 1.1) }));
    QTRY_COMPARE(ready.count(), 2);
    QCOMPARE(emitted(ready), QSet<QString>({ "GBPUSD/60", "EURUSD/60" }));
    QCOMPARE(w.manager.candleSticks(QStringLiteral("EURUSD"), 60).constLast().close, 1.1);
    QCOMPARE(w.manager.candleSticks(QStringLiteral("GBPUSD"), 60).constLast().close, 1.3);
}

// The history that takes long to come on a busy server or a slow line: while
// answers to other charts keep coming, the chart's is only late, not lost.
void tst_ChartManager::aServerStillAnsweringIsNotAskedAgain()
{
    const QString eurusd = QStringLiteral("EURUSD");
    // Long enough that a loaded machine answers well within a quarter of it.
    constexpr int kTimeoutMs = 1000;
    constexpr int kOthers = 10;
    WiredManager w(kTimeoutMs);
    QVERIFY(w.session.loggedIn());
    QSignalSpy ready(&w.manager, &ChartManager::readyChartHistory);
    w.openChart(eurusd);
    for (int i = 0; i < kOthers; ++i)
        w.openChart(QStringLiteral("SYM%1").arg(i));
    QTRY_COMPARE(w.session.requests(3).size(), kOthers + 1);

    // The server works through the other charts first, one each quarter of
    // the wait: more than twice the wait in all.
    for (int i = 0; i < kOthers; ++i) {
        QVERIFY2(!QTest::qWaitFor([&] { return w.session.requests(3).size() > kOthers + 1; }, kTimeoutMs / 4),
                 qPrintable(QStringLiteral("asked again after %1 answers").arg(i)));
        w.session.server.sendJson(reply(QStringLiteral("SYM%1").arg(i), 60, { bar(3600, 1.0) }));
        QTRY_COMPARE(ready.count(), i + 1);
    }
    QCOMPARE(w.asks(eurusd), 1);

    // Once the answers stop, its own is plausibly lost.
    QTRY_COMPARE_WITH_TIMEOUT(w.asks(eurusd), 2, 10000);
    QCOMPARE(w.session.requests(3).size(), kOthers + 2);
}

// A server that does not answer is asked after T, 2T and 4T: a chart that
// starts waiting as the first asks its third time is asked its third time
// (T + 2T later) before the first is asked its fourth (4T later).
void tst_ChartManager::theWaitBeforeAskingAgainDoublesWithEachAsk()
{
    const QString eurusd = QStringLiteral("EURUSD");
    const QString gbpusd = QStringLiteral("GBPUSD");
    constexpr int kTimeoutMs = 500;
    WiredManager w(kTimeoutMs);
    QVERIFY(w.session.loggedIn());
    w.openChart(eurusd);
    QTRY_COMPARE_WITH_TIMEOUT(w.asks(eurusd), 3, 20000);
    w.openChart(gbpusd);
    QTRY_VERIFY_WITH_TIMEOUT(w.asks(eurusd) >= 4 && w.asks(gbpusd) >= 3, 30000);

    QStringList order;
    for (const QJsonObject &request : w.session.requests(3))
        order.append(request.value("symbol").toString());
    const auto nthAsk = [&order](const QString &symbol, int n) {
        for (int i = 0, seen = 0; i < order.size(); ++i) {
            if (order.at(i) == symbol && ++seen == n)
                return i;
        }
        return -1;
    };
    QVERIFY2(nthAsk(gbpusd, 3) < nthAsk(eurusd, 4), qPrintable(order.join(QLatin1Char(' '))));
}

void tst_ChartManager::aBarFinishedWhileTheChartWaitsLeavesNoGap_data()
{
    QTest::addColumn<bool>("reconnect");
    QTest::addColumn<bool>("liveBar");
    QTest::newRow("the repeat, after a live bar") << false << true;
    QTest::newRow("the repeat, no live bar") << false << false;
    QTest::newRow("the request after a reconnect, after a live bar") << true << true;
    QTest::newRow("the request after a reconnect, no live bar") << true << false;
}

// An M1 chart whose file ends two hours ago asks from the file's newest bar
// and gets no answer; meanwhile its ticks open a new minute, and the live
// candle hands the bars it finishes to the manager. Asked again, the chart
// still asks from the file's newest bar, and no file ends with a live bar
// after a gap that nothing would ask for.
void tst_ChartManager::aBarFinishedWhileTheChartWaitsLeavesNoGap()
{
    QFETCH(bool, reconnect);
    QFETCH(bool, liveBar);
    const QString eurusd = QStringLiteral("EURUSD");
    constexpr qint64 kFileNewest = 1699999980; // a minute's start
    constexpr qint64 kLive = kFileNewest + 7200;
    writeHistory(TestSupport::LoggedInClient::kLogin, QStringLiteral("EURUSD_1"),
                 HistoryFile::encode({ bar(kFileNewest - 120, 1.1), bar(kFileNewest - 60, 1.2),
                                       bar(kFileNewest, 1.3) }));
    const QString file = historyPath(TestSupport::LoggedInClient::kLogin, QStringLiteral("EURUSD_1"));
    // Reconnecting, the chart is not to ask again on the first connection.
    WiredManager w(reconnect ? ChartManager::kAnswerTimeoutMs : WiredManager::kAnswerTimeoutMs);
    QVERIFY(w.session.loggedIn());
    w.manager.setAccount(TestSupport::LoggedInClient::kLogin, kServer);
    settle(w.manager);
    w.openChart(eurusd, 1, kFileNewest);
    if (liveBar) {
        // The first tick finishes the file's newest bar, the next one the
        // live bar two hours later.
        w.manager.appendCandleStick(eurusd, 1, kFileNewest, 1.299, 1.302, 1.298, 1.3);
        w.manager.appendCandleStick(eurusd, 1, kLive, 1.31, 1.32, 1.30, 1.315);
    }
    QTRY_VERIFY(w.asks(eurusd, 1) >= 1);
    QCOMPARE(w.asksOf(eurusd, 1).at(0).value("from").toDouble(), double(kFileNewest));

    QJsonObject asked;
    if (reconnect) {
        QSignalSpy loggedIn(&w.session.client, &TradeClient::loginSuccess);
        w.session.server.dropConnections();
        QVERIFY(loggedIn.wait(10000));
        QTRY_COMPARE(w.asks(eurusd, 1, 2), 1);
        asked = w.asksOf(eurusd, 1, 2).at(0);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(w.asks(eurusd, 1) >= 2, 10000);
        asked = w.asksOf(eurusd, 1).at(1);
    }
    QCOMPARE(asked.value("from").toDouble(), double(kFileNewest));
    QCOMPARE(asked, w.asksOf(eurusd, 1).at(0));
    w.manager.waitForFileJobs();
    QCOMPARE(timesOf(HistoryFile::read(file)), QVector<qint64>({ kFileNewest - 120, kFileNewest - 60, kFileNewest }));
    QCOMPARE(timesOf(w.manager.candleSticks(eurusd, 1)).constLast(), kFileNewest);

    // The answer, up to now, fills the gap in the cache and on disk.
    QSignalSpy ready(&w.manager, &ChartManager::readyChartHistory);
    QVector<CandleStick> answer;
    for (qint64 time = kFileNewest; time <= kLive + 60; time += 60)
        answer.append(bar(time, 1.3));
    w.session.server.sendJson(reply(eurusd, 1, answer));
    QTRY_COMPARE(ready.count(), 1);
    w.manager.waitForFileJobs();
    const QVector<qint64> written = timesOf(HistoryFile::read(file));
    QCOMPARE(written.size(), 2 + answer.size() - 1);
    QCOMPARE(written.constLast(), kLive);

    // Answered, the chart takes the bars it finishes and asks from them.
    w.manager.appendCandleStick(eurusd, 1, kLive + 60, 1.31, 1.32, 1.30, 1.315);
    w.manager.waitForFileJobs();
    QCOMPARE(timesOf(HistoryFile::read(file)).constLast(), kLive + 60);
    w.openChart(eurusd, 1, kLive + 60);
    QTRY_COMPARE(w.asksOf(eurusd, 1).constLast().value("from").toDouble(), double(kLive + 60));
}

void tst_ChartManager::barsFinishedWhileTheChartWaitsJoinItsAnswer_data()
{
    QTest::addColumn<int>("fileNewest");
    QTest::addColumn<QVector<int>>("answer");
    QTest::addColumn<int>("finishedBefore");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("expected");
    // Minutes from M, the minute in which the server builds its answer. The
    // chart finishes every minute from the file's newest bar on, up to
    // `finishedBefore` before the answer comes (none: the answer first), and
    // the rest up to M+3 after it. The answer's newest bar was still forming
    // when the server built it: where the chart finished that minute, its
    // whole bar stands.
    constexpr int kAnswerFirst = std::numeric_limits<int>::min();
    const QString served = run(-3, -2, 'f') + " -1s";
    QTest::newRow("the answer built in M comes after the chart finished M and M+1")
        << -1 << QVector<int>{ -1, 0 } << 1 << "" << served + " " + run(0, 3, 'c');
    QTest::newRow("the answer built in M comes after the chart finished M")
        << -1 << QVector<int>{ -1, 0 } << 0 << "" << served + " " + run(0, 3, 'c');
    QTest::newRow("the answer first") << -1 << QVector<int>{ -1, 0 } << kAnswerFirst << ""
                                      << run(-3, -2, 'f') + " -1s " + run(0, 3, 'c');
    QTest::newRow("an answer that ends 12 minutes before M")
        << -13 << QVector<int>{ -13, -12 } << 1 << "" << run(-15, -14, 'f') + " -13s " + run(-12, 3, 'c');
    QTest::newRow("an empty answer") << -1 << QVector<int>{} << 1 << "" << run(-3, -1, 'f') + " " + run(0, 3, 'c');
    QTest::newRow("the chart closed before its answer")
        << -1 << QVector<int>{ -1, 0 } << 1 << "close" << served + " " + run(0, 1, 'c');
    QTest::newRow("the chart given up before its answer")
        << -1 << QVector<int>{ -1, 0 } << 1 << "give up" << served + " " + run(0, 3, 'c');
}

// An M1 chart asks for its history; the server builds the answer at once, up
// to the bar forming then. While the answer is on its way, the chart's ticks
// finish bars, and after it they go on to M+3. Every minute ends up in the
// cache and the file once, the server's bar where it sent one.
void tst_ChartManager::barsFinishedWhileTheChartWaitsJoinItsAnswer()
{
    QFETCH(int, fileNewest);
    QFETCH(QVector<int>, answer);
    QFETCH(int, finishedBefore);
    QFETCH(QString, meanwhile);
    QFETCH(QString, expected);
    const QString eurusd = QStringLiteral("EURUSD");
    constexpr qint64 kM = 1700000040; // a minute's start
    const auto at = [](int minute) { return kM + qint64(minute) * 60; };
    TestSupport::LoggedLines journal(QStringLiteral("Terminal"));
    writeHistory(TestSupport::LoggedInClient::kLogin, QStringLiteral("EURUSD_1"),
                 HistoryFile::encode({ bar(at(fileNewest - 2), kFileClose), bar(at(fileNewest - 1), kFileClose),
                                       bar(at(fileNewest), kFileClose) }));
    const QString file = historyPath(TestSupport::LoggedInClient::kLogin, QStringLiteral("EURUSD_1"));
    // Only the chart to be given up is asked again before its answer.
    WiredManager w(meanwhile == QLatin1String("give up") ? WiredManager::kAnswerTimeoutMs
                                                         : ChartManager::kAnswerTimeoutMs);
    QVERIFY(w.session.loggedIn());
    w.manager.setAccount(TestSupport::LoggedInClient::kLogin, kServer);
    settle(w.manager);
    w.openChart(eurusd, 1, at(fileNewest));
    QTRY_COMPARE(w.asks(eurusd, 1), 1);
    const auto finish = [&](int from, int to) {
        for (int minute = from; minute <= to; ++minute) {
            const CandleStick b = bar(at(minute), kChartClose);
            w.manager.appendCandleStick(eurusd, 1, b.timestamp, b.open, b.high, b.low, b.close);
        }
    };
    QVector<CandleStick> answerBars;
    for (int minute : answer)
        answerBars.append(bar(at(minute), kServerClose));
    const auto answered = [&] {
        w.session.server.sendJson(reply(eurusd, 1, answerBars));
        return QTest::qWaitFor([&] { return !w.manager.waitsForHistory(eurusd, 1); });
    };

    if (finishedBefore < fileNewest) {
        QVERIFY(answered());
        // The chart shows the answer's newest bar and finishes it.
        finish(answer.constLast(), 3);
    } else {
        // The first tick after the file finishes its newest bar.
        finish(fileNewest, finishedBefore);
        QCOMPARE(w.manager.candleSticks(eurusd, 1).constLast().timestamp, at(fileNewest));
        if (meanwhile == QLatin1String("close"))
            w.manager.chartClosed(eurusd, 1);
        if (meanwhile == QLatin1String("give up"))
            QTRY_VERIFY_WITH_TIMEOUT(!journal.lines().filter(QStringLiteral("No chart history of EURUSD")).isEmpty(),
                                     20000);
        QVERIFY(answered());
        if (meanwhile != QLatin1String("close"))
            finish(finishedBefore + 1, 3);
    }
    w.manager.waitForFileJobs();
    const QVector<CandleStick> cached = w.manager.candleSticks(eurusd, 1);
    QCOMPARE(minutesAndSources(cached, kM), expected);
    QCOMPARE(minutesAndSources(HistoryFile::read(file), kM), expected);
}

void tst_ChartManager::aChartHoldsTheNewestBarsOfAReplyAtMost_data()
{
    QTest::addColumn<int>("finished");
    QTest::newRow("as many as a reply brings") << ChartManager::kMaxBarsPerReply;
    QTest::newRow("one more") << ChartManager::kMaxBarsPerReply + 1;
}

// A chart that waits for days, given up: it holds the newest bars its ticks
// finish, and an empty answer lets them join.
void tst_ChartManager::aChartHoldsTheNewestBarsOfAReplyAtMost()
{
    QFETCH(int, finished);
    const QString eurusd = QStringLiteral("EURUSD");
    ChartManager manager(nullptr);
    manager.requestChartHistory(eurusd, 1, 0, -1);
    for (int i = 1; i <= finished; ++i)
        manager.appendCandleStick(eurusd, 1, i * 60, 1.1, 1.2, 1.0, 1.15);
    QVERIFY(manager.candleSticks(eurusd, 1).isEmpty());
    manager.updateChartHistoryFromServer(reply(eurusd, 1, {}));
    const QVector<CandleStick> cached = manager.candleSticks(eurusd, 1);
    QCOMPARE(cached.size(), ChartManager::kMaxBarsPerReply);
    QCOMPARE(cached.constFirst().timestamp, qint64(finished - ChartManager::kMaxBarsPerReply + 1) * 60);
    QCOMPARE(cached.constLast().timestamp, qint64(finished) * 60);
}

void tst_ChartManager::barsHeldForOneAccountNeverReachAnother()
{
    const QString eurusd = QStringLiteral("EURUSD");
    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    settle(manager);
    manager.requestChartHistory(eurusd, 1, 0, -1);
    manager.appendCandleStick(eurusd, 1, 60, 1.1, 1.2, 1.0, 1.15);
    manager.appendCandleStick(eurusd, 1, 120, 1.1, 1.2, 1.0, 1.15);

    // B's chart of it gets an empty answer: nothing of A's joins.
    manager.setAccount(kAccountB, kServer);
    settle(manager);
    answer(manager, reply(eurusd, 1, {}));
    QVERIFY(manager.candleSticks(eurusd, 1).isEmpty());
    manager.setAccount(kAccountA, kServer);
    settle(manager);
    answer(manager, reply(eurusd, 1, {}));
    QVERIFY(manager.candleSticks(eurusd, 1).isEmpty());
    manager.waitForFileJobs();
    QVERIFY(!QFile::exists(historyPath(kAccountA, QStringLiteral("EURUSD_1"))));
    QVERIFY(!QFile::exists(historyPath(kAccountB, QStringLiteral("EURUSD_1"))));
}

void tst_ChartManager::aBarBegunMidMinuteKeepsWhatTheServerSawOfIt_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<CandleStick>("expected");
    // Minute M as each saw it. The server built its answer at M:20: the
    // minute's open, its high and low so far, the price then. The chart was
    // opened (or reloaded) at M:30 and its ticks made its own bar of M from
    // there. Another chart of it, opened at M:10, was opened first and so
    // takes each tick first.
    const CandleStick whole{ 0, 1.3000, 1.3100, 1.2980, 1.3060 };
    QTest::newRow("the answer built in M comes after the chart finished M")
        << QStringList{ "chart", "answer" } << whole;
    QTest::newRow("the answer first") << QStringList{ "answer", "chart" } << whole;
    QTest::newRow("two charts finish M while they wait, then the answer")
        << QStringList{ "earlier chart", "chart", "answer" } << whole;
    QTest::newRow("the answer first, then two charts finish M")
        << QStringList{ "answer", "earlier chart", "chart" } << whole;
    // A chart that saw the whole minute: its bar stands.
    QTest::newRow("a chart open since before M finishes it, then the answer")
        << QStringList{ "whole chart", "answer" } << whole;
    // Nothing of the server's to join: the charts' bar stands.
    QTest::newRow("two charts finish M, then an empty answer")
        << QStringList{ "earlier chart", "chart", "empty answer" }
        << CandleStick{ 0, 1.2990, 1.3100, 1.2985, 1.3060 };
}

// A bar the chart began mid-minute meets the server's bar of that minute,
// which was still forming when the server built its answer: the cache and
// the file keep the server's open, the higher high, the lower low and the
// chart's close, once.
void tst_ChartManager::aBarBegunMidMinuteKeepsWhatTheServerSawOfIt()
{
    QFETCH(QStringList, steps);
    QFETCH(CandleStick, expected);
    const QString eurusd = QStringLiteral("EURUSD");
    constexpr qint64 kM = 1700000040; // a minute's start
    expected.timestamp = kM;
    const QVector<CandleStick> onDisk = { bar(kM - 180, kFileClose), bar(kM - 120, kFileClose),
                                          bar(kM - 60, kFileClose) };
    writeHistory(kAccountA, QStringLiteral("EURUSD_1"), HistoryFile::encode(onDisk));
    const QString file = historyPath(kAccountA, QStringLiteral("EURUSD_1"));
    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    settle(manager);
    manager.requestChartHistory(eurusd, 1, kM - 60, -1);

    const CandleStick server{ kM, 1.3000, 1.3080, 1.2980, 1.3040 };
    const CandleStick chart{ kM, 1.3050, 1.3100, 1.3030, 1.3060 };
    const CandleStick earlier{ kM, 1.2990, 1.3100, 1.2985, 1.3060 };
    const CandleStick whole{ kM, 1.3000, 1.3100, 1.2980, 1.3060 };
    for (const QString &step : steps) {
        if (step.endsWith(QLatin1String("answer"))) {
            const bool empty = step.startsWith(QLatin1String("empty"));
            manager.updateChartHistoryFromServer(
                reply(eurusd, 1, empty ? QVector<CandleStick>{} : QVector<CandleStick>{ bar(kM - 60, 1.2), server }));
        } else {
            const CandleStick &b = step == QLatin1String("chart") ? chart
                                   : step == QLatin1String("whole chart") ? whole
                                                                          : earlier;
            manager.appendCandleStick(eurusd, 1, b.timestamp, b.open, b.high, b.low, b.close);
        }
    }
    QVERIFY(!manager.waitsForHistory(eurusd, 1));
    QCOMPARE(manager.candleSticks(eurusd, 1).constLast(), expected);
    manager.waitForFileJobs();
    QCOMPARE(HistoryFile::read(file).constLast(), expected);
    // One record a minute.
    QCOMPARE(QFileInfo(file).size(), qint64(4 * HistoryFile::kRecordSize));
}

// The file has the bar's time already (a chart handed the bar over before a
// reload, or another chart of it did): the file is rewritten with the bar in
// its place instead of growing a second record of that time.
void tst_ChartManager::aBarWhoseTimeTheFileHasIsNeverWrittenTwice()
{
    const QString eurusd = QStringLiteral("EURUSD");
    const QString file = historyPath(kAccountA, QStringLiteral("EURUSD_1"));
    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    settle(manager);
    answer(manager, reply(eurusd, 1, { bar(60, 1.1), bar(120, 1.2) }));
    const CandleStick finished{ 120, 1.2, 1.21, 1.19, 1.205 };
    manager.appendCandleStick(eurusd, 1, finished.timestamp, finished.open, finished.high, finished.low,
                              finished.close);
    manager.waitForFileJobs();
    QCOMPARE(QFileInfo(file).size(), qint64(2 * HistoryFile::kRecordSize));
    const CandleStick kept = manager.candleSticks(eurusd, 1).constLast();

    // Handed over again as the chart showed it after a reload.
    manager.appendCandleStick(eurusd, 1, kept.timestamp, kept.open, kept.high, kept.low, kept.close);
    manager.waitForFileJobs();
    QCOMPARE(QFileInfo(file).size(), qint64(2 * HistoryFile::kRecordSize));
    QCOMPARE(HistoryFile::read(file).constLast(), kept);

    // A second chart saw a lower low.
    manager.appendCandleStick(eurusd, 1, kept.timestamp, kept.open, kept.high, 1.18, kept.close);
    manager.waitForFileJobs();
    QCOMPARE(QFileInfo(file).size(), qint64(2 * HistoryFile::kRecordSize));
    const CandleStick lower{ kept.timestamp, kept.open, kept.high, 1.18, kept.close };
    QCOMPARE(manager.candleSticks(eurusd, 1).constLast(), lower);
    QCOMPARE(HistoryFile::read(file), QVector<CandleStick>({ bar(60, 1.1), lower }));

    // The next minute is appended as before.
    manager.appendCandleStick(eurusd, 1, 180, 1.2, 1.22, 1.19, 1.21);
    manager.waitForFileJobs();
    QCOMPARE(QFileInfo(file).size(), qint64(3 * HistoryFile::kRecordSize));
}

// On a slow line the first answer takes minutes to come and the ticks behind
// it come in one burst, which makes no bars of the minutes between. The
// chart had asked again meanwhile: that repeat's answer holds those minutes.
void tst_ChartManager::aRepeatsAnswerAfterTheFirstFillsTheMinutesTheFirstLacked()
{
    const QString eurusd = QStringLiteral("EURUSD");
    constexpr qint64 kM = 1700000040; // a minute's start
    const auto at = [](int minute) { return kM + qint64(minute) * 60; };
    const QString file = historyPath(TestSupport::LoggedInClient::kLogin, QStringLiteral("EURUSD_1"));
    writeHistory(TestSupport::LoggedInClient::kLogin, QStringLiteral("EURUSD_1"),
                 HistoryFile::encode({ bar(at(-3), kFileClose), bar(at(-2), kFileClose), bar(at(-1), kFileClose) }));
    WiredManager w;
    QVERIFY(w.session.loggedIn());
    w.manager.setAccount(TestSupport::LoggedInClient::kLogin, kServer);
    settle(w.manager);
    QSignalSpy ready(&w.manager, &ChartManager::readyChartHistory);
    w.openChart(eurusd, 1, at(-1));
    QTRY_VERIFY_WITH_TIMEOUT(w.asks(eurusd, 1) >= 2, 10000);

    // The first answer was built in M, the repeat's in M+2.
    QVector<CandleStick> first;
    QVector<CandleStick> repeat;
    for (int minute = -1; minute <= 2; ++minute) {
        if (minute <= 0)
            first.append(bar(at(minute), kServerClose));
        repeat.append(bar(at(minute), kServerClose));
    }
    w.session.server.sendJson(reply(eurusd, 1, first));
    w.session.server.sendJson(reply(eurusd, 1, repeat));
    // An answer that nothing asked for is still refused.
    w.session.server.sendJson(reply(eurusd, 1, { bar(at(5), kServerClose) }));
    w.openChart(QStringLiteral("GBPUSD"));
    QTRY_COMPARE(w.asks(QStringLiteral("GBPUSD")), 1);
    w.session.server.sendJson(reply(QStringLiteral("GBPUSD"), 60, { bar(3600, 1.3) }));
    QTRY_VERIFY(emitted(ready).contains(QStringLiteral("GBPUSD/60")));
    QCOMPARE(ready.count(), 3);

    // The burst's first tick, in M+3, finishes the bar the chart showed.
    const CandleStick shown = w.manager.candleSticks(eurusd, 1).constLast();
    QCOMPARE(shown.timestamp, at(2));
    w.manager.appendCandleStick(eurusd, 1, shown.timestamp, shown.open, shown.high, shown.low, kChartClose);
    w.manager.waitForFileJobs();
    const QString expected = run(-3, -2, 'f') + " " + run(-1, 1, 's') + " 2c";
    QCOMPARE(minutesAndSources(w.manager.candleSticks(eurusd, 1), kM), expected);
    QCOMPARE(minutesAndSources(HistoryFile::read(file), kM), expected);
}

// One bar 30 days ahead among good ones: the chart goes on from the newest
// good bar.
void tst_ChartManager::aBarFromTheFutureInAnAnswerIsLeftOut()
{
    const QString eurusd = QStringLiteral("EURUSD");
    const qint64 good = QDateTime::currentSecsSinceEpoch() / 60 * 60 - 600;
    const qint64 future = good + 30 * 86400;
    TestSupport::LoggedLines journal(QStringLiteral("Terminal"));
    const auto aheadLines = [&] { return journal.lines().filter(QStringLiteral("ahead")); };
    // No repeat: every ask the server sees is one the chart made.
    WiredManager w(ChartManager::kAnswerTimeoutMs);
    QVERIFY(w.session.loggedIn());
    w.manager.setAccount(TestSupport::LoggedInClient::kLogin, kServer);
    settle(w.manager);
    w.openChart(eurusd, 1, good - 120);
    QTRY_COMPARE(w.asks(eurusd, 1), 1);
    w.session.server.sendJson(
        reply(eurusd, 1, { bar(good - 120, 1.1), bar(future, 9.9), bar(good - 60, 1.2), bar(good, 1.3) }));
    QTRY_VERIFY(!w.manager.waitsForHistory(eurusd, 1));

    QCOMPARE(minutesOf(w.manager.candleSticks(eurusd, 1), good), QStringLiteral("-2 -1 0"));
    w.manager.waitForFileJobs();
    QCOMPARE(minutesOf(HistoryFile::read(historyPath(TestSupport::LoggedInClient::kLogin, QStringLiteral("EURUSD_1"))),
                       good),
             QStringLiteral("-2 -1"));
    QCOMPARE(aheadLines(), QStringList{ "Chart history of EURUSD, period 1 from the trade server: 1 bar dated more "
                                        "than a day ahead of this computer's clock left out" });
    // Nor does a bar that a tick stamped so far ahead finished.
    w.manager.appendCandleStick(eurusd, 1, future, 9.9, 9.9, 9.9, 9.9);
    QCOMPARE(minutesOf(w.manager.candleSticks(eurusd, 1), good), QStringLiteral("-2 -1 0"));
    w.openChart(eurusd, 1, good - 120);
    QTRY_COMPARE(w.asks(eurusd, 1), 2);
    QCOMPARE(w.asksOf(eurusd, 1).at(1).value("from").toDouble(), double(good));
}

// A file that kept such a bar from an earlier run: the chart is not stopped by
// it, and the file is rewritten without it as it is read, so that the next
// login finds nothing to tell.
void tst_ChartManager::aBarFromTheFutureInAHistoryFileIsLeftOutAndRewrittenAway()
{
    const QString eurusd = QStringLiteral("EURUSD");
    const QString broken = QStringLiteral("EUR\nUSD");
    const qint64 good = QDateTime::currentSecsSinceEpoch() / 60 * 60 - 600;
    const qint64 future = good + 30 * 86400;
    const QString file = historyPath(TestSupport::LoggedInClient::kLogin, QStringLiteral("EURUSD_1"));
    writeHistory(TestSupport::LoggedInClient::kLogin, QStringLiteral("EURUSD_1"),
                 HistoryFile::encode({ bar(good - 120, 1.1), bar(good - 60, 1.2), bar(future, 9.9) }));
    // A symbol with a line break, which the journal shows as two characters.
    writeHistory(TestSupport::LoggedInClient::kLogin, QStringLiteral("EUR\nUSD_1"),
                 HistoryFile::encode({ bar(good, 1.1), bar(future, 9.9), bar(future + 60, 9.9) }));
    // Nothing but the future.
    const QString ahead = historyPath(TestSupport::LoggedInClient::kLogin, QStringLiteral("GBPUSD_1"));
    writeHistory(TestSupport::LoggedInClient::kLogin, QStringLiteral("GBPUSD_1"),
                 HistoryFile::encode({ bar(future, 9.9) }));
    TestSupport::LoggedLines journal(QStringLiteral("Terminal"));
    const auto aheadLines = [&] {
        QStringList lines = journal.lines().filter(QStringLiteral("ahead"));
        lines.sort();
        return lines;
    };
    // No repeat: every ask the server sees is one the chart made.
    WiredManager w(ChartManager::kAnswerTimeoutMs);
    QVERIFY(w.session.loggedIn());
    w.manager.setAccount(TestSupport::LoggedInClient::kLogin, kServer);
    settle(w.manager);

    QCOMPARE(minutesOf(w.manager.candleSticks(eurusd, 1), good), QStringLiteral("-2 -1"));
    QCOMPARE(minutesOf(w.manager.candleSticks(broken, 1), good), QStringLiteral("0"));
    QVERIFY(w.manager.candleSticks(QStringLiteral("GBPUSD"), 1).isEmpty());
    const QStringList told = {
        "Chart history of EURUSD, period 1 in its file: 1 bar dated more than a day ahead of this computer's clock "
        "left out",
        "Chart history of EUR\\nUSD, period 1 in its file: 2 bars dated more than a day ahead of this computer's "
        "clock left out",
        "Chart history of GBPUSD, period 1 in its file: 1 bar dated more than a day ahead of this computer's clock "
        "left out"
    };
    QTRY_COMPARE(aheadLines(), told);
    QCOMPARE(minutesOf(HistoryFile::read(file), good), QStringLiteral("-2 -1"));
    QCOMPARE(QFileInfo(file).size(), qint64(2 * HistoryFile::kRecordSize));
    QCOMPARE(minutesOf(HistoryFile::read(historyPath(TestSupport::LoggedInClient::kLogin, broken + "_1")), good),
             QStringLiteral("0"));
    QCOMPARE(QFileInfo(ahead).size(), qint64(0));

    w.openChart(eurusd, 1, good - 120);
    QTRY_COMPARE(w.asks(eurusd, 1), 1);
    QCOMPARE(w.asksOf(eurusd, 1).at(0).value("from").toDouble(), double(good - 60));
    w.session.server.sendJson(reply(eurusd, 1, { bar(good - 60, 1.2), bar(good, 1.3) }));
    QTRY_VERIFY(!w.manager.waitsForHistory(eurusd, 1));
    w.manager.waitForFileJobs();
    QCOMPARE(minutesOf(HistoryFile::read(file), good), QStringLiteral("-2 -1"));
    QCoreApplication::processEvents();
    QCOMPARE(aheadLines(), told);

    // The next login reads the files as they were rewritten.
    ChartManager next(nullptr);
    next.setAccount(TestSupport::LoggedInClient::kLogin, kServer);
    settle(next);
    QCOMPARE(minutesOf(next.candleSticks(eurusd, 1), good), QStringLiteral("-2 -1"));
    QCoreApplication::processEvents();
    QCOMPARE(aheadLines(), told);
}

// A trader whose orders or history tab keep the connection answering: a chart
// whose answer was lost is asked again all the same, within a bound.
void tst_ChartManager::aConnectionBusyAnsweringOthersStillAsksALostChartAgain()
{
    const QString eurusd = QStringLiteral("EURUSD");
    constexpr int kTimeoutMs = 500;
    WiredManager w(kTimeoutMs);
    QVERIFY(w.session.loggedIn());
    QSignalSpy histories(&w.session.client, &TradeClient::tradeHistoryReceived);
    w.openChart(eurusd);
    QTRY_COMPARE(w.asks(eurusd), 1);

    // The server answers a trade history about every quarter of the wait,
    // far longer than the bound.
    const QJsonObject history{ { "res_code", 5 }, { "positions", QJsonArray() }, { "orders", QJsonArray() },
                               { "deals", QJsonArray() } };
    QElapsedTimer busy;
    busy.start();
    int answered = 0;
    while (!QTest::qWaitFor([&] { return w.asks(eurusd) >= 2; }, kTimeoutMs / 4)
           && busy.elapsed() < 30 * kTimeoutMs) {
        w.session.client.requestTradeHistory(-1);
        QTRY_COMPARE(w.session.requests(5).size(), answered + 1);
        w.session.server.sendJson(history);
        ++answered;
        QTRY_COMPARE(histories.size(), answered);
    }
    QVERIFY2(w.asks(eurusd) >= 2, qPrintable(QStringLiteral("not asked again while %1 answers came in %2 ms")
                                                 .arg(answered)
                                                 .arg(busy.elapsed())));
    QCOMPARE(w.asksOf(eurusd).at(1), w.asksOf(eurusd).at(0));
}

// A busy market's ticks come a kilobyte and more at a read, each tick whole:
// they answer nothing, so a chart whose answer was lost is asked again once
// its timeout passed, not held back as behind an answer still arriving.
void tst_ChartManager::aBusyMarketsTicksLeaveALostChartsRepeatOnItsTimeout()
{
    const QString eurusd = QStringLiteral("EURUSD");
    // Long enough that a loaded machine asks well within the bound below.
    constexpr int kTimeoutMs = 1000;
    WiredManager w(kTimeoutMs);
    QVERIFY(w.session.loggedIn());
    w.openChart(eurusd);
    QTRY_COMPARE(w.asks(eurusd), 1);
    QElapsedTimer sinceAsked;
    sinceAsked.start();

    // Each burst leaves the server in one write: eight ticks with every key
    // a server sends, about 2 KB.
    const QString tick = QStringLiteral(
        "{\"res_code\":2,\"symbol\":\"GBPUSD\",\"timestamp\":1700000000,\"server_time\":1700000000,"
        "\"tm_ms\":250,\"bid\":1.26512,\"ask\":1.26527,\"bid_high\":1.26801,\"bid_low\":1.26204,"
        "\"ask_high\":1.26816,\"ask_low\":1.26219,\"digits\":5,\"volume\":100,\"min_vol\":1,"
        "\"max_vol\":10000,\"step_vol\":1}");
    QTimer market;
    QObject::connect(&market, &QTimer::timeout, &w.session.server, [&] {
        for (int i = 0; i < 8; ++i)
            w.session.server.sendText(tick);
    });
    market.start(50);
    QTRY_VERIFY_WITH_TIMEOUT(w.asks(eurusd) >= 2,
                             ChartManager::kBusyConnectionTimeouts * kTimeoutMs + 10 * kTimeoutMs);
    const qint64 repeatedAfterMs = sinceAsked.elapsed();
    market.stop();
    // Due after the timeout and seen within a quarter of it; held back it
    // would have waited kBusyConnectionTimeouts timeouts.
    QVERIFY2(repeatedAfterMs < 4 * kTimeoutMs,
             qPrintable(QStringLiteral("asked again %1 ms after the first ask").arg(repeatedAfterMs)));
    QCOMPARE(w.asksOf(eurusd).at(1), w.asksOf(eurusd).at(0));
}

// The first repeat leaves once the answer is overdue: never before the
// timeout, and before a request the trader makes half a timeout after it
// (the manager looks every quarter of the timeout). Both leave through the
// same queue in the order they were made, so no clock is compared.
void tst_ChartManager::theFirstRepeatLeavesOnceTheAnswerIsOverdue()
{
    const QString eurusd = QStringLiteral("EURUSD");
    const QString marker = QStringLiteral("MARKER");
    WiredManager w;
    QVERIFY(w.session.loggedIn());
    QTimer trader;
    trader.setSingleShot(true);
    trader.setTimerType(Qt::PreciseTimer);
    trader.setInterval(WiredManager::kAnswerTimeoutMs * 3 / 2);
    QObject::connect(&trader, &QTimer::timeout, &w.session.client, [&] {
        w.session.client.sendRequest(QJsonObject{ { "req_code", 3 }, { "symbol", marker }, { "interval", 60 },
                                                  { "from", 0 }, { "to", -1 } });
    });
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    w.openChart(eurusd);
    trader.start();
    QTRY_VERIFY_WITH_TIMEOUT(w.asks(eurusd) >= 2, 10000);
    QVERIFY2(sinceAsked.elapsed() >= WiredManager::kAnswerTimeoutMs, qPrintable(QString::number(sinceAsked.elapsed())));
    QTRY_COMPARE(w.asks(marker), 1);
    QStringList order;
    for (const QJsonObject &request : w.session.requests(3))
        order.append(request.value("symbol").toString());
    QCOMPARE(order.mid(0, 3).join(QLatin1Char(' ')), QStringLiteral("EURUSD EURUSD MARKER"));
}

// More chart answers than may wait for a busy window: the oldest, the
// chart's, is dropped on its way. Its repeat leaves and brings its bars.
void tst_ChartManager::aChartAnswerDroppedOnItsWayToTheWindowComesWithTheRepeat()
{
    const QString eurusd = QStringLiteral("EURUSD");
    constexpr int kOthers = MessageMailbox::kMaxWaitingChartHistories;
    // Outlives the client, which hands it ticks.
    PriceDataBuffer buffer;
    // Long enough that the chart is not asked again before its answer comes.
    WiredManager w(1000);
    QVERIFY(w.session.loggedIn());
    buffer.beginTimer();
    w.session.client.setBuffer(&buffer);
    QSignalSpy ready(&w.manager, &ChartManager::readyChartHistory);
    const QString warmUp = QStringLiteral("GBPUSD");
    w.manager.requestChartHistory(warmUp, 60, 1000, -1);
    for (int i = 0; i < kOthers; ++i)
        w.manager.requestChartHistory(QStringLiteral("SYM%1").arg(i), 60, 1000, -1);
    QTRY_COMPARE(w.session.requests(3).size(), kOthers + 1);
    w.openChart(eurusd);
    QTRY_COMPARE(w.asks(eurusd), 1);
    // Heard from just before: the client sends no ping that the busy server
    // would leave unanswered.
    w.session.server.sendJson(reply(warmUp, 60, { bar(3600, 1.3) }));
    QTRY_COMPARE(ready.count(), 1);

    w.session.server.sendJson(reply(eurusd, 60, { bar(3600, 1.1) }));
    for (int i = 0; i < kOthers; ++i)
        w.session.server.sendJson(reply(QStringLiteral("SYM%1").arg(i), 60, { bar(3600, 1.0) }));
    // The window takes nothing until the client has read them all: a tick
    // sent last waits in the buffer then.
    w.session.server.sendJson(QJsonObject{ { "res_code", 2 }, { "symbol", "FENCE" }, { "bid", 1.0 },
                                           { "ask", 1.1 }, { "digits", 5 }, { "timestamp", 1700000000 } });
    QVERIFY(w.session.server.writeUntil([&] { return buffer.waitingTicks() > 0; }, 60000));
    QTRY_COMPARE(ready.count(), 1 + kOthers);
    QVERIFY(!emitted(ready).contains(QStringLiteral("EURUSD/60")));

    QTRY_VERIFY_WITH_TIMEOUT(w.asks(eurusd) >= 2, 10000);
    w.session.server.sendJson(reply(eurusd, 60, { bar(3600, 1.1), bar(7200, 1.2) }));
    QTRY_COMPARE(ready.count(), 1 + kOthers + 1);
    QCOMPARE(timesOf(w.manager.candleSticks(eurusd, 60)), QVector<qint64>({ 3600, 7200 }));
}

// The answer came after the repeat had left: the server answers both, and
// the chart takes both, bars by their time.
void tst_ChartManager::anAnswerToTheRepeatAfterTheFirstAnswerIsTakenToo()
{
    const QString eurusd = QStringLiteral("EURUSD");
    const QString gbpusd = QStringLiteral("GBPUSD");
    WiredManager w;
    QVERIFY(w.session.loggedIn());
    QSignalSpy ready(&w.manager, &ChartManager::readyChartHistory);
    w.openChart(eurusd);
    QTRY_COMPARE_WITH_TIMEOUT(w.asks(eurusd), 2, 10000);
    // Another chart's answer after both shows that both have been read.
    w.openChart(gbpusd);
    QTRY_COMPARE(w.asks(gbpusd), 1);
    w.session.server.sendJson(reply(eurusd, 60, { bar(3600, 1.1), bar(7200, 1.2) }));
    w.session.server.sendJson(reply(eurusd, 60, { bar(3600, 1.1), bar(7200, 1.25), bar(10800, 1.3) }));
    w.session.server.sendJson(reply(gbpusd, 60, { bar(3600, 1.3) }));
    QTRY_COMPARE(emitted(ready), QSet<QString>({ "EURUSD/60", "GBPUSD/60" }));
    QTRY_COMPARE(ready.count(), 3);
    QCOMPARE(w.manager.candleSticks(eurusd, 60),
             QVector<CandleStick>({ bar(3600, 1.1), bar(7200, 1.25), bar(10800, 1.3) }));
}

void tst_ChartManager::aNewConnectionAsksEachWaitingChartOnce_data()
{
    QTest::addColumn<int>("charts");
    QTest::addColumn<bool>("reload");
    QTest::addColumn<int>("asksOnTheNewConnection");
    QTest::newRow("a chart the workspace reload asks for too") << 1 << true << 1;
    QTest::newRow("a chart no reload reaches") << 1 << false << 1;
    QTest::newRow("two charts of it, both reloaded") << 2 << true << 1;
    QTest::newRow("a chart closed before the line dropped") << 0 << false << 0;
}

// The line drops before the answer; the terminal logs in again by itself and
// the window reloads the workspace's charts, each of which asks. The server
// answers each request once.
void tst_ChartManager::aNewConnectionAsksEachWaitingChartOnce()
{
    const QString eurusd = QStringLiteral("EURUSD");
    const QString marker = QStringLiteral("MARKER");
    QFETCH(int, charts);
    QFETCH(bool, reload);
    QFETCH(int, asksOnTheNewConnection);
    TestSupport::LoggedLines journal(QStringLiteral("Terminal"));
    WiredManager w;
    QVERIFY(w.session.loggedIn());
    QSignalSpy ready(&w.manager, &ChartManager::readyChartHistory);
    for (int i = 0; i < qMax(1, charts); ++i)
        w.openChart(eurusd);
    QTRY_COMPARE(w.asks(eurusd), 1);
    if (charts == 0)
        w.manager.chartClosed(eurusd, 60);

    QSignalSpy loggedIn(&w.session.client, &TradeClient::loginSuccess);
    w.session.server.dropConnections();
    QVERIFY(loggedIn.wait(10000));
    // As the window's login handling reloads the charts, before the rest of
    // the window hears of the login.
    for (int i = 0; reload && i < charts; ++i)
        w.manager.requestChartHistory(eurusd, 60, 1000, -1);
    QCoreApplication::processEvents();
    // Asked after whatever was asked so far.
    w.openChart(marker);
    QTRY_COMPARE(w.asks(marker, 60, 2), 1);
    QCOMPARE(w.asks(eurusd, 60, 2), asksOnTheNewConnection);
    if (asksOnTheNewConnection == 0) {
        // Nobody shows it: nobody waits for it.
        QVERIFY(!w.manager.waitsForHistory(eurusd, 60));
        return;
    }

    w.session.server.sendJson(reply(eurusd, 60, { bar(3600, 1.1) }));
    QTRY_COMPARE(ready.count(), 1);
    // Answered, it is neither asked again nor given up.
    const auto givenUp = [&] { return journal.lines().filter(QStringLiteral("No chart history of EURUSD")); };
    QVERIFY2(!QTest::qWaitFor([&] { return w.asks(eurusd, 60, 2) > 1 || !givenUp().isEmpty(); },
                              6 * WiredManager::kAnswerTimeoutMs),
             qPrintable(QStringLiteral("%1 asks; %2")
                            .arg(w.asks(eurusd, 60, 2))
                            .arg(givenUp().join(QStringLiteral(" | ")))));
    QVERIFY(!w.manager.waitsForHistory(eurusd, 60));
}
