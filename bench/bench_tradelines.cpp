// The cost of a chart's trade lines with many trades on its symbol: a
// positions message of 10 to 100,000 positions of the charted symbol through
// the main window (the store, the trade table, the exposure table and the
// rebuild of the chart's trade lines from the table: the window's freeze),
// the rebuild of the trade lines alone, one redraw of the chart and one pan
// step (a range change, which re-spans every line, then the redraw), with the
// items the chart's plot holds. The window is shown offscreen at 1600 x 900
// with the chart maximized in it and 2,000 H1 bars loaded. Beyond a bound of
// trades the rebuild (apart from reading the table) and the redraw should
// not grow.
//
// The window asks for the broker list at start; the address comes from
// QUOLBIN_BROKER_HOST when it is set, else there is none, so that nothing
// answers and runs side by side do not meet.

#include "benchbars.h"
#include "benchtiming.h"
#include "benchwindow.h"
#include "client_terminal.h"
#include "symbolchartwidget.h"
#include "tradeclient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QMdiSubWindow>
#include <QTextStream>

#include <functional>

namespace {

const QString kSymbol = QStringLiteral("EURUSD");
// From this many trades the rebuild is timed in single calls.
constexpr int kSingleCallsFrom = 10000;

// `count` positions of the charted symbol at 2,000 price levels around the
// bars, buys and sells alternating.
QJsonObject positionsMessage(int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        array.append(QJsonObject{ { "ticket", 5000000000LL + i }, { "symbol", kSymbol },
                                  { "type", i % 2 == 0 ? "buy" : "sell" }, { "volume", 1000 },
                                  { "price_o", 1.09 + 0.00001 * (i % 2000) }, { "csize", 100000 },
                                  { "r_profit", 1 }, { "digits", 5 }, { "profit", 0 }, { "swap", 0 },
                                  { "time", 1700000000 + i } });
    }
    return QJsonObject{ { "res_code", 4 }, { "balance", 10000.0 }, { "margin", 100.0 },
                        { "credit", 0.0 }, { "is_last", 1 }, { "array", array } };
}

double singleCallNs(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed());
}

struct Figures
{
    double message = 0; // ns, the first message into an empty table, with the chart's rebuild
    double rebuild = 0; // ns, loadTradeLines alone
    double replot = 0;  // ns
    double pan = 0;     // ns
    int items = 0;      // on the chart's plot
};

Figures run(int trades)
{
    TradeClient client;
    Client_Terminal window(&client);
    window.resize(1600, 900);
    window.show();
    SymbolChartWidget *chart = window.createNewChart(kSymbol, 60);
    chart->parentWidget()->showMaximized();
    chart->setCandleStickData(wavyHourlyBars(2000));
    window.onOrder(QJsonObject{ { "res_code", 6 }, { "array", QJsonArray() } });
    QCoreApplication::processEvents();
    const int itemsBefore = chart->itemCount();

    Figures f;
    const QJsonObject message = positionsMessage(trades);
    f.message = singleCallNs([&] {
        window.onPosition(message);
        QCoreApplication::processEvents();
    });
    f.items = chart->itemCount() - itemsBefore;
    if (trades < kSingleCallsFrom) {
        f.rebuild = bestMeanNs([&] { chart->loadTradeLines(); });
    } else {
        f.rebuild = 1e300;
        for (int call = 0; call < 2; ++call)
            f.rebuild = qMin(f.rebuild, singleCallNs([&] { chart->loadTradeLines(); }));
    }
    QCoreApplication::processEvents();
    f.replot = bestMeanNs([&] { chart->replot(QCustomPlot::rpImmediateRefresh); }, 200, 3);
    double shift = 1;
    f.pan = bestMeanNs([&] {
        const QCPRange range = chart->xAxis->range();
        chart->xAxis->setRange(range.lower - shift, range.upper - shift);
        shift = -shift;
        chart->replot(QCustomPlot::rpImmediateRefresh);
    }, 200, 3);
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    useQuietWindowEnvironment();
    QApplication app(argc, argv);
    QTextStream out(stdout);

    out << "bench_tradelines: positions of one symbol on its open H1 chart (2,000 bars, maximized in a "
           "1600x900 window shown offscreen)\n"
        << "message: the first positions message through the window, the chart's rebuild included (one call);\n"
        << "rebuild: the chart's trade lines from the trade table (best of 5 batches; from " << kSingleCallsFrom
        << " trades best of 2 calls);\n"
        << "replot, pan step: best of 5 batches of at least 200 ms; items: what the trades put on the plot\n"
        << "     trades   message (ms)   rebuild (ms)   replot (ms)   pan step (ms)     items\n";
    for (const int trades : { 10, 10000, 30000, 100000 }) {
        const Figures f = run(trades);
        out << QStringLiteral("%1   %2   %3   %4   %5   %6\n")
                   .arg(trades, 11)
                   .arg(f.message / 1e6, 12, 'f', 2)
                   .arg(f.rebuild / 1e6, 12, 'f', 2)
                   .arg(f.replot / 1e6, 11, 'f', 2)
                   .arg(f.pan / 1e6, 13, 'f', 2)
                   .arg(f.items, 9);
        out.flush();
    }
    return 0;
}
