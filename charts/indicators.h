#ifndef INDICATORS_H
#define INDICATORS_H

#include <QMap>
#include <QString>
#include <QVector>

#include <bitset>
#include <cstdlib>
#include <functional>

// The chart's technical indicators as functions over bar vectors: the bar
// keys (bar indices 0, 1, 2 ..., oldest first) and the four prices of every
// bar. No widgets: the chart, the tests and the benchmarks call them alike.
//
// Every calculator writes its result in place. A calculator reads as many bars
// as the shortest of the vectors it is given holds, and a period below 1 gives
// nothing. Too few bars give an empty or unchanged result.
//
// All of them resume: they keep the points they hold and compute only the
// bars after them, so that a new bar costs its own points. The newest bar is
// the one still forming, so a point computed from it is computed again at the
// next run; a point of a finished bar is never revised until the caller empties
// the series. Parabolic SAR carries a state its points do not hold, which the
// caller keeps beside its series. Each series tells from which point on it
// changed, so that a plot takes only those.
namespace Indicators {

// One indicator line: a point per bar it covers, keys ascending.
struct Series
{
    QVector<double> keys;
    QVector<double> values;
    // Points before this one are as they were at the last markUnchanged().
    int changedFrom = 0;

    int size() const { return keys.size(); }
    bool isEmpty() const { return keys.isEmpty(); }
    void clear();
    void append(double key, double value);
    void truncate(int size);
    void markUnchanged() { changedFrom = size(); }
};

// Where a Parabolic SAR stands after one bar: what the bar after it goes on from.
struct SarState
{
    int bar = -1; // the bar it stands after; -1 for none
    bool rising = true;
    double sar = 0;
    double extreme = 0;
    double factor = 0;
};

// The lines of a calculator with several, by name.
using Lines = QMap<QString, Series>;

// Line names of the calculators with several lines.
namespace Line {
extern const QString Adx, PlusDi, MinusDi;                       // calculateADX
extern const QString Middle, Top, Bottom;                        // calculateBollingerBands
extern const QString FastEma, SlowEma, Macd, Signal;             // calculateMACD
extern const QString Upper, Lower;                               // calculateEnvelopes
extern const QString Jaws, Teeth, Lips;                          // calculateAlligator
extern const QString Rvi1, Rvi2;                                 // calculateRVI
} // namespace Line

// The price a bar contributes where a calculator takes a code.
enum AppliedPrice {
    PriceClose = 0,
    PriceOpen = 1,
    PriceHigh = 2,
    PriceLow = 3,
    PriceMedian = 4,   // (high + low) / 2
    PriceTypical = 5,  // (close + high + low) / 3
    PriceWeighted = 6, // (2 close + high + low) / 4
};

// --- Shared routines ---
// The applied price of bar i; an unknown code is the close.
double appliedPrice(const QVector<double> &open, const QVector<double> &high, const QVector<double> &low,
                    const QVector<double> &close, int i, int code);
// Mean applied price over the window of p bars ending at i, clipped at bar 0.
double appliedPriceAverage(const QVector<double> &open, const QVector<double> &high, const QVector<double> &low,
                           const QVector<double> &close, int i, int p, int code);
// Exponential average: the plain mean of bars 0 to i while i < p, then
// previous folded with bar i at k = 2 / (p + 1).
double appliedPriceEma(const QVector<double> &open, const QVector<double> &high, const QVector<double> &low,
                       const QVector<double> &close, double previous, int i, int p, int code);
// Mean and population deviation of x over the window of p bars ending at i,
// clipped at bar 0.
double windowMean(const QVector<double> &x, int i, int p);
double windowStdDev(const QVector<double> &x, int i, int p, double mean);
// Exponential average of the p bars ending at i, folded from bar i back to
// bar i - p + 1 at k = 2 / (p + 1).
double windowEma(const QVector<double> &x, int p, int i);

// The chart has no traded volume: one value per key, random() % 1000 + 100,
// drawn anew on every call; keys before `from` get 0 and draw nothing.
using RandomSource = std::function<int()>;
QVector<double> syntheticVolume(const QVector<double> &key, int from = 0, const RandomSource &random = std::rand);

// --- Calculators, with the periods the chart uses ---
// "adx", "pdi", "mdi" from bar 0 (a start point (0, 0)); whole numbers.
void calculateADX(Lines &lines, const QVector<double> &key, const QVector<double> &high,
                  const QVector<double> &low, const QVector<double> &close, int period);
// "ml", "tl", "bl": mean and mean +- width deviations, from bar 0.
void calculateBollingerBands(Lines &lines, const QVector<double> &key, const QVector<double> &close, int period,
                             int width);
// Bars 0 to n - 2.
void calculateCCI(Series &series, const QVector<double> &key, const QVector<double> &open,
                  const QVector<double> &high, const QVector<double> &low, const QVector<double> &close, int period,
                  int code);
// "fastEMA", "slowEMA", "MACD", "signal", bars 0 to n - 2.
void calculateMACD(Lines &lines, const QVector<double> &key, const QVector<double> &open,
                   const QVector<double> &high, const QVector<double> &low, const QVector<double> &close, int fast,
                   int slow, int signal, int code);
// Bars p to n - 2; 0 where the price p bars back is 0.
void calculateMomentum(Series &series, const QVector<double> &key, const QVector<double> &open,
                       const QVector<double> &high, const QVector<double> &low, const QVector<double> &close,
                       int period, int code);
// Simple average (the only method), bars 0 to n - 2.
void calculateMovingAverage(Series &series, const QVector<double> &key, const QVector<double> &open,
                            const QVector<double> &high, const QVector<double> &low, const QVector<double> &close,
                            int period, const QString &method, int code);
// Every bar, 0 at bar 0. Given the state it left at its last run on these
// bars it resumes; without one it computes every bar.
void calculateParabolicSAR(const QVector<double> &key, const QVector<double> &high, const QVector<double> &low,
                           Series &series, double step, double maximum, SarState *state = nullptr);
// "upper", "lower": deviation percent around a p-bar average, every bar (0
// before bar p - 1).
void calculateEnvelopes(const QVector<double> &key, const QVector<double> &close, Lines &lines, int period,
                        double deviation);
// "jaws", "teeth", "lips": smoothed averages shifted later, every bar; needs
// 52 bars.
void calculateAlligator(const QVector<double> &key, const QVector<double> &close, Lines &lines);
// Bars p to n - 1; 100 when no close fell in the window, 50 when none moved.
void calculateRSI(Series &series, const QVector<double> &key, const QVector<double> &close, int period);
// Sample deviation of the close, bars p to n - 1; needs p >= 2.
void calculateStandardDeviation(Series &series, const QVector<double> &key, const QVector<double> &close,
                                int period);
// Bars p to n - 1; a point keeps the volume of the run that made it.
void calculateForceIndex(Series &series, const QVector<double> &key, const QVector<double> &close,
                         const QVector<double> &volume, int period);
// Bars p to n - 1; 0 where the window is flat.
void calculateWilliamsR(Series &series, const QVector<double> &key, const QVector<double> &high,
                        const QVector<double> &low, const QVector<double> &close, int period);
// Bars p to n - 1.
void calculateATR(Series &series, const QVector<double> &key, const QVector<double> &high,
                  const QVector<double> &low, const QVector<double> &close, int period);
// Bars p to n - 1, within 0 and 1.
void calculateDeMarker(Series &series, const QVector<double> &key, const QVector<double> &high,
                       const QVector<double> &low, int period);
// Bars 1 to n - 1; the bar index stands in for volume.
void calculateAccumulationDistribution(Series &series, const QVector<double> &key, const QVector<double> &high,
                                       const QVector<double> &low, const QVector<double> &close);
// Bars 1 to n - 1.
void calculateOBV(Series &series, const QVector<double> &key, const QVector<double> &close,
                  const QVector<double> &volume);
// Bars p to n - 1; the close stands in for volume; 100 when no flow fell, 50
// when none moved.
void calculateMFI(Series &series, const QVector<double> &key, const QVector<double> &high,
                  const QVector<double> &low, const QVector<double> &close, int period);
// Bulls Power (price = high) or Bears Power (price = low), every bar (0 before
// bar p - 1).
void calculatePower(const QVector<double> &key, const QVector<double> &price, const QVector<double> &close,
                    Series &series, int period);
// "rvi1", "rvi2", every bar (0 before bar p - 1, and where the bars have no range).
void calculateRVI(Lines &lines, const QVector<double> &key, const QVector<double> &open,
                  const QVector<double> &high, const QVector<double> &low, const QVector<double> &close, int period);

// The parameters the chart passes.
namespace Period {
constexpr int Adx = 14;
constexpr int Bollinger = 20;
constexpr int BollingerWidth = 2;
constexpr int Cci = 14;
constexpr int MacdFast = 12;
constexpr int MacdSlow = 26;
constexpr int MacdSignal = 9;
constexpr int Momentum = 14;
constexpr int MovingAverage = 10;
constexpr double SarStep = 0.2;
constexpr double SarMaximum = 0.2;
constexpr int Envelopes = 14;
constexpr double EnvelopesDeviation = 0.1;
constexpr int Rsi = 14;
constexpr int StandardDeviation = 14;
constexpr int ForceIndex = 14;
constexpr int WilliamsR = 14;
constexpr int Atr = 14;
constexpr int DeMarker = 14;
constexpr int Mfi = 14;
constexpr int Power = 14;
constexpr int Rvi = 10;
} // namespace Period

// The indicators, in the order they run.
enum Indicator {
    Adx,
    Bollinger,
    CommodityChannelIndex,
    Macd,
    Momentum,
    MovingAverage,
    ParabolicSar,
    Envelopes,
    Alligator,
    Rsi,
    StandardDeviation,
    ForceIndex,
    WilliamsR,
    AverageTrueRange,
    DeMarker,
    AccumulationDistribution,
    OnBalanceVolume,
    BearsPower,
    BullsPower,
    MoneyFlowIndex,
    RelativeVigorIndex,
    IndicatorCount
};
using IndicatorSet = std::bitset<IndicatorCount>;

// Every indicator's result as the chart keeps it between runs.
struct Results
{
    Lines adx;
    Lines bollinger;
    Series cci;
    Lines macd;
    Series momentum;
    Series movingAverage;
    Series parabolicSar;
    SarState parabolicSarState;
    Lines envelopes;
    Lines alligator;
    Series rsi;
    Series standardDeviation;
    Series forceIndex;
    Series williamsR;
    Series atr;
    Series deMarker;
    Series accumulationDistribution;
    Series onBalanceVolume;
    Series bearsPower;
    Series bullsPower;
    Series moneyFlowIndex;
    Lines rvi;
};

// The chart's bar vectors, all of one length.
struct Bars
{
    const QVector<double> &key;
    const QVector<double> &open;
    const QVector<double> &high;
    const QVector<double> &low;
    const QVector<double> &close;
};

// The volume the Force Index multiplies by, one value per key.
using VolumeSource = std::function<QVector<double>(const QVector<double> &key)>;

// Runs the calculators of the indicators in `on`, in order, with the chart's
// parameters, over the results of the last run. The Force Index asks `volume`
// afresh on every run; by default that is the synthetic volume of the bars it
// computes.
void update(Results &results, const Bars &bars, const IndicatorSet &on, const VolumeSource &volume = VolumeSource());

} // namespace Indicators

#endif // INDICATORS_H
