#include "localtradeserver.h"
#include "messagemailbox.h"
#include "pricedatabuffer.h"
#include "testsupport.h"
#include "timeformat.h"
#include "tradeclient.h"
#include "tradeclientrecorder.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

constexpr qint64 kLogin = 1001;
const QString kPassword = QStringLiteral("secret");
const QString kServerName = QStringLiteral("Main");
const QString kRequestDropped = QStringLiteral("Network|Request not sent: no connection to the trade server");
constexpr int kReconnectDelayMs = 300;

TradeClient::Timings shortTimings()
{
    TradeClient::Timings t;
    t.pingAfterSilenceMs = 1000;
    t.pongTimeoutMs = 1000;
    t.reconnectDelayMs = kReconnectDelayMs;
    t.sendDrainMs = 5;
    return t;
}

// For a window kept busy: its server cannot answer a ping meanwhile.
TradeClient::Timings patientTimings()
{
    TradeClient::Timings t = shortTimings();
    t.pingAfterSilenceMs = 120000;
    return t;
}

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QJsonObject tick(const QString &symbol, double bid, double ask)
{
    return QJsonObject{{"res_code", 2}, {"symbol", symbol}, {"bid", bid}, {"ask", ask},
                       {"digits", 5}, {"timestamp", 1700000000}};
}

// A trader's session: the server, the window's tick buffer and the client,
// wired as the main window wires them.
struct Session
{
    explicit Session(const TradeClient::Timings &timings = shortTimings())
        : client(timings)
        , recorder(&client, &buffer)
    {
        server.listen();
        QObject::connect(&client, &TradeClient::websocketConnected, &buffer, &PriceDataBuffer::beginTimer);
        QObject::connect(&client, &TradeClient::websocketDisconnected, &buffer, &PriceDataBuffer::endTimer);
        client.setBuffer(&buffer);
    }

    bool logIn(qint64 login = kLogin)
    {
        const int before = recorder.logins.size();
        client.connectToServer(server.url(), login, kPassword, kServerName);
        return QTest::qWaitFor([&] { return recorder.logins.size() == before + 1; }, 5000);
    }

    // Every frame sent before it has been read once a marker message sent
    // after them arrives.
    bool framesRead()
    {
        const QJsonObject marker{{"res_code", 7}, {"status", 1}, {"marker", ++markers}};
        server.sendJson(marker);
        return QTest::qWaitFor(
            [&] { return !recorder.messages.isEmpty() && recorder.messages.constLast().second == marker; }, 30000);
    }

    // Waits until the server has seen `count` frames in all.
    bool framesArrived(int count)
    {
        return QTest::qWaitFor([&] { return server.frames().size() >= count; }, 5000);
    }

    // Keeps this thread, the window's, busy until the client has read every
    // frame sent so far: meanwhile the window takes nothing, as a window
    // slower than the server. A tick sent last tells: the client hands it to
    // the buffer, which this thread cannot flush while it is busy. The server
    // answers no ping meanwhile: a session that uses it has patient timings.
    bool busyUntilRead()
    {
        server.sendJson(tick(QStringLiteral("FENCE"), 1.0, 1.1));
        return server.writeUntil([&] { return buffer.waitingTicks() > 0; }, 60000);
    }

    // The messages of one signal the window received, in order.
    QList<QJsonObject> received(const QString &signal) const
    {
        QList<QJsonObject> found;
        for (const auto &message : recorder.messages) {
            if (message.first == signal)
                found.append(message.second);
        }
        return found;
    }

    LocalTradeServer server;
    PriceDataBuffer buffer;
    TradeClient client;
    TradeClientRecorder recorder;
    int markers = 0;
};

const QString kInvalidJson = QStringLiteral("Invalid JSON...");
const QString kNotAnObject = QStringLiteral("Document is not an object");
const QString kStrayLoginReply = QStringLiteral("Terminal|Login reply that the terminal did not ask for, ignored");

QJsonObject chartRequest(const QString &symbol, int interval)
{
    return QJsonObject{{"req_code", 3}, {"symbol", symbol}, {"interval", interval}, {"from", 0}, {"to", -1}};
}

QJsonObject chartReply(const QString &symbol, int interval, int n = 0)
{
    return QJsonObject{{"res_code", 3}, {"symbol", symbol}, {"interval", interval}, {"n", n},
                       {"array", QJsonArray{QJsonObject{{"datetime", 1700000000}, {"open", 1.1}, {"high", 1.2},
                                                        {"low", 1.0}, {"close", 1.15}}}}};
}

// A list that replaces the window's whole list, told apart by "n".
QJsonObject listMessage(int resCode, int n)
{
    QJsonArray array;
    for (int i = 0; i < 200; ++i)
        array.append(QJsonObject{{"ticket", n * 1000 + i}, {"symbol", "EURUSD"}});
    return QJsonObject{{"res_code", resCode}, {"is_last", 1}, {"n", n}, {"array", array}};
}


} // namespace

class tst_TradeClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QAbstractSocket::SocketError>();
        // The frame diagnostics are debug lines; whatever the environment says.
        QLoggingCategory::setFilterRules(QStringLiteral("quolbin.tradeclient.debug=true"));
    }

    void webSocketUrlOfAServerAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("url");
        QTest::newRow("host without port gets the default") << "10.1.2.3" << "ws://10.1.2.3:9001";
        QTest::newRow("host name without port") << "trade.example" << "ws://trade.example:9001";
        QTest::newRow("host with its own port") << "10.1.2.3:8000" << "ws://10.1.2.3:8000";
        QTest::newRow("IPv6 literal with port") << "[::1]:9001" << "ws://[::1]:9001";
    }

    void webSocketUrlOfAServerAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, url);
        QCOMPARE(TradeClient::webSocketUrl(address), url);
    }

    void everyConnectionStartsWithTheLoginRequest()
    {
        // An account number beyond 32 bits travels whole.
        const qint64 bigLogin = 5000000000LL;
        Session s;
        QVERIFY(s.logIn(bigLogin));

        const QString first = s.server.frames().first();
        QCOMPARE(parse(first), (QJsonObject{{"req_code", 1}, {"id", bigLogin}, {"password", kPassword}, {"type", 3}}));
        QVERIFY2(first.contains(QLatin1String("\"id\":5000000000")), qPrintable(first));
        QCOMPARE(s.recorder.connects, 1);
        QCOMPARE(s.recorder.logins.first(), LocalTradeServer::loginReplyObject({}, bigLogin));
        QCOMPARE(s.client.serverTimeZone(), timeZoneFromString(QStringLiteral("+02:00")));
        QVERIFY(s.client.connected());
        QCOMPARE(s.client.url(), QUrl(s.server.url()));
        QCOMPARE(s.client.login(), bigLogin);
        QCOMPARE(s.client.password(), kPassword);
        QCOMPARE(s.client.serverName(), kServerName);

        s.client.sendRequest(QJsonObject{{"req_code", 4}, {"type", 5}});
        QVERIFY(s.framesArrived(2));
        QVERIFY2(s.server.frames().at(1).contains(QLatin1String("\"login\":5000000000")),
                 qPrintable(s.server.frames().at(1)));
    }

    void ticksReachTheWindowNewestPerSymbol()
    {
        Session s;
        QVERIFY(s.logIn());
        s.server.sendJson(tick("EURUSD", 1.1, 1.2));
        s.server.sendJson(tick("GBPUSD", 1.25, 1.26));
        s.server.sendJson(tick("EURUSD", 1.3, 1.4));
        // Without both prices a quote would show, and price positions, at 0.
        QJsonObject noBid = tick("XAUUSD", 0, 2000.5);
        noBid.remove("bid");
        s.server.sendJson(noBid);
        QJsonObject textAsk = tick("XAGUSD", 25.1, 0);
        textAsk.insert("ask", "25.2");
        s.server.sendJson(textAsk);
        s.server.sendJson(tick(QString(), 1.0, 1.1));
        s.server.sendJson(tick("USDJPY", 150.1, 150.2));

        QTRY_COMPARE(s.recorder.lastTick("USDJPY").bid, 150.1);
        QTRY_COMPARE(s.recorder.lastTick("EURUSD").bid, 1.3);
        QCOMPARE(s.recorder.lastTick("EURUSD").ask, 1.4);
        QCOMPARE(s.recorder.lastTick("EURUSD").digits, 5);
        QCOMPARE(s.recorder.lastTick("GBPUSD").ask, 1.26);
        QSet<QString> seen;
        for (const QList<TickData> &list : qAsConst(s.recorder.tickLists)) {
            QSet<QString> inList;
            for (const TickData &t : list) {
                QVERIFY2(!inList.contains(t.symbol),
                         qPrintable(QStringLiteral("%1 twice in one flush (bid %2, ask %3)")
                                        .arg(t.symbol).arg(t.bid).arg(t.ask)));
                inList.insert(t.symbol);
                seen.insert(t.symbol);
            }
        }
        QStringList symbols = seen.values();
        symbols.sort();
        QCOMPARE(symbols, QStringList({"EURUSD", "GBPUSD", "USDJPY"}));
    }

    void droppedConnectionLogsInOnceAfterTheReconnectDelay()
    {
        Session s;
        QVERIFY(s.logIn());
        QSignalSpy accepted(&s.server, &LocalTradeServer::clientConnected);
        QElapsedTimer sinceDrop;
        sinceDrop.start();
        s.server.dropConnections();
        QTRY_COMPARE(s.recorder.disconnects, 1);
        QTRY_COMPARE(s.server.loginRequests().size(), 2);
        // Timers may fire slightly early, never much.
        QVERIFY(sinceDrop.elapsed() >= kReconnectDelayMs * 9 / 10);
        QCOMPARE(s.server.frames().size(), 2);
        QCOMPARE(s.server.frames().last(), s.server.frames().first());
        QTRY_COMPARE(s.recorder.logins.size(), 2);
        QVERIFY(!accepted.wait(3 * kReconnectDelayMs));
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(s.server.openConnections(), 1);
        QCOMPARE(s.recorder.connects, 2);

        // Prices flow again on the new connection.
        s.server.sendJson(tick("EURUSD", 1.5, 1.6));
        QTRY_COMPARE(s.recorder.lastTick("EURUSD").bid, 1.5);
    }

    // At the real delay, not a shortened one: a trader whose line dropped is
    // back within seconds, and the server is not hammered meanwhile.
    void aDroppedLineIsRetriedAfterThreeSeconds()
    {
        constexpr qint64 kPromisedDelayMs = 3000;
        // A loaded machine runs timers late and connects slowly, never by seconds.
        constexpr qint64 kMarginMs = 4000;
        Session s{TradeClient::Timings()};
        QVERIFY(s.logIn());
        QSignalSpy accepted(&s.server, &LocalTradeServer::clientConnected);
        QElapsedTimer sinceDrop;
        sinceDrop.start();
        s.server.dropConnections();
        QTRY_VERIFY_WITH_TIMEOUT(accepted.count() == 1, kPromisedDelayMs + kMarginMs);
        const qint64 retriedAfterMs = sinceDrop.elapsed();
        // Timers may fire slightly early, never much.
        QVERIFY2(retriedAfterMs >= kPromisedDelayMs * 9 / 10, qPrintable(QString::number(retriedAfterMs)));
        QTRY_COMPARE(s.recorder.logins.size(), 2);
    }

    void refusedReconnectAttemptsOpenOneConnection()
    {
        Session s;
        QVERIFY(s.logIn());
        s.server.stopListening();
        s.server.dropConnections();
        // The drop and at least two refused attempts, each heard once.
        QTRY_VERIFY(s.recorder.disconnects >= 3);
        QVERIFY(!s.recorder.errors.isEmpty());
        QSignalSpy accepted(&s.server, &LocalTradeServer::clientConnected);
        QVERIFY(s.server.listen());
        QTRY_COMPARE(s.server.loginRequests().size(), 2);
        QVERIFY(!accepted.wait(3 * kReconnectDelayMs));
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(s.server.openConnections(), 1);
        QTRY_COMPARE(s.recorder.logins.size(), 2);
        QCOMPARE(s.recorder.connectionJournal().count(QStringLiteral("Network|Retry to connect to Main")), 1);
    }

    void requestTakenWhileDownIsNeverSentLater_data()
    {
        QTest::addColumn<int>("drainMs");
        QTest::addColumn<bool>("madeAfterTheDrop");
        QTest::newRow("made while the line is down") << 5 << true;
        // The drain comes long after the reconnect: the queue must not carry it over.
        QTest::newRow("waiting in the queue when the line dropped") << 2000 << false;
    }

    void requestTakenWhileDownIsNeverSentLater()
    {
        QFETCH(int, drainMs);
        QFETCH(bool, madeAfterTheDrop);
        TradeClient::Timings timings = shortTimings();
        timings.sendDrainMs = drainMs;
        Session s(timings);
        QVERIFY(s.logIn());
        const QJsonObject order{{"req_code", 4}, {"type", 0}, {"order_type", 0}, {"volume", 1000},
                                {"symbol", "STALEORDER"}};
        // Down until the request is made, however late this thread gets to it.
        if (madeAfterTheDrop)
            s.server.stopListening();
        s.server.dropConnections();
        if (madeAfterTheDrop) {
            QTRY_COMPARE(s.recorder.disconnects, 1);
            s.client.sendRequest(order);
            QTRY_VERIFY(s.recorder.journal.contains(kRequestDropped));
            QVERIFY(s.server.listen());
        } else {
            s.client.sendRequest(order);
        }
        QTRY_COMPARE(s.recorder.logins.size(), 2);
        s.client.sendRequest(QJsonObject{{"req_code", 4}, {"type", 5}, {"symbol", "FRESH"}});
        QTRY_VERIFY(s.server.frames().last().contains(QLatin1String("FRESH")));
        for (const QString &frame : s.server.frames())
            QVERIFY2(!frame.contains(QLatin1String("STALEORDER")), qPrintable(frame));
    }

    // Refused when it is made, not kept for a drain or a connection that
    // would send it: the journal says so while the line is still down.
    void aRequestMadeWhileTheLineIsDownIsRefusedAtOnce()
    {
        TradeClient::Timings timings = shortTimings();
        timings.sendDrainMs = 10 * 60 * 1000; // no drain within the test
        Session s(timings);
        QVERIFY(s.logIn());
        s.server.stopListening();
        s.server.dropConnections();
        QTRY_COMPARE(s.recorder.disconnects, 1);
        s.client.sendRequest(QJsonObject{{"req_code", 4}, {"type", 0}, {"order_type", 0}, {"volume", 1000},
                                         {"symbol", "STALEORDER"}});
        QTRY_COMPARE(s.recorder.journal.count(kRequestDropped), 1);
        QVERIFY(!s.client.connected());

        QVERIFY(s.server.listen());
        QTRY_COMPARE(s.recorder.logins.size(), 2);
        QCOMPARE(s.server.loginRequests().size(), 2);
        QCOMPARE(s.server.frames().size(), 2);
        QCOMPARE(s.recorder.journal.count(kRequestDropped), 1);
    }

    void requestsGetTheAccountOnlyWhenTheyLackOne_data()
    {
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<QJsonValue>("sentLogin");
        const QJsonObject base{{"req_code", 4}, {"type", 4}, {"order_id", 77}};
        QJsonObject other = base;
        other.insert("login", 777);
        QJsonObject text = base;
        text.insert("login", "abc");
        QJsonObject null = base;
        null.insert("login", QJsonValue::Null);
        QTest::newRow("no login: the account's is added") << base << QJsonValue(kLogin);
        QTest::newRow("another account's login is kept") << other << QJsonValue(777);
        QTest::newRow("a login as text is kept") << text << QJsonValue("abc");
        QTest::newRow("a null login is kept") << null << QJsonValue(QJsonValue::Null);
    }

    void requestsGetTheAccountOnlyWhenTheyLackOne()
    {
        QFETCH(QJsonObject, request);
        QFETCH(QJsonValue, sentLogin);
        Session s;
        QVERIFY(s.logIn());
        s.client.sendRequest(request);
        QVERIFY(s.framesArrived(2));
        QJsonObject expected = request;
        expected.insert("login", sentLogin);
        QCOMPARE(parse(s.server.frames().at(1)), expected);
    }

    void requestsLeaveInTheOrderTheyWereMade()
    {
        Session s;
        QVERIFY(s.logIn());
        const QString serialised = QStringLiteral("{\"req_code\":4,\"type\":9,\"login\":1001,\"dealer\":1000,\"sub_type\":0}");
        for (int i = 1; i <= 3; ++i)
            s.client.sendRequest(QJsonObject{{"req_code", 4}, {"type", 5}, {"n", i}});
        s.client.enqueueMessage(serialised);
        s.client.enqueueMessage(QString()); // nothing to send
        QVERIFY(s.framesArrived(5));
        const QStringList frames = s.server.frames();
        QCOMPARE(frames.size(), 5);
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(parse(frames.at(i)).value("n").toInt(), i);
        QCOMPARE(frames.at(4), serialised);
    }

    void tradeHistoryCoversYesterdayAndToday()
    {
        Session s;
        QVERIFY(s.logIn());
        s.client.requestTradeHistory(-1);
        QVERIFY(s.framesArrived(2));
        const QDate today = QDate::currentDate();
        const QJsonObject expected{{"req_code", 5}, {"login", kLogin},
                                   {"from", QJsonValue(today.addDays(-1).startOfDay().toSecsSinceEpoch())},
                                   {"to", QJsonValue(today.addDays(1).startOfDay().toSecsSinceEpoch())}};
        QCOMPARE(parse(s.server.frames().at(1)), expected);
    }

    void connectToServerTellsWhetherASettingChanged()
    {
        Session s;
        QSignalSpy accepted(&s.server, &LocalTradeServer::clientConnected);
        QVERIFY(s.client.connectToServer(s.server.url(), kLogin, kPassword, kServerName));
        QTRY_COMPARE(s.recorder.logins.size(), 1);

        // Logged in with these settings: nothing happens, not even a line.
        QVERIFY(!s.client.connectToServer(s.server.url(), kLogin, kPassword, kServerName));
        QVERIFY(!accepted.wait(3 * kReconnectDelayMs));
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(s.recorder.connectionJournal().count(QStringLiteral("Terminal|1001 try to connect to Main")), 1);

        // After a logout the same settings connect again.
        s.client.logout();
        QVERIFY(!s.client.isRunning());
        QVERIFY(!s.client.connectToServer(s.server.url(), kLogin, kPassword, kServerName));
        QTRY_COMPARE(s.recorder.logins.size(), 2);
        QCOMPARE(s.recorder.connectionJournal().count(QStringLiteral("Terminal|1001 try to connect to Main")), 2);

        // Only the server name changed: a new connection that does not reconnect
        // by itself until its own login succeeded.
        s.server.setAutoLogin(false);
        QVERIFY(s.client.connectToServer(s.server.url(), kLogin, kPassword, QStringLiteral("Other")));
        QTRY_COMPARE(s.server.loginRequests().size(), 3);
        accepted.clear();
        s.server.dropConnections();
        QVERIFY(!accepted.wait(3 * kReconnectDelayMs));
        QCOMPARE(s.recorder.logins.size(), 2);
    }

    void journalOfAConnection()
    {
        Session s;
        QVERIFY(s.logIn());
        s.server.dropConnections();
        QTRY_COMPARE(s.recorder.logins.size(), 2);
        s.client.logout();
        QTRY_VERIFY(s.recorder.journal.contains(QStringLiteral("Terminal|1001 Log out from Main")));
        const QStringList expected{
            "Terminal|1001 try to connect to Main",
            "Network|Connected to Main",
            "Terminal|1001 login to Main successfully ",
            "Network|Network closed forcely",
            "Network|Disconnected from Main",
            "Network|Retry to connect to Main",
            "Network|Connected to Main",
            "Terminal|1001 login to Main successfully ",
            "Network|Disconnected from Main",
            "Terminal|1001 Log out from Main",
        };
        QCOMPARE(s.recorder.connectionJournal(), expected);
    }

    void serverMessagesReachTheirSignals_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<QString>("signal");
        QTest::newRow("chart history") << QJsonObject{{"res_code", 3}, {"symbol", "EURUSD"}, {"interval", 60},
                                                      {"array", QJsonArray{QJsonObject{{"datetime", 1700000000}, {"open", 1.1}}}}}
                                       << "chartHistoryReceived";
        QTest::newRow("open positions") << QJsonObject{{"res_code", 4}, {"balance", 1000.5}, {"is_last", 1}, {"array", QJsonArray()}}
                                        << "openPositionsReceived";
        QTest::newRow("trade history") << QJsonObject{{"res_code", 5}, {"positions", QJsonArray()}, {"orders", QJsonArray()}, {"deals", QJsonArray()}}
                                       << "tradeHistoryReceived";
        QTest::newRow("pending orders") << QJsonObject{{"res_code", 6}, {"array", QJsonArray{QJsonObject{{"ticket", 5000000001LL}}}}}
                                        << "pendingOrdersReceived";
        QTest::newRow("trade response") << QJsonObject{{"res_code", 7}, {"status", 10009}, {"msg", "done"}, {"type", 0}}
                                        << "tradeResponseReceived";
        QTest::newRow("symbol list") << QJsonObject{{"res_code", 8}, {"array", QJsonArray{QJsonObject{{"symbol", "EURUSD"}}}}}
                                     << "symbolListReceived";
    }

    void serverMessagesReachTheirSignals()
    {
        QFETCH(QJsonObject, message);
        QFETCH(QString, signal);
        Session s;
        QVERIFY(s.logIn());
        // A history is taken only as the answer to a request for it.
        if (signal == QLatin1String("chartHistoryReceived")) {
            s.client.sendRequest(chartRequest(QStringLiteral("EURUSD"), 60));
            QVERIFY(s.framesArrived(2));
        } else if (signal == QLatin1String("tradeHistoryReceived")) {
            s.client.requestTradeHistory(-1);
            QVERIFY(s.framesArrived(2));
        }
        s.server.sendJson(message);
        QTRY_COMPARE(s.recorder.messages.size(), 1);
        QCOMPARE(s.recorder.messages.first().first, signal);
        QCOMPARE(s.recorder.messages.first().second, message);
    }

    void aFloodOfListsReachesTheWindowAsTheNewest_data()
    {
        QTest::addColumn<int>("resCode");
        QTest::addColumn<QString>("signal");
        QTest::newRow("open positions") << 4 << "openPositionsReceived";
        QTest::newRow("pending orders") << 6 << "pendingOrdersReceived";
        QTest::newRow("symbol list") << 8 << "symbolListReceived";
    }

    // Each of these replaces the whole list the window shows: however many
    // arrive while the window is busy, it gets the newest alone, and still
    // after what the server sent before that one.
    void aFloodOfListsReachesTheWindowAsTheNewest()
    {
        QFETCH(int, resCode);
        QFETCH(QString, signal);
        constexpr int kFlood = 300;
        Session s(patientTimings());
        QVERIFY(s.logIn());
        for (int n = 1; n < kFlood; ++n)
            s.server.sendJson(listMessage(resCode, n));
        const QJsonObject response{{"res_code", 7}, {"status", 10009}, {"type", 0}};
        s.server.sendJson(response);
        s.server.sendJson(listMessage(resCode, kFlood));
        QVERIFY(s.busyUntilRead());
        QVERIFY(s.framesRead());

        QCOMPARE(s.received(signal), QList<QJsonObject>{listMessage(resCode, kFlood)});
        QCOMPARE(s.recorder.messages.at(0), qMakePair(QStringLiteral("tradeResponseReceived"), response));
        QCOMPARE(s.recorder.messages.at(1).first, signal);
        QCOMPARE(s.recorder.messages.size(), 3); // and the marker
    }

    void repliesWaitForTheWindowInOrderWithinTheirBound_data()
    {
        QTest::addColumn<int>("resCode");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("padding");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("signal");
        QTest::newRow("trade responses") << 7 << 500 << 0 << MessageMailbox::kMaxWaitingTradeResponses
                                         << "tradeResponseReceived";
        QTest::newRow("trade histories") << 5 << 40 << 0 << MessageMailbox::kMaxWaitingTradeHistories
                                         << "tradeHistoryReceived";
        QTest::newRow("chart histories, each asked for") << 3 << 300 << 0 << MessageMailbox::kMaxWaitingChartHistories
                                                         << "chartHistoryReceived";
        // Fewer of them fit in the size all three kinds share.
        QTest::newRow("trade responses of a megabyte") << 7 << 48 << 1024 * 1024
                                                       << MessageMailbox::kMaxWaitingTradeResponses
                                                       << "tradeResponseReceived";
    }

    // Each of these answers something on its own, so they wait in line, but
    // only so many of a kind and so much of all: the oldest make room.
    void repliesWaitForTheWindowInOrderWithinTheirBound()
    {
        QFETCH(int, resCode);
        QFETCH(int, sent);
        QFETCH(int, padding);
        QFETCH(int, limit);
        QFETCH(QString, signal);
        Session s(patientTimings());
        QVERIFY(s.logIn());
        QList<QJsonObject> messages;
        for (int n = 1; n <= sent; ++n) {
            const QString symbol = QStringLiteral("SYM%1").arg(n);
            QJsonObject message = resCode == 3 ? chartReply(symbol, 60, n) : QJsonObject{{"res_code", resCode}, {"n", n}};
            message.insert("padding", QString(padding, QLatin1Char('x')));
            messages.append(message);
            if (resCode == 3)
                s.client.sendRequest(chartRequest(symbol, 60));
            else if (resCode == 5)
                s.client.requestTradeHistory(-1);
        }
        QVERIFY(s.framesArrived(1 + (resCode == 3 || resCode == 5 ? sent : 0)));
        for (const QJsonObject &message : qAsConst(messages))
            s.server.sendJson(message);
        QVERIFY(s.busyUntilRead());
        QVERIFY(s.framesRead());

        const qint64 frameBytes = compact(messages.constLast()).toUtf8().size();
        const int kept = int(qMin<qint64>(limit, MessageMailbox::kMaxWaitingBytes / frameBytes));
        QList<QJsonObject> received = s.received(signal);
        if (resCode == 7)
            received.removeLast(); // the marker
        QCOMPARE(received.size(), kept);
        QCOMPARE(received, messages.mid(sent - kept));
    }

    void aTradeHistoryIsTakenOnlyAsTheAnswerToARequest_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("loginAgain");
        QTest::addColumn<int>("answers");
        QTest::newRow("nothing asked") << 0 << false << 0;
        QTest::newRow("asked once, answered three times") << 1 << false << 1;
        QTest::newRow("asked twice") << 2 << false << 2;
        QTest::newRow("asked before a logout and a new login") << 1 << true << 0;
    }

    // Each rebuilds the history tables: a server sending histories nobody
    // asked for would keep the window rebuilding them.
    void aTradeHistoryIsTakenOnlyAsTheAnswerToARequest()
    {
        QFETCH(int, asked);
        QFETCH(bool, loginAgain);
        QFETCH(int, answers);
        Session s;
        QVERIFY(s.logIn());
        for (int i = 0; i < asked; ++i)
            s.client.requestTradeHistory(-1);
        QVERIFY(s.framesArrived(1 + asked));
        if (loginAgain) {
            s.client.logout();
            QVERIFY(s.logIn());
        }
        QList<QJsonObject> replies;
        for (int n = 1; n <= 3; ++n) {
            replies.append(QJsonObject{ { "res_code", 5 }, { "n", n } });
            s.server.sendJson(replies.last());
        }
        QVERIFY(s.framesRead());
        QCOMPARE(s.received(QStringLiteral("tradeHistoryReceived")), replies.mid(0, answers));
    }

    void aChartHistoryIsTakenOnlyAsTheAnswerToAnOpenRequest_data()
    {
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<QString>("beforeTheReply");
        QTest::addColumn<int>("answers");
        const QJsonObject none;
        const QJsonObject hourly = chartRequest(QStringLiteral("EURUSD"), 60);
        QTest::newRow("nothing asked") << none << QString() << 0;
        QTest::newRow("another period asked") << chartRequest(QStringLiteral("EURUSD"), 240) << QString() << 0;
        QTest::newRow("another symbol asked") << chartRequest(QStringLiteral("GBPUSD"), 60) << QString() << 0;
        QTest::newRow("asked once, answered three times") << hourly << QString() << 1;
        // The chart waits on and asks nothing again: the answer may come late.
        QTest::newRow("asked before the line dropped") << hourly << "drop" << 1;
        QTest::newRow("asked before a logout and a new login") << hourly << "relogin" << 0;
    }

    void aChartHistoryIsTakenOnlyAsTheAnswerToAnOpenRequest()
    {
        QFETCH(QJsonObject, request);
        QFETCH(QString, beforeTheReply);
        QFETCH(int, answers);
        Session s;
        QVERIFY(s.logIn());
        if (!request.isEmpty()) {
            s.client.sendRequest(request);
            QVERIFY(s.framesArrived(2));
        }
        if (beforeTheReply == QLatin1String("drop")) {
            s.server.dropConnections();
            QTRY_COMPARE(s.recorder.logins.size(), 2);
        } else if (beforeTheReply == QLatin1String("relogin")) {
            s.client.logout();
            QVERIFY(s.logIn());
        }
        for (int n = 1; n <= 3; ++n)
            s.server.sendJson(chartReply(QStringLiteral("EURUSD"), 60, n));
        QVERIFY(s.framesRead());
        const QList<QJsonObject> received = s.received(QStringLiteral("chartHistoryReceived"));
        QCOMPARE(received.size(), answers);
        if (answers > 0)
            QCOMPARE(received.first(), chartReply(QStringLiteral("EURUSD"), 60, 1));
    }

    void aLoginReplyIsTakenOnlyAsTheAnswerToTheLogin_data()
    {
        QTest::addColumn<bool>("answersTheLogin");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("journal");
        const QJsonObject other = LocalTradeServer::loginReplyObject({}, 200299);
        QJsonObject refusal = LocalTradeServer::loginReplyObject({}, kLogin);
        refusal.insert("state", 0);
        QJsonObject noAccount = LocalTradeServer::loginReplyObject({}, kLogin);
        noAccount.remove("login");
        QJsonObject textAccount = LocalTradeServer::loginReplyObject({}, kLogin);
        textAccount.insert("login", "1001");
        QTest::newRow("another account's, after the login") << false << other << true << kStrayLoginReply;
        QTest::newRow("a refusal, after the login") << false << refusal << true << kStrayLoginReply;
        QTest::newRow("the account's own, after the login")
            << false << LocalTradeServer::loginReplyObject({}, kLogin) << true << kStrayLoginReply;
        QTest::newRow("another account's, in answer to the login")
            << true << other << false
            << "Terminal|Login reply for account 200299 refused: the terminal asked to log in to 1001";
        QTest::newRow("no account named, in answer to the login") << true << noAccount << true << QString();
        QTest::newRow("the account as text, in answer to the login") << true << textAccount << true << QString();
    }

    // The window files and shows whatever account a login reply it takes
    // stands for: a reply at any other time, or for an account the terminal
    // did not ask for, must not reach it.
    void aLoginReplyIsTakenOnlyAsTheAnswerToTheLogin()
    {
        QFETCH(bool, answersTheLogin);
        QFETCH(QJsonObject, reply);
        QFETCH(bool, loggedIn);
        QFETCH(QString, journal);
        Session s;
        if (answersTheLogin) {
            s.server.setAutoLogin(false);
            s.client.connectToServer(s.server.url(), kLogin, kPassword, kServerName);
            QTRY_COMPARE(s.server.loginRequests().size(), 1);
            s.server.sendJson(reply);
        } else {
            QVERIFY(s.logIn());
            s.server.sendJson(reply);
        }
        QVERIFY(s.framesRead());
        QCOMPARE(s.recorder.logins.size(), loggedIn ? 1 : 0);
        QCOMPARE(s.recorder.loginFails, loggedIn ? 0 : 1);
        if (loggedIn)
            QCOMPARE(s.recorder.logins.first(), answersTheLogin ? reply : LocalTradeServer::loginReplyObject({}, kLogin));
        // Logged in, the account is still kept up after a drop; refused, it is not.
        QCOMPARE(s.client.autoReconnect(), loggedIn);
        if (!journal.isEmpty())
            QTRY_VERIFY2(s.recorder.journal.contains(journal), qPrintable(s.recorder.journal.join('\n')));
        QCOMPARE(s.server.loginRequests().size(), 1);
    }

    void unreadableAndUnknownMessagesAreIgnored_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::newRow("not JSON") << "{\"res_code\":7,";
        QTest::newRow("a JSON array") << "[{\"res_code\":7}]";
        QTest::newRow("res_code as text") << "{\"res_code\":\"7\"}";
        QTest::newRow("res_code 9") << "{\"res_code\":9}";
        QTest::newRow("res_code 0") << "{\"res_code\":0}";
        QTest::newRow("res_code with a fraction") << "{\"res_code\":7.5}";
        QTest::newRow("no res_code") << "{\"status\":10009}";
        QTest::newRow("login reply as text code") << "{\"res_code\":\"1\",\"state\":1}";
    }

    void unreadableAndUnknownMessagesAreIgnored()
    {
        QFETCH(QString, frame);
        Session s;
        QVERIFY(s.logIn());
        s.server.sendText(frame);
        const QJsonObject marker{{"res_code", 7}, {"status", 1}};
        s.server.sendJson(marker);
        QTRY_COMPARE(s.recorder.messages.size(), 1);
        QCOMPARE(s.recorder.messages.first().second, marker);
        QCOMPARE(s.recorder.logins.size(), 1);
        QCOMPARE(s.recorder.loginFails, 0);
        QVERIFY(s.client.connected());
    }

    // What the client tells of a frame it cannot read goes to a terminal:
    // none of the server's bytes may act there (retitle it, clear it, forge
    // a line), yet the developer still reads what came.
    void anUnreadableFrameReachesStderrInert()
    {
        TestSupport::WarningCollector diagnostics({kInvalidJson}, true);
        Session s;
        QVERIFY(s.logIn());
        s.server.sendText(QStringLiteral("\x1b]0;owned\x07\x1b[2J\x1b[3J{\"res_code\":") + QChar(0x9b)
                          + QStringLiteral("6n\r\nforged line\x7f"));
        QVERIFY(s.framesRead());
        QCOMPARE(diagnostics.warnings(),
                 QStringList{QStringLiteral("Invalid JSON...\n\\x1b]0;owned\\x07\\x1b[2J\\x1b[3J{\"res_code\":"
                                            "\\x9b6n\\r\\nforged line\\x7f")});
    }

    // A server that sends nothing but unreadable frames gets a line a second
    // of each kind on stderr, not a line a frame; what was left out is
    // counted in a later line, so none goes untold.
    void aFloodOfUnreadableFramesIsToldALineASecond()
    {
        constexpr int kFlood = 2000;
        const QString invalid = QStringLiteral("{\"res_code\":7,");
        TestSupport::WarningCollector diagnostics({kInvalidJson, kNotAnObject}, true);
        int invalidSent = 0;
        {
            Session s;
            QVERIFY(s.logIn());
            for (int i = 0; i < kFlood; ++i) {
                s.server.sendText(invalid);
                s.server.sendText(QStringLiteral("[7]"));
            }
            invalidSent = kFlood;
            QVERIFY(s.framesRead());
            const TestSupport::DiagnosticTally flood(diagnostics.warnings());
            for (const QString &kind : {kInvalidJson, kNotAnObject}) {
                QVERIFY2(flood.written.value(kind) >= 1 && flood.written.value(kind) < kFlood / 10,
                         qPrintable(QStringLiteral("%1: %2 lines").arg(kind).arg(flood.written.value(kind))));
            }
            // Once the second is over, the next one comes with the count of
            // those left out before it.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    s.server.sendText(invalid);
                    ++invalidSent;
                    return TestSupport::DiagnosticTally(diagnostics.warnings()).counted.value(kInvalidJson) > 0;
                },
                10000));
            QVERIFY(s.framesRead());
        }
        // The client tells, as it goes, what it still held back.
        const TestSupport::DiagnosticTally all(diagnostics.warnings());
        QCOMPARE(all.written.value(kInvalidJson) + all.counted.value(kInvalidJson), invalidSent);
        QCOMPARE(all.written.value(kNotAnObject) + all.counted.value(kNotAnObject), kFlood);
    }

    void readOnlyModeFollowsOnlyASuccessfulLogin_data()
    {
        QTest::addColumn<QJsonValue>("investor");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("false") << QJsonValue(false) << false;
        QTest::newRow("the number 1") << QJsonValue(1) << false;
        QTest::newRow("the text true") << QJsonValue("true") << false;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
    }

    void readOnlyModeFollowsOnlyASuccessfulLogin()
    {
        QFETCH(QJsonValue, investor);
        QFETCH(bool, readOnly);
        readOnlyMode = !readOnly;
        Session s;
        s.server.setAutoLogin(false);
        s.client.connectToServer(s.server.url(), kLogin, kPassword, kServerName);
        QTRY_COMPARE(s.server.loginRequests().size(), 1);

        // A refused login leaves the flag alone.
        s.server.sendJson(QJsonObject{{"res_code", 1}, {"state", 0}, {"is_investor_password", investor}});
        QTRY_COMPARE(s.recorder.loginFails, 1);
        QCOMPARE(bool(readOnlyMode), !readOnly);

        // Tried again: a new connection and its own login request.
        s.client.connectToServer(s.server.url(), kLogin, kPassword, kServerName);
        QTRY_COMPARE(s.server.loginRequests().size(), 2);
        QJsonObject reply = LocalTradeServer::loginReplyObject({}, kLogin);
        reply.remove("is_investor_password");
        if (!investor.isUndefined())
            reply.insert("is_investor_password", investor);
        s.server.sendJson(reply);
        QTRY_COMPARE(s.recorder.logins.size(), 1);
        QCOMPARE(bool(readOnlyMode), readOnly);

        // Logging out does not reset it; the next successful login does.
        s.client.logout();
        QCOMPARE(bool(readOnlyMode), readOnly);
        readOnlyMode = false;
    }

    void refusedLoginStopsReconnecting()
    {
        Session s;
        QVERIFY(s.logIn());
        const QTimeZone zone = s.client.serverTimeZone();
        LocalTradeServer::LoginReply refused;
        refused.state = 0;
        refused.timezone = QStringLiteral("-05:00");
        s.server.setLoginReply(refused);
        // The password changed while the line was down.
        s.server.dropConnections();
        QTRY_COMPARE(s.recorder.loginFails, 1);
        QTRY_VERIFY(s.recorder.journal.contains(QStringLiteral("Terminal|1001 login failed to Main")));
        QCOMPARE(s.server.openConnections(), 1);
        QCOMPARE(s.client.serverTimeZone(), zone);

        QSignalSpy accepted(&s.server, &LocalTradeServer::clientConnected);
        s.server.dropConnections();
        QTRY_COMPARE(s.recorder.disconnects, 2);
        QVERIFY(!accepted.wait(3 * kReconnectDelayMs));
        QCOMPARE(s.server.loginRequests().size(), 2);
    }

    void oversizedMessageClosesTheConnection()
    {
        Session s;
        QVERIFY(s.logIn());
        const QString response = compact(QJsonObject{{"res_code", 7}, {"status", 10009}});
        QString atTheLimit = response;
        atTheLimit.append(QString(int(TradeClient::kMaxMessageBytes) - response.size(), QLatin1Char(' ')));
        s.server.sendText(atTheLimit);
        QTRY_COMPARE_WITH_TIMEOUT(s.recorder.messages.size(), 1, 20000);
        QVERIFY(s.client.connected());

        s.server.sendText(atTheLimit + QLatin1Char(' '));
        QTRY_COMPARE_WITH_TIMEOUT(s.recorder.disconnects, 1, 20000);
        QCOMPARE(s.recorder.messages.size(), 1);
        // Handled like any other drop: the account logs in again.
        QTRY_COMPARE(s.recorder.logins.size(), 2);
    }

    void unopenableServerEndsLikeADrop_data()
    {
        QTest::addColumn<QString>("url");
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        QTest::newRow("nothing listens on the port") << QStringLiteral("ws://127.0.0.1:%1").arg(closedPort);
        QTest::newRow("unsupported scheme") << QStringLiteral("http://127.0.0.1:%1").arg(closedPort);
        QTest::newRow("not a URL") << QStringLiteral("ws://[::1");
    }

    void unopenableServerEndsLikeADrop()
    {
        QFETCH(QString, url);
        Session s;
        s.client.connectToServer(url, kLogin, kPassword, kServerName);
        QTRY_COMPARE(s.recorder.disconnects, 1);
        QVERIFY(!s.recorder.errors.isEmpty());
        // Never logged in: no retry.
        QVERIFY(!QTest::qWaitFor([&] { return s.recorder.disconnects > 1; }, 3 * kReconnectDelayMs));
        QCOMPARE(s.recorder.connects, 0);
        QVERIFY(!s.recorder.connectionJournal().contains(QStringLiteral("Network|Network closed forcely")));
    }

    void logoutClosesTheConnectionNormally()
    {
        Session s;
        QVERIFY(s.logIn());
        s.client.logout();
        QVERIFY(!s.client.isRunning());
        QVERIFY(!s.client.connected());
        QTRY_COMPARE(s.server.closeCodes(), QList<QWebSocketProtocol::CloseCode>{QWebSocketProtocol::CloseCodeNormal});
        QTRY_COMPARE(s.recorder.disconnects, 1);

        s.client.sendRequest(QJsonObject{{"req_code", 4}, {"type", 5}});
        QTRY_VERIFY(s.recorder.journal.contains(kRequestDropped));
        QCOMPARE(s.server.frames().size(), 1);
    }

    void requestBeforeAnyLoginIsDropped()
    {
        Session s;
        s.client.sendRequest(QJsonObject{{"req_code", 4}, {"type", 5}});
        s.client.requestTradeHistory(-1);
        QTRY_COMPARE(s.recorder.journal.count(kRequestDropped), 2);
        QVERIFY(!s.client.isRunning());
    }
};

QTEST_GUILESS_MAIN(tst_TradeClient)
#include "tst_tradeclient.moc"
