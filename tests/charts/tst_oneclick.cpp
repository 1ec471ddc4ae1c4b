// The one-click strip: its prices and volume box, the colour that shows
// prices are coming, and what a click sends to a local trade server.

#include "oneclicktradingbuttons.h"

#include "chartfixture.h"
#include "client_terminal.h"
#include "modalboxcloser.h"
#include "orderdialogfixture.h"
#include "protocol.h"
#include "symbolchartwidget.h"
#include "testsupport.h"

#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace TestSupport;

namespace {

const QString kEuro = QStringLiteral("EURUSD");
const QString kPound = QStringLiteral("GBPUSD"); // never ticks in the order dialog's fixture
// Filled style of the buy field while prices arrive: the background takes the border's colour.
// filled() compares the whole string exactly, so any change of spacing or order in the strip's
// style sheet fails these tests.
const QString kFilledBuyField = QStringLiteral("background-color: rgb(0,74,173);\nborder-color: rgb(0,74,173);\n"
                                               "border-radius: 5px;\nborder-style: solid;\nborder-width: 2px;\n");
// Plain style of the same field: white background, same border as the filled one.
const QString kPlainBuyField = QStringLiteral("background-color: rgb(255,255,255);\nborder-color: rgb(0,74,173);\n"
                                              "border-radius: 5px;\nborder-style: solid;\nborder-width: 2px;\n");
// Last sell digit while filled: white on a transparent background. The plain one below is red.
const QString kFilledSellDigit = QStringLiteral("color: rgb(255,255,255);\nbackground: transparent;");
const QString kPlainSellDigit = QStringLiteral("color: rgb(255, 50, 50);\nbackground: transparent;");

// Finds a child of the strip by object name and type, or gives null. Callers use the result at
// once, so the names passed must match the strip's object names.
template <typename T>
T *part(const QWidget *strip, const char *name)
{
    return strip->findChild<T *>(QLatin1String(name));
}

QString text(const QWidget *strip, const char *name)
{
    return part<QLabel>(strip, name)->text();
}

// Both the buy field and the sell last digit must have the filled style, so a strip with only one
// side switched counts as neither filled nor plain.
bool filled(const QWidget *strip)
{
    return part<QLabel>(strip, "buyBackLabel")->styleSheet() == kFilledBuyField
        && part<QLabel>(strip, "sellPriceLabel2")->styleSheet() == kFilledSellDigit;
}

bool plain(const QWidget *strip)
{
    return part<QLabel>(strip, "buyBackLabel")->styleSheet() == kPlainBuyField
        && part<QLabel>(strip, "sellPriceLabel2")->styleSheet() == kPlainSellDigit;
}

// The new-order requests the server received, as objects.
QList<QJsonObject> marketOrders(OrderDialogFixture &t)
{
    QList<QJsonObject> orders;
    // Each text frame the server got is parsed as JSON. The list keeps the order in which the
    // requests were sent.
    for (const QString &frame : t.requestsSentSoFar()) {
        const QJsonObject request = QJsonDocument::fromJson(frame.toUtf8()).object();
        // A "type" of 0 marks a new-order request. Other requests the client sends are left out.
        if (request.value("type").toInt() == 0)
            orders.append(request);
    }
    return orders;
}

// The request a click should send for EURUSD from login 1001. Volume is in server units: 0.05 lots
// travels as 500, so 10000 units make one lot.
QJsonObject marketOrder(int orderType, qint64 volume)
{
    return QJsonObject{ { "req_code", 4 }, { "type", 0 },     { "order_type", orderType },
                        { "volume", volume }, { "symbol", kEuro }, { "login", 1001 } };
}

// Collects the text items the strip draws at a click, such as "Buy 1.10025". The trailing space
// keeps other chart texts that start with those words out of the list.
QStringList tradeLabels(const SymbolChartWidget *chart)
{
    QStringList labels;
    for (int i = 0; i < chart->itemCount(); ++i) {
        // qobject_cast gives null for items that are not texts, and those are skipped.
        auto *item = qobject_cast<QCPItemText *>(chart->item(i));
        if (item && (item->text().startsWith(QLatin1String("Buy ")) || item->text().startsWith(QLatin1String("Sell "))))
            labels.append(item->text());
    }
    return labels;
}

// A logged-in window whose EURUSD chart shows its strip, on screen.
struct OneClickTerminal : OrderDialogFixture
{
    using OrderDialogFixture::OrderDialogFixture;

    // `light`: no more than the catalogue and a tick, for a client that
    // sends nothing the test waits for.
    bool setUpStrip(bool investor = false, bool light = false)
    {
        // The investor and light set-ups log in by hand. They send a catalogue of two 5-digit
        // symbols and one EURUSD tick (bid 1.10012, ask 1.10025). GBPUSD never gets a tick, so its
        // strip has no price.
        if (investor || light) {
            if (!logIn(kAccount, investor) || !sendCatalogue({ { kEuro, 5 }, { kPound, 5 } })
                || !sendTick(tick(kEuro, 1.10012, 1.10025)))
                return false;
        } else if (!setUp()) {
            return false;
        }
        // The window must be on screen so that QTest clicks reach the buttons.
        if (!showWindow())
            return false;
        // Both strips are switched on; the GBPUSD one serves the "before the first tick" case.
        for (const QString &symbol : { kEuro, kPound }) {
            if (SymbolChartWidget *chart = window->findChartBySymbol(symbol))
                chart->setOneClickTradingEnabled(true);
        }
        // Fails the set-up unless charts of both symbols exist.
        return chart(kEuro) && chart(kPound);
    }
    SymbolChartWidget *chart(const QString &symbol) const { return window->findChartBySymbol(symbol); }
    // chart(symbol) must exist; every caller runs after setUpStrip has checked both charts.
    OneClickTradingButtons *strip(const QString &symbol = kEuro) const { return chart(symbol)->oneClickStrip(); }
    void click(const char *button, const QString &symbol = kEuro) const
    {
        // A real mouse click, so the button's clicked signal runs the same path a trader's click
        // does.
        QTest::mouseClick(part<QPushButton>(strip(symbol), button), Qt::LeftButton);
    }
};

} // namespace

class tst_OneClick : public QObject
{
    Q_OBJECT

private slots:
    // Set once, before any test builds a client, so every client in this binary looks for the
    // broker on the local test server.
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.174"); }
    void init()
    {
        // Each test starts from an empty configuration and cleared saved settings, so state saved
        // by one test cannot reach the next.
        resetConfigRoot();
        QSettings(QStringLiteral("Brovane"), QStringLiteral("Client")).clear();
    }

    void aPriceShowsItsLastDigitApart_data();
    void aPriceShowsItsLastDigitApart();
    void decimalsOfAVolumeStep_data();
    void decimalsOfAVolumeStep();
    void theVolumeBoxTakesTheSymbolsLimitsFromTheTicks();
    void aStripSwitchedOnShowsTheNewestPricesAtOnce();
    void theFieldsFillWhilePricesComeAndAgainAfterAPause_data();
    void theFieldsFillWhilePricesComeAndAgainAfterAPause();
    void theLabelsFitTheStrip();
    void aClickSendsOneMarketOrderOfItsSideAndDrawsIt();
    void aReadOnlyLoginIsRefused();
    void nothingIsSentWithoutAPriceOrAVolume_data();
    void nothingIsSentWithoutAPriceOrAVolume();
    void anOrderThatNeverLeftIsJournalledAndLeavesNoLine_data();
    void anOrderThatNeverLeftIsJournalledAndLeavesNoLine();
    void anOrderWhoseVerdictIsLostLeavesNoLine_data();
    void anOrderWhoseVerdictIsLostLeavesNoLine();
};

void tst_OneClick::aPriceShowsItsLastDigitApart_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("last");
    // The head is the price at `digits` decimals without its last character: 1.23456 at 5 is
    // "1.23456", shown as "1.2345" and "6". At 2 digits 150.2 becomes "150.20".
    QTest::newRow("five digits") << 1.23456 << 5 << "1.2345" << "6";
    QTest::newRow("two digits") << 150.2 << 2 << "150.2" << "0";
    // With no decimals the last digit is still split off: 1500 becomes "150" and "0".
    QTest::newRow("no digits") << 1500.0 << 0 << "150" << "0";
    // Digits are capped at ten decimals: 1.5 shows as "1.5000000000", that is "1.500000000" and
    // "0".
    QTest::newRow("digits beyond what a price shows") << 1.5 << 1000 << "1.500000000" << "0";
}

void tst_OneClick::aPriceShowsItsLastDigitApart()
{
    QFETCH(double, price);
    QFETCH(int, digits);
    QFETCH(QString, head);
    QFETCH(QString, last);
    OneClickTradingButtons strip(kEuro);
    strip.show();
    // Placeholders shown before any price has been set.
    QCOMPARE(text(&strip, "buyPriceLabel1"), QStringLiteral("0.00"));
    QCOMPARE(text(&strip, "sellPriceLabel2"), QStringLiteral("1"));
    strip.setBuyPrice(price, digits);
    strip.setSellPrice(price, digits);
    QCOMPARE(text(&strip, "buyPriceLabel1"), head);
    QCOMPARE(text(&strip, "buyPriceLabel2"), last);
    QCOMPARE(text(&strip, "sellPriceLabel1"), head);
    QCOMPARE(text(&strip, "sellPriceLabel2"), last);
    // A price that is no number leaves the last one shown.
    strip.setBuyPrice(qQNaN(), digits);
    // An infinite price is ignored just as NaN is; both sides below still show the last valid
    // price.
    strip.setSellPrice(std::numeric_limits<double>::infinity(), digits);
    QCOMPARE(text(&strip, "buyPriceLabel1"), head);
    QCOMPARE(text(&strip, "sellPriceLabel2"), last);
}

void tst_OneClick::decimalsOfAVolumeStep_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("decimals");
    QTest::newRow("0.01") << 0.01 << 2;
    QTest::newRow("0.1") << 0.1 << 1;
    QTest::newRow("0.5") << 0.5 << 1;
    QTest::newRow("1") << 1.0 << 0;
    QTest::newRow("0.0001") << 0.0001 << 4;
    // Only steps of up to four decimals count. 0.00001, NaN and 1e308 all give 0 decimals.
    QTest::newRow("finer than four decimals") << 0.00001 << 0;
    QTest::newRow("not a number") << qQNaN() << 0;
    QTest::newRow("1e308") << 1e308 << 0;
}

void tst_OneClick::decimalsOfAVolumeStep()
{
    QFETCH(double, step);
    QFETCH(int, decimals);
    QCOMPARE(OneClickTradingButtons::decimalsOfStep(step), decimals);
}

void tst_OneClick::theVolumeBoxTakesTheSymbolsLimitsFromTheTicks()
{
    // The fixture's chart keeps its strip hidden until one-click trading is switched on.
    DrawingChart t;
    OneClickTradingButtons *strip = t.chart->oneClickStrip();
    auto *volume = part<QDoubleSpinBox>(strip, "volumeSpinBox");
    // Fed while hidden, so that it shows the market when switched on.
    QVERIFY(!strip->isVisibleTo(t.chart.get()));
    // Defaults before any tick carries volume limits: 0.01 to 100 lots in steps of 0.01.
    QCOMPARE(volume->minimum(), 0.01);
    QCOMPARE(volume->maximum(), 100.0);
    QCOMPARE(volume->singleStep(), 0.01);
    QCOMPARE(volume->decimals(), 2);
    QCOMPARE(volume->value(), 0.01);
    QCOMPARE(strip->geometry(), QRect(10, 40, 180, 55));

    // One second after the chart's newest tick, bid 1.2 at 5 digits, carrying its own limits.
    TickData tick = chartTick(DrawingChart::kSymbol, t.chart->lastTick().timestamp + 1, 1.2, 5);
    tick.min_vol = 0.1;
    tick.max_vol = 50;
    tick.step_vol = 0.1;
    t.chart->onTick(tick);
    // A step of 0.1 gives one decimal, and the value rises from 0.01 to the new minimum of 0.1.
    QCOMPARE(volume->decimals(), 1);
    QCOMPARE(volume->value(), 0.1);
    QCOMPARE(volume->maximum(), 50.0);
    // Limits that are no numbers change nothing.
    tick.min_vol = qQNaN();
    tick.max_vol = std::numeric_limits<double>::infinity();
    // A NaN minimum, an infinite maximum and a negative step are sent together; the checks below
    // show the earlier limits kept.
    tick.step_vol = -1;
    t.chart->onTick(tick);
    QCOMPARE(volume->minimum(), 0.1);
    QCOMPARE(volume->maximum(), 50.0);
    QCOMPARE(volume->singleStep(), 0.1);

    t.chart->setOneClickTradingEnabled(true);
    QVERIFY(strip->isVisibleTo(t.chart.get()));
    // The price fed while the strip was hidden shows once it is on: 1.2 at 5 digits is "1.2000"
    // and "0".
    QCOMPARE(text(strip, "sellPriceLabel1") + text(strip, "sellPriceLabel2"), QStringLiteral("1.20000"));
    t.chart->setOneClickTradingEnabled(false);
    QVERIFY(!strip->isVisibleTo(t.chart.get()));
}

void tst_OneClick::aStripSwitchedOnShowsTheNewestPricesAtOnce()
{
    DrawingChart t;
    t.chart->show();
    QVERIFY(QTest::qWaitForWindowExposed(t.chart.get()));
    OneClickTradingButtons *strip = t.chart->oneClickStrip();
    // Each side's head and last digit joined by "|", sell first, then buy.
    const auto fields = [strip] {
        return QStringList{ text(strip, "sellPriceLabel1") + "|" + text(strip, "sellPriceLabel2"),
                            text(strip, "buyPriceLabel1") + "|" + text(strip, "buyPriceLabel2") };
    };
    const qint64 time = t.chart->lastTick().timestamp;

    // Ticks while the strip is off; the newest counts the moment it is on.
    for (double bid : { 1.11111, 1.22222, 1.23456 })
        t.chart->onTick(chartTick(DrawingChart::kSymbol, time + 1, bid));
    // The chart menu entry toggles the strip; it is chosen three times below: on, off, on.
    chooseFromChartMenu(t.chart.get(), { "One Click Trading" });
    QVERIFY(strip->isVisible());
    // Only the newest bid shows. Its ask, 0.0002 above it in the fixture's ticks, gives "1.2347"
    // and "6".
    QCOMPARE(fields(), QStringList({ "1.2345|6", "1.2347|6" }));
    // Highlighted because prices came just before it was switched on.
    QVERIFY(strip->isHighlighted());
    // A screenshot is saved only when the variable names a folder.
    const QByteArray shots = qgetenv("QUOLBIN_CHART_SHOTS");
    if (!shots.isEmpty())
        t.chart->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/chart-one-click-on.png"));

    // Off again: the same bid with other digits still changes what it shows.
    chooseFromChartMenu(t.chart.get(), { "One Click Trading" });
    QVERIFY(!strip->isVisible());
    // At 3 digits both 1.23456 and its ask 1.23476 round to 1.235, shown as "1.23" and "5".
    t.chart->onTick(chartTick(DrawingChart::kSymbol, time + 2, 1.23456, 3));
    chooseFromChartMenu(t.chart.get(), { "One Click Trading" });
    QCOMPARE(fields(), QStringList({ "1.23|5", "1.23|5" }));

    // While on, every tick shows at once.
    t.chart->onTick(chartTick(DrawingChart::kSymbol, time + 3, 1.3, 5));
    // 1.3 at 5 digits shows as "1.3000" and "0", and its ask 1.3002 as "1.3002" and "0".
    QCOMPARE(fields(), QStringList({ "1.3000|0", "1.3002|0" }));
}

void tst_OneClick::theFieldsFillWhilePricesComeAndAgainAfterAPause_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown") << true;
    // Its state is kept for the moment it is shown.
    QTest::newRow("hidden") << false;
}

void tst_OneClick::theFieldsFillWhilePricesComeAndAgainAfterAPause()
{
    QFETCH(bool, shown);
    // The style is checked every 10 ms; 200 ms without a price is a pause.
    OneClickTradingButtons strip(kEuro, nullptr, 10, 200);
    strip.setVisible(shown);
    // A new strip is not highlighted before its first price.
    QVERIFY(!strip.isHighlighted());
    // The sell caption keeps a plain black style of its own.
    QCOMPARE(part<QLabel>(&strip, "sellLabel")->styleSheet(), QStringLiteral("color: rgb(0, 0, 0);\nbackground:transparent;"));
    strip.setBuyPrice(1.1, 5);
    QVERIFY(strip.isHighlighted());
    QVERIFY(filled(&strip));
    // QTRY_VERIFY polls until the 200 ms pause without a price has passed and the check has
    // cleared the highlight.
    QTRY_VERIFY(!strip.isHighlighted());
    QVERIFY(plain(&strip));

    // Prices come back: the fields fill again, from either side.
    strip.setSellPrice(1.1, 5);
    QVERIFY(strip.isHighlighted());
    QVERIFY(filled(&strip));
    QTRY_VERIFY(plain(&strip));

    // A check within the pause keeps them filled.
    OneClickTradingButtons steady(kEuro);
    steady.setVisible(shown);
    steady.setBuyPrice(1.1, 5);
    // invokeMethod by name works only because updateButtonStyle is a slot; it returns false
    // otherwise.
    QVERIFY(QMetaObject::invokeMethod(&steady, "updateButtonStyle"));
    QVERIFY(filled(&steady));
}

void tst_OneClick::theLabelsFitTheStrip()
{
    OneClickTradingButtons strip(kEuro);
    // The strip starts at 180 by 55 and can grow only in height, up to 160.
    QCOMPARE(strip.size(), QSize(180, 55));
    strip.resize(strip.maximumSize());
    QCOMPARE(strip.size(), QSize(180, 160));
    for (const char *name : { "buyLabel", "sellLabel", "buyPriceLabel1", "buyPriceLabel2", "sellPriceLabel1",
                              "sellPriceLabel2" })
        QCOMPARE(part<QLabel>(&strip, name)->font().pointSize(), 8);
}

void tst_OneClick::aClickSendsOneMarketOrderOfItsSideAndDrawsIt()
{
    OneClickTerminal t;
    QVERIFY(t.setUpStrip());
    LoggedLines buys(QStringLiteral("Buy Order"));
    LoggedLines sells(QStringLiteral("Sell Order"));
    QSignalSpy bought(t.strip(), &OneClickTradingButtons::buyButtonClicked);
    // 0.05 lots, which the server should receive as 500.
    part<QDoubleSpinBox>(t.strip(), "volumeSpinBox")->setValue(0.05);

    t.click("buyButton");
    // One new-order request for the buy: order_type 0 and volume 500.
    QCOMPARE(marketOrders(t), QList<QJsonObject>{ marketOrder(0, 500) });
    QCOMPARE(bought.size(), 1);
    // The signal carries the symbol and the volume in lots, not in server units.
    QCOMPARE(bought.first(), QVariantList({ kEuro, 0.05 }));
    QCOMPARE(buys.lines(), QStringList{ "(One Click trading) Symbol: EURUSD, Volume: 0.05. Processing BUY request" });
    // A buy is drawn at the ask, 1.10025; the sell below is drawn at the bid, 1.10012.
    QCOMPARE(tradeLabels(t.chart(kEuro)), QStringList{ "Buy 1.10025" });

    t.click("sellButton");
    QCOMPARE(marketOrders(t), QList<QJsonObject>({ marketOrder(0, 500), marketOrder(1, 500) }));
    QCOMPARE(sells.lines(), QStringList{ "(One Click trading) Symbol: EURUSD, Volume: 0.05. Processing SELL request" });
    QCOMPARE(tradeLabels(t.chart(kEuro)), QStringList({ "Buy 1.10025", "Sell 1.10012" }));

    // A second chart of the symbol: its strip draws on the symbol's first chart.
    SymbolChartWidget *second = t.window->createNewChart(kEuro, 5);
    second->setOneClickTradingEnabled(true);
    QTest::mouseClick(part<QPushButton>(second->oneClickStrip(), "buyButton"), Qt::LeftButton);
    QCOMPARE(marketOrders(t).size(), 3);
    // Its label lands on the first chart that findChartBySymbol returns, not on the chart that was
    // clicked.
    QCOMPARE(tradeLabels(t.chart(kEuro)).size(), 3);
    QVERIFY(tradeLabels(second).isEmpty());
}

void tst_OneClick::aReadOnlyLoginIsRefused()
{
    OneClickTerminal t;
    // An investor login, which may only read.
    QVERIFY(t.setUpStrip(true));
    LoggedLines sells(QStringLiteral("Sell Order"));
    QSignalSpy sold(t.strip(), &OneClickTradingButtons::sellButtonClicked);
    // Closes the warning box the click opens and records its title, text and icon.
    ModalBoxCloser closer;
    t.click("sellButton");
    QCOMPARE(closer.count(), 1);
    QCOMPARE(closer.title(), QStringLiteral("Warning"));
    QCOMPARE(closer.text(), QStringLiteral("Trade operations restricted in Read Only Mode."));
    QCOMPARE(closer.icon(), QMessageBox::Warning);
    QCOMPARE(sells.lines(), QStringList{ "(One Click trading) Attempted to process SELL request in read-only mode "
                                         "(Investor login)." });
    // A refused click emits nothing, sends nothing and draws nothing.
    QVERIFY(sold.isEmpty());
    QVERIFY(marketOrders(t).isEmpty());
    QVERIFY(tradeLabels(t.chart(kEuro)).isEmpty());
}

void tst_OneClick::nothingIsSentWithoutAPriceOrAVolume_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<double>("volume");
    QTest::addColumn<QString>("logged");
    // GBPUSD never ticks, so the line names no volume and says no price has come yet.
    QTest::newRow("before the first tick")
        << kPound << 1.0 << "(One Click trading) Symbol: GBPUSD. No price yet: BUY request not sent.";
    // A volume of 0 can be set only because the tick below lowers EURUSD's minimum to 0.
    QTest::newRow("a volume of 0") << kEuro << 0.0
                                   << "(One Click trading) Symbol: EURUSD, Volume: 0. BUY request not sent.";
}

void tst_OneClick::nothingIsSentWithoutAPriceOrAVolume()
{
    QFETCH(QString, symbol);
    QFETCH(double, volume);
    QFETCH(QString, logged);
    OneClickTerminal t;
    QVERIFY(t.setUpStrip());
    // A symbol whose volumes may be 0.
    QJsonObject tick = OneClickTerminal::tick(kEuro, 1.10012, 1.10025);
    tick.insert("min_vol", 0);
    QVERIFY(t.sendTick(tick));
    auto *box = part<QDoubleSpinBox>(t.strip(symbol), "volumeSpinBox");
    box->setValue(volume);
    // Confirms the box did not clamp the value before the click.
    QCOMPARE(box->value(), volume);
    LoggedLines buys(QStringLiteral("Buy Order"));
    QSignalSpy bought(t.strip(symbol), &OneClickTradingButtons::buyButtonClicked);

    t.click("buyButton", symbol);
    QCOMPARE(buys.lines(), QStringList{ logged });
    QVERIFY(bought.isEmpty());
    QVERIFY(marketOrders(t).isEmpty());
    QVERIFY(tradeLabels(t.chart(symbol)).isEmpty());
}

void tst_OneClick::anOrderThatNeverLeftIsJournalledAndLeavesNoLine_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("why"); // as the journal says it
    // The line being down and the order being queued when it drops give the same reason in the
    // journal.
    const QString noConnection = QStringLiteral("Request not sent: no connection to the trade server.");
    QTest::newRow("clicked while the line is down") << "down" << noConnection;
    QTest::newRow("queued when the line drops") << "queued" << noConnection;
    QTest::newRow("clicked while as many orders as may wait wait for a verdict")
        << "bound"
        << "Request not sent: too many trade requests were waiting for the trade server's verdict. It never left the "
           "terminal: nothing was executed.";
}

// The strip draws the order at the click. One that never reaches the server
// opened nothing: the chart shows again only what the trade table holds,
// for the whole outage, and the journal says which order was not sent and
// why, after the order's own line.
void tst_OneClick::anOrderThatNeverLeftIsJournalledAndLeavesNoLine()
{
    QFETCH(QString, how);
    QFETCH(QString, why);
    const bool queued = how == QLatin1String("queued");
    const bool bound = how == QLatin1String("bound");
    // Queued: the client sends what waits only every ten minutes.
    TradeClient::Timings timings = OneClickTerminal::clientTimings();
    if (queued)
        timings.sendDrainMs = 10 * 60 * 1000;
    OneClickTerminal t(timings);
    // The light set-up, so that the client sends no other requests the test waits for.
    QVERIFY(t.setUpStrip(false, true));
    // Both categories are gathered into one list, so the order's line and its verdict line appear
    // in the order they were logged.
    LoggedLines journal({ QStringLiteral("Buy Order"), QStringLiteral("Trade Response") });
    QSignalSpy lost(t.client.get(), &TradeClient::websocketDisconnected);
    if (bound) {
        // Sold elsewhere, and none answered yet.
        const int waiting = RequestLedger::kMaxOpenTradeRequests;
        for (int n = 0; n < waiting; ++n)
            t.client->sendRequest(marketOrder(OrderType::Sell, 100));
        QTRY_COMPARE(marketOrders(t).size(), waiting);
        t.click("buyButton");
        // The refused buy ends the connection; the journal then names the buy and the reason.
        QTRY_VERIFY(!lost.isEmpty());
        QTRY_VERIFY(!startingWith(journal.lines(), QStringLiteral("No verdict for ")).isEmpty());
        QCOMPARE(startingWith(journal.lines(), QStringLiteral("(One Click trading) ")),
                 QStringList{ "(One Click trading) Symbol: EURUSD, Volume: 0.01. Processing BUY request" });
        QCOMPARE(startingWith(journal.lines(), QStringLiteral("No verdict for ")),
                 QStringList{ "No verdict for a one-click order (new order buy 0.01 lots EURUSD). " + why });
        QCOMPARE(tradeLabels(t.chart(kEuro)), QStringList());
        // The server got only the sells; the buy never left.
        QCOMPARE(marketOrders(t).size(), waiting);
        for (const QJsonObject &order : marketOrders(t))
            QCOMPARE(order.value("order_type").toInt(), int(OrderType::Sell));
        return;
    }
    // The server stops listening so that no reconnect can send the order later.
    t.server.stopListening();
    if (queued) {
        // Queued: the click comes while connected, but the ten-minute drain keeps the order
        // waiting, so the chart draws it at once.
        t.click("buyButton");
        QCOMPARE(tradeLabels(t.chart(kEuro)), QStringList{ "Buy 1.10025" });
    }
    t.server.dropConnections();
    QTRY_VERIFY(!lost.isEmpty());
    // Down: the click comes after the connection has ended.
    if (!queued)
        t.click("buyButton");
    // Exactly these two lines, the order's line before its verdict.
    QTRY_COMPARE(journal.lines(), (QStringList{ "(One Click trading) Symbol: EURUSD, Volume: 0.01. Processing BUY request",
                                                "No verdict for a one-click order (new order buy 0.01 lots EURUSD). " + why }));
    QCOMPARE(tradeLabels(t.chart(kEuro)), QStringList());
    // No frame holds a new-order request. The check relies on the frames being compact JSON with
    // no space after the colon.
    for (const QString &frame : t.server.frames())
        QVERIFY2(!frame.contains(QLatin1String(R"("type":0)")), qPrintable(frame));
}

void tst_OneClick::anOrderWhoseVerdictIsLostLeavesNoLine_data()
{
    QTest::addColumn<bool>("outOfStep");
    QTest::newRow("the line drops") << false;
    QTest::newRow("a verdict out of step ends the connection") << true;
}

// A one-click order left and its verdict will not come: nothing tells it
// opened a position, so the chart shows only what the trade table holds, at
// once, not from the next login on. The server listens no more, so that no
// login comes meanwhile.
void tst_OneClick::anOrderWhoseVerdictIsLostLeavesNoLine()
{
    QFETCH(bool, outOfStep);
    OneClickTerminal t;
    QVERIFY(t.setUpStrip());
    // A held sell of 0.1 lots at 1.1, whose line the chart must show again after the lost verdict.
    QVERIFY(t.sendTrades({ positionJson(501, kEuro, QStringLiteral("sell"), 0.1, 1.1, 5) }));
    const QStringList held = tradeLineTextsOf(t.window->positions().openPositions(), kEuro);
    QTRY_COMPARE(tradeLineTexts(t.chart(kEuro)), held);
    t.click("buyButton");
    QCOMPARE(marketOrders(t).size(), 1);
    // The click draws one line more than the trade table holds.
    QCOMPARE(tradeLineTexts(t.chart(kEuro)).size(), held.size() + 1);

    LoggedLines journal(QStringLiteral("Trade Response"));
    QSignalSpy ended(t.client.get(), &TradeClient::websocketDisconnected);
    t.server.stopListening();
    if (outOfStep) {
        // A sell's verdict while the buy waits.
        t.server.sendJson(QJsonObject{ { "res_code", 7 }, { "status", 10009 }, { "type", 0 }, { "order_type", 1 } });
    } else {
        t.server.dropConnections();
    }
    QTRY_VERIFY(!ended.isEmpty());
    // One journal line for the lost verdict, and the chart is back to the held lines only.
    QCOMPARE(startingWith(journal.lines(), QStringLiteral("No verdict for a one-click order")).size(), 1);
    QCOMPARE(tradeLineTexts(t.chart(kEuro)), held);
}

QTEST_MAIN(tst_OneClick)
#include "tst_oneclick.moc"
