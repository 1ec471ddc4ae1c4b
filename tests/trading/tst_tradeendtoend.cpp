#include "client_terminal.h"

#include "refserverprocess.h"
#include "terminalfixture.h"
#include "testsupport.h"

#include <QTableWidget>
#include <QtTest>

namespace {
constexpr int kWaitMs = 15000;
}

// The market watch and a one-click market order against the project's
// reference broker: live prices in the table, a buy of 0.57 lot that the
// server books as 0.57 lot, the trade sound, and the position that comes back.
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
        t.client->connectToServer(broker.tradeUrl.toString(), broker.demoLogin, broker.demoPassword,
                                  QStringLiteral("Quolbin Reference"));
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

private:
    RefServerProcess broker;
};

QTEST_MAIN(tst_TradeEndToEnd)
#include "tst_tradeendtoend.moc"
