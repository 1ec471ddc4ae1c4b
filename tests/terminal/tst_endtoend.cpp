#include "client_terminal.h"

#include "accountsfile.h"
#include "configroot.h"
#include "logindialog.h"
#include "opendemodlg.h"
#include "refserverprocess.h"
#include "sound.h"
#include "symbolchartwidget.h"
#include "testsupport.h"
#include "tradeclient.h"
#include "workspacefiles.h"
#include "terminalfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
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

} // namespace

// The terminal against the project's reference broker, as a trader meets it:
// the server list, a login by hand, prices, a trade, a restart that logs in
// again by itself, and a demo account opened from the dialog.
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
            TradeClient client;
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
        TradeClient client;
        Client_Terminal window(&client);
        QTRY_COMPARE_WITH_TIMEOUT(window.loggedInAccount(), broker.demoLogin, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(client.autoReconnect(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(chartCount(&window), 4, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!window.positions().openPositions().isEmpty(), kWaitMs);
        window.close();
    }

    void demoAccountFromTheDialogLogsIn()
    {
        TradeClient client;
        Client_Terminal window(&client);
        QTRY_COMPARE_WITH_TIMEOUT(window.servers().size(), 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(window.loggedInAccount(), broker.demoLogin, kWaitMs);

        auto *demo = window.findChild<OpenDemoDlg *>();
        QVERIFY(demo);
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
        window.close();
    }

private:
    RefServerProcess broker;
};

QTEST_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
