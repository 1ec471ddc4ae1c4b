#include "client_terminal.h"

#include "loggedinterminal.h"
#include "testsupport.h"
#include "tradeviews.h"
#include "tradeviewsfixture.h"

#include <QLabel>
#include <QtTest>

using namespace TestSupport;

namespace {
constexpr qint64 kAccount = 1001;
}

// The account line over the trade tables: balance, floating profit, equity,
// credit, used and free margin, red when the free margin is gone; its text
// is read back by the account statement, so its wording is exact.
class tst_AccountLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.144"); }
    void init() { TestSupport::resetConfigRoot(); }

    void theLineStatesTheAccount_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("credit");
        QTest::addColumn<double>("margin");
        QTest::addColumn<double>("swaps");
        QTest::addColumn<double>("netProfit");
        QTest::addColumn<QString>("line");
        QTest::newRow("swaps count in the equity, not in the free margin")
            << 1000.0 << 0.0 << 200.0 << -3.0 << 50.0
            << " Balance: 1000.00 USD, Net profit: 50.00, Equity: 1047.00 USD, Used margin: 200.00, "
               "Free margin: 850.00";
        QTest::newRow("with credit")
            << 1000.0 << 50.0 << 200.0 << 0.0 << -12.5
            << " Balance: 1000.00 USD, Net profit: -12.50, Equity: 1037.50 USD, Credit: 50.00, "
               "Used margin: 200.00, Free margin: 837.50";
        QTest::newRow("free margin below 0: soft margin call")
            << 100.0 << 0.0 << 150.0 << 0.0 << 0.0
            << "<font color='red'> Balance: 100.00 USD, Net profit: 0.00, Equity: 100.00 USD, "
               "Used margin: 150.00, Free margin: -50.00 (soft margin call)</font>";
        QTest::newRow("free margin exactly 0 stays plain")
            << 100.0 << 0.0 << 100.0 << 0.0 << 0.0
            << " Balance: 100.00 USD, Net profit: 0.00, Equity: 100.00 USD, Used margin: 100.00, "
               "Free margin: 0.00";
    }
    void theLineStatesTheAccount()
    {
        QFETCH(double, balance);
        QFETCH(double, credit);
        QFETCH(double, margin);
        QFETCH(double, swaps);
        QFETCH(double, netProfit);
        QFETCH(QString, line);
        QCOMPARE(TradeViews::accountLine(balance, credit, margin, swaps, netProfit), line);
    }

    void thePositionsMessageShowsTheFloatingProfitAtOnce()
    {
        // Equity and the margin warning count the positions' own profit
        // before any tick re-prices them.
        LoggedInTerminal t;
        QVERIFY(t.logIn(kAccount));
        QLabel *line = accountLine(t.window.get());
        t.server.sendJson(positionsMessage({ positionJson(1, "EURUSD", "buy", 1, 1.1, 5, { { "profit", -60.0 } }),
                                             positionJson(2, "EURUSD", "sell", 1, 1.1, 5, { { "profit", 12.5 } }) },
                                           100.0, 80.0));
        QTRY_VERIFY(!line->text().isEmpty());
        QCOMPARE(line->text(), QStringLiteral("<font color='red'> Balance: 100.00 USD, Net profit: -47.50, "
                                              "Equity: 52.50 USD, Used margin: 80.00, Free margin: -27.50 "
                                              "(soft margin call)</font>"));
        QVERIFY(line->font().bold());
        QCOMPARE(line->font().pointSize(), 10);

        // A tick re-prices: the buy at the bid, the sell at the ask.
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.1005, 1.1006)));
        QTRY_COMPARE(line->text(), QStringLiteral(" Balance: 100.00 USD, Net profit: -10.00, Equity: 90.00 USD, "
                                              "Used margin: 80.00, Free margin: 10.00"));
    }

    void aPositionsMessageOutranksTheTicksBeforeIt()
    {
        // The ticks of a flush leave the line to be written once they are
        // through; a positions message in between is the newer figure.
        LoggedInTerminal t;
        QVERIFY(t.logIn(kAccount));
        QLabel *line = accountLine(t.window.get());
        t.window->showNetProfit(123.0);
        t.window->onPosition(positionsMessage({ positionJson(1, "EURUSD", "buy", 1, 1.1, 5, { { "profit", 4.0 } }) },
                                              500.0));
        QCoreApplication::processEvents();
        QCOMPARE(line->text(), QStringLiteral(" Balance: 500.00 USD, Net profit: 4.00, Equity: 504.00 USD, "
                                              "Used margin: 0.00, Free margin: 504.00"));
    }

    void onlyNumericSwapsOfACompleteMessageCount()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn(kAccount));
        QLabel *line = accountLine(t.window.get());
        t.server.sendJson(positionsMessage({ positionJson(1, "EURUSD", "buy", 1, 1.1, 5, { { "swap", -2.5 } }),
                                             positionJson(2, "EURUSD", "buy", 1, 1.1, 5, { { "swap", QJsonValue() } }),
                                             positionJson(3, "EURUSD", "buy", 1, 1.1, 5, { { "swap", "7" } }) },
                                           1000.0));
        QTRY_VERIFY(line->text().contains(QLatin1String("Equity: 997.50 USD")));

        // Without "is_last" a message changes only the account values: its
        // empty list closes nothing, and the next tick shows the new balance.
        QJsonObject partial = positionsMessage({}, 5000.0);
        partial.remove(QStringLiteral("is_last"));
        t.server.sendJson(partial);
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.1, 1.1001)));
        QCOMPARE(t.window->positions().openPositions().size(), 3);
        QTRY_VERIFY2(line->text().contains(QLatin1String("Balance: 5000.00 USD, Net profit: 0.00, Equity: 4997.50 USD")),
                     qPrintable(line->text()));
    }
};

QTEST_MAIN(tst_AccountLine)
#include "tst_accountline.moc"
