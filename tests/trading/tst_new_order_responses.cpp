#include "new_order.h"

#include "client_terminal.h"
#include "oneclicktradingbuttons.h"

#include "chartfixture.h"
#include "formtesthelpers.h"
#include "logindialog.h"
#include "orderdialogfixture.h"
#include "symbolchartwidget.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using TestSupport::OrderDialogFixture;
using TestSupport::startingWith;

namespace {

const QJsonArray kPositions = OrderDialogFixture::samplePositions();
const QJsonArray kOrders = OrderDialogFixture::sampleOrders();
const QString kRefresh = QStringLiteral(R"({"login":1001,"req_code":4,"type":5})");

// A verdict as the trade server words it; it repeats the kind of a new
// order it answers.
QJsonObject response(int status, int type, const QString &msg = QStringLiteral("done"),
                     const QString &failReason = QString(), int orderType = 0)
{
    return QJsonObject{ { "res_code", 7 }, { "status", status }, { "type", type },       { "order_type", orderType },
                        { "price", 1.1 },  { "msg", msg },       { "fail_reason", failReason } };
}

// A verdict as the reference broker words it: the ticket of the order or
// position it names comes with a fulfilled request only.
QJsonObject fulfilled(int type, qint64 ticket, const QString &msg)
{
    QJsonObject verdict = response(10009, type, msg);
    verdict.insert(QStringLiteral("ticket"), ticket);
    return verdict;
}

const QString kWaiting = QStringLiteral("Please wait while request sending...");
const QString kTradeResponse = QStringLiteral("Trade Response");
// What the trader reads of a verdict that will not come, word for word.
const QString kOutOfStep = QStringLiteral("The trade server's verdicts are out of step with the requests: the verdict "
                                          "cannot be told from another's. The order may have been executed: look at "
                                          "the Trade tab before sending it again.");
const QString kTooMany = QStringLiteral("Too many trade requests or verdicts were waiting: the verdict is no longer "
                                        "waited for. The order may have been executed: look at the Trade tab before "
                                        "sending it again.");
const QString kNotSent = QStringLiteral("Request not sent: no connection to the trade server.");
const QString kNotSentTooMany = QStringLiteral("Request not sent: too many trade requests were waiting for the trade "
                                               "server's verdict. It never left the terminal: nothing was executed.");
const QString kConnectionEnded = QStringLiteral("The connection to the trade server ended before the verdict came: no "
                                                "later connection brings it. The order may have been executed: look at "
                                                "the Trade tab before sending it again.");

// The one-click strip of the EURUSD chart, on and priced.
OneClickTradingButtons *pricedStrip(TestSupport::OrderDialogFixture &t)
{
    SymbolChartWidget *chart = t.window->findChartBySymbol(QStringLiteral("EURUSD"));
    if (!chart)
        return nullptr;
    if (!chart->oneClickStrip()->isHighlighted()) {
        chart->setOneClickTradingEnabled(true);
        t.server.sendJson(TestSupport::OrderDialogFixture::tick(QStringLiteral("EURUSD"), 1.10012, 1.10025));
        if (!QTest::qWaitFor([&] { return chart->oneClickStrip()->isHighlighted(); }, 5000))
            return nullptr;
    }
    return chart->oneClickStrip();
}

// The trader's click on a button of the EURUSD chart's one-click strip; true
// once the order has reached the server.
bool clickOneClick(TestSupport::OrderDialogFixture &t, const QString &button)
{
    OneClickTradingButtons *strip = pricedStrip(t);
    if (!strip)
        return false;
    const int before = t.tradeRequests().size();
    QTest::mouseClick(strip->findChild<QPushButton *>(button), Qt::LeftButton);
    return QTest::qWaitFor([&] { return t.tradeRequests().size() == before + 1; }, 5000);
}

// A new connection logged in: the server sends what it sends after every
// login, the catalogue and the prices.
bool resendMarket(TestSupport::OrderDialogFixture &t)
{
    return t.sendCatalogue({ { QStringLiteral("EURUSD"), 5 }, { QStringLiteral("USDJPY"), 3 }, { QStringLiteral("GBPUSD"), 5 } })
        && t.sendTick(TestSupport::OrderDialogFixture::tick(QStringLiteral("EURUSD"), 1.10012, 1.10025));
}

// The trader presses F9 in the main window: a new order.
bool pressF9(TestSupport::OrderDialogFixture &t)
{
    // The dialog just went: the platform leaves no window active.
    QApplication::setActiveWindow(t.window.get());
    if (!QTest::qWaitForWindowActive(t.window.get()))
        return false;
    QTest::keyClick(t.window.get(), Qt::Key_F9);
    return QTest::qWaitFor([&] { return t.dialog()->isVisible() && t.dialog()->mode() == 0; }, 5000);
}

} // namespace

// How the order dialog takes the trade server's verdicts: the answer to its
// own request and no other, shown, logged and, for a close, followed by a
// request for the open trades.
class tst_NewOrderResponses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.133"); }
    void init() { TestSupport::resetConfigRoot(); }

    void theVerdictIsShownAndLogged_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failReason");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("shown"); // empty: the dialog closed
        QTest::newRow("fulfilled") << 10009 << QString()
                                   << "Response received: Request fulfilled Type is: 0, Message: <i>msg</i>"
                                   << QString();
        QTest::newRow("refused without a reason")
            << 10019 << QString() << "Response received: Not enough money Type is: 0, Message: <i>msg</i>"
            << "<i>msg</i>";
        QTest::newRow("refused with a reason")
            << 10016 << "<b>sl</b> too close" << "Response received: Wrong stop levels or price Type is: 0, Message: <i>msg</i>"
            << "<i>msg</i> - <b>sl</b> too close";
        QTest::newRow("the last code of the table")
            << 16002 << QString() << "Response received: Account has locked Type is: 0, Message: <i>msg</i>"
            << "<i>msg</i>";
        QTest::newRow("a code without a text") << 10040 << QString()
                                               << "Response received: Unknown status code: 10040 Type is: 0, Message: <i>msg</i>"
                                               << "<i>msg</i>";
        QTest::newRow("status 0") << 0 << QString()
                                  << "Response received: Unknown status code: 0 Type is: 0, Message: <i>msg</i>"
                                  << "<i>msg</i>";
    }
    void theVerdictIsShownAndLogged()
    {
        QFETCH(int, status);
        QFETCH(QString, failReason);
        QFETCH(QString, logged);
        QFETCH(QString, shown);
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        New_Order *dialog = t.dialog();
        dialog->setMode(0, 0);
        dialog->show();
        QTest::mouseClick(t.widget<QPushButton>("buyButton"), Qt::LeftButton);
        QCOMPARE(t.requestsSentSoFar().size(), 1);

        TestSupport::LoggedLines responses(QStringLiteral("Trade Response"));
        QVERIFY(t.sendResponse(response(status, 0, QStringLiteral("<i>msg</i>"), failReason)));
        QTRY_COMPARE(responses.lines(), QStringList{ logged });
        auto *label = t.widget<QLabel>("responseLabel");
        auto *place = t.widget<QPushButton>("placeButton");
        if (shown.isEmpty()) {
            QVERIFY(!dialog->isVisible());
            // Reset for the next use: Sell and Buy back, no message.
            QVERIFY(t.widget<QPushButton>("buyButton")->isVisibleTo(dialog));
            QVERIFY(!label->isVisibleTo(dialog));
        } else {
            QVERIFY(dialog->isVisible());
            QCOMPARE(label->text(), shown);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(place->text(), QStringLiteral("OK"));
            QVERIFY(place->isVisible());
            // OK closes the dialog and clears the message.
            QTest::mouseClick(place, Qt::LeftButton);
            QVERIFY(!dialog->isVisible());
            QVERIFY(!label->isVisibleTo(dialog));
            QVERIFY(t.widget<QLabel>("rateLabel")->isVisibleTo(dialog));
        }
        // Nothing but the order went out: a new order's verdict asks for no refresh.
        QCOMPARE(t.requestsSentSoFar().size(), 1);
    }

    // A verdict of status 0 draws the order on its chart at once; pending
    // buy kinds are the buy side as much as a market buy.
    void aStatusZeroVerdictDrawsTheOrderOnItsSide_data()
    {
        QTest::addColumn<int>("orderType");
        QTest::addColumn<QString>("side");
        QTest::newRow("buy") << 0 << "Buy ";
        QTest::newRow("sell") << 1 << "Sell ";
        QTest::newRow("buy limit") << 2 << "Buy ";
        QTest::newRow("sell stop") << 5 << "Sell ";
        QTest::newRow("buy stop limit") << 6 << "Buy ";
    }
    void aStatusZeroVerdictDrawsTheOrderOnItsSide()
    {
        QFETCH(int, orderType);
        QFETCH(QString, side);
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        SymbolChartWidget *chart = t.window->findChartBySymbol(QStringLiteral("EURUSD"));
        QVERIFY(chart);
        New_Order *dialog = t.dialog();
        dialog->setCurrentSymbol(QStringLiteral("EURUSD"));
        dialog->setMode(0, 0);
        dialog->show();
        // An order of that kind, as the trader places it.
        if (orderType == 0 || orderType == 1) {
            QTest::mouseClick(t.widget<QPushButton>(orderType == 0 ? "buyButton" : "sellButton"), Qt::LeftButton);
        } else {
            t.widget<QComboBox>("orederTypeComboBox")->setCurrentIndex(1);
            t.widget<QComboBox>("pendingOrderTypeBox")->setCurrentIndex(orderType - 2);
            QTest::mouseClick(t.widget<QPushButton>("placeButton"), Qt::LeftButton);
        }
        QCOMPARE(t.requestsSentSoFar().size(), 1);

        const int before = chart->tradeLineCount();
        QVERIFY(t.sendResponse(response(0, 0, QStringLiteral("done"), QString(), orderType)));
        QCOMPARE(chart->tradeLineCount(), before + 1);
        QStringList labels;
        for (int i = 0; i < chart->itemCount(); ++i) {
            if (auto *text = qobject_cast<QCPItemText *>(chart->item(i)))
                labels << text->text();
        }
        QVERIFY2(labels.filter(QRegularExpression(QStringLiteral("^%1\\d").arg(side))).size() == 1,
                 qPrintable(labels.join(QStringLiteral(" | "))));
    }

    void aCloseVerdictAsksForTheOpenTrades_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<bool>("closed");
        QTest::newRow("fulfilled") << 10009 << true << true;
        QTest::newRow("already closed") << 10036 << true << false;
        QTest::newRow("status 0") << 0 << false << false;
    }
    void aCloseVerdictAsksForTheOpenTrades()
    {
        QFETCH(int, status);
        QFETCH(bool, refresh);
        QFETCH(bool, closed);
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        QVERIFY(t.sendTrades(kPositions));
        New_Order *dialog = t.dialog();
        dialog->setCurrentSymbol(QStringLiteral("EURUSD"));
        dialog->setMode(4, 501);
        dialog->show();
        QTest::mouseClick(t.widget<QPushButton>("placeButton"), Qt::LeftButton);
        const QString close = QStringLiteral(R"({"login":1001,"order_id":501,"req_code":4,"type":4})");
        QCOMPARE(t.requestsSentSoFar(), QStringList{ close });

        QVERIFY(t.sendResponse(response(status, 4, QStringLiteral("closed"))));
        QCOMPARE(dialog->isVisible(), !closed);
        const QStringList expected = refresh ? QStringList{ close, kRefresh } : QStringList{ close };
        QCOMPARE(t.requestsSentSoFar(), expected);
    }

    void anUnansweredRequestDoesNotSwallowTheNextOne()
    {
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        QVERIFY(t.sendTrades(kPositions, kOrders));
        New_Order *dialog = t.dialog();
        dialog->setMode(0, 0);
        dialog->show();
        QTest::mouseClick(t.widget<QPushButton>("buyButton"), Qt::LeftButton);
        QCOMPARE(t.requestsSentSoFar().size(), 1);

        // Closed while waiting, opened again for an order of the table.
        dialog->hide();
        dialog->setCurrentSymbol(QStringLiteral("EURUSD"));
        dialog->setMode(1, 602);
        dialog->show();
        auto *label = t.widget<QLabel>("responseLabel");
        auto *place = t.widget<QPushButton>("placeButton");
        QVERIFY(!label->isVisible());
        QCOMPARE(place->text(), QStringLiteral("Modify Order #602"));
        QVERIFY(t.choose("expTypeBox", 0));
        QTest::mouseClick(place, Qt::LeftButton);
        QCOMPARE(t.requestsSentSoFar().size(), 2);
        QVERIFY(dialog->isVisible());

        // The first request's late verdict is not the answer to this one.
        QVERIFY(t.sendResponse(response(10019, 0, QStringLiteral("late"))));
        QCOMPARE(label->text(), QStringLiteral("Please wait while request sending..."));
        QVERIFY(t.sendResponse(response(10025, 1, QStringLiteral("no changes"))));
        QCOMPARE(label->text(), QStringLiteral("no changes"));
    }

    // The trade table's close control asks first: its verdict comes first and
    // is not the dialog's; the dialog's comes next, and a verdict after it
    // answers nothing.
    void onlyTheAnswerToItsOwnRequestIsTaken()
    {
        OrderDialogFixture t;
        QVERIFY(t.setUpOnScreenWithTrades());
        New_Order *dialog = t.dialog();
        QTableWidget *trades = TestSupport::tradeTable(t.window.get());
        TestSupport::clickAt(trades->viewport(), TestSupport::closeIconPoint(trades, TestSupport::rowOfTicket(trades, 502)));
        QVERIFY(t.openFromTradeTable(501));
        dialog->setMode(2, 501);
        t.click("placeButton");
        QCOMPARE(t.requestsSentSoFar().size(), 2);
        auto *label = t.widget<QLabel>("responseLabel");

        TestSupport::LoggedLines responses(QStringLiteral("Trade Response"));
        QVERIFY(t.sendResponse(response(10036, 4, QStringLiteral("table close"))));
        QCOMPARE(label->text(), kWaiting);
        QVERIFY(t.sendResponse(response(10016, 2, QStringLiteral("stops"), QStringLiteral("too close"))));
        QCOMPARE(label->text(), QStringLiteral("stops - too close"));
        QVERIFY(dialog->isVisible());
        // The failure stays on screen until the trader has seen it.
        QVERIFY(t.sendResponse(response(10009, 2, QStringLiteral("another modify"))));
        QCOMPARE(t.requestsSentSoFar().size(), 2);
        QCOMPARE(label->text(), QStringLiteral("stops - too close"));
        QVERIFY(dialog->isVisible());
        // The window's line of the close, the dialog's of its own.
        QCOMPARE(responses.lines().size(), 2);
    }

    // With a server that answers late, the trader modifies order 602, closes
    // the dialog and modifies order 601: each verdict goes to the request it
    // answers, the earlier one logged, the later one shown.
    void eachVerdictGoesToTheRequestItAnswers_data()
    {
        QTest::addColumn<QJsonObject>("first"); // the verdict on 602
        QTest::addColumn<QJsonObject>("second"); // on 601
        QTest::addColumn<QString>("firstLogged");
        QTest::addColumn<QString>("shown"); // empty: the dialog closed as fulfilled
        QTest::newRow("the earlier fulfilled, the later refused")
            << fulfilled(1, 602, QStringLiteral("order #602 modified"))
            << response(10025, 1, QStringLiteral("Request does not contain changes"),
                        QStringLiteral("order #601 already has these values"), 6)
            << "Response received: Request fulfilled Type is: 1, Message: order #602 modified"
            << "Request does not contain changes - order #601 already has these values";
        QTest::newRow("the earlier refused, the later fulfilled")
            << response(10016, 1, QStringLiteral("Wrong stop levels or price"), QStringLiteral("sl above the price"), 2)
            << fulfilled(1, 601, QStringLiteral("order #601 modified"))
            << "Response received: Wrong stop levels or price Type is: 1, Message: Wrong stop levels or price"
            << QString();
    }
    void eachVerdictGoesToTheRequestItAnswers()
    {
        QFETCH(QJsonObject, first);
        QFETCH(QJsonObject, second);
        QFETCH(QString, firstLogged);
        QFETCH(QString, shown);
        OrderDialogFixture t;
        QVERIFY(t.setUpOnScreenWithTrades());
        New_Order *dialog = t.dialog();
        QVERIFY(t.openFromTradeTable(602));
        t.widget<QDoubleSpinBox>("priceSpinBox")->setValue(1.091);
        QVERIFY(t.choose("expTypeBox", 0));
        t.click("placeButton");
        // Closed while waiting, opened for the other order.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(t.openFromTradeTable(601));
        QVERIFY(t.choose("expTypeBox", 0));
        t.click("placeButton");
        QCOMPARE(t.requestsSentSoFar().size(), 2);

        TestSupport::LoggedLines responses(QStringLiteral("Trade Response"));
        auto *label = t.widget<QLabel>("responseLabel");
        QVERIFY(t.sendResponse(first));
        QCOMPARE(responses.lines(), QStringList{ firstLogged });
        QVERIFY(dialog->isVisible());
        QCOMPARE(label->text(), kWaiting);

        QVERIFY(t.sendResponse(second));
        QCOMPARE(responses.lines().size(), 2);
        QCOMPARE(dialog->isVisible(), !shown.isEmpty());
        if (!shown.isEmpty()) {
            QCOMPARE(label->text(), shown);
            QCOMPARE(t.widget<QPushButton>("placeButton")->text(), QStringLiteral("OK"));
        }
    }

    // While the dialog closes one position, the trade table's close control
    // closes another. The server answers in the order asked, so a verdict
    // naming the later close's ticket first cannot be told apart: it is
    // shown on neither, each sender says its verdict is unknown, and nothing
    // the old connection still sends is taken for the new one's requests.
    void aVerdictAheadOfItsTurnIsShownOnNeitherRequest()
    {
        OrderDialogFixture t;
        QVERIFY(t.setUpOnScreenWithTrades());
        New_Order *dialog = t.dialog();
        QVERIFY(t.openFromTradeTable(501));
        QCOMPARE(dialog->mode(), 4);
        t.click("placeButton");
        QTableWidget *trades = TestSupport::tradeTable(t.window.get());
        TestSupport::clickAt(trades->viewport(), TestSupport::closeIconPoint(trades, TestSupport::rowOfTicket(trades, 502)));
        QCOMPARE(t.requestsSentSoFar(), (QStringList{ R"({"login":1001,"order_id":501,"req_code":4,"type":4})",
                                                      R"({"login":1001,"order_id":502,"req_code":4,"type":4})" }));

        QSignalSpy logins(t.client.get(), &TradeClient::loginSuccess);
        TestSupport::LoggedLines responses(kTradeResponse);
        QVERIFY(t.sendResponse(fulfilled(4, 502, QStringLiteral("position #502 closed at 1.1"))));
        QVERIFY(dialog->isVisible());
        QCOMPARE(t.widget<QLabel>("responseLabel")->text(), kOutOfStep);
        QCOMPARE(t.widget<QPushButton>("placeButton")->text(), QStringLiteral("OK"));
        // The client's line comes from its own thread, in its own time.
        QTRY_COMPARE(responses.lines().size(), 3);
        const QStringList lines = responses.lines();
        QCOMPARE(startingWith(lines, QStringLiteral("Trade response that contradicts")).size(), 1);
        QCOMPARE(startingWith(lines, QStringLiteral("No verdict for ")),
                 (QStringList{ QStringLiteral("No verdict for the New Order dialog (close position #501 0.57 lots EURUSD). ") + kOutOfStep,
                               QStringLiteral("No verdict for a close control of the trade table (close position #502 0.10 lots EURUSD). ")
                                   + kOutOfStep }));
        // Read, the dialog goes; logged in again, the next verdict is nobody's.
        t.click("placeButton");
        QVERIFY(!dialog->isVisible());
        QTRY_COMPARE(logins.count(), 1);
        QVERIFY(t.sendResponse(fulfilled(4, 501, QStringLiteral("position #501 closed at 1.1"))));
        QCOMPARE(responses.lines().size(), 3);
    }

    // A server that answers late must not make the terminal wait for every
    // request, nor hand a late verdict to a later request. At the bound each
    // close is answered in turn. One past it, its verdict could not be told
    // from the oldest's: it is not sent, and the dialog shows so at once;
    // every close waiting is told in the journal, and the connection starts
    // afresh. The verdicts the old one still owed land on nothing, and the
    // trader's next close gets its own.
    void aCloseOnePastTheBoundIsNotSentAndTheNextGetsItsOwnVerdict_data()
    {
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("pastTheBound");
        QTest::newRow("at the bound") << RequestLedger::kMaxOpenTradeRequests << false;
        QTest::newRow("one past it") << RequestLedger::kMaxOpenTradeRequests + 1 << true;
    }
    void aCloseOnePastTheBoundIsNotSentAndTheNextGetsItsOwnVerdict()
    {
        QFETCH(int, requests);
        QFETCH(bool, pastTheBound);
        constexpr qint64 kFirstTicket = 801;
        const qint64 newest = kFirstTicket + requests - 1;
        const int sent = qMin(requests, RequestLedger::kMaxOpenTradeRequests);
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        QJsonArray positions;
        for (qint64 ticket = kFirstTicket; ticket <= newest; ++ticket)
            positions.append(TestSupport::positionJson(ticket, QStringLiteral("EURUSD"), QStringLiteral("buy"), 0.1, 1.1, 5));
        QVERIFY(t.sendTrades(positions));
        QVERIFY(t.showOnScreen());
        New_Order *dialog = t.dialog();
        auto *label = t.widget<QLabel>("responseLabel");
        QSignalSpy logins(t.client.get(), &TradeClient::loginSuccess);

        TestSupport::LoggedLines responses(kTradeResponse);
        // Each position closed from its row; the dialog is closed while it
        // waits, until the last.
        for (qint64 ticket = kFirstTicket; ticket <= newest; ++ticket) {
            QVERIFY(t.openFromTradeTable(ticket));
            t.click("placeButton");
            if (ticket != newest)
                QTest::keyClick(dialog, Qt::Key_Escape);
        }
        const auto told = [](qint64 ticket, const QString &why) {
            return QStringLiteral("No verdict for the New Order dialog (close position #%1 0.10 lots EURUSD). %2")
                .arg(ticket)
                .arg(why);
        };
        QStringList lostLines;
        if (pastTheBound) {
            for (qint64 ticket = kFirstTicket; ticket < newest; ++ticket)
                lostLines.append(told(ticket, kTooMany));
            lostLines.append(told(newest, kNotSentTooMany));
            QTRY_COMPARE(label->text(), kNotSentTooMany);
            QCOMPARE(t.widget<QPushButton>("placeButton")->text(), QStringLiteral("OK"));
            QTRY_COMPARE(logins.count(), 1);
            QCOMPARE(t.server.closeReasons(), QStringList{ "too many trade requests without a verdict" });
        }
        QCOMPARE(t.requestsSentSoFar().size(), sent);
        QTRY_COMPARE(startingWith(responses.lines(), QStringLiteral("No verdict for ")), lostLines);

        // Answered in order, on the connection they came on.
        for (qint64 ticket = kFirstTicket; ticket < kFirstTicket + sent; ++ticket)
            t.server.sendJsonOn(1, fulfilled(4, ticket, QStringLiteral("position #%1 closed at 1.1").arg(ticket)));
        const QString lastClosed =
            QStringLiteral("Response received: Request fulfilled Type is: close position, Message: position #%1 closed at 1.1")
                .arg(newest);
        if (!pastTheBound) {
            QTRY_VERIFY(!dialog->isVisible());
            // Every verdict the dialog took is logged.
            QTRY_COMPARE(responses.lines().size(), requests);
            QCOMPARE(responses.lines().last(), lastClosed);
            return;
        }
        // The trader has read it, and closes the position again.
        t.click("placeButton");
        QVERIFY(!dialog->isVisible());
        QVERIFY(resendMarket(t));
        QVERIFY(t.sendTrades(positions));
        QVERIFY(t.openFromTradeTable(newest));
        t.click("placeButton");
        QCOMPARE(t.requestsSentSoFar().size(), sent + 1);
        QVERIFY(t.server.sendJsonOn(2, fulfilled(4, newest, QStringLiteral("position #%1 closed at 1.1").arg(newest))));
        QTRY_VERIFY2(!dialog->isVisible(), qPrintable(label->text()));
        QTRY_COMPARE(startingWith(responses.lines(), QStringLiteral("Response received: ")), QStringList{ lastClosed });
        QCOMPARE(startingWith(responses.lines(), QStringLiteral("No verdict for ")), lostLines);
    }

    // A one-click sell waits, then the dialog's buy. The server answers every
    // request in the order asked, on the connection it came on, and refuses
    // the sell first; a refusal of a request it could not read may carry
    // "order_type" 0, the field's default, and then nothing tells whose it
    // is, nor whose the verdicts after it are. The trader reads that, presses
    // OK, F9 and Buy again; the server sends the refusal it still owed the
    // first buy, then fills the second: the dialog must close as filled, not
    // show the first buy's refusal as the second's. Repeating the sell's
    // kind, each takes its own and the connection stays.
    void aRefusalThatContradictsTheOldestOrderIsShownOnNone_data()
    {
        QTest::addColumn<int>("refusedKind");
        QTest::addColumn<bool>("outOfStep");
        QTest::newRow("the refusal says order_type 0") << 0 << true;
        QTest::newRow("control: the refusal says order_type 1") << 1 << false;
    }
    void aRefusalThatContradictsTheOldestOrderIsShownOnNone()
    {
        QFETCH(int, refusedKind);
        QFETCH(bool, outOfStep);
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        QVERIFY(t.showOnScreen());
        New_Order *dialog = t.dialog();
        QVERIFY(clickOneClick(t, QStringLiteral("sellButton")));
        QVERIFY(t.openNewOrderFor(QStringLiteral("EURUSD")));
        t.click("buyButton");
        QCOMPARE(t.requestsSentSoFar().size(), 2);
        const int firstConnection = t.server.acceptedConnections();
        QSignalSpy logins(t.client.get(), &TradeClient::loginSuccess);

        TestSupport::LoggedLines responses(kTradeResponse);
        auto *label = t.widget<QLabel>("responseLabel");
        auto *place = t.widget<QPushButton>("placeButton");
        const QJsonObject firstBuyRefused =
            response(10019, 0, QStringLiteral("Not enough money"), QStringLiteral("first buy"), 0);
        QVERIFY(t.sendResponse(response(10013, 0, QStringLiteral("Invalid request"), QStringLiteral("unreadable"),
                                        refusedKind)));
        if (outOfStep) {
            QCOMPARE(label->text(), kOutOfStep);
            QCOMPARE(place->text(), QStringLiteral("OK"));
            QTRY_COMPARE(startingWith(responses.lines(), QStringLiteral("No verdict for ")),
                         (QStringList{ QStringLiteral("No verdict for a one-click order (new order sell 0.01 lots EURUSD). ")
                                           + kOutOfStep,
                                       QStringLiteral("No verdict for the New Order dialog (new order buy 0.01 lots EURUSD). ")
                                           + kOutOfStep }));
            QTRY_COMPARE(logins.count(), 1);
            QTRY_COMPARE(t.server.closeReasons(), QStringList{ "trade responses out of step with the requests" });
            QVERIFY(resendMarket(t));
        } else {
            QCOMPARE(label->text(), kWaiting);
            QTRY_COMPARE(responses.lines(), QStringList{ "New order not fulfilled: Invalid request - unreadable" });
            QVERIFY(t.server.sendJsonOn(firstConnection, firstBuyRefused));
            QTRY_COMPARE(label->text(), QStringLiteral("Not enough money - first buy"));
            QCOMPARE(place->text(), QStringLiteral("OK"));
        }

        // Read; a new order from F9, and Buy again.
        QTest::mouseClick(place, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QVERIFY(pressF9(t));
        QCOMPARE(dialog->currentSymbol(), QStringLiteral("EURUSD"));
        t.click("buyButton");
        QCOMPARE(t.requestsSentSoFar().size(), 3);
        QCOMPARE(label->text(), kWaiting);
        const int secondConnection = t.server.acceptedConnections();
        QCOMPARE(secondConnection, outOfStep ? firstConnection + 1 : firstConnection);
        // The server answers what it owes, each on its connection; one that
        // has ended takes nothing.
        if (outOfStep)
            t.server.sendJsonOn(firstConnection, firstBuyRefused);
        QVERIFY(t.server.sendJsonOn(secondConnection, fulfilled(0, 5001, QStringLiteral("buy 0.01 EURUSD at 1.10025"))));
        QTRY_VERIFY2(!dialog->isVisible(), qPrintable(label->text()));
        const QStringList dialogLines = startingWith(responses.lines(), QStringLiteral("Response received: "));
        QCOMPARE(dialogLines.last(),
                 QStringLiteral("Response received: Request fulfilled Type is: 0, Message: buy 0.01 EURUSD at 1.10025"));
        QCOMPARE(dialogLines.size(), outOfStep ? 1 : 2);
        QCOMPARE(logins.count(), outOfStep ? 1 : 0);
    }

    // A refusal that leaves out the order's kind contradicts no sell: the
    // dialog shows it as its own.
    void aSellsRefusalWithoutItsKindIsShown()
    {
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        QVERIFY(t.showOnScreen());
        QVERIFY(t.openNewOrderFor(QStringLiteral("EURUSD")));
        t.click("sellButton");
        QCOMPARE(t.requestsSentSoFar().size(), 1);
        QJsonObject refusal = response(10019, 0, QStringLiteral("Not enough money"), QStringLiteral("margin"));
        refusal.remove(QStringLiteral("order_type"));
        QVERIFY(t.sendResponse(refusal));
        QCOMPARE(t.widget<QLabel>("responseLabel")->text(), QStringLiteral("Not enough money - margin"));
        QCOMPARE(t.widget<QPushButton>("placeButton")->text(), QStringLiteral("OK"));
    }

    // The server answers none of 70 one-click orders: 64 wait, the bound;
    // the next could not be told from the oldest, so it is not sent and the
    // connection starts afresh. The dialog's order on the new connection gets
    // its own verdict, and the journal tells each one-click order's fate:
    // those waiting may have been executed; the 65th, and any queued behind
    // it, were held back by the bound; those clicked once the connection had
    // ended found none.
    void theDialogsVerdictAfterManyWaitingOneClickOrdersIsItsOwn()
    {
        constexpr int kOneClickOrders = 70;
        const int waiting = RequestLedger::kMaxOpenTradeRequests;
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        QVERIFY(t.showOnScreen());
        New_Order *dialog = t.dialog();
        OneClickTradingButtons *strip = pricedStrip(t);
        QVERIFY(strip);
        SymbolChartWidget *chart = t.window->findChartBySymbol(QStringLiteral("EURUSD"));
        QSignalSpy logins(t.client.get(), &TradeClient::loginSuccess);
        TestSupport::LoggedLines responses(kTradeResponse);
        // Clicked before a new connection could log in: the server, in this
        // thread, answers nothing meanwhile.
        for (int i = 0; i < kOneClickOrders; ++i)
            QTest::mouseClick(strip->findChild<QPushButton *>(QStringLiteral("buyButton")), Qt::LeftButton);
        QTRY_COMPARE(logins.count(), 1);
        QTRY_COMPARE(t.server.closeReasons(), QStringList{ "too many trade requests without a verdict" });
        const QString order = QStringLiteral("No verdict for a one-click order (new order buy 0.01 lots EURUSD). ");
        // Those refused at once are told at the click, before those the client
        // stopped waiting for; how many the bound held back, and how many
        // found no connection, depends on when the client thread took them.
        const auto told = [&](const QString &fate) {
            return startingWith(responses.lines(), QStringLiteral("No verdict for ")).count(order + fate);
        };
        QTRY_COMPARE(told(kTooMany) + told(kNotSentTooMany) + told(kNotSent), kOneClickOrders);
        QCOMPARE(startingWith(responses.lines(), QStringLiteral("No verdict for ")).size(), kOneClickOrders);
        QCOMPARE(told(kTooMany), waiting);
        QVERIFY(told(kNotSentTooMany) >= 1);
        // Not one of them opened a position: the chart draws none.
        QCOMPARE(TestSupport::tradeLineTexts(chart), QStringList());

        QVERIFY(resendMarket(t));
        QVERIFY(t.openNewOrderFor(QStringLiteral("EURUSD")));
        t.click("buyButton");
        QCOMPARE(t.requestsSentSoFar().size(), waiting + 1);
        QVERIFY(t.server.sendJsonOn(2, fulfilled(0, 5001, QStringLiteral("buy 0.01 EURUSD at 1.10025"))));
        auto *label = t.widget<QLabel>("responseLabel");
        QTRY_VERIFY2(!dialog->isVisible(), qPrintable(label->text()));
        QCOMPARE(label->text(), QString());
        QCOMPARE(startingWith(responses.lines(), QStringLiteral("Response received: ")),
                 QStringList{ "Response received: Request fulfilled Type is: 0, Message: buy 0.01 EURUSD at 1.10025" });
    }

    // A one-click sell and the dialog's buy wait when the trader logs out,
    // logs in to another account or server, or the line drops. Each sender
    // journals, once, what became of its request: its verdict if the client
    // had read it, or that it was never sent, or that the connection ended
    // before the verdict came. An order that may have been executed on an
    // account the terminal has left names that account, since the Trade tab
    // no longer shows it. The dialog shows it as at a drop after a logout,
    // and nothing of the old account's requests after a switch.
    void eachSenderJournalsWhatBecameOfItsRequestAtALogout_data()
    {
        QTest::addColumn<QString>("how"); // logout, account, server or drop
        QTest::addColumn<QString>("stage"); // of the requests then
        QTest::addColumn<QStringList>("lines"); // in order of the text
        QTest::addColumn<QString>("shown"); // empty: the dialog is hidden
        const QString oneClick = QStringLiteral("No verdict for a one-click order (new order sell 0.01 lots EURUSD). ");
        const QString dialog = QStringLiteral("No verdict for the New Order dialog (new order buy 0.01 lots EURUSD). ");
        const QStringList verdicts{ "New order not fulfilled: Not enough money - sell",
                                    "Response received: Not enough money Type is: 0, Message: Not enough money" };
        const QString leftEnded = QStringLiteral("The connection to the trade server ended before the verdict came: no "
                                                 "later connection brings it. The order may have been executed on "
                                                 "account 1001 (server Local): look at that account's trades before "
                                                 "sending it again.");
        const struct
        {
            const char *how;
            const char *name;
        } leaving[] = { { "logout", "logged out" }, { "account", "another account logs in" } };
        for (const auto &left : leaving) {
            // Only a switch hides the dialog.
            const bool stays = left.how == QLatin1String("logout");
            const auto ifShown = [stays](const QString &text) { return stays ? text : QString(); };
            QTest::addRow("%s while both wait", left.name)
                << left.how << "waiting" << QStringList{ oneClick + leftEnded, dialog + leftEnded } << ifShown(leftEnded);
            QTest::addRow("%s while both are queued", left.name)
                << left.how << "queued" << QStringList{ oneClick + kNotSent, dialog + kNotSent } << ifShown(kNotSent);
            QTest::addRow("%s once the client read both verdicts", left.name)
                << left.how << "read" << verdicts << ifShown(QStringLiteral("Not enough money - buy"));
        }
        QTest::newRow("the same login on another server while both wait")
            << "server" << "waiting" << QStringList{ oneClick + leftEnded, dialog + leftEnded } << QString();
        // Still on the account, the trader finds the order in the Trade tab.
        QTest::newRow("the line drops while both wait")
            << "drop" << "waiting" << QStringList{ oneClick + kConnectionEnded, dialog + kConnectionEnded }
            << kConnectionEnded;
    }
    void eachSenderJournalsWhatBecameOfItsRequestAtALogout()
    {
        QFETCH(QString, how);
        QFETCH(QString, stage);
        QFETCH(QStringList, lines);
        QFETCH(QString, shown);
        const bool queued = stage == QLatin1String("queued");
        // Queued: the client sends what waits only every ten minutes.
        TradeClient::Timings timings = OrderDialogFixture::clientTimings();
        if (queued)
            timings.sendDrainMs = 10 * 60 * 1000;
        OrderDialogFixture t(timings);
        QVERIFY(t.logIn(OrderDialogFixture::kAccount));
        QVERIFY(resendMarket(t));
        QVERIFY(t.showOnScreen());
        New_Order *dialog = t.dialog();
        OneClickTradingButtons *strip = pricedStrip(t);
        QVERIFY(strip);
        QTest::mouseClick(strip->findChild<QPushButton *>(QStringLiteral("sellButton")), Qt::LeftButton);
        QVERIFY(t.openNewOrderFor(QStringLiteral("EURUSD")));
        t.click("buyButton");
        if (!queued)
            QCOMPARE(t.requestsSentSoFar().size(), 2);
        // The trade server under two names, as a broker list may give it.
        auto *logins = t.window->findChild<LoginDialog *>();
        for (const char *name : { "Local", "Other" })
            logins->addServer(QLatin1String(name), QStringLiteral("127.0.0.1:%1").arg(t.server.port()));

        TestSupport::LoggedLines responses(kTradeResponse);
        const auto verdictsHeard = [&] { return TestSupport::playsOf(t.window.get(), QStringLiteral(":/sound/error.wav")); };
        const int heardBefore = verdictsHeard();
        if (stage == QLatin1String("read")) {
            t.server.sendJson(response(10019, 0, QStringLiteral("Not enough money"), QStringLiteral("sell"), 1));
            t.server.sendJson(response(10019, 0, QStringLiteral("Not enough money"), QStringLiteral("buy"), 0));
            QVERIFY(t.busyUntilRead());
        }
        QSignalSpy ended(t.client.get(), &TradeClient::websocketDisconnected);
        QSignalSpy loggedIn(t.client.get(), &TradeClient::loginSuccess);
        qint64 nextAccount = OrderDialogFixture::kAccount;
        QString nextServer = QStringLiteral("Local");
        if (how == QLatin1String("account"))
            nextAccount = 1002;
        else if (how == QLatin1String("server"))
            nextServer = QStringLiteral("Other");
        if (how == QLatin1String("logout"))
            QVERIFY(FormTestHelpers::clickToolBarButton(t.window.get(), QStringLiteral("actionDisconnect")));
        else if (how == QLatin1String("drop"))
            t.server.dropConnections();
        else
            t.loginThroughDialog(nextAccount, QStringLiteral("another"), nextServer);
        // The window had taken none of the verdicts before.
        QCOMPARE(verdictsHeard(), heardBefore);

        const auto sorted = [](QStringList list) {
            list.sort();
            return list;
        };
        QTRY_COMPARE(sorted(responses.lines()), lines);
        auto *label = t.widget<QLabel>("responseLabel");
        if (how != QLatin1String("logout")) {
            QTRY_COMPARE(loggedIn.count(), 1);
            QCOMPARE(t.window->loggedInAccount(), nextAccount);
            QCOMPARE(t.window->loggedInServer(), nextServer);
        }
        if (shown.isEmpty()) {
            QVERIFY(!dialog->isVisible());
            QVERIFY(!label->isVisibleTo(dialog));
        } else {
            QVERIFY(dialog->isVisible());
            QCOMPARE(label->text(), shown);
            QCOMPARE(t.widget<QPushButton>("placeButton")->text(), QStringLiteral("OK"));
        }
        // Once each: nothing more comes of them by the end of their connection.
        QTRY_VERIFY(!ended.isEmpty());
        QCOMPARE(sorted(responses.lines()), lines);
        if (queued)
            QVERIFY(t.server.frames().filter(QStringLiteral(R"("req_code":4,"symbol")")).isEmpty());
    }

    // The trader buys EURUSD on account 1001 and, before the window has
    // taken the verdict, logs in to account 1002. The order is filled on
    // 1001: the chart of 1002 shows none of it, only what 1002 holds.
    void aLateFillOfALeftAccountDrawsNothingOnTheNextAccount_data()
    {
        QTest::addColumn<bool>("oneClick"); // else the dialog's Buy
        QTest::newRow("the dialog's buy") << false;
        QTest::newRow("a one-click buy") << true;
    }
    void aLateFillOfALeftAccountDrawsNothingOnTheNextAccount()
    {
        QFETCH(bool, oneClick);
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        QVERIFY(t.showOnScreen());
        if (oneClick) {
            QVERIFY(clickOneClick(t, QStringLiteral("buyButton")));
        } else {
            QVERIFY(t.openNewOrderFor(QStringLiteral("EURUSD")));
            t.click("buyButton");
        }
        QCOMPARE(t.requestsSentSoFar().size(), 1);
        t.window->findChild<LoginDialog *>()->addServer(QStringLiteral("Local"),
                                                        QStringLiteral("127.0.0.1:%1").arg(t.server.port()));

        // Filled, and read by the client while the window is busy; a verdict
        // of status 0 is what marks the order on its chart.
        TestSupport::LoggedLines responses(kTradeResponse);
        t.server.sendJson(response(0, 0, QStringLiteral("buy 0.01 EURUSD at 1.10025"), QString(), 0));
        QVERIFY(t.busyUntilRead());
        QSignalSpy loggedIn(t.client.get(), &TradeClient::loginSuccess);
        t.loginThroughDialog(1002, QStringLiteral("another"), QStringLiteral("Local"));
        QTRY_COMPARE(loggedIn.count(), 1);
        QVERIFY(resendMarket(t));
        QTRY_VERIFY(t.window->findChartBySymbol(QStringLiteral("EURUSD")));
        const QString taken = oneClick ? QStringLiteral("New order not fulfilled: buy 0.01 EURUSD at 1.10025")
                                       : QStringLiteral("Response received: Unknown status code: 0 Type is: 0, "
                                                        "Message: buy 0.01 EURUSD at 1.10025");
        QTRY_COMPARE(responses.lines(), QStringList{ taken });
        // Before account 1002's trades come, which draw the chart anew.
        SymbolChartWidget *chart = t.window->findChartBySymbol(QStringLiteral("EURUSD"));
        QCOMPARE(TestSupport::tradeLineTexts(chart), QStringList());

        // Account 1002 holds one sell of EURUSD, and the chart shows it alone.
        QVERIFY(t.sendTrades({ TestSupport::positionJson(7001, QStringLiteral("EURUSD"), QStringLiteral("sell"), 0.1, 1.2, 5) }));
        QCOMPARE(TestSupport::tradeLineTexts(chart), QStringList{ QStringLiteral("Sell 1.20000") });
    }

    // The window is busy while the server answers the dialog's buy and nine
    // one-click buys, each verdict megabytes long. What waits for the window
    // is bounded: the ledger lets no more requests wait than the window's
    // backlog keeps verdicts, so here the size bound drops the oldest
    // answers before the window sees them. Their senders must hear of it, or
    // the dialog would wait for ever and the orders' lines stay drawn.
    void aVerdictDroppedBeforeTheWindowTookItIsTold()
    {
        constexpr int kOneClickOrders = 9;
        // Frames a little larger than an eighth of the bound: seven fit.
        constexpr int kKept = 7;
        const QString padding(int(MessageMailbox::kMaxWaitingBytes / (kKept + 1)), QLatin1Char('x'));
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        QVERIFY(t.showOnScreen());
        New_Order *dialog = t.dialog();
        QVERIFY(t.openNewOrderFor(QStringLiteral("EURUSD")));
        t.click("buyButton");
        QCOMPARE(t.requestsSentSoFar().size(), 1);
        for (int i = 0; i < kOneClickOrders; ++i)
            QVERIFY(clickOneClick(t, QStringLiteral("buyButton")));
        QCOMPARE(t.requestsSentSoFar().size(), 1 + kOneClickOrders);
        SymbolChartWidget *chart = t.window->findChartBySymbol(QStringLiteral("EURUSD"));
        QCOMPARE(TestSupport::tradeLineTexts(chart).size(), kOneClickOrders);

        TestSupport::LoggedLines responses(kTradeResponse);
        for (int i = 0; i <= kOneClickOrders; ++i) {
            QJsonObject filled = fulfilled(0, 5001 + i, QStringLiteral("buy 0.01 EURUSD at 1.10025"));
            filled.insert(QStringLiteral("padding"), padding);
            t.server.sendJson(filled);
        }
        QVERIFY(t.busyUntilRead());

        auto *label = t.widget<QLabel>("responseLabel");
        QTRY_COMPARE(label->text(), kTooMany);
        QVERIFY(dialog->isVisible());
        QCOMPARE(t.widget<QPushButton>("placeButton")->text(), QStringLiteral("OK"));
        const QString oneClick = QStringLiteral("No verdict for a one-click order (new order buy 0.01 lots EURUSD). ") + kTooMany;
        QTRY_COMPARE(startingWith(responses.lines(), QStringLiteral("No verdict for ")),
                     (QStringList{ QStringLiteral("No verdict for the New Order dialog (new order buy 0.01 lots EURUSD). ")
                                       + kTooMany,
                                   oneClick, oneClick }));
        // The chart shows what the trade table holds, no order of unknown fate.
        QCOMPARE(TestSupport::tradeLineTexts(chart),
                 TestSupport::tradeLineTextsOf(t.window->positions().openPositions(), QStringLiteral("EURUSD")));
        QCOMPARE(TestSupport::tradeLineTexts(chart), QStringList());
    }

    void aFulfilledOrderLeavesTheNextOneWhole()
    {
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        New_Order *dialog = t.dialog();
        dialog->setMode(0, 0);
        dialog->show();
        t.widget<QComboBox>("orederTypeComboBox")->setCurrentIndex(1);
        t.widget<QComboBox>("pendingOrderTypeBox")->setCurrentText(QStringLiteral("Sell Stop Limit"));
        t.widget<QComboBox>("expTypeBox")->setCurrentText(QStringLiteral("Specified"));
        t.widget<QDoubleSpinBox>("priceSpinBox")->setValue(1.09);
        t.widget<QDoubleSpinBox>("stopLimitPriceSpinBox")->setValue(1.095);
        auto *expiry = t.widget<QDateTimeEdit>("expDateTimeEdit");
        expiry->setDateTime(QDateTime::currentDateTime().addSecs(3630));
        QTest::mouseClick(t.widget<QPushButton>("placeButton"), Qt::LeftButton);
        QVERIFY(t.sendResponse(response(10009, 0, QStringLiteral("done"), QString(), 7)));
        QVERIFY(!dialog->isVisible());

        // The same kind and expiry next time: both boxes they need are open,
        // and the request carries what they show, which is the quote again
        // (a sell kind: the bid), not the prices of the order placed before.
        dialog->setMode(0, 0);
        dialog->show();
        t.widget<QComboBox>("orederTypeComboBox")->setCurrentIndex(1);
        QVERIFY(t.widget<QDoubleSpinBox>("stopLimitPriceSpinBox")->isEnabled());
        QVERIFY(expiry->isEnabled());
        expiry->setDateTime(QDateTime::currentDateTime().addSecs(3630));
        QTest::mouseClick(t.widget<QPushButton>("placeButton"), Qt::LeftButton);
        const QStringList sent = t.requestsSentSoFar();
        QCOMPARE(sent.size(), 2);
        QVERIFY2(sent.at(0).contains(QLatin1String(R"("price":1.09,"req_code":4,"s_price":1.095,)")),
                 qPrintable(sent.at(0)));
        QCOMPARE(sent.at(1), QString(sent.at(0)).replace(QLatin1String(R"("price":1.09,"req_code":4,"s_price":1.095,)"),
                                                         QLatin1String(R"("price":1.10012,"req_code":4,"s_price":1.10012,)")));
        QVERIFY2(sent.at(1).contains(QLatin1String(R"("exp_mins":60,)")), qPrintable(sent.at(1)));
    }

    void aLongVerdictIsShownWhole()
    {
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        New_Order *dialog = t.dialog();
        dialog->setMode(0, 0);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The pending form leaves the message the least room.
        t.widget<QComboBox>("orederTypeComboBox")->setCurrentIndex(1);
        QTest::mouseClick(t.widget<QPushButton>("placeButton"), Qt::LeftButton);
        const QString reason = QStringLiteral("the limit price 1.09500 must lie at or above the stop price 1.10000, "
                                              "and the stop price at or below the bid 1.10012");
        QVERIFY(t.sendResponse(response(10015, 0, QStringLiteral("Invalid price"), reason, 2)));
        auto *label = t.widget<QLabel>("responseLabel");
        QCOMPARE(label->text(), QStringLiteral("Invalid price - ") + reason);
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        // Within the dialog and above the OK button.
        QVERIFY(label->geometry().bottom() < t.widget<QPushButton>("placeButton")->geometry().top());
        QVERIFY(label->geometry().top() > t.widget<QWidget>("commentEdit")->geometry().bottom());
    }

    void aVerdictWithoutARequestChangesNothing()
    {
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        New_Order *dialog = t.dialog();
        dialog->setMode(0, 0);
        dialog->show();
        TestSupport::LoggedLines responses(QStringLiteral("Trade Response"));
        QVERIFY(t.sendResponse(response(10019, 0, QStringLiteral("not mine"))));
        QCOMPARE(t.requestsSentSoFar(), QStringList());
        QVERIFY(dialog->isVisible());
        QVERIFY(!t.widget<QLabel>("responseLabel")->isVisible());
        QVERIFY(t.widget<QPushButton>("buyButton")->isVisible());
        QCOMPARE(responses.lines(), QStringList());
    }
};

QTEST_MAIN(tst_NewOrderResponses)
#include "tst_new_order_responses.moc"
