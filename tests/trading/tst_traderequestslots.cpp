#include "client_terminal.h"

#include "loggedinterminal.h"
#include "modalboxcloser.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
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
