// Trade lines and the net-volume label: the account's trades in a chart's
// symbol drawn at their prices, read back from the trade table, and the
// symbol's bought minus sold volume in the chart's corner.

#include "client_terminal.h"

#include "chartfixture.h"
#include "modalboxcloser.h"
#include "new_order.h"
#include "oneclicktradingbuttons.h"
#include "orderdialogfixture.h"
#include "symbolchartwidget.h"
#include "testsupport.h"

#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QtTest>

#include <cmath>

using namespace TestSupport;

namespace {

const QString kEuro = QStringLiteral("EURUSD");
const QString kPound = QStringLiteral("GBPUSD");

// The label of each trade line on the chart, in creation order.
QStringList tradeLabels(const SymbolChartWidget *chart)
{
    QStringList labels;
    for (int i = 0; i < chart->itemCount(); ++i) {
        auto *text = qobject_cast<QCPItemText *>(chart->item(i));
        if (text && (text->text().startsWith(QLatin1String("Buy")) || text->text().startsWith(QLatin1String("Sell"))))
            labels.append(text->text());
    }
    return labels;
}

QCPItemText *labelReading(const SymbolChartWidget *chart, const QString &text)
{
    for (int i = 0; i < chart->itemCount(); ++i) {
        auto *item = qobject_cast<QCPItemText *>(chart->item(i));
        if (item && item->text() == text)
            return item;
    }
    return nullptr;
}

// The dashed line of a trade line's label: the line item made just before it.
QCPItemLine *lineOf(const SymbolChartWidget *chart, const QCPItemText *label)
{
    for (int i = 1; i < chart->itemCount(); ++i) {
        if (chart->item(i) == label)
            return qobject_cast<QCPItemLine *>(chart->item(i - 1));
    }
    return nullptr;
}

// The number the label of the trades without a line tells; -1 when the
// chart shows no such label.
int tradesWithoutALine(const SymbolChartWidget *chart)
{
    static const QRegularExpression more(QStringLiteral("^(\\d+) more trades?$"));
    for (int i = 0; i < chart->itemCount(); ++i) {
        auto *text = qobject_cast<QCPItemText *>(chart->item(i));
        const QRegularExpressionMatch match = more.match(text ? text->text() : QString());
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    return -1;
}

// The prices the trade lines' labels read.
QList<double> labelledPrices(const SymbolChartWidget *chart)
{
    QList<double> prices;
    for (const QString &label : tradeLabels(chart))
        prices.append(label.section(QLatin1Char(' '), -1).toDouble());
    return prices;
}

QStringList netVolumeTexts(const SymbolChartWidget *chart)
{
    QStringList texts;
    for (int i = 0; i < chart->itemCount(); ++i) {
        auto *text = qobject_cast<QCPItemText *>(chart->item(i));
        if (text && text->text().startsWith(QLatin1String("Net Volume")))
            texts.append(text->text());
    }
    return texts;
}

QJsonArray positions(const QList<QPair<QString, double>> &sides, const QString &symbol = kEuro)
{
    QJsonArray array;
    qint64 ticket = 700;
    for (const auto &side : sides)
        array.append(positionJson(++ticket, symbol, side.first, side.second, 1.1, 5));
    return array;
}

// Buys at the given prices, one position each, in ticket order.
QJsonArray buysAt(const QList<double> &prices, qint64 firstTicket = 5001)
{
    QJsonArray array;
    for (int i = 0; i < prices.size(); ++i)
        array.append(positionJson(firstTicket + i, kEuro, "buy", 1, prices.at(i), 5));
    return array;
}

// The price at a share of the price axis's view, as the trade table shows it.
double priceInView(const SymbolChartWidget *chart, double share)
{
    const QCPRange view = chart->yAxis2->range();
    return std::round((view.lower + share * view.size()) * 1e5) / 1e5;
}

// What a trader finds drawn beyond thirty trades: the visible prices cut
// into thirty bands of equal height, and in each band that holds a trade a
// line at the trade nearest the band's middle; trades at one price are drawn
// once. Ascending.
QList<double> oneLinePerBand(const QList<double> &prices, const QCPRange &view)
{
    constexpr int kBands = 30;
    QList<double> lines;
    const double band = view.size() / kBands;
    for (int i = 0; i < kBands; ++i) {
        const double low = view.lower + i * band;
        const double high = i + 1 == kBands ? view.upper : low + band;
        const double middle = low + band / 2;
        double nearest = qQNaN();
        for (double price : prices) {
            if (price >= low && price <= high && !(std::abs(price - middle) >= std::abs(nearest - middle)))
                nearest = price;
        }
        if (!std::isnan(nearest) && (lines.isEmpty() || lines.last() != nearest))
            lines.append(nearest);
    }
    return lines;
}

QMdiSubWindow *windowOf(SymbolChartWidget *chart)
{
    return qobject_cast<QMdiSubWindow *>(chart->parentWidget());
}

// The EURUSD chart of a window on screen, 1000 x 640, with the bars from the
// server; null when they never came.
SymbolChartWidget *chartShowing(OrderDialogFixture &t, const QVector<CandleStick> &bars)
{
    if (!t.setUp() || !t.showWindow())
        return nullptr;
    SymbolChartWidget *chart = t.window->findChartBySymbol(kEuro);
    windowOf(chart)->showNormal();
    windowOf(chart)->resize(1000, 640);
    t.server.sendJson(historyReply(kEuro, 60, bars));
    return QTest::qWaitFor([&] { return chart->candles()->dataCount() == bars.size(); }) ? chart : nullptr;
}

} // namespace

class tst_TradeLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.172"); }
    void init()
    {
        resetConfigRoot();
        QSettings(QStringLiteral("Brovane"), QStringLiteral("Client")).clear();
    }

    void aTradeLineReachesBeyondTheViewWhereverItPans();
    void theChartsDrawTheTradesOfTheirSymbolFromTheTradeTable();
    void rowsWithoutWhatALineNeedsDrawNothing_data();
    void rowsWithoutWhatALineNeedsDrawNothing();
    void theNetVolumeLabelShowsBoughtMinusSold_data();
    void theNetVolumeLabelShowsBoughtMinusSold();
    void aTypeOfNeitherSideIsShownAsItCameAndCountedNowhere_data();
    void aTypeOfNeitherSideIsShownAsItCameAndCountedNowhere();
    void aClosedChartLeavesNoLabelBehind();
    void aTradeTheOrderDialogPlacedIsDrawn();
    void thirtyTradesHaveALineEachAndMoreALinePerBand_data();
    void thirtyTradesHaveALineEachAndMoreALinePerBand();
    void aReloadOfAsManyTradesAtOtherPricesDrawsTheNewOnes();
    void aFloodOfTradesDrawsAFewLinesAndCountsTheRest();
    void aReloadOfManyJunkRowsIsToldInALineOrTwo();
    void theChartLooksAsATraderExpects();
};

void tst_TradeLines::aTradeLineReachesBeyondTheViewWhereverItPans()
{
    DrawingChart t;
    t.view(10, 15, 1.0, 1.2);
    t.chart->addTradeLine(true, 1.1);
    t.chart->addTradeLine(false, 1.15);
    QCOMPARE(t.chart->tradeLineCount(), 2);
    QCOMPARE(tradeLabels(t.chart.get()), QStringList({ "Buy 1.10000", "Sell 1.15000" }));

    QCPItemText *buy = labelReading(t.chart.get(), QStringLiteral("Buy 1.10000"));
    QCPItemLine *buyLine = lineOf(t.chart.get(), buy);
    QVERIFY(buy && buyLine);
    QCOMPARE(buyLine->start->coords(), QPointF(-490, 1.1));
    QCOMPARE(buyLine->end->coords(), QPointF(515, 1.1));
    QCOMPARE(buy->position->coords(), QPointF(10.1, 1.1));
    QCOMPARE(buyLine->pen(), QPen(QColor(Qt::white), 1, Qt::DashLine));
    QCOMPARE(buy->color(), QColor(Qt::white));
    QCOMPARE(buy->pen().color(), QColor(Qt::white));
    QCOMPARE(buy->brush(), QBrush(Qt::black)); // the chart's background
    QCOMPARE(buy->padding(), QMargins(4, 2, 4, 2));
    QCOMPARE(buy->font().pointSize(), 6);
    QCOMPARE(buy->positionAlignment(), Qt::AlignLeft | Qt::AlignVCenter);
    QCPItemText *sell = labelReading(t.chart.get(), QStringLiteral("Sell 1.15000"));
    QCOMPARE(lineOf(t.chart.get(), sell)->pen().color(), QColor(Qt::lightGray));
    QCOMPARE(sell->color(), QColor(Qt::lightGray));

    t.chart->xAxis->setRange(20, 25);
    QCOMPARE(buyLine->start->coords(), QPointF(-480, 1.1));
    QCOMPARE(buyLine->end->coords(), QPointF(525, 1.1));
    QCOMPARE(buy->position->coords(), QPointF(20.1, 1.1));

    // Dragged with the mouse: still beyond both edges, the label at the left.
    t.view(30, 80);
    drawStroke(t.chart.get(), QPoint(500, 300), QPoint(300, 300));
    const QCPRange range = t.chart->xAxis->range();
    QVERIFY(range.lower > 30);
    QVERIFY(buyLine->start->key() < range.lower - 99 * range.size());
    QVERIFY(buyLine->end->key() > range.upper + 99 * range.size());
    QVERIFY(qAbs(buy->position->key() - (range.lower + 0.02 * range.size())) < 1e-9);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^No trade line at a price beyond any market\\nnan on EURUSD$"));
    t.chart->addTradeLine(true, qQNaN());
    QCOMPARE(t.chart->tradeLineCount(), 2);
    t.chart->clearTradeLines();
    QCOMPARE(t.chart->tradeLineCount(), 0);
    QVERIFY(tradeLabels(t.chart.get()).isEmpty());
    QVERIFY(t.itemsOnPlot<QCPItemLine>().size() < 3); // the price tag's arrow at most
}

void tst_TradeLines::theChartsDrawTheTradesOfTheirSymbolFromTheTradeTable()
{
    OrderDialogFixture t;
    QVERIFY(t.setUp());
    // The default charts of the catalogue.
    SymbolChartWidget *euro = t.window->findChartBySymbol(kEuro);
    SymbolChartWidget *pound = t.window->findChartBySymbol(kPound);
    QVERIFY(euro && pound);
    QCOMPARE(euro->tradeLineCount(), 0);

    const QJsonArray trades{ positionJson(701, kEuro, "buy", 1.5, 1.1, 5), positionJson(702, kEuro, "sell", 0.5, 1.2, 5),
                             positionJson(703, kPound, "buy", 1, 1.25, 5) };
    const QJsonArray orders{ orderJson(801, kEuro, 2, 1, 1.05, 5), orderJson(802, kEuro, 5, 1, 1.15, 5) };
    QVERIFY(t.sendTrades(trades, orders));
    // Pending orders take their side from their type.
    QTRY_COMPARE(tradeLabels(euro),
                 QStringList({ "Buy 1.10000", "Sell 1.20000", "Buy Limit 1.05000", "Sell Stop 1.15000" }));
    QCOMPARE(lineOf(euro, labelReading(euro, "Buy 1.10000"))->pen().color(), QColor(Qt::white));
    QCOMPARE(lineOf(euro, labelReading(euro, "Sell 1.20000"))->pen().color(), QColor(Qt::lightGray));
    QCOMPARE(lineOf(euro, labelReading(euro, "Buy Limit 1.05000"))->pen().color(), QColor(Qt::white));
    QCOMPARE(lineOf(euro, labelReading(euro, "Sell Stop 1.15000"))->pen().color(), QColor(Qt::lightGray));
    QCOMPARE(tradeLabels(pound), QStringList({ "Buy 1.25000" }));

    // A line added by a click goes at the next rebuild; closed trades go.
    euro->addTradeLine(true, 1.3);
    QVERIFY(t.sendTrades(QJsonArray{ trades.at(0), trades.at(2) }));
    QTRY_COMPARE(tradeLabels(euro), QStringList({ "Buy 1.10000" }));

    // A chart opened later draws what the table holds at once.
    SymbolChartWidget *second = t.window->createNewChart(kPound, 5);
    QCOMPARE(tradeLabels(second), QStringList({ "Buy 1.25000" }));
}

void tst_TradeLines::rowsWithoutWhatALineNeedsDrawNothing_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text"); // empty: the cell has no item
    QTest::newRow("no symbol cell") << 0 << QString();
    QTest::newRow("no time cell") << 2 << QString();
    QTest::newRow("no type cell") << 3 << QString();
    QTest::newRow("no price cell") << 5 << QString();
    QTest::newRow("a price that is no number") << 5 << "n/a";
    QTest::newRow("a price beyond any market") << 5 << "1e308";
    QTest::newRow("a type of neither side") << 3 << "9";
    QTest::newRow("another symbol") << 0 << "USDJPY";
}

void tst_TradeLines::rowsWithoutWhatALineNeedsDrawNothing()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    OrderDialogFixture t;
    QVERIFY(t.setUp());
    SymbolChartWidget *chart = t.window->findChartBySymbol(kEuro);
    QVERIFY(t.sendTrades({ positionJson(701, kEuro, "buy", 1, 1.1, 5), positionJson(702, kEuro, "sell", 1, 1.2, 5) }));
    QTRY_COMPARE(chart->tradeLineCount(), 2);

    QTableWidget *table = tradeTable(t.window.get());
    const int row = rowOfTicket(table, 701);
    // The table's own cells show what the server sent: a cell of another
    // kind stands in for one that went wrong.
    if (text.isEmpty())
        delete table->takeItem(row, column);
    else
        table->setItem(row, column, new QTableWidgetItem(text));
    if (!text.isEmpty() && column != 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^No trade line ")));
    chart->loadTradeLines();
    QCOMPARE(tradeLabels(chart), QStringList({ "Sell 1.20000" }));
}

void tst_TradeLines::theNetVolumeLabelShowsBoughtMinusSold_data()
{
    QTest::addColumn<QJsonArray>("trades");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("buy 1.5, sell 0.5") << positions({ { "buy", 1.5 }, { "sell", 0.5 } })
                                       << QStringList{ "Net Volume: 1.00" };
    QTest::newRow("sell 2") << positions({ { "sell", 2 } }) << QStringList{ "Net Volume: -2.00" };
    QTest::newRow("buy 1, sell 1") << positions({ { "buy", 1 }, { "sell", 1 } }) << QStringList();
    QTest::newRow("no positions") << QJsonArray() << QStringList();
    QTest::newRow("positions of another symbol") << positions({ { "buy", 1 } }, kPound) << QStringList();
}

void tst_TradeLines::theNetVolumeLabelShowsBoughtMinusSold()
{
    QFETCH(QJsonArray, trades);
    QFETCH(QStringList, labels);
    OrderDialogFixture t;
    QVERIFY(t.setUp());
    SymbolChartWidget *chart = t.window->findChartBySymbol(kEuro);
    // An earlier label is replaced or removed.
    QVERIFY(t.sendTrades(positions({ { "buy", 3 } })));
    QTRY_COMPARE(netVolumeTexts(chart), QStringList{ "Net Volume: 3.00" });

    QVERIFY(t.sendTrades(trades));
    QTRY_COMPARE(netVolumeTexts(chart), labels);
    if (labels.isEmpty())
        return;
    QCPItemText *label = labelReading(chart, labels.first());
    QCOMPARE(label->position->type(), QCPItemPosition::ptAbsolute);
    QCOMPARE(label->position->coords(), QPointF(100, 25));
    QCOMPARE(label->positionAlignment(), Qt::AlignCenter);
    QCOMPARE(label->font().family(), QStringLiteral("Arial"));
    QCOMPARE(label->font().pointSize(), 6);
    QCOMPARE(label->color(), QColor(Qt::yellow));
    QCOMPARE(label->pen().color(), QColor(Qt::yellow));
    QCOMPARE(label->brush(), QBrush(QColor(0, 0, 0, 150)));
}

void tst_TradeLines::aTypeOfNeitherSideIsShownAsItCameAndCountedNowhere_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("a capital S") << "Sell";
    QTest::newRow("capitals") << "BUY";
    QTest::newRow("a pending order's name") << "buy limit";
    QTest::newRow("a longer word") << "sellout";
}

void tst_TradeLines::aTypeOfNeitherSideIsShownAsItCameAndCountedNowhere()
{
    QFETCH(QString, type);
    OrderDialogFixture t;
    QVERIFY(t.setUp());
    SymbolChartWidget *chart = t.window->findChartBySymbol(kEuro);
    QVERIFY(t.sendTrades({ positionJson(701, kEuro, "buy", 1, 1.1, 5), positionJson(702, kEuro, "sell", 0.5, 1.2, 5),
                           positionJson(703, kEuro, type, 2, 1.3, 5) }));

    // The chart draws the two trades of a side, and nets them alone.
    QTRY_COMPARE(tradeLabels(chart).join(QLatin1String(", ")), QStringLiteral("Buy 1.10000, Sell 1.20000"));
    QCOMPARE(netVolumeTexts(chart), QStringList{ "Net Volume: 0.50" });

    // The table shows the type as it came, with no side's icon or colour.
    QTableWidget *table = tradeTable(t.window.get());
    const int row = rowOfTicket(table, 703);
    QVERIFY(row >= 0);
    QCOMPARE(table->item(row, 3)->text(), type);
    QVERIFY(table->item(row, 0)->icon().isNull());
    QCOMPARE(table->item(row, 3)->foreground().color(), QColor(Qt::black));
    QCOMPARE(table->item(rowOfTicket(table, 701), 3)->foreground().color(), QColor(Qt::blue));
    QCOMPARE(table->item(rowOfTicket(table, 702), 3)->foreground().color(), QColor(Qt::red));

    // Exposure: three positions, on the sides only those of a side.
    const QList<QStringList> exposure = cellTexts(exposureTable(t.window.get()));
    QVERIFY(!exposure.isEmpty());
    QCOMPARE(exposure.first().mid(0, 7),
             QStringList({ kEuro, "3", "1.00", "1.10000", "0.50", "1.20000", "0.50" }));

    // A tick re-prices the symbol's row the same way.
    QVERIFY(t.sendTick(LoggedInTerminal::tick(kEuro, 1.2500, 1.2502)));
    QCOMPARE(cellTexts(exposureTable(t.window.get())).first().mid(0, 7),
             QStringList({ kEuro, "3", "1.00", "1.10000", "0.50", "1.20000", "0.50" }));
}

void tst_TradeLines::aClosedChartLeavesNoLabelBehind()
{
    OrderDialogFixture t;
    QVERIFY(t.setUp());
    SymbolChartWidget *first = t.window->findChartBySymbol(kEuro);
    SymbolChartWidget *second = t.window->createNewChart(kEuro, 5);
    QVERIFY(t.sendTrades(positions({ { "buy", 1 } })));
    QTRY_COMPARE(netVolumeTexts(first), QStringList{ "Net Volume: 1.00" });
    QVERIFY(netVolumeTexts(second).isEmpty());

    QPointer<SymbolChartWidget> firstChart = first;
    windowOf(first)->close();
    QTRY_VERIFY(firstChart.isNull());
    // The label went with its chart; the next one stands on the chart now first.
    QTest::ignoreMessage(QtWarningMsg, "Attempted to remove an item not in list");
    QVERIFY(t.sendTrades(positions({ { "buy", 1 }, { "buy", 1 } })));
    QTRY_COMPARE(netVolumeTexts(second), QStringList{ "Net Volume: 2.00" });
    // A chart opened while positions are open shows the label at once.
    QPointer<SymbolChartWidget> secondChart = second;
    windowOf(second)->close();
    QTRY_VERIFY(secondChart.isNull());
    SymbolChartWidget *third = t.window->createNewChart(kEuro);
    QCOMPARE(netVolumeTexts(third), QStringList{ "Net Volume: 2.00" });
}

void tst_TradeLines::aTradeTheOrderDialogPlacedIsDrawn()
{
    OrderDialogFixture t;
    QVERIFY(t.setUp());
    SymbolChartWidget *chart = t.window->findChartBySymbol(kEuro);
    New_Order *dialog = t.dialog();
    dialog->setCurrentSymbol(kEuro);
    dialog->setMode(0, 0);
    dialog->show();
    QTest::mouseClick(t.widget<QPushButton>("buyButton"), Qt::LeftButton);
    QCOMPARE(t.requestsSentSoFar().size(), 1);
    QVERIFY(t.sendResponse(QJsonObject{ { "res_code", 7 }, { "status", 0 }, { "type", 0 }, { "order_type", 0 },
                                        { "price", 1.10025 }, { "msg", "placed" } }));
    QCOMPARE(tradeLabels(chart), QStringList({ "Buy 1.10025" }));
}

void tst_TradeLines::thirtyTradesHaveALineEachAndMoreALinePerBand_data()
{
    QTest::addColumn<int>("trades");
    QTest::addColumn<int>("prices"); // distinct, spread over the view
    QTest::newRow("29 trades") << 29 << 29;
    QTest::newRow("30 trades") << 30 << 30;
    QTest::newRow("31 trades") << 31 << 31;
    QTest::newRow("30 trades at 5 prices: a line each still") << 30 << 5;
    QTest::newRow("31 trades at 5 prices: 5 lines, 26 counted") << 31 << 5;
    QTest::newRow("40 trades at 3 prices: 3 lines, 37 counted") << 40 << 3;
}

void tst_TradeLines::thirtyTradesHaveALineEachAndMoreALinePerBand()
{
    QFETCH(int, trades);
    QFETCH(int, prices);
    OrderDialogFixture t;
    SymbolChartWidget *chart = chartShowing(t, wavyHourlyBars(300));
    QVERIFY(chart);
    // The trades in ticket order at prices that take turns, each in the
    // middle of its own stretch of the view.
    QList<double> sent;
    for (int i = 0; i < trades; ++i)
        sent.append(priceInView(chart, (i % prices + 0.5) / prices));
    QVERIFY(t.sendTrades(buysAt(sent)));
    const QCPRange view = chart->yAxis2->range();

    if (trades <= SymbolChartWidget::kMaxTradeLines) {
        // One line each, in the order of the table, nothing counted.
        QStringList expected;
        for (double price : sent)
            expected.append(QStringLiteral("Buy %1").arg(price, 0, 'f', 5));
        QTRY_COMPARE(tradeLabels(chart), expected);
        QCOMPARE(tradesWithoutALine(chart), -1);
    } else {
        const QList<double> lines = oneLinePerBand(sent, view);
        QVERIFY(lines.size() <= SymbolChartWidget::kMaxTradeLines);
        QTRY_COMPARE(labelledPrices(chart), lines);
        // Each line stands at its label's price.
        for (const QString &label : tradeLabels(chart)) {
            const QCPItemLine *line = lineOf(chart, labelReading(chart, label));
            QVERIFY(line);
            QCOMPARE(QString::number(line->start->value(), 'f', 5), label.section(QLatin1Char(' '), -1));
        }
        // The trades without a line of their own are counted.
        QCOMPARE(tradesWithoutALine(chart), trades - lines.size());
    }
}

void tst_TradeLines::aReloadOfAsManyTradesAtOtherPricesDrawsTheNewOnes()
{
    constexpr int kTrades = 40;
    OrderDialogFixture t;
    SymbolChartWidget *chart = chartShowing(t, wavyHourlyBars(300));
    QVERIFY(chart);
    // Rising with the ticket, then falling with it, a third of a step higher.
    QList<double> rising, falling;
    for (int i = 0; i < kTrades; ++i) {
        rising.append(priceInView(chart, (i + 0.5) / kTrades));
        falling.append(priceInView(chart, (kTrades - i - 0.5 + 1.0 / 3) / (kTrades + 1)));
    }
    QVERIFY(t.sendTrades(buysAt(rising)));
    const QCPRange view = chart->yAxis2->range();
    QTRY_COMPARE(labelledPrices(chart), oneLinePerBand(rising, view));
    QCOMPARE(tradesWithoutALine(chart), kTrades - oneLinePerBand(rising, view).size());

    // The same number of trades, other tickets at other prices.
    QVERIFY(t.sendTrades(buysAt(falling, 6001)));
    const QList<double> expected = oneLinePerBand(falling, view);
    QTRY_COMPARE(labelledPrices(chart), expected);
    QCOMPARE(tradesWithoutALine(chart), kTrades - expected.size());
    for (double price : labelledPrices(chart))
        QVERIFY2(falling.contains(price), qPrintable(QString::number(price, 'f', 5)));
}

void tst_TradeLines::aFloodOfTradesDrawsAFewLinesAndCountsTheRest()
{
    // However many trades, the chart keeps about as many items for them as a
    // few trades need: every item costs each redraw.
    constexpr int kTrades = 100000;
    constexpr int kFewItems = 100;
    constexpr int kLevels = 5000;
    OrderDialogFixture t;
    SymbolChartWidget *chart = chartShowing(t, wavyHourlyBars(300));
    QVERIFY(chart);
    chart->setOneClickTradingEnabled(true);
    const int itemsBefore = chart->itemCount();

    // Buys and sells at price levels all over the view, each with only the
    // keys a line needs: the message must stay within the client's bound.
    const QCPRange view = chart->yAxis2->range();
    QJsonArray flood;
    for (int i = 0; i < kTrades; ++i) {
        const double price = std::round((view.lower + view.size() * (i % kLevels + 0.5) / kLevels) * 1e5) / 1e5;
        flood.append(QJsonObject{ { "ticket", 1000000 + i }, { "symbol", kEuro }, { "type", i % 2 == 0 ? "buy" : "sell" },
                                  { "volume", 1000 }, { "price_o", price }, { "digits", 5 } });
    }
    t.server.sendJson(positionsMessage(flood));
    QTRY_COMPARE_WITH_TIMEOUT(chart->tradeLineCount(), kTrades, 120000);

    // A line at a trade's price for each band of the view, and the rest counted.
    const auto checkBounded = [&](int trades) {
        const int items = chart->itemCount() - itemsBefore;
        QVERIFY2(items <= kFewItems, qPrintable(QStringLiteral("%1 items").arg(items)));
        const QList<double> prices = labelledPrices(chart);
        QVERIFY2(prices.size() >= 20, qPrintable(QString::number(prices.size())));
        QCOMPARE(tradesWithoutALine(chart), trades - prices.size());
        const QCPRange shown = chart->yAxis2->range();
        for (int i = 0; i < prices.size(); ++i) {
            QVERIFY2(shown.contains(prices.at(i)), qPrintable(QString::number(prices.at(i), 'f', 5)));
            QVERIFY(i == 0 || prices.at(i) > prices.at(i - 1));
        }
    };
    checkBounded(kTrades);
    if (QTest::currentTestFailed())
        return;
    const QByteArray shots = qgetenv("QUOLBIN_CHART_SHOTS");
    if (!shots.isEmpty()) {
        chart->replot();
        chart->grab().save(QStringLiteral("%1/chart-many-trades.png").arg(QString::fromLocal8Bit(shots)));
    }
    // The look of a line is a trade line's.
    const QString first = tradeLabels(chart).first();
    QCOMPARE(lineOf(chart, labelReading(chart, first))->pen(),
             QPen(QColor(first.startsWith(QLatin1String("Buy")) ? Qt::white : Qt::lightGray), 1, Qt::DashLine));

    // The trader stretches the price axis: the lines follow the prices in view.
    const QList<double> before = labelledPrices(chart);
    const QPoint middle = chart->yAxis2->axisRect()->center();
    chartMouse(chart, QEvent::MouseButtonPress, middle, Qt::RightButton, Qt::RightButton);
    chartMouse(chart, QEvent::MouseMove, middle - QPoint(0, 150), Qt::NoButton, Qt::RightButton);
    chartMouse(chart, QEvent::MouseButtonRelease, middle - QPoint(0, 150), Qt::RightButton, Qt::NoButton);
    QVERIFY(chart->yAxis2->range().size() < view.size() * 0.9);
    QVERIFY(labelledPrices(chart) != before);
    checkBounded(kTrades);
    if (QTest::currentTestFailed())
        return;

    // A line a click adds counts against the same bound.
    QTest::mouseClick(chart->oneClickStrip()->findChild<QPushButton *>(QStringLiteral("buyButton")), Qt::LeftButton);
    QCOMPARE(chart->tradeLineCount(), kTrades + 1);
    checkBounded(kTrades + 1);
    if (QTest::currentTestFailed())
        return;

    // Back to a few trades: one line each, as always, and nothing counted.
    QVERIFY(t.sendTrades({ positionJson(701, kEuro, "buy", 1, 1.1, 5), positionJson(702, kEuro, "sell", 1, 1.2, 5) }));
    QTRY_COMPARE(tradeLabels(chart), QStringList({ "Buy 1.10000", "Sell 1.20000" }));
    QCOMPARE(tradesWithoutALine(chart), -1);
    QCOMPARE(chart->itemCount() - itemsBefore, 4);
}

void tst_TradeLines::aReloadOfManyJunkRowsIsToldInALineOrTwo()
{
    constexpr int kJunk = 20000;
    OrderDialogFixture t;
    QVERIFY(t.setUp());
    SymbolChartWidget *chart = t.window->findChartBySymbol(kEuro);
    QJsonArray junk;
    for (int i = 0; i < kJunk; ++i)
        junk.append(positionJson(1000000 + i, kEuro, "junk\x1b[2J", 0.1, 1.1, 5));
    junk.append(positionJson(701, kEuro, "buy", 1, 1.1, 5));
    WarningCollector warnings({ QStringLiteral("No trade line") });
    t.server.sendJson(positionsMessage(junk));
    QTRY_COMPARE_WITH_TIMEOUT(chart->tradeLineCount(), 1, 60000);
    // A second rebuild of the same rows, at once.
    chart->loadTradeLines();

    const QStringList lines = warnings.warnings();
    QVERIFY2(!lines.isEmpty() && lines.size() <= 2, qPrintable(QString::number(lines.size())));
    // Told once, with the first row's type made printable and the rest
    // counted; the trade of a side sorts first.
    QCOMPARE(lines.first(), QStringLiteral("No trade line for rows of a type of neither side\n"
                                           "EURUSD: row 1 reading \"junk\\x1b[2J\", and %1 more")
                                .arg(kJunk - 1));
    QCOMPARE(tradeLabels(chart), QStringList{ "Buy 1.10000" });
}

void tst_TradeLines::theChartLooksAsATraderExpects()
{
    OrderDialogFixture t;
    const QVector<CandleStick> bars = wavyHourlyBars(300);
    SymbolChartWidget *chart = chartShowing(t, bars);
    QVERIFY(chart);
    // A tick within the newest bar, below its open.
    QJsonObject tick = OrderDialogFixture::tick(kEuro, bars.last().open - 0.0004, bars.last().open - 0.00025);
    tick.insert("timestamp", bars.last().timestamp + 600);
    t.server.sendJson(tick);
    QTRY_COMPARE(chart->lastTick().bid, bars.last().open - 0.0004);
    chart->setOneClickTradingEnabled(true);
    chart->replot();

    // Every kind of object, drawn with the mouse.
    const QCPRange prices = chart->yAxis2->range();
    const auto price = [&](double share) { return prices.lower + share * prices.size(); };
    chart->drawState = 1;
    drawStroke(chart, chartPixel(chart, 240, price(0.85)), chartPixel(chart, 250, price(0.85)));
    chart->drawState = 2;
    drawStroke(chart, chartPixel(chart, 200, price(0.5)), chartPixel(chart, 200, price(0.6)));
    chart->drawState = 4;
    drawStroke(chart, chartPixel(chart, 190, price(0.15)), chartPixel(chart, 280, price(0.45)));
    {
        ModalBoxCloser hint;
        chart->drawState = 5;
        chartMouse(chart, QEvent::MouseButtonPress, chartPixel(chart, 215, price(0.9)));
        chartMouse(chart, QEvent::MouseButtonPress, chartPixel(chart, 260, price(0.2)));
        chartMouse(chart, QEvent::MouseButtonRelease, chartPixel(chart, 260, price(0.2)));
    }
    QCOMPARE(chart->objectItems().size(), 3 + 12);
    // Positions and an order as lines, the net volume in the corner.
    QVERIFY(t.sendTrades({ positionJson(701, kEuro, "buy", 1.5, price(0.7), 5),
                           positionJson(702, kEuro, "sell", 0.5, price(0.3), 5) },
                         { orderJson(801, kEuro, 2, 1, price(0.1), 5) }));
    QTRY_COMPARE(chart->tradeLineCount(), 3);
    QCOMPARE(netVolumeTexts(chart), QStringList{ "Net Volume: 1.00" });
    // The crosshair over it all.
    chart->drawState = 3;
    chart->startCrosshair();
    chartMouse(chart, QEvent::MouseMove, chartPixel(chart, 230, price(0.4)), Qt::NoButton, Qt::NoButton);

    chart->replot();
    const QImage image = chart->grab().toImage();
    const QByteArray shots = qgetenv("QUOLBIN_CHART_SHOTS");
    if (!shots.isEmpty())
        image.save(QStringLiteral("%1/chart-drawings.png").arg(QString::fromLocal8Bit(shots)));

    // The strip stands over the plot with live prices: both fields filled.
    QWidget *strip = chart->findChild<QWidget *>(QStringLiteral("OneClickTradingButtons"));
    QVERIFY(strip && strip->isVisible());
    QCOMPARE(image.pixelColor(strip->geometry().topLeft() + QPoint(150, 10)), QColor(0, 74, 173));
    QCOMPARE(image.pixelColor(strip->geometry().topLeft() + QPoint(30, 48)), QColor(255, 50, 50));
}

QTEST_MAIN(tst_TradeLines)
#include "tst_tradelines.moc"
