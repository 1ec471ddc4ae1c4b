/*
 * Runs the order dialog end to end against a reference broker process, which initTestCase starts
 * once for all tests. Each test gets a fresh TerminalFixture logged into the broker's demo
 * account, waiting until the EURUSD row, the trade data and an EURUSD ask have arrived. The tests
 * open the New_Order dialog from the menu, the market watch or the trade table, and click its
 * buttons. waitForNewOrder and waitForNewPosition snapshot the known tickets, start capturing
 * "Trade Response" log lines, run the action and poll for a ticket not in the snapshot.
 * lastVerdict then reads the last captured line.
 */
#include "client_terminal.h"
#include "new_order.h"

#include "orderdialogfixture.h"
#include "refserverprocess.h"
#include "terminalfixture.h"
#include "testsupport.h"
#include "tradeviewsfixture.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using TestSupport::rowOfSymbol;

namespace {

// Every wait for the broker, from login to a trade's result, allows up to 15 seconds.
constexpr int kWaitMs = 15000;
const QString kSymbol = QStringLiteral("EURUSD");

QTableWidget *table(const TestSupport::TerminalFixture &t, const char *name)
{
    return t.window->findChild<QTableWidget *>(QLatin1String(name));
}

// showTabOf brings the table's tab to the front, and scrolling puts the row inside the viewport so
// its rectangle is clickable. The single click selects the row before the double click.
void doubleClickRow(QTableWidget *table, int row)
{
    TestSupport::showTabOf(table);
    table->scrollToItem(table->item(row, 0));
    const QPoint centre = table->visualItemRect(table->item(row, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

// Tools > New Order with the mouse.
bool clickNewOrderMenuEntry(Client_Terminal *window)
{
    // Returns false when the menu or action is missing or the popup is never exposed. Otherwise it
    // pops menuTools up inside the window and clicks the action's own rectangle, so the action
    // fires through the menu.
    auto *menu = window->findChild<QMenu *>(QStringLiteral("menuTools"));
    auto *action = window->findChild<QAction *>(QStringLiteral("actionNew_Order"));
    if (!menu || !action)
        return false;
    menu->popup(window->mapToGlobal(QPoint(40, 40)));
    if (!QTest::qWaitForWindowExposed(menu))
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    return true;
}

} // namespace

// The order dialog in the running terminal against the reference broker:
// opened from the menu, the market watch and the trade table's rows and
// menu, each action reaching the broker and each verdict as the dialog shows
// and logs it.
class tst_NewOrderEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::resetConfigRoot();
        // The window asks for the broker list at once: nobody listens here.
        qputenv("QUOLBIN_BROKER_HOST", "127.0.0.134");
        // The broker stays up for every test, so positions and orders from earlier tests may
        // remain, which is why the wait helpers compare against a ticket snapshot.
        QVERIFY(broker.start({ QStringLiteral("--tick-rate"), QStringLiteral("400") }));
    }

    // The broker's collected error text becomes the failure message if stopping it fails.
    void cleanupTestCase() { QVERIFY2(broker.stop(), broker.errors.constData()); }

    void init()
    {
        TestSupport::resetConfigRoot();
        // A fresh terminal window per test keeps dialog and table state from crossing between
        // tests.
        t.reset(new TestSupport::TerminalFixture);
        t->window->resize(1600, 1000);
        t->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(t->window.get()));
        // The spy exists before connecting, so the first openPositionChanged after login is not
        // missed.
        QSignalSpy tradesArrived(&t->window->positions(), &PositionDataStore::openPositionChanged);
        t->client->connectToServer(broker.tradeUrl.toString(), broker.demoLogin, broker.demoPassword,
                                   QStringLiteral("Quolbin Reference"));
        QTRY_COMPARE_WITH_TIMEOUT(t->window->loggedInAccount(), broker.demoLogin, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(rowOfSymbol(table(*t, "symbolTableWidget"), kSymbol) >= 0, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(tradesArrived.count() > 0, kWaitMs);
        dialog = t->window->findChild<New_Order *>();
        // The tests derive prices from lastTick, so an EURUSD ask must have arrived before any
        // test runs.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->lastTick(kSymbol).ask > 0, kWaitMs);
    }

    void cleanup()
    {
        t->window->close();
        t.reset();
    }

    void aPendingOrderIsPlacedModifiedAndDeleted()
    {
        // Tools > New Order opens the dialog for the market watch's row.
        QTableWidget *market = table(*t, "symbolTableWidget");
        TestSupport::showTabOf(market);
        // Clicking the row selects EURUSD, which Tools > New Order then takes as its symbol.
        const QPoint row = market->visualItemRect(market->item(rowOfSymbol(market, kSymbol), 0)).center();
        QTest::mouseClick(market->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        QVERIFY(clickNewOrderMenuEntry(t->window.get()));
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->currentSymbol(), kSymbol);

        widget<QComboBox>("orederTypeComboBox")->setCurrentIndex(1);
        widget<QComboBox>("pendingOrderTypeBox")->setCurrentText(QStringLiteral("Buy Limit"));
        widget<QDoubleSpinBox>("volumeSpinBox")->setValue(0.1);
        // Example: with ask 1.10025 the limit price is 1.09525, below the market as a buy limit
        // needs.
        const double price = dialog->lastTick(kSymbol).ask - 0.005;
        widget<QDoubleSpinBox>("priceSpinBox")->setValue(price);
        const PendingOrder placed = waitForNewOrder([&] { click("placeButton"); });
        QVERIFY(placed.ticket > 0);
        // The broker reports the buy limit as type 2.
        QCOMPARE(placed.type, 2);
        QCOMPARE(placed.volume, 0.1);
        QVERIFY(qAbs(placed.price - price) < 1e-9);
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(lastVerdict().startsWith(QLatin1String("Response received: Request fulfilled Type is: 0, Message: "
                                                      "buy limit 0.10 EURUSD at")));

        // Modify it from its row: a lower price.
        QVERIFY(openFromTable(placed.ticket));
        QCOMPARE(dialog->mode(), 1);
        QCOMPARE(widget<QPushButton>("placeButton")->text(), QStringLiteral("Modify Order #%1").arg(placed.ticket));
        widget<QDoubleSpinBox>("priceSpinBox")->setValue(price - 0.001);
        // The broker reports no expiry: the trader names the order's own.
        widget<QComboBox>("expTypeBox")->setCurrentText(QStringLiteral("GTC"));
        click("placeButton");
        // The modify has gone through once the window's copy of the order carries the lowered
        // price.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(t->window->getPendingOrder(placed.ticket).price - (price - 0.001)) < 1e-9,
                                 kWaitMs);
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(lastVerdict(), QStringLiteral("Response received: Request fulfilled Type is: 1, Message: order #%1 "
                                               "modified")
                                    .arg(placed.ticket));

        // The same values again: the broker's refusal stays on screen.
        QVERIFY(openFromTable(placed.ticket, QStringLiteral("Modify Order")));
        widget<QComboBox>("expTypeBox")->setCurrentText(QStringLiteral("GTC"));
        click("placeButton");
        auto *label = widget<QLabel>("responseLabel");
        // A refusal keeps the dialog open, shows the broker's text, and turns the place button
        // into "OK", which closes the dialog.
        QTRY_COMPARE_WITH_TIMEOUT(label->text(),
                                  QStringLiteral("Request does not contain changes - order #%1 already has these values")
                                      .arg(placed.ticket),
                                  kWaitMs);
        QCOMPARE(widget<QPushButton>("placeButton")->text(), QStringLiteral("OK"));
        click("placeButton");
        QVERIFY(!dialog->isVisible());

        // Delete it.
        QVERIFY(openFromTable(placed.ticket, QStringLiteral("Delete Order")));
        QCOMPARE(dialog->mode(), 3);
        click("placeButton");
        // Deleting this order must empty the pending list, so no other pending order may be left
        // from earlier tests.
        QTRY_VERIFY_WITH_TIMEOUT(t->window->positions().pendingOrderList().isEmpty(), kWaitMs);
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(lastVerdict(), QStringLiteral("Response received: Request fulfilled Type is: 3, Message: order #%1 "
                                               "deleted")
                                    .arg(placed.ticket));
    }

    void aPositionIsOpenedProtectedAndClosed()
    {
        // A double click on the market watch's row opens a new order.
        doubleClickRow(table(*t, "symbolTableWidget"), rowOfSymbol(table(*t, "symbolTableWidget"), kSymbol));
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->currentSymbol(), kSymbol);
        widget<QDoubleSpinBox>("volumeSpinBox")->setValue(0.2);
        const Position bought = waitForNewPosition([&] { click("buyButton"); });
        QVERIFY(bought.ticket > 0);
        QCOMPARE(bought.type, QStringLiteral("buy"));
        QCOMPARE(bought.volume, 0.2);
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(lastVerdict().startsWith(QLatin1String("Response received: Request fulfilled Type is: 0, Message: "
                                                      "buy 0.20 EURUSD at")));

        // Its stop loss, from the row's menu.
        QVERIFY(openFromTable(bought.ticket, QStringLiteral("Modify Position")));
        QCOMPARE(dialog->mode(), 2);
        QCOMPARE(dialog->currentSymbol(), kSymbol);
        // Takes 0.01 below the bid and rounds down to five decimals; for example, bid 1.087654
        // gives 1.077654 and then 1.07765.
        const double stopLoss = std::floor((dialog->lastTick(kSymbol).bid - 0.01) * 1e5) / 1e5;
        widget<QDoubleSpinBox>("stopLossSpinBox")->setValue(stopLoss);
        click("placeButton");
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(t->window->getPosition(bought.ticket).sl - stopLoss) < 1e-9, kWaitMs);
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(lastVerdict(), QStringLiteral("Response received: Request fulfilled Type is: 2, Message: position #%1 "
                                               "modified")
                                    .arg(bought.ticket));

        // Close it: a double click on its row.
        QVERIFY(openFromTable(bought.ticket));
        QCOMPARE(dialog->mode(), 4);
        click("placeButton");
        // getPosition yields ticket 0 once the position is no longer open.
        QTRY_VERIFY_WITH_TIMEOUT(t->window->getPosition(bought.ticket).ticket == 0, kWaitMs);
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(lastVerdict().startsWith(QStringLiteral("Response received: Request fulfilled Type is: close position, "
                                                        "Message: position #%1 closed at")
                                             .arg(bought.ticket)));
    }

    void aPositionIsClosedByAnOppositeOne()
    {
        // openNewOrder bypasses the market watch; two opposite 0.1-lot positions are needed before
        // Close By can pair them.
        openNewOrder();
        widget<QDoubleSpinBox>("volumeSpinBox")->setValue(0.1);
        const Position bought = waitForNewPosition([&] { click("buyButton"); });
        QVERIFY(bought.ticket > 0);
        QTRY_VERIFY(!dialog->isVisible());
        openNewOrder();
        widget<QDoubleSpinBox>("volumeSpinBox")->setValue(0.1);
        const Position sold = waitForNewPosition([&] { click("sellButton"); });
        QVERIFY(sold.ticket > 0);
        QTRY_VERIFY(!dialog->isVisible());

        QVERIFY(openFromTable(bought.ticket, QStringLiteral("Close By Hedge")));
        QCOMPARE(dialog->mode(), 10);
        auto *opposites = widget<QComboBox>("cmbOppositePositions");
        // The opposite-positions box must list the sold ticket before it can be chosen.
        QCOMPARE(opposites->findText(QString::number(sold.ticket)) >= 0, true);
        opposites->setCurrentText(QString::number(sold.ticket));
        click("placeButton");
        QTRY_VERIFY_WITH_TIMEOUT(t->window->getPosition(bought.ticket).ticket == 0
                                     && t->window->getPosition(sold.ticket).ticket == 0,
                                 kWaitMs);
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(lastVerdict().startsWith(QStringLiteral("Response received: Request fulfilled Type is: 10, Message: "
                                                        "#%1 closed by #%2 at")
                                             .arg(bought.ticket)
                                             .arg(sold.ticket)));
    }

private:
    // Finds a child of the order dialog by object name, or returns null.
    template<class T>
    T *widget(const char *name) const
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }

    void click(const char *button)
    {
        QTest::mouseClick(widget<QPushButton>(button), Qt::LeftButton);
    }

    // A new order for EURUSD, as the market watch opens it.
    void openNewOrder()
    {
        dialog->setCurrentSymbol(kSymbol);
        dialog->setMode(0, 0);
        dialog->show();
    }

    // An empty menuEntry opens the row without a menu, as the double clicks above rely on.
    bool openFromTable(qint64 ticket, const QString &menuEntry = QString())
    {
        return TestSupport::openFromTradeTable(t->window.get(), ticket, menuEntry);
    }

    template<class Action>
    Position waitForNewPosition(Action act)
    {
        // Tickets already open before the action, some possibly left by earlier tests, must not
        // count as the new one.
        QSet<qint64> before;
        for (const Position &p : t->window->positions().openPositions())
            before.insert(p.ticket);
        // The capture restarts here, so lastVerdict sees only lines logged from this action
        // onward.
        verdicts.reset(new TestSupport::LoggedLines(QStringLiteral("Trade Response")));
        act();
        Position found;
        const bool arrived = QTest::qWaitFor(
            [&] {
                // If several new tickets appear, the one later in the list wins.
                for (const Position &p : t->window->positions().openPositions()) {
                    if (!before.contains(p.ticket))
                        found = p;
                }
                return found.ticket != 0;
            },
            kWaitMs);
        // On timeout a default Position comes back, whose zero ticket fails the callers' ticket >
        // 0 checks.
        return arrived ? found : decltype(found)();
    }

    template<class Action>
    PendingOrder waitForNewOrder(Action act)
    {
        QSet<qint64> before;
        for (const PendingOrder &o : t->window->positions().pendingOrderList())
            before.insert(o.ticket);
        verdicts.reset(new TestSupport::LoggedLines(QStringLiteral("Trade Response")));
        act();
        PendingOrder found;
        const bool arrived = QTest::qWaitFor(
            [&] {
                for (const PendingOrder &o : t->window->positions().pendingOrderList()) {
                    if (!before.contains(o.ticket))
                        found = o;
                }
                return found.ticket != 0;
            },
            kWaitMs);
        // As with positions, a timeout returns a default order with ticket 0.
        return arrived ? found : decltype(found)();
    }

    // The dialog's log line for the last verdict it took.
    QString lastVerdict()
    {
        // This is empty until a wait helper has started a capture; after that it keeps reading the
        // same capture, so later modify or close verdicts also land in it.
        if (!verdicts)
            return QString();
        const QStringList lines = verdicts->lines();
        return lines.isEmpty() ? QString() : lines.last();
    }

    // The broker process is shared by all tests, from initTestCase through cleanupTestCase.
    RefServerProcess broker;
    std::unique_ptr<TestSupport::TerminalFixture> t;
    std::unique_ptr<TestSupport::LoggedLines> verdicts;
    // This points at the dialog owned by the current window, and init sets it again for each test.
    New_Order *dialog = nullptr;
};

QTEST_MAIN(tst_NewOrderEndToEnd)
#include "tst_new_order_endtoend.moc"
