/*
 * Starts the reference broker once for the whole test case and logs a terminal into it. The one
 * test places an instant buy of 0.1 and an instant sell of 0.2 lots of EURUSD, and finds their
 * tickets as the highest ticket of each side. It then checks their rows in the trade table, that
 * the price and profit cells follow live ticks, the exposure table, and the account line. Last, it
 * clicks the close icon of the buy's row and checks that only that position goes.
 */
#include "client_terminal.h"

#include "refserverprocess.h"
#include "terminalfixture.h"
#include "testsupport.h"
#include "tradeviewsfixture.h"

#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

namespace {

// Every QTRY wait below gives up after 15 seconds.
constexpr int kWaitMs = 15000;

// Returns the largest ticket among the EURUSD positions of the given side, or 0 when there are
// none. For example, buys with tickets 5 and 9 give 9. The test treats the largest ticket as the
// newest.
qint64 newestTicket(const QList<Position> &positions, const QString &type)
{
    qint64 ticket = 0;
    for (const Position &p : positions) {
        if (p.symbol == QLatin1String("EURUSD") && p.type == type)
            ticket = qMax(ticket, p.ticket);
    }
    return ticket;
}

} // namespace

// The trade table against the project's reference broker: a buy and a sell
// of one symbol appear with their live profit, in the exposure table and in
// the account line, and the close icon of one row closes that position.
class tst_TradeTableEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::resetConfigRoot();
        // Set in the test's environment before the broker process starts.
        qputenv("QUOLBIN_BROKER_HOST", "127.0.0.145");
        // The live-price check further down needs ticks to keep arriving while the test runs.
        QVERIFY(broker.start({ QStringLiteral("--tick-rate"), QStringLiteral("400") }));
    }

    // When stopping the broker fails, its collected error output becomes the failure message.
    void cleanupTestCase() { QVERIFY2(broker.stop(), broker.errors.constData()); }

    void aBuyAndASellShowLiveAndCloseFromTheTable()
    {
        TerminalFixture t;
        QVERIFY(t.showWindow());
        // Selects the first page of this tab widget, where the trade table is found and clicked
        // further down.
        t.window->findChild<QTabWidget *>(QStringLiteral("tabWidget_3"))->setCurrentIndex(0);
        // The spy exists before the connection starts, so the first position update after login
        // cannot be missed.
        QSignalSpy tradesArrived(&t.window->positions(), &PositionDataStore::openPositionChanged);
        t.client->connectToServer(broker.tradeUrl.toString(), broker.demoLogin, broker.demoPassword,
                                  QStringLiteral("Quolbin Reference"));
        QTRY_COMPARE_WITH_TIMEOUT(t.window->loggedInAccount(), broker.demoLogin, kWaitMs);
        // Waiting for that first update makes `before` hold the account's existing positions
        // rather than an empty store.
        QTRY_VERIFY_WITH_TIMEOUT(tradesArrived.count() > 0, kWaitMs);
        const QList<Position> before = t.window->positions().openPositions();

        t.window->doInstantBuy(QStringLiteral("EURUSD"), 0.1);
        t.window->doInstantSell(QStringLiteral("EURUSD"), 0.2);
        QTRY_COMPARE_WITH_TIMEOUT(t.window->positions().openPositions().size(), before.size() + 2, kWaitMs);
        const qint64 buy = newestTicket(t.window->positions().openPositions(), QStringLiteral("buy"));
        const qint64 sell = newestTicket(t.window->positions().openPositions(), QStringLiteral("sell"));
        // Each new ticket must be above any ticket of that side that was already open, so stale
        // positions cannot pass for the new orders.
        QVERIFY(buy > newestTicket(before, QStringLiteral("buy")));
        QVERIFY(sell > newestTicket(before, QStringLiteral("sell")));

        QTableWidget *table = tradeTable(t.window.get());
        QTRY_VERIFY_WITH_TIMEOUT(rowOfTicket(table, buy) >= 0 && rowOfTicket(table, sell) >= 0, kWaitMs);
        const int buyRow = rowOfTicket(table, buy);
        // Column 3 holds the side and column 4 the volume with two decimals, so 0.1 lots shows as
        // "0.10".
        QCOMPARE(table->item(buyRow, 3)->text(), QStringLiteral("buy"));
        QCOMPARE(table->item(buyRow, 4)->text(), QStringLiteral("0.10"));
        QCOMPARE(table->item(rowOfTicket(table, sell), 4)->text(), QStringLiteral("0.20"));

        // Live: the price and profit cells follow the ticks.
        const QString firstPrice = table->item(buyRow, 8)->text();
        // The row is looked up again on every try, because updates can move rows.
        QTRY_VERIFY_WITH_TIMEOUT(table->item(rowOfTicket(table, buy), 8)->text() != firstPrice, kWaitMs);
        // The price shows five decimals: for "1.08345", the part after the point is "08345".
        QCOMPARE(table->item(rowOfTicket(table, buy), 8)->text().section(QLatin1Char('.'), 1).size(), 5);
        QVERIFY(!table->item(rowOfTicket(table, buy), 10)->text().isEmpty());

        // Both sides of EURUSD in the exposure table; the line with them.
        QTableWidget *exposure = exposureTable(t.window.get());
        int eurusd = -1;
        for (int row = 0; row < exposure->rowCount(); ++row) {
            // Takes the last row that names EURUSD.
            if (exposure->item(row, 0)->text() == QLatin1String("EURUSD"))
                eurusd = row;
        }
        QVERIFY(eurusd >= 0);
        // The ">=" comparisons allow for EURUSD volume that was open before this test's orders.
        QVERIFY(exposure->item(eurusd, 2)->text().toDouble() >= 0.1);
        QVERIFY(exposure->item(eurusd, 4)->text().toDouble() >= 0.2);
        QCOMPARE(exposure->item(exposure->rowCount() - 1, 0)->text(), QStringLiteral("Summary"));
        QVERIFY(accountLine(t.window.get())->text().contains(QLatin1String("Net profit: ")));

        // The close icon of the buy's row closes the buy, and only it.
        clickAt(table->viewport(), closeIconPoint(table, rowOfTicket(table, buy)));
        // The buy's row is gone once rowOfTicket returns -1; the sell's row must stay, and exactly
        // one new position must remain.
        QTRY_COMPARE_WITH_TIMEOUT(rowOfTicket(table, buy), -1, kWaitMs);
        QVERIFY(rowOfTicket(table, sell) >= 0);
        QCOMPARE(t.window->positions().openPositions().size(), before.size() + 1);
        t.window->close();
    }

private:
    // Runs from initTestCase to cleanupTestCase, so every test in the class shares it.
    RefServerProcess broker;
};

QTEST_MAIN(tst_TradeTableEndToEnd)
#include "tst_tradetableendtoend.moc"
