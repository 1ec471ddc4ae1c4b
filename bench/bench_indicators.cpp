// The indicators with every one of them on, at 2,000 and 50,000 bars: the
// full computation (after a history load), and the update when a bar opens,
// for the calculators alone (each one and all together) and in a chart window
// (the calculators, handing the points to the lines and fitting the panes).
// "Full" per indicator is also what a calculator that rebuilds its whole
// series would cost at every new bar.

#include "benchbars.h"
#include "indicators.h"
#include "symbolchartwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

namespace {

using namespace Indicators;

constexpr int kNewBars = 200;
const QString kSymbol = QStringLiteral("EURUSD");

const char *const kNames[IndicatorCount] = {
    "ADX",        "Bollinger",          "CCI",         "MACD",          "Momentum",   "Moving Average",
    "Parabolic SAR", "Envelopes",       "Alligator",   "RSI",           "Std Deviation", "Force Index",
    "Williams %R", "ATR",               "DeMarker",    "A/D",           "OBV",        "Bears Power",
    "Bulls Power", "MFI",               "RVI",
};

struct BarVectors
{
    QVector<double> key, open, high, low, close;

    Bars bars() const { return { key, open, high, low, close }; }
    void add(double o, double h, double l, double c)
    {
        key.append(key.size());
        open.append(o);
        high.append(h);
        low.append(l);
        close.append(c);
    }
};


BarVectors vectorsOf(const QVector<CandleStick> &candles)
{
    BarVectors b;
    for (const CandleStick &c : candles)
        b.add(c.open, c.high, c.low, c.close);
    return b;
}

double bestOf(int runs, const std::function<double()> &run)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = qMin(best, run());
    return best;
}

// Microseconds of one full computation of `on` over n bars.
double fullComputation(const BarVectors &b, const IndicatorSet &on)
{
    const int repeats = b.key.size() > 10000 ? 3 : 30;
    return bestOf(5, [&] {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < repeats; ++i) {
            Results results;
            update(results, b.bars(), on);
        }
        return timer.nsecsElapsed() / 1e3 / repeats;
    });
}

// Microseconds per new bar of `on`, over kNewBars bars opening after n: the
// bar before finishes, the new one opens at one price, the calculators run.
double perNewBar(const QVector<CandleStick> &candles, int n, const IndicatorSet &on)
{
    return bestOf(5, [&] {
        BarVectors b = vectorsOf(candles.mid(0, n));
        Results results;
        update(results, b.bars(), on);
        QElapsedTimer timer;
        qint64 elapsed = 0;
        for (int i = n; i < n + kNewBars; ++i) {
            const CandleStick &c = candles.at(i);
            b.add(c.open, c.open, c.open, c.open);
            timer.start();
            update(results, b.bars(), on);
            elapsed += timer.nsecsElapsed();
            b.high.last() = c.high;
            b.low.last() = c.low;
            b.close.last() = c.close;
        }
        return elapsed / 1e3 / kNewBars;
    });
}

void storeSwitches(bool on)
{
    QSettings settings(QStringLiteral("BroVane"), QStringLiteral("Client"));
    for (const char *name :
         { "Adx", "BollingerML", "BollingerTL", "BollingerBL", "CommodityChannelIndex", "MACD", "Momentum",
           "MovingAverage", "ParabolicSAR", "EnvelopesUpper", "EnvelopesLower", "AlligatorJaws", "AlligatorTeeth",
           "AlligatorLips", "RSI", "StandardDeviation", "ForceIndex", "WilliamsPercentRange", "AverageTrueRange",
           "DeMarker", "AccumulationDistribution", "OnBalanceVolume", "MoneyFlowIndex", "BullsPower", "BearsPower",
           "RelativeVigorIndex" })
        settings.setValue(QStringLiteral("Indicator/%1/%2").arg(kSymbol, QLatin1String(name)), on);
}

struct ChartCost
{
    double load = 0;   // ms: setCandleStickData, everything recomputed
    double newBar = 0; // us: a tick that opens a bar
};

ChartCost chartCost(const QVector<CandleStick> &candles, int n, bool indicatorsOn)
{
    storeSwitches(indicatorsOn);
    ChartCost cost;
    cost.load = bestOf(3, [&] {
        SymbolChartWidget chart(nullptr, kSymbol, 60);
        chart.resize(1600, 900);
        QElapsedTimer timer;
        timer.start();
        chart.setCandleStickData(candles.mid(0, n));
        return timer.nsecsElapsed() / 1e6;
    });
    cost.newBar = bestOf(3, [&] {
        SymbolChartWidget chart(nullptr, kSymbol, 60);
        chart.resize(1600, 900);
        chart.setCandleStickData(candles.mid(0, n));
        QElapsedTimer timer;
        qint64 elapsed = 0;
        for (int i = n; i < n + kNewBars; ++i) {
            const CandleStick &c = candles.at(i);
            TickData tick;
            tick.symbol = kSymbol;
            tick.digits = 5;
            tick.timestamp = c.timestamp;
            tick.bid = c.open;
            timer.start();
            chart.onTick(tick);
            elapsed += timer.nsecsElapsed();
            // The rest of the bar.
            for (double price : { c.high, c.low, c.close }) {
                tick.timestamp += 600;
                tick.bid = price;
                chart.onTick(tick);
            }
        }
        return elapsed / 1e3 / kNewBars;
    });
    return cost;
}

} // namespace

int main(int argc, char **argv)
{
    // The indicator switches live in the platform settings: keep the user's alone.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QVector<int> sizes{ 2000, 50000 };
    const QVector<CandleStick> candles = wavyHourlyBars(sizes.last() + kNewBars, 1600000000, 2e-4);
    const IndicatorSet all = IndicatorSet().set();

    out << "bench_indicators: every indicator on; best of 5 runs (the chart: of 3)\n";
    out << "calculators alone, per indicator (us): full computation | a new bar\n";
    out << QString::asprintf("%-16s", "");
    for (int n : sizes)
        out << QString::asprintf("%24s", qPrintable(QStringLiteral("%1 bars").arg(n)));
    out << "\n";
    for (int i = 0; i < IndicatorCount; ++i) {
        IndicatorSet one;
        one.set(i);
        out << QString::asprintf("%-16s", kNames[i]);
        for (int n : sizes) {
            const BarVectors b = vectorsOf(candles.mid(0, n));
            out << QString::asprintf("%12.1f |%9.2f", fullComputation(b, one), perNewBar(candles, n, one));
        }
        out << "\n";
        out.flush();
    }
    out << QString::asprintf("%-16s", "all 21");
    for (int n : sizes) {
        const BarVectors b = vectorsOf(candles.mid(0, n));
        out << QString::asprintf("%12.1f |%9.2f", fullComputation(b, all), perNewBar(candles, n, all));
    }
    out << "\n\nin a 1600x900 chart window (not shown), all indicators on against none:\n";
    out << "      bars   history load (ms)   on / off     tick opening a bar (us)   on / off\n";
    for (int n : sizes) {
        const ChartCost on = chartCost(candles, n, true);
        const ChartCost off = chartCost(candles, n, false);
        out << QString::asprintf("%10d   %8.2f / %8.2f            %8.1f / %8.1f\n", n, on.load, off.load, on.newBar,
                                 off.newBar);
        out.flush();
    }
    return 0;
}
