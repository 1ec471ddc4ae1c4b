/*
 * Drives the order dialog's tick chart through its public calls and checks what the QCustomPlot
 * inside it ends up holding. Each test fills a dialog with ticks built by tick(), then redraws,
 * either with drawTickGraph() or by letting onPriceChanged() do it. It then reads graph 0 as the
 * bid line, graph 1 as the ask line, the x axis range and the text items that serve as price tags.
 * The helpers find the plot by its object name and turn its keys back into seconds after kBase, so
 * the expectations are written as small offsets.
 */
#include "new_order.h"

#include <QLabel>
#include <QtTest>

#include <qcustomplot.h>

namespace {

constexpr qint64 kBase = 1700000000; // UTC seconds

// timestamp keeps whole seconds while tm_ms keeps the fraction: 0.5 s gives timestamp kBase and
// tm_ms kBase * 1000 + 500. The long run expects fractional keys such as 3399.9, which only tm_ms
// carries.
TickData tick(const QString &symbol, double secondsAfterBase, double bid, double ask, int digits = 5)
{
    TickData t;
    t.symbol = symbol;
    t.timestamp = kBase + qint64(secondsAfterBase);
    t.tm_ms = kBase * 1000 + qint64(secondsAfterBase * 1000);
    t.bid = bid;
    t.ask = ask;
    t.digits = digits;
    return t;
}

QCustomPlot *plotOf(New_Order &dialog)
{
    // The plot is looked up by object name, so renaming the widget in the dialog breaks every test
    // here.
    return dialog.findChild<QCustomPlot *>(QStringLiteral("tickGraphWidget"));
}

// Seconds after kBase of the points a graph draws.
QVector<double> shownSeconds(QCustomPlot *plot, int graph)
{
    QVector<double> seconds;
    // Keys are absolute seconds, so subtracting kBase gives the offsets that the data rows are
    // written in.
    for (const QCPGraphData &point : *plot->graph(graph)->data())
        seconds.append(point.key - kBase);
    return seconds;
}

QVector<double> shownValues(QCustomPlot *plot, int graph)
{
    QVector<double> values;
    for (const QCPGraphData &point : *plot->graph(graph)->data())
        values.append(point.value);
    return values;
}

// The price tags' texts by the colour of their pens: the bid's red, the ask's blue.
QMap<QString, QString> tagTexts(QCustomPlot *plot)
{
    QMap<QString, QString> texts;
    for (int i = 0; i < plot->itemCount(); ++i) {
        auto *label = qobject_cast<QCPItemText *>(plot->item(i));
        // Only visible text items count, and any colour other than red is filed as ask; two labels
        // of one colour leave a single entry, the later one.
        if (label && label->visible())
            texts.insert(label->pen().color() == QColor(Qt::red) ? QStringLiteral("bid") : QStringLiteral("ask"),
                         label->text());
    }
    return texts;
}

using Tags = QMap<QString, QString>;

} // namespace

// The order dialog's tick chart: 200 seconds of the chosen symbol's bid and
// ask, kept for every symbol that ticks, with a price tag for each.
class tst_NewOrderTickChart : public QObject
{
    Q_OBJECT

private slots:
    void theChartKeepsTheLast200Seconds_data()
    {
        QTest::addColumn<QVector<double>>("arrivals"); // seconds after the base, in arrival order
        // The offsets expected on both graphs, in key order rather than arrival order.
        QTest::addColumn<QVector<double>>("shown");
        // The expected lower end of the x axis; the upper end is checked 205 s above it, five
        // seconds past the 200 s window.
        QTest::addColumn<double>("axisFrom");
        // 250 - 0 exceeds 200, so the first tick falls out and the axis starts at the oldest kept
        // tick, 100, and ends at 305.
        QTest::newRow("a tick 250 s after the first drops it")
            << QVector<double>{ 0, 100, 250 } << QVector<double>{ 100, 250 } << 100.0;
        // The window is inclusive: 200 - 0 = 200 is not over the limit, so all three ticks stay.
        QTest::newRow("a tick exactly 200 s after the first keeps it")
            << QVector<double>{ 0, 120, 200 } << QVector<double>{ 0, 120, 200 } << 0.0;
        // 40 arriving after 50 is placed by key, giving 0, 40, 50.
        QTest::newRow("a tick slightly out of order is kept")
            << QVector<double>{ 0, 50, 40 } << QVector<double>{ 0, 40, 50 } << 0.0;
        QTest::newRow("a clock set back beyond the window starts again")
            << QVector<double>{ 5000, 5010, 10, 20 } << QVector<double>{ 10, 20 } << 10.0;
        // Neither the far-future tick nor the tick at 0 is expected to remain, and the axis is
        // expected to start at 30.
        QTest::newRow("a tick stamped in the future does not pin the window")
            << QVector<double>{ 0, 1e9, 30, 40 } << QVector<double>{ 30, 40 } << 30.0;
    }
    void theChartKeepsTheLast200Seconds()
    {
        QFETCH(QVector<double>, arrivals);
        QFETCH(QVector<double>, shown);
        QFETCH(double, axisFrom);
        New_Order dialog(nullptr);
        // No setCurrentSymbol call follows; the chart is expected to show the list's first symbol.
        dialog.setSymbolList({ QStringLiteral("EURUSD") });
        for (double second : arrivals)
            dialog.appendTickGraph(tick(QStringLiteral("EURUSD"), second, 1.1, 1.1002));
        // The checks read the plot, so the stored ticks must be drawn into it first.
        dialog.drawTickGraph();
        QCustomPlot *plot = plotOf(dialog);
        QCOMPARE(shownSeconds(plot, 0), shown);
        // Graph 0 holds bids and graph 1 asks, and both must carry the same keys.
        QCOMPARE(shownSeconds(plot, 1), shown);
        QCOMPARE(plot->xAxis->range().lower - kBase, axisFrom);
        QCOMPARE(plot->xAxis->range().upper - kBase, axisFrom + 205);
    }

    void aLongRunKeepsOnlyTheWindow()
    {
        New_Order dialog(nullptr);
        dialog.setSymbolList({ QStringLiteral("EURUSD") });
        // An hour at ten ticks a second.
        for (int i = 0; i < 36000; ++i)
            dialog.appendTickGraph(tick(QStringLiteral("EURUSD"), i / 10.0, 1.1, 1.1002));
        dialog.drawTickGraph();
        const QVector<double> seconds = shownSeconds(plotOf(dialog), 0);
        // Ticks every 0.1 s run up to 3599.9 s; the window from 3399.9 to 3599.9 holds 2000 steps
        // plus both ends, 2001 points.
        QCOMPARE(seconds.size(), 2001);
        // Keys built from i / 10.0 are compared with a tolerance rather than exactly.
        QVERIFY(qAbs(seconds.first() - 3399.9) < 1e-3);
        QVERIFY(qAbs(seconds.last() - 3599.9) < 1e-3);
    }

    void eachSymbolShowsItsOwnTicks()
    {
        New_Order dialog(nullptr);
        dialog.setSymbolList({ QStringLiteral("EURUSD"), QStringLiteral("GBPUSD"), QStringLiteral("USDJPY") });
        // USDJPY uses three digits, and its last tick, i = 49, has bid 150.049 and ask 150.069,
        // the values the tags are checked against after the switch.
        for (int i = 0; i < 50; ++i)
            dialog.appendTickGraph(tick(QStringLiteral("USDJPY"), i, 150.0 + i / 1000.0, 150.02 + i / 1000.0, 3));
        dialog.appendTickGraph(tick(QStringLiteral("EURUSD"), 10, 1.1, 1.1002));
        // A tick with an empty symbol belongs to no listed symbol, and its 9.9 must appear
        // nowhere.
        dialog.appendTickGraph(tick(QString(), 11, 9.9, 9.9));
        dialog.drawTickGraph();
        QCustomPlot *plot = plotOf(dialog);
        // Only EURUSD's single bid is shown, although USDJPY ticked 50 times. The tags print five
        // digits, so 1.1 becomes 1.10000.
        QCOMPARE(shownValues(plot, 0), QVector<double>{ 1.1 });
        QCOMPARE(tagTexts(plot), (Tags{ { "bid", "1.10000" }, { "ask", "1.10020" } }));

        // The switch shows the other symbol's recent ticks at once.
        dialog.setCurrentSymbol(QStringLiteral("USDJPY"));
        dialog.drawTickGraph();
        QCOMPARE(shownSeconds(plot, 0).size(), 50);
        QCOMPARE(shownValues(plot, 1).last(), 150.069);
        QCOMPARE(tagTexts(plot), (Tags{ { "bid", "150.049" }, { "ask", "150.069" } }));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("chartTitleLabel"))->text(),
                 QStringLiteral("Tick Chart: USDJPY"));

        // A symbol without ticks leaves nothing of the previous one.
        dialog.setCurrentSymbol(QStringLiteral("GBPUSD"));
        dialog.drawTickGraph();
        // With no ticks, both graphs and the tags are empty and the right axis hides its tick
        // labels; the switch back to EURUSD turns them on again.
        QCOMPARE(plot->graph(0)->dataCount(), 0);
        QCOMPARE(plot->graph(1)->dataCount(), 0);
        QCOMPARE(tagTexts(plot), Tags());
        QVERIFY(!plot->yAxis2->tickLabels());

        dialog.setCurrentSymbol(QStringLiteral("EURUSD"));
        dialog.drawTickGraph();
        QCOMPARE(shownValues(plot, 1), QVector<double>{ 1.1002 });
        QVERIFY(plot->yAxis2->tickLabels());
    }

    void aForgottenSeriesLeavesTheChart()
    {
        New_Order dialog(nullptr);
        dialog.setSymbolList({ QStringLiteral("EURUSD"), QStringLiteral("GBPUSD") });
        dialog.appendTickGraph(tick(QStringLiteral("EURUSD"), 0, 1.1, 1.1002));
        dialog.appendTickGraph(tick(QStringLiteral("GBPUSD"), 0, 1.3, 1.3002));
        dialog.drawTickGraph();
        QCustomPlot *plot = plotOf(dialog);
        QCOMPARE(shownValues(plot, 0), QVector<double>{ 1.1 });

        // The predicate keeps only GBPUSD's series, so lastTick for EURUSD returns a default tick
        // with an empty symbol.
        dialog.keepTickSeriesOf([](const QString &symbol) { return symbol == QLatin1String("GBPUSD"); });
        QVERIFY(dialog.lastTick(QStringLiteral("EURUSD")).symbol.isEmpty());
        // The shown symbol's ticks are gone from the chart at the next redraw.
        dialog.drawTickGraph();
        QCOMPARE(plot->graph(0)->dataCount(), 0);
        QCOMPARE(tagTexts(plot), Tags());

        dialog.setCurrentSymbol(QStringLiteral("GBPUSD"));
        dialog.drawTickGraph();
        // GBPUSD's series survived the pruning and shows its single bid.
        QCOMPARE(shownValues(plot, 0), QVector<double>{ 1.3 });
    }

    void priceTagsFollowTheLastPrices()
    {
        New_Order dialog(nullptr);
        dialog.setSymbolList({ QStringLiteral("EURUSD") });
        // The dialog is shown and exposed so the axes have a real pixel size, which coordToPixel
        // below depends on.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.appendTickGraph(tick(QStringLiteral("EURUSD"), 0, 1.0995, 1.0997));
        dialog.appendTickGraph(tick(QStringLiteral("EURUSD"), 1, 1.1, 1.10015));
        dialog.drawTickGraph();
        QCustomPlot *plot = plotOf(dialog);
        QCOMPARE(tagTexts(plot), (Tags{ { "bid", "1.10000" }, { "ask", "1.10015" } }));
        // Every text item is counted, visible or not, so an extra hidden tag would also fail the
        // size check.
        QList<QCPItemText *> labels;
        for (int i = 0; i < plot->itemCount(); ++i) {
            if (auto *label = qobject_cast<QCPItemText *>(plot->item(i)))
                labels.append(label);
        }
        QCOMPARE(labels.size(), 2);
        // Bid red, ask blue, each at its price on the right axis.
        for (QCPItemText *label : labels) {
            // The bid is the label reading 1.10000; any other label is taken as the ask.
            const bool bid = label->text() == QLatin1String("1.10000");
            QCOMPARE(label->pen().color(), bid ? QColor(Qt::red) : QColor(Qt::blue));
            QCOMPARE(label->position->pixelPosition().y(), plot->yAxis2->coordToPixel(bid ? 1.1 : 1.10015));
        }
        // The right axis spans both lines.
        QVERIFY(plot->yAxis2->range().contains(1.0995));
        QVERIFY(plot->yAxis2->range().contains(1.10015));
    }

    void theShownDialogRedrawsByItself()
    {
        New_Order dialog(nullptr);
        dialog.setSymbolList({ QStringLiteral("EURUSD") });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCustomPlot *plot = plotOf(dialog);
        QCOMPARE(plot->width(), dialog.width() / 2);
        // No drawTickGraph call is made here: onPriceChanged stores the tick and leads to a
        // redraw, which QTRY_COMPARE waits for in the event loop.
        dialog.onPriceChanged(tick(QStringLiteral("EURUSD"), 0, 1.1, 1.1002));
        dialog.onPriceChanged(tick(QStringLiteral("EURUSD"), 1, 1.1001, 1.1003));
        QTRY_COMPARE(plot->graph(0)->dataCount(), 2);
        // lastTick reports the most recent tick stored for the symbol, here the second one.
        QCOMPARE(dialog.lastTick(QStringLiteral("EURUSD")).bid, 1.1001);
    }
};

QTEST_MAIN(tst_NewOrderTickChart)
#include "tst_new_order_tickchart.moc"
