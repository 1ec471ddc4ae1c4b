#include "client_terminal.h"

#include "formtesthelpers.h"
#include "popupmenuchooser.h"
#include "protocol.h"
#include "refserverprocess.h"
#include "terminalfixture.h"
#include "testsupport.h"
#include "traderequests.h"
#include "tradeviewsfixture.h"

#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace {
constexpr int kWaitMs = 15000;
const QString kServerName = QStringLiteral("Quolbin Reference");

// The newest open position's ticket; 0 when none is open.
qint64 newestTicket(Client_Terminal &window)
{
    qint64 newest = 0;
    for (const Position &p : window.positions().openPositions())
        newest = qMax(newest, p.ticket);
    return newest;
}
} // namespace

// The market watch and a one-click market order against the project's
// reference broker: live prices in the table, a buy of 0.57 lot that the
// server books as 0.57 lot, the trade sound, and the position that comes back;
// and the broker's refusals as the trader meets them, told in the journal.
class tst_TradeEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::resetConfigRoot();
        // The window asks for the broker list at once: nobody listens here.
        qputenv("QUOLBIN_BROKER_HOST", "127.0.0.123");
        QVERIFY(broker.start({ QStringLiteral("--tick-rate"), QStringLiteral("400") }));
    }

    void cleanupTestCase() { QVERIFY2(broker.stop(), broker.errors.constData()); }

    void aOneClickBuyBecomesAPosition()
    {
        TestSupport::TerminalFixture t;
        // Every pending-orders message signals it, and it follows the positions.
        QSignalSpy tradesArrived(&t.window->positions(), &PositionDataStore::openPositionChanged);
        t.client->connectToServer(broker.tradeUrl.toString(), broker.demoLogin, broker.demoPassword, kServerName);
        QTRY_COMPARE_WITH_TIMEOUT(t.window->loggedInAccount(), broker.demoLogin, kWaitMs);

        auto *table = t.window->findChild<QTableWidget *>(QStringLiteral("symbolTableWidget"));
        QTRY_VERIFY_WITH_TIMEOUT(table->rowCount() > 10, kWaitMs);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("EURUSD"));
        // A live price with the symbol's five digits in the row.
        QTRY_VERIFY_WITH_TIMEOUT(table->item(0, 1)->text().toDouble() > 0, kWaitMs);
        QCOMPARE(table->item(0, 1)->text().section(QLatin1Char('.'), 1).size(), 5);

        // The open trades asked for at login are in before the buy.
        QTRY_VERIFY_WITH_TIMEOUT(tradesArrived.count() > 0, kWaitMs);
        const QList<Position> before = t.window->positions().openPositions();
        const int tradeSounds = TestSupport::playsOf(t.window.get(), QStringLiteral(":/sound/trade.wav"));
        t.window->doInstantBuy(QStringLiteral("EURUSD"), 0.57);
        QTRY_COMPARE_WITH_TIMEOUT(t.window->positions().openPositions().size(), before.size() + 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::playsOf(t.window.get(), QStringLiteral(":/sound/trade.wav")),
                                  tradeSounds + 1, kWaitMs);
        QCOMPARE(TestSupport::playsOf(t.window.get(), QStringLiteral(":/sound/error.wav")), 0);

        Position bought;
        for (const Position &p : t.window->positions().openPositions()) {
            if (p.ticket > bought.ticket)
                bought = p;
        }
        QCOMPARE(bought.symbol, QStringLiteral("EURUSD"));
        QCOMPARE(bought.type, QStringLiteral("buy"));
        QCOMPARE(bought.volume, 0.57);
        t.window->close();
    }

    // The close icon clicked twice closes the position and then finds it
    // closed; a bulk close of the profitable positions finds none, every
    // position having been closed from another terminal meanwhile.
    void theBrokersRefusalsAreInTheJournal()
    {
        TestSupport::TerminalFixture t;
        QVERIFY(t.showWindow());
        t.window->findChild<QTabWidget *>(QStringLiteral("tabWidget_3"))->setCurrentIndex(0);
        QTableWidget *table = TestSupport::tradeTable(t.window.get());
        QSignalSpy tradesArrived(&t.window->positions(), &PositionDataStore::openPositionChanged);
        t.client->connectToServer(broker.tradeUrl.toString(), broker.demoLogin, broker.demoPassword, kServerName);
        QTRY_COMPARE_WITH_TIMEOUT(t.window->loggedInAccount(), broker.demoLogin, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(tradesArrived.count() > 0, kWaitMs);
        const QString tradeResponse = QStringLiteral("Trade Response");
        const QStringList before = FormTestHelpers::journalMessages(t.window.get(), tradeResponse);

        const qint64 previous = newestTicket(*t.window);
        t.window->doInstantBuy(QStringLiteral("EURUSD"), 0.1);
        QTRY_VERIFY_WITH_TIMEOUT(newestTicket(*t.window) > previous, kWaitMs);
        const qint64 first = newestTicket(*t.window);
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::rowOfTicket(table, first) >= 0, kWaitMs);
        const QPoint icon = TestSupport::closeIconPoint(table, TestSupport::rowOfTicket(table, first));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, icon);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, icon);
        const QString closedTwice =
            QStringLiteral("Close position not fulfilled: Position is already closed - position #%1 is not open").arg(first);
        QTRY_COMPARE_WITH_TIMEOUT(FormTestHelpers::journalMessages(t.window.get(), tradeResponse), before + QStringList{ closedTwice }, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(t.window->positions().position(first).ticket, qint64(0), kWaitMs);

        t.window->doInstantBuy(QStringLiteral("EURUSD"), 0.1);
        QTRY_VERIFY_WITH_TIMEOUT(newestTicket(*t.window) > first, kWaitMs);
        const qint64 second = newestTicket(*t.window);
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::rowOfTicket(table, second) >= 0, kWaitMs);
        TradeClient elsewhere;
        QSignalSpy elsewhereIn(&elsewhere, &TradeClient::loginSuccess);
        elsewhere.connectToServer(broker.tradeUrl.toString(), broker.demoLogin, broker.demoPassword, kServerName);
        QVERIFY(elsewhereIn.wait(kWaitMs));
        PopupMenuChooser chooser({ QStringLiteral("Close All Profit Position") });
        chooser.setWhileOpen([&](QMenu *) {
            elsewhere.sendRequest(TradeRequests::closeAll(broker.demoLogin, CloseAllMode::All));
            QTRY_VERIFY_WITH_TIMEOUT(t.window->positions().openPositions().isEmpty(), kWaitMs);
        });
        TestSupport::rightClickAt(table, TestSupport::cellCentre(table, TestSupport::rowOfTicket(table, second), 2));
        QVERIFY(chooser.waitForMenus(1));
        const QString noneProfitable =
            QStringLiteral("Close all not fulfilled: Position is already closed - no profitable position to close");
        const QStringList both = before + QStringList{ closedTwice, noneProfitable };
        QTRY_COMPARE_WITH_TIMEOUT(FormTestHelpers::journalMessages(t.window.get(), tradeResponse), both, kWaitMs);
        elsewhere.logout();
        t.window->close();
    }

private:
    RefServerProcess broker;
};

QTEST_MAIN(tst_TradeEndToEnd)
#include "tst_tradeendtoend.moc"
