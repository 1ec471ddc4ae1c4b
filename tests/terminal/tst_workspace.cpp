#include "client_terminal.h"

#include "accountsfile.h"
#include "chartfixture.h"
#include "chartmanager.h"
#include "configroot.h"
#include "localhttpservice.h"
#include "localtradeserver.h"
#include "logger.h"
#include "logindialog.h"
#include "modalboxcloser.h"
#include "sound.h"
#include "symbolchartwidget.h"
#include "testsupport.h"
#include "tradeclient.h"
#include "terminalfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// The broker-list service listens on this loopback address, and initTestCase exports it as
// QUOLBIN_BROKER_HOST before any window is built.
const QString kBrokerHost = QStringLiteral("127.0.0.73");
// The same name is sent in the broker list, stored in saved-account records and used as the folder
// name, so all three must match for a saved workspace to be found.
const QString kServerName = QStringLiteral("Local");
// For a step that reads a file of many megabytes.
constexpr int kLongReadWaitMs = 60000;

// The first arg call fills %1 and %2 and the second fills %3, so folderOf("Local", 1001) gives
// "<config root>/Local/1001".
QString folderOf(const QString &server, qint64 login)
{
    return QStringLiteral("%1/%2/%3").arg(configRootPath(), server).arg(login);
}

// On failure QVERIFY returns only from this helper; the test is still marked failed but the caller
// goes on.
void writeAccounts(const QJsonArray &records)
{
    QVERIFY(TestSupport::writeFile(accountsFilePath(), QJsonDocument(records).toJson()));
}

// A record in the shape read from the saved-accounts file; status "online" is what makes a
// Terminal log in on its own in the tests below.
QJsonObject onlineAccount(qint64 login, const QString &url, const QString &password = QStringLiteral("secret"),
                          const QString &status = QStringLiteral("online"))
{
    return QJsonObject{ { "account", QString::number(login) }, { "server", url }, { "server_name", kServerName },
                        { "name", "Saved Name" }, { "master_password", password }, { "status", status } };
}

// Every entry gets 5 digits and a c_size of 100000; the tests send the whole object through
// sendJson as the server's symbol list.
QJsonObject symbolList(const QStringList &names)
{
    QJsonArray array;
    for (const QString &name : names)
        array.append(QJsonObject{ { "symbol", name }, { "digits", 5 }, { "c_size", 100000 } });
    return QJsonObject{ { "res_code", 8 }, { "array", array } };
}

// Every file and folder below the per-user data folder, relative to it.
QStringList everythingStored()
{
    QStringList found;
    // Hidden entries are included so that no dot-file escapes the empty-folder checks in init and
    // in the tests that compare listings.
    QDirIterator it(appDataDir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(appDataDir).relativeFilePath(it.next()));
    // QDirIterator gives no fixed order, so the list is sorted before listings taken at two
    // moments are compared.
    found.sort();
    return found;
}

bool readableByOwnerAlone(const QString &path)
{
    // Every group and other bit; one of them being set is enough to fail the check.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions p = QFile::permissions(path);
    // The owner must be able to read, and nobody else may read, write or execute.
    return (p & QFileDevice::ReadOwner) && !(p & others);
}

// Adds readers that turn the fixture's window into strings the tests can compare with QCOMPARE.
struct Terminal : TestSupport::TerminalFixture
{
    // Looked up by object name, so a rename in the window's form would make this return null.
    QMdiArea *graphArea() const { return window->findChild<QMdiArea *>(QStringLiteral("graphArea")); }

    // "symbol:period:one-click" of every chart window, in creation order.
    QStringList charts() const
    {
        QStringList found;
        // CreationOrder keeps the list in the order windows were opened rather than the order they
        // were last activated, which is what the expected lists below assume.
        for (QMdiSubWindow *sub : graphArea()->subWindowList(QMdiArea::CreationOrder)) {
            // Subwindows holding anything other than a chart are skipped.
            if (auto *chart = qobject_cast<SymbolChartWidget *>(sub->widget()))
                found.append(QStringLiteral("%1:%2:%3").arg(chart->symbol()).arg(chart->period())
                                 .arg(chart->isOneClickTradingEnabled() ? 1 : 0));
        }
        return found;
    }

    QStringList marketWatchRows() const
    {
        // Only column 0 is read, one symbol name per row, from top to bottom.
        auto *table = window->findChild<QTableWidget *>(QStringLiteral("symbolTableWidget"));
        QStringList rows;
        for (int row = 0; row < table->rowCount(); ++row)
            rows.append(table->item(row, 0)->text());
        return rows;
    }
};

} // namespace

// What an account's folder keeps between runs: the saved login, the market
// watch, the chart windows and the layout; when they are written and read,
// and that nothing of them is lost or lands outside the configuration root.
class tst_Workspace : public QObject
{
    Q_OBJECT

private:
    // The broker list keeps its port for the whole run, while the trade server is replaced per
    // test so that request logs, login counts and the port start fresh.
    LocalHttpService brokers;
    std::unique_ptr<LocalTradeServer> tradeServer;

    // Valid only between init and cleanup, since cleanup resets the pointer.
    LocalTradeServer &server() { return *tradeServer; }

private slots:
    void initTestCase()
    {
        // Needed for the QSignalSpy on QNetworkAccessManager::finished, which records a
        // QNetworkReply pointer.
        qRegisterMetaType<QNetworkReply *>();
        qputenv("QUOLBIN_BROKER_HOST", kBrokerHost.toLatin1());
        // The port is fixed at 9000, so a second run on the same address at the same time would
        // fail here.
        QVERIFY(brokers.listen(QHostAddress(kBrokerHost), 9000));
    }

    void init()
    {
        TestSupport::resetConfigRoot();
        // Proves resetConfigRoot left nothing behind; on failure the message lists what remained.
        QVERIFY2(everythingStored().isEmpty(), qPrintable(everythingStored().join(QLatin1String(", "))));
        // A global flag that some test or earlier run may have left set; cleared so every Terminal
        // may write its files.
        readOnlyMode = false;
        // listen() picks a free port, so the broker answer must be built after it and read port()
        // from it.
        tradeServer = std::make_unique<LocalTradeServer>();
        QVERIFY(server().listen());
        // One broker entry pointing the window at this test's trade server on 127.0.0.1.
        brokers.answerWith(200, QJsonDocument(QJsonArray{ QJsonObject{
            { "servers", QJsonArray{ QJsonObject{ { "name", kServerName },
                                                  { "ipaddr", QStringLiteral("127.0.0.1:%1").arg(server().port()) } } } } } })
                                    .toJson());
    }

    // Closing the server after each test keeps the next test from seeing old connections or
    // requests.
    void cleanup() { tradeServer.reset(); }

    // Each row gives the raw charts file and the expected windows as "symbol:period:one-click".
    void chartLinesOpenTheirWindows_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("charts");
        // A second field of exactly 1 turns one-click trading on, and the seventh field is the
        // period.
        QTest::newRow("seven fields") << QByteArray("EURUSD,1,0,0,640,480,15\n") << QStringList{ "EURUSD:15:1" };
        // Only the text "1" counts as on; "true" leaves one-click off.
        QTest::newRow("one-click only for 1") << QByteArray("EURUSD,true,0,0,640,480,240\n")
                                              << QStringList{ "EURUSD:240:0" };
        // Without a seventh field, the period falls back to 1.
        QTest::newRow("six fields: period 1") << QByteArray("EURUSD,0,0,0,640,480\n") << QStringList{ "EURUSD:1:0" };
        // With an eighth field, the line still opens but its 60 is ignored and the period falls
        // back to 1.
        QTest::newRow("eight fields: period 1") << QByteArray("EURUSD,0,0,0,640,480,60,x\n")
                                                << QStringList{ "EURUSD:1:0" };
        QTest::newRow("period not a number: 1") << QByteArray("EURUSD,0,0,0,640,480,H1\n")
                                                << QStringList{ "EURUSD:1:0" };
        QTest::newRow("period 0: 1") << QByteArray("EURUSD,0,0,0,640,480,0\n") << QStringList{ "EURUSD:1:0" };
        QTest::newRow("negative period: 1") << QByteArray("EURUSD,0,0,0,640,480,-5\n") << QStringList{ "EURUSD:1:0" };
        // 35791395 × 60 = 2147483700, just past the int maximum of 2147483647, while 35791394 × 60
        // still fits; such a period opens as 40000.
        QTest::newRow("period whose seconds overflow an int: monthly")
            << QByteArray("EURUSD,0,0,0,640,480,35791395\n") << QStringList{ "EURUSD:40000:0" };
        QTest::newRow("period beyond an int: monthly") << QByteArray("EURUSD,0,0,0,640,480,99999999999\n")
                                                       << QStringList{ "EURUSD:40000:0" };
        // A five-field line opens nothing, and the next line is still read.
        QTest::newRow("fewer than six fields skipped") << QByteArray("EURUSD,0,0,0,640\nGBPUSD,0,0,0,1,1,5\n")
                                                       << QStringList{ "GBPUSD:5:0" };
        QTest::newRow("empty symbol skipped") << QByteArray(",1,0,0,1,1,5\n") << QStringList();
        // Only the first line for a symbol opens a window; the second EURUSD line is dropped,
        // one-click flag and all.
        QTest::newRow("one window per symbol") << QByteArray("EURUSD,0,0,0,1,1,60\nEURUSD,1,0,0,1,1,5\n")
                                               << QStringList{ "EURUSD:60:0" };
        // The trailing carriage return must not stick to the period or to the next symbol.
        QTest::newRow("line ends of another system") << QByteArray("EURUSD,1,0,0,1,1,30\r\nXAUUSD,0,0,0,1,1,1440\r\n")
                                                     << QStringList{ "EURUSD:30:1", "XAUUSD:1440:0" };
    }
    // No login is needed here: loadWorkspace reads the folder directly.
    void chartLinesOpenTheirWindows()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QStringList, charts);
        QVERIFY(TestSupport::writeFile(folderOf(kServerName, 1001) + QLatin1String("/charts"), lines));
        Terminal terminal;
        terminal.window->loadWorkspace(1001, kServerName);
        QCOMPARE(terminal.charts(), charts);
    }

    void aChartListOfAMillionLinesOpensOneWindowAndOneRequestPerSymbol()
    {
        QByteArray lines;
        // i % 3 cycles through three symbols, so each appears about 333,334 times.
        for (int i = 0; i < 1000 * 1000; ++i)
            lines += QByteArray(i % 3 == 0 ? "EURUSD" : i % 3 == 1 ? "GBPUSD" : "XAUUSD") + ",0,0,0,640,480,60\n";
        QVERIFY(TestSupport::writeFile(folderOf(kServerName, 1001) + QLatin1String("/charts"), lines));
        // A saved online record makes the Terminal log in by itself, and that login loads the huge
        // charts file.
        writeAccounts({ onlineAccount(1001, server().url()) });
        Terminal terminal;
        // The login reads the whole list first: 0.9 s in the optimised build,
        // 4.8 s with the sanitizers, more on a loaded machine.
        QTRY_COMPARE_WITH_TIMEOUT(terminal.window->windowTitle(), QStringLiteral("Test Trader (1001, Local)"),
                                  kLongReadWaitMs);
        // A million lines still end in one window per symbol.
        QCOMPARE(terminal.charts(), QStringList({ "EURUSD:60:0", "GBPUSD:60:0", "XAUUSD:60:0" }));
        // Counts server requests whose req_code is 3; the test expects one of these per chart.
        const auto historyRequests = [this] {
            int count = 0;
            for (const QJsonObject &request : server().objects())
                count += request.value(QLatin1String("req_code")).toInt() == 3;
            return count;
        };
        // QTRY waits, since the requests go out after the windows open.
        QTRY_COMPARE(historyRequests(), 3);
        // Whatever the window sends next comes after them: nothing more was queued.
        server().sendJson(symbolList({ "EURUSD", "GBPUSD", "XAUUSD" }));
        // The symbol list is answered only after the window has handled what came before it, so an
        // unchanged count here shows no further request of that kind was waiting.
        QTRY_COMPARE(terminal.marketWatchRows().size(), 3);
        QCOMPARE(historyRequests(), 3);
        // Closing is not held up.
        QVERIFY(terminal.window->close());
    }

    void aDamagedWindowLayoutIsLeftOutAndSaid()
    {
        QStringList journal;
        // Declared after journal, so it is destroyed first and drops the connection before the
        // lambda's captured journal goes away.
        QObject scope;
        connect(Logger::instance(), &Logger::logMessage, &scope,
                [&journal](const QDateTime &, const QString &, const QString &message) { journal.append(message); });
        const QString folder = folderOf(kServerName, 1001);
        // A dock area beyond the four a window has, with a count past the bytes.
        QVERIFY(TestSupport::writeFile(folder + QLatin1String("/windowState"),
                                       QByteArray::fromHex("000000ff00000000fd5153747200000000")));
        // The charts file sits next to the damaged layout and must still open its window.
        QVERIFY(TestSupport::writeFile(folder + QLatin1String("/charts"), "EURUSD,0,0,0,640,480,60\n"));
        Terminal terminal;
        terminal.window->loadWorkspace(1001, kServerName);
        QCOMPARE(terminal.charts(), QStringList({ "EURUSD:60:0" }));
        // QTRY, because the log message may arrive after loadWorkspace returns.
        QTRY_VERIFY(!journal.filter(QStringLiteral("saved window layout is damaged")).isEmpty());
    }

    void entriesOfTheSavedAccountsThatAreNoRecordsSurviveALogin()
    {
        // Four values that are not records, then one record at index 4 that drives the login.
        writeAccounts({ QStringLiteral("a note"), 42, QJsonValue(), QJsonArray{ 1, 2 },
                        onlineAccount(1001, server().url()) });
        Terminal terminal;
        QTRY_COMPARE(terminal.window->windowTitle(), QStringLiteral("Test Trader (1001, Local)"));
        const QJsonArray saved = readAccountsFile();
        // The login rewrites the file but keeps every entry, in its place.
        QCOMPARE(saved.size(), 5);
        QCOMPARE(saved.at(0), QJsonValue(QStringLiteral("a note")));
        QCOMPARE(saved.at(1), QJsonValue(42));
        QCOMPARE(saved.at(2), QJsonValue());
        QCOMPARE(saved.at(3), QJsonValue(QJsonArray{ 1, 2 }));
        // The record itself is still there and still marked online.
        QCOMPARE(saved.at(4).toObject().value("status").toString(), QStringLiteral("online"));
    }

    void workspaceComesBackAtTheAutomaticLogin()
    {
        const QString folder = folderOf(kServerName, 1001);
        // Names may be split by spaces as well as line breaks, so the second line gives two rows;
        // DELISTED is not in the server's list and is dropped, leaving XAUUSD, EURUSD, GBPUSD.
        QVERIFY(TestSupport::writeFile(folder + QLatin1String("/symbols"), "XAUUSD\nEURUSD GBPUSD\nDELISTED\n"));
        QVERIFY(TestSupport::writeFile(folder + QLatin1String("/charts"),
                                       "GBPUSD,1,0,0,640,480,15\nXAUUSD,0,0,0,640,480,240\n"));
        writeAccounts({ onlineAccount(1001, server().url()) });

        Terminal terminal;
        QTRY_COMPARE(terminal.window->windowTitle(), QStringLiteral("Test Trader (1001, Local)"));
        // The saved charts, not the default ones.
        QCOMPARE(terminal.charts(), QStringList({ "GBPUSD:15:1", "XAUUSD:240:0" }));

        // The server's first symbol list does not undo the saved market watch.
        server().sendJson(symbolList({ "AUDUSD", "EURUSD", "GBPUSD", "USDJPY", "XAUUSD" }));
        // AUDUSD and USDJPY come in the catalogue but were not saved, so they get no row; the rows
        // keep the saved order, not the server's.
        QTRY_COMPARE(terminal.marketWatchRows(), QStringList({ "XAUUSD", "EURUSD", "GBPUSD" }));
        SymbolDataStorage &symbols = terminal.window->symbols();
        // visibleSymbols gives the same three in alphabetical order, unlike the table.
        QCOMPARE(symbols.visibleSymbols(), QStringList({ "EURUSD", "GBPUSD", "XAUUSD" }));
        QVERIFY(!symbols.symbolInfo(QStringLiteral("AUDUSD")).visible);
        // The catalogue does not add default charts when saved ones are open.
        QCOMPARE(terminal.charts().size(), 2);

        // Saved again in the order the trader sees.
        terminal.window->close();
        // Written back one name per line: the space-joined line is split and DELISTED is gone.
        QCOMPARE(TestSupport::fileContent(folder + QLatin1String("/symbols")), QByteArray("XAUUSD\nEURUSD\nGBPUSD\n"));
    }

    // The line drops while a chart still waits for its history: after the
    // automatic login the workspace reload and the chart manager both have
    // it ask, and it asks once; an answer there is its last.
    void aChartStillWaitingAtTheAutomaticLoginAsksOnceOnTheNewConnection()
    {
        const QString gbpusd = QStringLiteral("GBPUSD");
        const QString xauusd = QStringLiteral("XAUUSD");
        const QString folder = folderOf(kServerName, 1001);
        QVERIFY(TestSupport::writeFile(folder + QLatin1String("/charts"),
                                       "GBPUSD,0,0,0,640,480,60\nXAUUSD,0,0,0,640,480,60\n"));
        writeAccounts({ onlineAccount(1001, server().url()) });
        Terminal terminal;
        QTRY_COMPARE(terminal.window->windowTitle(), QStringLiteral("Test Trader (1001, Local)"));
        auto *manager = terminal.window->findChild<ChartManager *>();
        // Lists the "from" of each period-60 history request for a symbol, grouped by the login
        // argument; the test reads group 1 before the drop and group 2 after the second login
        // request arrives.
        const auto asks = [this](const QString &symbol, int login) {
            QList<qint64> froms;
            for (const QJsonObject &request : server().chartHistoryRequests(symbol, 60, login))
                froms.append(qint64(request.value("from").toDouble()));
            return froms;
        };
        // Before the drop, each chart has asked exactly once.
        QTRY_VERIFY(asks(gbpusd, 1).size() == 1 && asks(xauusd, 1).size() == 1);
        // Only one chart's answer comes before the line drops.
        const QVector<CandleStick> bars = TestSupport::wavyHourlyBars(50);
        // GBPUSD gets 50 hourly bars; XAUUSD gets nothing, so it is still waiting when the line
        // drops.
        server().sendJson(TestSupport::historyReply(gbpusd, 60, bars));
        QTRY_VERIFY(!manager->waitsForHistory(gbpusd, 60));
        QVERIFY(manager->waitsForHistory(xauusd, 60));

        server().dropConnections();
        // The window reconnects on its own; up to 10 s are allowed for the second login request.
        QTRY_COMPARE_WITH_TIMEOUT(server().loginRequests().size(), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!asks(gbpusd, 2).isEmpty() && !asks(xauusd, 2).isEmpty(), 10000);
        // GBPUSD's second answer carries only its last bar, bars.mid(49).
        server().sendJson(TestSupport::historyReply(gbpusd, 60, bars.mid(49)));
        server().sendJson(TestSupport::historyReply(xauusd, 60, bars));
        QTRY_VERIFY(!manager->waitsForHistory(xauusd, 60));
        QVERIFY(!manager->waitsForHistory(gbpusd, 60));
        // The answered chart asks only for what came meanwhile.
        QCOMPARE(asks(gbpusd, 2), QList<qint64>{ bars.last().timestamp });
        QCOMPARE(asks(xauusd, 2), QList<qint64>{ asks(xauusd, 1).first() });
    }

    void workspaceIsWrittenInItsFormat()
    {
        writeAccounts({ onlineAccount(1001, server().url()) });
        Terminal terminal;
        QTRY_COMPARE(terminal.window->windowTitle(), QStringLiteral("Test Trader (1001, Local)"));
        // The catalogue arrives after the login, and with no charts file the defaults open, one
        // per symbol.
        server().sendJson(symbolList({ "AUDUSD", "EURUSD", "GBPUSD", "XAUUSD" }));
        // No saved charts: the default ones open with the catalogue.
        QTRY_COMPARE(terminal.charts().size(), 4);
        terminal.window->symbols().setSymbolVisible(QStringLiteral("AUDUSD"), false);
        // These two changes must appear in the files written on close.
        terminal.window->findChartBySymbol(QStringLiteral("EURUSD"))->setOneClickTradingEnabled(true);
        terminal.window->close();

        const QString folder = folderOf(kServerName, 1001);
        const QString login = folder + QLatin1String("/login");
        // The login file is "login;password;server url", separated by semicolons.
        QCOMPARE(TestSupport::fileContent(login), QStringLiteral("1001;secret;%1").arg(server().url()).toUtf8());
        // It holds a password, so no group or other bits may be set.
        QVERIFY(readableByOwnerAlone(login));
        // The hidden AUDUSD is left out; the others keep their catalogue order.
        QCOMPARE(TestSupport::fileContent(folder + QLatin1String("/symbols")), QByteArray("EURUSD\nGBPUSD\nXAUUSD\n"));

        // A trailing line break splits into four lines plus an empty last item, hence a size of 5.
        const QList<QByteArray> lines = TestSupport::fileContent(folder + QLatin1String("/charts")).split('\n');
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines.last().isEmpty());
        QStringList seen;
        for (const QByteArray &line : lines.mid(0, 4)) {
            const QList<QByteArray> fields = line.split(',');
            QCOMPARE(fields.size(), 7);
            // Fields 2 to 5 must be whole numbers.
            for (int i = 2; i < 6; ++i) {
                bool number = false;
                fields.at(i).toInt(&number);
                QVERIFY2(number, line.constData());
            }
            // Rebuilt as "symbol:period:one-click" from fields 0, 6 and 1, the same shape that
            // charts() returns.
            seen.append(QString::fromLatin1(fields.at(0) + ':' + fields.at(6) + ':' + fields.at(1)));
        }
        QCOMPARE(seen, QStringList({ "AUDUSD:60:0", "EURUSD:60:1", "GBPUSD:60:0", "XAUUSD:60:0" }));

        const QByteArray layout = TestSupport::fileContent(folder + QLatin1String("/layout"));
        const QByteArray state = TestSupport::fileContent(folder + QLatin1String("/windowState"));
        QVERIFY(!layout.isEmpty());
        QVERIFY(!state.isEmpty());
        QMainWindow other;
        // A fresh QMainWindow must accept the saved geometry, proving the layout file is a real
        // geometry blob.
        QVERIFY(other.restoreGeometry(layout));
    }

    void savedFilesStayWhenNoWorkspaceWasLoaded_data()
    {
        // 0 closes while the login is unanswered, 1 gets a refused login, 2 finds no server
        // listening.
        QTest::addColumn<int>("how");
        QTest::newRow("closed before the login reply") << 0;
        QTest::newRow("login refused") << 1;
        QTest::newRow("server not reachable") << 2;
    }
    void savedFilesStayWhenNoWorkspaceWasLoaded()
    {
        QFETCH(int, how);
        const QString folder = folderOf(kServerName, 1001);
        const QByteArray login = QStringLiteral("1001;secret;%1").arg(server().url()).toUtf8();
        QVERIFY(TestSupport::writeFile(folder + QLatin1String("/login"), login));
        QVERIFY(TestSupport::writeFile(folder + QLatin1String("/symbols"), "XAUUSD\nEURUSD\n"));
        QVERIFY(TestSupport::writeFile(folder + QLatin1String("/charts"), "XAUUSD,1,0,0,640,480,240\n"));
        writeAccounts({ onlineAccount(1001, server().url()) });
        // A snapshot of every stored path, taken before the window runs.
        const QStringList before = everythingStored();

        ModalBoxCloser closer;
        if (how == 0) {
            // The server records the login request; the window is closed after it, per the row
            // name before any reply.
            server().setAutoLogin(false);
        } else if (how == 1) {
            LocalTradeServer::LoginReply refused;
            // A reply with state 0 is taken as a refusal.
            refused.state = 0;
            server().setLoginReply(refused);
        } else {
            server().stopListening();
        }
        Terminal terminal;
        if (how == 0)
            QTRY_COMPARE(server().loginRequests().size(), 1);
        else
            QVERIFY(closer.waitForBoxes(1));
        // The login dialog is hidden so that closing the window is not held up by it.
        terminal.window->findChild<LoginDialog *>()->hide();
        terminal.window->close();

        QCOMPARE(TestSupport::fileContent(folder + QLatin1String("/symbols")), QByteArray("XAUUSD\nEURUSD\n"));
        QCOMPARE(TestSupport::fileContent(folder + QLatin1String("/charts")), QByteArray("XAUUSD,1,0,0,640,480,240\n"));
        QCOMPARE(TestSupport::fileContent(folder + QLatin1String("/login")), login);
        // No file was added or removed, not only the three checked above.
        QCOMPARE(everythingStored(), before);
    }

    void connectionLostBeforeTheSymbolListKeepsTheSavedMarketWatch()
    {
        const QString symbolsPath = folderOf(kServerName, 1001) + QLatin1String("/symbols");
        QVERIFY(TestSupport::writeFile(symbolsPath, "XAUUSD\nEURUSD\n"));
        writeAccounts({ onlineAccount(1001, server().url()) });
        Terminal terminal;
        QTRY_COMPARE(terminal.window->windowTitle(), QStringLiteral("Test Trader (1001, Local)"));
        // Automatic reconnection must be on before the drop, or the second half would never see a
        // new login.
        QTRY_VERIFY(terminal.client->autoReconnect());

        // Lost before the catalogue came: the restored list is what is saved.
        QSignalSpy lost(terminal.client.get(), &TradeClient::websocketDisconnected);
        // Listening stops before the drop, so a reconnection cannot slip in before the files are
        // checked.
        server().stopListening();
        server().dropConnections();
        QVERIFY(lost.wait());
        // The drop writes the layout, but the symbols file still holds the saved list, because the
        // catalogue never came.
        QTRY_VERIFY(QFile::exists(folderOf(kServerName, 1001) + QLatin1String("/layout")));
        QCOMPARE(TestSupport::fileContent(symbolsPath), QByteArray("XAUUSD\nEURUSD\n"));

        // Back again, the catalogue finds the list waiting.
        QVERIFY(server().listen());
        QTRY_COMPARE(server().loginRequests().size(), 2);
        QTRY_VERIFY(terminal.client->connected());
        // Waits for the old socket to be gone, so that sendJson reaches only the new connection.
        QTRY_COMPARE(server().openConnections(), 1);
        server().sendJson(symbolList({ "AUDUSD", "EURUSD", "XAUUSD" }));
        // AUDUSD stays out and the saved order holds on the new connection too.
        QTRY_COMPARE(terminal.marketWatchRows(), QStringList({ "XAUUSD", "EURUSD" }));
    }

    void switchingAccountsSavesTheOldWorkspaceBeforeItsChartsClose()
    {
        writeAccounts({ onlineAccount(1001, server().url()) });
        Terminal terminal;
        Client_Terminal *window = terminal.window.get();
        // Only the window's direct child manager is watched; its finished signal marks the broker
        // list answer.
        QSignalSpy listed(window->findChild<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly),
                          &QNetworkAccessManager::finished);
        QVERIFY(listed.wait());
        QTRY_COMPARE(window->windowTitle(), QStringLiteral("Test Trader (1001, Local)"));
        server().sendJson(symbolList({ "AUDUSD", "EURUSD", "GBPUSD" }));
        QTRY_COMPARE(terminal.charts().size(), 3);
        const QString charts1001 = folderOf(kServerName, 1001) + QLatin1String("/charts");
        // Nothing has been saved yet for 1001 at this point.
        QVERIFY(!QFile::exists(charts1001));

        // The next account is refused: its login reply never loads a workspace.
        LocalTradeServer::LoginReply refused;
        refused.state = 0;
        server().setLoginReply(refused);
        ModalBoxCloser closer;
        auto *dialog = window->findChild<LoginDialog *>();
        // Fills in the dialog for another account and confirms it, as a trader would.
        dialog->setLogin(1002);
        dialog->setPassword(QStringLiteral("other"));
        dialog->selectServer(kServerName);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        // Right after the click, 1001's charts are closed and its charts file already holds three
        // lines, so the save came before the windows closed.
        QVERIFY(terminal.charts().isEmpty());
        QCOMPARE(TestSupport::fileContent(charts1001).count('\n'), 3);
        QVERIFY(closer.waitForBoxes(1));
        dialog->hide();

        window->close();
        // Neither the end of the old connection nor the close wrote over it.
        QCOMPARE(TestSupport::fileContent(charts1001).count('\n'), 3);
        // The refused account never had a workspace, so no folder was made for it.
        QVERIFY(!QDir(folderOf(kServerName, 1002)).exists());
    }

    void closingAfterALogoutSavesTheLastAccount()
    {
        writeAccounts({ onlineAccount(1001, server().url()) });
        Terminal terminal;
        QTRY_COMPARE(terminal.window->windowTitle(), QStringLiteral("Test Trader (1001, Local)"));
        server().sendJson(symbolList({ "EURUSD", "GBPUSD" }));
        QTRY_COMPARE(terminal.charts().size(), 2);
        // Logging out stops the client, yet the window still knows account 1001.
        terminal.window->disconnectToBroker();
        QVERIFY(!terminal.client->isRunning());
        // Removed so that the check below can only pass if closing writes the file again.
        QFile::remove(folderOf(kServerName, 1001) + QLatin1String("/charts"));
        terminal.window->close();
        // Closing after the logout saved 1001's two charts.
        QCOMPARE(TestSupport::fileContent(folderOf(kServerName, 1001) + QLatin1String("/charts")).count('\n'), 2);
    }

    void loginWithoutSavedPasswordKeepsTheOlderLoginFile()
    {
        // The dialog offers the last record's account, not the one logged in.
        writeAccounts({ onlineAccount(1001, server().url()),
                        onlineAccount(2002, server().url(), QStringLiteral("two"), QStringLiteral("offline")) });
        const QString login = folderOf(kServerName, 1001) + QLatin1String("/login");
        // An older login file with another password and URL that this login must not replace.
        QVERIFY(TestSupport::writeFile(login, "1001;older;ws://127.0.0.1:1"));
        Terminal terminal;
        QTRY_COMPARE(terminal.window->windowTitle(), QStringLiteral("Test Trader (1001, Local)"));
        terminal.window->close();
        QVERIFY(QFile::exists(folderOf(kServerName, 1001) + QLatin1String("/symbols")));
        // The file is left as it was.
        QCOMPARE(TestSupport::fileContent(login), QByteArray("1001;older;ws://127.0.0.1:1"));
        // The record keeps the password saved before.
        QCOMPARE(readAccountsFile().at(0).toObject().value("master_password").toString(), QStringLiteral("secret"));
    }

    void serverNamesThatAreNoFolderNamesWriteNothing_data()
    {
        QTest::addColumn<QString>("name");
        // Each row is a name that could escape the configuration root or is no single folder name.
        QTest::newRow("parent folder") << "..";
        QTest::newRow("this folder") << ".";
        QTest::newRow("path upwards") << "../outside";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("line break") << "two\nlines";
        // A name with a NUL character in its middle.
        QTest::newRow("nul") << QString(QStringLiteral("nul") + QChar(0));
    }
    void serverNamesThatAreNoFolderNamesWriteNothing()
    {
        QFETCH(QString, name);
        QStringList journal;
        QObject scope;
        connect(Logger::instance(), &Logger::logMessage, &scope,
                [&journal](const QDateTime &, const QString &, const QString &message) { journal.append(message); });
        Terminal terminal;
        // As a saved file or a broker list could hand it over.
        QVERIFY(terminal.client->connectToServer(server().url(), 1001, QStringLiteral("secret"), name));
        QTRY_COMPARE(terminal.window->loggedInAccount(), qint64(1001));
        server().sendJson(symbolList({ "EURUSD" }));
        QTRY_COMPARE(terminal.charts().size(), 1);
        terminal.window->close();
        // Only the saved-accounts file: no folder anywhere.
        QCOMPARE(everythingStored(), QStringList({ "Quolbin", "Quolbin/config", "Quolbin/config/ACCOUNTS" }));
        // The refusal is logged, so it can be seen.
        QTRY_VERIFY(!journal.filter(QStringLiteral("Workspace of 1001 not loaded")).isEmpty());
    }

    void ordinaryServerNameIsTheFolderName()
    {
        // Spaces and digits are kept as they are in the folder name.
        const QString name = QStringLiteral("Brovane demo server 2");
        Terminal terminal;
        QVERIFY(terminal.client->connectToServer(server().url(), 1001, QStringLiteral("secret"), name));
        QTRY_COMPARE(terminal.window->loggedInAccount(), qint64(1001));
        terminal.window->close();
        // The folder carries the name exactly as given, spaces included.
        QVERIFY(QFile::exists(configRootPath() + QLatin1String("/Brovane demo server 2/1001/symbols")));
    }
};

QTEST_MAIN(tst_Workspace)
#include "tst_workspace.moc"
