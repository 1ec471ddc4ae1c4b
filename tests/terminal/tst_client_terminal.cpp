/*
 * Drives the assembled Client_Terminal main window end to end. It covers construction with no
 * connection warnings, the View menu hiding and showing the two docks, and the start-up helpers
 * prepareApplication and scaleWidgetFonts. A LocalTradeServer also feeds JSON messages through a
 * TradeClient into the window's symbol and position stores and its sounds. Each test builds its
 * own TradeClient and window, and init clears the config root first, so no test sees a workspace
 * another one saved. The last test only saves a screenshot.
 */
#include "client_terminal.h"
#include "ui_client_terminal.h"

#include "configroot.h"
#include "localtradeserver.h"
#include "sound.h"
#include "startup.h"
#include "testsupport.h"
#include "tradeclient.h"
#include "terminalfixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QtTest>

namespace {

// Five symbols sharing one set of fields; the server test expects exactly this count in the
// window's symbol list.
QJsonObject symbolList()
{
    QJsonArray symbols;
    for (const char *name : { "EURUSD", "GBPUSD", "USDJPY", "XAUUSD", "US30" }) {
        symbols.append(QJsonObject{ { "symbol", QLatin1String(name) }, { "desc", QLatin1String(name) },
                                    { "digits", 5 }, { "c_size", 100000 }, { "min_vol", 100 },
                                    { "max_vol", 1000000 }, { "step_vol", 100 }, { "path", "Forex" } });
    }
    // res_code 8 is the code that fills the window's symbol store in
    // serverMessagesReachTheStoresAndSounds.
    return QJsonObject{ { "res_code", 8 }, { "array", symbols } };
}

QJsonObject tick(const QString &symbol, double bid, double ask)
{
    // res_code 2 carries a quote; digits and both timestamps are fixed, so only symbol, bid and
    // ask vary between calls.
    return QJsonObject{ { "res_code", 2 }, { "symbol", symbol }, { "bid", bid }, { "ask", ask },
                        { "digits", 5 }, { "timestamp", 1700000000 }, { "server_time", 1700000000 } };
}

} // namespace

// The main window put together: construction, start-up scaling and the
// roads of ticks, positions and trade responses through it.
class tst_ClientTerminal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The window asks for the broker list at once: nobody listens here.
        qputenv("QUOLBIN_BROKER_HOST", "127.0.0.61");
    }

    // Runs before every test, so each one starts without a config folder;
    // constructionConnectsEverything relies on that when it checks the folder is still absent
    // after closing.
    void init() { TestSupport::resetConfigRoot(); }

    void constructionConnectsEverything()
    {
        // Collects, while in scope, warnings containing these texts, which are what Qt prints for
        // a failed connect or an auto-connected slot with no matching signal.
        TestSupport::WarningCollector warnings(
            { QStringLiteral("QObject::connect"), QStringLiteral("connectSlotsByName"),
              QStringLiteral("No matching signal") });
        TradeClient client;
        {
            Client_Terminal window(&client);
            auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabWidget_3"));
            QVERIFY(tabs);
            // The form alone has three pages with History current; here the window has added
            // Journal as the fourth page and starts on the first.
            QCOMPARE(tabs->count(), 4);
            QCOMPARE(tabs->tabText(3), QStringLiteral("Journal"));
            QCOMPARE(tabs->currentIndex(), 0);
            QVERIFY(window.findChild<QAction *>(QStringLiteral("actionCursor"))->isChecked());
            for (const char *name : { "actionM1", "actionH1", "actionMN" })
                QVERIFY(!window.findChild<QAction *>(QLatin1String(name))->isChecked());
            // Change Password stays disabled because no account is logged in.
            QVERIFY(!window.findChild<QAction *>(QStringLiteral("actionChangePassword"))->isEnabled());
            QCOMPARE(window.windowTitle(), QStringLiteral("Client Terminal"));
            // Nothing was logged in, so closing writes no workspace.
            window.close();
        }
        // Checked after the window's scope has ended, so warnings printed while it is destroyed
        // count too.
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join(QLatin1Char('\n'))));
        QVERIFY(!QDir(configRootPath()).exists());
    }

    void viewMenuHidesAndShowsTheDocks_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("dockName");
        QTest::newRow("Markets") << "Markets" << "marketDockWidget";
        QTest::newRow("Toolbox") << "Toolbox" << "toolboxDockWidget";
    }
    void viewMenuHidesAndShowsTheDocks()
    {
        QFETCH(QString, entry);
        QFETCH(QString, dockName);
        TradeClient client;
        Client_Terminal window(&client);
        // A fixed size and an exposed window are needed so the menu bar has real action geometry
        // to click on.
        window.resize(1280, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *menuBar = window.findChild<QMenuBar *>(QStringLiteral("menubar"));
        auto *view = window.findChild<QMenu *>(QStringLiteral("menuView"));
        auto *dock = window.findChild<QDockWidget *>(dockName);
        QVERIFY(menuBar && view && dock);
        QVERIFY(dock->isVisible());

        // The first pass hides the dock, which starts visible, and the second shows it again; the
        // entry's check state must follow both times.
        for (const bool shownAfter : { false, true }) {
            // View, then the dock's entry, clicked as the trader does.
            QTest::mouseClick(menuBar, Qt::LeftButton, Qt::NoModifier,
                              menuBar->actionGeometry(view->menuAction()).center());
            QTRY_VERIFY(view->isVisible());
            QAction *toggle = nullptr;
            // Matches on the visible text, so a renamed or translated entry leaves toggle null and
            // QVERIFY2 fails with the entry's name.
            for (QAction *action : view->actions()) {
                if (action->text() == entry)
                    toggle = action;
            }
            QVERIFY2(toggle, qPrintable(entry));
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->actionGeometry(toggle).center());
            // The menu closes once the click lands on an entry; that is waited for before the dock
            // is read.
            QTRY_VERIFY(!view->isVisible());
            QCOMPARE(dock->isVisible(), shownAfter);
            QCOMPARE(toggle->isChecked(), shownAfter);
        }
    }

    void startUpGivesTheExecutablesFolderAndTenPoints()
    {
        const QString ownFolder = QDir::currentPath();
        const qreal scale = prepareApplication();
        const QString current = QDir::currentPath();
        // Restored before any check, because a failing QCOMPARE returns at once and would
        // otherwise leave later tests, such as the screenshot save, running in the executable's
        // folder.
        QDir::setCurrent(ownFolder);
        QCOMPARE(scale, 1.0); // QT_FONT_DPI=96
        QCOMPARE(current, QCoreApplication::applicationDirPath());
        // Ten points is the application font that prepareApplication sets.
        QCOMPARE(QApplication::font().pointSizeF(), 10.0);
    }

    void sizesAreDividedByTheScale_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QSize>("child");
        QTest::addColumn<QSize>("grandchild");
        QTest::newRow("96 dpi keeps sizes") << qreal(1.0) << QSize(600, 500) << QSize(200, 100);
        QTest::newRow("144 dpi divides by 1.5") << qreal(1.5) << QSize(400, 333) << QSize(133, 66);
    }
    void sizesAreDividedByTheScale()
    {
        QFETCH(qreal, scale);
        QFETCH(QSize, child);
        QFETCH(QSize, grandchild);
        QWidget top;
        top.resize(900, 900);
        auto *dialog = new QWidget(&top);
        dialog->resize(600, 500);
        auto *label = new QLabel(QStringLiteral("x"), dialog);
        QFont big = label->font();
        big.setPointSize(12);
        big.setBold(true);
        label->setFont(big);
        label->resize(200, 100);
        // Sizes of every descendant are divided by the scale and truncated: at 1.5, 500 becomes
        // 333 and 100 becomes 66, not 67. Fonts are instead set to 10 points whatever the scale,
        // keeping bold, as the 12-point label shows in both rows.
        scaleWidgetFonts(&top, scale);
        QCOMPARE(dialog->size(), child);
        QCOMPARE(label->size(), grandchild);
        QCOMPARE(label->font().pointSizeF(), 10.0);
        QVERIFY(label->font().bold());
    }

    void serverMessagesReachTheStoresAndSounds()
    {
        LocalTradeServer server;
        QVERIFY(server.listen());
        TradeClient::Timings fast;
        // A short reconnect delay keeps the test quick if the link drops.
        fast.reconnectDelayMs = 200;
        auto *client = new TradeClient(fast);
        auto *window = new Client_Terminal(client);
        QVERIFY(client->connectToServer(server.url(), 1001, QStringLiteral("secret"), QStringLiteral("Local")));
        QTRY_COMPARE(window->loggedInAccount(), qint64(1001));
        // The title is built from the account name the local server reports, the login, and the
        // server name passed to connectToServer.
        QCOMPARE(window->windowTitle(), QStringLiteral("Test Trader (1001, Local)"));

        server.sendJson(symbolList());
        QTRY_COMPARE(window->symbols().symbolList().size(), 5);
        server.sendJson(tick(QStringLiteral("EURUSD"), 1.10000, 1.10010));
        QTRY_COMPARE(window->symbols().lastTick(QStringLiteral("EURUSD")).bid, 1.10000);

        // 4294967301 is 2^32 + 5, so reading it back shows the ticket is kept in 64 bits rather
        // than cut to 32.
        const QJsonObject buy{ { "ticket", 4294967301LL }, { "symbol", "EURUSD" }, { "type", "buy" },
                               { "volume", 10000 }, { "price_o", 1.09000 }, { "csize", 100000 },
                               { "r_profit", 1.0 }, { "digits", 5 }, { "profit", 0.0 } };
        // res_code 4 delivers the balance figures and the open positions; with is_last set to 1
        // the batch ends, after which the store shows one position.
        server.sendJson(QJsonObject{ { "res_code", 4 }, { "balance", 1000.0 }, { "margin", 100.0 },
                                     { "credit", 0.0 }, { "is_last", 1 }, { "array", QJsonArray{ buy } } });
        QTRY_COMPARE(window->positions().openPositions().size(), 1);
        QCOMPARE(window->positions().openPositions().at(0).ticket, 4294967301LL);

        // A new bid re-prices the buy at the bid: one lot, 0.02 up.
        server.sendJson(tick(QStringLiteral("EURUSD"), 1.11000, 1.11010));
        QTRY_COMPARE(window->positions().openPositions().value(0).current_price, 1.11000);
        // Traced: (1.11000 − 1.09000) × contract size 100000 = 2000, compared with a tolerance
        // because of floating point.
        QVERIFY(qAbs(window->positions().openPositions().at(0).profit - 2000.0) < 1e-6);

        Sound *trade = TestSupport::soundOf(window, QStringLiteral(":/sound/trade.wav"));
        Sound *error = TestSupport::soundOf(window, QStringLiteral(":/sound/error.wav"));
        QVERIFY(trade && error);
        // res_code 7 is a trade response: status 10009 plays only the trade sound and 10019 only
        // the error sound, as the final check on trade confirms.
        server.sendJson(QJsonObject{ { "res_code", 7 }, { "status", 10009 }, { "type", 0 } });
        QTRY_COMPARE(trade->playCount(), 1);
        server.sendJson(QJsonObject{ { "res_code", 7 }, { "status", 10019 }, { "type", 0 } });
        QTRY_COMPARE(error->playCount(), 1);
        QCOMPARE(trade->playCount(), 1);

        // Closing with the connection up ends the client's thread first, so a
        // tick that comes after the window has gone lands nowhere.
        window->close();
        delete window;
        // The client object outlives the window but its thread has already stopped, which is why
        // the late tick below must have no effect.
        QVERIFY(!client->isRunning());
        server.sendJson(tick(QStringLiteral("EURUSD"), 1.2, 1.2001));
        // Gives the late tick time to arrive before the client is deleted.
        QTest::qWait(50);
        delete client;
    }

    // Needs no server: it only shows the window at 1920 × 1080 and saves the grab as
    // main-window.png in the current directory.
    void lookAtIt()
    {
        TradeClient client;
        Client_Terminal window(&client);
        window.resize(1920, 1080);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shot = window.grab().toImage();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QStringLiteral("main-window.png")));
    }
};

QTEST_MAIN(tst_ClientTerminal)
#include "tst_client_terminal.moc"
