#include "new_order.h"

#include "orderdialogfixture.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

using TestSupport::OrderDialogFixture;

namespace {

// The account the mode tests act on. EURUSD and USDJPY have ticked; GBPUSD
// is in the catalogue but never ticked.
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

// The order dialog's form: the symbol list across logins, the prices on its
// buttons, the limits and decimals a symbol's ticks give the boxes, and the
// server's names shown as text.
class tst_NewOrder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.131"); }
    void init() { TestSupport::resetConfigRoot(); }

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
