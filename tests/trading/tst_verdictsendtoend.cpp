// Verdicts of a slow broker reach the request they answer: the reference
// broker holds every answer back three seconds, so that the trader sends a
// second order before the first one's verdict is in. The New Order dialog
// shows its own verdict; the journal tells the other's.

#include "client_terminal.h"
#include "new_order.h"

#include "chartfixture.h"
#include "formtesthelpers.h"
#include "oneclicktradingbuttons.h"
#include "orderdialogfixture.h"
#include "refserverprocess.h"
#include "symbolchartwidget.h"
#include "tcprelay.h"
#include "terminalfixture.h"
#include "testsupport.h"
#include "tradeviewsfixture.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

namespace {

constexpr int kDelayMs = 3000;
constexpr int kWaitMs = 20000;
const QString kServerName = QStringLiteral("Quolbin Reference");
const QString kTradeResponse = QStringLiteral("Trade Response");
// Filled: the smallest order of EURUSD. Refused: more of AUDUSD than the
// demo account's margin carries.
const QString kFilledSymbol = QStringLiteral("EURUSD");
constexpr double kFilledLots = 0.01;
const QString kRefusedSymbol = QStringLiteral("AUDUSD");
constexpr double kRefusedLots = 40;

} // namespace

class tst_VerdictsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        resetConfigRoot();
        QSettings(QStringLiteral("Brovane"), QStringLiteral("Client")).clear();
        // The window asks for the broker list at once: nobody listens here.
        qputenv("QUOLBIN_BROKER_HOST", "127.0.0.151");
        QVERIFY(broker.start({ QStringLiteral("--tick-rate"), QStringLiteral("200"), QStringLiteral("--delay-ms"),
                               QString::number(kDelayMs) }));
        // The trade connection runs through a relay, which can drop it.
        relay.reset(new TcpRelay(QHostAddress(broker.tradeUrl.host()), quint16(broker.tradeUrl.port())));
        QVERIFY(relay->listen());
        t.reset(new TerminalFixture);
        QVERIFY(t->showWindow());
        QSignalSpy tradesArrived(&t->window->positions(), &PositionDataStore::openPositionChanged);
        t->client->connectToServer(QStringLiteral("ws://127.0.0.1:%1").arg(relay->port()), broker.demoLogin,
                                   broker.demoPassword, kServerName);
        QTRY_COMPARE_WITH_TIMEOUT(t->window->loggedInAccount(), broker.demoLogin, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(tradesArrived.count() > 0, kWaitMs);
        dialog = t->window->findChild<New_Order *>();
        for (const QString &symbol : { kFilledSymbol, kRefusedSymbol }) {
            t->window->showChartGraph(symbol);
            SymbolChartWidget *chart = t->window->findChartBySymbol(symbol);
            QVERIFY(chart);
            chart->setOneClickTradingEnabled(true);
            QTRY_VERIFY_WITH_TIMEOUT(chart->oneClickStrip()->isHighlighted(), kWaitMs); // prices are coming
            QTRY_VERIFY_WITH_TIMEOUT(dialog->lastTick(symbol).ask > 0, kWaitMs);
        }
        verdicts.reset(new QSignalSpy(t->client.get(), &TradeClient::tradeResponseReceived));
    }

    void cleanupTestCase()
    {
        verdicts.reset();
        if (t)
            t->window->close();
        t.reset();
        relay.reset();
        QVERIFY2(broker.stop(), broker.errors.constData());
    }

    void eachOrderGetsItsOwnVerdict_data()
    {
        QTest::addColumn<bool>("dialogFirst");
        QTest::addColumn<bool>("dialogFilled");
        QTest::newRow("a one-click order refused, then the dialog's filled") << false << true;
        QTest::newRow("a one-click order filled, then the dialog's refused") << false << false;
        QTest::newRow("the dialog's order refused, then a one-click filled") << true << false;
        QTest::newRow("the dialog's order filled, then a one-click refused") << true << true;
    }

    // Both are buys: a refusal names no ticket and no symbol, so nothing but
    // the order of the requests tells whose it is.
    void eachOrderGetsItsOwnVerdict()
    {
        QFETCH(bool, dialogFirst);
        QFETCH(bool, dialogFilled);
        const QString dialogSymbol = dialogFilled ? kFilledSymbol : kRefusedSymbol;
        const double dialogLots = dialogFilled ? kFilledLots : kRefusedLots;
        const QString oneClickSymbol = dialogFilled ? kRefusedSymbol : kFilledSymbol;
        const double oneClickLots = dialogFilled ? kRefusedLots : kFilledLots;
        LoggedLines journal(kTradeResponse);
        const int positionsBefore = t->window->positions().openPositions().size();
        verdicts->clear();

        QVERIFY(openNewOrderFor(dialogSymbol));
        widget<QDoubleSpinBox>("volumeSpinBox")->setValue(dialogLots);
        if (dialogFirst)
            QTest::mouseClick(widget<QPushButton>("buyButton"), Qt::LeftButton);
        clickOneClickBuy(oneClickSymbol, oneClickLots);
        if (!dialogFirst)
            QTest::mouseClick(widget<QPushButton>("buyButton"), Qt::LeftButton);
        // Both left before the first verdict came.
        QCOMPARE(verdicts->count(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(verdicts->count(), 2, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(t->window->positions().openPositions().size(), positionsBefore + 1, kWaitMs);
        const QStringList dialogLines = startingWith(journal.lines(), QStringLiteral("Response received: "));
        const QStringList windowLines = startingWith(journal.lines(), QStringLiteral("New order not fulfilled: "));
        QCOMPARE(dialogLines.size(), 1);
        auto *label = widget<QLabel>("responseLabel");
        if (dialogFilled) {
            QVERIFY2(dialogLines.first().startsWith(
                         QStringLiteral("Response received: Request fulfilled Type is: 0, Message: buy 0.01 %1 at")
                             .arg(kFilledSymbol)),
                     qPrintable(dialogLines.first()));
            QTRY_VERIFY(!dialog->isVisible());
            // The one-click refusal is told in the journal, once.
            QCOMPARE(windowLines.size(), 1);
            QVERIFY2(windowLines.first().startsWith(QLatin1String("New order not fulfilled: Not enough money - margin ")),
                     qPrintable(windowLines.first()));
        } else {
            QVERIFY2(dialogLines.first().startsWith(
                         QLatin1String("Response received: Not enough money Type is: 0, Message: Not enough money")),
                     qPrintable(dialogLines.first()));
            QVERIFY(dialog->isVisible());
            QVERIFY2(label->text().startsWith(QLatin1String("Not enough money - margin ")), qPrintable(label->text()));
            QCOMPARE(widget<QPushButton>("placeButton")->text(), QStringLiteral("OK"));
            // The filled one-click order is no refusal.
            QCOMPARE(windowLines, QStringList());
            QTest::mouseClick(widget<QPushButton>("placeButton"), Qt::LeftButton);
            QVERIFY(!dialog->isVisible());
        }
    }

    // The strip draws the order's line at the click; once the broker refuses
    // the order, the chart shows again only the positions it holds.
    void aRefusedOneClickOrderLeavesNoTradeLine()
    {
        SymbolChartWidget *chart = t->window->findChartBySymbol(kRefusedSymbol);
        const QStringList before = tradeLineTextsOf(t->window->positions().openPositions(), kRefusedSymbol);
        QTRY_COMPARE(tradeLineTexts(chart), before);
        LoggedLines journal(kTradeResponse);
        verdicts->clear();
        clickOneClickBuy(kRefusedSymbol, kRefusedLots);
        QCOMPARE(tradeLineTexts(chart).size(), before.size() + 1);
        QTRY_COMPARE_WITH_TIMEOUT(verdicts->count(), 1, kWaitMs);
        QTRY_COMPARE(startingWith(journal.lines(), QStringLiteral("New order not fulfilled: ")).size(), 1);
        QCOMPARE(tradeLineTexts(chart), before);
    }

    // The close icon pressed twice on one position and, between the two,
    // the dialog's close of another: the refusal is the second press's.
    void aCloseControlsRefusalBesideTheDialogsClose()
    {
        const qint64 first = openPosition();
        QVERIFY(first > 0);
        const qint64 second = openPosition();
        QVERIFY(second > 0);
        QTableWidget *table = tradeTable(t->window.get());
        showTabOf(table);
        QTRY_VERIFY(rowOfTicket(table, first) >= 0 && rowOfTicket(table, second) >= 0);
        LoggedLines journal(kTradeResponse);
        verdicts->clear();

        QVERIFY(openFromTradeTable(t->window.get(), second));
        QCOMPARE(dialog->mode(), 4);
        const QPoint icon = closeIconPoint(table, rowOfTicket(table, first));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, icon);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, icon);
        QTest::mouseClick(widget<QPushButton>("placeButton"), Qt::LeftButton);
        QCOMPARE(verdicts->count(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(verdicts->count(), 3, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(t->window->getPosition(first).ticket == 0 && t->window->getPosition(second).ticket == 0,
                                 kWaitMs);
        QTRY_VERIFY(!dialog->isVisible());
        const QStringList dialogLines = startingWith(journal.lines(), QStringLiteral("Response received: "));
        QCOMPARE(dialogLines.size(), 1);
        QVERIFY2(dialogLines.first().startsWith(
                     QStringLiteral("Response received: Request fulfilled Type is: close position, Message: position #%1 "
                                    "closed at")
                         .arg(second)),
                 qPrintable(dialogLines.first()));
        QCOMPARE(startingWith(journal.lines(), QStringLiteral("Close position not fulfilled: ")),
                 QStringList{ QStringLiteral("Close position not fulfilled: Position is already closed - position #%1 "
                                             "is not open")
                                  .arg(first) });
    }

    // The dialog's buy and a one-click order wait for the broker's verdicts,
    // which it holds back three seconds; the line drops after one. The
    // broker executed both: a new connection answers nothing asked on the
    // old one, so the trader is told at once that the verdicts will not come
    // and that the Trade tab shows what happened, and can send again after
    // reading it.
    void aVerdictLostWithTheConnectionIsTold()
    {
        LoggedLines journal(kTradeResponse);
        verdicts->clear();
        const int positionsBefore = t->window->positions().openPositions().size();
        const int newOrdersBefore = brokerNewOrders();
        QSignalSpy reconnected(t->client.get(), &TradeClient::loginSuccess);
        QVERIFY(openNewOrderFor(kFilledSymbol));
        widget<QDoubleSpinBox>("volumeSpinBox")->setValue(kFilledLots);
        QTest::mouseClick(widget<QPushButton>("buyButton"), Qt::LeftButton);
        clickOneClickBuy(kFilledSymbol, kFilledLots);
        // Both reached the broker before the line drops.
        QTRY_COMPARE_WITH_TIMEOUT(brokerNewOrders(), newOrdersBefore + 2, kWaitMs);
        relay->dropConnections();

        auto *label = widget<QLabel>("responseLabel");
        const QString lost = QStringLiteral("The connection to the trade server ended before the verdict came: no later "
                                            "connection brings it. The order may have been executed: look at the Trade "
                                            "tab before sending it again.");
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), lost, kWaitMs);
        QCOMPARE(widget<QPushButton>("placeButton")->text(), QStringLiteral("OK"));
        QCOMPARE(verdicts->count(), 0);
        QCOMPARE(startingWith(journal.lines(), QStringLiteral("No verdict for ")),
                 (QStringList{ QStringLiteral("No verdict for the New Order dialog (new order buy 0.01 lots EURUSD). ") + lost,
                               QStringLiteral("No verdict for a one-click order (new order buy 0.01 lots EURUSD). ") + lost }));

        // Logged in again, the message stays until read, and the Trade tab
        // shows both orders filled.
        QTRY_VERIFY_WITH_TIMEOUT(reconnected.count() > 0, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(t->window->positions().openPositions().size(), positionsBefore + 2, kWaitMs);
        QCOMPARE(label->text(), lost);
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(widget<QPushButton>("placeButton"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());

        // The trader may send again, and gets its verdict.
        QVERIFY(openNewOrderFor(kFilledSymbol));
        widget<QDoubleSpinBox>("volumeSpinBox")->setValue(kFilledLots);
        QTest::mouseClick(widget<QPushButton>("buyButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(verdicts->count(), 1, kWaitMs);
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(t->window->positions().openPositions().size(), positionsBefore + 3, kWaitMs);
    }

private:
    // The new orders the broker has taken so far: its stderr has a line per trade.
    int brokerNewOrders() { return broker.standardErrorSoFar().count(" trade 0 -> "); }

    template<class T>
    T *widget(const char *name) const
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }

    // A double click on the market watch's row of the symbol, as the trader
    // opens a new order.
    bool openNewOrderFor(const QString &symbol)
    {
        auto *market = t->window->findChild<QTableWidget *>(QStringLiteral("symbolTableWidget"));
        showTabOf(market);
        const int row = rowOfSymbol(market, symbol);
        if (row < 0)
            return false;
        market->scrollToItem(market->item(row, 0));
        doubleClickAt(market->viewport(), market->visualItemRect(market->item(row, 0)).center());
        return QTest::qWaitFor([&] { return dialog->isVisible() && dialog->currentSymbol() == symbol; }, kWaitMs);
    }

    void clickOneClickBuy(const QString &symbol, double lots)
    {
        OneClickTradingButtons *strip = t->window->findChartBySymbol(symbol)->oneClickStrip();
        strip->findChild<QDoubleSpinBox *>(QStringLiteral("volumeSpinBox"))->setValue(lots);
        QTest::mouseClick(strip->findChild<QPushButton *>(QStringLiteral("buyButton")), Qt::LeftButton);
    }

    // A new EURUSD position of the smallest volume; its ticket, 0 when none came.
    qint64 openPosition()
    {
        QSet<qint64> before;
        for (const Position &p : t->window->positions().openPositions())
            before.insert(p.ticket);
        t->window->doInstantBuy(kFilledSymbol, kFilledLots);
        qint64 found = 0;
        const bool arrived = QTest::qWaitFor(
            [&] {
                for (const Position &p : t->window->positions().openPositions()) {
                    if (!before.contains(p.ticket))
                        found = p.ticket;
                }
                return found != 0;
            },
            kWaitMs);
        return arrived ? found : 0;
    }

    RefServerProcess broker;
    std::unique_ptr<TcpRelay> relay;
    std::unique_ptr<TerminalFixture> t;
    std::unique_ptr<QSignalSpy> verdicts;
    New_Order *dialog = nullptr;
};

QTEST_MAIN(tst_VerdictsEndToEnd)
#include "tst_verdictsendtoend.moc"
