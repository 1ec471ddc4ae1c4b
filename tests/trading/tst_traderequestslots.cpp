#include "client_terminal.h"

#include "formtesthelpers.h"
#include "loggedinterminal.h"
#include "loggedlines.h"
#include "modalboxcloser.h"
#include "new_order.h"
#include "popupmenuchooser.h"
#include "protocol.h"
#include "testsupport.h"
#include "tradeviewsfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <limits>

using TestSupport::LoggedInTerminal;

namespace {

constexpr qint64 kAccount = 1001;
constexpr qint64 kBigTicket = 4294967301LL; // above 2^32
const QString kOpenTrades = QStringLiteral(R"({"is_last":1,"login":1001,"req_code":4,"type":5})");

// The frames the server received from the request slots: logins and the
// window's own history requests left out.
QStringList tradeFrames(const LocalTradeServer &server)
{
    QStringList frames;
    for (const QString &frame : server.frames()) {
        if (frame.contains(QLatin1String(R"("req_code":4)")))
            frames.append(frame);
    }
    return frames;
}

// Waits until the request the test sends after the one it checks arrives:
// requests leave in order, so whatever the first sent is there by then.
bool waitForMarker(const LocalTradeServer &server, const QString &marker)
{
    return QTest::qWaitFor([&] { return tradeFrames(server).contains(marker); }, 5000);
}

QJsonObject position(qint64 ticket, const QString &type, int digits = 5, double stopLoss = 0)
{
    return QJsonObject{ { "ticket", ticket }, { "symbol", "EURUSD" }, { "type", type },   { "volume", 10000 },
                        { "price_o", 1.1 },   { "csize", 100000 },    { "r_profit", 1.0 }, { "digits", digits },
                        { "profit", 0.0 },    { "time", 1700000000 }, { "sl", stopLoss } };
}

QJsonObject positionsMessage(const QJsonArray &positions)
{
    return QJsonObject{ { "res_code", 4 }, { "balance", 1000.0 }, { "margin", 0.0 },
                        { "credit", 0.0 }, { "is_last", 1 },      { "array", positions } };
}

constexpr qint64 kOpenPosition = 3000000001LL;
constexpr qint64 kPendingOrder = 3000000002LL;
const QString kTradeResponse = QStringLiteral("Trade Response");
const QString kErrorSound = QStringLiteral(":/sound/error.wav");
// As the reference broker words a refusal: the status's text, and the reason.
const QString kAlreadyClosed = QStringLiteral("Position is already closed");
const QString kNoneProfitable = QStringLiteral("no profitable position to close");
const QString kCloseAllRefused = QStringLiteral("Close all not fulfilled");

QJsonObject verdict(int status, int type, const QJsonValue &msg, const QJsonValue &reason)
{
    QJsonObject response{ { "res_code", 7 }, { "status", status }, { "type", type },
                          { "order_type", 0 }, { "price", 0.0 } };
    if (!msg.isUndefined())
        response.insert("msg", msg);
    if (!reason.isUndefined())
        response.insert("fail_reason", reason);
    return response;
}

// A window with one open position on the "Trade" tab, logged in to a server
// that refuses what the trader asks of it.
struct RefusingServer : LoggedInTerminal
{
    bool load()
    {
        if (!logIn(kAccount))
            return false;
        server.sendJson(TestSupport::positionsMessage(
            { TestSupport::positionJson(kOpenPosition, "EURUSD", "buy", 1, 1.1, 5) }));
        server.sendJson(TestSupport::ordersMessage(
            { TestSupport::orderJson(kPendingOrder, "EURUSD", OrderType::BuyLimit, 1, 1.05, 5) }));
        if (!QTest::qWaitFor([this] { return table()->rowCount() == 2; }, 5000) || !showWindow())
            return false;
        window->findChild<QTabWidget *>(QStringLiteral("tabWidget_3"))->setCurrentIndex(0);
        return QTest::qWaitFor([this] { return table()->isVisible(); }, 5000);
    }
    QTableWidget *table() const { return TestSupport::tradeTable(window.get()); }

    // The trade table's menu entry, as the trader chooses it; true once the
    // menu was chosen from.
    bool chooseCloseAllProfitable()
    {
        PopupMenuChooser chooser({ QStringLiteral("Close All Profit Position") });
        TestSupport::rightClickAt(table(), TestSupport::cellCentre(table(), 0, 2));
        return chooser.waitForMenus(1);
    }
    // The close icon of the position's row.
    void pressCloseIcon()
    {
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          TestSupport::closeIconPoint(table(), TestSupport::rowOfTicket(table(), kOpenPosition)));
    }
    // The "Close" button of the pending order's row, which deletes it.
    void pressDeleteButton()
    {
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          TestSupport::closeButtonPoint(table(), TestSupport::rowOfTicket(table(), kPendingOrder)));
    }
    // The trader's way to the action; true once taken.
    bool press(int action)
    {
        switch (action) {
        case TradeAction::CloseAll:
            return chooseCloseAllProfitable();
        case TradeAction::ClosePosition:
            pressCloseIcon();
            return true;
        case TradeAction::DeleteOrder:
            pressDeleteButton();
            return true;
        default:
            return false;
        }
    }
    // The same, true once the request has reached the server.
    bool ask(int action) { return press(action) && requestArrived(action); }
    bool closeAllProfitable() { return ask(TradeAction::CloseAll); }
    bool clickCloseIcon() { return ask(TradeAction::ClosePosition); }

    // The close requests the server has received.
    int closeRequests() const
    {
        int count = 0;
        for (const QJsonObject &request : server.objects())
            count += request.value("req_code").toInt() == 4 && request.value("type").toInt() == TradeAction::ClosePosition;
        return count;
    }
    bool requestArrived(int type) const
    {
        return QTest::qWaitFor(
            [&] {
                for (const QJsonObject &request : server.objects()) {
                    if (request.value("req_code").toInt() == 4 && request.value("type").toInt() == type)
                        return true;
                }
                return false;
            },
            5000);
    }

    QStringList journal(const QString &source) const { return FormTestHelpers::journalMessages(window.get(), source); }
};

// The trade table's three ways to a trade action that is not sent, each with
// the journal line that names it and ends with why it was not sent.
void addTradeActionRows(const QString &notSent)
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("line");
    QTest::newRow("a position's close icon")
        << int(TradeAction::ClosePosition)
        << "No verdict for a close control of the trade table (close position #3000000001 1.00 lots EURUSD). " + notSent;
    QTest::newRow("a pending order's Close button")
        << int(TradeAction::DeleteOrder)
        << "No verdict for a close control of the trade table (delete order #3000000002 1.00 lots EURUSD). " + notSent;
    QTest::newRow("close all profitable")
        << int(TradeAction::CloseAll) << "No verdict for the bulk close (close all profitable positions). " + notSent;
}

} // namespace

// The main window's trade requests and responses against a trade server on
// loopback: what each request slot puts on the wire, which requests are never
// sent, the sound of each verdict, and what the New Order dialog reads back.
class tst_TradeRequestSlots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.122"); }

    void init()
    {
        TestSupport::resetConfigRoot();
        readOnlyMode = false;
    }

    void loginAsksForTheOpenTrades()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn(kAccount));
        QVERIFY(waitForMarker(t.server, kOpenTrades));
    }

    void oneClickOrdersLeaveWithTheAccount_data()
    {
        QTest::addColumn<bool>("sell");
        QTest::addColumn<double>("lots");
        QTest::addColumn<QString>("frame");
        QTest::newRow("sell 0.57 lot")
            << true << 0.57 << R"({"login":1001,"order_type":1,"req_code":4,"symbol":"EURUSD","type":0,"volume":5700})";
        QTest::newRow("buy 1.15 lot")
            << false << 1.15
            << R"({"login":1001,"order_type":0,"req_code":4,"symbol":"EURUSD","type":0,"volume":11500})";
    }
    void oneClickOrdersLeaveWithTheAccount()
    {
        QFETCH(bool, sell);
        QFETCH(double, lots);
        QFETCH(QString, frame);
        LoggedInTerminal t;
        QVERIFY(t.logIn(kAccount));
        QVERIFY(waitForMarker(t.server, kOpenTrades));
        if (sell)
            t.window->doInstantSell(QStringLiteral("EURUSD"), lots);
        else
            t.window->doInstantBuy(QStringLiteral("EURUSD"), lots);
        QVERIFY(waitForMarker(t.server, frame));
    }

    void closeAndDeleteNeedARealTicket_data()
    {
        QTest::addColumn<qint64>("ticket");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("frame"); // empty: nothing is sent
        QTest::newRow("close a ticket above 2^32")
            << kBigTicket << 1 << R"({"login":1001,"order_id":4294967301,"req_code":4,"type":4})";
        QTest::newRow("delete an order") << qint64(1234) << 2 << R"({"login":1001,"order_id":1234,"req_code":4,"type":3})";
        QTest::newRow("ticket 0, an unreadable cell") << qint64(0) << 1 << QString();
        QTest::newRow("a negative ticket") << qint64(-3) << 2 << QString();
        QTest::newRow("an unknown kind") << qint64(1234) << 7 << QString();
    }
    void closeAndDeleteNeedARealTicket()
    {
        QFETCH(qint64, ticket);
        QFETCH(int, kind);
        QFETCH(QString, frame);
        LoggedInTerminal t;
        QVERIFY(t.logIn(kAccount));
        QVERIFY(waitForMarker(t.server, kOpenTrades));
        t.window->onCloseTrade(ticket, kind);
        t.window->requestOpenTrades(kAccount);
        QTRY_COMPARE(tradeFrames(t.server).count(kOpenTrades), 2);
        const QStringList expected = frame.isEmpty() ? QStringList{ kOpenTrades, kOpenTrades }
                                                     : QStringList{ kOpenTrades, frame, kOpenTrades };
        QCOMPARE(tradeFrames(t.server), expected);
    }

    void closeAllGoesOnlyToTheLoggedInAccount()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn(kAccount));
        QVERIFY(waitForMarker(t.server, kOpenTrades));
        t.window->requestCloseAll(2);
        QVERIFY(waitForMarker(t.server, R"({"dealer":1000,"login":1001,"req_code":4,"sub_type":2,"type":9})"));

        // Logged out, the bulk close is dropped, not queued for the next login.
        t.client->logout();
        QTRY_VERIFY(!t.client->isRunning());
        t.window->requestCloseAll(0);
        t.client->connectToServer(t.server.url(), 2002, QStringLiteral("secret"), QStringLiteral("Local"));
        QTRY_COMPARE(t.window->loggedInAccount(), qint64(2002));
        t.window->requestCloseAll(1);
        QVERIFY(waitForMarker(t.server, R"({"dealer":1000,"login":2002,"req_code":4,"sub_type":1,"type":9})"));
        int closeAlls = 0;
        for (const QString &frame : tradeFrames(t.server))
            closeAlls += frame.contains(QLatin1String(R"("type":9)")) ? 1 : 0;
        QCOMPARE(closeAlls, 2);
    }

    void readOnlyLoginSendsNoOneClickOrder()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn(kAccount, true));
        QVERIFY(waitForMarker(t.server, kOpenTrades));
        t.window->doInstantBuy(QStringLiteral("EURUSD"), 1.0);
        t.window->requestOpenTrades(kAccount);
        QTRY_COMPARE(tradeFrames(t.server).count(kOpenTrades), 2);
        QCOMPARE(tradeFrames(t.server), (QStringList{ kOpenTrades, kOpenTrades }));
    }

    void eachVerdictHasItsSound_data()
    {
        QTest::addColumn<QJsonObject>("response");
        QTest::addColumn<bool>("trade");
        QTest::newRow("fulfilled") << QJsonObject{ { "res_code", 7 }, { "status", 10009 }, { "type", 0 } } << true;
        QTest::newRow("not enough money") << QJsonObject{ { "res_code", 7 }, { "status", 10019 } } << false;
        QTest::newRow("status 0") << QJsonObject{ { "res_code", 7 }, { "status", 0 } } << false;
        QTest::newRow("no status") << QJsonObject{ { "res_code", 7 }, { "msg", "?" } } << false;
        QTest::newRow("status as text") << QJsonObject{ { "res_code", 7 }, { "status", "10009" } } << false;
    }
    void eachVerdictHasItsSound()
    {
        QFETCH(QJsonObject, response);
        QFETCH(bool, trade);
        LoggedInTerminal t;
        QVERIFY(t.logIn(kAccount));
        const QString tradeSound = QStringLiteral(":/sound/trade.wav");
        const QString errorSound = QStringLiteral(":/sound/error.wav");
        t.server.sendJson(response);
        QTRY_COMPARE(TestSupport::playsOf(t.window.get(), trade ? tradeSound : errorSound), 1);
        QCOMPARE(TestSupport::playsOf(t.window.get(), trade ? errorSound : tradeSound), 0);
    }

    // A refused close or bulk close shows no dialog: without a sound device
    // only the journal tells the trader, with the server's reason.
    void aRefusedTradeActionIsTold_data()
    {
        QTest::addColumn<int>("action"); // the menu's bulk close, a row's close icon or Close button
        QTest::addColumn<QJsonObject>("response");
        QTest::addColumn<QString>("line");
        QTest::newRow("close all profitable, none is")
            << int(TradeAction::CloseAll) << verdict(10036, TradeAction::CloseAll, kAlreadyClosed, kNoneProfitable)
            << QStringLiteral("Close all not fulfilled: Position is already closed - no profitable position to close");
        QTest::newRow("close of a position closed elsewhere")
            << int(TradeAction::ClosePosition)
            << verdict(10036, TradeAction::ClosePosition, kAlreadyClosed, QStringLiteral("position #3000000001 is not open"))
            << QStringLiteral("Close position not fulfilled: Position is already closed - position #3000000001 is not open");
        QTest::newRow("delete of an order filled meanwhile")
            << int(TradeAction::DeleteOrder)
            << verdict(10013, TradeAction::DeleteOrder, QStringLiteral("Invalid request"),
                       QStringLiteral("order #3000000002 is not pending"))
            << QStringLiteral("Delete order not fulfilled: Invalid request - order #3000000002 is not pending");
        QTest::newRow("no reason given")
            << int(TradeAction::ClosePosition)
            << verdict(10019, TradeAction::ClosePosition, QStringLiteral("Not enough money"), QString())
            << QStringLiteral("Close position not fulfilled: Not enough money");
        QTest::newRow("no message: the status's own text")
            << int(TradeAction::CloseAll) << verdict(10036, TradeAction::CloseAll, QJsonValue::Undefined, QJsonValue::Undefined)
            << QStringLiteral("Close all not fulfilled: Position is already closed");
        QTest::newRow("a status of no known text, a message of no text")
            << int(TradeAction::CloseAll) << verdict(10999, TradeAction::CloseAll, 42, QJsonValue::Undefined)
            << QStringLiteral("Close all not fulfilled: Unknown status code: 10999");
        // A broker may name the symbol of what it refuses, although these
        // requests name none: it says nothing against them.
        const auto naming = [](QJsonObject response) {
            response.insert(QStringLiteral("symbol"), QStringLiteral("EURUSD"));
            return response;
        };
        QTest::newRow("a close's refusal naming its symbol")
            << int(TradeAction::ClosePosition)
            << naming(verdict(10036, TradeAction::ClosePosition, kAlreadyClosed, QStringLiteral("closed elsewhere")))
            << QStringLiteral("Close position not fulfilled: Position is already closed - closed elsewhere");
        QTest::newRow("a delete's refusal naming its symbol")
            << int(TradeAction::DeleteOrder)
            << naming(verdict(10013, TradeAction::DeleteOrder, QStringLiteral("Invalid request"), QStringLiteral("filled")))
            << QStringLiteral("Delete order not fulfilled: Invalid request - filled");
        QTest::newRow("a bulk close's refusal naming a symbol")
            << int(TradeAction::CloseAll) << naming(verdict(10036, TradeAction::CloseAll, kAlreadyClosed, kNoneProfitable))
            << QStringLiteral("Close all not fulfilled: Position is already closed - no profitable position to close");
    }
    void aRefusedTradeActionIsTold()
    {
        QFETCH(int, action);
        QFETCH(QJsonObject, response);
        QFETCH(QString, line);
        RefusingServer t;
        QVERIFY(t.load());
        ModalBoxCloser closer;
        QVERIFY(t.ask(action));
        t.server.sendJson(response);
        QTRY_COMPARE(TestSupport::playsOf(t.window.get(), kErrorSound), 1);
        QTRY_COMPARE(t.journal(kTradeResponse), QStringList{ line });
        QCOMPARE(closer.count(), 0);
    }

    // The line is down when the trader closes, deletes or closes in bulk:
    // nothing is sent, and the journal names what was not.
    void aTradeActionWithoutAConnectionIsJournalledByName_data()
    {
        addTradeActionRows(QStringLiteral("Request not sent: no connection to the trade server."));
    }
    void aTradeActionWithoutAConnectionIsJournalledByName()
    {
        QFETCH(int, action);
        QFETCH(QString, line);
        RefusingServer t;
        QVERIFY(t.load());
        QSignalSpy lost(t.client.get(), &TradeClient::websocketDisconnected);
        t.server.stopListening();
        t.server.dropConnections();
        QTRY_VERIFY(!lost.isEmpty());
        ModalBoxCloser closer;
        QVERIFY(t.press(action));
        QTRY_COMPARE(t.journal(kTradeResponse), QStringList{ line });
        QCOMPARE(closer.count(), 0);
        QCOMPARE(tradeFrames(t.server), QStringList{ kOpenTrades });
    }

    // As many trade requests as may wait for a verdict wait when the trader
    // closes, deletes or closes in bulk: that one is not sent, since its
    // verdict could not be told from theirs, and the journal names it and
    // says why, beside the client's line of what it does about the others.
    void aTradeActionPastTheBoundIsJournalledByNameAsNotSent_data()
    {
        addTradeActionRows(QStringLiteral("Request not sent: too many trade requests were waiting for the trade "
                                          "server's verdict. It never left the terminal: nothing was executed."));
    }
    void aTradeActionPastTheBoundIsJournalledByNameAsNotSent()
    {
        QFETCH(int, action);
        QFETCH(QString, line);
        const int waiting = RequestLedger::kMaxOpenTradeRequests;
        RefusingServer t;
        QVERIFY(t.load());
        for (int n = 0; n < waiting; ++n)
            t.client->sendRequest(QJsonObject{ { "req_code", 4 }, { "type", 0 }, { "order_type", 0 },
                                               { "symbol", "EURUSD" }, { "volume", 100 } });
        QTRY_COMPARE(tradeFrames(t.server).size(), 1 + waiting);
        ModalBoxCloser closer;
        QVERIFY(t.press(action));
        QTRY_COMPARE(t.journal(kTradeResponse).size(), 2);
        // The client's line comes from its own thread, in its own time.
        QStringList lines = t.journal(kTradeResponse);
        lines.sort();
        QCOMPARE(lines,
                 (QStringList{ "64 trade requests are waiting for the trade server's verdict: the next one and any "
                               "after it are not sent, and the verdicts of those waiting are no longer awaited (they "
                               "may have been executed: look at the Trade tab); the terminal connects to the trade "
                               "server again",
                               line }));
        QCOMPARE(closer.count(), 0);
        for (const QJsonObject &request : t.server.objects())
            QVERIFY(request.value("req_code").toInt() != 4 || request.value("type").toInt() != action);
    }

    // The server's texts reach the journal (and the file behind it) as text:
    // no control character, line break or bidi control acts, and a line
    // keeps a bounded length however long the texts.
    void aRefusalShowsTheServersTextInertAndBounded_data()
    {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        QTest::newRow("escape sequences and a bell")
            << QStringLiteral("\x1b]0;owned\x07 refused\x1b[2J") << QString()
            << QStringLiteral("\\x1b]0;owned\\x07 refused\\x1b[2J");
        QTest::newRow("a line break forging a line of its own")
            << QStringLiteral("Refused\r\n2024-01-01 00:00:00.000\tTerminal\tLogged out") << QString()
            << QStringLiteral("Refused\\r\\n2024-01-01 00:00:00.000\\tTerminal\\tLogged out");
        QTest::newRow("a right-to-left override and an isolate")
            << QStringLiteral("Refused \u202Edesolc\u202C") << QStringLiteral("\u2066why\u2069")
            << QStringLiteral("Refused \\u202edesolc\\u202c - \\u2066why\\u2069");
        QTest::newRow("NUL, DEL and C1 controls")
            << (QStringLiteral("a") + QChar(0) + QStringLiteral("b\x7f") + QChar(0x85) + QChar(0x9b) + QStringLiteral("c"))
            << QString() << QStringLiteral("a\\x00b\\x7f\\x85\\x9bc");
        QTest::newRow("line and paragraph separators in the reason")
            << kAlreadyClosed << QStringLiteral("one\u2028two\u2029three")
            << QStringLiteral("Position is already closed - one\\u2028two\\u2029three");
        QTest::newRow("200 characters: shown whole") << QString(200, 'm') << QString() << QString(200, 'm');
        QTest::newRow("201 characters: the first 200 and an ellipsis")
            << QString(201, 'm') << QString(201, 'r')
            << QString(200, 'm') + QStringLiteral("\u2026 - ") + QString(200, 'r') + QStringLiteral("\u2026");
        QTest::newRow("a character the bound would cut in half is left out whole")
            << QString(199, 'm') + QStringLiteral("\U0001F600") << QString()
            << QString(199, 'm') + QStringLiteral("\u2026");
        QTest::newRow("a megabyte of each")
            << QStringLiteral("\x1b[2J").repeated(256 * 1024) << QString(1024 * 1024, QChar(0x202E))
            << QStringLiteral("\\x1b[2J").repeated(50) + QStringLiteral("\u2026 - ")
                   + QStringLiteral("\\u202e").repeated(200) + QStringLiteral("\u2026");
    }
    void aRefusalShowsTheServersTextInertAndBounded()
    {
        QFETCH(QString, msg);
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        RefusingServer t;
        QVERIFY(t.load());
        QVERIFY(t.closeAllProfitable());
        t.server.sendJson(verdict(10036, TradeAction::CloseAll, msg, reason));
        const QString line = kCloseAllRefused + QStringLiteral(": ") + shown;
        QTRY_COMPARE(t.journal(kTradeResponse), QStringList{ line });
    }

    // A verdict on none of the window's requests (one nobody asked for, or
    // a repeat) is not the window's to tell: only its sound plays.
    void aVerdictOnNoRequestOfTheWindowIsNotTold()
    {
        RefusingServer t;
        QVERIFY(t.load());
        QVERIFY(t.clickCloseIcon());
        const QJsonObject closeRefused = verdict(10036, TradeAction::ClosePosition, kAlreadyClosed,
                                                 QStringLiteral("position #3000000001 is not open"));
        t.server.sendJson(closeRefused);
        // Nothing waits any more: another kind, or the same again, answers nothing.
        t.server.sendJson(verdict(10036, TradeAction::CloseAll, kAlreadyClosed, kNoneProfitable));
        t.server.sendJson(closeRefused);
        QTRY_COMPARE(TestSupport::playsOf(t.window.get(), kErrorSound), 3);
        QCOMPARE(t.journal(kTradeResponse),
                 QStringList{ "Close position not fulfilled: Position is already closed - position #3000000001 is not open" });
    }

    // The server answers in the order asked: a bulk close's verdict while
    // the close control's request is the oldest waiting answers neither. The
    // trader is told that the close's verdict is unknown, never shown the
    // bulk close's refusal as the close's, and the later verdicts, on the
    // connection that logs in afresh, are nobody's.
    void aVerdictOutOfStepIsGivenToNoRequestAndTheWaitingAreTold()
    {
        RefusingServer t;
        QVERIFY(t.load());
        QSignalSpy logins(t.client.get(), &TradeClient::loginSuccess);
        QVERIFY(t.clickCloseIcon());
        const QJsonObject outOfStep = verdict(10036, TradeAction::CloseAll, kAlreadyClosed, kNoneProfitable);
        t.server.sendJson(outOfStep);
        QTRY_COMPARE(t.journal(kTradeResponse).size(), 2);
        // The client's line comes from its own thread, in its own time.
        QStringList lines = t.journal(kTradeResponse);
        lines.sort();
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("Trade response that contradicts the oldest request")), qPrintable(lines.at(1)));
        QVERIFY2(lines.at(1).endsWith(QString::fromUtf8(QJsonDocument(outOfStep).toJson(QJsonDocument::Compact))),
                 qPrintable(lines.at(1)));
        QCOMPARE(lines.at(0), QStringLiteral("No verdict for a close control of the trade table (close position #3000000001 "
                                             "1.00 lots EURUSD). The trade server's verdicts are out of step with the "
                                             "requests: the verdict cannot be told from another's. The order may have "
                                             "been executed: look at the Trade tab before sending it again."));
        // The close's own verdict, when it comes, answers no request now.
        QTRY_COMPARE(logins.count(), 1);
        t.server.sendJson(verdict(10036, TradeAction::ClosePosition, kAlreadyClosed, QStringLiteral("late")));
        QTRY_COMPARE(TestSupport::playsOf(t.window.get(), kErrorSound), 2);
        QCOMPARE(t.journal(kTradeResponse).size(), 2);
    }

    // The order dialog's own request refused: the dialog shows and logs the
    // verdict, and the journal has that one line of it.
    void aRefusalOfTheOrderDialogsRequestIsToldOnce()
    {
        RefusingServer t;
        QVERIFY(t.load());
        TestSupport::doubleClickAt(t.table()->viewport(), TestSupport::cellCentre(t.table(), 0, 2));
        auto *dialog = t.window->findChild<New_Order *>();
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->mode(), int(TradeAction::ClosePosition));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("placeButton")), Qt::LeftButton);
        QVERIFY(t.requestArrived(TradeAction::ClosePosition));
        t.server.sendJson(verdict(10036, TradeAction::ClosePosition, kAlreadyClosed,
                                  QStringLiteral("position #3000000001 is not open")));
        QTRY_COMPARE(TestSupport::playsOf(t.window.get(), kErrorSound), 1);
        QTRY_COMPARE(t.journal(kTradeResponse).size(), 1);
        QVERIFY2(t.journal(kTradeResponse).constFirst().startsWith(QLatin1String("Response received: ")),
                 qPrintable(t.journal(kTradeResponse).constFirst()));
        dialog->hide();
    }

    // A flood of refused requests writes a line a second of each kind of
    // request and tells how many it left out; another kind of request
    // refused meanwhile is told at once.
    void aFloodOfRefusalsIsToldInAFewLines()
    {
        // In bursts the client lets through whole: past 64 waiting verdicts
        // it drops them before the window sees them.
        constexpr int kBurst = 50;
        constexpr int kFlood = 20 * kBurst;
        RefusingServer t;
        QVERIFY(t.load());
        TestSupport::LoggedLines lines(kTradeResponse);
        const QJsonObject refusal = verdict(10036, TradeAction::ClosePosition, kAlreadyClosed,
                                            QStringLiteral("position #3000000001 is not open"));
        QElapsedTimer flooding;
        flooding.start();
        for (int sent = kBurst; sent <= kFlood; sent += kBurst) {
            // The trader keeps clicking the close icon; the server refuses each.
            for (int i = 0; i < kBurst; ++i)
                QTest::mouseClick(t.table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  TestSupport::closeIconPoint(t.table(), 0));
            QTRY_COMPARE(t.closeRequests(), sent);
            for (int i = 0; i < kBurst; ++i)
                t.server.sendJson(refusal);
            QTRY_COMPARE(TestSupport::playsOf(t.window.get(), kErrorSound), sent);
        }
        const qint64 floodSeconds = flooding.elapsed() / 1000;

        QVERIFY(t.closeAllProfitable());
        t.server.sendJson(verdict(10036, TradeAction::CloseAll, kAlreadyClosed, kNoneProfitable));
        const QString closeAllRefused = kCloseAllRefused + QStringLiteral(": Position is already closed - ") + kNoneProfitable;
        QTRY_COMPARE(lines.lines().count(closeAllRefused), 1);

        // The window goes: what was left out is told with it.
        t.window.reset();
        const QString kind = QStringLiteral("Close position not fulfilled");
        const QString written = kind + QStringLiteral(": Position is already closed - position #3000000001 is not open");
        const QRegularExpression leftOut(QStringLiteral("^(\\d+) more \"%1\" left out$").arg(kind));
        int writtenLines = 0;
        int leftOutCount = 0;
        for (const QString &line : lines.lines()) {
            const QRegularExpressionMatch match = leftOut.match(line);
            if (match.hasMatch())
                leftOutCount += match.captured(1).toInt();
            else if (line == written)
                ++writtenLines;
            else
                QCOMPARE(line, closeAllRefused);
        }
        QCOMPARE(writtenLines + leftOutCount, kFlood);
        // A line a second: the first, and one for each second begun since.
        QVERIFY2(writtenLines <= 2 + floodSeconds, qPrintable(lines.lines().join(QLatin1Char('\n'))));
    }

    void theOrderDialogReadsTheStores()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn(kAccount));
        t.server.sendJson(positionsMessage({ position(kBigTicket, "buy"), position(kBigTicket + 1, "sell"),
                                             position(kBigTicket + 2, "buy") }));
        t.server.sendJson(QJsonObject{
            { "res_code", 6 },
            { "array", QJsonArray{ QJsonObject{ { "ticket", kBigTicket + 10 }, { "symbol", "EURUSD" }, { "type", 2 },
                                                { "volume", 5700 }, { "price", 1.05 }, { "digits", 5 } } } } });
        QTRY_COMPARE(t.window->getPendingOrder(kBigTicket + 10).ticket, kBigTicket + 10);

        QCOMPARE(t.window->getPosition(kBigTicket + 1).type, QStringLiteral("sell"));
        QCOMPARE(t.window->getPendingOrder(kBigTicket + 10).volume, 0.57);
        const QList<Position> opposite = t.window->getOppositePositions(kBigTicket);
        QCOMPARE(opposite.size(), 1);
        QCOMPARE(opposite.first().ticket, kBigTicket + 1);
        QCOMPARE(t.window->getPosition(12345).ticket, qint64(0));
        QVERIFY(t.window->getOppositePositions(12345).isEmpty());

        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.2, 1.21)));
        QCOMPARE(t.window->lastTick(QStringLiteral("EURUSD")).ask, 1.21);
        QVERIFY(t.window->lastTick(QStringLiteral("NONE")).symbol.isEmpty());
    }

    void absurdNumbersInPositionsAndTicksAreShownSafely()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn(kAccount));
        const int hugeDigits = std::numeric_limits<int>::max();
        t.server.sendJson(positionsMessage({ position(kBigTicket, "buy", hugeDigits, 1e308) }));
        auto *table = t.window->findChild<QTableWidget *>(QStringLiteral("tradeTableWidget"));
        QTRY_COMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 5)->text(), QStringLiteral("1.1000000000"));
        QCOMPARE(table->item(0, 6)->text(), QStringLiteral("1.0000000000e+308"));

        // The tick re-prices the position with its own digits.
        QJsonObject tick = LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.5, 1.6, hugeDigits);
        QVERIFY(t.sendTick(tick));
        QCOMPARE(table->item(0, 8)->text(), QStringLiteral("1.5000000000"));
        QCOMPARE(table->item(0, 10)->text(), QStringLiteral("40000.00"));
        tick["bid"] = -1e308;
        QVERIFY(t.sendTick(tick));
        // The profit of such a move is not a number a trader can read: empty.
        QCOMPARE(table->item(0, 10)->text(), QString());
    }
};

QTEST_MAIN(tst_TradeRequestSlots)
#include "tst_traderequestslots.moc"
