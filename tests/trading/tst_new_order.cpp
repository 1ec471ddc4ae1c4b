#include "new_order.h"

#include "orderdialogfixture.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

using TestSupport::OrderDialogFixture;
using TestSupport::OrderRecord;
using TestSupport::PositionRecord;

namespace {

// The account the mode tests act on. EURUSD and USDJPY have ticked; GBPUSD
// is in the catalogue but never ticked.
const QList<PositionRecord> kPositions = OrderDialogFixture::samplePositions();
const QList<OrderRecord> kOrders = OrderDialogFixture::sampleOrders();

const QStringList kEnableable = { "symbolComboBox", "orederTypeComboBox", "pendingOrderTypeBox",
                                  "volumeSpinBox",  "priceSpinBox",       "stopLimitPriceSpinBox",
                                  "stopLossSpinBox", "takeprofitSpinBox", "placeButton" };
const QStringList kShowable = { "sellButton", "buyButton", "placeButton", "priceSpinBox", "pendingOrderTypeBox",
                                "cmbOppositePositions" };

// What the trader can see and change.
QStringList enabledWidgets(const New_Order *dialog)
{
    QStringList names;
    for (const QString &name : kEnableable) {
        const QWidget *widget = dialog->findChild<QWidget *>(name);
        if (widget->isEnabled() && widget->isVisibleTo(dialog))
            names.append(name);
    }
    return names;
}

QStringList shownWidgets(const New_Order *dialog)
{
    QStringList names;
    for (const QString &name : kShowable) {
        if (dialog->findChild<QWidget *>(name)->isVisibleTo(dialog))
            names.append(name);
    }
    return names;
}

QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

// How a caller opens the dialog: the record's symbol, then the mode.
void prepare(New_Order *dialog, const QString &symbol, int mode, qint64 ticket)
{
    dialog->setCurrentSymbol(symbol);
    dialog->setMode(mode, ticket);
}

} // namespace

// The order dialog's form: what each mode opens, locks, shows and fills, the
// symbol list across logins, and the limits and decimals a symbol's ticks
// give the boxes.
class tst_NewOrder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.131"); }
    void init() { TestSupport::resetConfigRoot(); }

    void eachModePreparesItsForm_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("ticket");
        QTest::addColumn<int>("previousMode"); // prepared first, on the same record; -1: none
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("placeText");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("stopLoss");
        QTest::addColumn<QStringList>("opposites");

        const QStringList newOrderEnabled = { "symbolComboBox", "orederTypeComboBox", "volumeSpinBox",
                                              "stopLossSpinBox", "takeprofitSpinBox" };
        const QStringList closeEnabled = { "placeButton" };
        QTest::newRow("new order, 5 digits")
            << "EURUSD" << 0 << qint64(0) << -1 << "New Order" << "Place" << newOrderEnabled
            << QStringList{ "sellButton", "buyButton" } << 5 << 0.01 << 0.0 << QStringList();
        QTest::newRow("new order, 3 digits, after a position was modified")
            << "USDJPY" << 0 << qint64(0) << 2 << "New Order" << "Place" << newOrderEnabled
            << QStringList{ "sellButton", "buyButton" } << 3 << 0.01 << 0.0 << QStringList();
        QTest::newRow("modify a buy stop limit order, 3 digits")
            << "USDJPY" << 1 << qint64(601) << -1 << "Order" << "Modify Order #601"
            << QStringList{ "priceSpinBox", "stopLimitPriceSpinBox", "stopLossSpinBox", "takeprofitSpinBox",
                            "placeButton" }
            << QStringList{ "placeButton", "priceSpinBox", "pendingOrderTypeBox" } << 3 << 0.2 << 150.0
            << QStringList();
        QTest::newRow("modify a buy limit order, 5 digits, after a delete")
            << "EURUSD" << 1 << qint64(602) << 3 << "Order" << "Modify Order #602"
            << QStringList{ "priceSpinBox", "stopLimitPriceSpinBox", "stopLossSpinBox", "takeprofitSpinBox",
                            "placeButton" }
            << QStringList{ "placeButton", "priceSpinBox", "pendingOrderTypeBox" } << 5 << 0.3 << 1.08
            << QStringList();
        QTest::newRow("modify a position, 5 digits")
            << "EURUSD" << 2 << qint64(501) << -1 << "Position" << "Modify Position #501"
            << QStringList{ "stopLossSpinBox", "takeprofitSpinBox", "placeButton" }
            << QStringList{ "placeButton", "priceSpinBox" } << 5 << 0.57 << 1.08123 << QStringList();
        QTest::newRow("modify a position, 3 digits, after a new order")
            << "USDJPY" << 2 << qint64(503) << 0 << "Position" << "Modify Position #503"
            << QStringList{ "stopLossSpinBox", "takeprofitSpinBox", "placeButton" }
            << QStringList{ "placeButton", "priceSpinBox" } << 3 << 0.2 << 151.234 << QStringList();
        QTest::newRow("delete an order")
            << "USDJPY" << 3 << qint64(601) << -1 << "Order" << "Delete Order #601" << closeEnabled
            << QStringList{ "placeButton", "priceSpinBox", "pendingOrderTypeBox" } << 3 << 0.2 << 150.0
            << QStringList();
        QTest::newRow("close a position")
            << "EURUSD" << 4 << qint64(501) << -1 << "Position" << "Close Position #501" << closeEnabled
            << QStringList{ "placeButton", "priceSpinBox" } << 5 << 0.57 << 1.08123 << QStringList();
        QTest::newRow("close a position whose symbol never ticked")
            << "GBPUSD" << 4 << qint64(504) << -1 << "Position" << "Close Position #504" << closeEnabled
            << QStringList{ "placeButton", "priceSpinBox" } << 5 << 1.0 << 1.24567 << QStringList();
        QTest::newRow("close by an opposite position")
            << "EURUSD" << 10 << qint64(501) << -1 << "Close By Hedge" << "Close Position By Hedge #501"
            << closeEnabled << QStringList{ "placeButton", "priceSpinBox", "cmbOppositePositions" } << 5 << 0.57
            << 1.08123 << QStringList{ "502" };
        QTest::newRow("close by, no opposite position")
            << "USDJPY" << 10 << qint64(503) << -1 << "Close By Hedge" << "Close Position By Hedge #503"
            << QStringList() << QStringList{ "placeButton", "priceSpinBox", "cmbOppositePositions" } << 3 << 0.2
            << 151.234 << QStringList();
        QTest::newRow("close by whose symbol never ticked")
            << "GBPUSD" << 10 << qint64(504) << -1 << "Close By Hedge" << "Close Position By Hedge #504"
            << closeEnabled << QStringList{ "placeButton", "priceSpinBox", "cmbOppositePositions" } << 5 << 1.0
            << 1.24567 << QStringList{ "505" };
    }
    void eachModePreparesItsForm()
    {
        QFETCH(QString, symbol);
        QFETCH(int, mode);
        QFETCH(qint64, ticket);
        QFETCH(int, previousMode);
        QFETCH(QString, title);
        QFETCH(QString, placeText);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, shown);
        QFETCH(int, decimals);
        QFETCH(double, volume);
        QFETCH(double, stopLoss);
        QFETCH(QStringList, opposites);

        OrderDialogFixture t;
        QVERIFY(t.setUp());
        QVERIFY(t.sendTrades(kPositions, kOrders));
        New_Order *dialog = t.dialog();
        if (previousMode >= 0)
            prepare(dialog, symbol, previousMode, previousMode == 0 ? 0 : (symbol == "USDJPY" ? 503 : 602));
        prepare(dialog, symbol, mode, ticket);

        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(t.widget<QPushButton>("placeButton")->text(), placeText);
        QCOMPARE(enabledWidgets(dialog), enabled);
        QCOMPARE(shownWidgets(dialog), shown);
        QCOMPARE(dialog->currentSymbol(), symbol);
        for (const char *name : { "priceSpinBox", "stopLimitPriceSpinBox", "stopLossSpinBox", "takeprofitSpinBox" }) {
            QCOMPARE(t.widget<QDoubleSpinBox>(name)->decimals(), decimals);
            QCOMPARE(t.widget<QDoubleSpinBox>(name)->singleStep(), std::pow(0.1, decimals));
        }
        QCOMPARE(t.widget<QDoubleSpinBox>("volumeSpinBox")->value(), volume);
        // Exactly the record's value: decimals were set before it was filled.
        QCOMPARE(t.widget<QDoubleSpinBox>("stopLossSpinBox")->value(), stopLoss);
        if (shown.contains("cmbOppositePositions"))
            QCOMPARE(itemsOf(t.widget<QComboBox>("cmbOppositePositions")), opposites);
    }

    void aPendingOrderShowsItsKindAndPrices()
    {
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        QVERIFY(t.sendTrades(kPositions, kOrders));
        prepare(t.dialog(), "USDJPY", 1, 601);
        QCOMPARE(t.widget<QComboBox>("orederTypeComboBox")->currentText(), QStringLiteral("Pending Order"));
        QCOMPARE(t.widget<QComboBox>("pendingOrderTypeBox")->currentText(), QStringLiteral("Buy Stop Limit"));
        QCOMPARE(t.widget<QDoubleSpinBox>("priceSpinBox")->value(), 151.5);
        QCOMPARE(t.widget<QDoubleSpinBox>("stopLimitPriceSpinBox")->value(), 151.2);
        QCOMPARE(t.widget<QDoubleSpinBox>("takeprofitSpinBox")->value(), 153.0);
    }

    void theOrderKindsOpenTheirFields()
    {
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        QVERIFY(t.sendTrades(kPositions, kOrders));
        // After a delete, which locks every field.
        prepare(t.dialog(), "USDJPY", 3, 601);
        prepare(t.dialog(), "EURUSD", 0, 0);
        auto *kind = t.widget<QComboBox>("pendingOrderTypeBox");
        auto *stopLimit = t.widget<QDoubleSpinBox>("stopLimitPriceSpinBox");
        QStringList withStopLimit;
        for (int i = 0; i < kind->count(); ++i) {
            kind->setCurrentIndex(i);
            if (stopLimit->isEnabled())
                withStopLimit.append(kind->currentText());
        }
        QCOMPARE(withStopLimit, (QStringList{ "Buy Stop Limit", "Sell Stop Limit" }));

        auto *type = t.widget<QComboBox>("orederTypeComboBox");
        type->setCurrentIndex(1);
        QCOMPARE(shownWidgets(t.dialog()), (QStringList{ "placeButton", "priceSpinBox", "pendingOrderTypeBox" }));
        QCOMPARE(enabledWidgets(t.dialog()), kEnableable); // "Sell Stop Limit" is chosen
        type->setCurrentIndex(0);
        QCOMPARE(shownWidgets(t.dialog()), (QStringList{ "sellButton", "buyButton" }));

        auto *expiry = t.widget<QComboBox>("expTypeBox");
        auto *date = t.widget<QDateTimeEdit>("expDateTimeEdit");
        expiry->setCurrentText(QStringLiteral("Specified"));
        QVERIFY(date->isEnabled());
        QCOMPARE(date->displayFormat(), QStringLiteral("dd.MM.yy hh:mm"));
        expiry->setCurrentText(QStringLiteral("Today"));
        QVERIFY(!date->isEnabled());
        QCOMPARE(date->displayFormat(), QStringLiteral("dd.MM.yy"));
        QCOMPARE(date->date(), QDate::currentDate());
    }

    void theSymbolStaysChosenWhenTheCatalogueComesAgain()
    {
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        New_Order *dialog = t.dialog();
        QCOMPARE(dialog->currentSymbol(), QStringLiteral("EURUSD"));
        dialog->setCurrentSymbol(QStringLiteral("USDJPY"));
        auto *title = t.widget<QLabel>("chartTitleLabel");
        QCOMPARE(title->text(), QStringLiteral("Tick Chart: USDJPY"));

        // Every login, an automatic reconnection's included, sends it again.
        QVERIFY(t.sendCatalogue({ { "EURUSD", 5 }, { "GBPUSD", 5 }, { "USDJPY", 3 } }));
        QCOMPARE(dialog->currentSymbol(), QStringLiteral("USDJPY"));
        QCOMPARE(title->text(), QStringLiteral("Tick Chart: USDJPY"));
        QCOMPARE(itemsOf(t.widget<QComboBox>("symbolComboBox")), (QStringList{ "EURUSD", "GBPUSD", "USDJPY" }));

        // Gone from the catalogue: the first symbol is the only sound choice.
        QVERIFY(t.sendCatalogue({ { "GBPUSD", 5 }, { "EURUSD", 5 } }));
        QCOMPARE(dialog->currentSymbol(), QStringLiteral("EURUSD"));
        QCOMPARE(title->text(), QStringLiteral("Tick Chart: EURUSD"));
    }

    void choosingTheSymbolAlreadyChosenChangesNothing()
    {
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        auto *symbols = t.widget<QComboBox>("symbolComboBox");
        QSignalSpy changes(symbols, QOverload<int>::of(&QComboBox::currentIndexChanged));
        t.dialog()->setCurrentSymbol(QStringLiteral("USDJPY"));
        t.dialog()->setCurrentSymbol(QStringLiteral("USDJPY"));
        QCOMPARE(changes.count(), 1);
        t.dialog()->setCurrentSymbol(QStringLiteral("NOTLISTED"));
        QCOMPARE(t.dialog()->currentSymbol(), QStringLiteral("USDJPY"));
        QCOMPARE(t.widget<QLabel>("chartTitleLabel")->text(), QStringLiteral("Tick Chart: USDJPY"));
    }

    void theButtonsShowTheChosenSymbolsPricesOnly()
    {
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        prepare(t.dialog(), "EURUSD", 0, 0);
        auto *sell = t.widget<QPushButton>("sellButton");
        auto *buy = t.widget<QPushButton>("buyButton");
        auto *rate = t.widget<QLabel>("rateLabel");
        QCOMPARE(sell->text(), QStringLiteral("Sell: 1.10012"));
        QCOMPARE(buy->text(), QStringLiteral("Buy: 1.10025"));
        QCOMPARE(rate->text(), QStringLiteral("1.10012/1.10025"));

        QVERIFY(t.sendTick(t.tick("USDJPY", 151.0, 151.02, 3)));
        QCOMPARE(sell->text(), QStringLiteral("Sell: 1.10012"));
        QVERIFY(t.sendTick(t.tick("EURUSD", 1.1, 1.10013)));
        QCOMPARE(rate->text(), QStringLiteral("1.10000/1.10013"));

        // A symbol without a price yet shows none, not the last symbol's.
        t.dialog()->setCurrentSymbol(QStringLiteral("GBPUSD"));
        QCOMPARE(sell->text(), QStringLiteral("Sell"));
        QCOMPARE(buy->text(), QStringLiteral("Buy"));
        QCOMPARE(rate->text(), QString());
        QVERIFY(t.sendTick(t.tick("GBPUSD", 1.27001, 1.27015)));
        QCOMPARE(buy->text(), QStringLiteral("Buy: 1.27015"));
    }

    void theVolumeBoxTakesTheSymbolsLimits_data()
    {
        QTest::addColumn<int>("minVolume"); // ten-thousandths of a lot, as on the wire
        QTest::addColumn<int>("maxVolume");
        QTest::addColumn<int>("stepVolume");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::newRow("step 0.01") << 100 << 1000000 << 100 << 2 << 0.01 << 100.0;
        QTest::newRow("step 0.5") << 5000 << 500000 << 5000 << 1 << 0.5 << 50.0;
        QTest::newRow("step 1") << 10000 << 1000000 << 10000 << 0 << 1.0 << 100.0;
        QTest::newRow("step 0.001") << 10 << 10000 << 10 << 3 << 0.001 << 1.0;
        QTest::newRow("minimum finer than the step") << 10 << 10000 << 1000 << 3 << 0.001 << 1.0;
    }
    void theVolumeBoxTakesTheSymbolsLimits()
    {
        QFETCH(int, minVolume);
        QFETCH(int, maxVolume);
        QFETCH(int, stepVolume);
        QFETCH(int, decimals);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        OrderDialogFixture t;
        QVERIFY(t.setUp());
        // The symbol is chosen before the tick that brings its limits, as it
        // is after every login.
        prepare(t.dialog(), "EURUSD", 0, 0);
        QJsonObject tick = t.tick("EURUSD", 1.1, 1.1001);
        tick["min_vol"] = minVolume;
        tick["max_vol"] = maxVolume;
        tick["step_vol"] = stepVolume;
        QVERIFY(t.sendTick(tick));
        auto *volume = t.widget<QDoubleSpinBox>("volumeSpinBox");
        QCOMPARE(volume->decimals(), decimals);
        QCOMPARE(volume->singleStep(), stepVolume / 10000.0);
        QCOMPARE(volume->minimum(), minimum);
        QCOMPARE(volume->maximum(), maximum);
        // The next new order starts from the symbol's smallest volume.
        volume->setValue(maximum);
        t.dialog()->setMode(0, 0);
        QCOMPARE(volume->value(), minimum);
    }

    void decimalsOfAVolumeStep_data()
    {
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("decimals");
        QTest::newRow("0.01") << 0.01 << 2;
        QTest::newRow("0.1") << 0.1 << 1;
        QTest::newRow("0.005") << 0.005 << 3;
        QTest::newRow("0.5") << 0.5 << 1;
        QTest::newRow("1.0") << 1.0 << 0;
        QTest::newRow("below four decimals") << 0.00001 << 0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
        QTest::newRow("1e308") << 1e308 << 0;
    }
    void decimalsOfAVolumeStep()
    {
        QFETCH(double, step);
        QFETCH(int, decimals);
        QCOMPARE(New_Order::decimalsOfStep(step), decimals);
    }

    void accountNamesAreShownAsTheyCame()
    {
        New_Order dialog(nullptr);
        dialog.setAccountLabels(QStringLiteral("<b>Server</b>"), QStringLiteral("<img src=x>Trader"));
        auto *server = dialog.findChild<QLabel *>(QStringLiteral("serverNameLabel"));
        auto *client = dialog.findChild<QLabel *>(QStringLiteral("clientNameLabel"));
        QCOMPARE(server->text(), QStringLiteral("<b>Server</b>"));
        QCOMPARE(client->text(), QStringLiteral("<img src=x>Trader"));
        QCOMPARE(server->textFormat(), Qt::PlainText);
        QCOMPARE(client->textFormat(), Qt::PlainText);

        // A symbol name with markup is shown as text in the chart's title.
        dialog.setSymbolList({ QStringLiteral("<b>X</b>") });
        auto *title = dialog.findChild<QLabel *>(QStringLiteral("chartTitleLabel"));
        QCOMPARE(title->text(), QStringLiteral("Tick Chart: <b>X</b>"));
        QCOMPARE(title->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(tst_NewOrder)
#include "tst_new_order.moc"
