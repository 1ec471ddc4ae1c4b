/*
 * Checks the builders in TradeRequests by turning each body they return into compact JSON text and
 * comparing it with the exact text the server should read, where an empty byte array means the
 * builder gave no body. Each data-driven slot's `_data` partner fills a row table, and the slot of
 * the same name fetches one row per run and makes one comparison. Beside the catalogue, it sweeps
 * every hundredth of a lot up to 1000 lots through the volume conversion. It also checks how
 * seconds ahead become expiry minutes and how `describe` words a request for the journal.
 */
#include "protocol.h"
#include "traderequests.h"

#include <QJsonDocument>
#include <QtTest>

#include <limits>

namespace {

// An empty object becomes an empty QByteArray, not the text "{}", so rows expecting no body
// compare equal to QByteArray(). Any other body is serialised without whitespace to match the
// row's literal byte for byte.
QByteArray compact(const QJsonObject &body)
{
    return body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// A buy limit form that most rows copy and then change in one or two fields. Its 0.57 lot is why
// those rows carry a volume of 5700: one lot is 10000 wire units.
TradeRequests::OrderForm pendingForm()
{
    TradeRequests::OrderForm form;
    form.orderType = OrderType::BuyLimit;
    form.price = 1.0825;
    form.stopLoss = 1.08;
    form.takeProfit = 1.09;
    form.lots = 0.57;
    form.symbol = QStringLiteral("EURUSD");
    return form;
}

} // namespace

// Every trade request body the terminal sends, as the server reads it: the
// whole catalogue as exact JSON (keys in the serialiser's sorted order), wire
// volumes to the nearest whole ten-thousandth of a lot, tickets of 64 bits,
// and no body at all where there is no real ticket, account or symbol.
class tst_TradeRequests : public QObject
{
    Q_OBJECT

private slots:
    void everyBodyOfTheCatalogue_data()
    {
        using namespace TradeRequests;
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QByteArray>("json");
        // 4294967301 is 2^32 + 5, so a ticket cut to 32 bits would print as 5 and fail the
        // comparison instead of passing quietly.
        const qint64 bigTicket = 4294967301LL; // above 2^32

        // 0.57 has no exact double, and 0.57 × 10000 lands just below 5700; the builder must round
        // to the nearest unit, because truncating would send 5699.
        QTest::newRow("one-click sell of 0.57 lot is 5700, not 5699")
            << oneClickOrder("EURUSD", OrderType::Sell, 0.57)
            << QByteArray(R"({"order_type":1,"req_code":4,"symbol":"EURUSD","type":0,"volume":5700})");
        QTest::newRow("one-click buy of 0.29 lot")
            << oneClickOrder("GBPUSD", OrderType::Buy, 0.29)
            << QByteArray(R"({"order_type":0,"req_code":4,"symbol":"GBPUSD","type":0,"volume":2900})");
        QTest::newRow("one-click of 0.01 lot")
            << oneClickOrder("XAUUSD", OrderType::Buy, 0.01)
            << QByteArray(R"({"order_type":0,"req_code":4,"symbol":"XAUUSD","type":0,"volume":100})");
        // A one-click order needs a symbol and a market type (Buy or Sell), and it gives no body
        // for either case here.
        QTest::newRow("one-click without a symbol") << oneClickOrder("", OrderType::Buy, 1) << QByteArray();
        QTest::newRow("one-click as a pending type") << oneClickOrder("EURUSD", OrderType::BuyStop, 1)
                                                     << QByteArray();

        // For an instant order a stop of 0 leaves the "sl" key out, so the body has only "tp".
        // Compare the pending-order row below, where zero stops are sent.
        QTest::newRow("dialog sell: no stop loss, a take profit")
            << instantOrder("EURUSD", OrderType::Sell, 0.57, 1.1, 0, 1.2)
            << QByteArray(R"({"order_type":1,"price":1.1,"req_code":4,"symbol":"EURUSD","tp":1.2,"type":0,"volume":5700})");
        QTest::newRow("dialog buy with both stops")
            << instantOrder("EURUSD", OrderType::Buy, 1.15, 1.1, 1.05, 1.2)
            << QByteArray(R"({"order_type":0,"price":1.1,"req_code":4,"sl":1.05,"symbol":"EURUSD","tp":1.2,"type":0,"volume":11500})");

        OrderForm buyLimit = pendingForm();
        // The default expiry is good-till-cancelled, which puts "t_time":0 on the wire with no
        // "exp_mins" key. A new order carries "order_id":0 and action "type":0.
        QTest::newRow("new buy limit, good till cancelled")
            << placeOrder(buyLimit)
            << QByteArray(R"({"order_id":0,"order_type":2,"price":1.0825,"req_code":4,"sl":1.08,"symbol":"EURUSD","t_time":0,"tp":1.09,"type":0,"volume":5700})");
        OrderForm stopLimit = pendingForm();
        stopLimit.orderType = OrderType::SellStopLimit;
        stopLimit.withStopLimitPrice = true;
        stopLimit.stopLimitPrice = 1.0815;
        stopLimit.stopLoss = 0;
        stopLimit.takeProfit = 0;
        stopLimit.expiration = ExpirationType::Specified;
        stopLimit.expirationMinutes = 90;
        // A specified expiry sends "t_time":2 and adds "exp_mins". Withstop-limit price set,
        // "s_price" is added too. Here "sl" and "tp" stay as 0 rather than being dropped.
        QTest::newRow("new sell stop limit, expiring in 90 minutes, zero stops sent")
            << placeOrder(stopLimit)
            << QByteArray(R"({"exp_mins":90,"order_id":0,"order_type":7,"price":1.0825,"req_code":4,"s_price":1.0815,"sl":0,"symbol":"EURUSD","t_time":2,"tp":0,"type":0,"volume":5700})");
        OrderForm modify = pendingForm();
        modify.action = TradeAction::ModifyOrder;
        modify.ticket = bigTicket;
        modify.expiration = ExpirationType::Today;
        // An expiry of Today maps to "t_time":1 and modifying an order to "type":1. The 64-bit
        // ticket goes out whole as "order_id".
        QTest::newRow("modify an order with a ticket above 2^32")
            << placeOrder(modify)
            << QByteArray(R"({"order_id":4294967301,"order_type":2,"price":1.0825,"req_code":4,"sl":1.08,"symbol":"EURUSD","t_time":1,"tp":1.09,"type":1,"volume":5700})");
        OrderForm position = pendingForm();
        position.action = TradeAction::ModifyPosition;
        position.ticket = 55;
        QTest::newRow("modify a position")
            << placeOrder(position)
            << QByteArray(R"({"order_id":55,"order_type":2,"price":1.0825,"req_code":4,"sl":1.08,"symbol":"EURUSD","t_time":0,"tp":1.09,"type":2,"volume":5700})");
        OrderForm remove = pendingForm();
        remove.action = TradeAction::DeleteOrder;
        remove.ticket = 56;
        QTest::newRow("delete an order from the dialog")
            << placeOrder(remove)
            << QByteArray(R"({"order_id":56,"order_type":2,"price":1.0825,"req_code":4,"sl":1.08,"symbol":"EURUSD","t_time":0,"tp":1.09,"type":3,"volume":5700})");
        OrderForm closeBy = pendingForm();
        closeBy.action = TradeAction::CloseBy;
        closeBy.ticket = bigTicket;
        closeBy.oppositeTicket = 77;
        // Close-by writes the ticket twice, as "order_id" and "position_id", and the opposite
        // ticket as "position_by_id", with action "type":10.
        QTest::newRow("close by an opposite position")
            << placeOrder(closeBy)
            << QByteArray(R"({"order_id":4294967301,"order_type":2,"position_by_id":77,"position_id":4294967301,"price":1.0825,"req_code":4,"sl":1.08,"symbol":"EURUSD","t_time":0,"tp":1.09,"type":10,"volume":5700})");
        OrderForm noOpposite = closeBy;
        noOpposite.oppositeTicket = 0;
        // These four rows are forms whose action and tickets disagree: close-by with no opposite
        // ticket, a modify with no ticket, a new order that names a ticket, and the close action,
        // which placeOrder does not build. Each gives no body.
        QTest::newRow("close by without an opposite ticket") << placeOrder(noOpposite) << QByteArray();
        OrderForm noTicket = modify;
        noTicket.ticket = 0;
        QTest::newRow("modify without a ticket") << placeOrder(noTicket) << QByteArray();
        OrderForm newWithTicket = buyLimit;
        newWithTicket.ticket = 9;
        QTest::newRow("a new order naming a ticket") << placeOrder(newWithTicket) << QByteArray();
        OrderForm closeThroughForm = modify;
        closeThroughForm.action = TradeAction::ClosePosition;
        QTest::newRow("the close mode is not a whole form") << placeOrder(closeThroughForm) << QByteArray();

        // Close and delete bodies carry only the ticket and the action type, 4 and 3. A ticket of
        // zero or below gives no body, as the last two rows show.
        QTest::newRow("close position 1234") << closePosition(1234)
                                             << QByteArray(R"({"order_id":1234,"req_code":4,"type":4})");
        QTest::newRow("close a position above 2^32")
            << closePosition(bigTicket) << QByteArray(R"({"order_id":4294967301,"req_code":4,"type":4})");
        QTest::newRow("delete pending order 1234") << deleteOrder(1234)
                                                   << QByteArray(R"({"order_id":1234,"req_code":4,"type":3})");
        QTest::newRow("close ticket 0") << closePosition(0) << QByteArray();
        QTest::newRow("delete a negative ticket") << deleteOrder(-5) << QByteArray();

        // The login variant adds "is_last":1, and the refresh variant leaves it out. 8589934593 is
        // 2^33 + 1, so the login must travel as 64 bits.
        QTest::newRow("open trades after login, the whole 64-bit account")
            << openTradesAfterLogin(8589934593LL)
            << QByteArray(R"({"is_last":1,"login":8589934593,"req_code":4,"type":5})");
        QTest::newRow("refresh after a response") << refreshOpenTrades(100001)
                                                  << QByteArray(R"({"login":100001,"req_code":4,"type":5})");
        QTest::newRow("open trades of no account") << openTradesAfterLogin(0) << QByteArray();

        // The close-all body carries a fixed "dealer" of 1000 and the mode as "sub_type", and
        // Losing is 2. Account 0 and mode 3 give no body.
        QTest::newRow("close all losing positions")
            << closeAll(100001, CloseAllMode::Losing)
            << QByteArray(R"({"dealer":1000,"login":100001,"req_code":4,"sub_type":2,"type":9})");
        QTest::newRow("close all of no account") << closeAll(0, CloseAllMode::All) << QByteArray();
        QTest::newRow("close all in an unknown mode") << closeAll(100001, 3) << QByteArray();
    }
    void everyBodyOfTheCatalogue()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QByteArray, json);
        QCOMPARE(compact(body), json);
    }

    // The loop runs 100000 cases, from 0.01 to 1000 lots. Each case checks that hundredths /
    // 100.0, which is inexact for most values, still maps to exactly hundredths × 100 units, so
    // 0.57 gives 5700.
    void wireVolumesNeverLoseAUnit()
    {
        // Every lot size a volume box can hold, in steps of 0.01 lot.
        for (int hundredths = 1; hundredths <= 100000; ++hundredths) {
            const QJsonObject body = TradeRequests::oneClickOrder("EURUSD", OrderType::Buy, hundredths / 100.0);
            QCOMPARE(body.value(QLatin1String("volume")).toVariant().toLongLong(), qint64(hundredths) * 100);
        }
    }

    // Minutes are whole seconds divided by 60 and cut down, so 5459 s is 90.98 and becomes 90.
    // Anything below a minute, negatives included, gives 0. The last row is about 4.2 × 10^9
    // minutes, above the int range, so it must clamp to the int maximum instead of wrapping.
    void expiryMinutes_data()
    {
        QTest::addColumn<qint64>("secondsAhead");
        QTest::addColumn<int>("minutes");
        QTest::newRow("90 minutes") << qint64(5400) << 90;
        QTest::newRow("a part minute is cut") << qint64(5459) << 90;
        QTest::newRow("less than a minute") << qint64(59) << 0;
        QTest::newRow("in the past") << qint64(-600) << 0;
        QTest::newRow("year 9999 stays within an int")
            << qint64(253402300799LL - 1700000000LL) << std::numeric_limits<int>::max();
    }
    void expiryMinutes()
    {
        QFETCH(qint64, secondsAhead);
        QFETCH(int, minutes);
        QCOMPARE(TradeRequests::expirationMinutes(secondsAhead), minutes);
    }

    // How the journal names a request whose verdict will not come: what it
    // asked, the kind, ticket, volume and symbol it names, and for a close
    // or delete, which name only a ticket, those of the trade it acts on.
    void aRequestIsNamedForTheJournal_data()
    {
        // The symbol and lots columns are what the caller already knows about the trade. An empty
        // symbol and 0.0 mean it knows nothing, and the wording then falls back on what the body
        // itself names.
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("lots");
        QTest::addColumn<QString>("named");
        TradeRequests::OrderForm modify = pendingForm();
        modify.action = TradeAction::ModifyOrder;
        modify.ticket = 602;
        TradeRequests::OrderForm closeBy = pendingForm();
        closeBy.action = TradeAction::CloseBy;
        closeBy.ticket = 501;
        closeBy.oppositeTicket = 502;
        QTest::newRow("one-click sell") << TradeRequests::oneClickOrder(QStringLiteral("EURUSD"), OrderType::Sell, 0.29)
                                        << QString() << 0.0 << "new order sell 0.29 lots EURUSD";
        QTest::newRow("modify of a buy limit") << TradeRequests::placeOrder(modify) << QString() << 0.0
                                               << "modify order buy limit #602 0.57 lots EURUSD";
        QTest::newRow("close by") << TradeRequests::placeOrder(closeBy) << QString() << 0.0
                                  << "close by #501 by #502 0.57 lots EURUSD";
        // A close body names only a ticket, so GBPUSD and 1.5 come from the caller; lots are
        // printed with two decimals, as "1.50".
        QTest::newRow("close, its position known") << TradeRequests::closePosition(3000000001LL) << "GBPUSD" << 1.5
                                                   << "close position #3000000001 1.50 lots GBPUSD";
        QTest::newRow("delete, its order unknown") << TradeRequests::deleteOrder(7) << QString() << 0.0
                                                   << "delete order #7";
        QTest::newRow("close all losing") << TradeRequests::closeAll(1001, CloseAllMode::Losing) << QString() << 0.0
                                          << "close all losing positions";
        // An action type with no known name is worded by its number alone.
        QTest::newRow("an action of no name") << QJsonObject{ { "req_code", 4 }, { "type", 77 } } << QString() << 0.0
                                              << "trade request of type 77";
        // A line break and the right-to-left override in the symbol are written as escape text, so
        // the journal line stays one line and reads left to right.
        QTest::newRow("a symbol that would break the line")
            << TradeRequests::oneClickOrder(QStringLiteral("EUR\nUSD\u202e"), OrderType::Buy, 0.01) << QString() << 0.0
            << "new order buy 0.01 lots EUR\\nUSD\\u202e";
    }
    void aRequestIsNamedForTheJournal()
    {
        QFETCH(QJsonObject, request);
        QFETCH(QString, symbol);
        QFETCH(double, lots);
        QFETCH(QString, named);
        QCOMPARE(TradeRequests::describe(request, symbol, lots), named);
    }
};

// The tests only build and compare JSON, so no widget application is needed.
QTEST_GUILESS_MAIN(tst_TradeRequests)
#include "tst_traderequests.moc"
