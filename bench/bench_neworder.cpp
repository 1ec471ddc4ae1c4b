// The New Order dialog's share of every tick: onPriceChanged with 1,000
// symbols ticking, one of them shown (its buttons and rate written), a tick
// series kept for every symbol. Ticks are fed in simulated time, 1 or 10 per
// second per symbol; each slice of the run prints the cost per tick beside
// its floor (the same ticks appended to a bare hash of vectors, without a
// window) and the process's resident memory, which must stop growing once
// the 200-second window is full. Then the cost of one redraw of the shown
// chart with a full window, which the dialog pays 20 times a second.

#include "new_order.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTextStream>
#include <QVector>

#include <unistd.h>

namespace {

constexpr int kSymbols = 1000;
constexpr qint64 kStartMs = 1700000000000LL;

QString symbolName(int i)
{
    return QStringLiteral("SYM%1").arg(i, 4, 10, QLatin1Char('0'));
}

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0) : 0;
}

// One round: a tick of every symbol, in turn, at the given simulated time.
struct Market
{
    QVector<TickData> round;

    Market()
    {
        for (int i = 0; i < kSymbols; ++i) {
            TickData t;
            t.symbol = symbolName(i);
            t.digits = 5;
            t.min_vol = 0.01;
            t.max_vol = 100;
            t.step_vol = 0.01;
            round.append(t);
        }
    }

    template<class Sink>
    void feed(qint64 fromMs, qint64 toMs, int ticksPerSecond, Sink sink)
    {
        const qint64 stepMs = 1000 / ticksPerSecond;
        for (qint64 ms = fromMs; ms < toMs; ms += stepMs) {
            const double wave = 0.0001 * double(ms / stepMs % 17);
            for (TickData &t : round) {
                t.tm_ms = ms;
                t.timestamp = ms / 1000;
                t.bid = 1.1 + wave;
                t.ask = t.bid + 0.0002;
                sink(t);
            }
        }
    }
};

// What any per-symbol series costs: a hash look-up and three appends, and
// trimming of the window, with no dialog around it.
struct Floor
{
    struct Series
    {
        QVector<double> times, bids, asks;
        int head = 0;
    };
    QHash<QString, Series> series;

    void add(const TickData &t)
    {
        Series &s = series[t.symbol];
        const double time = t.tm_ms / 1000.0;
        while (s.head < s.times.size() && time - s.times.at(s.head) > New_Order::kTickWindowSeconds)
            ++s.head;
        if (s.head > 0 && s.head * 4 >= s.times.size()) {
            s.times.remove(0, s.head);
            s.bids.remove(0, s.head);
            s.asks.remove(0, s.head);
            s.head = 0;
        }
        s.times.append(time);
        s.bids.append(t.bid);
        s.asks.append(t.ask);
    }
};

void runRate(QTextStream &out, int ticksPerSecond, const QList<int> &checkpoints)
{
    Market market;
    New_Order dialog(nullptr);
    QStringList symbols;
    for (const TickData &t : market.round)
        symbols.append(t.symbol);
    dialog.setSymbolList(symbols);
    dialog.setCurrentSymbol(symbolName(kSymbols / 2));
    Floor floor;

    out << QStringLiteral("%1 tick(s)/s per symbol, %2 symbols (%3 ticks/s):\n")
               .arg(ticksPerSecond)
               .arg(kSymbols)
               .arg(ticksPerSecond * kSymbols);
    out << QStringLiteral("   resident before the first tick: %1 MB; the floor keeps the same window as the dialog\n")
               .arg(residentMegabytes(), 0, 'f', 1);
    out << "   simulated time    ticks   floor ns/tick   dialog ns/tick   ratio   resident MB\n";
    int from = 0;
    for (int to : checkpoints) {
        const qint64 fromMs = kStartMs + qint64(from) * 1000;
        const qint64 toMs = kStartMs + qint64(to) * 1000;
        qint64 ticks = 0;
        QElapsedTimer timer;
        timer.start();
        market.feed(fromMs, toMs, ticksPerSecond, [&](const TickData &t) {
            floor.add(t);
            ++ticks;
        });
        const double floorNs = double(timer.nsecsElapsed()) / ticks;
        timer.restart();
        market.feed(fromMs, toMs, ticksPerSecond, [&](const TickData &t) { dialog.onPriceChanged(t); });
        const double dialogNs = double(timer.nsecsElapsed()) / ticks;
        QCoreApplication::processEvents();
        out << QStringLiteral("   %1 - %2 s %3 %4 %5 %6x %7\n")
                   .arg(from, 5)
                   .arg(to, 5)
                   .arg(ticks, 9)
                   .arg(floorNs, 15, 'f', 0)
                   .arg(dialogNs, 16, 'f', 0)
                   .arg(dialogNs / floorNs, 7, 'f', 2)
                   .arg(residentMegabytes(), 12, 'f', 1);
        out.flush();
        from = to;
    }

    // The shown chart's redraw with a full window, the dialog on screen.
    dialog.show();
    QCoreApplication::processEvents();
    TickData shown = market.round.at(kSymbols / 2);
    const int runs = 200;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i) {
        shown.tm_ms = kStartMs + qint64(from) * 1000 + i;
        dialog.appendTickGraph(shown);
        dialog.drawTickGraph();
    }
    out << QStringLiteral("   redraw of the shown chart (%1 points): %2 us, %3 % of a core at 20 a second\n")
               .arg(ticksPerSecond * int(New_Order::kTickWindowSeconds) + 1)
               .arg(timer.nsecsElapsed() / 1000.0 / runs, 0, 'f', 1)
               .arg(timer.nsecsElapsed() / 1e9 / runs * 20 * 100, 0, 'f', 1);
    dialog.hide();
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    out << "bench_neworder: New_Order::onPriceChanged per tick, a series kept for every symbol, one shown\n";
    runRate(out, 1, { 200, 400, 1200, 3600 });
    runRate(out, 10, { 200, 400, 1200 });
    return 0;
}
