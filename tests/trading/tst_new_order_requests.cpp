#include "new_order.h"

#include "logindialog.h"
#include "modalboxcloser.h"
#include "orderdialogfixture.h"
#include "testsupport.h"
#include "tradeclient.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <ctime>

using TestSupport::OrderDialogFixture;

namespace {

const QJsonArray kPositions = OrderDialogFixture::samplePositions();
const QJsonArray kOrders = OrderDialogFixture::sampleOrders();
const QString kReadOnlyWarning = QStringLiteral("Trade operations restricted in Read Only Mode.");
const QString kWaiting = QStringLiteral("Please wait while request sending...");

// Indices of the dialog's boxes, as the trader finds them.
constexpr int kPendingOrder = 1;
constexpr int kGoodTillCancelled = 0;
constexpr int kToday = 1;
constexpr int kSpecified = 2;

const QString kUnchosenExpiry =
    QStringLiteral("Choose an expiration for the order: the server does not report its current one.");
const QString kZeroPrice = QStringLiteral("Enter a price above 0 for the order: a pending order cannot be placed at 0.");

// The trader opens the box's list with the mouse and clicks the item. The
// list takes no click right after it opened (the one that opened it counts
// as a double click), so the click is repeated until it takes one.
bool pickWithMouse(QComboBox *box, int index)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView *list = box->view();
    if (!QTest::qWaitFor([&] { return list->isVisible(); }))
        return false;
    return QTest::qWaitFor([&] {
        // The row of the item, across the list as it is now laid out.
        const int row = list->visualRect(list->model()->index(index, box->modelColumn())).center().y();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(list->viewport()->width() / 2, row));
        return !list->isVisible();
    }) && box->currentIndex() == index;
}

// The trader replaces what the box shows with the keyboard.
void typeInto(QDoubleSpinBox *box, const QString &text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// The request of a new pending order as the server receives it; a stop
// limit carries its limit price.
QString pendingRequest(int orderType, const QString &symbol, const QString &price, const QString &stopLoss = "0",
                       const QString &limitPrice = QString())
{
    const QString limit = limitPrice.isEmpty() ? QString() : QStringLiteral(R"("s_price":%1,)").arg(limitPrice);
    return QStringLiteral(R"({"login":1001,"order_id":0,"order_type":%1,"price":%2,"req_code":4,%3"sl":%4,"symbol":"%5","t_time":0,"tp":0,"type":0,"volume":100})")
        .arg(QString::number(orderType), price, limit, stopLoss, symbol);
}

} // namespace

// What the order dialog's three buttons send, exactly as the trade server
// receives it, and what is logged for it.
class tst_NewOrderRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.132"); }
    void init()
    {
        TestSupport::resetConfigRoot();
        readOnlyMode = false;
    }
    void cleanup() { readOnlyMode = false; }

    void eachButtonSendsItsRequest_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("ticket");
        QTest::addColumn<QVariantMap>("form"); // what the trader sets, by widget
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("request");

        QTest::newRow("sell 0.57 lot at the bid, take profit only")
            << "EURUSD" << 0 << qint64(0)
            << QVariantMap{ { "volumeSpinBox", 0.57 }, { "priceSpinBox", 1.5 }, { "takeprofitSpinBox", 1.2 } }
            << "sellButton"
            << R"({"login":1001,"order_type":1,"price":1.10012,"req_code":4,"symbol":"EURUSD","tp":1.2,"type":0,"volume":5700})";
        QTest::newRow("buy at the ask with both stops")
            << "EURUSD" << 0 << qint64(0)
            << QVariantMap{ { "volumeSpinBox", 1.15 }, { "stopLossSpinBox", 1.09 }, { "takeprofitSpinBox", 1.12 } }
            << "buyButton"
            << R"({"login":1001,"order_type":0,"price":1.10025,"req_code":4,"sl":1.09,"symbol":"EURUSD","tp":1.12,"type":0,"volume":11500})";
        QTest::newRow("sell stop limit")
            << "EURUSD" << 0 << qint64(0)
            << QVariantMap{ { "orederTypeComboBox", 1 }, { "pendingOrderTypeBox", 5 }, { "volumeSpinBox", 0.57 },
                            { "priceSpinBox", 1.099 }, { "stopLimitPriceSpinBox", 1.0995 } }
            << "placeButton"
            << R"({"login":1001,"order_id":0,"order_type":7,"price":1.099,"req_code":4,"s_price":1.0995,"sl":0,"symbol":"EURUSD","t_time":0,"tp":0,"type":0,"volume":5700})";
        QTest::newRow("buy limit, good till cancelled")
            << "EURUSD" << 0 << qint64(0)
            << QVariantMap{ { "orederTypeComboBox", 1 }, { "pendingOrderTypeBox", 0 }, { "priceSpinBox", 1.095 },
                            { "stopLimitPriceSpinBox", 1.0995 } }
            << "placeButton"
            << R"({"login":1001,"order_id":0,"order_type":2,"price":1.095,"req_code":4,"sl":0,"symbol":"EURUSD","t_time":0,"tp":0,"type":0,"volume":100})";
        QTest::newRow("buy stop expiring in 90 minutes")
            << "EURUSD" << 0 << qint64(0)
            << QVariantMap{ { "orederTypeComboBox", 1 }, { "pendingOrderTypeBox", 2 }, { "priceSpinBox", 1.105 },
                            { "expTypeBox", 2 }, { "minutesAhead", 90 } }
            << "placeButton"
            << R"({"exp_mins":90,"login":1001,"order_id":0,"order_type":4,"price":1.105,"req_code":4,"sl":0,"symbol":"EURUSD","t_time":2,"tp":0,"type":0,"volume":100})";
        QTest::newRow("sell limit for today")
            << "USDJPY" << 0 << qint64(0)
            << QVariantMap{ { "orederTypeComboBox", 1 }, { "pendingOrderTypeBox", 1 }, { "priceSpinBox", 151.5 },
                            { "expTypeBox", 1 } }
            << "placeButton"
            << R"({"login":1001,"order_id":0,"order_type":3,"price":151.5,"req_code":4,"sl":0,"symbol":"USDJPY","t_time":1,"tp":0,"type":0,"volume":100})";
        QTest::newRow("modify a buy limit order to expire today")
            << "EURUSD" << 1 << qint64(602) << QVariantMap{ { "priceSpinBox", 1.091 }, { "expTypeBox", 1 } }
            << "placeButton"
            << R"({"login":1001,"order_id":602,"order_type":2,"price":1.091,"req_code":4,"sl":1.08,"symbol":"EURUSD","t_time":1,"tp":1.12,"type":1,"volume":3000})";
        QTest::newRow("modify a position's stop loss")
            << "EURUSD" << 2 << qint64(501) << QVariantMap{ { "stopLossSpinBox", 1.085 } } << "placeButton"
            << R"({"login":1001,"order_id":501,"order_type":2,"price":1.09876,"req_code":4,"sl":1.085,"symbol":"EURUSD","t_time":0,"tp":1.12345,"type":2,"volume":5700})";
        QTest::newRow("delete a buy stop limit order")
            << "USDJPY" << 3 << qint64(601) << QVariantMap() << "placeButton"
            << R"({"login":1001,"order_id":601,"order_type":6,"price":151.5,"req_code":4,"sl":150,"symbol":"USDJPY","t_time":0,"tp":153,"type":3,"volume":2000})";
        QTest::newRow("close a position")
            << "EURUSD" << 4 << qint64(501) << QVariantMap() << "placeButton"
            << R"({"login":1001,"order_id":501,"req_code":4,"type":4})";
        QTest::newRow("close by the chosen opposite position")
            << "EURUSD" << 10 << qint64(501) << QVariantMap() << "placeButton"
            << R"({"login":1001,"order_id":501,"order_type":2,"position_by_id":502,"position_id":501,"price":1.09876,"req_code":4,"sl":1.08123,"symbol":"EURUSD","t_time":0,"tp":1.12345,"type":10,"volume":5700})";
    }
    void eachButtonSendsItsRequest()
    {
        QFETCH(QString, symbol);
        QFETCH(int, mode);
        QFETCH(qint64, ticket);
        QFETCH(QVariantMap, form);
        QFETCH(QString, button);
        QFETCH(QString, request);

        OrderDialogFixture t;
        QVERIFY(t.setUp());
        QVERIFY(t.sendTrades(kPositions, kOrders));
        New_Order *dialog = t.dialog();
        dialog->setCurrentSymbol(symbol);
        dialog->setMode(mode, ticket);
        dialog->show();
        for (auto it = form.cbegin(); it != form.cend(); ++it) {
            if (auto *box = dialog->findChild<QComboBox *>(it.key()))
                box->setCurrentIndex(it.value().toInt());
            else if (auto *spin = dialog->findChild<QDoubleSpinBox *>(it.key()))
                spin->setValue(it.value().toDouble());
        }
        // Half a minute beyond the whole minutes, so that a slow run still
        // counts the same.
        if (form.contains("minutesAhead"))
            t.widget<QDateTimeEdit>("expDateTimeEdit")
                ->setDateTime(QDateTime::currentDateTime().addSecs(form.value("minutesAhead").toInt() * 60 + 30));

        TestSupport::LoggedLines orders(QStringLiteral("Order Request"));
        QTest::mouseClick(t.widget<QPushButton>(button.toLatin1().constData()), Qt::LeftButton);
        QCOMPARE(t.requestsSentSoFar(), QStringList{ request });
        QCOMPARE(t.widget<QLabel>("responseLabel")->text(), QStringLiteral("Please wait while request sending..."));
        QVERIFY(t.widget<QLabel>("responseLabel")->isVisible());
        QVERIFY(!t.widget<QPushButton>("placeButton")->isVisible());
        if (button == "placeButton")
            QCOMPARE(orders.lines(),
                     QStringList{ QStringLiteral("Pending Order Request: %1").arg(mode == 4 ? QString() : symbol) });
    }

    // A new order's prices start from the quote of its own symbol, whatever
    // trade the dialog showed before: the ask for a buy kind, the bid for a
    // sell kind. The bid and ask of the fixture: EURUSD 1.10012/1.10025,
    // USDJPY 150.123/150.145.
    void aNewOrderStartsFromItsOwnSymbolsQuote_data()
    {
        QTest::addColumn<qint64>("previousTicket");
        QTest::addColumn<QString>("menuEntry"); // empty: a double click on its row
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("kind"); // item of the pending-type box
        QTest::addColumn<QString>("request");

        QTest::newRow("buy stop after modifying a GBPUSD position at 1.25")
            << qint64(504) << "Modify Position" << "EURUSD" << 2 << pendingRequest(4, "EURUSD", "1.10025");
        QTest::newRow("sell limit after modifying a EURUSD position at 1.09876")
            << qint64(501) << "Modify Position" << "EURUSD" << 1 << pendingRequest(3, "EURUSD", "1.10012");
        QTest::newRow("sell stop limit after modifying a USDJPY stop limit at 151.5 / 151.2")
            << qint64(601) << "" << "EURUSD" << 5
            << pendingRequest(7, "EURUSD", "1.10012", "0", "1.10012");
        QTest::newRow("buy limit after modifying a EURUSD buy limit at 1.09")
            << qint64(602) << "" << "EURUSD" << 0 << pendingRequest(2, "EURUSD", "1.10025");
        QTest::newRow("a 3-digit buy stop limit after a 5-digit position")
            << qint64(501) << "Modify Position" << "USDJPY" << 4
            << pendingRequest(6, "USDJPY", "150.145", "0", "150.145");
    }
    void aNewOrderStartsFromItsOwnSymbolsQuote()
    {
        QFETCH(qint64, previousTicket);
        QFETCH(QString, menuEntry);
        QFETCH(QString, symbol);
        QFETCH(int, kind);
        QFETCH(QString, request);
        OrderDialogFixture t;
        QVERIFY(t.setUpOnScreenWithTrades());
        auto *price = t.widget<QDoubleSpinBox>("priceSpinBox");
        QVERIFY(t.openFromTradeTable(previousTicket, menuEntry));
        QVERIFY(price->value() > 0); // the trade's own price
        QTest::keyClick(t.dialog(), Qt::Key_Escape);
        QVERIFY(!t.dialog()->isVisible());

        QVERIFY(t.openNewOrderFor(symbol));
        QVERIFY(t.choose("orederTypeComboBox", kPendingOrder));
        QVERIFY(t.choose("pendingOrderTypeBox", kind));
        QVERIFY(price->isVisible());
        t.click("placeButton");
        QCOMPARE(t.requestsSentSoFar(), QStringList{ request });
    }

    // The trader's own price and stop loss stay while the form switches
    // between market and pending; another symbol brings its own quote and
    // no stops.
    void aTypedPriceStaysWithItsSymbol_data()
    {
        QTest::addColumn<QString>("otherSymbol"); // chosen in the dialog; empty: none
        QTest::addColumn<QString>("request");
        QTest::newRow("kept for the same symbol")
            << "" << pendingRequest(2, "EURUSD", "1.09512", "1.085");
        QTest::newRow("replaced by another symbol's quote")
            << "USDJPY" << pendingRequest(2, "USDJPY", "150.145");
    }
    void aTypedPriceStaysWithItsSymbol()
    {
        QFETCH(QString, otherSymbol);
        QFETCH(QString, request);
        OrderDialogFixture t;
        QVERIFY(t.setUpOnScreenWithTrades());
        auto *price = t.widget<QDoubleSpinBox>("priceSpinBox");
        auto *stopLoss = t.widget<QDoubleSpinBox>("stopLossSpinBox");
        QVERIFY(t.openNewOrderFor(QStringLiteral("EURUSD")));
        QVERIFY(t.choose("orederTypeComboBox", kPendingOrder));
        QVERIFY(t.choose("pendingOrderTypeBox", 0)); // Buy Limit
        QCOMPARE(price->value(), 1.10025);
        typeInto(price, QStringLiteral("1.09512"));
        typeInto(stopLoss, QStringLiteral("1.085"));
        QVERIFY(t.choose("orederTypeComboBox", 0));
        QVERIFY(t.choose("orederTypeComboBox", kPendingOrder));
        QCOMPARE(price->value(), 1.09512);
        QCOMPARE(stopLoss->value(), 1.085);
        if (!otherSymbol.isEmpty()) {
            auto *symbols = t.widget<QComboBox>("symbolComboBox");
            QVERIFY(t.choose("symbolComboBox", symbols->findText(otherSymbol)));
        }
        t.click("placeButton");
        QCOMPARE(t.requestsSentSoFar(), QStringList{ request });
    }

    // GBPUSD has not ticked: nothing offers the price of the EURUSD position
    // the dialog showed before, nor, when the trader switches the dialog's
    // symbol box to it, the price and stops set for the symbol switched
    // from; every price box shows 0 and the symbol's first quote fills the
    // price the trader has not typed (the ask for a buy kind, the bid for a
    // sell kind). A market order goes at no price of its own (the server
    // prices it); a pending one at 0 is refused.
    void aSymbolWithoutQuoteOffersNoOtherPrice_data()
    {
        QTest::addColumn<QString>("from"); // the symbol switched from in the dialog; empty: opened for GBPUSD
        QTest::addColumn<bool>("mouse");   // the switch by the mouse, else by the arrow keys
        QTest::addColumn<int>("kind");     // item of the pending-type box; -1: a market Buy
        QTest::addColumn<QString>("typed"); // the price the trader types before the quote; empty: none
        QTest::addColumn<bool>("quoted");   // GBPUSD ticks 1.26512/1.26530 before the click
        QTest::addColumn<QString>("request"); // empty: refused
        const QString marketBuy =
            R"({"login":1001,"order_type":0,"price":0,"req_code":4,"symbol":"GBPUSD","type":0,"volume":100})";
        QTest::newRow("buy before any quote") << "" << false << -1 << "" << false << marketBuy;
        QTest::newRow("buy limit before any quote") << "" << false << 0 << "" << false << "";
        QTest::newRow("buy limit after the first quote")
            << "" << false << 0 << "" << true << pendingRequest(2, "GBPUSD", "1.2653");
        QTest::newRow("buy limit typed before the first quote")
            << "" << false << 0 << "1.26" << true << pendingRequest(2, "GBPUSD", "1.26");
        QTest::newRow("buy switched to from USDJPY by keys, before any quote")
            << "USDJPY" << false << -1 << "" << false << marketBuy;
        QTest::newRow("buy limit switched to from USDJPY by keys, then the first quote")
            << "USDJPY" << false << 0 << "" << true << pendingRequest(2, "GBPUSD", "1.2653");
        QTest::newRow("sell stop limit switched to from EURUSD by mouse, then the first quote")
            << "EURUSD" << true << 5 << "" << true << pendingRequest(7, "GBPUSD", "1.26512", "0", "1.26512");
        QTest::newRow("sell limit switched to from EURUSD by mouse, typed before the first quote")
            << "EURUSD" << true << 1 << "1.27" << true << pendingRequest(3, "GBPUSD", "1.27");
        QTest::newRow("buy stop switched to from EURUSD by mouse, before any quote")
            << "EURUSD" << true << 2 << "" << false << "";
    }
    void aSymbolWithoutQuoteOffersNoOtherPrice()
    {
        QFETCH(QString, from);
        QFETCH(bool, mouse);
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(bool, quoted);
        QFETCH(QString, request);
        const QString symbol = QStringLiteral("GBPUSD");
        OrderDialogFixture t;
        QVERIFY(t.setUpOnScreenWithTrades());
        auto *price = t.widget<QDoubleSpinBox>("priceSpinBox");
        const QList<QDoubleSpinBox *> priceBoxes = { price, t.widget<QDoubleSpinBox>("stopLimitPriceSpinBox"),
                                                     t.widget<QDoubleSpinBox>("stopLossSpinBox"),
                                                     t.widget<QDoubleSpinBox>("takeprofitSpinBox") };
        QVERIFY(t.openFromTradeTable(501, QStringLiteral("Modify Position")));
        QCOMPARE(price->value(), 1.09876);
        QTest::keyClick(t.dialog(), Qt::Key_Escape);

        QVERIFY(t.openNewOrderFor(from.isEmpty() ? symbol : from));
        if (kind >= 0) {
            QVERIFY(t.choose("orederTypeComboBox", kPendingOrder));
            QVERIFY(t.choose("pendingOrderTypeBox", kind));
        }
        if (!from.isEmpty()) {
            // A price and stops of the trader's for the symbol switched from.
            const TickData quote = t.dialog()->lastTick(from);
            const auto text = [&](double value) { return QString::number(value, 'f', quote.digits); };
            if (kind >= 0)
                typeInto(price, text(quote.bid * 0.995));
            typeInto(priceBoxes.at(2), text(quote.bid * 0.99));
            typeInto(priceBoxes.at(3), text(quote.ask * 1.01));
            for (QDoubleSpinBox *box : priceBoxes)
                QVERIFY2(box->value() > 0, qPrintable(box->objectName()));
            auto *symbols = t.widget<QComboBox>("symbolComboBox");
            const int index = symbols->findText(symbol);
            QCOMPARE(qAbs(index - symbols->currentIndex()), 1); // no symbol passed on the way
            QVERIFY(mouse ? pickWithMouse(symbols, index) : t.choose("symbolComboBox", index));
        }
        QCOMPARE(t.dialog()->currentSymbol(), symbol);
        for (QDoubleSpinBox *box : priceBoxes)
            QVERIFY2(box->value() == 0, qPrintable(QStringLiteral("%1 shows %2").arg(box->objectName()).arg(box->value())));
        QCOMPARE(t.widget<QPushButton>("buyButton")->text(), QStringLiteral("Buy"));
        if (!typed.isEmpty())
            typeInto(price, typed);
        if (quoted)
            QVERIFY(t.sendTick(OrderDialogFixture::tick(symbol, 1.26512, 1.2653)));
        ModalBoxCloser closer;
        t.click(kind < 0 ? "buyButton" : "placeButton");
        if (request.isEmpty()) {
            QCOMPARE(closer.count(), 1);
            QCOMPARE(closer.text(), kZeroPrice);
            QCOMPARE(t.requestsSentSoFar(), QStringList());
        } else {
            QCOMPARE(closer.count(), 0);
            QCOMPARE(t.requestsSentSoFar(), QStringList{ request });
        }
    }

    // A price the trader typed stays when the pending kind changes, each of
    // the two price boxes on its own; the one not typed in follows the new
    // kind's quote (EURUSD 1.10012/1.10025: the ask for a buy kind, the bid
    // for a sell kind).
    void aTypedPriceStaysAtAChangeOfKind_data()
    {
        QTest::addColumn<int>("kind"); // items of the pending-type box
        QTest::addColumn<QString>("typedBox");
        QTest::addColumn<int>("newKind");
        QTest::addColumn<QString>("request");
        QTest::newRow("stop-limit price typed, buy stop limit to sell stop limit")
            << 4 << "stopLimitPriceSpinBox" << 5 << pendingRequest(7, "EURUSD", "1.10012", "0", "1.0999");
        QTest::newRow("stop-limit price typed, sell stop limit to buy stop limit")
            << 5 << "stopLimitPriceSpinBox" << 4 << pendingRequest(6, "EURUSD", "1.10025", "0", "1.0999");
        QTest::newRow("price typed, buy stop limit to sell stop limit")
            << 4 << "priceSpinBox" << 5 << pendingRequest(7, "EURUSD", "1.0999", "0", "1.10012");
        QTest::newRow("price typed at a buy limit, then a sell stop limit")
            << 0 << "priceSpinBox" << 5 << pendingRequest(7, "EURUSD", "1.0999", "0", "1.10012");
    }
    void aTypedPriceStaysAtAChangeOfKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, typedBox);
        QFETCH(int, newKind);
        QFETCH(QString, request);
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        QVERIFY(t.showOnScreen());
        QVERIFY(t.openNewOrderFor(QStringLiteral("EURUSD")));
        QVERIFY(t.choose("orederTypeComboBox", kPendingOrder));
        QVERIFY(t.choose("pendingOrderTypeBox", kind));
        auto *typedInto = t.widget<QDoubleSpinBox>(typedBox.toLatin1().constData());
        typeInto(typedInto, QStringLiteral("1.0999"));
        QCOMPARE(typedInto->value(), 1.0999);
        QVERIFY(pickWithMouse(t.widget<QComboBox>("pendingOrderTypeBox"), newKind));
        QCOMPARE(typedInto->value(), 1.0999);
        t.click("placeButton");
        QCOMPARE(t.requestsSentSoFar(), QStringList{ request });
    }

    // Only a stop limit has a stop-limit price: the box opens for no other
    // kind, also in a modify and in a mode prepared after a stop limit's,
    // and a request carries "s_price" only from an open box. A value typed
    // for a plain stop would go out, the server would ignore it, and the
    // trader would believe a limit set.
    void onlyAStopLimitTakesAStopLimitPrice_data()
    {
        QTest::addColumn<qint64>("previousTicket"); // prepared first; 0: none
        QTest::addColumn<QString>("previousMenu");  // empty: a double click on its row
        QTest::addColumn<qint64>("ticket");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<bool>("open");
        QTest::newRow("modify a buy stop") << qint64(0) << "" << qint64(611) << "" << false;
        QTest::newRow("modify a sell stop") << qint64(0) << "" << qint64(612) << "" << false;
        QTest::newRow("modify a buy limit") << qint64(0) << "" << qint64(602) << "" << false;
        QTest::newRow("modify a buy stop limit") << qint64(0) << "" << qint64(613) << "" << true;
        QTest::newRow("modify a sell stop limit") << qint64(0) << "" << qint64(614) << "" << true;
        QTest::newRow("modify a buy stop after a buy stop limit") << qint64(613) << "" << qint64(611) << "" << false;
        QTest::newRow("modify a buy stop limit after deleting one")
            << qint64(601) << "Delete Order" << qint64(613) << "" << true;
        QTest::newRow("modify a position after a buy stop limit")
            << qint64(613) << "" << qint64(501) << "Modify Position" << false;
        QTest::newRow("close by after a sell stop limit")
            << qint64(614) << "" << qint64(501) << "Close By Hedge" << false;
    }
    void onlyAStopLimitTakesAStopLimitPrice()
    {
        QFETCH(qint64, previousTicket);
        QFETCH(QString, previousMenu);
        QFETCH(qint64, ticket);
        QFETCH(QString, menu);
        QFETCH(bool, open);
        using TestSupport::orderJson;
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        QJsonArray orders = kOrders;
        orders.append(orderJson(611, QStringLiteral("EURUSD"), 4, 0.1, 1.105, 5));
        orders.append(orderJson(612, QStringLiteral("EURUSD"), 5, 0.1, 1.095, 5));
        orders.append(orderJson(613, QStringLiteral("EURUSD"), 6, 0.1, 1.105, 5, { { "s_price", 1.104 } }));
        orders.append(orderJson(614, QStringLiteral("EURUSD"), 7, 0.1, 1.095, 5, { { "s_price", 1.096 } }));
        QVERIFY(t.sendTrades(kPositions, orders));
        QVERIFY(t.showOnScreen());
        if (previousTicket != 0) {
            QVERIFY(t.openFromTradeTable(previousTicket, previousMenu));
            QTest::keyClick(t.dialog(), Qt::Key_Escape);
            QVERIFY(!t.dialog()->isVisible());
        }
        QVERIFY(t.openFromTradeTable(ticket, menu));
        auto *stopLimit = t.widget<QDoubleSpinBox>("stopLimitPriceSpinBox");
        QCOMPARE(stopLimit->isEnabled(), open);
        auto *expiry = t.widget<QComboBox>("expTypeBox");
        if (expiry->isVisible())
            QVERIFY(pickWithMouse(expiry, kGoodTillCancelled));
        // A closed box takes no keys.
        if (stopLimit->isVisible())
            typeInto(stopLimit, QStringLiteral("1.1"));
        t.click("placeButton");
        const QStringList sent = t.requestsSentSoFar();
        QCOMPARE(sent.size(), 1);
        QVERIFY2(sent.first().contains(QLatin1String("s_price")) == open, qPrintable(sent.first()));
        if (open)
            QVERIFY2(sent.first().contains(QLatin1String(R"("s_price":1.1,)")), qPrintable(sent.first()));
    }

    // The server refuses a pending order at 0: the dialog refuses it before
    // sending and says why, and the form stays for a price. GBPUSD has no
    // quote, so its new order's boxes show 0 until the trader types.
    void aPendingOrderAtZeroIsRefused_data()
    {
        QTest::addColumn<qint64>("ticket"); // 0: a new GBPUSD order of the kind below
        QTest::addColumn<int>("kind");      // item of the pending-type box
        QTest::addColumn<QString>("price"); // typed; empty: as the form shows it
        QTest::addColumn<QString>("limitPrice");
        QTest::addColumn<QString>("request"); // empty: refused
        QTest::newRow("buy limit before any quote") << qint64(0) << 0 << "" << "" << "";
        QTest::newRow("buy limit at the smallest step, before any quote")
            << qint64(0) << 0 << "0.00001" << "" << pendingRequest(2, "GBPUSD", "1e-05");
        QTest::newRow("buy stop limit, only its price typed") << qint64(0) << 4 << "1.27" << "" << "";
        QTest::newRow("sell stop limit, only its stop-limit price typed") << qint64(0) << 5 << "" << "1.265" << "";
        QTest::newRow("buy stop limit, both prices typed")
            << qint64(0) << 4 << "1.27" << "1.269" << pendingRequest(6, "GBPUSD", "1.27", "0", "1.269");
        QTest::newRow("modify a buy limit to a price of 0") << qint64(602) << 0 << "0" << "" << "";
        QTest::newRow("modify a buy stop limit to a stop-limit price of 0") << qint64(601) << 4 << "" << "0" << "";
        QTest::newRow("modify a buy stop limit to the smallest stop-limit price")
            << qint64(601) << 4 << "" << "0.001"
            << R"({"login":1001,"order_id":601,"order_type":6,"price":151.5,"req_code":4,"s_price":0.001,"sl":150,"symbol":"USDJPY","t_time":0,"tp":153,"type":1,"volume":2000})";
    }
    void aPendingOrderAtZeroIsRefused()
    {
        QFETCH(qint64, ticket);
        QFETCH(int, kind);
        QFETCH(QString, price);
        QFETCH(QString, limitPrice);
        QFETCH(QString, request);
        OrderDialogFixture t;
        QVERIFY(t.setUpOnScreenWithTrades());
        if (ticket == 0) {
            QVERIFY(t.openNewOrderFor(QStringLiteral("GBPUSD")));
            QVERIFY(t.choose("orederTypeComboBox", kPendingOrder));
            QVERIFY(t.choose("pendingOrderTypeBox", kind));
        } else {
            QVERIFY(t.openFromTradeTable(ticket));
            QCOMPARE(t.widget<QComboBox>("pendingOrderTypeBox")->currentIndex(), kind);
            QVERIFY(pickWithMouse(t.widget<QComboBox>("expTypeBox"), kGoodTillCancelled));
        }
        auto *priceBox = t.widget<QDoubleSpinBox>("priceSpinBox");
        auto *limitBox = t.widget<QDoubleSpinBox>("stopLimitPriceSpinBox");
        if (!price.isEmpty())
            typeInto(priceBox, price);
        if (!limitPrice.isEmpty())
            typeInto(limitBox, limitPrice);
        const double shownPrice = priceBox->value();
        const double shownLimit = limitBox->value();
        auto *place = t.widget<QPushButton>("placeButton");
        const QString placeText = place->text();

        ModalBoxCloser closer;
        t.click("placeButton");
        if (!request.isEmpty()) {
            QCOMPARE(closer.count(), 0);
            QCOMPARE(t.requestsSentSoFar(), QStringList{ request });
            return;
        }
        QCOMPARE(closer.count(), 1);
        QCOMPARE(closer.title(), QStringLiteral("Warning"));
        QCOMPARE(closer.text(), kZeroPrice);
        QCOMPARE(t.requestsSentSoFar(), QStringList());
        // The form stays as the trader left it, for a price.
        QVERIFY(t.dialog()->isVisible());
        QVERIFY(place->isVisible());
        QCOMPARE(place->text(), placeText);
        QVERIFY(!t.widget<QLabel>("responseLabel")->isVisible());
        QCOMPARE(priceBox->value(), shownPrice);
        QCOMPARE(limitBox->value(), shownLimit);
        QVERIFY(priceBox->isEnabled());
    }

    void aMarketOrderIsLoggedWithItsVolume()
    {
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        t.dialog()->setMode(0, 0);
        t.widget<QDoubleSpinBox>("volumeSpinBox")->setValue(0.57);
        TestSupport::LoggedLines sells(QStringLiteral("Sell Order"));
        QTest::mouseClick(t.widget<QPushButton>("sellButton"), Qt::LeftButton);
        QCOMPARE(sells.lines(), QStringList{ QStringLiteral("Sell Order: Symbol: EURUSD, Volume: 0.57") });
    }

    void enterInTheVolumeBoxSendsNothing()
    {
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        New_Order *dialog = t.dialog();
        dialog->setMode(0, 0);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto *volume = t.widget<QDoubleSpinBox>("volumeSpinBox");
        volume->setFocus();
        QTest::keyClick(volume, Qt::Key_Return);
        QTest::keyClick(volume, Qt::Key_Enter);
        QCOMPARE(t.requestsSentSoFar(), QStringList());
        QVERIFY(dialog->isVisible());
        QVERIFY(t.widget<QPushButton>("sellButton")->isVisible());
    }

    void aRequestCarriesTheSymbolOfItsRecord()
    {
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        // A position in a symbol the catalogue does not hold.
        QVERIFY(t.sendTrades({ TestSupport::positionJson(701, QStringLiteral("XAUUSD"), QStringLiteral("buy"), 0.1, 2000.5,
                                                         2, { { "sl", 1990.25 } }) }));
        t.dialog()->setCurrentSymbol(QStringLiteral("XAUUSD"));
        t.dialog()->setMode(2, 701);
        QCOMPARE(t.widget<QDoubleSpinBox>("stopLossSpinBox")->value(), 1990.25);
        QTest::mouseClick(t.widget<QPushButton>("placeButton"), Qt::LeftButton);
        const QStringList sent = t.requestsSentSoFar();
        QCOMPARE(sent.size(), 1);
        QVERIFY2(sent.first().contains(QLatin1String(R"("symbol":"XAUUSD")")), qPrintable(sent.first()));
        QVERIFY2(sent.first().contains(QLatin1String(R"("sl":1990.25)")), qPrintable(sent.first()));
    }

    // An order of a symbol the catalogue lacks cannot be selected in the
    // symbol box: only its own record gives the price boxes their decimals.
    void aModifyKeepsTheDecimalsOfItsOrder()
    {
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        QVERIFY(t.sendTrades({}, { TestSupport::orderJson(603, QStringLiteral("EURCHF"), 2, 0.1, 0.96123, 5,
                                                          { { "sl", 0.95432 }, { "tp", 0.98765 } }) }));
        QVERIFY(t.showOnScreen());
        // The trader looked at a 3-digit symbol last.
        QVERIFY(t.openNewOrderFor(QStringLiteral("USDJPY")));
        QTest::keyClick(t.dialog(), Qt::Key_Escape);
        QVERIFY(!t.dialog()->isVisible());

        QVERIFY(t.openFromTradeTable(603));
        QCOMPARE(t.widget<QPushButton>("placeButton")->text(), QStringLiteral("Modify Order #603"));
        QVERIFY(pickWithMouse(t.widget<QComboBox>("expTypeBox"), kGoodTillCancelled));
        t.click("placeButton");
        QCOMPARE(t.requestsSentSoFar(),
                 QStringList{ R"({"login":1001,"order_id":603,"order_type":2,"price":0.96123,"req_code":4,"sl":0.95432,"symbol":"EURCHF","t_time":0,"tp":0.98765,"type":1,"volume":1000})" });
    }

    // Whatever the last new order chose, a mode acting on a ticket whose
    // expiry the trader does not see starts from a known one. (A modify
    // shows it and waits for the trader's choice: below.)
    void aTicketModeSendsNoLeftoverExpiry_data()
    {
        QTest::addColumn<qint64>("ticket");
        QTest::addColumn<QString>("menuEntry"); // empty: a double click on the row
        QTest::newRow("delete an order") << qint64(602) << "Delete Order";
        QTest::newRow("modify a position") << qint64(501) << "Modify Position";
        QTest::newRow("close by an opposite position") << qint64(501) << "Close By Hedge";
    }
    void aTicketModeSendsNoLeftoverExpiry()
    {
        QFETCH(qint64, ticket);
        QFETCH(QString, menuEntry);
        OrderDialogFixture t;
        QVERIFY(t.setUpOnScreenWithTrades());
        // A pending order expiring at a time of its own, fulfilled.
        QVERIFY(t.openNewOrderFor(QStringLiteral("EURUSD")));
        QVERIFY(t.choose("orederTypeComboBox", kPendingOrder));
        QVERIFY(t.choose("expTypeBox", kSpecified));
        auto *date = t.widget<QDateTimeEdit>("expDateTimeEdit");
        date->setDateTime(QDateTime::currentDateTime().addSecs(3 * 3600));
        t.click("placeButton");
        QCOMPARE(t.requestsSentSoFar().size(), 1);
        QVERIFY(t.sendResponse(QJsonObject{ { "res_code", 7 }, { "status", 10009 }, { "type", 0 },
                                            { "order_type", 2 }, { "msg", "placed" } }));
        QVERIFY(!t.dialog()->isVisible());

        QVERIFY(t.openFromTradeTable(ticket, menuEntry));
        auto *expiry = t.widget<QComboBox>("expTypeBox");
        QCOMPARE(expiry->currentText(), QStringLiteral("GTC"));
        QVERIFY(!date->isEnabled());
        for (const char *name : { "expLabel", "expTypeBox", "expDateLabel", "expDateTimeEdit" })
            QVERIFY2(!t.widget<QWidget>(name)->isVisible(), name);
        t.click("placeButton");
        const QStringList sent = t.requestsSentSoFar();
        QCOMPARE(sent.size(), 2);
        QVERIFY2(sent.last().contains(QLatin1String(R"("t_time":0,)")), qPrintable(sent.last()));
        QVERIFY2(!sent.last().contains(QLatin1String("exp_mins")), qPrintable(sent.last()));
    }

    // The server reports no order's expiry: a modify in which the trader
    // changed only the price must not send one the trader never chose in
    // place of the order's own.
    void aModifySendsOnlyAnExpiryTheTraderChose_data()
    {
        QTest::addColumn<int>("expiration");
        QTest::addColumn<QString>("sent"); // the request's expiry keys
        QTest::newRow("good till cancelled") << kGoodTillCancelled << R"("t_time":0,)";
        QTest::newRow("today") << kToday << R"("t_time":1,)";
        QTest::newRow("a time of the trader's") << kSpecified << R"("t_time":2,)";
    }
    void aModifySendsOnlyAnExpiryTheTraderChose()
    {
        QFETCH(int, expiration);
        QFETCH(QString, sent);
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        QVERIFY(t.showOnScreen());
        auto *type = t.widget<QComboBox>("orederTypeComboBox");
        auto *expiry = t.widget<QComboBox>("expTypeBox");
        auto *date = t.widget<QDateTimeEdit>("expDateTimeEdit");
        auto *place = t.widget<QPushButton>("placeButton");

        // A buy limit expiring in three hours, placed through the dialog.
        QVERIFY(t.openNewOrderFor(QStringLiteral("EURUSD")));
        QVERIFY(pickWithMouse(type, kPendingOrder));
        QVERIFY(pickWithMouse(expiry, kSpecified));
        date->setDateTime(QDateTime::currentDateTime().addSecs(3 * 3600 + 30));
        t.widget<QDoubleSpinBox>("priceSpinBox")->setValue(1.095);
        t.click("placeButton");
        const QStringList placed = t.requestsSentSoFar();
        QCOMPARE(placed.size(), 1);
        QVERIFY2(placed.first().contains(QLatin1String(R"("exp_mins":180,)")), qPrintable(placed.first()));
        QVERIFY(t.sendResponse(QJsonObject{ { "res_code", 7 }, { "status", 10009 }, { "type", 0 },
                                            { "order_type", 2 }, { "msg", "placed" } }));
        QVERIFY(!t.dialog()->isVisible());
        // The server's list of orders names no expiry.
        QVERIFY(t.sendTrades({}, { TestSupport::orderJson(700, QStringLiteral("EURUSD"), 2, 0.01, 1.095, 5) }));

        // Its price lowered from its row, nothing else touched.
        QVERIFY(t.openFromTradeTable(700));
        QCOMPARE(place->text(), QStringLiteral("Modify Order #700"));
        t.widget<QDoubleSpinBox>("priceSpinBox")->setValue(1.094);
        {
            ModalBoxCloser closer;
            t.click("placeButton");
            QCOMPARE(t.requestsSentSoFar(), placed);
            QCOMPARE(closer.count(), 1);
            QCOMPARE(closer.title(), QStringLiteral("Warning"));
            QCOMPARE(closer.text(), kUnchosenExpiry);
        }
        // The form waits for the choice, which no default has made.
        QVERIFY(place->isVisible());
        QVERIFY(!t.widget<QLabel>("responseLabel")->isVisible());
        QCOMPARE(expiry->currentText(), QString());
        QVERIFY(!date->isEnabled());

        // An expiry chosen: the modify goes, carrying it.
        QVERIFY(pickWithMouse(expiry, expiration));
        if (expiration == kSpecified)
            date->setDateTime(QDateTime::currentDateTime().addSecs(2 * 3600 + 30));
        t.click("placeButton");
        const QStringList requests = t.requestsSentSoFar();
        QCOMPARE(requests.size(), 2);
        const QString modify = requests.last();
        QVERIFY2(modify.contains(QLatin1String(R"("order_id":700,)")) && modify.contains(QLatin1String(R"("price":1.094,)"))
                     && modify.contains(QLatin1String(R"("type":1,)")) && modify.contains(sent),
                 qPrintable(modify));
        QCOMPARE(modify.contains(QLatin1String(R"("exp_mins":120,)")), expiration == kSpecified);
        QCOMPARE(modify.contains(QLatin1String("exp_mins")), expiration == kSpecified);

        // A new order afterwards starts from an expiry, not from the blank.
        QTest::keyClick(t.dialog(), Qt::Key_Escape);
        QVERIFY(t.openNewOrderFor(QStringLiteral("EURUSD")));
        QVERIFY(pickWithMouse(type, kPendingOrder));
        QVERIFY(expiry->currentIndex() >= 0);
    }

    // The trade and market views show the server's time, the expiry edit
    // the computer's: the edit's label names the computer's zone at the time
    // shown, and what is sent stays the minutes from now.
    void theExpiryEditNamesTheComputersZone_data()
    {
        QTest::addColumn<QByteArray>("zone"); // the computer's, as TZ gives it
        QTest::addColumn<QString>("january");
        QTest::addColumn<QString>("july");
        QTest::newRow("ahead by a part of an hour") << QByteArray("IST-5:30") << "UTC+05:30" << "UTC+05:30";
        QTest::newRow("behind") << QByteArray("NST3:30") << "UTC-03:30" << "UTC-03:30";
        QTest::newRow("with summer time") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << "UTC+01:00" << "UTC+02:00";
    }
    void theExpiryEditNamesTheComputersZone()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, january);
        QFETCH(QString, july);
        const QByteArray previous = qgetenv("TZ");
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", zone);
        tzset();
        const auto restore = qScopeGuard([&] {
            if (hadZone)
                qputenv("TZ", previous);
            else
                qunsetenv("TZ");
            tzset();
        });

        OrderDialogFixture t;
        QVERIFY(t.setUp());
        QVERIFY(t.showOnScreen());
        QVERIFY(t.openNewOrderFor(QStringLiteral("EURUSD")));
        QVERIFY(pickWithMouse(t.widget<QComboBox>("orederTypeComboBox"), kPendingOrder));
        QVERIFY(pickWithMouse(t.widget<QComboBox>("expTypeBox"), kSpecified));
        auto *label = t.widget<QLabel>("expDateLabel");
        auto *date = t.widget<QDateTimeEdit>("expDateTimeEdit");
        QVERIFY(label->isVisible());
        const int year = QDate::currentDate().year() + 1;
        date->setDateTime(QDateTime(QDate(year, 1, 15), QTime(12, 0)));
        QVERIFY2(label->text().contains(QLatin1String("Local time")) && label->text().contains(january),
                 qPrintable(label->text()));
        date->setDateTime(QDateTime(QDate(year, 7, 15), QTime(12, 0)));
        QVERIFY2(label->text().contains(july), qPrintable(label->text()));

        date->setDateTime(QDateTime::currentDateTime().addSecs(90 * 60 + 30));
        t.click("placeButton");
        const QStringList sent = t.requestsSentSoFar();
        QCOMPARE(sent.size(), 1);
        QVERIFY2(sent.first().contains(QLatin1String(R"("exp_mins":90,)")), qPrintable(sent.first()));
    }

    void aSpecifiedExpiryStartsAnHourAhead()
    {
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        QVERIFY(t.showOnScreen());
        QVERIFY(t.openNewOrderFor(QStringLiteral("EURUSD")));
        QVERIFY(t.choose("orederTypeComboBox", kPendingOrder));
        QVERIFY(t.choose("expTypeBox", kSpecified));
        auto *date = t.widget<QDateTimeEdit>("expDateTimeEdit");
        QVERIFY(date->isEnabled());
        const qint64 ahead = QDateTime::currentDateTime().secsTo(date->dateTime());
        QVERIFY2(ahead > 3540 && ahead <= 3660, qPrintable(QString::number(ahead)));
        // A whole minute: the edit holds nothing the trader cannot see.
        QCOMPARE(date->time().second(), 0);

        t.click("placeButton");
        const QStringList sent = t.requestsSentSoFar();
        QCOMPARE(sent.size(), 1);
        QVERIFY2(sent.first().contains(QRegularExpression(QStringLiteral(R"("exp_mins":(59|60),.*"t_time":2,)"))),
                 qPrintable(sent.first()));
    }

    void aPassedExpiryIsRefusedBeforeSending_data()
    {
        QTest::addColumn<qint64>("ticket"); // 0: a new order
        QTest::addColumn<int>("secondsAhead");
        QTest::addColumn<int>("minutesSent"); // 0: refused
        QTest::newRow("an hour ago") << qint64(0) << -3600 << 0;
        QTest::newRow("half a minute ahead") << qint64(0) << 30 << 0;
        QTest::newRow("a minute and a half ahead") << qint64(0) << 90 << 1;
        QTest::newRow("a modify, an hour ago") << qint64(602) << -3600 << 0;
    }
    void aPassedExpiryIsRefusedBeforeSending()
    {
        QFETCH(qint64, ticket);
        QFETCH(int, secondsAhead);
        QFETCH(int, minutesSent);
        OrderDialogFixture t;
        QVERIFY(t.setUpOnScreenWithTrades());
        if (ticket == 0) {
            QVERIFY(t.openNewOrderFor(QStringLiteral("EURUSD")));
            QVERIFY(t.choose("orederTypeComboBox", kPendingOrder));
        } else {
            QVERIFY(t.openFromTradeTable(ticket));
        }
        QVERIFY(t.choose("expTypeBox", kSpecified));
        t.widget<QDateTimeEdit>("expDateTimeEdit")->setDateTime(QDateTime::currentDateTime().addSecs(secondsAhead));

        ModalBoxCloser closer;
        t.click("placeButton");
        const QStringList sent = t.requestsSentSoFar();
        if (minutesSent > 0) {
            QCOMPARE(closer.count(), 0);
            QCOMPARE(sent.size(), 1);
            QVERIFY2(sent.first().contains(QStringLiteral(R"("exp_mins":%1,)").arg(minutesSent)), qPrintable(sent.first()));
            return;
        }
        QCOMPARE(closer.count(), 1);
        QCOMPARE(closer.title(), QStringLiteral("Warning"));
        QCOMPARE(closer.text(), QStringLiteral("Choose an expiration time at least one minute from now."));
        QCOMPARE(sent, QStringList());
        // The form stays as it was, for a later time.
        QVERIFY(t.widget<QPushButton>("placeButton")->isVisible());
        QVERIFY(!t.widget<QLabel>("responseLabel")->isVisible());
        QVERIFY(t.widget<QDateTimeEdit>("expDateTimeEdit")->isEnabled());
    }

    // The dialog opened while the session traded, and the session's next
    // login (after a drop) is read-only: its buttons send nothing.
    void aReadOnlySessionSendsNothing_data()
    {
        QTest::addColumn<qint64>("ticket"); // 0: a new order
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("button");
        QTest::newRow("sell") << qint64(0) << false << "sellButton";
        QTest::newRow("buy") << qint64(0) << false << "buyButton";
        QTest::newRow("place a pending order") << qint64(0) << true << "placeButton";
        QTest::newRow("modify an order") << qint64(602) << false << "placeButton";
        QTest::newRow("close a position") << qint64(501) << false << "placeButton";
    }
    void aReadOnlySessionSendsNothing()
    {
        QFETCH(qint64, ticket);
        QFETCH(bool, pending);
        QFETCH(QString, button);
        OrderDialogFixture t;
        QVERIFY(t.setUpOnScreenWithTrades());
        if (ticket == 0)
            QVERIFY(t.openNewOrderFor(QStringLiteral("EURUSD")));
        else
            QVERIFY(t.openFromTradeTable(ticket));
        if (pending)
            QVERIFY(t.choose("orederTypeComboBox", kPendingOrder));

        LocalTradeServer::LoginReply readOnly;
        readOnly.investorPassword = true;
        t.server.setLoginReply(readOnly);
        t.server.dropConnections();
        QTRY_VERIFY_WITH_TIMEOUT(t.window->windowTitle().endsWith(QLatin1String(" [READ-ONLY MODE]")), 10000);
        QVERIFY(t.dialog()->isVisible());

        ModalBoxCloser closer;
        t.click(button.toLatin1().constData());
        QCOMPARE(closer.count(), 1);
        QCOMPARE(closer.title(), QStringLiteral("Warning"));
        QCOMPARE(closer.text(), kReadOnlyWarning);
        QCOMPARE(t.requestsSentSoFar(), QStringList());
        QVERIFY(t.widget<QPushButton>(button.toLatin1().constData())->isVisible());
        QVERIFY(!t.widget<QLabel>("responseLabel")->isVisible());
    }

    // Logging in again through the login dialog, read-only or as another
    // account, takes the dialog and the ticket it was opened for away.
    void anotherLoginHidesTheDialogAndForgetsItsTicket_data()
    {
        QTest::addColumn<qint64>("account");
        QTest::addColumn<bool>("investor");
        QTest::newRow("the same account, read-only") << qint64(1001) << true;
        QTest::newRow("another account") << qint64(1002) << false;
    }
    void anotherLoginHidesTheDialogAndForgetsItsTicket()
    {
        QFETCH(qint64, account);
        QFETCH(bool, investor);
        OrderDialogFixture t;
        QVERIFY(t.setUpOnScreenWithTrades());
        QVERIFY(t.openFromTradeTable(602));
        QCOMPARE(t.dialog()->mode(), 1);

        t.window->findChild<LoginDialog *>()->addServer(QStringLiteral("Local"),
                                                        QStringLiteral("127.0.0.1:%1").arg(t.server.port()));
        LocalTradeServer::LoginReply reply;
        reply.investorPassword = investor;
        t.server.setLoginReply(reply);
        t.loginThroughDialog(account, QStringLiteral("another"), QStringLiteral("Local"));
        const QString title = QStringLiteral("Test Trader (%1, Local)%2")
                                  .arg(account)
                                  .arg(investor ? QStringLiteral(" [READ-ONLY MODE]") : QString());
        QTRY_COMPARE_WITH_TIMEOUT(t.window->windowTitle(), title, 10000);
        QVERIFY(!t.dialog()->isVisible());
        QCOMPARE(t.dialog()->ticket(), qint64(0));
        QCOMPARE(t.dialog()->mode(), 0);
    }

    void aFormWithoutSymbolSendsNothingAndSaysWhy()
    {
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        New_Order *dialog = t.dialog();
        dialog->setSymbolList({}); // no catalogue: nothing to trade
        dialog->setMode(0, 0);
        dialog->show();
        QTest::mouseClick(t.widget<QPushButton>("buyButton"), Qt::LeftButton);
        QCOMPARE(t.requestsSentSoFar(), QStringList());
        auto *place = t.widget<QPushButton>("placeButton");
        QCOMPARE(place->text(), QStringLiteral("OK"));
        QVERIFY(t.widget<QLabel>("responseLabel")->text().startsWith(QLatin1String("Request not sent")));
        QTest::mouseClick(place, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    }

    // The line is lost while the dialog is open: an order made while it is
    // down is dropped at once, and one still queued when it drops never
    // leaves. Either way the dialog says it was not sent, rather than wait
    // for a verdict that cannot come or say it may have been executed, and
    // the journal names the order.
    void anOrderWithoutAConnectionSaysItWasNotSent_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::newRow("made while the line is down") << false;
        QTest::newRow("queued when the line drops") << true;
    }
    void anOrderWithoutAConnectionSaysItWasNotSent()
    {
        QFETCH(bool, queued);
        // Queued: the client sends what waits only every ten minutes.
        TradeClient::Timings timings = OrderDialogFixture::clientTimings();
        if (queued)
            timings.sendDrainMs = 10 * 60 * 1000;
        OrderDialogFixture t(timings);
        if (queued) {
            QVERIFY(t.logIn(OrderDialogFixture::kAccount));
            QVERIFY(t.sendCatalogue({ { QStringLiteral("EURUSD"), 5 } }));
            QVERIFY(t.sendTick(OrderDialogFixture::tick(QStringLiteral("EURUSD"), 1.10012, 1.10025)));
            QVERIFY(t.showOnScreen());
        } else {
            QVERIFY(t.setUpOnScreenWithTrades());
        }
        QVERIFY(t.openNewOrderFor(QStringLiteral("EURUSD")));
        TestSupport::LoggedLines journal({ QStringLiteral("Buy Order"), QStringLiteral("Trade Response") });
        QSignalSpy lost(t.client.get(), &TradeClient::websocketDisconnected);
        auto *label = t.widget<QLabel>("responseLabel");
        t.server.stopListening();
        if (queued) {
            t.click("buyButton");
            QCOMPARE(label->text(), kWaiting);
        }
        t.server.dropConnections();
        QTRY_VERIFY_WITH_TIMEOUT(!lost.isEmpty(), 15000);
        QVERIFY(t.dialog()->isVisible());
        if (!queued)
            t.click("buyButton");
        QTRY_COMPARE(label->text(), QStringLiteral("Request not sent: no connection to the trade server."));
        auto *place = t.widget<QPushButton>("placeButton");
        QVERIFY(place->isVisible() && place->isEnabled());
        QCOMPARE(place->text(), QStringLiteral("OK"));
        QCOMPARE(journal.lines(), (QStringList{ "Buy Order: Symbol: EURUSD, Volume: 0.01",
                                                "No verdict for the New Order dialog (new order buy 0.01 lots EURUSD). "
                                                "Request not sent: no connection to the trade server." }));
        QTest::mouseClick(place, Qt::LeftButton);
        QVERIFY(!t.dialog()->isVisible());
        QVERIFY(t.server.frames().filter(QStringLiteral(R"("type":0)")).isEmpty());
    }
};

QTEST_MAIN(tst_NewOrderRequests)
#include "tst_new_order_requests.moc"
