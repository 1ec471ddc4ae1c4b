#include "localtradeserver.h"
#include "messagemailbox.h"
#include "pricedatabuffer.h"
#include "requestledger.h"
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

Q_DECLARE_METATYPE(TradeClient::Timings)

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

    // The client thread logs into the recorder, which goes first: the thread
    // ends before anything of the session does.
    ~Session() { client.stop(); }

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
        // An earlier fence may still wait for the flush, which this thread
        // runs on its timer: flushed now, it cannot pass for this one.
        if (!QMetaObject::invokeMethod(&buffer, "onTimerTriggered", Qt::DirectConnection))
            return false;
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

// A trade server in a thread of its own, answering the login and then
// sending one tick: it serves a client while the test's thread, the window's,
// is kept busy.
struct ServerInItsThread
{
    explicit ServerInItsThread(const QString &tickSymbol)
    {
        thread.start();
        QMetaObject::invokeMethod(
            &guard,
            [this, tickSymbol] {
                server = new LocalTradeServer;
                server->setAutoLogin(false);
                server->listen();
                url = server->url();
                QObject::connect(server, &LocalTradeServer::frameReceived, server, [this, tickSymbol](const QString &text) {
                    const QJsonObject request = QJsonDocument::fromJson(text.toUtf8()).object();
                    if (request.value("req_code") != QJsonValue(1))
                        return;
                    server->sendJson(LocalTradeServer::loginReplyObject({}, qint64(request.value("id").toDouble())));
                    server->sendJson(tick(tickSymbol, 1.0, 1.1));
                });
            },
            Qt::BlockingQueuedConnection);
    }

    ~ServerInItsThread()
    {
        QMetaObject::invokeMethod(&guard, [this] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    QThread thread;
    // Lives in the thread, so that what is invoked on it runs there.
    struct Guard : QObject
    {
        explicit Guard(QThread *in) { moveToThread(in); }
    } guard{ &thread };
    LocalTradeServer *server = nullptr;
    QString url;
};

// A list of about `bytes` that the window applies whole.
QJsonObject largeList(int resCode, int bytes)
{
    const QString padding(1000, QLatin1Char('x'));
    QJsonArray array;
    for (int i = 0; i < bytes / 1050; ++i)
        array.append(QJsonObject{{"ticket", i + 1}, {"symbol", "EURUSD"}, {"comment", padding}});
    return QJsonObject{{"res_code", resCode}, {"is_last", 1}, {"array", array}};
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
            QCOMPARE(s.client.sendRequest(order), 0u);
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
    // would send it: the sender hears it at once, and the journal says so
    // while the line is still down. A trade request's sender names the order
    // in the journal itself.
    void aRequestMadeWhileTheLineIsDownIsRefusedAtOnce()
    {
        TradeClient::Timings timings = shortTimings();
        timings.sendDrainMs = 10 * 60 * 1000; // no drain within the test
        Session s(timings);
        QVERIFY(s.logIn());
        s.server.stopListening();
        s.server.dropConnections();
        QTRY_COMPARE(s.recorder.disconnects, 1);
        QCOMPARE(s.client.sendRequest(QJsonObject{ { "req_code", 4 }, { "type", 0 }, { "order_type", 0 },
                                                   { "volume", 1000 }, { "symbol", "STALEORDER" } }),
                 0u);
        QCOMPARE(s.client.sendRequest(chartRequest(QStringLiteral("STALECHART"), 60)), 0u);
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
        QTest::newRow("trade history, each asked for") << 5 << "tradeHistoryReceived";
    }

    // Each of these replaces the whole list (or the three history tables) the
    // window shows: however many arrive while the window is busy, it gets the
    // newest alone, and still after what the server sent before that one.
    void aFloodOfListsReachesTheWindowAsTheNewest()
    {
        QFETCH(int, resCode);
        QFETCH(QString, signal);
        // As many histories as the window may have asked for at once.
        const int kFlood = resCode == 5 ? RequestLedger::kMaxOpenTradeHistoryRequests : 300;
        Session s(patientTimings());
        QVERIFY(s.logIn());
        if (resCode == 5) {
            for (int n = 1; n <= kFlood; ++n)
                s.client.requestTradeHistory(-1);
            QVERIFY(s.framesArrived(1 + kFlood));
        }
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
        QTest::addColumn<bool>("listsFirst");
        QTest::newRow("trade responses") << 7 << 500 << 0 << MessageMailbox::kMaxWaitingTradeResponses
                                         << "tradeResponseReceived" << false;
        QTest::newRow("chart histories, each asked for") << 3 << 300 << 0 << MessageMailbox::kMaxWaitingChartHistories
                                                         << "chartHistoryReceived" << false;
        // Fewer of them fit in the size all three kinds share.
        QTest::newRow("trade responses of a megabyte") << 7 << 48 << 1024 * 1024
                                                       << MessageMailbox::kMaxWaitingTradeResponses
                                                       << "tradeResponseReceived" << false;
        QTest::newRow("chart histories of a megabyte") << 3 << 48 << 1024 * 1024
                                                       << MessageMailbox::kMaxWaitingChartHistories
                                                       << "chartHistoryReceived" << false;
        // Lists waited and were taken before: the size still holds.
        QTest::newRow("trade responses of a megabyte, after large lists")
            << 7 << 48 << 1024 * 1024 << MessageMailbox::kMaxWaitingTradeResponses << "tradeResponseReceived" << true;
        QTest::newRow("chart histories of a megabyte, after large lists")
            << 3 << 48 << 1024 * 1024 << MessageMailbox::kMaxWaitingChartHistories << "chartHistoryReceived" << true;
    }

    // Each of these answers something on its own, so they wait in line, but
    // only so many of a kind and so much of all: of replies alike, the
    // oldest make room.
    void repliesWaitForTheWindowInOrderWithinTheirBound()
    {
        QFETCH(int, resCode);
        QFETCH(int, sent);
        QFETCH(int, padding);
        QFETCH(int, limit);
        QFETCH(QString, signal);
        QFETCH(bool, listsFirst);
        Session s(patientTimings());
        QVERIFY(s.logIn());
        if (listsFirst) {
            // Megabytes of lists that wait for a busy window, then are taken.
            for (int code : {8, 4, 6})
                s.server.sendJson(largeList(code, 4 * 1024 * 1024));
            QVERIFY(s.busyUntilRead());
            QVERIFY(s.framesRead());
            QCOMPARE(s.received(QStringLiteral("symbolListReceived")).size(), 1);
            QCOMPARE(s.received(QStringLiteral("openPositionsReceived")).size(), 1);
            QCOMPARE(s.received(QStringLiteral("pendingOrdersReceived")).size(), 1);
            s.recorder.messages.clear();
        }
        QList<QJsonObject> messages;
        for (int n = 1; n <= sent; ++n) {
            // Of one size: of replies alike, the oldest give way.
            const QString symbol = QStringLiteral("SYM%1").arg(n, 4, 10, QLatin1Char('0'));
            QJsonObject message = resCode == 3 ? chartReply(symbol, 60)
                                               : QJsonObject{{"res_code", resCode}, {"n", symbol}};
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
        if (kept < sent)
            QTRY_VERIFY2(!s.recorder.journal.filter(QRegularExpression("^Terminal\\|.* dropped: ")).isEmpty(),
                         qPrintable(s.recorder.journal.join('\n')));
        // The journal writes a line a second of a kind; by the end of the
        // connection it has told of every reply dropped, the rest counted.
        s.server.dropConnections();
        QTRY_COMPARE(s.recorder.disconnects, 1);
        qint64 told = 0;
        const QRegularExpression leftOut(QStringLiteral("^Terminal\\|(\\d+) more \"(.* dropped: [^\"]*)\" left out$"));
        for (const QString &line : qAsConst(s.recorder.journal)) {
            const QRegularExpressionMatch counted = leftOut.match(line);
            if (counted.hasMatch())
                told += counted.captured(1).toLongLong();
            else if (line.contains(QLatin1String(" dropped: too many replies wait for the window")))
                ++told;
        }
        QCOMPARE(told, qint64(sent - kept));
    }

    // Verdicts that answer the window's requests wait for a busy window
    // within the backlog's size; one dropped to keep it is told to its
    // sender, which would otherwise wait for good.
    void aVerdictDroppedFromTheWindowsBacklogIsToldToItsSender()
    {
        constexpr int kOrders = 48;
        Session s(patientTimings());
        QVERIFY(s.logIn());
        QSignalSpy answered(&s.client, &TradeClient::tradeRequestAnswered);
        QSignalSpy unanswered(&s.client, &TradeClient::tradeRequestUnanswered);
        QList<quint64> ids;
        for (int n = 0; n < kOrders; ++n) {
            ids.append(s.client.sendRequest(QJsonObject{ { "req_code", 4 }, { "type", 0 }, { "order_type", 0 },
                                                         { "symbol", "EURUSD" }, { "volume", 100 } }));
        }
        QVERIFY(s.framesArrived(1 + kOrders));
        // A megabyte each: fewer fit than wait.
        const QJsonObject verdict{ { "res_code", 7 }, { "status", 10019 }, { "type", 0 }, { "order_type", 0 },
                                   { "msg", QString(1024 * 1024, QLatin1Char('x')) } };
        for (int n = 0; n < kOrders; ++n)
            s.server.sendJson(verdict);
        QVERIFY(s.busyUntilRead());
        QVERIFY(s.framesRead());
        QVERIFY(!unanswered.isEmpty());
        QCOMPARE(answered.size() + unanswered.size(), kOrders);
        // The oldest gave way; each sender heard once.
        for (int i = 0; i < unanswered.size(); ++i) {
            QCOMPARE(unanswered.at(i).at(0).value<quint64>(), ids.at(i));
            QCOMPARE(unanswered.at(i).at(1).value<TradeClient::LostVerdict>(), TradeClient::LostVerdict::TooMany);
        }
        for (int i = 0; i < answered.size(); ++i)
            QCOMPARE(answered.at(i).at(0).value<quint64>(), ids.at(unanswered.size() + i));
    }

    void aTradeHistoryIsTakenOnlyAsTheAnswerToARequest_data()
    {
        QTest::addColumn<int>("unanswered");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("beforeTheReplies");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QList<int>>("taken");
        QTest::addColumn<bool>("askedAgain");
        // The answer to what was asked again is still to come after the replies.
        QTest::addColumn<bool>("againAwaited");
        const int open = RequestLedger::kMaxOpenTradeHistoryRequests;
        QList<int> all;
        for (int n = 1; n <= open; ++n)
            all.append(n);
        QTest::newRow("nothing asked") << 0 << 0 << QString() << 3 << QList<int>() << false << false;
        // One answer too many: the newest request is asked once more, since
        // an older one's answer may have been taken for it. The third reply
        // is then taken for that repeat; nothing more is asked.
        QTest::newRow("asked once, answered three times")
            << 0 << 1 << QString() << 3 << QList<int>{ 1, 3 } << true << false;
        QTest::newRow("asked twice, answered three times")
            << 0 << 2 << QString() << 3 << QList<int>{ 1, 2 } << true << true;
        QTest::newRow("asked as often as may wait, all answered")
            << 0 << open << QString() << open << all << false << false;
        // The first request is forgotten: the last answer finds none open.
        QTest::newRow("asked once more than may wait, all answered")
            << 0 << open + 1 << QString() << open + 1 << all << true << true;
        // Requests the server never answers hold back no later answer.
        for (int skipped : { open - 1, open, open + 1, 200 }) {
            QTest::addRow("%d left unanswered, then one asked and answered", skipped)
                << skipped << 1 << QString() << 1 << QList<int>{ 1 } << false << false;
        }
        QTest::newRow("asked before a logout and a new login")
            << 0 << 1 << "relogin" << 3 << QList<int>() << false << false;
        QTest::newRow("asked before the line dropped") << 0 << 1 << "drop" << 3 << QList<int>() << false << false;
    }

    // Each rebuilds the history tables: a server sending histories nobody
    // asked for would keep the window rebuilding them, and the newest answer
    // must be the one the tables end with.
    void aTradeHistoryIsTakenOnlyAsTheAnswerToARequest()
    {
        QFETCH(int, unanswered);
        QFETCH(int, asked);
        QFETCH(QString, beforeTheReplies);
        QFETCH(int, sent);
        QFETCH(QList<int>, taken);
        QFETCH(bool, askedAgain);
        QFETCH(bool, againAwaited);
        Session s;
        QVERIFY(s.logIn());
        for (int i = 0; i < unanswered + asked; ++i)
            s.client.requestTradeHistory(-1);
        QVERIFY(s.framesArrived(1 + unanswered + asked));
        const QString request = s.server.frames().last();
        if (beforeTheReplies == QLatin1String("relogin")) {
            s.client.logout();
            QVERIFY(s.logIn());
        } else if (beforeTheReplies == QLatin1String("drop")) {
            // The terminal logs in again by itself on a new connection.
            s.server.dropConnections();
            QTRY_COMPARE(s.recorder.logins.size(), 2);
        }
        const int framesBefore = s.server.frames().size();
        for (int n = 1; n <= sent; ++n)
            s.server.sendJson(QJsonObject{ { "res_code", 5 }, { "n", n } });
        QVERIFY(s.framesRead());
        // The window may skip one that a newer answer replaced while it waited.
        QList<int> received;
        for (const QJsonObject &reply : s.received(QStringLiteral("tradeHistoryReceived")))
            received.append(reply.value("n").toInt());
        QCOMPARE(received.isEmpty(), taken.isEmpty());
        if (!taken.isEmpty())
            QCOMPARE(received.last(), taken.last());
        int at = 0;
        for (int n : qAsConst(received)) {
            while (at < taken.size() && taken.at(at) != n)
                ++at;
            QVERIFY2(at < taken.size(), qPrintable(QString::number(n)));
        }

        QCOMPARE(s.server.frames().mid(framesBefore), askedAgain ? QStringList{ request } : QStringList());
        if (askedAgain)
            QTRY_VERIFY(s.recorder.journal.contains(QStringLiteral(
                "Terminal|Trade history that no request of this connection was waiting for, ignored: "
                "the newest request is asked again")));
        if (!askedAgain)
            return;
        // What was asked again is taken when it comes, and nothing more.
        const int before = s.received(QStringLiteral("tradeHistoryReceived")).size();
        s.server.sendJson(QJsonObject{ { "res_code", 5 }, { "n", "fresh" } });
        s.server.sendJson(QJsonObject{ { "res_code", 5 }, { "n", "unasked" } });
        QVERIFY(s.framesRead());
        const QList<QJsonObject> after = s.received(QStringLiteral("tradeHistoryReceived")).mid(before);
        QCOMPARE(after.size(), againAwaited ? 1 : 0);
        if (!after.isEmpty())
            QCOMPARE(after.first().value("n").toString(), QStringLiteral("fresh"));
        QCOMPARE(s.server.frames().size(), framesBefore + 1);
    }

    // A list waiting for a busy window is replaced only by a newer message
    // the window applies as the list; an account update without one, or a
    // message without its "array", takes its own place in line.
    void aMessageTheWindowDoesNotApplyAsAListKeepsTheListWaiting_data()
    {
        QTest::addColumn<int>("resCode");
        QTest::addColumn<QJsonObject>("ignored");
        QTest::addColumn<QString>("signal");
        QTest::newRow("positions, then an account update")
            << 4 << QJsonObject{ { "res_code", 4 }, { "balance", 1234.5 }, { "is_last", 0 } } << "openPositionsReceived";
        QTest::newRow("positions, then an update without is_last")
            << 4 << QJsonObject{ { "res_code", 4 }, { "balance", 1234.5 } } << "openPositionsReceived";
        QTest::newRow("positions, then a last one without its array")
            << 4 << QJsonObject{ { "res_code", 4 }, { "balance", 1234.5 }, { "is_last", 1 } } << "openPositionsReceived";
        QTest::newRow("positions, then one whose array is no array")
            << 4 << QJsonObject{ { "res_code", 4 }, { "is_last", 1 }, { "array", "[]" } } << "openPositionsReceived";
        QTest::newRow("orders, then one without its array")
            << 6 << QJsonObject{ { "res_code", 6 } } << "pendingOrdersReceived";
        QTest::newRow("symbols, then one without its array")
            << 8 << QJsonObject{ { "res_code", 8 }, { "array", QJsonObject() } } << "symbolListReceived";
    }

    void aMessageTheWindowDoesNotApplyAsAListKeepsTheListWaiting()
    {
        QFETCH(int, resCode);
        QFETCH(QJsonObject, ignored);
        QFETCH(QString, signal);
        Session s(patientTimings());
        QVERIFY(s.logIn());
        s.server.sendJson(listMessage(resCode, 1));
        s.server.sendJson(ignored);
        QVERIFY(s.busyUntilRead());
        QVERIFY(s.framesRead());
        QCOMPARE(s.received(signal), (QList<QJsonObject>{ listMessage(resCode, 1), ignored }));

        // A flood of both stays bounded: the newest list, then the newest of
        // the others, in the order they were sent, so that the account
        // values the window ends with are the newest.
        s.recorder.messages.clear();
        QList<QJsonObject> updates;
        for (int n = 1; n <= 200; ++n) {
            if (n == 100)
                s.server.sendJson(listMessage(resCode, 2));
            QJsonObject update = ignored;
            update.insert("n", n);
            updates.append(update);
            s.server.sendJson(update);
        }
        QVERIFY(s.busyUntilRead());
        QVERIFY(s.framesRead());
        QCOMPARE(s.received(signal), (QList<QJsonObject>{ listMessage(resCode, 2), updates.last() }));
    }

    // Replies wait within one size for all; what gives way is never an answer
    // to data nobody asked for, nor a small reply to a large one.
    void answersWaitingForTheWindowAreNotPushedOutByLargerOrUnaskedData()
    {
        Session s(patientTimings());
        QVERIFY(s.logIn());
        // Four charts ask and are answered; then 14 MiB trade responses
        // nobody asked for arrive while the window is busy.
        QList<QJsonObject> answers;
        for (const char *symbol : { "EURUSD", "GBPUSD", "USDJPY", "AUDUSD" }) {
            s.client.sendRequest(chartRequest(QLatin1String(symbol), 60));
            answers.append(chartReply(QLatin1String(symbol), 60));
        }
        QVERIFY(s.framesArrived(5));
        for (const QJsonObject &answer : qAsConst(answers))
            s.server.sendJson(answer);
        const QString padding(14 * 1024 * 1024, QLatin1Char('x'));
        for (int n = 1; n <= 3; ++n)
            s.server.sendJson(QJsonObject{ { "res_code", 7 }, { "status", 10009 }, { "n", n }, { "padding", padding } });
        QVERIFY(s.busyUntilRead());
        QVERIFY(s.framesRead());
        QCOMPARE(s.received(QStringLiteral("chartHistoryReceived")), answers);
        // Two of the three fit beside the answers; the journal tells the third.
        QCOMPARE(s.received(QStringLiteral("tradeResponseReceived")).size(), 2 + 1);
        QTRY_COMPARE(s.recorder.journal.filter(QStringLiteral("Terminal|Trade response that no request asked for dropped")).size(), 1);

        // The response to the trader's own request waits; chart answers of
        // nearly 16 MiB follow it. The response is not dropped for them.
        s.recorder.messages.clear();
        s.client.sendRequest(QJsonObject{ { "req_code", 4 }, { "type", 0 }, { "symbol", "EURUSD" } });
        const QJsonObject response{ { "res_code", 7 }, { "status", 10009 }, { "ticket", 42 } };
        QList<QJsonObject> large;
        for (const char *symbol : { "XAUUSD", "XAGUSD" }) {
            s.client.sendRequest(chartRequest(QLatin1String(symbol), 60));
            // One byte below the largest frame the client reads.
            QJsonObject answer = chartReply(QLatin1String(symbol), 60);
            answer.insert("padding", QString());
            const int overhead = compact(answer).toUtf8().size();
            answer.insert("padding", QString(int(TradeClient::kMaxMessageBytes) - overhead - 1, QLatin1Char('x')));
            large.append(answer);
        }
        QVERIFY(s.framesArrived(8));
        s.server.sendJson(response);
        for (const QJsonObject &answer : qAsConst(large))
            s.server.sendJson(answer);
        QVERIFY(s.busyUntilRead());
        QVERIFY(s.framesRead());
        QList<QJsonObject> responses = s.received(QStringLiteral("tradeResponseReceived"));
        responses.removeLast(); // the marker
        QCOMPARE(responses, QList<QJsonObject>{ response });
        // Both large answers do not fit beside it: one is dropped and told.
        QCOMPARE(s.received(QStringLiteral("chartHistoryReceived")).size(), 1);
        // One line, the chart named after the reason.
        QTRY_COMPARE(s.recorder.journal.filter(QStringLiteral("Terminal|Chart history dropped")),
                     QStringList{ "Terminal|Chart history dropped: too many replies wait for the window; "
                                  "the chart asks again: XAUUSD, period 60" });
    }

    // Chart answers smaller than it fill what may wait for a busy window: the
    // trade history still waits, since the window shows the newest whole.
    void aTradeHistoryIsNotDroppedBehindChartAnswers()
    {
        Session s(patientTimings());
        QVERIFY(s.logIn());
        const int charts = int(MessageMailbox::kMaxWaitingBytes / (1024 * 1024)) + 2;
        QList<QJsonObject> answers;
        for (int n = 1; n <= charts; ++n) {
            const QString symbol = QStringLiteral("SYM%1").arg(n, 4, 10, QLatin1Char('0'));
            s.client.sendRequest(chartRequest(symbol, 60));
            QJsonObject answer = chartReply(symbol, 60);
            answer.insert("padding", QString(1024 * 1024, QLatin1Char('x')));
            answers.append(answer);
        }
        s.client.requestTradeHistory(-1);
        QVERIFY(s.framesArrived(1 + charts + 1));
        for (const QJsonObject &answer : qAsConst(answers))
            s.server.sendJson(answer);
        const QJsonObject history{ { "res_code", 5 }, { "padding", QString(2 * 1024 * 1024, QLatin1Char('x')) } };
        s.server.sendJson(history);
        QVERIFY(s.busyUntilRead());
        QVERIFY(s.framesRead());
        QCOMPARE(s.received(QStringLiteral("tradeHistoryReceived")), QList<QJsonObject>{ history });
        QVERIFY(s.recorder.journal.filter(QStringLiteral("Trade history")).isEmpty());
    }

    // A server answers a lost connection's history request on the next
    // connection, after the window asked there: the tables end with the
    // answer to a request of the new connection.
    void aLostConnectionsHistoryAnswerDoesNotStayOnScreen()
    {
        Session s;
        QVERIFY(s.logIn());
        s.client.requestTradeHistory(-1);
        QVERIFY(s.framesArrived(2));
        s.server.dropConnections();
        QTRY_COMPARE(s.recorder.logins.size(), 2);
        // The window asks at every login.
        s.client.requestTradeHistory(-1);
        QVERIFY(s.framesArrived(4));
        const QString asked = s.server.frames().last();
        s.server.sendJson(QJsonObject{ { "res_code", 5 }, { "n", "the lost connection's" } });
        s.server.sendJson(QJsonObject{ { "res_code", 5 }, { "n", "the new connection's" } });
        // The second finds no request open: the newest is asked again.
        QVERIFY(s.framesArrived(5));
        QCOMPARE(s.server.frames().last(), asked);
        const QJsonObject again{ { "res_code", 5 }, { "n", "asked again" } };
        s.server.sendJson(again);
        QVERIFY(s.framesRead());
        QCOMPARE(s.received(QStringLiteral("tradeHistoryReceived")).last(), again);
    }

    // Each verdict names the request it answers to the window, in the order
    // the requests left; one when none waits is sounded but named for none.
    void aVerdictNamesTheRequestItAnswers()
    {
        Session s;
        QVERIFY(s.logIn());
        QSignalSpy answered(&s.client, &TradeClient::tradeRequestAnswered);
        QList<quint64> ids;
        for (int n = 0; n < 3; ++n) {
            ids.append(s.client.sendRequest(QJsonObject{ { "req_code", 4 }, { "type", 0 }, { "order_type", 0 },
                                                         { "symbol", "EURUSD" }, { "volume", 100 } }));
        }
        QVERIFY(std::all_of(ids.cbegin(), ids.cend(), [](quint64 id) { return id > 0; }));
        QCOMPARE(QSet<quint64>(ids.cbegin(), ids.cend()).size(), ids.size());
        // A refresh of the open trades waits for no verdict.
        s.client.sendRequest(QJsonObject{ { "req_code", 4 }, { "type", 5 } });
        QVERIFY(s.framesArrived(1 + 3 + 1));

        const QJsonObject refused{ { "res_code", 7 }, { "status", 10019 }, { "type", 0 }, { "order_type", 0 },
                                   { "msg", "Not enough money" } };
        const QJsonObject filled{ { "res_code", 7 }, { "status", 10009 }, { "type", 0 }, { "order_type", 0 },
                                  { "ticket", 77 } };
        for (const QJsonObject &verdict : { refused, filled, filled, filled })
            s.server.sendJson(verdict);
        QVERIFY(s.framesRead());
        QCOMPARE(answered.size(), 3);
        const QList<QJsonObject> verdicts{ refused, filled, filled };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(answered.at(i).at(0).value<quint64>(), ids.at(i));
            QCOMPARE(answered.at(i).at(1).toJsonObject(), verdicts.at(i));
        }
        // All four were sounded, in the order they came.
        QCOMPARE(s.received(QStringLiteral("tradeResponseReceived")).mid(0, 4),
                 (QList<QJsonObject>{ refused, filled, filled, filled }));
    }

    // However a verdict is lost, its sender hears of it once, by the id it
    // got, with why: it must not wait for good, nor tell a trader who may
    // hold a position that nothing happened.
    void eachSenderIsToldOfAVerdictThatCannotCome_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("drainMs");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QList<int>>("told"); // why each request was told, in the order sent; none: not told
        const int bound = RequestLedger::kMaxOpenTradeRequests;
        const int ended = int(TradeClient::LostVerdict::ConnectionEnded);
        const int notSent = int(TradeClient::LostVerdict::NotSent);
        const int notSentTooMany = int(TradeClient::LostVerdict::NotSentTooMany);
        const int tooMany = int(TradeClient::LostVerdict::TooMany);
        const int outOfStep = int(TradeClient::LostVerdict::OutOfStep);
        QTest::newRow("waiting when the line drops") << "drop" << 5 << 2 << QList<int>{ ended, ended };
        QTest::newRow("queued when the line drops: never sent") << "drop" << 10 * 60 * 1000 << 2
                                                                 << QList<int>{ notSent, notSent };
        QTest::newRow("as many waiting as the bound") << "none" << 5 << bound << QList<int>{};
        // Its verdict could not be told from the oldest's: it stays home, for
        // that reason and no lost line, and the connection starts afresh.
        QTest::newRow("one past the bound: every one waiting given up, the last never sent")
            << "none" << 5 << bound + 1 << QVector<int>(bound, tooMany).toList() + QList<int>{ notSentTooMany };
        QTest::newRow("a verdict out of step: every waiting one")
            << "out of step" << 5 << 3 << QList<int>{ outOfStep, outOfStep, outOfStep };
    }
    void eachSenderIsToldOfAVerdictThatCannotCome()
    {
        QFETCH(QString, how);
        QFETCH(int, drainMs);
        QFETCH(int, requests);
        QFETCH(QList<int>, told);
        TradeClient::Timings timings = shortTimings();
        timings.sendDrainMs = drainMs;
        // What the window hears, in order: the disconnect comes last. It
        // outlives the session, whose client records into it.
        QStringList heard;
        Session s(timings);
        QVERIFY(s.logIn());
        QSignalSpy unanswered(&s.client, &TradeClient::tradeRequestUnanswered);
        QObject::connect(&s.client, &TradeClient::tradeRequestUnanswered, &s.client,
                         [&heard] { heard.append(QStringLiteral("unanswered")); });
        QObject::connect(&s.client, &TradeClient::websocketDisconnected, &s.client,
                         [&heard] { heard.append(QStringLiteral("disconnected")); });
        QList<quint64> ids;
        for (int n = 0; n < requests; ++n) {
            ids.append(s.client.sendRequest(QJsonObject{ { "req_code", 4 }, { "type", 0 }, { "order_type", 1 },
                                                         { "symbol", "EURUSD" }, { "volume", 100 + n } }));
        }
        if (drainMs < 1000)
            QVERIFY(s.framesArrived(1 + qMin(requests, RequestLedger::kMaxOpenTradeRequests)));
        if (how == QLatin1String("drop")) {
            s.server.dropConnections();
        } else if (how == QLatin1String("out of step")) {
            // A buy's verdict while sells wait.
            s.server.sendJson(QJsonObject{ { "res_code", 7 }, { "status", 10009 }, { "type", 0 }, { "order_type", 0 } });
        }
        const bool ends = !told.isEmpty();
        if (ends)
            QTRY_COMPARE(s.recorder.logins.size(), 2);
        QVERIFY(s.framesRead());
        QCOMPARE(unanswered.size(), told.size());
        for (int i = 0; i < told.size(); ++i) {
            QCOMPARE(unanswered.at(i).at(0).value<quint64>(), ids.at(i));
            QCOMPARE(int(unanswered.at(i).at(1).value<TradeClient::LostVerdict>()), told.at(i));
        }
        // Whatever the reason, every sender hears before the window hears
        // the connection ended.
        if (ends) {
            QCOMPARE(heard.mid(0, told.size() + 1),
                     QVector<QString>(told.size(), QStringLiteral("unanswered")).toList() + QStringList{ "disconnected" });
        } else {
            QCOMPARE(s.recorder.disconnects, 0);
        }
        // Nobody's verdict is taken afterwards for a request already told.
        QSignalSpy answered(&s.client, &TradeClient::tradeRequestAnswered);
        s.server.sendJson(QJsonObject{ { "res_code", 7 }, { "status", 10009 }, { "type", 0 }, { "order_type", 1 } });
        QVERIFY(s.framesRead());
        for (const QList<QVariant> &answer : answered) {
            for (int i = 0; i < told.size(); ++i)
                QVERIFY(answer.at(0).value<quint64>() != ids.at(i));
        }
        QCOMPARE(unanswered.size(), told.size());
    }

    // The server answers every request in the order asked, on the connection
    // it came on. Once a verdict cannot be matched (it contradicts the oldest
    // request, or one more request would find the bound of waiting ones), the
    // verdicts the old connection still owes must never land on a later
    // order: the connection ends at once with its reason, a new one logs in
    // at once, and what the trader sends there gets its own verdict.
    void aVerdictOwedOnAnEndedConnectionNeverLandsOnALaterOrder_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<QString>("closeReason");
        QTest::addColumn<QString>("journalLine");
        QTest::newRow("a one-click sell refused as order_type 0 while the dialog's buy waits")
            << "out of step" << true << "trade responses out of step with the requests"
            << "Trade Response|Trade response that contradicts the oldest request waiting for one";
        QTest::newRow("control: the refusal repeats the sell's kind") << "in step" << false << QString() << QString();
        QTest::newRow("70 orders, the bound's worth never answered")
            << "bound" << true << "too many trade requests without a verdict"
            << "Trade Response|64 trade requests are waiting for the trade server's verdict: the next one and any "
               "after it are not sent";
    }
    void aVerdictOwedOnAnEndedConnectionNeverLandsOnALaterOrder()
    {
        QFETCH(QString, how);
        QFETCH(bool, ends);
        QFETCH(QString, closeReason);
        QFETCH(QString, journalLine);
        TradeClient::Timings timings = shortTimings();
        // "At once": no retry after the usual delay could log in again in time.
        timings.reconnectDelayMs = 10 * 60 * 1000;
        Session s(timings);
        QVERIFY(s.logIn());
        QSignalSpy answered(&s.client, &TradeClient::tradeRequestAnswered);
        QSignalSpy unanswered(&s.client, &TradeClient::tradeRequestUnanswered);
        const QJsonObject sell{ { "req_code", 4 }, { "type", 0 }, { "order_type", 1 }, { "symbol", "EURUSD" },
                                { "volume", 100 } };
        const QJsonObject buy{ { "req_code", 4 }, { "type", 0 }, { "order_type", 0 }, { "symbol", "EURUSD" },
                               { "volume", 100 } };
        const QJsonObject refusedBuy{ { "res_code", 7 }, { "status", 10019 }, { "type", 0 }, { "order_type", 0 },
                                      { "msg", "Not enough money" } };
        const QJsonObject filledBuy{ { "res_code", 7 }, { "status", 10009 }, { "type", 0 }, { "order_type", 0 },
                                     { "ticket", 5002 } };
        QList<quint64> first;
        if (how == QLatin1String("bound")) {
            // Those made once the 65th has ended the connection are refused
            // at once; each of the others is told.
            for (int n = 0; n < 70; ++n) {
                if (const quint64 id = s.client.sendRequest(buy))
                    first.append(id);
            }
            QVERIFY(first.size() > RequestLedger::kMaxOpenTradeRequests);
        } else {
            first = { s.client.sendRequest(sell), s.client.sendRequest(buy) };
            QVERIFY(s.framesArrived(3));
            QJsonObject refusedSell{ { "res_code", 7 }, { "status", 10013 }, { "type", 0 }, { "msg", "Invalid request" } };
            refusedSell.insert("order_type", how == QLatin1String("in step") ? 1 : 0);
            QVERIFY(s.server.sendJsonOn(1, refusedSell));
        }
        if (ends) {
            QTRY_COMPARE(s.recorder.logins.size(), 2);
            QTRY_VERIFY(s.server.closeReasons().contains(closeReason));
            QCOMPARE(s.recorder.journal.filter(journalLine).size(), 1);
            QCOMPARE(unanswered.size(), first.size());
            if (how == QLatin1String("bound")) {
                // Past the bound they never left, and say so; the others may
                // have been executed.
                const int bound = RequestLedger::kMaxOpenTradeRequests;
                for (int i = 0; i < first.size(); ++i) {
                    QCOMPARE(unanswered.at(i).at(0).value<quint64>(), first.at(i));
                    QCOMPARE(unanswered.at(i).at(1).value<TradeClient::LostVerdict>(),
                             i < bound ? TradeClient::LostVerdict::TooMany : TradeClient::LostVerdict::NotSentTooMany);
                }
            }
        } else {
            QTRY_COMPARE(answered.size(), 1);
            QCOMPARE(answered.at(0).at(0).value<quint64>(), first.at(0));
        }
        // The trader tries again. The old connection's owed verdicts come
        // first (where it still stands), then the new order's own.
        const int connection = ends ? 2 : 1;
        const int framesBefore = s.server.frames().size();
        const quint64 again = s.client.sendRequest(buy);
        QVERIFY(again > 0);
        QVERIFY(s.framesArrived(framesBefore + 1));
        for (int n = 0; n < first.size() - 1; ++n)
            s.server.sendJsonOn(1, refusedBuy);
        QVERIFY(s.server.sendJsonOn(connection, filledBuy));
        QTRY_VERIFY(!answered.isEmpty() && answered.constLast().at(0).value<quint64>() == again);
        QCOMPARE(answered.constLast().at(1).toJsonObject(), filledBuy);
        QVERIFY(s.framesRead());
        for (const QList<QVariant> &answer : answered) {
            if (answer.at(0).value<quint64>() != first.value(0) && answer.at(0).value<quint64>() != first.value(1))
                QCOMPARE(answer.at(1).toJsonObject(), filledBuy);
        }
        QCOMPARE(s.recorder.logins.size(), ends ? 2 : 1);
    }

    // After a connection the client ended because it could not match its
    // verdicts, the next login is at once; each such end in a row makes the
    // next one wait longer, never sooner than any reconnect, up to a limit.
    void theLoginAfterUnmatchableEndsBacksOff_data()
    {
        QTest::addColumn<TradeClient::Timings>("timings");
        QTest::addColumn<QList<int>>("delays"); // after 0, 1, 2, ... such ends before
        QTest::newRow("the real schedule: at once, then 3 s doubling up to 60 s")
            << TradeClient::Timings() << QList<int>{ 0, 3000, 6000, 12000, 24000, 48000, 60000, 60000 };
        TradeClient::Timings shortened;
        shortened.reconnectDelayMs = 100;
        shortened.longestUnmatchableRetryMs = 800;
        QTest::newRow("shortened") << shortened << QList<int>{ 0, 100, 200, 400, 800, 800 };
        TradeClient::Timings slowReconnect;
        slowReconnect.reconnectDelayMs = 10 * 60 * 1000;
        QTest::newRow("a reconnect delay above the limit: never sooner than it")
            << slowReconnect << QList<int>{ 0, 10 * 60 * 1000, 10 * 60 * 1000 };
    }
    void theLoginAfterUnmatchableEndsBacksOff()
    {
        QFETCH(TradeClient::Timings, timings);
        QFETCH(QList<int>, delays);
        for (int ends = 0; ends < delays.size(); ++ends)
            QCOMPARE(TradeClient::unmatchableRetryDelayMs(ends, timings), delays.at(ends));
        // However long the run, the delay stays at its limit.
        QCOMPARE(TradeClient::unmatchableRetryDelayMs(std::numeric_limits<int>::max(), timings), delays.last());
    }

    // A server answers every order with a verdict naming another symbol,
    // while the trader buys every half second (here twenty times as fast).
    // Each such verdict ends its connection, since nothing on it can be
    // matched any more; the logins after it back off, so that connections
    // stay few. No order leaves twice, one made while no connection is up is
    // refused at once and never sent, each sender is told, and once the
    // server answers in step again the next order gets its own verdict.
    void aServerContradictingEveryOrderMakesNoStormOfLogins()
    {
        constexpr int kOrderEveryMs = 25;
        constexpr int kOrders = 160;
        TradeClient::Timings timings = shortTimings();
        timings.reconnectDelayMs = 100;
        timings.longestUnmatchableRetryMs = 800;
        Session s(timings);
        QElapsedTimer clock;
        clock.start();
        QList<qint64> acceptedAtMs;
        QObject::connect(&s.server, &LocalTradeServer::clientConnected, &s.server,
                         [&] { acceptedAtMs.append(clock.elapsed()); });
        bool contradict = true;
        QObject::connect(&s.server, &LocalTradeServer::frameReceived, &s.server, [&](const QString &text) {
            QJsonObject verdict = parse(text);
            if (verdict.value("req_code") != QJsonValue(4))
                return;
            verdict.insert("res_code", 7);
            verdict.insert("status", 10009);
            if (contradict)
                verdict.insert("symbol", "GBPUSD");
            s.server.sendJsonOn(s.server.acceptedConnections(), verdict);
        });
        QVERIFY(s.logIn());
        QSignalSpy answered(&s.client, &TradeClient::tradeRequestAnswered);
        QSignalSpy unanswered(&s.client, &TradeClient::tradeRequestUnanswered);
        const auto order = [](int n) {
            return QJsonObject{ { "req_code", 4 }, { "type", 0 }, { "order_type", 0 }, { "symbol", "EURUSD" },
                                { "volume", 100 + n } };
        };

        QList<quint64> sent;
        QList<int> refusedAtOnce; // their volumes
        QTimer trader;
        QObject::connect(&trader, &QTimer::timeout, &trader, [&] {
            const int n = sent.size() + refusedAtOnce.size();
            if (const quint64 id = s.client.sendRequest(order(n)))
                sent.append(id);
            else
                refusedAtOnce.append(100 + n);
        });
        const qint64 stormBegan = clock.elapsed();
        trader.start(kOrderEveryMs);
        QTRY_VERIFY_WITH_TIMEOUT(sent.size() + refusedAtOnce.size() >= kOrders, 60000);
        trader.stop();
        const qint64 stormMs = clock.elapsed() - stormBegan;
        const int connections = s.server.acceptedConnections();

        // The first login after such an end is at once; each later one waits
        // at least the backoff's delay after the login before it.
        int mostConnections = 2;
        for (qint64 waited = 0;; ++mostConnections) {
            waited += TradeClient::unmatchableRetryDelayMs(mostConnections - 1, timings);
            if (waited > stormMs)
                break;
        }
        QVERIFY2(connections >= 3 && connections <= mostConnections,
                 qPrintable(QStringLiteral("%1 connections in %2 ms, at most %3 expected")
                                .arg(connections).arg(stormMs).arg(mostConnections)));
        for (int i = 1; i + 1 < acceptedAtMs.size(); ++i) {
            const qint64 gapMs = acceptedAtMs.at(i + 1) - acceptedAtMs.at(i);
            // Timers may fire slightly early, never much.
            QVERIFY2(gapMs >= TradeClient::unmatchableRetryDelayMs(i, timings) * 9 / 10,
                     qPrintable(QStringLiteral("login %1 came %2 ms after the one before").arg(i + 2).arg(gapMs)));
        }

        // Every order that was taken is told once, none answered; none left
        // twice, and none refused at once left at all.
        QTRY_COMPARE_WITH_TIMEOUT(unanswered.size(), sent.size(), 10000);
        QSet<quint64> told;
        for (const QList<QVariant> &lost : unanswered)
            told.insert(lost.at(0).value<quint64>());
        QCOMPARE(told, QSet<quint64>(sent.cbegin(), sent.cend()));
        QVERIFY(answered.isEmpty());
        QList<int> volumes;
        for (const QJsonObject &frame : s.server.objects()) {
            if (frame.value("req_code") == QJsonValue(4))
                volumes.append(frame.value("volume").toInt());
        }
        QCOMPARE(QSet<int>(volumes.cbegin(), volumes.cend()).size(), volumes.size());
        QVERIFY(!refusedAtOnce.isEmpty());
        for (const int volume : qAsConst(refusedAtOnce))
            QVERIFY(!volumes.contains(volume));

        // In step again: the next order, on the next connection to log in,
        // gets its own verdict.
        contradict = false;
        QTRY_VERIFY_WITH_TIMEOUT(s.client.msSinceLastAnswer() >= 0, 10000);
        const quint64 next = s.client.sendRequest(order(kOrders));
        QVERIFY(next > 0);
        QTRY_COMPARE(answered.size(), 1);
        QCOMPARE(answered.at(0).at(0).value<quint64>(), next);
        QCOMPARE(answered.at(0).at(1).toJsonObject().value("volume"), QJsonValue(100 + kOrders));
        QCOMPARE(unanswered.size(), sent.size());
    }

    // The run of such ends is over once a connection lasted, or the window
    // logs in anew: the login after the next one is at once again.
    void theBackoffStartsOverAfterALastingConnectionOrANewLogin_data()
    {
        QTest::addColumn<QString>("how");     // the second connection ends
        QTest::addColumn<QString>("between"); // the two ends
        QTest::addColumn<bool>("atOnce");
        for (const char *how : { "out of step", "at the bound" }) {
            QTest::addRow("%s twice in a row: the second login waits", how) << how << "nothing" << false;
            QTest::addRow("%s after a connection that lasted: at once", how) << how << "lasting" << true;
            QTest::addRow("%s after the window logged in anew: at once", how) << how << "new login" << true;
        }
    }
    void theBackoffStartsOverAfterALastingConnectionOrANewLogin()
    {
        QFETCH(QString, how);
        QFETCH(QString, between);
        QFETCH(bool, atOnce);
        constexpr int kLastingMs = 1000;
        TradeClient::Timings timings = patientTimings();
        // Only a login at once comes within the test.
        timings.reconnectDelayMs = 10 * 60 * 1000;
        timings.lastingConnectionMs = between == QLatin1String("lasting") ? kLastingMs : 10 * 60 * 1000;
        Session s(timings);
        QVERIFY(s.logIn());
        const auto end = [&] {
            const int connection = s.server.acceptedConnections();
            const int framesBefore = s.server.frames().size();
            const QJsonObject sell{ { "req_code", 4 }, { "type", 0 }, { "order_type", 1 }, { "symbol", "EURUSD" },
                                    { "volume", 100 } };
            if (how == QLatin1String("at the bound")) {
                for (int n = 0; n <= RequestLedger::kMaxOpenTradeRequests; ++n)
                    s.client.sendRequest(sell);
                return;
            }
            s.client.sendRequest(sell);
            if (s.framesArrived(framesBefore + 1))
                s.server.sendJsonOn(connection, QJsonObject{ { "res_code", 7 }, { "status", 10009 }, { "type", 0 },
                                                             { "order_type", 0 } });
        };
        end();
        QTRY_COMPARE(s.recorder.logins.size(), 2);
        QElapsedTimer loggedIn;
        loggedIn.start();
        if (between == QLatin1String("lasting")) {
            QTRY_VERIFY_WITH_TIMEOUT(loggedIn.elapsed() > kLastingMs * 3 / 2, 5 * kLastingMs);
        } else if (between == QLatin1String("new login")) {
            s.client.logout();
            QVERIFY(s.logIn());
        }
        const int logins = s.recorder.logins.size();
        QSignalSpy disconnected(&s.client, &TradeClient::websocketDisconnected);
        QSignalSpy accepted(&s.server, &LocalTradeServer::clientConnected);
        end();
        QTRY_COMPARE(disconnected.size(), 1);
        // Told in the journal: the terminal stays disconnected meanwhile.
        const QString waits = QStringLiteral(
            "Network|The trade server's verdicts could not be matched to the requests on 2 connections in a row: the "
            "next login to Main waits 600 s");
        if (atOnce) {
            QTRY_COMPARE(s.recorder.logins.size(), logins + 1);
            QVERIFY(!s.recorder.journal.contains(waits));
        } else {
            QVERIFY(!QTest::qWaitFor([&] { return !accepted.isEmpty(); }, 1000));
            QCOMPARE(s.recorder.logins.size(), logins);
            QTRY_VERIFY(s.recorder.journal.contains(waits));
        }
    }

    // Two charts ask, and the second is answered first: each answer is taken
    // for its own request.
    void answersInAnotherOrderThanAskedEachReachTheWindow()
    {
        Session s;
        QVERIFY(s.logIn());
        s.client.sendRequest(chartRequest(QStringLiteral("EURUSD"), 60));
        s.client.sendRequest(chartRequest(QStringLiteral("GBPUSD"), 15));
        QVERIFY(s.framesArrived(3));
        s.server.sendJson(chartReply(QStringLiteral("GBPUSD"), 15));
        s.server.sendJson(chartReply(QStringLiteral("EURUSD"), 60));
        QVERIFY(s.framesRead());
        QCOMPARE(s.received(QStringLiteral("chartHistoryReceived")),
                 (QList<QJsonObject>{ chartReply(QStringLiteral("GBPUSD"), 15), chartReply(QStringLiteral("EURUSD"), 60) }));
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
        // Asked later, the repeat's own answer may hold bars the first could not.
        QTest::newRow("asked, then asked again before the answer; answered three times") << hourly << "repeat" << 2;
        // Nothing asked on a lost connection is answered on the next: the
        // chart asks anew there.
        QTest::newRow("asked before the line dropped") << hourly << "drop" << 0;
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
        if (beforeTheReply == QLatin1String("repeat")) {
            s.client.askAgain(request);
            QVERIFY(s.framesArrived(3));
        } else if (beforeTheReply == QLatin1String("drop")) {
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
        for (int n = 1; n <= answers; ++n)
            QCOMPARE(received.at(n - 1), chartReply(QStringLiteral("EURUSD"), 60, n));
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
        // A connection that did not log in passes nothing more on.
        if (loggedIn)
            QVERIFY(s.framesRead());
        else
            QTRY_COMPARE(s.recorder.loginFails, 1);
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

    void whatAnEndedConnectionReadIsForNobody_data()
    {
        QTest::addColumn<bool>("switchAccount");
        QTest::newRow("logout") << false;
        QTest::newRow("switch to another account") << true;
    }

    // The window is still busy with what the old connection read when the
    // trader logs out or switches: none of it reaches the window, and the
    // new connection's events arrive without waiting for another message.
    void whatAnEndedConnectionReadIsForNobody()
    {
        QFETCH(bool, switchAccount);
        Session s(patientTimings());
        QVERIFY(s.logIn());
        s.client.sendRequest(chartRequest(QStringLiteral("EURUSD"), 60));
        s.client.requestTradeHistory(-1);
        QVERIFY(s.framesArrived(3));
        s.server.sendJson(listMessage(8, 1));
        s.server.sendJson(listMessage(4, 1));
        s.server.sendJson(listMessage(6, 1));
        s.server.sendJson(chartReply(QStringLiteral("EURUSD"), 60));
        s.server.sendJson(QJsonObject{ { "res_code", 5 }, { "n", 1 } });
        s.server.sendJson(QJsonObject{ { "res_code", 7 }, { "status", 10009 } });
        QVERIFY(s.busyUntilRead());
        const int waitingTicks = s.buffer.waitingTicks();

        ServerInItsThread other(QStringLiteral("OTHER"));
        if (switchAccount) {
            // Still busy: the new connection logs in meanwhile, and its tick
            // shows the client has read its login reply.
            s.client.connectToServer(other.url, kLogin + 1, kPassword, QStringLiteral("Other"));
            QElapsedTimer clock;
            clock.start();
            while (s.buffer.waitingTicks() == waitingTicks && !clock.hasExpired(30000))
                QThread::yieldCurrentThread();
            QCOMPARE(s.buffer.waitingTicks(), waitingTicks + 1);
            QTRY_COMPARE(s.recorder.logins.size(), 2);
            QCOMPARE(qint64(s.recorder.logins.last().value("login").toDouble()), kLogin + 1);
        } else {
            s.client.logout();
        }
        QTRY_COMPARE(s.recorder.disconnects, 1);
        QCOMPARE(s.recorder.messages, (QList<QPair<QString, QJsonObject>>()));
    }

    // The window logs out while the client thread is taking a login reply
    // of the account's automatic re-login: the login is over all the same,
    // and logging in again with the same settings connects.
    void aLoginReplyTakenWhileTheWindowLogsOutLeavesNoRetryBehind()
    {
        Session s;
        QVERIFY(s.logIn());
        static std::atomic<TradeClient *> client{ nullptr };
        static std::atomic<bool> inReply{ false };
        static QtMessageHandler previous = nullptr;
        client = &s.client;
        inReply = false;
        // The client thread notes the login state before it acts on the
        // reply: held there until the window has begun its logout.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (TradeClient *held = client.load(); held && QThread::currentThread() == held
                && text.startsWith(QLatin1String("login state"))) {
                inReply = true;
                QElapsedTimer clock;
                clock.start();
                while (held->autoReconnect() && !clock.hasExpired(20000))
                    QThread::yieldCurrentThread();
            }
            previous(type, context, text);
        });
        s.server.dropConnections();
        QTRY_VERIFY(inReply.load());
        s.client.logout();
        client = nullptr;
        qInstallMessageHandler(previous);
        QVERIFY(!s.client.autoReconnect());

        const int requests = s.server.loginRequests().size();
        s.client.connectToServer(s.server.url(), kLogin, kPassword, kServerName);
        QTRY_COMPARE(s.server.loginRequests().size(), requests + 1);
    }

    void nothingOfAConnectionThatDidNotLogInReachesTheWindow_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("closed");
        QJsonObject refusal = LocalTradeServer::loginReplyObject({}, kLogin);
        refusal.insert("state", 0);
        // Its trades would show under the trader's own account.
        QTest::newRow("another account's login") << LocalTradeServer::loginReplyObject({}, 200299) << true;
        // The trader may try another password on it.
        QTest::newRow("a refused login") << refusal << false;
        QTest::newRow("no answer yet") << QJsonObject() << false;
    }

    void nothingOfAConnectionThatDidNotLogInReachesTheWindow()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, closed);
        Session s;
        s.server.setAutoLogin(false);
        s.client.connectToServer(s.server.url(), kLogin, kPassword, kServerName);
        QTRY_COMPARE(s.server.loginRequests().size(), 1);
        QTRY_COMPARE(s.recorder.connects, 1);
        if (!reply.isEmpty()) {
            s.server.sendJson(reply);
            QTRY_COMPARE(s.recorder.loginFails, 1);
        }
        s.server.sendJson(listMessage(8, 1));
        s.server.sendJson(listMessage(4, 1));
        s.server.sendJson(listMessage(6, 1));
        s.server.sendJson(QJsonObject{ { "res_code", 7 }, { "status", 10009 } });
        s.server.sendJson(QJsonObject{ { "res_code", 5 }, { "n", 1 } });
        s.server.sendJson(tick("EURUSD", 1.1, 1.2));
        if (closed) {
            QTRY_COMPARE(s.server.closeCodes(),
                         QList<QWebSocketProtocol::CloseCode>{ QWebSocketProtocol::CloseCodePolicyViolated });
            QTRY_COMPARE(s.recorder.disconnects, 1);
            // Not tried again: the server would answer the same.
            QVERIFY(!QTest::qWaitFor([&] { return s.server.acceptedConnections() > 1; }, 3 * kReconnectDelayMs));
        } else if (!reply.isEmpty()) {
            // A login reply now is one nobody asked for; its journal line
            // tells that what came before it was read.
            s.server.sendJson(LocalTradeServer::loginReplyObject({}, kLogin));
            QTRY_VERIFY(s.recorder.journal.contains(kStrayLoginReply));
            QCOMPARE(s.server.openConnections(), 1);
        } else {
            // The login comes late: only what follows it reaches the window.
            s.server.sendJson(LocalTradeServer::loginReplyObject({}, kLogin));
            QVERIFY(s.framesRead());
            QCOMPARE(s.recorder.logins.size(), 1);
            QCOMPARE(s.recorder.messages.size(), 1); // the marker
            QCOMPARE(s.recorder.tickLists.size(), 0);
            return;
        }
        QCOMPARE(s.recorder.messages, (QList<QPair<QString, QJsonObject>>()));
        QCOMPARE(s.recorder.tickLists.size(), 0);
        QCOMPARE(s.recorder.logins.size(), 0);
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

    // A logout, or a switch to another account, ends the connection the
    // window's requests were sent on: each sender still hears what became of
    // its request, a verdict the client took before the window did by the
    // request's id, and every other request told, all before the window hears
    // the connection ended.
    void aLogoutTellsEachSenderWhatBecameOfItsRequest_data()
    {
        QTest::addColumn<bool>("switchAccount");
        QTest::addColumn<int>("drainMs");
        QTest::newRow("logout: a verdict taken, not yet delivered") << false << 5;
        QTest::newRow("account switch: a verdict taken, not yet delivered") << true << 5;
        QTest::newRow("logout: a request still queued") << false << 10 * 60 * 1000;
    }

    void aLogoutTellsEachSenderWhatBecameOfItsRequest()
    {
        QFETCH(bool, switchAccount);
        QFETCH(int, drainMs);
        TradeClient::Timings timings = patientTimings();
        timings.sendDrainMs = drainMs;
        QStringList heard; // outlives the session
        Session s(timings);
        QVERIFY(s.logIn());
        QObject::connect(&s.client, &TradeClient::tradeRequestAnswered, &s.client,
                         [&heard](quint64 id) { heard.append(QStringLiteral("answered %1").arg(id)); });
        QObject::connect(&s.client, &TradeClient::tradeRequestUnanswered, &s.client,
                         [&heard](quint64 id, TradeClient::LostVerdict why) {
                             heard.append(QStringLiteral("unanswered %1 %2").arg(id).arg(int(why)));
                         });
        QObject::connect(&s.client, &TradeClient::websocketDisconnected, &s.client,
                         [&heard] { heard.append(QStringLiteral("disconnected")); });
        const QJsonObject order{ { "req_code", 4 }, { "type", 0 }, { "order_type", 0 }, { "symbol", "EURUSD" },
                                 { "volume", 100 } };
        const quint64 first = s.client.sendRequest(order);
        QStringList expected;
        if (drainMs < 1000) {
            const quint64 second = s.client.sendRequest(order);
            QVERIFY(s.framesArrived(3));
            // The first's verdict is read while the window is busy: it waits
            // for the window when the trader logs out.
            s.server.sendJson(QJsonObject{ { "res_code", 7 }, { "status", 10009 }, { "type", 0 }, { "order_type", 0 } });
            QVERIFY(s.busyUntilRead());
            expected = QStringList{ QStringLiteral("answered %1").arg(first),
                                    QStringLiteral("unanswered %1 %2")
                                        .arg(second)
                                        .arg(int(TradeClient::LostVerdict::ConnectionEnded)) };
        } else {
            expected = QStringList{
                QStringLiteral("unanswered %1 %2").arg(first).arg(int(TradeClient::LostVerdict::NotSent)) };
        }
        expected.append(QStringLiteral("disconnected"));
        if (switchAccount)
            s.client.connectToServer(s.server.url(), kLogin + 1, kPassword, kServerName);
        else
            s.client.logout();
        QTRY_VERIFY(heard.contains(QStringLiteral("disconnected")));
        QCOMPARE(heard.mid(0, expected.size()), expected);
    }

    // The client ends a connection on purpose (a login reply for another
    // account, verdicts out of step): its server reads why in a close frame,
    // even while busy writing to it, when closing the line at once would
    // have the system reset it and the frame be lost.
    void aConnectionTheClientEndsTellsItsServerWhy_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a login reply for another account")
            << "other account" << int(QWebSocketProtocol::CloseCodePolicyViolated) << "login reply for another account";
        QTest::newRow("verdicts out of step") << "out of step" << int(QWebSocketProtocol::CloseCodeNormal)
                                              << "trade responses out of step with the requests";
    }

    void aConnectionTheClientEndsTellsItsServerWhy()
    {
        QFETCH(QString, how);
        QFETCH(int, code);
        QFETCH(QString, reason);
        Session s;
        if (how == QLatin1String("other account")) {
            s.server.setAutoLogin(false);
            s.client.connectToServer(s.server.url(), kLogin, kPassword, kServerName);
            QTRY_COMPARE(s.server.loginRequests().size(), 1);
            s.server.sendJson(LocalTradeServer::loginReplyObject({}, 200299));
        } else {
            QVERIFY(s.logIn());
            s.client.sendRequest(QJsonObject{ { "req_code", 4 }, { "type", 4 }, { "order_id", 5 } });
            QVERIFY(s.framesArrived(2));
            s.server.sendJson(QJsonObject{ { "res_code", 7 }, { "status", 10009 }, { "type", 0 } });
        }
        // The server goes on writing, as the reference broker's ticks do,
        // without reading what comes meanwhile.
        QElapsedTimer busy;
        busy.start();
        QVERIFY(s.server.writeUntil(
            [&] {
                s.server.sendJson(tick(QStringLiteral("EURUSD"), 1.1, 1.2));
                return busy.hasExpired(1000);
            },
            5000));
        QTRY_COMPARE(s.server.closeCodes().size(), 1);
        QCOMPARE(int(s.server.closeCodes().first()), code);
        QCOMPARE(s.server.closeReasons().first(), reason);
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
