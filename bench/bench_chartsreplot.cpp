// The cost of drawing a chart window: one replot of a 1600x900 chart, and
// one pan step (a range change, which refits every pane, then the replot),
// with 2,000, 20,000 and 200,000 loaded bars. The view always shows the
// newest 125 bars, so the cost should not follow the history's length.

#include "benchbars.h"
#include "benchtiming.h"
#include "chartmanager.h"
#include "symbolchartwidget.h"

#include <QApplication>
#include <QTextStream>

#include <functional>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    ChartManager manager(nullptr);

    out << "bench_chartsreplot: a 1600x900 chart, 125 bars in view, best of 5 batches of at least 200 ms\n";
    out << "      bars     replot (us)   pan step (us)\n";
    for (int count : { 2000, 20000, 200000 }) {
        SymbolChartWidget chart(&manager, QStringLiteral("EURUSD"), 60);
        chart.resize(1600, 900);
        chart.show();
        chart.setCandleStickData(wavyHourlyBars(count));
        QCoreApplication::processEvents();

        const double replot = bestMeanNs([&] { chart.replot(QCustomPlot::rpImmediateRefresh); }, 200, 5) / 1000.0;
        double shift = 1;
        const double pan = bestMeanNs([&] {
            const QCPRange range = chart.xAxis->range();
            chart.xAxis->setRange(range.lower - shift, range.upper - shift);
            shift = -shift;
            chart.replot(QCustomPlot::rpImmediateRefresh);
        }, 200, 5) / 1000.0;
        out << QStringLiteral("%1   %2   %3\n").arg(count, 10).arg(replot, 13, 'f', 0).arg(pan, 13, 'f', 0);
        out.flush();
    }
    return 0;
}
