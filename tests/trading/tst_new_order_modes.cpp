/*
 * Drives the order dialog through an OrderDialogFixture loaded with sample positions and orders,
 * then checks what each mode (0 new order, 1 modify order, 2 modify position, 3 delete, 4 close,
 * 10 close by) leaves on the form. Each test builds its own fixture and calls setUp and sendTrades
 * before preparing the dialog. The data-driven test can first prepare another mode on the same
 * record, so anything that mode leaves behind shows up as a mismatch. The helpers turn widget
 * states into lists of names, kept in the fixed order of kEnableable and kShowable, so whole lists
 * can be compared at once.
 */
#include "new_order.h"

#include "orderdialogfixture.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QtTest>

using TestSupport::OrderDialogFixture;

namespace {

// The account the mode tests act on. EURUSD and USDJPY have ticked; GBPUSD
// is in the catalogue but never ticked.
const QJsonArray kPositions = OrderDialogFixture::samplePositions();
const QJsonArray kOrders = OrderDialogFixture::sampleOrders();

const QStringList kEnableable = { "symbolComboBox", "orederTypeComboBox", "pendingOrderTypeBox",
                                  "volumeSpinBox",  "priceSpinBox",       "stopLimitPriceSpinBox",
                                  "stopLossSpinBox", "takeprofitSpinBox", "placeButton" };
// Only these widgets count toward "shown"; the expected lists in the data rows follow this order.
const QStringList kShowable = { "sellButton", "buyButton", "placeButton", "priceSpinBox", "pendingOrderTypeBox",
                                "cmbOppositePositions" };

// What the trader can see and change.
QStringList enabledWidgets(const New_Order *dialog)
{
    QStringList names;
    for (const QString &name : kEnableable) {
        const QWidget *widget = dialog->findChild<QWidget *>(name);
        // isVisibleTo(dialog) asks whether the widget would show once the dialog is shown, so the
        // check holds even though eachModePreparesItsForm never shows the dialog.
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

// Returns the item texts in index order, so the expected opposites must be listed in the combo's
// order.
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
    // A new order is prepared with ticket 0; the other modes take the record's ticket.
    dialog->setMode(mode, ticket);
}

} // namespace

// What each mode of the order dialog opens, locks, shows and fills, also
// after another mode left the form, and the fields each order kind opens.
class tst_NewOrderModes : public QObject
{
    Q_OBJECT

private slots:
    // Set in initTestCase so the variable is already in the environment before the first fixture
    // is built.
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.135"); }
    // Runs before every test and every data row, so each one starts from a fresh config root.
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
        // Checked only when "cmbOppositePositions" is among the shown widgets.
        QTest::addColumn<QStringList>("opposites");

        const QStringList newOrderEnabled = { "symbolComboBox", "orederTypeComboBox", "volumeSpinBox",
                                              "stopLossSpinBox", "takeprofitSpinBox" };
        const QStringList closeEnabled = { "placeButton" };
        // Decimals 5 means each price box must step by 0.1^5 = 0.00001.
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
            << QStringList{ "priceSpinBox", "stopLossSpinBox", "takeprofitSpinBox", "placeButton" }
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
        // Position 501 in EURUSD finds ticket 502 as its only opposite.
        QTest::newRow("close by an opposite position")
            << "EURUSD" << 10 << qint64(501) << -1 << "Close By Hedge" << "Close Position By Hedge #501"
            << closeEnabled << QStringList{ "placeButton", "priceSpinBox", "cmbOppositePositions" } << 5 << 0.57
            << 1.08123 << QStringList{ "502" };
        // No opposite position exists for 503, so even placeButton stays disabled and the enabled
        // list is empty.
        QTest::newRow("close by, no opposite position")
            << "USDJPY" << 10 << qint64(503) << -1 << "Close By Hedge" << "Close Position By Hedge #503"
            << QStringList() << QStringList{ "placeButton", "priceSpinBox", "cmbOppositePositions" } << 3 << 0.2
            << 151.234 << QStringList();
        // Even though GBPUSD never ticked, the close-by form still offers 505 and enables
        // placeButton.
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
        // Every price box takes the symbol's digits. With 3 decimals the step is 0.001, and
        // QCOMPARE's fuzzy double comparison absorbs the rounding in std::pow.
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

    // Order 601 is a USDJPY buy stop limit, so both the price and the stop-limit price come from
    // the record.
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
        // The new order has to reopen the fields that the delete locked.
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
        // Index 1 is the pending type: the market buttons hide, and the place button and the
        // pending fields appear.
        type->setCurrentIndex(1);
        QCOMPARE(shownWidgets(t.dialog()), (QStringList{ "placeButton", "priceSpinBox", "pendingOrderTypeBox" }));
        QCOMPARE(enabledWidgets(t.dialog()), kEnableable); // "Sell Stop Limit" is chosen
        type->setCurrentIndex(0);
        QCOMPARE(shownWidgets(t.dialog()), (QStringList{ "sellButton", "buyButton" }));

        auto *expiry = t.widget<QComboBox>("expTypeBox");
        auto *date = t.widget<QDateTimeEdit>("expDateTimeEdit");
        // setCurrentText selects the item with that text. "Specified" enables the date edit and
        // adds hours and minutes to its format.
        expiry->setCurrentText(QStringLiteral("Specified"));
        QVERIFY(date->isEnabled());
        QCOMPARE(date->displayFormat(), QStringLiteral("dd.MM.yy hh:mm"));
        // "Today" disables the edit, reduces the format to the date alone and sets the date to the
        // current day.
        expiry->setCurrentText(QStringLiteral("Today"));
        QVERIFY(!date->isEnabled());
        QCOMPARE(date->displayFormat(), QStringLiteral("dd.MM.yy"));
        QCOMPARE(date->date(), QDate::currentDate());
    }

};

// Expands to a main() that creates the application object and runs every private slot of
// tst_NewOrderModes.
QTEST_MAIN(tst_NewOrderModes)
#include "tst_new_order_modes.moc"
