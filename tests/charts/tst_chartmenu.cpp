// The chart's right-click menu: its entries for each state of the chart, the
// timeframe and one-click entries, the colour dialogs and what they leave in
// the chart's settings file, and the redraw around it.

#include "symbolchartwidget.h"

#include "chartfixture.h"
#include "chartmanager.h"
#include "chartperiod.h"
#include "chartsettingsfile.h"
#include "modalboxcloser.h"
#include "testsupport.h"
#include "workspacefiles.h"

#include <QAction>
#include <QColorDialog>
#include <QLabel>
#include <QSettings>
#include <QtTest>

using TestSupport::chooseFromChartMenu;

namespace {

const QString kServer = QStringLiteral("Main");
constexpr qint64 kLogin = 1001;
const QString kSymbol = QStringLiteral("EURUSD");

const QStringList kTopEntries{ "Timeframes", "One Click Trading", "Indicators", "Object list", "Change Colors" };
const QStringList kTimeframes{ "M1", "M5", "M15", "M30", "H1", "H4", "D1", "W1", "MN" };
const QStringList kIndicators{ "Adx",
                               "Bollinger",
                               "Commodity Channel Index",
                               "MACD",
                               "Momentum",
                               "Moving Average",
                               "Parabolic SAR",
                               "Envelopes",
                               "Alligator",
                               "RSI",
                               "Standard Deviation",
                               "Force Index",
                               "Williams' Percent Range",
                               "Average True Range",
                               "DeMarker",
                               "Accumulation/Distribution",
                               "On Balance Volume",
                               "Bulls Power",
                               "Bears Power",
                               "Money Flow Index",
                               "Relative Vigor Index" };
const QStringList kColorEntries{ "Background Color",  "Trend Line Color",   "Bull Candle Color", "Bull Outline Color",
                                 "Bear Candle Color", "Bear Outline Color", "Grid Color",        "Axis Color" };

// Builds a list parallel to all, one flag per entry, set when that entry appears in checked; for
// example kTimeframes with { "H4" } gives false five times, then true at index 5, then false three
// times.
QList<bool> checksOf(const QStringList &all, const QStringList &checked)
{
    QList<bool> checks;
    for (const QString &entry : all)
        checks.append(checked.contains(entry));
    return checks;
}

// Writes true under Indicator/<symbol>/<name> in the same QSettings scope that init() clears and
// the timeframe test reads back, so the chart finds these switches when it builds its menu.
void storeSwitches(const QString &symbol, const QStringList &names)
{
    QSettings settings(QStringLiteral("BroVane"), QStringLiteral("Client"));
    for (const QString &name : names)
        settings.setValue(QStringLiteral("Indicator/%1/%2").arg(symbol, name), true);
}

// Reads the chart settings file for kSymbol and the given period from the account folder of
// kServer and kLogin; when the file cannot be opened the default-constructed settings are
// returned, which is how the colour test sees that nothing has been written yet.
ChartSettings readSettings(int period)
{
    ChartSettings settings;
    QFile file(accountFolderPath(kServer, kLogin) + QStringLiteral("/ChartSettings/")
               + ChartSettingsFile::fileName(kSymbol, period));
    if (file.open(QIODevice::ReadOnly))
        ChartSettingsFile::decode(file.readAll(), &settings);
    return settings;
}

// Picks the chart's redraw timer out of its child timers by its interval alone, returning the
// first one that matches, or null if none does.
QTimer *redrawTimer(SymbolChartWidget &chart)
{
    for (QTimer *timer : chart.findChildren<QTimer *>()) {
        if (timer->interval() == SymbolChartWidget::kDrawIntervalMs)
            return timer;
    }
    return nullptr;
}

// QList::value(1) yields null rather than asserting when the chart has fewer than two QLabel
// children.
QLabel *indicatorLabel(SymbolChartWidget &chart)
{
    // The caption under the title: the entry chosen last.
    return chart.findChildren<QLabel *>().value(1);
}

} // namespace

class tst_ChartMenu : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so switches and settings files left by
    // one row cannot check entries in the next.
    void init()
    {
        TestSupport::resetConfigRoot();
        QSettings(QStringLiteral("BroVane"), QStringLiteral("Client")).clear();
    }

    void theMenuOffersItsEntriesForTheChartsState_data();
    void theMenuOffersItsEntriesForTheChartsState();
    void aTimeframeChosenSwitchesThePeriodAndWritesTheSwitches();
    void oneClickTradingFollowsItsEntry();
    void theMenuTellsEntriesByTheirActionNotTheirText();
    void aColourChosenInItsDialogReachesTheSettingsFile_data();
    void aColourChosenInItsDialogReachesTheSettingsFile();
    void aCancelledOrUnchangedColourChangesAndRedrawsNothing();
    void aMenuOpenedDuringAnAxisStretchEndsItAndTheChartKeepsRedrawing();
};

// The stored names are switch keys, not menu texts: "BollingerTL" and "AlligatorLips" check
// Bollinger and Alligator, "MovingAverage" checks "Moving Average", while keys like
// "RelativeVigorIndex1" check nothing.
void tst_ChartMenu::theMenuOffersItsEntriesForTheChartsState_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<bool>("oneClick");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("timeframe");
    QTest::addColumn<QStringList>("checkedIndicators");
    QTest::newRow("H4, nothing stored") << 240 << false << QStringList() << "H4" << QStringList();
    QTest::newRow("monthly of another number, one-click on")
        << 43200 << true << QStringList() << "MN" << QStringList();
    QTest::newRow("M1 with panes and lines stored")
        << 1 << false << QStringList{ "Adx", "RSI", "BollingerTL", "AlligatorLips", "MovingAverage", "RelativeVigorIndex" }
        << "M1" << QStringList{ "Adx", "RSI", "Bollinger", "Alligator", "Moving Average", "Relative Vigor Index" };
    QTest::newRow("written-only RVI lines check nothing")
        << 60 << false << QStringList{ "RelativeVigorIndex1", "RelativeVigorIndex2" } << "H1" << QStringList();
}

// Opens each submenu in turn and compares its entry texts and check marks with the expected lists,
// without triggering any entry.
void tst_ChartMenu::theMenuOffersItsEntriesForTheChartsState()
{
    QFETCH(int, period);
    QFETCH(bool, oneClick);
    QFETCH(QStringList, stored);
    QFETCH(QString, timeframe);
    QFETCH(QStringList, checkedIndicators);
    storeSwitches(kSymbol, stored);
    // Another symbol's switches are its own.
    storeSwitches(QStringLiteral("GBPUSD"), { "MACD", "EnvelopesUpper" });
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, period);
    // One-click is set before the menu is opened, so the check at index 1 of the top menu must
    // reflect it.
    chart.setOneClickTradingEnabled(oneClick);

    // The result holds one record per menu opened along the path, top level first, so a one-step
    // path gives two records.
    const auto timeframes = chooseFromChartMenu(&chart, { "Timeframes" });
    QCOMPARE(timeframes.size(), 2);
    QCOMPARE(timeframes.at(0).entries, kTopEntries);
    // Index 1 is "One Click Trading" in kTopEntries; no other top entry shows a check.
    QCOMPARE(timeframes.at(0).checked, (QList<bool>{ false, oneClick, false, false, false }));
    QCOMPARE(timeframes.at(1).entries, kTimeframes);
    QCOMPARE(timeframes.at(1).checked, checksOf(kTimeframes, { timeframe }));

    const auto indicators = chooseFromChartMenu(&chart, { "Indicators" });
    QCOMPARE(indicators.size(), 2);
    QCOMPARE(indicators.at(1).entries, kIndicators);
    QCOMPARE(indicators.at(1).checked, checksOf(kIndicators, checkedIndicators));

    const auto colors = chooseFromChartMenu(&chart, { "Change Colors" });
    QCOMPARE(colors.size(), 2);
    QCOMPARE(colors.at(1).entries, kColorEntries);
    // Looking changes nothing.
    QCOMPARE(chart.period(), ChartPeriod::checked(period));
    QVERIFY(indicatorLabel(chart)->text().isEmpty());
}

// Choosing M5 from H1 must change the period, title, caption and settings, and emit
// timeframeChanged exactly once.
void tst_ChartMenu::aTimeframeChosenSwitchesThePeriodAndWritesTheSwitches()
{
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, 60);
    // Gives the chart a real size, so the axis rect's minimum height checked below (300) is
    // measured against a 600-pixel-high widget.
    chart.resize(800, 600);
    QSignalSpy changed(&chart, &SymbolChartWidget::timeframeChanged);

    chooseFromChartMenu(&chart, { "Timeframes", "M5" });
    QCOMPARE(chart.period(), 5);
    QCOMPARE(chart.windowTitle(), QStringLiteral("EURUSD, M5"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(indicatorLabel(chart)->text(), QStringLiteral("M5"));
    QCOMPARE(chart.axisRect()->minimumSize().height(), 300);
    // The switches are written with the timeframe, all of them off.
    QSettings settings(QStringLiteral("BroVane"), QStringLiteral("Client"));
    settings.beginGroup(QStringLiteral("Indicator/EURUSD"));
    // The switch keys are not one per menu entry, so their count pins the whole written set, and
    // each is stored as false.
    QCOMPARE(settings.childKeys().size(), 28);
    QCOMPARE(settings.value(QStringLiteral("Adx")).toBool(), false);

    const auto menus = chooseFromChartMenu(&chart, { "Timeframes" });
    QCOMPARE(menus.at(1).checked, checksOf(kTimeframes, { "M5" }));

    // The tool bar switches with actions of its own; the menu still marks the period.
    QAction toolBarM15(QStringLiteral("M15"), nullptr);
    toolBarM15.setCheckable(true);
    // The action comes from outside the chart's menu; the chart still takes period 15 from it, and
    // the menu's check follows the new period rather than the last action the menu itself
    // triggered.
    chart.onTimeframeChanged(&toolBarM15);
    QCOMPARE(chart.period(), 15);
    QCOMPARE(chooseFromChartMenu(&chart, { "Timeframes" }).at(1).checked, checksOf(kTimeframes, { "M15" }));
}

void tst_ChartMenu::oneClickTradingFollowsItsEntry()
{
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, 60);
    chooseFromChartMenu(&chart, { "One Click Trading" });
    QVERIFY(chart.isOneClickTradingEnabled());
    // An empty path only opens the top menu; record 0 is that menu and its check at index 1 is One
    // Click Trading.
    QVERIFY(chooseFromChartMenu(&chart, {}).at(0).checked.at(1));
    chooseFromChartMenu(&chart, { "One Click Trading" });
    QVERIFY(!chart.isOneClickTradingEnabled());
    // Nothing else happened: no timeframe or indicator ran.
    QCOMPARE(chart.period(), 60);
    QVERIFY(indicatorLabel(chart)->text().isEmpty());
}

void tst_ChartMenu::theMenuTellsEntriesByTheirActionNotTheirText()
{
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, 60);
    // Bars are loaded so choosing RSI has data to compute, as the non-empty rsi result below
    // shows.
    chart.setCandleStickData(TestSupport::wavyHourlyBars(100));
    // As a translation would show them.
    for (QAction *action : chart.findChildren<QAction *>()) {
        if (action->text() == QLatin1String("RSI"))
            action->setText(QStringLiteral("Göreceli Güç Endeksi"));
        if (action->text() == QLatin1String("Adx"))
            action->setText(QStringLiteral("M5"));
    }
    chooseFromChartMenu(&chart, { "Indicators", "Göreceli Güç Endeksi" });
    QVERIFY(chart.indicatorPane(QStringLiteral("RSI"))->visible());
    // The caption shows the action's current text, while the pane is still looked up by its fixed
    // name "RSI".
    QCOMPARE(indicatorLabel(chart)->text(), QStringLiteral("Göreceli Güç Endeksi"));
    QVERIFY(!chart.indicatorResults().rsi.isEmpty());

    // An indicator whose text reads like a timeframe is still the indicator.
    chooseFromChartMenu(&chart, { "Indicators", "M5" });
    QVERIFY(chart.indicatorPane(QStringLiteral("Adx"))->visible());
    QCOMPARE(chart.period(), 60);
}

// Each row pairs a menu entry with the dialog title it opens and the ChartColors index it changes;
// the bull and bear rows share one title.
void tst_ChartMenu::aColourChosenInItsDialogReachesTheSettingsFile_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("index");
    QTest::newRow("background") << "Background Color" << "Select Background Color" << int(BackgroundColor);
    QTest::newRow("objects") << "Trend Line Color" << "Select Line Color" << int(ObjectColor);
    QTest::newRow("bull fill") << "Bull Candle Color" << "Select Candle Color" << int(BullCandleColor);
    QTest::newRow("bull outline") << "Bull Outline Color" << "Select Candle Pen Color" << int(BullOutlineColor);
    QTest::newRow("bear fill") << "Bear Candle Color" << "Select Candle Color" << int(BearCandleColor);
    QTest::newRow("bear outline") << "Bear Outline Color" << "Select Candle Pen Color" << int(BearOutlineColor);
    QTest::newRow("grid") << "Grid Color" << "Select Grid Color" << int(GridColor);
    QTest::newRow("axis") << "Axis Color" << "Select Axis Color" << int(AxisColor);
}

// The chart lives in an inner scope so that its destruction, which writes the settings file,
// happens before the final read.
void tst_ChartMenu::aColourChosenInItsDialogReachesTheSettingsFile()
{
    QFETCH(QString, entry);
    QFETCH(QString, title);
    QFETCH(int, index);
    const QColor picked(0x33, 0x66, 0x99);
    ChartManager manager(nullptr);
    // The account makes the chart's settings path match the one readSettings builds from kServer
    // and kLogin.
    manager.setAccount(kLogin, kServer);
    {
        SymbolChartWidget chart(&manager, kSymbol, 60);
        const QColor before = chart.chartColors().at(index);
        QColor offered;
        // The closer accepts each modal box it sees; the hook below runs while the dialog is open,
        // so the picked colour is set before the dialog is accepted.
        ModalBoxCloser closer(QMessageBox::Ok);
        closer.setWhileOpen([&](QWidget *box, const ModalBoxCloser::Box &) {
            auto *dialog = qobject_cast<QColorDialog *>(box);
            QVERIFY(dialog);
            offered = dialog->currentColor();
            // Sets the picked colour while recording the one offered, which must equal the chart's
            // colour before the change.
            dialog->setCurrentColor(picked);
        });
        QSignalSpy redrawn(&chart, &QCustomPlot::afterReplot);
        chooseFromChartMenu(&chart, { "Change Colors", entry });
        QCOMPARE(closer.count(), 1);
        QCOMPARE(closer.title(), title);
        QCOMPARE(offered, before);
        QCOMPARE(chart.chartColors().at(index), picked);
        // The chart shows it without waiting for a tick.
        QVERIFY(redrawn.wait());
        // The axis colour also styles every direct-child label; #ff336699 is picked as an ARGB hex
        // name with full alpha.
        if (index == AxisColor) {
            for (QLabel *caption : chart.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
                QCOMPARE(caption->styleSheet(), QStringLiteral("QLabel { color: #ff336699; font-size: 12px}"));
        }
        // Choosing writes nothing by itself; the chart's state carries it.
        QVERIFY(readSettings(60).colors.isEmpty());
    }
    // After destruction the file holds the picked colour at this row's index.
    QCOMPARE(readSettings(60).colors.value(index), picked);
}

void tst_ChartMenu::aCancelledOrUnchangedColourChangesAndRedrawsNothing()
{
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, 60);
    const ChartColors before = chart.chartColors();
    // Lets any redraw queued during construction run first, so the spy starts from zero.
    QCoreApplication::processEvents();
    QSignalSpy redrawn(&chart, &QCustomPlot::afterReplot);
    {
        ModalBoxCloser cancel; // rejects the dialog
        chooseFromChartMenu(&chart, { "Change Colors", "Grid Color" });
        QCOMPARE(cancel.count(), 1);
    }
    {
        ModalBoxCloser same(QMessageBox::Ok); // accepts the colour it offers
        chooseFromChartMenu(&chart, { "Change Colors", "Background Color" });
        QCOMPARE(same.count(), 1);
    }
    // Every setter given the colour it holds.
    chart.setBackgroundColor(before.at(BackgroundColor));
    chart.setAxisColor(before.at(AxisColor));
    chart.setObjectColor(before.at(ObjectColor));
    chart.setBullCandleColor(before.at(BullCandleColor));
    chart.setBearCandleColor(before.at(BearCandleColor));
    chart.setGridColor(before.at(GridColor));
    chart.setBullOutlineColor(before.at(BullOutlineColor));
    chart.setBearOutlineColor(before.at(BearOutlineColor));
    // Runs anything those setters queued, so a zero count means no redraw was queued at all.
    QCoreApplication::processEvents();
    QCOMPARE(chart.chartColors(), before);
    QCOMPARE(redrawn.size(), 0);

    // A real change is drawn once, however many setters ran.
    chart.setGridColor(Qt::darkGray);
    chart.setBackgroundColor(Qt::darkBlue);
    chart.setObjectColor(Qt::magenta);
    QVERIFY(redrawn.wait());
    // Lets any second queued redraw run before counting, so a count of one shows the three changes
    // were merged.
    QCoreApplication::processEvents();
    QCOMPARE(redrawn.size(), 1);
}

// Opening the menu must end the stretch the right press began and restart the redraw timer stopped
// with it.
void tst_ChartMenu::aMenuOpenedDuringAnAxisStretchEndsItAndTheChartKeepsRedrawing()
{
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, 60);
    const QVector<CandleStick> bars = TestSupport::wavyHourlyBars(50);
    chart.setCandleStickData(bars);
    // The timer is found here because the test stops it by hand below.
    QTimer *timer = redrawTimer(chart);
    QVERIFY(timer);
    // A right press began stretching the price axis and stopped the redraw;
    // the menu opens on that press and takes the release.
    chart.drawState = 6;
    timer->stop();
    // Opening and closing the menu with no choice is enough to reset drawState to 0 and restart
    // the timer.
    chooseFromChartMenu(&chart, {});
    QCOMPARE(chart.drawState, 0);
    QVERIFY(timer->isActive());
    // A tick after the newest bar marks the chart for a redraw; QTRY_VERIFY then polls until the
    // running timer has cleared the mark.
    chart.onTick(TestSupport::chartTick(kSymbol, bars.last().timestamp + 60, 1.09));
    QVERIFY(chart.needsReplot());
    QTRY_VERIFY(!chart.needsReplot());
}

QTEST_MAIN(tst_ChartMenu)
#include "tst_chartmenu.moc"
