/*
 * Tests the account line that TradeViews builds from balance, credit, used margin, swaps and net
 * profit, both as a pure function and as the label a logged-in terminal fills from the positions
 * messages of its test server and from ticks. The pure cases pin the arithmetic: equity adds the
 * swaps, free margin leaves them out, and only a free margin below zero turns the line red. Each
 * terminal case logs in, sends a message or tick, then waits with QTRY until the label changes,
 * since updates arrive through the event loop. Further cases cover eliding with a tooltip, sums
 * that overflow, and messages with non-numeric swaps or without is_last.
 */
#include "client_terminal.h"

#include "elidedlabel.h"
#include "loggedinterminal.h"
#include "testsupport.h"
#include "tradeviews.h"
#include "tradeviewsfixture.h"

#include <QHelpEvent>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QtTest>

using namespace TestSupport;

namespace {
// Account number every terminal test logs in with.
constexpr qint64 kAccount = 1001;
}

// The account line over the trade tables: balance, floating profit, equity,
// credit, used and free margin, red when the free margin is gone; its text
// is read back by the account statement, so its wording is exact.
class tst_AccountLine : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test builds a terminal that reads the broker host.
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.144"); }
    // Runs before each test function and each data row, so no row reads settings a previous one
    // wrote.
    void init() { TestSupport::resetConfigRoot(); }

    void theLineStatesTheAccount_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("credit");
        QTest::addColumn<double>("margin");
        QTest::addColumn<double>("swaps");
        QTest::addColumn<double>("netProfit");
        QTest::addColumn<QString>("line");
        // Equity is 1000 + 50 - 3 = 1047, while free margin is 1000 + 50 - 200 = 850; taking the
        // swaps off again would give 847.
        QTest::newRow("swaps count in the equity, not in the free margin")
            << 1000.0 << 0.0 << 200.0 << -3.0 << 50.0
            << " Balance: 1000.00 USD, Net profit: 50.00, Equity: 1047.00 USD, Used margin: 200.00, "
               "Free margin: 850.00";
        // Credit counts in both figures: equity 1000 - 12.5 + 50 = 1037.50 and free margin 1037.50
        // - 200 = 837.50; the row above, with credit 0, has no Credit field at all.
        QTest::newRow("with credit")
            << 1000.0 << 50.0 << 200.0 << 0.0 << -12.5
            << " Balance: 1000.00 USD, Net profit: -12.50, Equity: 1037.50 USD, Credit: 50.00, "
               "Used margin: 200.00, Free margin: 837.50";
        // 100 - 150 = -50, so the whole line, leading space included, sits inside the red font tag
        // with the margin call note.
        QTest::newRow("free margin below 0: soft margin call")
            << 100.0 << 0.0 << 150.0 << 0.0 << 0.0
            << "<font color='red'> Balance: 100.00 USD, Net profit: 0.00, Equity: 100.00 USD, "
               "Used margin: 150.00, Free margin: -50.00 (soft margin call)</font>";
        // Red needs a free margin strictly below zero: 100 - 100 = 0 keeps the plain line.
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
        // The comparison is exact, leading space and two decimals included, since the statement
        // parses this text.
        QCOMPARE(TradeViews::accountLine(balance, credit, margin, swaps, netProfit), line);
    }

    void thePositionsMessageShowsTheFloatingProfitAtOnce()
    {
        // Equity and the margin warning count the positions' own profit
        // before any tick re-prices them.
        LoggedInTerminal t;
        QVERIFY(t.logIn(kAccount));
        QLabel *line = accountLine(t.window.get());
        // Profits -60 and 12.5 give -47.50; equity 100 - 47.50 = 52.50 and free margin 52.50 - 80
        // = -27.50, hence red before any tick.
        t.server.sendJson(positionsMessage({ positionJson(1, "EURUSD", "buy", 1, 1.1, 5, { { "profit", -60.0 } }),
                                             positionJson(2, "EURUSD", "sell", 1, 1.1, 5, { { "profit", 12.5 } }) },
                                           100.0, 80.0));
        QTRY_VERIFY(!line->text().isEmpty());
        QCOMPARE(line->text(), QStringLiteral("<font color='red'> Balance: 100.00 USD, Net profit: -47.50, "
                                              "Equity: 52.50 USD, Used margin: 80.00, Free margin: -27.50 "
                                              "(soft margin call)</font>"));
        // The label's font is checked as well as its text.
        QVERIFY(line->font().bold());
        QCOMPARE(line->font().pointSize(), 10);

        // A tick re-prices: the buy at the bid, the sell at the ask.
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.1005, 1.1006)));
        // Against the open price 1.1 the buy gains 0.0005 and the sell loses 0.0006; the net
        // -0.0001 shows as -10.00, so equity is 90.00, free margin 90 - 80 = 10 and the line turns
        // plain again.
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
        // Called directly with no event loop turn in between, so the net profit write is still
        // pending when the positions message lands.
        t.window->showNetProfit(123.0);
        t.window->onPosition(positionsMessage({ positionJson(1, "EURUSD", "buy", 1, 1.1, 5, { { "profit", 4.0 } }) },
                                              500.0));
        // Lets any deferred write run; the line must keep the message's 4.00, not 123.00.
        QCoreApplication::processEvents();
        QCOMPARE(line->text(), QStringLiteral(" Balance: 500.00 USD, Net profit: 4.00, Equity: 504.00 USD, "
                                              "Used margin: 0.00, Free margin: 504.00"));
    }

    void aLineWiderThanTheWindowIsCutWithTheWholeLineAsTooltip_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("margin");
        QTest::addColumn<double>("credit");
        QTest::addColumn<QString>("line");
        // 1e308 + 1e307 = 1.1e308 is still a finite double; figures this large print in exponent
        // form with two decimals and overflow the 800-pixel window.
        QTest::newRow("a balance and a credit no account holds")
            << 1e308 << 0.0 << 1e307
            << "Balance: 1.00e+308 USD, Net profit: 0.00, Equity: 1.10e+308 USD, Credit: 1.00e+307, "
               "Used margin: 0.00, Free margin: 1.10e+308";
        // The expected lines carry no leading space or font tag: they are compared with the
        // trimmed shown text and with the tooltip stripped of markup.
        QTest::newRow("a margin no account holds, in red")
            << 0.0 << 1e308 << 0.0
            << "Balance: 0.00 USD, Net profit: 0.00, Equity: 0.00 USD, Used margin: 1.00e+308, "
               "Free margin: -1.00e+308 (soft margin call)";
    }
    void aLineWiderThanTheWindowIsCutWithTheWholeLineAsTooltip()
    {
        QFETCH(double, balance);
        QFETCH(double, margin);
        QFETCH(double, credit);
        QFETCH(QString, line);
        LoggedInTerminal t;
        QVERIFY(t.logIn(kAccount));
        // On the offscreen screen, 800 pixels wide.
        t.window->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
        auto *label = qobject_cast<ElidedLabel *>(accountLine(t.window.get()));
        QVERIFY(label);
        // An empty list, so the line holds only the account figures given here.
        t.server.sendJson(positionsMessage({}, balance, margin, credit));
        QTRY_VERIFY(!label->text().isEmpty());
        // The statement reads the whole line, the trader what fits of it.
        QCOMPARE(label->text(), TradeViews::accountLine(balance, credit, margin, 0, 0));
        QVERIFY(label->isElided());
        // Trimmed so the leading space goes; chopped(1) then drops the ellipsis before the prefix
        // check against the full plain line.
        const QString shown = label->shownText().trimmed();
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY2(line.startsWith(shown.chopped(1)), qPrintable(shown));
        QVERIFY(label->width() <= t.window->width());

        // A tooltip request at the label's centre, given in both local and global coordinates.
        QHelpEvent help(QEvent::ToolTip, label->rect().center(), label->mapToGlobal(label->rect().center()));
        QApplication::sendEvent(label, &help);
        // QTRY because the tooltip may show only after further events.
        QTRY_VERIFY(QToolTip::isVisible());
        // The tip shows the text as it is, markup of none of its own.
        QCOMPARE(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText().trimmed(), line);

        // A line that fits is neither cut nor explained.
        t.server.sendJson(positionsMessage({}, 1000.0));
        QTRY_VERIFY(label->text().startsWith(QLatin1String(" Balance: 1000.00 USD")));
        QVERIFY(!label->isElided());
        QCOMPARE(label->shownText(), label->text());
        // The same request on a fitting line must show no tooltip.
        QApplication::sendEvent(label, &help);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // Sums of numbers no account holds leave the range of numbers: every
    // figure of the line still shows a number or says it is out of range,
    // and the statement reads no equity from such a line.
    void figuresPastTheRangeOfNumbersSaySo_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("credit");
        QTest::addColumn<double>("margin");
        QTest::addColumn<QVector<double>>("profits");
        QTest::addColumn<QVector<double>>("swaps");
        QTest::addColumn<QString>("line");
        // 1e308 + 1e308 overflows to infinity, so equity and free margin print "out of range"
        // while the finite inputs still print as numbers.
        QTest::newRow("a balance and a profit past the equity's range")
            << 1e308 << 0.0 << 0.0 << QVector<double>{ 1e308 } << QVector<double>{ 0 }
            << " Balance: 1.00e+308 USD, Net profit: 1.00e+308, Equity: out of range USD, Used margin: 0.00, "
               "Free margin: out of range";
        // Each profit is finite but their sum is not, so net profit itself is out of range though
        // the balance is not.
        QTest::newRow("profits past the range of their sum")
            << 1000.0 << 0.0 << 0.0 << QVector<double>{ 1e308, 1e308 } << QVector<double>{ 0, 0 }
            << " Balance: 1000.00 USD, Net profit: out of range, Equity: out of range USD, Used margin: 0.00, "
               "Free margin: out of range";
        QTest::newRow("losses past the range, in red")
            << 1000.0 << 0.0 << 100.0 << QVector<double>{ -1e308, -1e308 } << QVector<double>{ 0, 0 }
            << "<font color='red'> Balance: 1000.00 USD, Net profit: out of range, Equity: out of range USD, "
               "Used margin: 100.00, Free margin: out of range (soft margin call)</font>";
        // The swaps sum to infinity and only equity breaks; free margin stays 1000 + 5 + 5 = 1010,
        // as swaps are not part of it.
        QTest::newRow("swaps past the range count in the equity alone")
            << 1000.0 << 0.0 << 0.0 << QVector<double>{ 5, 5 } << QVector<double>{ 1e308, 1e308 }
            << " Balance: 1000.00 USD, Net profit: 10.00, Equity: out of range USD, Used margin: 0.00, "
               "Free margin: 1010.00";
        // Infinities of both signs meet here, giving not a number; that free margin prints "out of
        // range" but does not turn the line red.
        QTest::newRow("a credit and losses past the range both ways: not a number")
            << 1e308 << 1e308 << 0.0 << QVector<double>{ -1e308, -1e308 } << QVector<double>{ 0, 0 }
            << " Balance: 1.00e+308 USD, Net profit: out of range, Equity: out of range USD, Credit: 1.00e+308, "
               "Used margin: 0.00, Free margin: out of range";
    }
    void figuresPastTheRangeOfNumbersSaySo()
    {
        QFETCH(double, balance);
        QFETCH(double, credit);
        QFETCH(double, margin);
        QFETCH(QVector<double>, profits);
        QFETCH(QVector<double>, swaps);
        QFETCH(QString, line);
        LoggedInTerminal t;
        QVERIFY(t.logIn(kAccount));
        QLabel *label = accountLine(t.window.get());
        QJsonArray positions;
        // One buy per entry with ids from 1; profits and swaps are paired by index, so both
        // vectors of a row need the same length.
        for (int i = 0; i < profits.size(); ++i) {
            positions.append(positionJson(i + 1, "EURUSD", "buy", 1, 1.1, 5,
                                          { { "profit", profits.at(i) }, { "swap", swaps.at(i) } }));
        }
        t.server.sendJson(positionsMessage(positions, balance, margin, credit));
        QTRY_VERIFY(!label->text().isEmpty());
        QCOMPARE(label->text(), line);
        // equityOf finds no equity in a line whose equity is out of range.
        QVERIFY(!TradeViews::equityOf(label->text()));

        // The line of an account within the range reads as before.
        t.server.sendJson(positionsMessage({}, 1000.0));
        QTRY_VERIFY(label->text().startsWith(QLatin1String(" Balance: 1000.00 USD, Net profit: 0.00")));
        // Once the figures are back in range the statement parses equity 1000 from the line again.
        QCOMPARE(TradeViews::equityOf(label->text()), std::optional<double>(1000.0));
    }

    void onlyNumericSwapsOfACompleteMessageCount()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn(kAccount));
        QLabel *line = accountLine(t.window.get());
        // Only the numeric -2.5 counts; the null swap and the string "7" are skipped, so equity is
        // 1000 - 2.5 = 997.50.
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
        // All three positions stay open after the message without is_last.
        QCOMPARE(t.window->positions().openPositions().size(), 3);
        // The tick's bid 1.1 equals each buy's open price, so net profit is 0; equity 5000 - 2.5 =
        // 4997.50 keeps the first position's swap.
        QTRY_VERIFY2(line->text().contains(QLatin1String("Balance: 5000.00 USD, Net profit: 0.00, Equity: 4997.50 USD")),
                     qPrintable(line->text()));
    }
};

// Builds the application object that the widgets and tooltips need, then runs each private slot in
// declaration order.
QTEST_MAIN(tst_AccountLine)
#include "tst_accountline.moc"
