// The drawing tools as the main window's tool bar arms them: in every chart
// at once, and ended in all of them by what is done in one.

#include "client_terminal.h"

#include "chartfixture.h"
#include "loggedinterminal.h"
#include "modalboxcloser.h"
#include "symbolchartwidget.h"
#include "testsupport.h"

#include <QAction>
#include <QSettings>
#include <QToolBar>
#include <QtTest>

using namespace TestSupport;

namespace {

// A logged-in window with the default charts of three symbols, on screen.
struct ToolTerminal : LoggedInTerminal
{
    bool setUp()
    {
        if (!logIn() || !sendCatalogue({ { "AUDUSD" }, { "EURUSD" }, { "GBPUSD" } }) || !showWindow())
            return false;
        if (!QTest::qWaitFor([this] { return charts().size() == 3; }, 5000))
            return false;
        for (SymbolChartWidget *chart : charts())
            chart->replot(); // laid out, so that the mouse has coordinates
        return true;
    }

    QList<SymbolChartWidget *> charts() const
    {
        QList<SymbolChartWidget *> found;
        for (const QString &symbol : QStringList{ "AUDUSD", "EURUSD", "GBPUSD" }) {
            if (SymbolChartWidget *chart = window->findChartBySymbol(symbol))
                found.append(chart);
        }
        return found;
    }

    QList<int> states() const
    {
        QList<int> found;
        for (SymbolChartWidget *chart : charts())
            found.append(chart->drawState);
        return found;
    }

    // Crosshair lines and drawn lines of every chart.
    QList<int> straightLines() const
    {
        QList<int> counts;
        for (SymbolChartWidget *chart : charts()) {
            int count = 0;
            for (int i = 0; i < chart->itemCount(); ++i)
                count += qobject_cast<QCPItemStraightLine *>(chart->item(i)) ? 1 : 0;
            counts.append(count);
        }
        return counts;
    }

    QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }

    // The action's button on the tool bar that shows it, clicked.
    bool click(const char *name) const
    {
        for (QToolBar *bar : window->findChildren<QToolBar *>()) {
            if (QWidget *button = bar->widgetForAction(action(name))) {
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
        }
        return false;
    }
};

QPoint middleOf(const SymbolChartWidget *chart)
{
    return chart->axisRect()->rect().center();
}

} // namespace

class tst_DrawingCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.175"); }
    void init()
    {
        resetConfigRoot();
        QSettings(QStringLiteral("Brovane"), QStringLiteral("Client")).clear();
        SymbolChartWidget::resetFibonacciClicks();
    }

    void aLineDrawnInOneChartEndsTheToolInAll();
    void theCrosshairShowsInEveryChartAndOneReleaseEndsAll();
    void armingTheFibonacciToolAgainForgetsAFirstClick();
};

// A trend line drawn in the middle chart must end the armed tool in all three charts, yet leave
// its object only in the chart it was drawn in.
void tst_DrawingCommands::aLineDrawnInOneChartEndsTheToolInAll()
{
    ToolTerminal t;
    QVERIFY(t.setUp());
    QVERIFY(t.click("actionTrendline"));
    // Arming the trend line through the tool bar sets drawState 4 in every chart at once.
    QCOMPARE(t.states(), QList<int>({ 4, 4, 4 }));

    SymbolChartWidget *chart = t.charts().at(1);
    drawStroke(chart, middleOf(chart), middleOf(chart) + QPoint(80, -40));
    QCOMPARE(t.states(), QList<int>({ 0, 0, 0 }));
    QVERIFY(t.action("actionCursor")->isChecked());
    // Asking a chart with no objects for their names logs this warning, so it is declared expected
    // before the call that logs it.
    QTest::ignoreMessage(QtWarningMsg, "m_objects for period 60 is empty.");
    QVERIFY(t.charts().at(0)->objectNames().isEmpty());
    QCOMPARE(chart->objectNames().values(), QStringList{ "Trend Line 1" });
}

// The crosshair appears in all charts together, and one press and release in any chart takes it
// away everywhere.
void tst_DrawingCommands::theCrosshairShowsInEveryChartAndOneReleaseEndsAll()
{
    ToolTerminal t;
    QVERIFY(t.setUp());
    QVERIFY(t.click("actionCrosshair"));
    QCOMPARE(t.states(), QList<int>({ 3, 3, 3 }));
    // Each chart shows two straight lines for its crosshair.
    QCOMPARE(t.straightLines(), QList<int>({ 2, 2, 2 }));

    SymbolChartWidget *chart = t.charts().at(2);
    // The crosshair is first moved with no button held, then a press and release at the middle
    // ends it.
    chartMouse(chart, QEvent::MouseMove, middleOf(chart) + QPoint(30, 30), Qt::NoButton, Qt::NoButton);
    chartMouse(chart, QEvent::MouseButtonPress, middleOf(chart));
    chartMouse(chart, QEvent::MouseButtonRelease, middleOf(chart));
    QCOMPARE(t.states(), QList<int>({ 0, 0, 0 }));
    QCOMPARE(t.straightLines(), QList<int>({ 0, 0, 0 }));
    QVERIFY(t.action("actionCursor")->isChecked());

    // Another tool armed while the crosshair shows ends it everywhere.
    QVERIFY(t.click("actionCrosshair"));
    // Re-armed, the crosshair gives each chart its two lines again.
    QCOMPARE(t.straightLines(), QList<int>({ 2, 2, 2 }));
    QVERIFY(t.click("actionHorizontal_Line"));
    QCOMPARE(t.states(), QList<int>({ 1, 1, 1 }));
    QCOMPARE(t.straightLines(), QList<int>({ 0, 0, 0 }));
    // And the next press draws instead of being taken by a crosshair.
    chart = t.charts().at(0);
    drawStroke(chart, middleOf(chart), middleOf(chart) + QPoint(10, 10));
    QCOMPARE(t.straightLines(), QList<int>({ 1, 0, 0 }));
}

// Arming the Fibonacci tool again must drop a first click already made, so that click never pairs
// with a later one.
void tst_DrawingCommands::armingTheFibonacciToolAgainForgetsAFirstClick()
{
    ToolTerminal t;
    QVERIFY(t.setUp());
    // The closer is made before any click so that it catches and counts every message box the tool
    // opens.
    ModalBoxCloser closer;
    SymbolChartWidget *chart = t.charts().at(0);
    QVERIFY(t.click("actionFibonacciRetracement"));
    chartMouse(chart, QEvent::MouseButtonPress, middleOf(chart) + QPoint(-50, -50));
    QVERIFY(t.click("actionFibonacciRetracement"));
    chartMouse(chart, QEvent::MouseButtonPress, middleOf(chart) + QPoint(50, 50));
    QCOMPARE(closer.count(), 4);
    QStringList texts;
    for (const ModalBoxCloser::Box &box : closer.boxes())
        texts.append(box.text);
    // The third box repeats the first prompt and the fourth follows the press after re-arming, so
    // that press was taken as a new first click.
    QCOMPARE(texts, QStringList({ "Click on the highest Candle in chart first.", "Now click on the lowest Candle.",
                                  "Click on the highest Candle in chart first.", "Now click on the lowest Candle." }));
    QTest::ignoreMessage(QtWarningMsg, "m_objects for period 60 is empty.");
    QVERIFY(chart->objectNames().isEmpty());

    // The second click after that one draws.
    chartMouse(chart, QEvent::MouseButtonPress, middleOf(chart) + QPoint(60, 80));
    chartMouse(chart, QEvent::MouseButtonRelease, middleOf(chart) + QPoint(60, 80));
    // The one retracement leaves twelve named objects in the chart, and the tool is ended in all
    // three charts.
    QCOMPARE(chart->objectNames().size(), 12);
    QCOMPARE(t.states(), QList<int>({ 0, 0, 0 }));
}

QTEST_MAIN(tst_DrawingCommands)
#include "tst_drawingcommands.moc"
