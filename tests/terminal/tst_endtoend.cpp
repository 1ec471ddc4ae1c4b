#include "client_terminal.h"

#include "accountsfile.h"
#include "changepassworddlg.h"
#include "configroot.h"
#include "formtesthelpers.h"
#include "logindialog.h"
#include "modalboxcloser.h"
#include "opendemodlg.h"
#include "refserverprocess.h"
#include "sound.h"
#include "symbolchartwidget.h"
#include "tcprelay.h"
#include "testsupport.h"
#include "tradeclient.h"
#include "workspacefiles.h"
#include "terminalfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The broker list and the account service have fixed ports, so this test
// has a loopback address of its own.
const char *const kHost = "127.0.0.91";
constexpr int kWaitMs = 15000;
const QString kServerName = QStringLiteral("Quolbin Reference");

int chartCount(QWidget *window)
{
    return window->findChildren<SymbolChartWidget *>().size();
}

QJsonObject onlyAccount()
{
    const QJsonArray accounts = readAccountsFile();
    return accounts.size() == 1 ? accounts.at(0).toObject() : QJsonObject();
}

QByteArray loginFileOf(qint64 login)
{
    QFile file(accountFolderPath(kServerName, login) + QLatin1String("/login"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QTreeWidgetItem *savedLoginItem(QWidget *window, qint64 login)
{
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("accountTreeWidget"));
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j) {
            QTreeWidgetItem *item = tree->topLevelItem(i)->child(j);
            if (item->text(0).startsWith(QStringLiteral("%1 - ").arg(login)))
                return item;
        }
    }
    return nullptr;
}

} // namespace

// The terminal against the project's reference broker, as a trader meets it:
// the server list, a login by hand, prices, a trade, a restart that logs in
// again by itself, and a demo account opened from the dialog. Every client
// has the fixture's patient heartbeat: a machine that stalls the terminal
// must not drop the line between an order and its verdict.
class tst_EndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::resetConfigRoot();
        qputenv("QUOLBIN_BROKER_HOST", kHost);
        QVERIFY(broker.start({ QStringLiteral("--host"), QLatin1String(kHost), QStringLiteral("--broker-port"),
                               QStringLiteral("9000"), QStringLiteral("--account-port"), QStringLiteral("9004"),
                               QStringLiteral("--tick-rate"), QStringLiteral("400") }));
    }

    void cleanupTestCase() { QVERIFY2(broker.stop(), broker.errors.constData()); }

    void loginTradeAndLogInAgainAtTheNextStart()
    {
        {
            TradeClient client(TestSupport::TerminalFixture::clientTimings());
            Client_Terminal window(&client);
            QTRY_COMPARE_WITH_TIMEOUT(window.servers().size(), 1, kWaitMs);
            QCOMPARE(window.servers().first().name, kServerName);

            auto *login = window.findChild<LoginDialog *>();
            QVERIFY(login);
            login->setLogin(broker.demoLogin);
            login->setPassword(broker.demoPassword);
            login->selectServer(kServerName);
            login->findChild<QCheckBox *>(QStringLiteral("saveCheckBox"))->setChecked(true);
            login->accept();

            QTRY_COMPARE_WITH_TIMEOUT(window.loggedInAccount(), broker.demoLogin, kWaitMs);
            QVERIFY(window.windowTitle().contains(QStringLiteral("(%1, %2)").arg(broker.demoLogin).arg(kServerName)));
            QTRY_VERIFY_WITH_TIMEOUT(window.symbols().symbolList().size() > 10, kWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(window.symbols().lastTick(QStringLiteral("EURUSD")).bid > 0, kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(chartCount(&window), 4, kWaitMs);

            Sound *trade = TestSupport::soundOf(&window, QStringLiteral(":/sound/trade.wav"));
            const int before = window.positions().openPositions().size();
            window.doInstantBuy(QStringLiteral("EURUSD"), 0.1);
            QTRY_COMPARE_WITH_TIMEOUT(window.positions().openPositions().size(), before + 1, kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(trade->playCount(), 1, kWaitMs);

            window.close();
        }

        const QJsonArray accounts = readAccountsFile();
        QCOMPARE(accounts.size(), 1);
        QCOMPARE(accounts.at(0).toObject().value(QLatin1String("status")).toString(), QStringLiteral("online"));
        QCOMPARE(accounts.at(0).toObject().value(QLatin1String("master_password")).toString(), broker.demoPassword);
        const QDir workspace(accountFolderPath(kServerName, broker.demoLogin));
        for (const char *file : { "login", "symbols", "charts", "layout", "windowState" })
            QVERIFY2(workspace.exists(QLatin1String(file)), file);

        // The next start logs in by itself and brings the charts back.
        TradeClient client(TestSupport::TerminalFixture::clientTimings());
        Client_Terminal window(&client);
        QTRY_COMPARE_WITH_TIMEOUT(window.loggedInAccount(), broker.demoLogin, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(client.autoReconnect(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(chartCount(&window), 4, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!window.positions().openPositions().isEmpty(), kWaitMs);
        window.close();
    }

    void demoAccountFromTheDialogLogsIn()
    {
        TradeClient client(TestSupport::TerminalFixture::clientTimings());
        Client_Terminal window(&client);
        QTRY_COMPARE_WITH_TIMEOUT(window.servers().size(), 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(window.loggedInAccount(), broker.demoLogin, kWaitMs);

        auto *demo = window.findChild<OpenDemoDlg *>();
        QVERIFY(demo);
        // A loaded machine may take longer than the trader's wait.
        demo->setRequestTimeout(kWaitMs);
        demo->prepare(window.servers());
        demo->findChild<QLineEdit *>(QStringLiteral("txtFirstName"))->setText(QStringLiteral("Ada"));
        demo->findChild<QLineEdit *>(QStringLiteral("txtLastName"))->setText(QStringLiteral("Trader"));
        demo->findChild<QLineEdit *>(QStringLiteral("txtEmail"))->setText(QStringLiteral("ada@example.org"));
        demo->findChild<QLineEdit *>(QStringLiteral("txtPhoneNumber"))->setText(QStringLiteral("+441234567890"));
        demo->findChild<QCheckBox *>(QStringLiteral("chk_Agree"))->setChecked(true);
        demo->findChild<QPushButton *>(QStringLiteral("btnRegister"))->click();

        auto *proceed = demo->findChild<QPushButton *>(QStringLiteral("btnLogout"));
        QTRY_VERIFY_WITH_TIMEOUT(proceed->isEnabled() && proceed->isVisibleTo(demo), kWaitMs);
        proceed->click();
        QTRY_VERIFY_WITH_TIMEOUT(window.loggedInAccount() != broker.demoLogin && window.loggedInAccount() > 0, kWaitMs);
        QCOMPARE(window.loggedInServer(), kServerName);
        // The new account is a saved login at once, marked as the one logged
        // in, and the login list offers it.
        const qint64 demoLogin = window.loggedInAccount();
        QTreeWidgetItem *saved = savedLoginItem(&window, demoLogin);
        QVERIFY2(saved, qPrintable(QString::number(demoLogin)));
        QCOMPARE(saved->text(0), QStringLiteral("%1 - Ada Trader").arg(demoLogin));
        QVERIFY(!saved->icon(0).isNull());
        auto *logins = window.findChild<LoginDialog *>()->findChild<QComboBox *>(QStringLiteral("loginBox"));
        QVERIFY(logins->findText(QString::number(demoLogin)) >= 0);
        window.close();
    }

    // A read-only session is never brought back as one that trades.
    void readOnlyLoginComesBackReadOnly()
    {
        TestSupport::resetConfigRoot();
        {
            TestSupport::TerminalFixture run;
            QTRY_COMPARE_WITH_TIMEOUT(run.window->servers().size(), 1, kWaitMs);
            run.loginThroughDialog(broker.demoLogin, broker.demoPassword, kServerName);
            QTRY_COMPARE_WITH_TIMEOUT(run.window->loggedInAccount(), broker.demoLogin, kWaitMs);
            QVERIFY(!readOnlyMode);
            QCOMPARE(onlyAccount().value("last_login_password").toString(), QStringLiteral("master_password"));

            run.loginThroughDialog(broker.demoLogin, broker.demoInvestorPassword, kServerName);
            QTRY_VERIFY_WITH_TIMEOUT(run.window->windowTitle().endsWith(QLatin1String(" [READ-ONLY MODE]")), kWaitMs);
            const QJsonObject saved = onlyAccount();
            QCOMPARE(saved.value("master_password").toString(), broker.demoPassword);
            QCOMPARE(saved.value("investor_password").toString(), broker.demoInvestorPassword);
            QCOMPARE(saved.value("last_login_password").toString(), QStringLiteral("investor_password"));
            run.window->close();
        }
        QCOMPARE(loginFileOf(broker.demoLogin),
                 QStringLiteral("%1;%2;").arg(broker.demoLogin).arg(broker.demoInvestorPassword).toUtf8()
                     + onlyAccount().value("server").toString().toUtf8());

        // The next start logs in the way the account was left: read-only.
        readOnlyMode = false;
        TestSupport::TerminalFixture next;
        QTRY_VERIFY_WITH_TIMEOUT(next.client->autoReconnect(), kWaitMs);
        QCOMPARE(next.client->password(), broker.demoInvestorPassword);
        QVERIFY(readOnlyMode);
        QTRY_VERIFY(next.window->windowTitle().endsWith(QLatin1String(" [READ-ONLY MODE]")));
        QVERIFY(!FormTestHelpers::findAction(next.window.get(), QStringLiteral("actionChangePassword"))->isEnabled());
        QCOMPARE(onlyAccount().value("last_login_password").toString(), QStringLiteral("investor_password"));
        next.window->close();
    }

    // After a change, every later login takes the new password: the next
    // reconnection, a double click in the account tree, the next start.
    // Last here, since it changes the demo account's password.
    void changedPasswordServesEveryLaterLogin()
    {
        TestSupport::resetConfigRoot();
        readOnlyMode = false;
        // The trade connection passes a relay, so that it can be dropped;
        // the account service is on the same host, as the dialog needs.
        TcpRelay relay(QHostAddress(QLatin1String(kHost)), broker.tradeUrl.port());
        QVERIFY(relay.listen(QHostAddress(QLatin1String(kHost))));
        const QString relayUrl = QStringLiteral("ws://%1:%2").arg(QLatin1String(kHost)).arg(relay.port());
        const QString oldPassword = broker.demoPassword;
        const QString newPassword = QStringLiteral("Fresh456");
        // What an earlier session left: the account online, its saved login.
        QVERIFY(writeAccountsFile(accountsFilePath(),
                                  { QJsonObject{ { "account", QString::number(broker.demoLogin) },
                                                 { "server", relayUrl },
                                                 { "server_name", kServerName },
                                                 { "name", "Demo" },
                                                 { "master_password", oldPassword },
                                                 { "status", "online" } } }));
        QVERIFY(QDir().mkpath(accountFolderPath(kServerName, broker.demoLogin)));
        QVERIFY(writeLoginFile(accountFolderPath(kServerName, broker.demoLogin), broker.demoLogin, oldPassword,
                               relayUrl));

        TestSupport::TerminalFixture run;
        Client_Terminal *window = run.window.get();
        QVERIFY(run.showWindow());
        ModalBoxCloser closer(QMessageBox::Ok);
        const QString connected = QStringLiteral(":/sound/connected.wav");
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::playsOf(window, connected), 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(window->servers().size(), 1, kWaitMs);

        // Change Password on the tool bar, the form filled in, OK.
        QVERIFY(FormTestHelpers::findAction(window, QStringLiteral("actionChangePassword"))->isEnabled());
        QVERIFY(FormTestHelpers::clickToolBarButton(window, QStringLiteral("actionChangePassword")));
        auto *dialog = window->findChild<ChangePasswordDlg *>();
        QTRY_VERIFY(dialog->isVisible());
        // A loaded machine may take longer than the trader's wait: what is
        // tried here is what the answer changes, not how long it may take.
        dialog->setRequestTimeout(kWaitMs);
        dialog->findChild<QLineEdit *>(QStringLiteral("txtMain"))->setText(oldPassword);
        dialog->findChild<QLineEdit *>(QStringLiteral("txtNew1"))->setText(newPassword);
        dialog->findChild<QLineEdit *>(QStringLiteral("txtNew2"))->setText(newPassword);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        QVERIFY(closer.waitForBoxes(1, kWaitMs));
        QCOMPARE(closer.text(), QStringLiteral("Password changed successfully!"));
        dialog->hide();

        // Every copy holds the new password.
        QCOMPARE(onlyAccount().value("master_password").toString(), newPassword);
        QCOMPARE(loginFileOf(broker.demoLogin),
                 QStringLiteral("%1;%2;%3").arg(broker.demoLogin).arg(newPassword, relayUrl).toUtf8());
        QCOMPARE(run.client->password(), newPassword);
        // The client took it by logging in again with it.
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::playsOf(window, connected), 2, kWaitMs);

        // The connection drops: the reconnection logs in.
        relay.dropConnections();
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::playsOf(window, connected), 3, kWaitMs);

        // Logged out, a double click on the saved login logs in again.
        QVERIFY(FormTestHelpers::clickToolBarButton(window, QStringLiteral("actionDisconnect")));
        QTRY_VERIFY(!run.client->isRunning());
        QTreeWidgetItem *saved = savedLoginItem(window, broker.demoLogin);
        QVERIFY(saved);
        FormTestHelpers::doubleClickItem(saved);
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::playsOf(window, connected), 4, kWaitMs);
        QCOMPARE(run.client->password(), newPassword);
        window->close();
        for (const ModalBoxCloser::Box &box : closer.boxes())
            QVERIFY2(box.title != QLatin1String("Login fail"), qPrintable(box.text));
        QCOMPARE(onlyAccount().value("master_password").toString(), newPassword);
    }

private:
    RefServerProcess broker;
};

QTEST_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
