/*
 * Drives the client terminal's login paths from start to finish against two local servers: an HTTP
 * service that answers the broker list and a trade server that answers logins. The HTTP service is
 * bound once for the whole run on a loopback address that the broker-host variable names. Each
 * slot gets an empty config root and a fresh trade server from init, and cleanup destroys that
 * server again. Most slots build their window through terminalWithServerList, which scripts the
 * list reply before the window exists and then waits for that request to finish. Checks read the
 * window title, action states, sound plays, the accounts file, the journal through Logger, and the
 * requests each server recorded.
 */
#include "client_terminal.h"

#include "accountsfile.h"
#include "configroot.h"
#include "endpoints.h"
#include "formtesthelpers.h"
#include "localhttpservice.h"
#include "localtradeserver.h"
#include "logger.h"
#include "loggedlines.h"
#include "logindialog.h"
#include "modalboxcloser.h"
#include "opendemodlg.h"
#include "refusedreply.h"
#include "replyguard.h"
#include "serverinfo.h"
#include "sound.h"
#include "symbolchartwidget.h"
#include "testsupport.h"
#include "tradeclient.h"
#include "terminalfixture.h"
#include "tradeviewsfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMdiSubWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// The broker list's port is fixed: this test has a loopback address of its own.
const QString kBrokerHost = QStringLiteral("127.0.0.71");
const QString kServerName = QStringLiteral("Local");
const QString kLoginFail = QStringLiteral("Login fail");
// The login-fail box is compared with this text word for word, in every slot that expects a
// refused or ended connection.
const QString kLoginFailText = QStringLiteral("Connecting to trade server failed. Try again your login.");
// Sound resources, counted per window by TestSupport::playsOf and TestSupport::soundOf.
const QString kConnectedSound = QStringLiteral(":/sound/connected.wav");
const QString kDisconnectedSound = QStringLiteral(":/sound/disconnected.wav");

// An action that cannot be found reads as disabled, so a lookup that fails shows up as a failed
// "enabled" check, not as a crash.
bool actionEnabled(QWidget *window, const char *name)
{
    QAction *action = FormTestHelpers::findAction(window, QLatin1String(name));
    return action && action->isEnabled();
}

// True only when the owner may read and no group or other bit of any kind is set; the owner's own
// write and execute bits are not looked at.
bool readableByOwnerAlone(const QString &path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions p = QFile::permissions(path);
    return (p & QFileDevice::ReadOwner) && !(p & others);
}

QByteArray brokerList(const QList<QPair<QString, QString>> &servers)
{
    QJsonArray list;
    for (const auto &server : servers)
        list.append(QJsonObject{ { "name", server.first }, { "ipaddr", server.second }, { "brokerId", 1 } });
    return QJsonDocument(QJsonArray{ QJsonObject{ { "name", "Broker" }, { "servers", list } } }).toJson();
}

// QVERIFY in a void helper returns from the helper only. A failure marks the slot failed, but the
// calling slot goes on and builds its Terminal.
void writeAccounts(const QJsonArray &records)
{
    // The folder is made first so that the open below can succeed in an empty config root.
    QVERIFY(QDir().mkpath(configRootPath()));
    QFile file(accountsFilePath());
    // WriteOnly truncates, so the file holds exactly these records.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(records).toJson());
}

// The holder's name is always "Saved Name", which lets the slots tell a title built from the file
// from one built from the login reply ("Test Trader").
QJsonObject accountRecord(const QString &account, const QString &url, const QString &serverName,
                          const QString &status, const QString &password = QString())
{
    QJsonObject record{ { "account", account }, { "server", url }, { "server_name", serverName },
                        { "name", "Saved Name" }, { "status", status } };
    // A null password, the default, leaves master_password out of the record altogether. An empty
    // but non-null QString("") is written as an empty value, which is what the "main password kept
    // empty" row relies on.
    if (!password.isNull())
        record.insert(QStringLiteral("master_password"), password);
    return record;
}

// Keeps the server's received objects in arrival order. An object with no req_code reads as 0 and
// so never matches a positive code.
QList<QJsonObject> requestsWith(const LocalTradeServer &server, int reqCode)
{
    QList<QJsonObject> found;
    for (const QJsonObject &o : server.objects()) {
        if (o.value(QStringLiteral("req_code")).toInt() == reqCode)
            found.append(o);
    }
    return found;
}

// The login the newest of these requests was made for; 0 before any came.
qint64 loginOfLast(const QList<QJsonObject> &requests)
{
    // Read through QVariant as a 64-bit integer, so that a login such as 5000000001 keeps all of
    // its digits.
    return requests.isEmpty() ? 0 : requests.constLast().value(QStringLiteral("login")).toVariant().toLongLong();
}

// The catalogue: four symbols, which become the four default charts.
QJsonObject catalogue(const QStringList &symbols)
{
    // Each symbol gets the same description, 5 digits and the "Forex" path. The array goes out
    // under res_code 8, as the terminal's catalogue message.
    QJsonArray array;
    for (const QString &symbol : symbols)
        array.append(QJsonObject{ { "symbol", symbol }, { "desc", symbol }, { "digits", 5 }, { "path", "Forex" } });
    return QJsonObject{ { "res_code", 8 }, { "array", array } };
}

// Walks every item of the chart and skips those that are not text items, because qobject_cast
// gives null for them. It stops at the first text that begins with "Net Volume".
bool showsNetVolume(const SymbolChartWidget *chart)
{
    for (int i = 0; i < chart->itemCount(); ++i) {
        auto *text = qobject_cast<QCPItemText *>(chart->item(i));
        if (text && text->text().startsWith(QLatin1String("Net Volume")))
            return true;
    }
    return false;
}

// The journal's lines of this process, as the trader reads them.
class JournalRecorder : public QObject
{
public:
    // The recorder is the connection's context object, so the connection ends when the recorder is
    // destroyed. The timestamp is dropped, and each line is kept as "title: message". The slots
    // make the recorder before the Terminal so that lines logged while the window is built are
    // caught too.
    JournalRecorder()
    {
        connect(Logger::instance(), &Logger::logMessage, this,
                [this](const QDateTime &, const QString &title, const QString &message) {
                    lines.append(title + QLatin1String(": ") + message);
                });
    }
    // A substring match over every line recorded so far, so a pattern can name just part of a
    // journal line.
    bool contains(const QString &part) const
    {
        for (const QString &line : lines) {
            if (line.contains(part))
                return true;
        }
        return false;
    }
    QStringList lines;
};

// What Qt warns when a reply is given an error after it was aborted.
const QString kQtReportedTwice = QStringLiteral("this method must only be called once");

// One run of the terminal, with the alarm shortened so that its repeats show.
struct Terminal : TestSupport::TerminalFixture
{
    // The interval is set on the window before any login, so that every alarm this window starts
    // uses it.
    Terminal() { window->setDisconnectAlarmInterval(60); }

    using TerminalFixture::loginThroughDialog;
    // Fixes the server name to "Local". The using declaration keeps the base overloads visible,
    // and slots call those when they pass another server or the save-password flag.
    void loginThroughDialog(qint64 login, const QString &password)
    {
        TerminalFixture::loginThroughDialog(login, password, kServerName);
    }

    // Looked up by object name inside the login dialog on every call; this gives null if the
    // dialog has no such box.
    QComboBox *serverBox() const { return dialog()->findChild<QComboBox *>(QStringLiteral("serverBox")); }
};

} // namespace

// Logging in and out as a trader does it: the broker list in the login
// dialog, the login reply, read-only mode, a refused or failed connection, a
// dropped connection with its alarm, and the automatic login at start.
class tst_LoginFlow : public QObject
{
    Q_OBJECT

private:
    // One service for the whole run, bound in initTestCase. Each slot scripts its answers again
    // with answerWith before the terminal asks.
    LocalHttpService brokers;
    // Made again in init, so recorded requests, the login reply and the port start fresh in each
    // slot. Resetting it in cleanup closes its listener and connections.
    std::unique_ptr<LocalTradeServer> tradeServer;

    LocalTradeServer &server() { return *tradeServer; }
    QString serverAddress() const { return QStringLiteral("127.0.0.1:%1").arg(tradeServer->port()); }

    // A window whose login dialog already lists "Local" (this test's server).
    std::unique_ptr<Terminal> terminalWithServerList()
    {
        // The answer has to be scripted before the Terminal is built, because the window asks for
        // the list when it is constructed.
        brokers.answerWith(200, brokerList({ { kServerName, serverAddress() } }));
        auto terminal = std::make_unique<Terminal>();
        QSignalSpy listed(terminal->brokerListManager(), &QNetworkAccessManager::finished);
        // A null result makes the caller's QVERIFY(terminal) fail when the list never arrives.
        if (!listed.wait())
            return nullptr;
        return terminal;
    }

private slots:
    void initTestCase()
    {
        // Lets QSignalSpy record the QNetworkReply* argument of QNetworkAccessManager::finished.
        qRegisterMetaType<QNetworkReply *>();
        // Set before any window exists, because Endpoints::brokerListUrl reads this variable to
        // build the list's host.
        qputenv("QUOLBIN_BROKER_HOST", kBrokerHost.toLatin1());
        // Port 9000 is fixed: the data rows below show that the built list URL always uses 9000.
        QVERIFY(brokers.listen(QHostAddress(kBrokerHost), 9000));
    }

    void init()
    {
        // Every slot starts with an empty config root; slots such as the refused login check that
        // no accounts file appears.
        TestSupport::resetConfigRoot();
        // A global flag. It is cleared so that one slot's read-only login does not carry into the
        // next slot.
        readOnlyMode = false;
        tradeServer = std::make_unique<LocalTradeServer>();
        QVERIFY(server().listen());
    }

    // Destroying the server closes its connections before the next init makes a new one.
    void cleanup() { tradeServer.reset(); }

    // Unset and blank values both fall back to 127.0.0.1. Spaces around a host are trimmed, and an
    // IPv6 literal is bracketed. A value that holds path or query characters gives an empty host,
    // not a URL with that path.
    void brokerListAddressComesFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QString>("url");
        QTest::newRow("unset: this machine") << QByteArray() << "http://127.0.0.1:9000/brokers";
        QTest::newRow("blank: this machine") << QByteArray("  ") << "http://127.0.0.1:9000/brokers";
        QTest::newRow("a host name") << QByteArray(" broker.example.net ") << "http://broker.example.net:9000/brokers";
        QTest::newRow("IPv6 without brackets") << QByteArray("::1") << "http://[::1]:9000/brokers";
        QTest::newRow("no path or port smuggled in") << QByteArray("evil.example/x?y") << "http://:9000/brokers";
    }
    void brokerListAddressComesFromTheEnvironment()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QString, url);
        // A null QByteArray marks the "unset" row, which a blank value does not.
        if (variable.isNull())
            qunsetenv("QUOLBIN_BROKER_HOST");
        else
            qputenv("QUOLBIN_BROKER_HOST", variable);
        const QString built = Endpoints::brokerListUrl().toString();
        // The loopback host is put back before the compare, because a failing QCOMPARE returns at
        // once and later slots depend on the variable.
        qputenv("QUOLBIN_BROKER_HOST", kBrokerHost.toLatin1());
        QCOMPARE(built, url);
    }

    void brokerListFillsTheLoginDialogWithUsableServers()
    {
        // Set up before the Terminal, so that the "ignored" lines logged while the reply is read
        // are caught.
        JournalRecorder journal;
        // Bounded as a symbol's name is: 64 characters.
        const QByteArray longest(64, 'L');
        // 65 characters, one past the bound, so it is refused. The 64-character name above is
        // kept.
        const QByteArray tooLong = QByteArray(64, 'T') + 'x';
        // 4 + 300000 = 300004 characters, the length the journal line below reports.
        const QByteArray huge = "Huge" + QByteArray(300000, 'H');
        const QByteArray body = QByteArray(R"([
            {"name": "First", "servers": [
                {"name": "Local", "ipaddr": "127.0.0.1:9101", "brokerId": 300},
                {"name": "Main", "ipaddr": "127.0.0.9"}]},
            {"name": "Second", "servers": [
                {"name": "Local", "ipaddr": "127.0.0.2", "brokerId": 7},
                {"name": "../outside", "ipaddr": "127.0.0.3"},
                {"name": "a/b", "ipaddr": "127.0.0.3"},
                {"name": "..", "ipaddr": "127.0.0.3"},
                {"name": "", "ipaddr": "127.0.0.3"},
                {"name": "tab\there", "ipaddr": "127.0.0.3"},
                {"name": "Live\u202eomed", "ipaddr": "127.0.0.3"},
                {"name": "Live\u2029Demo", "ipaddr": "127.0.0.3"}]},
            {"name": "Third", "servers": [
                {"name": "TOO_LONG", "ipaddr": "127.0.0.4"},
                {"name": "HUGE", "ipaddr": "127.0.0.4"},
                {"name": "LONGEST", "ipaddr": "127.0.0.4"}]},
            {"name": "No servers"}])")
                                    .replace("TOO_LONG", tooLong)
                                    .replace("HUGE", huge)
                                    .replace("LONGEST", longest);
        brokers.answerWith(200, body);
        Terminal terminal;
        QSignalSpy listed(terminal.brokerListManager(), &QNetworkAccessManager::finished);
        QVERIFY(listed.wait());
        QCOMPARE(brokers.requests().last().path, QByteArray("/brokers"));
        QCOMPARE(brokers.requests().last().method, QByteArray("GET"));

        // Duplicates stay, in reply order; names that cannot be folders, or are
        // longer than a symbol's, are not offered.
        const QList<ServerInfo> servers = terminal.window->servers();
        QCOMPARE(servers.size(), 4);
        QCOMPARE(servers.at(0).name, kServerName);
        QCOMPARE(servers.at(0).ipaddr, QStringLiteral("127.0.0.1:9101"));
        QCOMPARE(servers.at(0).brokerId, qint64(300));
        QCOMPARE(servers.at(1).name, QStringLiteral("Main"));
        QCOMPARE(servers.at(1).brokerId, qint64(0));
        QCOMPARE(servers.at(2).ipaddr, QStringLiteral("127.0.0.2"));
        QCOMPARE(servers.at(3).name, QString::fromLatin1(longest));
        QComboBox *box = terminal.serverBox();
        QCOMPARE(box->count(), 4);
        QCOMPARE(box->itemText(2), kServerName);
        QCOMPARE(box->itemData(2).toString(), QStringLiteral("127.0.0.2"));
        QTRY_VERIFY(journal.contains(QStringLiteral("Server \"../outside\" of the broker list ignored")));
        QVERIFY(journal.contains(QStringLiteral("Server \"\" of the broker list ignored")));
        QVERIFY(journal.contains(
            QStringLiteral("Server \"Live\\u202eomed\" of the broker list ignored: its name cannot name a folder")));
        QVERIFY(journal.contains(
            QStringLiteral("Server \"Live\\u2029Demo\" of the broker list ignored: its name cannot name a folder")));
        // A name past the bound is told by its beginning only.
        QVERIFY(journal.contains(QStringLiteral("Server \"TTTTTTTTTTTTTTTT\u2026\" of the broker list ignored: its name "
                                                "is 65 characters long, more than 64")));
        QVERIFY(journal.contains(QStringLiteral("Server \"HugeHHHHHHHHHHHH\u2026\" of the broker list ignored: its name "
                                                "is 300004 characters long, more than 64")));
        // Every journal line stays under 200 characters, so neither of the long names ever enters
        // the journal whole.
        for (const QString &line : qAsConst(journal.lines))
            QVERIFY2(line.size() < 200, qPrintable(line.left(200)));
    }

    void aBrokerListOfManyUnusableNamesIsToldInAFewLines()
    {
        JournalRecorder journal;
        // Together with the single usable "Local" server, the list holds 1001 entries.
        constexpr int kUnusable = 1000;
        QJsonArray servers{ QJsonObject{ { "name", "Local" }, { "ipaddr", "127.0.0.1:9101" } } };
        for (int i = 0; i < kUnusable; ++i)
            servers.append(QJsonObject{ { "name", QStringLiteral("../outside%1").arg(i) }, { "ipaddr", "127.0.0.3" } });
        const QJsonArray list{ QJsonObject{ { "name", "Many" }, { "servers", servers } } };
        brokers.answerWith(200, QJsonDocument(list).toJson());
        Terminal terminal;
        QSignalSpy listed(terminal.brokerListManager(), &QNetworkAccessManager::finished);
        QVERIFY(listed.wait());
        QCOMPARE(terminal.window->servers().size(), 1);

        // The first few by name, the rest counted in one line.
        const QString summary = QStringLiteral("%1 more servers of the broker list ignored").arg(kUnusable - 10);
        QTRY_VERIFY(journal.contains(summary));
        int told = 0;
        for (const QString &line : qAsConst(journal.lines)) {
            if (line.contains(QLatin1String("of the broker list ignored")))
                ++told;
        }
        // 11 = ten named lines plus the one summary line. So outside0 to outside9 are named, and
        // outside10 is not.
        QCOMPARE(told, 11);
        QVERIFY(journal.contains(QStringLiteral("Server \"../outside9\" of the broker list ignored")));
        QVERIFY(!journal.contains(QStringLiteral("Server \"../outside10\" of the broker list ignored")));
    }

    void brokerListThatCannotBeReadKeepsTheDialogsServers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("closeWithoutAnswer");
        // How many servers the window lists after the second reply; the dialog's box is checked to
        // keep its single "Local" in every row.
        QTest::addColumn<int>("serversAfter");
        // A readable reply that is no list empties the window's list only; a
        // failed request changes nothing at all.
        QTest::newRow("a JSON object") << 200 << QByteArray(R"({"servers": []})") << false << 0;
        QTest::newRow("no JSON at all") << 200 << QByteArray("<html>busy</html>") << false << 0;
        QTest::newRow("an HTTP error") << 503 << QByteArray("[]") << false << 1;
        QTest::newRow("closed without an answer") << 200 << QByteArray() << true << 1;
    }
    void brokerListThatCannotBeReadKeepsTheDialogsServers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, closeWithoutAnswer);
        QFETCH(int, serversAfter);
        // The window starts with one server, "Local", from the first reply.
        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        // The second answer is scripted before the login action runs, because that action asks for
        // the list again.
        if (closeWithoutAnswer)
            brokers.closeWithoutAnswer();
        else
            brokers.answerWith(status, body);
        // A new spy, so that only the finish of the second request is waited for.
        QSignalSpy listed(terminal->brokerListManager(), &QNetworkAccessManager::finished);
        QVERIFY(FormTestHelpers::triggerAction(terminal->window.get(), "actionLogin_to_Trade_Account"));
        QVERIFY(listed.wait());
        QVERIFY(terminal->dialog()->isVisible());
        QCOMPARE(terminal->window->servers().size(), serversAfter);
        // Even when the window's list is emptied, the dialog's box keeps the entry it already had.
        QCOMPARE(terminal->serverBox()->count(), 1);
        QCOMPARE(terminal->serverBox()->itemText(0), kServerName);
        terminal->dialog()->hide();
    }

    void compressedBodyIsHandedOverAsSentOnlyToTheTerminalsRequests_data()
    {
        QTest::addColumn<bool>("asTheTerminalAsks");
        QTest::newRow("asked as the terminal asks: the bytes as sent") << true;
        QTest::newRow("asked as Qt asks by itself: inflated unasked") << false;
    }
    void compressedBodyIsHandedOverAsSentOnlyToTheTerminalsRequests()
    {
        // What Qt does with a body the service compressed: the bounds only
        // hold where nothing is inflated behind them.
        QFETCH(bool, asTheTerminalAsks);
        // 8 MiB of zeros, compressed into a small body.
        constexpr qint64 inflated = 8 * 1024 * 1024;
        const QByteArray packed = LocalHttpService::compressedZeros(inflated, LocalHttpService::Compression::Gzip);
        brokers.answerWith(200, packed, { { "Content-Encoding", "gzip" } });
        QNetworkAccessManager manager;
        const QUrl url = Endpoints::brokerListUrl();
        // ReplyGuard::request builds the request the way the terminal sends it; a plain
        // QNetworkRequest is what Qt sends when left to itself.
        std::unique_ptr<QNetworkReply> reply(manager.get(asTheTerminalAsks ? ReplyGuard::request(url) : QNetworkRequest(url)));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        const QByteArray body = reply->readAll();
        // Scripted again with an empty 200, so the compressed body is not served to any later
        // request.
        brokers.answerWith(200);
        if (asTheTerminalAsks) {
            // The terminal's request asks for identity encoding, so Qt hands over the packed bytes
            // unchanged.
            QCOMPARE(brokers.requests().last().header("Accept-Encoding"), QByteArray("identity"));
            QCOMPARE(body.size(), packed.size());
            QVERIFY(body == packed);
        } else {
            // Left to itself, Qt asks for compression and inflates the whole 8 MiB.
            QCOMPARE(body.size(), inflated);
        }
    }

    void passwordIsFiledUnderTheModeOfTheLogin_data()
    {
        QTest::addColumn<bool>("investor");
        QTest::addColumn<bool>("savePassword");
        QTest::addColumn<QString>("keptUnder");
        QTest::addColumn<QString>("title");
        QTest::newRow("main password") << false << true << "master_password" << "Test Trader (1001, Local)";
        QTest::newRow("read-only password") << true << true << "investor_password"
                                            << "Test Trader (1001, Local) [READ-ONLY MODE]";
        // With saving off, no password key is written, yet the record is still kept.
        QTest::newRow("save password cleared") << false << false << QString() << "Test Trader (1001, Local)";
    }
    void passwordIsFiledUnderTheModeOfTheLogin()
    {
        QFETCH(bool, investor);
        QFETCH(bool, savePassword);
        QFETCH(QString, keptUnder);
        QFETCH(QString, title);
        LocalTradeServer::LoginReply reply;
        reply.investorPassword = investor;
        server().setLoginReply(reply);
        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        // The base overload is used here to pass the save-password flag.
        terminal->loginThroughDialog(1001, QStringLiteral("secret"), kServerName, savePassword);
        QTRY_COMPARE(terminal->window->windowTitle(), title);

        const QJsonArray accounts = readAccountsFile();
        QCOMPARE(accounts.size(), 1);
        QJsonObject expected{ { "account", QStringLiteral("1001") },
                              { "server", QStringLiteral("ws://%1").arg(serverAddress()) },
                              { "server_name", kServerName },
                              { "name", "Test Trader" },
                              { "status", "online" } };
        if (!keptUnder.isEmpty())
            expected.insert(keptUnder, QStringLiteral("secret"));
        // Saved or not, the record tells which password the login used.
        expected.insert("last_login_password", investor ? "investor_password" : "master_password");
        QCOMPARE(accounts.at(0).toObject(), expected);
        // It holds passwords: the user's alone.
        QVERIFY(readableByOwnerAlone(accountsFilePath()));
        // Changing the password is offered only after a login with the main password.
        QCOMPARE(actionEnabled(terminal->window.get(), "actionChangePassword"), !investor);
    }

    void loginLogoutAndReadOnlyLogin()
    {
        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        Client_Terminal *window = terminal->window.get();
        QCOMPARE(window->windowTitle(), QStringLiteral("Client Terminal"));

        terminal->loginThroughDialog(1001, QStringLiteral("secret"));
        // QTRY is needed because the title changes only once the login reply has been read.
        QTRY_COMPARE(window->windowTitle(), QStringLiteral("Test Trader (1001, Local)"));
        QCOMPARE(window->loggedInAccount(), qint64(1001));
        QCOMPARE(window->loggedInServer(), kServerName);
        QCOMPARE(TestSupport::playsOf(window, kConnectedSound), 1);
        QVERIFY(!actionEnabled(window, "actionConnect"));
        QVERIFY(actionEnabled(window, "actionDisconnect"));
        QVERIFY(actionEnabled(window, "actionChangePassword"));
        // The login request carries the account as "id" and the password as typed.
        const QJsonObject login = server().loginRequests().constFirst();
        QCOMPARE(login.value("id").toDouble(), 1001.0);
        QCOMPARE(login.value("password").toString(), QStringLiteral("secret"));
        // The history and the open trades are asked for at once.
        QTRY_COMPARE(requestsWith(server(), 5).size(), 1);
        QTRY_COMPARE(requestsWith(server(), 4).size(), 1);
        const QJsonObject openTrades = requestsWith(server(), 4).constFirst();
        // The open-trades request's fields are compared as the server received them.
        QCOMPARE(openTrades.value("type").toInt(), 5);
        QCOMPARE(openTrades.value("login").toDouble(), 1001.0);
        QCOMPARE(openTrades.value("is_last").toInt(), 1);

        // Logging out keeps the account's title and members.
        QVERIFY(FormTestHelpers::triggerAction(window, "actionDisconnect"));
        // No QTRY: the client thread has stopped by the time the action returns.
        QVERIFY(!terminal->client->isRunning());
        QCOMPARE(window->windowTitle(), QStringLiteral("Test Trader (1001, Local)"));
        QCOMPARE(window->loggedInAccount(), qint64(1001));
        QVERIFY(actionEnabled(window, "actionConnect"));
        QVERIFY(!actionEnabled(window, "actionDisconnect"));
        QVERIFY(!actionEnabled(window, "actionChangePassword"));

        // The same account logs in again, and the server now answers that the investor password
        // was used.
        LocalTradeServer::LoginReply readOnly;
        readOnly.investorPassword = true;
        server().setLoginReply(readOnly);
        terminal->loginThroughDialog(1001, QStringLiteral("viewonly"));
        QTRY_COMPARE(window->windowTitle(), QStringLiteral("Test Trader (1001, Local) [READ-ONLY MODE]"));
        QVERIFY(!actionEnabled(window, "actionChangePassword"));
        QVERIFY(actionEnabled(window, "actionDisconnect"));
        // One record; the main password saved earlier stays beside the read-only one.
        const QJsonArray accounts = readAccountsFile();
        QCOMPARE(accounts.size(), 1);
        QCOMPARE(accounts.at(0).toObject().value("master_password").toString(), QStringLiteral("secret"));
        QCOMPARE(accounts.at(0).toObject().value("investor_password").toString(), QStringLiteral("viewonly"));
        // Two connections, and the logout between them played no disconnect sound.
        QCOMPARE(TestSupport::playsOf(window, kConnectedSound), 2);
        QCOMPARE(TestSupport::playsOf(window, kDisconnectedSound), 0);
    }

    void refusedLoginIsToldOnceAndOffersTheDialogAgain()
    {
        LocalTradeServer::LoginReply refused;
        // state 0 makes the server refuse the login.
        refused.state = 0;
        server().setLoginReply(refused);
        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        Client_Terminal *window = terminal->window.get();
        QSignalSpy failures(terminal->client.get(), &TradeClient::loginFail);
        // Records the lines logged under the "Terminal" title.
        TestSupport::LoggedLines journal(QStringLiteral("Terminal"));
        ModalBoxCloser closer;
        // A second refusal while the box is up answers no login: it is
        // neither told nor boxed again. Nothing else of a connection that
        // did not log in reaches the window, so its journal line tells that
        // the client has read it.
        closer.setWhileOpen([&](QWidget *, const ModalBoxCloser::Box &) {
            server().sendJson(LocalTradeServer::loginReplyObject(refused, 1001));
            QTRY_VERIFY(journal.lines().contains(
                QStringLiteral("Login reply that the terminal did not ask for, ignored")));
        });
        terminal->loginThroughDialog(1001, QStringLiteral("wrong"));
        QVERIFY(closer.waitForBoxes(1));
        QCOMPARE(closer.title(), kLoginFail);
        QCOMPARE(closer.text(), kLoginFailText);
        QCOMPARE(closer.icon(), QMessageBox::Critical);
        QCOMPARE(failures.count(), 1);
        QCOMPARE(TestSupport::playsOf(window, kDisconnectedSound), 1);
        // Still one box after the second refusal.
        QCOMPARE(closer.count(), 1);
        // OK on the box asks for the list again and shows the dialog.
        QTRY_VERIFY(terminal->dialog()->isVisible());
        terminal->dialog()->hide();
        QCOMPARE(window->windowTitle(), QStringLiteral("Client Terminal"));
        QCOMPARE(window->loggedInAccount(), qint64(0));
        // A refused login writes no accounts file.
        QVERIFY(!QFile::exists(accountsFilePath()));
        QCOMPARE(TestSupport::playsOf(window, kConnectedSound), 0);
    }

    void connectionThatEndsBeforeAnyReplyIsTold_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("nobody listens") << false;
        QTest::newRow("dropped before the login reply") << true;
    }
    void connectionThatEndsBeforeAnyReplyIsTold()
    {
        QFETCH(bool, listening);
        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        Client_Terminal *window = terminal->window.get();
        // The server does not answer logins, so the connection can end before any reply.
        server().setAutoLogin(false);
        QObject scope;
        if (listening)
            connect(&server(), &LocalTradeServer::frameReceived, &scope, [this] { server().dropConnections(); });
        else
            server().stopListening();
        ModalBoxCloser closer;
        terminal->loginThroughDialog(1001, QStringLiteral("secret"));
        QVERIFY(closer.waitForBoxes(1));
        QCOMPARE(closer.title(), kLoginFail);
        QCOMPARE(closer.text(), kLoginFailText);
        QCOMPARE(TestSupport::playsOf(window, kDisconnectedSound), 1);
        QTRY_VERIFY(terminal->dialog()->isVisible());
        terminal->dialog()->hide();
        QCOMPARE(window->windowTitle(), QStringLiteral("Client Terminal"));
        // One box, whichever way the connection ended.
        QCOMPARE(closer.count(), 1);
    }

    void switchingAccountsIsNoFailureAndNoAlarm()
    {
        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        Client_Terminal *window = terminal->window.get();
        ModalBoxCloser closer;
        terminal->loginThroughDialog(1001, QStringLiteral("secret"));
        QTRY_COMPARE(window->loggedInAccount(), qint64(1001));
        // The end of the first account's connection comes after the second began.
        terminal->loginThroughDialog(1002, QStringLiteral("other"));
        QTRY_COMPARE(window->loggedInAccount(), qint64(1002));
        QTRY_COMPARE(TestSupport::playsOf(window, kConnectedSound), 2);
        // A logout and the same account again: no failure either.
        QVERIFY(FormTestHelpers::triggerAction(window, "actionDisconnect"));
        // Logging out and then logging in to the same account counts as no failure either.
        terminal->loginThroughDialog(1002, QStringLiteral("other"));
        QTRY_COMPARE(TestSupport::playsOf(window, kConnectedSound), 3);
        // Automatic reconnection is turned back on after the fresh login.
        QTRY_VERIFY(terminal->client->autoReconnect());
        QCOMPARE(closer.count(), 0);
        QCOMPARE(TestSupport::playsOf(window, kDisconnectedSound), 0);
        // One record each for 1001 and 1002; logging in again as 1002 adds no record.
        QCOMPARE(readAccountsFile().size(), 2);
    }

    void switchingAccountsRemovesNoChartItemTwice()
    {
        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        Client_Terminal *window = terminal->window.get();
        const QStringList symbols{ "AUDUSD", "EURUSD", "GBPUSD", "USDCHF" };
        // The chart library says so in a debug line, the window in a warning.
        TestSupport::WarningCollector removedTwice({ QStringLiteral("not in list") }, true);
        // Each switch, and then the switch back to 1001, rebuilds the four charts and their items.
        for (qint64 login : { 1001, 1002, 1001 }) {
            terminal->loginThroughDialog(login, QStringLiteral("secret"));
            QTRY_COMPARE(window->loggedInAccount(), login);
            server().sendJson(catalogue(symbols));
            // A position in every charted symbol: each chart shows its net volume.
            QJsonArray positions;
            for (int i = 0; i < symbols.size(); ++i)
                positions.append(TestSupport::positionJson(login * 10 + i, symbols.at(i), "buy", 1, 1.1, 5));
            // The charts appear only after the catalogue, so the positions are sent once all four
            // exist.
            QTRY_COMPARE(window->findChildren<SymbolChartWidget *>().size(), symbols.size());
            server().sendJson(TestSupport::positionsMessage(positions));
            QTRY_VERIFY(window->positions().openPositions().size() == symbols.size());
            for (const SymbolChartWidget *chart : window->findChildren<SymbolChartWidget *>())
                QTRY_VERIFY2(showsNetVolume(chart), qPrintable(chart->symbol()));
        }
        // Joined, so that a failure message lists every warning caught.
        QCOMPARE(removedTwice.warnings().join(QLatin1Char('\n')), QString());
    }

    void automaticLoginAtStartTakesTheOnlineAccount()
    {
        const QString url = server().url();
        writeAccounts({ accountRecord("1001", url, "Other", "online", "elsewhere"),
                        accountRecord("1001", url, kServerName, "online", "secret"),
                        accountRecord("2002", url, kServerName, "offline", "two") });
        // The first online record is taken; it names another server, unlisted
        // and unreachable under that name, but its URL is this server's.
        Terminal terminal;
        Client_Terminal *window = terminal.window.get();
        // No QTRY: the automatic login starts the client while the window is being built.
        QVERIFY(terminal.client->isRunning());
        // The title first comes from the saved name, then the login reply replaces it.
        QCOMPARE(window->windowTitle(), QStringLiteral("Saved Name (1001, Other)"));
        QTRY_COMPARE(window->windowTitle(), QStringLiteral("Test Trader (1001, Other)"));
        // The password "elsewhere" shows that the first online record was taken.
        QCOMPARE(server().loginRequests().constFirst().value("password").toString(), QStringLiteral("elsewhere"));

        // The login marks its own record online and every other one offline,
        // the same login under another server name included.
        QTRY_COMPARE(readAccountsFile().at(1).toObject().value("status").toString(), QStringLiteral("offline"));
        const QJsonArray accounts = readAccountsFile();
        QCOMPARE(accounts.size(), 3);
        QCOMPARE(accounts.at(0).toObject().value("status").toString(), QStringLiteral("online"));
        QCOMPARE(accounts.at(2).toObject().value("status").toString(), QStringLiteral("offline"));
        // The holder's name and URL stay as first saved.
        QCOMPARE(accounts.at(0).toObject().value("name").toString(), QStringLiteral("Saved Name"));
    }

    void automaticLoginUsesThePasswordOfTheLastLogin_data()
    {
        QTest::addColumn<QString>("lastLogin");
        QTest::addColumn<bool>("savedInvestor");
        QTest::addColumn<QString>("sent");
        // A null lastLogin leaves last_login_password out of the record, as in a record saved
        // before that key existed.
        QTest::newRow("record from before: main password") << QString() << true << "secret";
        QTest::newRow("last login read-only") << "investor_password" << true << "viewonly";
        QTest::newRow("last login with the main password") << "master_password" << true << "secret";
        // Never the main password in its place: that would turn a read-only
        // session into one that trades.
        QTest::newRow("read-only password not saved") << "investor_password" << false << QString();
        QTest::newRow("unknown value: as a record from before") << "password" << true << "secret";
    }
    void automaticLoginUsesThePasswordOfTheLastLogin()
    {
        QFETCH(QString, lastLogin);
        QFETCH(bool, savedInvestor);
        QFETCH(QString, sent);
        QJsonObject record = accountRecord("1001", server().url(), kServerName, "online", "secret");
        if (savedInvestor)
            record.insert(QStringLiteral("investor_password"), QStringLiteral("viewonly"));
        if (!lastLogin.isEmpty())
            record.insert(QStringLiteral("last_login_password"), lastLogin);
        writeAccounts({ record });
        Terminal terminal;
        // The client runs after construction only when a login was started.
        QCOMPARE(terminal.client->isRunning(), !sent.isEmpty());
        if (sent.isEmpty())
            return;
        QTRY_COMPARE(server().loginRequests().size(), 1);
        QCOMPARE(server().loginRequests().constFirst().value("password").toString(), sent);
        // The login dialog offers the same password.
        QCOMPARE(terminal.dialog()->password(), sent);
    }

    void refusedSwitchLeavesNoAccountOnScreen()
    {
        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        Client_Terminal *window = terminal->window.get();
        terminal->loginThroughDialog(1001, QStringLiteral("secret"));
        QTRY_COMPARE(window->windowTitle(), QStringLiteral("Test Trader (1001, Local)"));
        // A res_code 4 message with a balance fills the account line.
        server().sendJson(QJsonObject{ { "res_code", 4 }, { "balance", 1000.0 }, { "margin", 0.0 },
                                       { "credit", 0.0 }, { "is_last", 1 }, { "array", QJsonArray() } });
        // The account line is the label used as the title bar of the toolbox dock.
        auto *accountLine = qobject_cast<QLabel *>(
            window->findChild<QDockWidget *>(QStringLiteral("toolboxDockWidget"))->titleBarWidget());
        QVERIFY(accountLine);
        QTRY_VERIFY(accountLine->text().contains(QLatin1String("Balance")));

        LocalTradeServer::LoginReply refused;
        refused.state = 0;
        server().setLoginReply(refused);
        ModalBoxCloser closer;
        // The switch to 1002 is refused. The first account's session has already ended by then.
        terminal->loginThroughDialog(1002, QStringLiteral("wrong"));
        QVERIFY(closer.waitForBoxes(1));
        QCOMPARE(closer.title(), kLoginFail);
        QTRY_VERIFY(terminal->dialog()->isVisible());
        terminal->dialog()->hide();
        // The first account's session ended with the switch: nothing of it stays.
        QCOMPARE(window->windowTitle(), QStringLiteral("Client Terminal"));
        QCOMPARE(accountLine->text(), QString());
        QCOMPARE(window->loggedInAccount(), qint64(0));
        // No MDI subwindows remain, so none of the first account's charts are left.
        QVERIFY(window->findChildren<QMdiSubWindow *>().isEmpty());
        // A language switch does not bring it back either.
        window->switchLanguage(QString());
        QCOMPARE(window->windowTitle(), QStringLiteral("Client Terminal"));
    }

    void automaticLoginSkipsAnAccountItCannotUse_data()
    {
        QTest::addColumn<QJsonArray>("records");
        QTest::addColumn<QString>("logged");
        // Port 9 is never reached in these rows, because every record is turned down before a
        // connection is made.
        const QString url = QStringLiteral("ws://127.0.0.1:9");
        QTest::newRow("saved without a password")
            << QJsonArray{ accountRecord("1001", url, kServerName, "online") } << "no password saved";
        // A non-null empty string, so the key is written with an empty value, with a read-only
        // password beside it.
        QJsonObject emptyMain = accountRecord("1001", url, kServerName, "online", QString(""));
        emptyMain.insert(QStringLiteral("investor_password"), QStringLiteral("viewonly"));
        QTest::newRow("main password kept empty") << QJsonArray{ emptyMain } << "no password saved";
        QTest::newRow("server name leads outside")
            << QJsonArray{ accountRecord("1001", url, "../outside", "online", "secret") } << "cannot name a folder";
        QTest::newRow("server name empty")
            << QJsonArray{ accountRecord("1001", url, "", "online", "secret") } << "cannot name a folder";
        // A folder name that reads otherwise than it is, and the journal
        // line that tells it, inert.
        QTest::newRow("server name with a right-to-left override")
            << QJsonArray{ accountRecord("1001", url, QStringLiteral("Live\u202Eomed"), "online", "secret") }
            << QStringLiteral("Saved account 1001 not logged in to: the server name \"Live\\u202eomed\" cannot name a folder");
        QTest::newRow("server name with a line separator")
            << QJsonArray{ accountRecord("1001", url, QStringLiteral("Live\u2028Demo"), "online", "secret") }
            << QStringLiteral("Saved account 1001 not logged in to: the server name \"Live\\u2028Demo\" cannot name a folder");
        // Bounded as a symbol's name is; the journal gets its beginning only.
        QTest::newRow("server name longer than any symbol's")
            << QJsonArray{ accountRecord("1001", url, QString(300000, 'H'), "online", "secret") }
            << QStringLiteral("Saved account 1001 not logged in to: the server name \"%1\u2026\" is 300000 characters "
                              "long, more than 64").arg(QString(16, 'H'));
        // The letter O sits in place of a zero, so the account does not parse as a number.
        QTest::newRow("account not a number")
            << QJsonArray{ accountRecord("10O1", url, kServerName, "online", "secret") } << QString();
        QTest::newRow("account zero") << QJsonArray{ accountRecord("0", url, kServerName, "online", "secret") }
                                      << QString();
        QTest::newRow("no server address")
            << QJsonArray{ accountRecord("1001", "", kServerName, "online", "secret") } << QString();
        QTest::newRow("status in capitals") << QJsonArray{ accountRecord("1001", url, kServerName, "Online", "x") }
                                            << QString();
        // Only the first online record is tried. It has no address, so 1002 is never reached.
        QTest::newRow("a later online record is not tried")
            << QJsonArray{ accountRecord("1001", "", kServerName, "online", "secret"),
                           accountRecord("1002", url, kServerName, "online", "secret") }
            << QString();
    }
    void automaticLoginSkipsAnAccountItCannotUse()
    {
        QFETCH(QJsonArray, records);
        QFETCH(QString, logged);
        writeAccounts(records);
        JournalRecorder journal;
        Terminal terminal;
        // The login would have started the client's thread in the constructor.
        QVERIFY(!terminal.client->isRunning());
        QCOMPARE(terminal.window->windowTitle(), QStringLiteral("Client Terminal"));
        QCOMPARE(terminal.window->loggedInAccount(), qint64(0));
        // On failure, the first 2000 characters of the journal are shown.
        if (!logged.isEmpty())
            QTRY_VERIFY2(journal.contains(logged), qPrintable(journal.lines.join('\n').left(2000)));
        for (const QString &line : qAsConst(journal.lines))
            QVERIFY2(line.size() < 200, qPrintable(line.left(200)));
        // Closing writes nothing for an account that never logged in.
        terminal.window->close();
        QCOMPARE(QDir(configRootPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    void savedAccountWithAServerNamePastTheBoundIsNotOffered()
    {
        const QString huge(300000, 'H');
        writeAccounts({ accountRecord("1001", "ws://" + serverAddress(), kServerName, "offline", "secret"),
                        accountRecord("1002", "ws://127.0.0.1:9", huge, "offline", "other") });
        JournalRecorder journal;
        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        auto *logins = terminal->dialog()->findChild<QComboBox *>(QStringLiteral("loginBox"));
        QVERIFY(logins);
        QCOMPARE(logins->count(), 1);
        QCOMPARE(logins->itemText(0), QStringLiteral("1001"));
        // The account offered in the field is the last one that can be logged in to.
        QCOMPARE(terminal->dialog()->login(), qint64(1001));
        QCOMPARE(terminal->dialog()->password(), QStringLiteral("secret"));
        const QString told = QStringLiteral("Saved account 1002 not offered for login: the server name \"%1\u2026\" "
                                            "is 300000 characters long, more than 64")
                                 .arg(QString(16, 'H'));
        QTRY_VERIFY(journal.contains(told));

        // The file is read again at the login: nothing more is told.
        terminal->loginThroughDialog(1001, QStringLiteral("secret"));
        QTRY_COMPARE(terminal->window->loggedInAccount(), qint64(1001));
        QCOMPARE(logins->count(), 1);
        // The rejected record is told only once, although the file was read twice.
        QCOMPARE(journal.lines.filter(QStringLiteral("not offered for login")).size(), 1);
        for (const QString &line : qAsConst(journal.lines))
            QVERIFY2(line.size() < 200, qPrintable(line.left(200)));
    }

    void droppedConnectionSoundsUntilTheNextLogin()
    {
        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        Client_Terminal *window = terminal->window.get();
        terminal->loginThroughDialog(1001, QStringLiteral("secret"));
        QTRY_COMPARE(window->loggedInAccount(), qint64(1001));
        QTRY_VERIFY(terminal->client->autoReconnect());
        // The Sound the window plays for the disconnect resource.
        Sound *alarm = TestSupport::soundOf(window, kDisconnectedSound);
        QSignalSpy plays(alarm, &Sound::played);

        // With the listener stopped, every reconnection attempt fails; dropping the connections
        // makes the loss happen.
        server().stopListening();
        server().dropConnections();
        QVERIFY(plays.wait());
        QVERIFY(actionEnabled(window, "actionConnect"));
        QVERIFY(!actionEnabled(window, "actionChangePassword"));
        // Disconnect stays, to stop the retries; meanwhile the alarm repeats.
        QVERIFY(actionEnabled(window, "actionDisconnect"));
        // At least four plays, so the alarm repeats while the terminal is still disconnected.
        QTRY_VERIFY(plays.count() >= 4);

        // The reconnection's login reply ends it.
        QVERIFY(server().listen());
        // The second connected sound marks the reconnection's login reply.
        QTRY_COMPARE(TestSupport::playsOf(window, kConnectedSound), 2);
        plays.clear();
        // No play for 400 ms after the reply.
        QVERIFY(!plays.wait(400));
        QVERIFY(actionEnabled(window, "actionDisconnect"));

        // Lost again, then logged out: the logout ends the alarm, and its own
        // end of the connection starts none.
        QTRY_VERIFY(terminal->client->autoReconnect());
        server().stopListening();
        server().dropConnections();
        QVERIFY(plays.wait());
        QVERIFY(FormTestHelpers::triggerAction(window, "actionDisconnect"));
        plays.clear();
        // No play after the logout, and the logout's own disconnect starts no alarm.
        QVERIFY(!plays.wait(400));
        QCOMPARE(TestSupport::playsOf(window, kConnectedSound), 2);

        // Lost once more: the alarm goes on until the trader starts a login
        // elsewhere, which ends it while that server is still to answer.
        QVERIFY(server().listen());
        terminal->loginThroughDialog(1001, QStringLiteral("secret"));
        QTRY_VERIFY(terminal->client->autoReconnect());
        server().stopListening();
        server().dropConnections();
        QTRY_VERIFY(plays.count() >= 3);
        LocalTradeServer silent;
        // This server never answers a login, so the alarm must stop when the login starts, not
        // when a reply comes.
        silent.setAutoLogin(false);
        QVERIFY(silent.listen());
        terminal->dialog()->addServer(QStringLiteral("Second"), QStringLiteral("127.0.0.1:%1").arg(silent.port()));
        terminal->loginThroughDialog(1002, QStringLiteral("other"), QStringLiteral("Second"));
        plays.clear();
        QVERIFY(!plays.wait(400));
        // Exactly one login request reached the silent server.
        QCOMPARE(silent.loginRequests().size(), 1);
    }

    void accountFromTheDemoDialogIsLoggedIn()
    {
        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        Client_Terminal *window = terminal->window.get();
        terminal->loginThroughDialog(1001, QStringLiteral("secret"));
        QTRY_COMPARE(window->loggedInAccount(), qint64(1001));

        ModalBoxCloser closer;
        // The demo dialog is found as a child object of the window.
        auto *demo = window->findChild<OpenDemoDlg *>();
        QVERIFY(demo);
        // Demo accounts are numbered past 32 bits on some servers.
        const qint64 demoLogin = 5000000001LL;
        // The signal is emitted directly, as the dialog emits it for an account it has opened.
        emit demo->relogin(demoLogin, QStringLiteral("demo-pass"), kServerName);
        QTRY_COMPARE(window->loggedInAccount(), demoLogin);
        QCOMPARE(window->windowTitle(), QStringLiteral("Test Trader (5000000001, Local)"));
        QCOMPARE(server().loginRequests().last().value("id").toVariant().toLongLong(), demoLogin);
        // Open trades are asked for the demo login, checked as a 64-bit number.
        QTRY_COMPARE(loginOfLast(requestsWith(server(), 4)), demoLogin);
        QCOMPARE(closer.count(), 0);

        // A server the list does not hold: the account logged in stays.
        JournalRecorder journal;
        emit demo->relogin(1003, QStringLiteral("x"), QStringLiteral("Elsewhere"));
        // Logging in to the unlisted server leaves the client running on the demo account.
        QVERIFY(terminal->client->isRunning());
        QCOMPARE(terminal->client->login(), demoLogin);
        QTRY_VERIFY(journal.contains(QStringLiteral("server \"Elsewhere\" is not in the server list")));
    }

    // Last: the broker list's script stays with the service.
    void aBrokerListTheTerminalCannotTakeIsGivenUpAndTheLoginGoesOn_data() { TestSupport::RefusedReply::addRows(); }
    void aBrokerListTheTerminalCannotTakeIsGivenUpAndTheLoginGoesOn()
    {
        const QByteArray list = brokerList({ { kServerName, serverAddress() } });
        // The broker service is scripted to answer with this list in a way the terminal refuses to
        // take.
        const TestSupport::RefusedReply refused(brokers, list);
        // Given up once: Qt is left no error of its own to report twice.
        const TestSupport::WarningCollector qtWarnings({ kQtReportedTwice });

        // Asked for at the start, before any login.
        TestSupport::LoggedLines journal(QStringLiteral("Network"));
        Terminal terminal;
        QSignalSpy listed(terminal.brokerListManager(), &QNetworkAccessManager::finished);
        // Allowed up to 10 s, twice QSignalSpy's default wait.
        QVERIFY(listed.wait(10000));
        QVERIFY(terminal.window->servers().isEmpty());
        QCOMPARE(terminal.serverBox()->count(), 0);
        // Exactly one line under the "Network" title, which names the list's URL and the refusal's
        // reason.
        QCOMPARE(journal.lines(), QStringList{ QStringLiteral("Broker list from http://%1:9000/brokers aborted: %2")
                                                   .arg(kBrokerHost, refused.reason()) });
        // The terminal hung up.
        QTRY_COMPARE(brokers.streamingCount() + brokers.heldCount(), 0);

        // As after a list that could not be reached, the next one is asked
        // for with the login dialog, and comes: the same list, sent as it is.
        QVERIFY(terminal.showWindow());
        // The list is now sent with identity encoding set explicitly, which the terminal takes as
        // it is.
        brokers.answerWith(200, list, { { "Content-Encoding", "identity" } });
        // The toolbar's Connect button opens the login dialog and asks for the list again.
        QVERIFY(FormTestHelpers::clickToolBarButton(terminal.window.get(), "actionConnect"));
        QVERIFY(listed.wait());
        QVERIFY(terminal.dialog()->isVisible());
        QCOMPARE(terminal.window->servers().size(), 1);
        QCOMPARE(terminal.serverBox()->itemText(0), kServerName);
        // The successful list adds no line to the "Network" journal.
        QCOMPARE(journal.lines().size(), 1);
        terminal.dialog()->hide();
        QCOMPARE(qtWarnings.warnings(), QStringList());
    }
};

// QTEST_MAIN builds the application and runs the private slots in declaration order, which is why
// the refused-list slot comes last.
QTEST_MAIN(tst_LoginFlow)
#include "tst_loginflow.moc"
