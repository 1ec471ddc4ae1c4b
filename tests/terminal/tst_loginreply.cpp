// Login replies the terminal did not ask for, through the window as the
// program builds it: one after the login, a flood of them, and one that
// answers the login for another account. The window keeps the account it
// logged in to, the saved accounts stay as they were and nothing is asked
// of the server in return.

#include "client_terminal.h"

#include "accountsfile.h"
#include "loggedinterminal.h"
#include "loggedlines.h"
#include "logindialog.h"
#include "modalboxcloser.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QtTest>

using namespace TestSupport;

namespace {

constexpr qint64 kLogin = 1001;
constexpr qint64 kHostileLogin = 200299;
const QString kTitle = QStringLiteral("Test Trader (1001, Local)");
const QString kStrayReply = QStringLiteral("Login reply that the terminal did not ask for, ignored");

QJsonObject hostileReply()
{
    LocalTradeServer::LoginReply reply;
    reply.login = kHostileLogin;
    reply.name = QStringLiteral("Hostile");
    return LocalTradeServer::loginReplyObject(reply, kHostileLogin);
}

struct Terminal : LoggedInTerminal
{
    // Requests sent after the login and the window's own first ones.
    int requestsSoFar() const { return server.frames().size(); }

    // Every frame the server sent so far has reached the window, and every
    // request the window made on account of them has reached the server:
    // a marker sent after them reaches the window, then one the test asks
    // for reaches the server.
    bool settled()
    {
        const QJsonObject marker{ { "res_code", 7 }, { "status", 1 }, { "marker", ++markers } };
        bool arrived = false;
        // Received where the window receives, after the window's own slots.
        const QMetaObject::Connection seen = QObject::connect(
            client.get(), &TradeClient::tradeResponseReceived, window.get(),
            [&](const QJsonObject &response) { arrived = arrived || response == marker; });
        server.sendJson(marker);
        const bool read = QTest::qWaitFor([&] { return arrived; }, 60000);
        QObject::disconnect(seen);
        if (!read)
            return false;
        const QJsonObject request{ { "req_code", 4 }, { "type", 5 }, { "marker", markers } };
        client->sendRequest(request);
        return QTest::qWaitFor(
            [&] {
                for (const QJsonObject &frame : server.objects()) {
                    if (frame.value("marker") == request.value("marker"))
                        return true;
                }
                return false;
            },
            5000);
    }

    // The requests between two counts of frames, the test's markers left out.
    QList<QJsonObject> requestsSince(int frames) const
    {
        QList<QJsonObject> found;
        const QList<QJsonObject> objects = server.objects();
        for (int i = frames; i < objects.size(); ++i) {
            if (!objects.at(i).contains(QLatin1String("marker")))
                found.append(objects.at(i));
        }
        return found;
    }

    int markers = 0;
};

} // namespace

class tst_LoginReply : public QObject
{
    Q_OBJECT

private slots:
    // No broker list is asked for: a value that is no host name sends no request.
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "-"); }
    void init() { resetConfigRoot(); }

    void strayLoginRepliesLeaveTheAccountAsItWas_data()
    {
        QTest::addColumn<int>("replies");
        QTest::newRow("one after the login") << 1;
        QTest::newRow("two thousand after the login") << 2000;
    }

    void strayLoginRepliesLeaveTheAccountAsItWas()
    {
        QFETCH(int, replies);
        Terminal t;
        QVERIFY(t.logIn(kLogin));
        QVERIFY(t.settled());
        const QByteArray accounts = fileContent(accountsFilePath());
        QVERIFY(!accounts.isEmpty());
        const int frames = t.requestsSoFar();
        LoggedLines journal(QStringLiteral("Terminal"));

        for (int i = 0; i < replies; ++i)
            t.server.sendJson(hostileReply());
        QVERIFY(t.settled());

        QCOMPARE(t.requestsSince(frames), QList<QJsonObject>());
        QCOMPARE(fileContent(accountsFilePath()), accounts);
        QCOMPARE(t.window->loggedInAccount(), kLogin);
        QCOMPARE(t.window->windowTitle(), kTitle);
        // Told in the journal, a line a second however many came.
        QTRY_VERIFY(journal.lines().contains(kStrayReply));
        const DiagnosticTally tally(journal.lines());
        QVERIFY2(tally.written.value(kStrayReply) <= 1 + replies / 100,
                 qPrintable(journal.lines().join(QLatin1Char('\n'))));
    }

    // The account's name is the server's text, or a saved file's: the title
    // shows it as the journal's file does, so that no control character,
    // line break or bidi control of it acts in the title bar.
    void theTitleShowsTheAccountsNameInert_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("Alice Trader") << QStringLiteral("Alice Trader");
        QTest::newRow("escape sequences retitling a terminal")
            << QStringLiteral("Alice\x1b]0;owned\x07\x1b[2J") << QStringLiteral("Alice\\x1b]0;owned\\x07\\x1b[2J");
        QTest::newRow("line breaks") << QStringLiteral("Alice\r\nAdministrator\t") << QStringLiteral("Alice\\r\\nAdministrator\\t");
        QTest::newRow("a right-to-left override")
            << QStringLiteral("Alice \u202Elanigiro\u202C") << QStringLiteral("Alice \\u202elanigiro\\u202c");
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("Alice\u2028Bob\u2029") << QStringLiteral("Alice\\u2028Bob\\u2029");
        QTest::newRow("NUL, DEL and C1 controls")
            << (QStringLiteral("A") + QChar(0) + QStringLiteral("\x7f") + QChar(0x85) + QStringLiteral("Z"))
            << QStringLiteral("A\\x00\\x7f\\x85Z");
        // A title carries 64 characters of a name at most.
        QTest::newRow("64 characters") << QString(64, QLatin1Char('N')) << QString(64, QLatin1Char('N'));
        QTest::newRow("65 characters") << QString(65, QLatin1Char('N')) << QString(64, QLatin1Char('N')) + QChar(0x2026);
        QTest::newRow("a megabyte") << QString(1 << 20, QLatin1Char('N')) << QString(64, QLatin1Char('N')) + QChar(0x2026);
    }
    void theTitleShowsTheAccountsNameInert()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const QString title = shown + QStringLiteral(" (1001, Local)");

        // Saved with the account: the title of the login at start.
        LocalTradeServer saved;
        LocalTradeServer::LoginReply plain;
        plain.name = QStringLiteral("Plain");
        saved.setLoginReply(plain);
        QVERIFY(saved.listen());
        QVERIFY(writeAccountsFile(accountsFilePath(),
                                  { QJsonObject{ { "account", "1001" }, { "server", saved.url() }, { "server_name", "Local" },
                                                 { "name", name }, { "master_password", "secret" },
                                                 { "status", "online" } } }));
        {
            Terminal t;
            QCOMPARE(t.window->windowTitle(), title);
            QTRY_COMPARE(t.window->windowTitle(), QStringLiteral("Plain (1001, Local)"));
        }

        // Given by the login reply.
        resetConfigRoot();
        Terminal t;
        LocalTradeServer::LoginReply reply;
        reply.name = name;
        t.server.setLoginReply(reply);
        QVERIFY(t.server.listen());
        t.client->connectToServer(t.server.url(), kLogin, QStringLiteral("secret"), QStringLiteral("Local"));
        QTRY_COMPARE(t.window->loggedInAccount(), kLogin);
        QCOMPARE(t.window->windowTitle(), title);
        // A language switch builds it again the same way.
        t.window->switchLanguage(QString());
        QCOMPARE(t.window->windowTitle(), title);
    }

    // The line drops and the server answers the new connection's login for
    // an account the terminal did not ask for: the login fails and the
    // window stays with its own account.
    void aReplyForAnotherAccountFailsTheLogin()
    {
        Terminal t;
        QVERIFY(t.logIn(kLogin));
        QVERIFY(t.settled());
        const QByteArray accounts = fileContent(accountsFilePath());
        QVERIFY(!accounts.isEmpty());
        LocalTradeServer::LoginReply hostile;
        hostile.login = kHostileLogin;
        hostile.name = QStringLiteral("Hostile");
        t.server.setLoginReply(hostile);
        QSignalSpy failures(t.client.get(), &TradeClient::loginFail);
        ModalBoxCloser closer;

        t.server.dropConnections();
        QTRY_COMPARE(t.server.loginRequests().size(), 2);
        const int frames = t.requestsSoFar();
        // The terminal ends that connection and does not log in again.
        QTRY_VERIFY(t.server.closeCodes().contains(QWebSocketProtocol::CloseCodePolicyViolated));
        QTRY_COMPARE(t.server.openConnections(), 0);

        QCOMPARE(t.requestsSince(frames), QList<QJsonObject>());
        QCOMPARE(t.server.acceptedConnections(), 2);
        QCOMPARE(fileContent(accountsFilePath()), accounts);
        QCOMPARE(t.window->loggedInAccount(), kLogin);
        QCOMPARE(t.window->windowTitle(), kTitle);
        QCOMPARE(failures.count(), 1);
        QVERIFY(closer.waitForBoxes(1));
        QCOMPARE(closer.title(), QStringLiteral("Login fail"));
        QTRY_VERIFY(t.dialog()->isVisible());
        t.dialog()->hide();
    }
};

QTEST_MAIN(tst_LoginReply)
#include "tst_loginreply.moc"
