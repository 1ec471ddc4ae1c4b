/*
 * Checks ChartWindowIndex, built on a QMdiArea, whose charts(symbol) returns guarded pointers to
 * that area's SymbolChartWidget windows. periods turns a result into period numbers, or "gone" for
 * a pointer that has turned null, so one comparison checks order and liveness together; addChart
 * shows each chart in its own sub-window. The cases cover creation order with other windows
 * present, windows closed or filled late, a chart deleted after its list was taken, and the area
 * deleted before the index.
 */
#include "chartwindowindex.h"

#include "symbolchartwidget.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

namespace {

QStringList periods(const ChartWindowIndex::Charts &charts)
{
    QStringList found;
    for (const QPointer<SymbolChartWidget> &chart : charts)
        found.append(chart ? QString::number(chart->period()) : QStringLiteral("gone"));
    return found;
}

SymbolChartWidget *addChart(QMdiArea &area, const QString &symbol, int period)
{
    // No parent: addSubWindow wraps the chart in a new sub-window that takes it.
    auto *chart = new SymbolChartWidget(nullptr, symbol, period);
    area.addSubWindow(chart)->show();
    return chart;
}

} // namespace

// The tick fan-out's lookup of chart windows: every chart of a symbol, oldest
// first, kept right as windows come and go, and safe while it is walked.
class tst_ChartWindowIndex : public QObject
{
    Q_OBJECT

private slots:
    void everyChartOfASymbolInCreationOrder()
    {
        QMdiArea area;
        ChartWindowIndex index(&area);
        addChart(area, QStringLiteral("EURUSD"), 60);
        addChart(area, QStringLiteral("GBPUSD"), 60);
        // Not a chart, so no symbol's list includes it.
        area.addSubWindow(new QLabel(QStringLiteral("not a chart")))->show();
        addChart(area, QStringLiteral("EURUSD"), 1440);
        // The 1440 chart comes second though the GBPUSD one was added between them.
        QCOMPARE(periods(index.charts(QStringLiteral("EURUSD"))), (QStringList{ "60", "1440" }));
        QCOMPARE(periods(index.charts(QStringLiteral("GBPUSD"))), QStringList{ "60" });
        QVERIFY(index.charts(QStringLiteral("USDJPY")).isEmpty());
    }

    void windowsThatComeAndGoAreSeen()
    {
        QMdiArea area;
        ChartWindowIndex index(&area);
        QVERIFY(index.charts(QStringLiteral("EURUSD")).isEmpty());
        SymbolChartWidget *hourly = addChart(area, QStringLiteral("EURUSD"), 60);
        QCOMPARE(periods(index.charts(QStringLiteral("EURUSD"))), QStringList{ "60" });

        addChart(area, QStringLiteral("EURUSD"), 5);
        QCOMPARE(periods(index.charts(QStringLiteral("EURUSD"))), (QStringList{ "60", "5" }));

        // Closed as the trader closes it: the window deletes itself.
        QMdiSubWindow *window = area.subWindowList(QMdiArea::CreationOrder).first();
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Deletion on close is deferred, so the wait polls until the index has dropped the chart.
        window->close();
        QTRY_VERIFY(!index.charts(QStringLiteral("EURUSD")).contains(hourly));
        QCOMPARE(periods(index.charts(QStringLiteral("EURUSD"))), QStringList{ "5" });

        // A sub-window that receives its chart after it joined the area.
        auto *late = new QMdiSubWindow;
        // Added empty, so the index must notice a widget set afterwards.
        area.addSubWindow(late);
        QCOMPARE(periods(index.charts(QStringLiteral("USDJPY"))), QStringList{});
        late->setWidget(new SymbolChartWidget(nullptr, QStringLiteral("USDJPY"), 240));
        QCOMPARE(periods(index.charts(QStringLiteral("USDJPY"))), QStringList{ "240" });
    }

    void aChartDeletedWhileWalkedLeavesANullEntry()
    {
        QMdiArea area;
        ChartWindowIndex index(&area);
        addChart(area, QStringLiteral("EURUSD"), 60);
        SymbolChartWidget *second = addChart(area, QStringLiteral("EURUSD"), 240);
        // A copy taken before the deletion keeps both entries, one of them now null.
        const ChartWindowIndex::Charts walked = index.charts(QStringLiteral("EURUSD"));
        delete second;
        QCOMPARE(periods(walked), (QStringList{ "60", "gone" }));
    }

    void anAreaThatGoesFirstLeavesNoChartsBehind()
    {
        auto *area = new QMdiArea;
        ChartWindowIndex index(area);
        addChart(*area, QStringLiteral("EURUSD"), 60);
        QCOMPARE(index.charts(QStringLiteral("EURUSD")).size(), 1);
        // The index outlives the area and must then answer with no charts at all.
        delete area;
        QVERIFY(index.charts(QStringLiteral("EURUSD")).isEmpty());
    }
};

QTEST_MAIN(tst_ChartWindowIndex)
#include "tst_chartwindowindex.moc"
