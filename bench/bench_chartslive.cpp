// The live path of the charts in the window thread: the cost of one tick
// (one within the live bar, with the one-click strip off as a chart opens
// and on, and one that opens a new bar, every indicator off), and the window
// thread's load with 8 chart windows open while 1,000 ticks a second arrive
// and each chart repaints at most every 50 ms.

#include "chartmanager.h"
#include "symbolchartwidget.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <ctime>
#include <functional>

namespace {

const QStringList kSymbols = { "AUDUSD", "EURGBP", "EURJPY", "EURUSD", "GBPUSD", "USDCAD", "USDCHF", "USDJPY" };

QVector<CandleStick> hourlyBars(int count, qint64 newest)
{
    QVector<CandleStick> bars;
    bars.reserve(count);
    const qint64 first = newest / 3600 * 3600 - qint64(count - 1) * 3600;
    double price = 1.1;
    for (int i = 0; i < count; ++i) {
        const double next = price + ((i * 7919) % 21 - 10) * 1e-4;
        bars.append(CandleStick{ first + qint64(i) * 3600, price, qMax(price, next) + 2e-4, qMin(price, next) - 2e-4,
                                 next });
        price = next;
    }
    return bars;
}

TickData tick(const QString &symbol, qint64 time, double bid)
{
    TickData t;
    t.symbol = symbol;
    t.timestamp = time;
    t.bid = bid;
    t.ask = bid + 0.0002;
    t.digits = 5;
    return t;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Mean nanoseconds per call over `calls` calls, the best of five batches.
double perCall(int calls, const std::function<void(int)> &run)
{
    double best = 1e300;
    int call = 0;
    for (int batch = 0; batch < 5; ++batch) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < calls; ++i)
            run(call++);
        best = qMin(best, double(timer.nsecsElapsed()) / calls);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    // The indicator switches live in the platform settings: none of the
    // user's, so that every indicator is off.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    ChartManager manager(nullptr);

    out << "bench_chartslive\n";
    out << "one tick (H1 chart of 2,000 bars, 800x600, not repainted here):\n";
    {
        SymbolChartWidget chart(&manager, QStringLiteral("EURUSD"), 60);
        chart.resize(800, 600);
        chart.setCandleStickData(hourlyBars(2000, now));
        const double sameBar = perCall(100000, [&](int i) {
            chart.onTick(tick(QStringLiteral("EURUSD"), now, 1.1 + (i % 100) * 1e-5));
        });
        // Every tick a new price for the strip to show.
        chart.setOneClickTradingEnabled(true);
        const double sameBarStrip = perCall(100000, [&](int i) {
            chart.onTick(tick(QStringLiteral("EURUSD"), now, 1.1 + (i % 100) * 1e-5));
        });
        chart.setOneClickTradingEnabled(false);
        // Every tick an hour later: each one finishes a bar and opens the
        // next. The five batches' 10,000 hours end now, as a trader's chart
        // takes them: none lies more than a day ahead of the clock, where a
        // tick opens no bar.
        constexpr int kNewBars = 2000;
        qint64 time = now - qint64(5 * kNewBars + 1) * 3600;
        chart.setCandleStickData(hourlyBars(2000, time));
        const double newBar = perCall(kNewBars, [&](int i) {
            time += 3600;
            chart.onTick(tick(QStringLiteral("EURUSD"), time, 1.1 + (i % 100) * 1e-5));
        });
        out << QStringLiteral("  within the live bar   %1 ns\n").arg(sameBar, 8, 'f', 0);
        out << QStringLiteral("    one-click strip on  %1 ns\n").arg(sameBarStrip, 8, 'f', 0);
        out << QStringLiteral("  opening a new bar     %1 ns\n").arg(newBar, 8, 'f', 0);
    }

    out << "8 H1 charts of 2,000 bars tiled in a 1600x900 chart area, 1,000 ticks/s for 10 s:\n";
    QMdiArea area;
    area.resize(1600, 900);
    QList<SymbolChartWidget *> charts;
    for (const QString &symbol : kSymbols) {
        auto *chart = new SymbolChartWidget(&manager, symbol, 60);
        chart->setCandleStickData(hourlyBars(2000, now));
        area.addSubWindow(chart)->show();
        charts.append(chart);
    }
    area.show();
    area.tileSubWindows();
    int replots = 0;
    for (SymbolChartWidget *chart : charts)
        QObject::connect(chart, &QCustomPlot::afterReplot, [&replots] { ++replots; });
    QCoreApplication::processEvents();

    // Ticks come as the market watch hands them on: every 10 ms as many as
    // make 1,000 a second so far, the symbols in turn, each to every chart of
    // its symbol.
    int sent = 0;
    QElapsedTimer wall;
    QTimer feed;
    feed.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        const qint64 due = wall.elapsed();
        for (; sent < due; ++sent) {
            const TickData t = tick(kSymbols.at(sent % kSymbols.size()), now + sent / 1000,
                                    1.1 + (sent % 97) * 1e-5);
            for (SymbolChartWidget *chart : qAsConst(charts)) {
                if (chart->symbol() == t.symbol)
                    chart->onTick(t);
            }
        }
    });
    replots = 0;
    const double cpuStart = threadCpuSeconds();
    wall.start();
    feed.start(10);
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);
    app.exec();
    const double seconds = wall.nsecsElapsed() / 1e9;
    const double cpu = threadCpuSeconds() - cpuStart;
    out << QStringLiteral("  ticks %1 (%2/s)   repaints %3 (%4/s, at most %5/s)   window thread %6 % of a core\n")
               .arg(sent)
               .arg(sent / seconds, 0, 'f', 0)
               .arg(replots)
               .arg(replots / seconds, 0, 'f', 0)
               .arg(charts.size() * 1000 / SymbolChartWidget::kDrawIntervalMs)
               .arg(100 * cpu / seconds, 0, 'f', 1);
    return 0;
}
