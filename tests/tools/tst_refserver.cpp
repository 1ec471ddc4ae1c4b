// The reference broker as a terminal meets it: started as a process on free
// ports, driven over a plain WebSocket and plain HTTP.

#include "refserverprocess.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Upper bound for every wait below: connecting, HTTP replies and each awaited frame.
constexpr int kWaitMs = 10000;

// A bare terminal connection: records every frame the server sends.
class TerminalLink
{
public:
    using Match = std::function<bool(const QJsonObject &)>;

    // Frames are kept in arrival order, so an index into messages, taken with mark, separates what
    // came before a request from what came after it. Text that isn't a JSON object is only
    // counted, and so are binary frames; the malformed-frames test reads those counts.
    TerminalLink()
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
            if (document.isObject())
                messages.append(document.object());
            else
                ++unreadableFrames;
        });
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray &) { ++binaryFrames; });
    }

    bool open(const QUrl &url)
    {
        // The spy exists before open, so a connection made at once is still seen.
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(url);
        return connected.wait(kWaitMs);
    }

    void send(const QJsonObject &request) { socket.sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact))); }
    // Index the next frame will take. Passing it to waitFor keeps frames from before a request
    // from being taken as its answer.
    int mark() const { return messages.size(); }

    // The first message with `resCode` from index `from` on that `match` accepts;
    // an empty object when none comes in time.
    QJsonObject waitFor(int resCode, int from, const Match &match = Match(), int timeoutMs = kWaitMs)
    {
        QElapsedTimer clock;
        clock.start();
        // next survives each wait, so frames already rejected are not scanned again. Any new frame
        // wakes the wait even when it doesn't match; the loop then rescans from where it stopped
        // and waits again with what is left of the timeout. Frames are appended only while the
        // event loop runs inside wait, so none can arrive between the scan and the new spy.
        int next = from;
        forever {
            for (; next < messages.size(); ++next) {
                const QJsonObject &m = messages.at(next);
                if (m.value(QStringLiteral("res_code")).toInt() == resCode && (!match || match(m)))
                    return m;
            }
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0)
                return QJsonObject();
            QSignalSpy frames(&socket, &QWebSocket::textMessageReceived);
            frames.wait(static_cast<int>(left));
        }
    }

    QJsonObject login(qint64 account, const QString &password)
    {
        const int from = mark();
        // The reply is the res_code 1 frame after the mark. A refusal also comes as res_code 1,
        // with state 0.
        send({{"req_code", 1}, {"id", account}, {"password", password}, {"type", 3}});
        return waitFor(1, from);
    }

    QJsonObject request(const QJsonObject &object, int resCode)
    {
        const int from = mark();
        send(object);
        return waitFor(resCode, from);
    }

    // The newest tick of `symbol` at or after `from`, waiting for one if needed.
    QJsonObject tick(const QString &symbol, int from)
    {
        // Waits for the first tick of the symbol after from, then returns the newest such tick in
        // the whole record, which may have arrived after that first one. first is the fallback
        // when the backward search finds none.
        const QJsonObject first = waitFor(2, from, [&](const QJsonObject &m) { return m.value("symbol").toString() == symbol; });
        return lastTickBefore(symbol, messages.size(), first);
    }

    QJsonObject lastTickBefore(const QString &symbol, int index, const QJsonObject &fallback = QJsonObject()) const
    {
        // Searches backwards from just before index, so the result is the last tick of the symbol
        // the server sent before the frame at index.
        for (int i = index - 1; i >= 0; --i) {
            const QJsonObject &m = messages.at(i);
            if (m.value("res_code").toInt() == 2 && m.value("symbol").toString() == symbol)
                return m;
        }
        return fallback;
    }

    QWebSocket socket;
    QList<QJsonObject> messages;
    int unreadableFrames = 0;
    int binaryFrames = 0;
};

// Tickets are compared as 64-bit integers. An empty object means absent, which callers test with
// isEmpty.
QJsonObject findTicket(const QJsonArray &array, qint64 ticket)
{
    for (const QJsonValue &v : array) {
        if (v.toObject().value("ticket").toVariant().toLongLong() == ticket)
            return v.toObject();
    }
    return QJsonObject();
}

qint64 ticketOf(const QJsonObject &o)
{
    return o.value("ticket").toVariant().toLongLong();
}

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

// Most tests share m_server, started once with seed 7. The seed test and the drop, stall,
// malformed and delay tests start their own RefServerProcess and stop it themselves.
class TestRefServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void brokerListPointsAtTheTradeServer();
    void login_data();
    void login();
    void loggedInTerminalGetsSymbolsAndTicksWithEveryKey();
    void investorLoginMayNotTrade();
    void marketOrderRoundTripEndsInTheHistory();
    void pendingOrderFillsWhenThePriceCrossesIt();
    void stopsAndOrdersChangeAndAPositionClosesByItsOpposite();
    void invalidRequestsAreRefusedWithAReason_data();
    void invalidRequestsAreRefusedWithAReason();
    void garbageNeverStopsTheServer();
    void historyHoldsTheSeededMonthWithinTheRequestedPeriod();
    void chartHistoryMatchesTheLiveTicks_data();
    void chartHistoryMatchesTheLiveTicks();
    void chartHistoryIsTheSameForTheSameSeed();
    void accountServiceOpensAccountsAndChangesPasswords();

    void faultDropsEveryConnection();
    void faultStallLeavesPingsUnansweredOnAnOpenConnection();
    void faultSendsMalformedFrames();
    void faultDelaysEveryAnswer();

private:
    QNetworkReply *post(const QString &path, const QByteArray &body);
    QJsonObject loggedIn(TerminalLink &link);

    RefServerProcess m_server;
    QNetworkAccessManager m_http;
};

void TestRefServer::initTestCase()
{
    // Requests to the local ports must not go through a system proxy.
    m_http.setProxy(QNetworkProxy::NoProxy);
    // Fast enough ticks for a pending order to fill within a test.
    QVERIFY(m_server.start({QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--tick-rate"), QStringLiteral("400")}));
    QCOMPARE(m_server.tradeUrl.scheme(), QStringLiteral("ws"));
}

void TestRefServer::cleanupTestCase()
{
    // A failed stop fails the run, with the server's collected errors as the message.
    QVERIFY2(m_server.stop(), m_server.errors.constData());
}

QJsonObject TestRefServer::loggedIn(TerminalLink &link)
{
    // An empty object on a failed connect makes the callers' state comparison fail instead of
    // waiting on a login.
    if (!link.open(m_server.tradeUrl))
        return QJsonObject();
    return link.login(m_server.demoLogin, m_server.demoPassword);
}

QNetworkReply *TestRefServer::post(const QString &path, const QByteArray &body)
{
    QUrl url = m_server.accountUrl;
    // Only the path changes; host and port stay those of the account service.
    url.setPath(path);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = m_http.post(request, body);
    // The reply is returned even if it did not finish within kWaitMs. The caller owns it and
    // checks its error or status code.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    finished.wait(kWaitMs);
    return reply;
}

void TestRefServer::brokerListPointsAtTheTradeServer()
{
    // Owned here, so the reply is freed when the test returns.
    std::unique_ptr<QNetworkReply> reply(m_http.get(QNetworkRequest(m_server.brokerUrl)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    QVERIFY(document.isArray());
    // First server of the first broker entry. Its ipaddr must be the host:port of the trade URL
    // the terminal connects to.
    const QJsonObject server = document.array().at(0).toObject().value("servers").toArray().at(0).toObject();
    QCOMPARE(server.value("ipaddr").toString(),
             QStringLiteral("%1:%2").arg(m_server.tradeUrl.host()).arg(m_server.tradeUrl.port()));
    QCOMPARE(server.value("name").toString(), QStringLiteral("Quolbin Reference"));
    QVERIFY(server.value("brokerId").isDouble());
}

void TestRefServer::login_data()
{
    QTest::addColumn<QJsonValue>("id");
    QTest::addColumn<QJsonValue>("password");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("investor");
    // state 1 accepts and 0 refuses; the investor flag matters only for accepted rows. An account
    // number sent as text, or a password sent as a number, is refused rather than converted.
    QTest::newRow("main password") << QJsonValue(100001) << QJsonValue("Main123") << 1 << false;
    QTest::newRow("investor password") << QJsonValue(100001) << QJsonValue("Inv123") << 1 << true;
    QTest::newRow("wrong password") << QJsonValue(100001) << QJsonValue("main123") << 0 << false;
    QTest::newRow("unknown account") << QJsonValue(999999) << QJsonValue("Main123") << 0 << false;
    QTest::newRow("account number as text") << QJsonValue("100001") << QJsonValue("Main123") << 0 << false;
    QTest::newRow("empty password") << QJsonValue(100001) << QJsonValue("") << 0 << false;
    QTest::newRow("password as a number") << QJsonValue(100001) << QJsonValue(123) << 0 << false;
}

void TestRefServer::login()
{
    QFETCH(QJsonValue, id);
    QFETCH(QJsonValue, password);
    QFETCH(int, state);
    QFETCH(bool, investor);
    // The rows hard-code account 100001, so the demo account must be that one.
    QCOMPARE(m_server.demoLogin, 100001);

    TerminalLink link;
    QVERIFY(link.open(m_server.tradeUrl));
    const int from = link.mark();
    link.send({{"req_code", 1}, {"id", id}, {"password", password}, {"type", 3}});
    const QJsonObject reply = link.waitFor(1, from);
    QVERIFY(!reply.isEmpty());
    QCOMPARE(reply.value("state").toInt(), state);
    // After a refusal, the same socket must still log in with the right password.
    if (state == 0) {
        QVERIFY(!reply.value("msg").toString().isEmpty());
        // Refused: no symbol list, no ticks; the connection stays for another try.
        QCOMPARE(link.socket.state(), QAbstractSocket::ConnectedState);
        QVERIFY(link.login(m_server.demoLogin, m_server.demoPassword).value("state").toInt() == 1);
        return;
    }
    QCOMPARE(reply.value("is_investor_password").toBool(), investor);
    QVERIFY(reply.value("is_investor_password").isBool());
    QCOMPARE(reply.value("timezone").toString(), QStringLiteral("+02:00"));
    QCOMPARE(reply.value("login").toVariant().toLongLong(), m_server.demoLogin);
    QCOMPARE(reply.value("name").toString(), QStringLiteral("Demo Trader"));
    QCOMPARE(reply.value("group").toString(), QStringLiteral("demo"));
    // A successful login is followed by the symbol list, res_code 8.
    QVERIFY(!link.waitFor(8, from).isEmpty());
}

void TestRefServer::loggedInTerminalGetsSymbolsAndTicksWithEveryKey()
{
    TerminalLink link;
    // Marked before connecting, so the symbol list and the ticks sent right after login fall
    // within the search.
    const int from = link.mark();
    QCOMPARE(loggedIn(link).value("state").toInt(), 1);
    const QJsonArray symbols = link.waitFor(8, from).value("array").toArray();
    QVERIFY(symbols.size() >= 20);
    QHash<QString, QJsonObject> bySymbol;
    for (const QJsonValue &v : symbols) {
        const QJsonObject s = v.toObject();
        bySymbol.insert(s.value("symbol").toString(), s);
        for (const char *key : {"desc", "path"})
            QVERIFY2(s.value(key).isString(), key);
        for (const char *key : {"digits", "min_vol", "max_vol", "step_vol", "c_size"})
            QVERIFY2(s.value(key).toDouble() > 0, key);
        QVERIFY(s.value("min_vol").toInt() <= s.value("max_vol").toInt());
        // min_vol must be a whole number of volume steps.
        QCOMPARE(s.value("min_vol").toInt() % s.value("step_vol").toInt(), 0);
    }
    QCOMPARE(bySymbol.value("EURUSD").value("digits").toInt(), 5);
    QCOMPARE(bySymbol.value("USDJPY").value("digits").toInt(), 3);
    QCOMPARE(bySymbol.value("EURJPY").value("digits").toInt(), 3);
    QVERIFY(bySymbol.contains("XAUUSD"));
    QVERIFY(bySymbol.contains("US500"));

    // USDJPY has 3 digits, so this checks that ticks carry each symbol's own digits and volumes.
    const QJsonObject tick = link.tick(QStringLiteral("USDJPY"), from);
    QVERIFY(!tick.isEmpty());
    for (const char *key : {"symbol", "timestamp", "server_time", "bid", "ask", "volume", "tm_ms", "digits", "min_vol",
                            "max_vol", "step_vol", "bid_high", "bid_low", "ask_high", "ask_low"})
        QVERIFY2(tick.contains(QLatin1String(key)), key);
    QCOMPARE(tick.value("digits").toInt(), 3);
    QCOMPARE(tick.value("min_vol").toInt(), bySymbol.value("USDJPY").value("min_vol").toInt());
    const double bid = tick.value("bid").toDouble();
    QVERIFY(tick.value("ask").toDouble() >= bid);
    QVERIFY(tick.value("bid_low").toDouble() <= bid && bid <= tick.value("bid_high").toDouble());
    QVERIFY(tick.value("ask_low").toDouble() <= tick.value("ask_high").toDouble());
    // The server's timestamp is in seconds and must be within a minute of this clock.
    QVERIFY(qAbs(tick.value("timestamp").toVariant().toLongLong() - nowSeconds()) < 60);
    // tm_ms is the same instant in milliseconds. Integer division drops the fraction, so 5123 ms
    // gives 5 s.
    QCOMPARE(tick.value("tm_ms").toVariant().toLongLong() / 1000, tick.value("timestamp").toVariant().toLongLong());
}

void TestRefServer::investorLoginMayNotTrade()
{
    TerminalLink link;
    QVERIFY(link.open(m_server.tradeUrl));
    QVERIFY(link.login(m_server.demoLogin, m_server.demoInvestorPassword).value("is_investor_password").toBool());
    const QJsonObject response = link.request(
        {{"req_code", 4}, {"type", 0}, {"order_type", 1}, {"volume", 1000}, {"symbol", "EURUSD"}, {"login", m_server.demoLogin}}, 7);
    // Status 10017 with "Trade is disabled" is the refusal an investor login gets, and no ticket
    // is issued.
    QCOMPARE(response.value("status").toInt(), 10017);
    QCOMPARE(response.value("type").toInt(), 0);
    // The refusal repeats what it refuses: a sell.
    QCOMPARE(response.value("order_type").toInt(), 1);
    QCOMPARE(response.value("msg").toString(), QStringLiteral("Trade is disabled"));
    QVERIFY(!response.value("fail_reason").toString().isEmpty());
    QVERIFY(!response.contains("ticket"));
    // Reading the account is still allowed.
    const QJsonObject positions = link.request({{"req_code", 4}, {"type", 5}, {"login", m_server.demoLogin}, {"is_last", 1}}, 4);
    QCOMPARE(positions.value("is_last").toInt(), 1);
}

void TestRefServer::marketOrderRoundTripEndsInTheHistory()
{
    TerminalLink link;
    const int start = link.mark();
    QCOMPARE(loggedIn(link).value("state").toInt(), 1);
    const QJsonObject tick = link.tick(QStringLiteral("EURUSD"), start);
    QVERIFY(!tick.isEmpty());

    int from = link.mark();
    link.send({{"req_code", 4}, {"type", 0}, {"order_type", 0}, {"volume", 1000}, {"symbol", "EURUSD"},
               {"price", tick.value("ask")}, {"login", m_server.demoLogin}});
    // res_code 7 carries the trade verdict; 10009 is the accepted status in every trade of these
    // tests.
    const QJsonObject opened = link.waitFor(7, from);
    QCOMPARE(opened.value("status").toInt(), 10009);
    QCOMPARE(opened.value("type").toInt(), 0);
    QCOMPARE(opened.value("order_type").toInt(), 0);
    const qint64 ticket = ticketOf(opened);
    // Tickets must stay in int32 range.
    QVERIFY(ticket > 0 && ticket < (qint64(1) << 31));
    // The fill is at the ask the server quoted last before it answered.
    const int responseIndex = link.messages.indexOf(opened);
    QCOMPARE(opened.value("price").toDouble(), link.lastTickBefore("EURUSD", responseIndex).value("ask").toDouble());

    // The position list can come after the response, so the wait takes the first res_code 4 frame
    // that holds the ticket.
    const QJsonObject positions = link.waitFor(4, responseIndex, [&](const QJsonObject &m) {
        return !findTicket(m.value("array").toArray(), ticket).isEmpty();
    });
    QCOMPARE(positions.value("is_last").toInt(), 1);
    QVERIFY(positions.value("balance").toDouble() > 0);
    QVERIFY(positions.value("margin").toDouble() > 0);
    QVERIFY(positions.value("credit").isDouble());
    const QJsonObject position = findTicket(positions.value("array").toArray(), ticket);
    QCOMPARE(position.value("symbol").toString(), QStringLiteral("EURUSD"));
    QCOMPARE(position.value("type").toString(), QStringLiteral("buy"));
    QCOMPARE(position.value("volume").toInt(), 1000);
    QCOMPARE(position.value("price_o").toDouble(), opened.value("price").toDouble());
    QCOMPARE(position.value("login").toVariant().toLongLong(), m_server.demoLogin);
    QCOMPARE(position.value("csize").toDouble(), 100000.0);
    QCOMPARE(position.value("r_profit").toDouble(), 1.0);
    QCOMPARE(position.value("digits").toInt(), 5);
    // An orders frame, res_code 6, also follows the trade.
    QVERIFY(!link.waitFor(6, responseIndex).isEmpty());

    from = link.mark();
    // type 4 closes the position whose ticket is order_id.
    link.send({{"req_code", 4}, {"type", 4}, {"order_id", ticket}, {"login", m_server.demoLogin}});
    const QJsonObject closed = link.waitFor(7, from);
    QCOMPARE(closed.value("status").toInt(), 10009);
    QCOMPARE(closed.value("type").toInt(), 4);
    // Waits for a positions frame without the ticket, the sign that the close took effect.
    QVERIFY(!link.waitFor(4, from, [&](const QJsonObject &m) {
                     return findTicket(m.value("array").toArray(), ticket).isEmpty();
                 }).isEmpty());
    // Closing it again: it is not open any more.
    QCOMPARE(link.request({{"req_code", 4}, {"type", 4}, {"order_id", ticket}}, 7).value("status").toInt(), 10036);

    // From an hour back to a day ahead: a window that holds the round trip just made.
    const QJsonObject history = link.request({{"req_code", 5}, {"from", nowSeconds() - 3600}, {"to", nowSeconds() + 86400}}, 5);
    const QJsonObject closedPosition = findTicket(history.value("positions").toArray(), ticket);
    QCOMPARE(closedPosition.value("symbol").toString(), QStringLiteral("EURUSD"));
    QCOMPARE(closedPosition.value("type").toString(), QStringLiteral("buy"));
    QCOMPARE(closedPosition.value("price_o").toDouble(), opened.value("price").toDouble());
    QCOMPARE(closedPosition.value("price_c").toDouble(), closed.value("price").toDouble());
    QVERIFY(closedPosition.value("commission").toDouble() < 0);
    int dealsOfTicket = 0;
    for (const QJsonValue &v : history.value("deals").toArray()) {
        const QJsonObject deal = v.toObject();
        if (deal.value("position").toVariant().toLongLong() == ticket) {
            ++dealsOfTicket;
            QCOMPARE(deal.value("volume").toDouble(), 1000.0);
            QVERIFY(deal.value("commission").toDouble() < 0);
        }
    }
    // One deal opens the position and one closes it, each of 1000 and each charged commission.
    QCOMPARE(dealsOfTicket, 2);
    // The market order's ticket is also in the orders history, in state 4.
    QCOMPARE(findTicket(history.value("orders").toArray(), ticket).value("state").toInt(), 4);
}

void TestRefServer::pendingOrderFillsWhenThePriceCrossesIt()
{
    TerminalLink link;
    const int start = link.mark();
    QCOMPARE(loggedIn(link).value("state").toInt(), 1);
    const QJsonObject tick = link.tick(QStringLiteral("GBPUSD"), start);
    QVERIFY(!tick.isEmpty());

    // A sell limit at the bid seen and a buy limit two points below the ask
    // seen, two points being how far the spread varies from one quote to the
    // next. Whatever quote the orders meet, one of them is valid: the buy is
    // refused only after the bid fell, the sell only after it rose. And
    // whichever way the walk then moves, a valid one is soon crossed.
    const double point = std::pow(10.0, -tick.value("digits").toInt());
    const double bid = tick.value("bid").toDouble();
    const double ask = tick.value("ask").toDouble();
    QList<qint64> tickets; // of the buy limit and the sell limit; 0 when refused
    // order_type 2 is the buy limit and 3 the sell limit. Each is either accepted (10009) or
    // refused with 10015, the status the refusal table gives a buy limit above the market; one
    // refusal is tolerated.
    for (const auto &order : {qMakePair(2, ask - 2 * point), qMakePair(3, bid)}) {
        const int from = link.mark();
        link.send({{"req_code", 4}, {"type", 0}, {"order_id", 0}, {"order_type", order.first}, {"volume", 1000},
                   {"symbol", "GBPUSD"}, {"price", order.second}, {"sl", 0}, {"tp", 0}, {"t_time", 0}});
        const QJsonObject placed = link.waitFor(7, from);
        const int status = placed.value("status").toInt();
        QVERIFY2(status == 10009 || status == 10015,
                 qPrintable(QString::fromUtf8(QJsonDocument(placed).toJson(QJsonDocument::Compact))));
        if (status == 10015) {
            qInfo("order type %d at %.5f (bid %.5f, ask %.5f seen) refused: %s", order.first, order.second, bid, ask,
                  qPrintable(placed.value("fail_reason").toString()));
            tickets.append(0);
            continue;
        }
        QCOMPARE(placed.value("order_type").toInt(), order.first);
        tickets.append(ticketOf(placed));
        // An accepted order must appear in an orders frame, res_code 6, with its type.
        const QJsonObject orders = link.waitFor(6, from, [&](const QJsonObject &m) {
            return !findTicket(m.value("array").toArray(), tickets.last()).isEmpty();
        });
        QCOMPARE(findTicket(orders.value("array").toArray(), tickets.last()).value("type").toInt(), order.first);
    }
    // At least one order must be placed for a fill to be awaited.
    QVERIFY2(tickets.at(0) != 0 || tickets.at(1) != 0, "both orders refused");

    // The filled order becomes a position under the order's ticket.
    auto holds = [&](const QJsonArray &array, int which) {
        return tickets.at(which) != 0 && !findTicket(array, tickets.at(which)).isEmpty();
    };
    // Searches from start, so a fill that came before this point is found too, and it allows up to
    // 30 s for the price walk to cross an order.
    const QJsonObject positions = link.waitFor(4, start, [&](const QJsonObject &m) {
        const QJsonArray array = m.value("array").toArray();
        return holds(array, 0) || holds(array, 1);
    }, 30000);
    QVERIFY2(!positions.isEmpty(), "no pending order filled");
    const int fillIndex = link.messages.indexOf(positions);
    const bool buyFilled = holds(positions.value("array").toArray(), 0);
    const QJsonObject position = findTicket(positions.value("array").toArray(), tickets.at(buyFilled ? 0 : 1));
    QCOMPARE(position.value("type").toString(), buyFilled ? QStringLiteral("buy") : QStringLiteral("sell"));
    // The orders frame after the fill no longer lists the ticket that became a position.
    const QJsonObject orders = link.waitFor(6, fillIndex);
    QVERIFY(findTicket(orders.value("array").toArray(), position.value("ticket").toVariant().toLongLong()).isEmpty());

    // type 9 closes every position of the account. The order that did not fill is then deleted
    // with type 3.
    const QJsonObject closeAll = link.request({{"req_code", 4}, {"type", 9}, {"dealer", 1000}, {"sub_type", 0}, {"login", m_server.demoLogin}}, 7);
    QCOMPARE(closeAll.value("status").toInt(), 10009);
    const qint64 other = tickets.at(buyFilled ? 1 : 0);
    if (other == 0)
        return;
    const int status = link.request({{"req_code", 4}, {"type", 3}, {"order_id", other}}, 7).value("status").toInt();
    QVERIFY(status == 10009 || status == 10013); // the other one may have filled meanwhile
}

void TestRefServer::stopsAndOrdersChangeAndAPositionClosesByItsOpposite()
{
    TerminalLink link;
    const int start = link.mark();
    QCOMPARE(loggedIn(link).value("state").toInt(), 1);
    const QJsonObject tick = link.tick(QStringLiteral("AUDUSD"), start);
    QVERIFY(!tick.isEmpty());
    // Sends a trade request (req_code 4) and returns its res_code 7 answer.
    auto trade = [&](const QJsonObject &request) {
        QJsonObject r = request;
        r.insert("req_code", 4);
        return link.request(r, 7);
    };
    // A buy of 2000 and a sell of 1000 form a pair for close-by in which the buy is the larger.
    const QJsonObject bought = trade({{"type", 0}, {"order_type", 0}, {"volume", 2000}, {"symbol", "AUDUSD"}});
    const QJsonObject sold = trade({{"type", 0}, {"order_type", 1}, {"volume", 1000}, {"symbol", "AUDUSD"}});
    QCOMPARE(bought.value("status").toInt(), 10009);
    QCOMPARE(sold.value("status").toInt(), 10009);
    const qint64 buy = ticketOf(bought);
    const qint64 sell = ticketOf(sold);

    // Stops of a position, as the New Order dialog sends them (every key of its place form).
    const double sl = std::round((tick.value("bid").toDouble() - 0.01) * 1e5) / 1e5;
    const double tp = std::round((tick.value("bid").toDouble() + 0.01) * 1e5) / 1e5;
    const QJsonObject modify{{"type", 2}, {"order_id", buy}, {"order_type", 2}, {"price", bought.value("price")},
                             {"sl", sl}, {"tp", tp}, {"volume", 2000}, {"symbol", "AUDUSD"}, {"t_time", 0}};
    int from = link.mark();
    QCOMPARE(trade(modify).value("status").toInt(), 10009);
    // Waits for a positions frame in which the buy has a stop loss set.
    const QJsonObject stops = findTicket(link.waitFor(4, from, [&](const QJsonObject &m) {
        return findTicket(m.value("array").toArray(), buy).value("sl").toDouble() > 0;
    }).value("array").toArray(), buy);
    QCOMPARE(stops.value("sl").toDouble(), sl);
    QCOMPARE(stops.value("tp").toDouble(), tp);
    // The identical request sent again yields 10025.
    QCOMPARE(trade(modify).value("status").toInt(), 10025);

    from = link.mark();
    // type 10 closes the buy by the sell: the 1000 sell is gone and 1000 of the 2000 buy remains.
    const QJsonObject closedBy = trade({{"type", 10}, {"order_id", buy}, {"position_id", buy}, {"position_by_id", sell},
                                        {"order_type", 2}, {"volume", 2000}, {"symbol", "AUDUSD"}});
    QCOMPARE(closedBy.value("status").toInt(), 10009);
    QCOMPARE(closedBy.value("type").toInt(), 10);
    const QJsonArray left = link.waitFor(4, from, [&](const QJsonObject &m) {
        return findTicket(m.value("array").toArray(), sell).isEmpty();
    }).value("array").toArray();
    QVERIFY(findTicket(left, sell).isEmpty());
    QCOMPARE(findTicket(left, buy).value("volume").toInt(), 1000);

    // A pending order moves and goes.
    const double stopPrice = std::round((tick.value("ask").toDouble() + 0.005) * 1e5) / 1e5;
    const QJsonObject placed = trade({{"type", 0}, {"order_id", 0}, {"order_type", 4}, {"price", stopPrice}, {"sl", 0}, {"tp", 0},
                                      {"volume", 1000}, {"symbol", "AUDUSD"}, {"t_time", 0}});
    QCOMPARE(placed.value("status").toInt(), 10009);
    const qint64 order = ticketOf(placed);
    from = link.mark();
    QCOMPARE(trade({{"type", 1}, {"order_id", order}, {"order_type", 4}, {"price", stopPrice + 0.001}, {"sl", 0}, {"tp", 0},
                    {"volume", 1000}, {"symbol", "AUDUSD"}, {"t_time", 0}}).value("status").toInt(), 10009);
    // Rounded the same way, so the exact comparison below matches a five-decimal price.
    const double movedPrice = std::round((stopPrice + 0.001) * 1e5) / 1e5;
    QVERIFY(!link.waitFor(6, from, [&](const QJsonObject &m) {
                     return findTicket(m.value("array").toArray(), order).value("price").toDouble() == movedPrice;
                 }).isEmpty());
    from = link.mark();
    QCOMPARE(trade({{"type", 3}, {"order_id", order}}).value("status").toInt(), 10009);
    QVERIFY(!link.waitFor(6, from, [&](const QJsonObject &m) {
                     return findTicket(m.value("array").toArray(), order).isEmpty();
                 }).isEmpty());
    // The rest of the buy is closed last.
    QCOMPARE(trade({{"type", 4}, {"order_id", buy}}).value("status").toInt(), 10009);

    const QJsonObject history = link.request({{"req_code", 5}, {"from", nowSeconds() - 600}, {"to", nowSeconds() + 600}}, 5);
    int closedByDeals = 0;
    for (const QJsonValue &v : history.value("deals").toArray()) {
        const QJsonObject deal = v.toObject();
        const qint64 position = deal.value("position").toVariant().toLongLong();
        // Deals of either position whose comment starts with "close by" are the two halves of the
        // pair.
        if ((position == buy || position == sell) && deal.value("comment").toString().startsWith("close by")) {
            ++closedByDeals;
            // Both halves of the pair close at the opposite's open price.
            QCOMPARE(deal.value("price").toDouble(), sold.value("price").toDouble());
            QCOMPARE(deal.value("volume").toDouble(), 1000.0);
        }
    }
    QCOMPARE(closedByDeals, 2);
    // The deleted pending order has state 2 in the history, where the filled market order earlier
    // had 4.
    QCOMPARE(findTicket(history.value("orders").toArray(), order).value("state").toInt(), 2);
}

void TestRefServer::invalidRequestsAreRefusedWithAReason_data()
{
    QTest::addColumn<bool>("logIn");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    // The "order_type" the refusal repeats, wherever the request's could be
    // read: the terminal tells by it which request a verdict answers. -1: none.
    QTest::addColumn<int>("kind");
    // Template of a new-order frame in which newOrder replaces %1 to %4: newOrder(0, "1050",
    // "EURUSD") gives {"req_code":4,"type":0,"order_type":0,"volume":1050,"symbol":"EURUSD"}. The
    // volume goes in raw, which lets a row send it as text or as a fraction.
    const QByteArray order = R"({"req_code":4,"type":0,"order_type":%1,"volume":%2,"symbol":"%3"%4})";
    auto newOrder = [&](int type, const QByteArray &volume, const QByteArray &symbol, const QByteArray &more = QByteArray()) {
        return QByteArray(order).replace("%1", QByteArray::number(type)).replace("%2", volume).replace("%3", symbol).replace("%4", more);
    };
    // Only this row sends its frame before logging in.
    QTest::newRow("before login") << false << newOrder(0, "1000", "EURUSD") << 10013 << "not logged in" << 0;
    QTest::newRow("unknown symbol") << true << newOrder(0, "1000", "NOPE") << 10013 << "unknown symbol" << 0;
    QTest::newRow("volume off the step") << true << newOrder(0, "1050", "EURUSD") << 10014 << "step" << 0;
    QTest::newRow("volume below the minimum") << true << newOrder(0, "50", "EURUSD") << 10014 << "minimum" << 0;
    QTest::newRow("volume above the maximum") << true << newOrder(0, "600000000", "EURUSD") << 10014 << "maximum" << 0;
    QTest::newRow("a sell's volume as text") << true << newOrder(1, "\"1000\"", "EURUSD") << 10013 << "volume" << 1;
    QTest::newRow("volume as a fraction") << true << newOrder(0, "1000.5", "EURUSD") << 10013 << "volume" << 0;
    QTest::newRow("order type out of range") << true << newOrder(9, "1000", "EURUSD") << 10035 << "order type" << 9;
    QTest::newRow("buy limit above the market") << true << newOrder(2, "1000", "EURUSD", ",\"price\":1000.0") << 10015 << "buy limit" << 2;
    QTest::newRow("stop loss above a buy") << true << newOrder(0, "1000", "EURUSD", ",\"sl\":1000.0") << 10016 << "stop loss" << 0;
    QTest::newRow("specified expiry without minutes") << true << newOrder(2, "1000", "EURUSD", ",\"price\":0.5,\"t_time\":2") << 10022 << "exp_mins" << 2;
    QTest::newRow("closing a ticket that is not open") << true << QByteArray(R"({"req_code":4,"type":4,"order_id":999999})") << 10036 << "not open" << -1;
    // 4294967296 is 2^32, whose low 32 bits are all zero; it must still be treated as a ticket
    // that is not open.
    QTest::newRow("ticket above 2^31") << true << QByteArray(R"({"req_code":4,"type":4,"order_id":4294967296})") << 10036 << "not open" << -1;
    QTest::newRow("deleting an order that does not exist") << true << QByteArray(R"({"req_code":4,"type":3,"order_id":12})") << 10013 << "no pending order" << -1;
    QTest::newRow("close by with itself") << true << QByteArray(R"({"req_code":4,"type":10,"order_id":5,"position_id":5,"position_by_id":5})") << 10013 << "itself" << -1;
    QTest::newRow("another account's login") << true << QByteArray(R"({"req_code":4,"type":4,"order_id":1,"login":42})") << 10013 << "login" << -1;
    QTest::newRow("unknown trade action") << true << QByteArray(R"({"req_code":4,"type":7})") << 10013 << "action" << -1;
    QTest::newRow("trade action missing") << true << QByteArray(R"({"req_code":4})") << 10013 << "type" << -1;
    QTest::newRow("unknown request code") << true << QByteArray(R"({"req_code":2})") << 10013 << "req_code" << -1;
    // Frames that cannot be parsed are still answered with a res_code 7 refusal, without an
    // order_type.
    QTest::newRow("malformed JSON") << true << QByteArray(R"({"req_code":4,)") << 10013 << "JSON" << -1;
    QTest::newRow("not an object") << true << QByteArray("[4,0]") << 10013 << "object" << -1;
}

void TestRefServer::invalidRequestsAreRefusedWithAReason()
{
    QFETCH(bool, logIn);
    QFETCH(QByteArray, frame);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QFETCH(int, kind);
    TerminalLink link;
    if (logIn)
        QCOMPARE(loggedIn(link).value("state").toInt(), 1);
    else
        QVERIFY(link.open(m_server.tradeUrl));
    const int from = link.mark();
    // Sent raw rather than through send, so malformed JSON reaches the server unchanged.
    link.socket.sendTextMessage(QString::fromUtf8(frame));
    const QJsonObject response = link.waitFor(7, from);
    QCOMPARE(response.value("status").toInt(), status);
    QVERIFY(!response.value("msg").toString().isEmpty());
    QVERIFY2(response.value("fail_reason").toString().contains(reason), qPrintable(response.value("fail_reason").toString()));
    QVERIFY(!response.contains("ticket"));
    // order_type must appear exactly when the row's kind is 0 or more, and then equal it.
    QCOMPARE(response.contains("order_type"), kind >= 0);
    if (kind >= 0)
        QCOMPARE(response.value("order_type").toInt(), kind);
}

void TestRefServer::garbageNeverStopsTheServer()
{
    TerminalLink link;
    QVERIFY(link.open(m_server.tradeUrl));
    // Each frame is bad in its own way: empty, JSON that isn't an object, number overflow, 100000
    // open brackets, out-of-range or mistyped fields, and raw bytes with an embedded NUL, where
    // the explicit length of 10 keeps the bytes after it.
    const QList<QByteArray> frames = {
        "", "null", "1e999", QByteArray(100000, '['), "{\"req_code\":1e308}", "{\"req_code\":1,\"id\":1e300,\"password\":\"x\"}",
        "{\"req_code\":3,\"symbol\":\"EURUSD\",\"interval\":-5,\"from\":0,\"to\":-1}",
        "{\"req_code\":3,\"symbol\":\"EURUSD\",\"interval\":1,\"from\":-9e15,\"to\":9e15}",
        "{\"req_code\":5,\"from\":\"yesterday\",\"to\":null}", QByteArray("\xff\xfe\x00garbage", 10),
    };
    for (const QByteArray &frame : frames)
        link.socket.sendTextMessage(QString::fromUtf8(frame));
    // A binary frame must be survived as well.
    link.socket.sendBinaryMessage(QByteArray(2048, '\x01'));
    // Answers come in order: once the good login is answered, every piece of garbage was.
    const int from = link.mark();
    link.send({{"req_code", 1}, {"id", m_server.demoLogin}, {"password", m_server.demoPassword}, {"type", 3}});
    QVERIFY(!link.waitFor(1, from, [](const QJsonObject &m) { return m.value("state").toInt() == 1; }).isEmpty());
    int refusals = 0;
    for (int i = from; i < link.messages.size(); ++i)
        refusals += link.messages.at(i).value("res_code").toInt() == 7 ? 1 : 0;
    // Exactly seven of those frames draw a res_code 7 refusal.
    QCOMPARE(refusals, 7);
    // A month of one-minute bars from the epoch is cut to the newest bars.
    const QJsonObject chart = link.request({{"req_code", 3}, {"symbol", "EURUSD"}, {"interval", 1}, {"from", 0}, {"to", -1}}, 3);
    // interval 1 from 0 to -1 asks for every minute since the epoch, and the reply is capped at
    // the newest 50000 bars.
    QCOMPARE(chart.value("array").toArray().size(), 50000);

    QTcpSocket raw;
    // A raw TCP socket, so a request no HTTP client would send reaches the account port.
    raw.connectToHost(m_server.accountUrl.host(), static_cast<quint16>(m_server.accountUrl.port()));
    QVERIFY(raw.waitForConnected(kWaitMs));
    raw.write("NOT HTTP AT ALL\r\n\r\n");
    QSignalSpy closed(&raw, &QTcpSocket::disconnected);
    QVERIFY(closed.wait(kWaitMs));
    // The server answers 400 and closes the connection.
    QVERIFY(raw.readAll().startsWith("HTTP/1.1 400 "));
}

void TestRefServer::historyHoldsTheSeededMonthWithinTheRequestedPeriod()
{
    TerminalLink link;
    QCOMPARE(loggedIn(link).value("state").toInt(), 1);
    // 40 days back covers the seeded month.
    const QJsonObject month = link.request({{"req_code", 5}, {"from", nowSeconds() - 40 * 86400}, {"to", nowSeconds() + 86400}}, 5);
    QJsonObject deposit;
    int balanceDeals = 0;
    for (const QJsonValue &v : month.value("deals").toArray()) {
        const QJsonObject deal = v.toObject();
        // Deals of type 2 are balance operations, and the positive one is the deposit of 10000.
        if (deal.value("type").toInt() == 2) {
            ++balanceDeals;
            if (deal.value("profit").toDouble() > 0)
                deposit = deal;
        }
    }
    QVERIFY(balanceDeals >= 2); // a deposit and a withdrawal
    QCOMPARE(deposit.value("profit").toDouble(), 10000.0);
    bool swapSeen = false;
    for (const QJsonValue &v : month.value("positions").toArray()) {
        const QJsonObject p = v.toObject();
        QVERIFY(p.value("commission").toDouble() <= 0);
        QVERIFY(p.value("time").toInt() <= p.value("time_c").toInt());
        swapSeen = swapSeen || p.value("swap").toDouble() != 0.0;
    }
    QVERIFY(month.value("positions").toArray().size() >= 5);
    QVERIFY(swapSeen);
    QVERIFY(!month.value("orders").toArray().isEmpty());

    // The first day after the epoch holds nothing of the seeded month.
    const QJsonObject longAgo = link.request({{"req_code", 5}, {"from", 0}, {"to", 86400}}, 5);
    QVERIFY(longAgo.value("positions").toArray().isEmpty());
    QVERIFY(longAgo.value("orders").toArray().isEmpty());
    QVERIFY(longAgo.value("deals").toArray().isEmpty());
}

void TestRefServer::chartHistoryMatchesTheLiveTicks_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("bars");
    QTest::newRow("M1, 5 digits") << "EURUSD" << 1 << 120;
    QTest::newRow("H1, 3 digits") << "USDJPY" << 60 << 48;
    QTest::newRow("W1 starts on Thursdays like the epoch") << "XAUUSD" << 10080 << 20;
}

void TestRefServer::chartHistoryMatchesTheLiveTicks()
{
    QFETCH(QString, symbol);
    QFETCH(int, period);
    QFETCH(int, bars);
    TerminalLink link;
    const int start = link.mark();
    QCOMPARE(loggedIn(link).value("state").toInt(), 1);
    QVERIFY(!link.tick(symbol, start).isEmpty());

    // Bar length in seconds: H1 gives 3600, so that row's request starts 48 x 3600 s back.
    const qint64 length = qint64(period) * 60;
    const QJsonObject reply = link.request(
        {{"req_code", 3}, {"symbol", symbol}, {"interval", period}, {"from", nowSeconds() - bars * length}, {"to", -1}, {"login", m_server.demoLogin}}, 3);
    QCOMPARE(reply.value("symbol").toString(), symbol);
    QCOMPARE(reply.value("interval").toInt(), period);
    const QJsonArray array = reply.value("array").toArray();
    // The count may be one over bars, as from need not fall on a bar boundary.
    QVERIFY(array.size() >= bars && array.size() <= bars + 1);
    qint64 previous = 0;
    for (const QJsonValue &v : array) {
        const QJsonObject bar = v.toObject();
        const qint64 time = bar.value("datetime").toVariant().toLongLong();
        // Bars start on multiples of their length since the epoch. For W1 that is 604800 s, so
        // weekly bars start on the epoch's weekday, a Thursday.
        QCOMPARE(time % length, qint64(0));
        QVERIFY(time > previous);
        previous = time;
        const double open = bar.value("open").toDouble(), close = bar.value("close").toDouble();
        QVERIFY(bar.value("high").toDouble() >= qMax(open, close));
        QVERIFY(bar.value("low").toDouble() <= qMin(open, close));
        QVERIFY(bar.value("low").toDouble() > 0);
    }
    // The newest bar closes at the bid of the last tick sent before the reply.
    const QJsonObject lastTick = link.lastTickBefore(symbol, link.messages.indexOf(reply));
    QCOMPARE(array.last().toObject().value("close").toDouble(), lastTick.value("bid").toDouble());
    // The newest bar must begin less than one bar length, plus 5 s of slack, before now.
    QVERIFY(nowSeconds() - previous < length + 5);
}

void TestRefServer::chartHistoryIsTheSameForTheSameSeed()
{
    auto hourlyBars = [](const QUrl &url, qint64 login, const QString &password) {
        TerminalLink link;
        if (!link.open(url) || link.login(login, password).value("state").toInt() != 1)
            return QJsonArray();
        // An hour boundary a day back, so all 73 bars, the 72 hours before end plus the bar at
        // end, lie in history and none is the live one.
        const qint64 end = (nowSeconds() / 3600 - 24) * 3600;
        return link.request({{"req_code", 3}, {"symbol", "EURJPY"}, {"interval", 60}, {"from", end - 72 * 3600}, {"to", end}}, 3)
            .value("array").toArray();
    };
    const QJsonArray reference = hourlyBars(m_server.tradeUrl, m_server.demoLogin, m_server.demoPassword);
    QCOMPARE(reference.size(), 73);

    RefServerProcess same;
    // A second server with the same seed must give identical bars, while seed 8 gives the same
    // number of bars with other prices.
    QVERIFY(same.start({QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--tick-rate"), QStringLiteral("0")}));
    QCOMPARE(hourlyBars(same.tradeUrl, same.demoLogin, same.demoPassword), reference);
    QVERIFY2(same.stop(), same.errors.constData());

    RefServerProcess other;
    QVERIFY(other.start({QStringLiteral("--seed"), QStringLiteral("8"), QStringLiteral("--tick-rate"), QStringLiteral("0")}));
    const QJsonArray different = hourlyBars(other.tradeUrl, other.demoLogin, other.demoPassword);
    QCOMPARE(different.size(), reference.size());
    QVERIFY(different != reference);
    QVERIFY2(other.stop(), other.errors.constData());
}

void TestRefServer::accountServiceOpensAccountsAndChangesPasswords()
{
    // The demo-account dialog's body, as it sends it.
    std::unique_ptr<QNetworkReply> created(post("/account/create",
        R"({"amount":25000,"email":"ann@example.org","group":"demo","investor_password":"rEad5","leverage":200,"manager_login":1000,"master_password":"Ab3dE","name":"Ann Lee","phone":"+1 555"})"));
    QCOMPARE(created->error(), QNetworkReply::NoError);
    const QJsonObject account = QJsonDocument::fromJson(created->readAll()).object();
    const qint64 login = account.value("login").toVariant().toLongLong();
    // New accounts are numbered above the demo account.
    QVERIFY(login > m_server.demoLogin);
    QCOMPARE(account.value("master_password").toString(), QStringLiteral("Ab3dE"));
    QCOMPARE(account.value("investor_password").toString(), QStringLiteral("rEad5"));

    {
        TerminalLink link;
        QVERIFY(link.open(m_server.tradeUrl));
        // The investor password logs in flagged as investor, and the master password on the same
        // socket then logs in fully.
        QCOMPARE(link.login(login, "rEad5").value("is_investor_password").toBool(), true);
        const QJsonObject reply = link.login(login, "Ab3dE");
        QCOMPARE(reply.value("state").toInt(), 1);
        QCOMPARE(reply.value("name").toString(), QStringLiteral("Ann Lee"));
        const QJsonObject state = link.request({{"req_code", 4}, {"type", 5}, {"login", login}}, 4);
        // The opening balance is the requested amount, and there are no positions.
        QCOMPARE(state.value("balance").toDouble(), 25000.0);
        QVERIFY(state.value("array").toArray().isEmpty());
    }

    // The password dialog's body: indented, the account under "dealer".
    std::unique_ptr<QNetworkReply> changed(post("/account/update",
        QJsonDocument(QJsonObject{{"dealer", login}, {"manager_login", 1000}, {"master_password", "n3wMain"}}).toJson(QJsonDocument::Indented)));
    QCOMPARE(changed->error(), QNetworkReply::NoError);
    {
        TerminalLink link;
        QVERIFY(link.open(m_server.tradeUrl));
        // After the change the old master password is refused.
        QCOMPARE(link.login(login, "Ab3dE").value("state").toInt(), 0);
        QCOMPARE(link.login(login, "n3wMain").value("state").toInt(), 1);
    }

    // Account 1 does not exist, so the update gets 404.
    std::unique_ptr<QNetworkReply> unknown(post("/account/update", R"({"dealer":1,"investor_password":"x1"})"));
    QCOMPARE(unknown->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    std::unique_ptr<QNetworkReply> malformed(post("/account/create", "{\"amount\":"));
    QCOMPARE(malformed->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
    QVERIFY(QJsonDocument::fromJson(malformed->readAll()).object().value("error").toString().contains("JSON"));
    // An investor password equal to the master password is refused with 400.
    std::unique_ptr<QNetworkReply> same(post("/account/update",
        QJsonDocument(QJsonObject{{"dealer", login}, {"investor_password", "n3wMain"}}).toJson()));
    QCOMPARE(same->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
}

void TestRefServer::faultDropsEveryConnection()
{
    RefServerProcess server;
    // --drop-after 1: the login still succeeds, and then the server closes the connection within
    // kWaitMs.
    QVERIFY(server.start({QStringLiteral("--drop-after"), QStringLiteral("1"), QStringLiteral("--tick-rate"), QStringLiteral("20")}));
    TerminalLink link;
    QVERIFY(link.open(server.tradeUrl));
    QSignalSpy disconnected(&link.socket, &QWebSocket::disconnected);
    QCOMPARE(link.login(server.demoLogin, server.demoPassword).value("state").toInt(), 1);
    QVERIFY(disconnected.wait(kWaitMs));
    // A new connection works again, until its own time runs out.
    TerminalLink again;
    QVERIFY(again.open(server.tradeUrl));
    QCOMPARE(again.login(server.demoLogin, server.demoPassword).value("state").toInt(), 1);
    QVERIFY2(server.stop(), server.errors.constData());
}

void TestRefServer::faultStallLeavesPingsUnansweredOnAnOpenConnection()
{
    RefServerProcess server;
    // Tick rate 0, so only answers to this test's own frames can arrive.
    QVERIFY(server.start({QStringLiteral("--stall-after"), QStringLiteral("1"), QStringLiteral("--tick-rate"), QStringLiteral("0")}));
    TerminalLink link;
    QVERIFY(link.open(server.tradeUrl));
    QSignalSpy pongs(&link.socket, &QWebSocket::pong);
    QSignalSpy disconnected(&link.socket, &QWebSocket::disconnected);
    link.socket.ping();
    QVERIFY(pongs.wait(kWaitMs)); // answered before the stall

    // Ping until a ping goes unanswered for a whole second.
    QElapsedTimer clock;
    clock.start();
    bool unanswered = false;
    // The stall need not start at once, so pings repeat, each given one second, until one goes
    // unanswered or kWaitMs runs out.
    while (!unanswered && clock.elapsed() < kWaitMs) {
        pongs.clear();
        link.socket.ping();
        unanswered = !pongs.wait(1000);
    }
    QVERIFY(unanswered);
    const int from = link.mark();
    link.socket.ping();
    link.send({{"req_code", 1}, {"id", server.demoLogin}, {"password", server.demoPassword}, {"type", 3}});
    // Once stalled, neither the ping nor the login is answered within 1.5 s, yet the socket stays
    // connected: a connection that looks open and says nothing.
    QVERIFY(link.waitFor(1, from, {}, 1500).isEmpty());
    QCOMPARE(pongs.count(), 0);
    QCOMPARE(disconnected.count(), 0);
    QCOMPARE(link.socket.state(), QAbstractSocket::ConnectedState);
    QVERIFY2(server.stop(), server.errors.constData());
}

void TestRefServer::faultSendsMalformedFrames()
{
    RefServerProcess server;
    QVERIFY(server.start({QStringLiteral("--malformed-every"), QStringLiteral("1"), QStringLiteral("--tick-rate"), QStringLiteral("200")}));
    TerminalLink link;
    QVERIFY(link.open(server.tradeUrl));
    QCOMPARE(link.login(server.demoLogin, server.demoPassword).value("state").toInt(), 1);
    // QTRY polls the counters while the event loop runs. A binary frame and more than one
    // unreadable frame show the broken frames are arriving.
    QTRY_VERIFY_WITH_TIMEOUT(link.binaryFrames > 0 && link.unreadableFrames > 1, kWaitMs);
    bool hugeTicket = false;
    bool keyless = false;
    // Among the readable frames, one array item with a ticket above 2147483647 (2^31 - 1) and one
    // empty object must both be present.
    for (const QJsonObject &m : qAsConst(link.messages)) {
        for (const QJsonValue &item : m.value("array").toArray())
            hugeTicket = hugeTicket || item.toObject().value("ticket").toDouble() > 2147483647.0;
        keyless = keyless || m.isEmpty();
    }
    QVERIFY(hugeTicket);
    QVERIFY(keyless);
    // The real answers still come through between the broken frames.
    const QJsonObject state = link.request({{"req_code", 4}, {"type", 5}}, 4);
    QCOMPARE(state.value("is_last").toInt(), 1);
    QVERIFY2(server.stop(), server.errors.constData());
}

void TestRefServer::faultDelaysEveryAnswer()
{
    RefServerProcess server;
    QVERIFY(server.start({QStringLiteral("--delay-ms"), QStringLiteral("400"), QStringLiteral("--tick-rate"), QStringLiteral("0")}));
    TerminalLink link;
    QVERIFY(link.open(server.tradeUrl));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(link.login(server.demoLogin, server.demoPassword).value("state").toInt(), 1);
    // With --delay-ms 400, the login answer takes at least 400 ms.
    QVERIFY(clock.elapsed() >= 400);
    // Answers keep their order.
    const int from = link.mark();
    // Two requests sent back to back: the refusal for closing ticket 1 (res_code 7) must arrive
    // before the positions (res_code 4) despite the delay.
    link.send({{"req_code", 4}, {"type", 4}, {"order_id", 1}});
    link.send({{"req_code", 4}, {"type", 5}});
    QVERIFY(!link.waitFor(4, from).isEmpty());
    int responseAt = -1;
    int positionsAt = -1;
    for (int i = from; i < link.messages.size(); ++i) {
        const int code = link.messages.at(i).value("res_code").toInt();
        // Only the first frame of each code counts.
        if (code == 7 && responseAt < 0)
            responseAt = i;
        if (code == 4 && positionsAt < 0)
            positionsAt = i;
    }
    QVERIFY(responseAt >= 0 && responseAt < positionsAt);
    QVERIFY2(server.stop(), server.errors.constData());
}

QTEST_MAIN(TestRefServer)
#include "tst_refserver.moc"
