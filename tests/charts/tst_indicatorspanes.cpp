// The chart's indicators as a trader meets them: switched from the context
// menu, their panes stacked under the price pane, remembered per symbol,
// following live bars, with value tooltips; and how a chart with every
// indicator on looks.

#include "symbolchartwidget.h"

#include "chartfixture.h"
#include "chartmanager.h"
#include "testsupport.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QToolTip>
#include <QtTest>

using TestSupport::chooseFromChartMenu;

namespace {

const QString kSymbol = QStringLiteral("EURUSD");

// Every settings name, as the chart reads them.
const QStringList kAllSwitches{ "Adx",
                                "BollingerML",
                                "BollingerTL",
                                "BollingerBL",
                                "CommodityChannelIndex",
                                "MACD",
                                "Momentum",
                                "MovingAverage",
                                "ParabolicSAR",
                                "EnvelopesUpper",
                                "EnvelopesLower",
                                "AlligatorJaws",
                                "AlligatorTeeth",
                                "AlligatorLips",
                                "RSI",
                                "StandardDeviation",
                                "ForceIndex",
                                "WilliamsPercentRange",
                                "AverageTrueRange",
                                "DeMarker",
                                "AccumulationDistribution",
                                "OnBalanceVolume",
                                "MoneyFlowIndex",
                                "BullsPower",
                                "BearsPower",
                                "RelativeVigorIndex" };

QSettings switches()
{
    return QSettings(QStringLiteral("BroVane"), QStringLiteral("Client"));
}

// Writes Indicator/<symbol>/<name> with the given value for each name. The chart reads these
// switches when it is constructed, so tests call this before making the chart they check.
void store(const QString &symbol, const QStringList &names, bool on = true)
{
    QSettings settings = switches();
    for (const QString &name : names)
        settings.setValue(QStringLiteral("Indicator/%1/%2").arg(symbol, name), on);
}

// A key never written reads as an invalid QVariant, whose toBool() is false, so "never stored" and
// "stored off" look the same here.
bool stored(const QString &name, const QString &symbol = kSymbol)
{
    return switches().value(QStringLiteral("Indicator/%1/%2").arg(symbol, name)).toBool();
}

// The panes in the plot layout, top to bottom, by their names.
QStringList panesShown(SymbolChartWidget &chart)
{
    QStringList names;
    // Walks column 0 of the plot layout top to bottom. Each row is the price axis rect, a pane
    // found by its settings name, or a null cell. A non-null element that matches neither adds
    // nothing to the list.
    QCPLayoutGrid *layout = chart.plotLayout();
    for (int row = 0; row < layout->rowCount(); ++row) {
        QCPLayoutElement *element = layout->element(row, 0);
        if (element == chart.axisRect()) {
            names << QStringLiteral("price");
            continue;
        }
        for (const QString &name : kAllSwitches) {
            // The element check keeps a null cell from matching a name whose indicatorPane() is
            // also null. Null cells are reported as "(empty)" below instead.
            if (element && element == chart.indicatorPane(name))
                names << name;
        }
        // A hole left by a removed row shows up in the compared list, so a test expecting a
        // closed-up layout fails on it.
        if (!element)
            names << QStringLiteral("(empty)");
    }
    return names;
}

QCPGraph *graph(SymbolChartWidget &chart, const QString &line)
{
    // qobject_cast gives null for any plottable that is not a QCPGraph. Callers dereference the
    // result, so they use this only on lines drawn as graphs.
    return qobject_cast<QCPGraph *>(chart.indicatorLine(line));
}

// The points a line shows, as keys and values.
Indicators::Series shownPoints(SymbolChartWidget &chart, const QString &line)
{
    Indicators::Series series;
    // Copies key/value pairs in the container's key order, from a graph or from bars. Any other
    // kind of plottable, or a null one, yields an empty series, which the comparing tests reject
    // with their isEmpty() check.
    QCPAbstractPlottable *plottable = chart.indicatorLine(line);
    if (auto *g = qobject_cast<QCPGraph *>(plottable)) {
        for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it)
            series.append(it->key, it->value);
    } else if (auto *bars = qobject_cast<QCPBars *>(plottable)) {
        for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it)
            series.append(it->key, it->value);
    }
    return series;
}

QLabel *indicatorLabel(SymbolChartWidget &chart)
{
    // Takes the chart's second QLabel child as the indicator name label. This depends on the order
    // in which the chart creates its labels. QList::value gives null when there are fewer than
    // two.
    return chart.findChildren<QLabel *>().value(1);
}

void moveTo(SymbolChartWidget &chart, QPoint at)
{
    // A move with no buttons or modifiers is handed straight to showIndicatorTooltips. This runs
    // the handler at once instead of going through the event loop.
    QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    chart.showIndicatorTooltips(&move);
}

QPoint centreOf(QCPAxisRect *pane)
{
    // The pane's rect is in the plot's widget pixels, the same space moveTo() expects.
    return pane->rect().center();
}

} // namespace

class tst_IndicatorsPanes : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before every test function. Resetting the config root and clearing the switches
        // stops one test's stored indicators from reaching the next chart.
        TestSupport::resetConfigRoot();
        switches().clear();
    }

    void aPaneIndicatorGoesUnderThePanesShownAndLeavesWithItsRow();
    void storedSwitchesComeBackInTheOrderTheyAreRead();
    void switchesAreRememberedPerSymbolForEveryPeriod();
    void bollingerFlipsEachOfItsLines();
    void showingTheRelativeVigorIndexShowsBothItsLines();
    void indicatorsFollowLiveBarsAsOnePassWould();
    void anIndicatorSwitchedOnAgainShowsTheBarsItMissed();
    void anIndicatorOffWhileBarsCameShowsWhatItWouldHaveShownOnAllAlong_data();
    void anIndicatorOffWhileBarsCameShowsWhatItWouldHaveShownOnAllAlong();
    void tooltipsShowTheNearestValueOfLinesOnScreenOnly();
    void aChartWithEveryIndicatorOnLooksAsATraderExpects();
};

void tst_IndicatorsPanes::aPaneIndicatorGoesUnderThePanesShownAndLeavesWithItsRow()
{
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, 60);
    chart.resize(800, 600);
    // The history must come before the RSI is switched on for the point count below to hold.
    chart.setCandleStickData(TestSupport::wavyHourlyBars(200));
    // With no switch stored, the layout holds only the price pane.
    QCOMPARE(panesShown(chart), QStringList{ "price" });

    chooseFromChartMenu(&chart, { "Indicators", "RSI" });
    QCOMPARE(panesShown(chart), (QStringList{ "price", "RSI" }));
    QVERIFY(chart.indicatorPane("RSI")->visible());
    QCOMPARE(indicatorLabel(chart)->text(), QStringLiteral("RSI"));
    // The price pane keeps half of the 600 px height.
    QCOMPARE(chart.axisRect()->minimumSize().height(), 300);
    // The RSI has no point for its first 14 bars, so 200 bars give 186 points.
    QCOMPARE(graph(chart, "RSI")->dataCount(), 200 - 14);
    QVERIFY(stored("RSI"));

    chooseFromChartMenu(&chart, { "Indicators", "Adx" });
    QCOMPARE(panesShown(chart), (QStringList{ "price", "RSI", "Adx" }));
    // Choosing the same entry again switches it off. Its row leaves the layout and Adx closes up
    // with no empty row.
    chooseFromChartMenu(&chart, { "Indicators", "RSI" });
    QCOMPARE(panesShown(chart), (QStringList{ "price", "Adx" }));
    QVERIFY(!chart.indicatorPane("RSI")->visible());
    QVERIFY(!stored("RSI"));
    // Switched on again, the RSI joins at the bottom, below Adx, not in its former place.
    chooseFromChartMenu(&chart, { "Indicators", "RSI" });
    QCOMPARE(panesShown(chart), (QStringList{ "price", "Adx", "RSI" }));

    // Opening just the Indicators menu returns each menu's checked states. Index 1 is the
    // Indicators submenu, in the same entry order as the data rows further down: Adx first, RSI
    // tenth.
    const auto menus = chooseFromChartMenu(&chart, { "Indicators" });
    QCOMPARE(menus.at(1).checked.mid(0, 1), QList<bool>{ true }); // Adx
    QCOMPARE(menus.at(1).checked.at(9), true);                     // RSI
    QCOMPARE(menus.at(1).checked.count(true), 2);
}

void tst_IndicatorsPanes::storedSwitchesComeBackInTheOrderTheyAreRead()
{
    // Stored in the order RSI, MACD, Adx, yet the panes below come out Adx, MACD, RSI, the order
    // of kAllSwitches.
    store(kSymbol, { "RSI", "MACD", "Adx" });
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, 60);
    // The panes are laid out at construction, before any history or resize.
    QCOMPARE(panesShown(chart), (QStringList{ "price", "Adx", "MACD", "RSI" }));
    // The candles keep half the chart, as when the panes were chosen, at any size.
    chart.resize(800, 600);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    // 600 px high gives a 300 px price pane.
    QCOMPARE(chart.axisRect()->minimumSize().height(), 300);
    chart.resize(800, 900);
    // After a resize to 900 the layout catches up through the event loop, so the check retries
    // until it reads 450.
    QTRY_COMPARE(chart.axisRect()->minimumSize().height(), 450);
    // Nothing is computed before the history comes; then everything that is on.
    QCOMPARE(graph(chart, "RSI")->dataCount(), 0);
    chart.setCandleStickData(TestSupport::wavyHourlyBars(100));
    // 100 bars less the first 14 gives 86 RSI points.
    QCOMPARE(graph(chart, "RSI")->dataCount(), 86);
    QCOMPARE(graph(chart, "adx")->dataCount(), 100);
    QCOMPARE(graph(chart, "signal")->dataCount(), 99);
    // The MACD line is read through interface1D, which counts points whatever kind of plottable
    // draws it.
    QCOMPARE(chart.indicatorLine("MACD")->interface1D()->dataCount(), 99);
    // What is off is not computed: hidden panes, the CCI's among them, and
    // hidden overlays alike.
    for (const char *line : { "StandardDeviation", "CommodityChannelIndex", "ml", "MovingAverage", "ParabolicSAR",
                              "upper", "jaws" })
        QVERIFY2(graph(chart, line)->dataCount() == 0, line);
}

void tst_IndicatorsPanes::switchesAreRememberedPerSymbolForEveryPeriod()
{
    // The first chart lives in its own scope, so it is destroyed before the settings are read.
    ChartManager manager(nullptr);
    {
        SymbolChartWidget chart(&manager, kSymbol, 60);
        chooseFromChartMenu(&chart, { "Indicators", "Money Flow Index" });
        chooseFromChartMenu(&chart, { "Indicators", "Envelopes" });
        chooseFromChartMenu(&chart, { "Indicators", "Bears Power" });
    }
    QSettings settings = switches();
    settings.beginGroup(QStringLiteral("Indicator/EURUSD"));
    // The chart writes a key for every switch of the symbol, not only for those chosen. The loop
    // checks that each one is off apart from the listed keys.
    QCOMPARE(settings.childKeys().size(), 28);
    for (const QString &key : settings.childKeys()) {
        // The Envelopes entry stores two keys, and the RVI's two keys are expected on as well.
        const bool on = QStringList{ "MoneyFlowIndex", "EnvelopesUpper", "EnvelopesLower", "BearsPower",
                                     "RelativeVigorIndex1", "RelativeVigorIndex2" }
                            .contains(key);
        QVERIFY2(settings.value(key).toBool() == on, qPrintable(key));
    }

    // A daily chart of the same symbol reads the same switches as the hourly one: they are per
    // symbol, not per period.
    SymbolChartWidget daily(&manager, kSymbol, 1440);
    chooseFromChartMenu(&daily, { "Indicators", "Accumulation/Distribution" });
    QLabel *label = indicatorLabel(daily);
    QCOMPARE(label->text(), QStringLiteral("Accumulation/Distribution"));
    // The name label is wide enough for its whole text.
    QVERIFY(label->width() >= label->sizeHint().width());
    // A/D is switched on and off again. What remains are the H1 chart's choices: two panes and
    // both Envelopes lines.
    chooseFromChartMenu(&daily, { "Indicators", "Accumulation/Distribution" });
    QCOMPARE(panesShown(daily), (QStringList{ "price", "MoneyFlowIndex", "BearsPower" }));
    QVERIFY(daily.indicatorLine("upper")->visible());
    QVERIFY(daily.indicatorLine("lower")->visible());
    // A different symbol starts with none of EURUSD's switches.
    SymbolChartWidget other(&manager, QStringLiteral("GBPUSD"), 60);
    QCOMPARE(panesShown(other), QStringList{ "price" });
    QVERIFY(!other.indicatorLine("upper")->visible());
}

void tst_IndicatorsPanes::bollingerFlipsEachOfItsLines()
{
    // Only the top band is stored on.
    store(kSymbol, { "BollingerTL" });
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, 60);
    chart.setCandleStickData(TestSupport::wavyHourlyBars(60));
    QVERIFY(chart.indicatorLine("tl")->visible());
    // Only the middle line decides whether the bands are computed.
    QCOMPARE(graph(chart, "tl")->dataCount(), 0);

    // The Bollinger entry flips each of its three lines on its own: the top line goes off, the
    // middle and bottom lines come on.
    chooseFromChartMenu(&chart, { "Indicators", "Bollinger" });
    QVERIFY(chart.indicatorLine("ml")->visible());
    QVERIFY(!chart.indicatorLine("tl")->visible());
    QVERIFY(chart.indicatorLine("bl")->visible());
    // With the middle line on, the bands get one point per bar: 60 for 60 bars.
    QCOMPARE(graph(chart, "ml")->dataCount(), 60);
    QCOMPARE(graph(chart, "bl")->dataCount(), 60);
    QVERIFY(stored("BollingerML") && !stored("BollingerTL") && stored("BollingerBL"));
    // Its switch stays on.
    QVERIFY(chart.overlaySwitch("Envelopes")->visible());
}

void tst_IndicatorsPanes::showingTheRelativeVigorIndexShowsBothItsLines()
{
    // With the Alligator's jaws and teeth shown.
    store(kSymbol, { "AlligatorJaws", "AlligatorTeeth" });
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, 60);
    chart.setCandleStickData(TestSupport::wavyHourlyBars(60));
    // One menu entry shows the pane and both RVI lines, and stores two keys.
    chooseFromChartMenu(&chart, { "Indicators", "Relative Vigor Index" });
    QVERIFY(chart.indicatorPane("RelativeVigorIndex")->visible());
    QVERIFY(chart.indicatorLine("rvi1")->visible());
    QVERIFY(chart.indicatorLine("rvi2")->visible());
    // 60 points for 60 bars on each line.
    QCOMPARE(graph(chart, "rvi1")->dataCount(), 60);
    QCOMPARE(graph(chart, "rvi2")->dataCount(), 60);
    QVERIFY(stored("RelativeVigorIndex1") && stored("RelativeVigorIndex2"));
}

void tst_IndicatorsPanes::indicatorsFollowLiveBarsAsOnePassWould()
{
    // Every switch is on, so every indicator follows the ticks below.
    store(kSymbol, kAllSwitches);
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, 60);
    const QVector<CandleStick> history = TestSupport::wavyHourlyBars(120);
    chart.setCandleStickData(history);
    // 120 bars less 14 give 106 RSI points.
    QCOMPARE(graph(chart, "RSI")->dataCount(), 120 - 14);

    // Thirty more hours, each with ticks that move the bar after it opened.
    qint64 time = history.last().timestamp;
    // For each of 30 hours, four ticks 600 s apart each nudge the bid by a sine step. The first
    // tick of an hour opens a new bar and the other three move it.
    double bid = history.last().close;
    for (int hour = 0; hour < 30; ++hour) {
        time += 3600;
        for (int tick = 0; tick < 4; ++tick) {
            bid += 0.0004 * std::sin(hour * 1.3 + tick * 2.1);
            chart.onTick(TestSupport::chartTick(kSymbol, time + tick * 600, bid));
        }
    }
    // 120 history bars plus 30 opened live make 150.
    QCOMPARE(chart.barKeys().size(), 150);

    // What one pass over the bars as the chart holds them now gives.
    Indicators::Results expected;
    // The expected values come from a single Indicators::update over the bar vectors the chart
    // holds after the ticks.
    Indicators::update(expected,
                       { chart.barKeys(), chart.barOpens(), chart.barHighs(), chart.barLows(), chart.barCloses() },
                       Indicators::IndicatorSet().set());
    // One line per indicator is compared, paired with the matching series of the one-pass results.
    const QList<QPair<QString, Indicators::Series>> lines = {
        { "adx", expected.adx.value("adx") },
        { "ml", expected.bollinger.value("ml") },
        { "CommodityChannelIndex", expected.cci },
        { "MACD", expected.macd.value("MACD") },
        { "signal", expected.macd.value("signal") },
        { "Momentum", expected.momentum },
        { "MovingAverage", expected.movingAverage },
        { "ParabolicSAR", expected.parabolicSar },
        { "upper", expected.envelopes.value("upper") },
        { "teeth", expected.alligator.value("teeth") },
        { "RSI", expected.rsi },
        { "StandardDeviation", expected.standardDeviation },
        { "WilliamsPercentRange", expected.williamsR },
        { "AverageTrueRange", expected.atr },
        { "DeMarker", expected.deMarker },
        { "AccumulationDistribution", expected.accumulationDistribution },
        { "OnBalanceVolume", expected.onBalanceVolume },
        { "BearsPower", expected.bearsPower },
        { "BullsPower", expected.bullsPower },
        { "MoneyFlowIndex", expected.moneyFlowIndex },
        { "rvi2", expected.rvi.value("rvi2") },
    };
    // Keys must match, and values must be exactly equal with no fuzzy compare. So the live updates
    // must give the same doubles as one pass over all bars.
    for (const auto &line : lines) {
        const Indicators::Series shown = shownPoints(chart, line.first);
        QVERIFY2(!shown.isEmpty(), qPrintable(line.first));
        QCOMPARE(shown.keys, line.second.keys);
        QVERIFY2(shown.values == line.second.values, qPrintable(line.first + " differs from one pass"));
    }
    // The Force Index's volume is drawn anew each run; its points follow the bars.
    QCOMPARE(shownPoints(chart, "ForceIndex").keys, expected.forceIndex.keys);
}

void tst_IndicatorsPanes::anIndicatorSwitchedOnAgainShowsTheBarsItMissed()
{
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, 60);
    // 110 bars are made, but only the first 100 are loaded. Bars 100 to 104 supply the opens of
    // later ticks.
    QVector<CandleStick> bars = TestSupport::wavyHourlyBars(110);
    chart.setCandleStickData(bars.mid(0, 100));
    chooseFromChartMenu(&chart, { "Indicators", "RSI" });
    // Computes the RSI alone over the bars the chart holds when it is called. Each call therefore
    // reflects the ticks or history that came since.
    const auto onePass = [&chart] {
        Indicators::Results expected;
        Indicators::IndicatorSet rsi;
        rsi.set(Indicators::Rsi);
        Indicators::update(expected,
                           { chart.barKeys(), chart.barOpens(), chart.barHighs(), chart.barLows(), chart.barCloses() },
                           rsi);
        return expected.rsi;
    };

    // Off while five bars open, then on again.
    chooseFromChartMenu(&chart, { "Indicators", "RSI" });
    // One tick at the open of each of bars 100 to 104 opens five new bars while the RSI is off.
    for (int i = 100; i < 105; ++i)
        chart.onTick(TestSupport::chartTick(kSymbol, bars.at(i).timestamp, bars.at(i).open));
    // Back on, the RSI must match one pass over all 105 bars, not stop at bar 100.
    chooseFromChartMenu(&chart, { "Indicators", "RSI" });
    QCOMPARE(shownPoints(chart, "RSI").keys, onePass().keys);
    QCOMPARE(shownPoints(chart, "RSI").values, onePass().values);

    // Off while a shorter history replaces the bars, then on again.
    chooseFromChartMenu(&chart, { "Indicators", "RSI" });
    // The history is replaced by 60 bars while the RSI is off. Back on, its points must not keep
    // keys from the longer run.
    chart.setCandleStickData(bars.mid(0, 60));
    chooseFromChartMenu(&chart, { "Indicators", "RSI" });
    QCOMPARE(shownPoints(chart, "RSI").keys, onePass().keys);
    QCOMPARE(shownPoints(chart, "RSI").values, onePass().values);
    // 60 bars less 14 give 46 points.
    QCOMPARE(graph(chart, "RSI")->dataCount(), 60 - 14);
}

void tst_IndicatorsPanes::anIndicatorOffWhileBarsCameShowsWhatItWouldHaveShownOnAllAlong_data()
{
    // entry is the menu text to choose; lines are the names of the plotted lines it controls.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("lines");
    // Every indicator but the Force Index, whose volume is drawn anew each run.
    QTest::newRow("Adx") << "Adx" << QStringList{ "adx", "pdi", "mdi" };
    QTest::newRow("Bollinger") << "Bollinger" << QStringList{ "ml", "tl", "bl" };
    QTest::newRow("CCI") << "Commodity Channel Index" << QStringList{ "CommodityChannelIndex" };
    QTest::newRow("MACD") << "MACD" << QStringList{ "MACD", "signal" };
    QTest::newRow("Momentum") << "Momentum" << QStringList{ "Momentum" };
    QTest::newRow("Moving Average") << "Moving Average" << QStringList{ "MovingAverage" };
    QTest::newRow("Parabolic SAR") << "Parabolic SAR" << QStringList{ "ParabolicSAR" };
    QTest::newRow("Envelopes") << "Envelopes" << QStringList{ "upper", "lower" };
    QTest::newRow("Alligator") << "Alligator" << QStringList{ "jaws", "teeth", "lips" };
    QTest::newRow("RSI") << "RSI" << QStringList{ "RSI" };
    QTest::newRow("Standard Deviation") << "Standard Deviation" << QStringList{ "StandardDeviation" };
    QTest::newRow("Williams' Percent Range") << "Williams' Percent Range" << QStringList{ "WilliamsPercentRange" };
    QTest::newRow("ATR") << "Average True Range" << QStringList{ "AverageTrueRange" };
    QTest::newRow("DeMarker") << "DeMarker" << QStringList{ "DeMarker" };
    QTest::newRow("A/D") << "Accumulation/Distribution" << QStringList{ "AccumulationDistribution" };
    QTest::newRow("OBV") << "On Balance Volume" << QStringList{ "OnBalanceVolume" };
    QTest::newRow("Bulls Power") << "Bulls Power" << QStringList{ "BullsPower" };
    QTest::newRow("Bears Power") << "Bears Power" << QStringList{ "BearsPower" };
    QTest::newRow("MFI") << "Money Flow Index" << QStringList{ "MoneyFlowIndex" };
    QTest::newRow("RVI") << "Relative Vigor Index" << QStringList{ "rvi1", "rvi2" };
}

void tst_IndicatorsPanes::anIndicatorOffWhileBarsCameShowsWhatItWouldHaveShownOnAllAlong()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, lines);
    ChartManager manager(nullptr);
    const QVector<CandleStick> history = TestSupport::wavyHourlyBars(80);
    // The same history and ticks for both: one chart has the indicator on all
    // along, the other only before and after the ticks of twenty hours.
    SymbolChartWidget allAlong(&manager, kSymbol, 60);
    // The second chart uses GBPUSD so its switches are stored apart from the first chart's. It
    // gets the same history and bids, with ticks of its own symbol.
    SymbolChartWidget switched(&manager, QStringLiteral("GBPUSD"), 60);
    allAlong.setCandleStickData(history);
    switched.setCandleStickData(history);
    chooseFromChartMenu(&allAlong, { "Indicators", entry });
    chooseFromChartMenu(&switched, { "Indicators", entry });

    qint64 time = history.last().timestamp;
    double bid = history.last().close;
    // time and bid are captured by reference, so a later call goes on from where the previous call
    // ended.
    const auto hours = [&](int count) {
        for (int hour = 0; hour < count; ++hour) {
            time += 3600;
            // Each bar moves after it opened, so its point changes as it forms.
            for (int tick = 0; tick < 4; ++tick) {
                // The step depends on the hour and the tick, so the bid changes within every bar.
                bid += 0.0006 * std::sin(time / 3600.0 * 0.7 + tick * 2.3);
                allAlong.onTick(TestSupport::chartTick(kSymbol, time + tick * 600, bid));
                switched.onTick(TestSupport::chartTick(QStringLiteral("GBPUSD"), time + tick * 600, bid));
            }
        }
    };
    // Five hours with both charts on, then twenty with the second chart off, then the second chart
    // on again.
    hours(5);
    chooseFromChartMenu(&switched, { "Indicators", entry });
    hours(20);
    chooseFromChartMenu(&switched, { "Indicators", entry });
    // 80 history bars plus 25 live ones make 105.
    QCOMPARE(switched.barKeys().size(), 105);

    for (const QString &line : lines) {
        const Indicators::Series expected = shownPoints(allAlong, line);
        const Indicators::Series shown = shownPoints(switched, line);
        QVERIFY2(!expected.isEmpty(), qPrintable(line));
        QCOMPARE(shown.keys, expected.keys);
        QVERIFY2(shown.values == expected.values, qPrintable(line + " differs from the chart that had it on"));
    }
}

void tst_IndicatorsPanes::tooltipsShowTheNearestValueOfLinesOnScreenOnly()
{
    // Two panes, RSI and MACD, and no overlay.
    store(kSymbol, { "MACD", "RSI" });
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, 60);
    chart.resize(800, 600);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    chart.setCandleStickData(TestSupport::wavyHourlyBars(200));
    // The replot lays out the panes, so their rects are real before their centres are taken.
    chart.replot();

    // Over the RSI pane, at the bar under the pointer.
    QCPAxisRect *rsiPane = chart.indicatorPane("RSI");
    const QPoint overRsi = centreOf(rsiPane);
    moveTo(chart, overRsi);
    // Every pane shares the price pane's key range, so the main x axis converts the pointer's x to
    // a bar key. It is rounded to the nearest bar.
    const int bar = qRound(chart.xAxis->pixelToCoord(overRsi.x()));
    const Indicators::Series &rsi = chart.indicatorResults().rsi;
    // The RSI value is looked up by key, since its series starts 14 bars late.
    const double value = rsi.values.at(rsi.keys.indexOf(bar));
    QTRY_VERIFY(QToolTip::isVisible());
    // The tooltip is the line's name, a newline, then "Value: " and the value as formatted with
    // 'g'.
    QCOMPARE(QToolTip::text(), QStringLiteral("RSI\nValue: %1").arg(value, 0, 'g', -1));

    // MACD has no tooltip; the price pane has none while no overlay is on.
    moveTo(chart, centreOf(chart.indicatorPane("MACD")));
    QTRY_VERIFY(!QToolTip::isVisible());
    moveTo(chart, overRsi);
    QTRY_VERIFY(QToolTip::isVisible());
    // Over the price pane with no overlay on, the tooltip goes away.
    moveTo(chart, centreOf(chart.axisRect()));
    QTRY_VERIFY(!QToolTip::isVisible());

    // A hidden pane keeps its last place, where the price pane now is: the
    // pointer there hits nothing.
    chooseFromChartMenu(&chart, { "Indicators", "RSI" });
    chooseFromChartMenu(&chart, { "Indicators", "MACD" });
    // The replot gives the freed height to the price pane. The hidden RSI pane keeps its old rect,
    // so both rects contain the same point.
    chart.replot();
    QVERIFY(chart.axisRect()->rect().contains(overRsi));
    QVERIFY(rsiPane->rect().contains(overRsi));
    moveTo(chart, overRsi);
    // Checked at once: the pointer hits nothing there, neither the price pane nor the hidden RSI
    // pane.
    QVERIFY(!QToolTip::isVisible());

    // An overlay is hit anywhere in the price pane.
    chooseFromChartMenu(&chart, { "Indicators", "Moving Average" });
    moveTo(chart, overRsi);
    // With an overlay on, even a point where the RSI pane used to be shows the overlay's tooltip.
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().startsWith(QStringLiteral("Moving Average\nValue: ")));
}

void tst_IndicatorsPanes::aChartWithEveryIndicatorOnLooksAsATraderExpects()
{
    store(kSymbol, kAllSwitches);
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, 60);
    // A tall chart, so that 17 rows can each have room.
    chart.resize(1280, 1600);
    chart.setCandleStickData(TestSupport::wavyHourlyBars(300));
    // The menu gives the price pane half the chart's height.
    chooseFromChartMenu(&chart, { "Indicators", "Moving Average" });
    // Choosing the entry twice leaves the Moving Average as stored, on. Only the menu path gives
    // the price pane its half.
    chooseFromChartMenu(&chart, { "Indicators", "Moving Average" });
    chart.replot();
    const QImage image = chart.grab().toImage();
    // The grabbed image is saved only when this environment variable names a folder.
    const QByteArray shots = qgetenv("QUOLBIN_CHART_SHOTS");
    if (!shots.isEmpty())
        image.save(QString::fromLocal8Bit(shots) + QStringLiteral("/chart-every-indicator.png"));

    // Sixteen panes under the price pane, every one of them with room to draw.
    QCOMPARE(panesShown(chart).size(), 17);
    for (const QString &name : kAllSwitches) {
        // indicatorPane() is null for overlay names, so only real panes are measured here.
        if (QCPAxisRect *pane = chart.indicatorPane(name)) {
            // Each pane is taller than 20 px and shorter than the price pane.
            QVERIFY2(pane->rect().height() > 20, qPrintable(name));
            QVERIFY(pane->rect().height() < chart.axisRect()->rect().height());
            // Each pane's left and right edges match the price pane's, so the bars line up across
            // every row.
            QCOMPARE(pane->rect().left(), chart.axisRect()->rect().left());
            QCOMPARE(pane->rect().right(), chart.axisRect()->rect().right());
        }
    }
}

// Creates the application and runs each private slot in turn, with init() before each one.
QTEST_MAIN(tst_IndicatorsPanes)
#include "tst_indicatorspanes.moc"
