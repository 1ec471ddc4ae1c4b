// The indicator calculators over bar vectors: hand-computed values on
// constant, ramp and flat series, the guards against zero denominators, and
// that computing bar by bar, as a live chart does, gives what one pass over
// the same bars gives.

#include "indicators.h"

#include <QtTest>

#include <climits>
#include <cmath>
#include <limits>
#include <random>

using namespace Indicators;

namespace {

struct TestBars
{
    QVector<double> key, open, high, low, close;

    int size() const { return key.size(); }
    void add(double o, double h, double l, double c)
    {
        key.append(key.size());
        open.append(o);
        high.append(h);
        low.append(l);
        close.append(c);
    }
    Bars bars() const { return { key, open, high, low, close }; }
    // The first n bars, the newest of them still forming: all four prices at
    // its open, as a chart holds a bar that has just opened.
    TestBars forming(int n) const
    {
        TestBars part;
        for (int i = 0; i < n - 1; ++i)
            part.add(open[i], high[i], low[i], close[i]);
        part.add(open[n - 1], open[n - 1], open[n - 1], open[n - 1]);
        return part;
    }
};

// Bars that open and close at the given prices, `halfRange` above and below.
TestBars fromCloses(const QVector<double> &closes, double halfRange = 0)
{
    TestBars b;
    for (double c : closes)
        b.add(c, c + halfRange, c - halfRange, c);
    return b;
}

QVector<double> constant(int n, double value)
{
    return QVector<double>(n, value);
}

// first, first + step, ...
QVector<double> ramp(int n, double first, double step)
{
    QVector<double> v;
    for (int i = 0; i < n; ++i)
        v.append(first + i * step);
    return v;
}

QVector<double> range(int first, int count)
{
    return ramp(count, first, 1);
}

bool near(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * qMax(1.0, std::abs(b));
}

#define COMPARE_NEAR(actual, expected)                                                                                \
    do {                                                                                                              \
        const double a_ = (actual), e_ = (expected);                                                                  \
        if (!near(a_, e_))                                                                                            \
            QFAIL(qPrintable(QStringLiteral("%1 is %2, expected %3").arg(#actual).arg(a_, 0, 'g', 15).arg(e_, 0, 'g', 15))); \
    } while (false)

void compareNear(const QVector<double> &actual, const QVector<double> &expected, const QString &what = "value")
{
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        if (!near(actual.at(i), expected.at(i)))
            QFAIL(qPrintable(QStringLiteral("%1 %2 is %3, expected %4")
                                 .arg(what)
                                 .arg(i)
                                 .arg(actual.at(i), 0, 'g', 15)
                                 .arg(expected.at(i), 0, 'g', 15)));
    }
}

// Random bars with flat stretches and repeated bars, where zero denominators hide.
TestBars randomBars(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> move(-0.002, 0.002);
    std::uniform_real_distribution<double> wick(0, 0.001);
    std::uniform_int_distribution<int> kind(0, 9);
    TestBars b;
    double price = 1.1;
    for (int i = 0; i < n; ++i) {
        const int k = kind(random);
        if (k == 0 && b.size() > 0) { // the same bar again
            b.add(b.open.last(), b.high.last(), b.low.last(), b.close.last());
            continue;
        }
        if (k == 1) { // a bar without range
            b.add(price, price, price, price);
            continue;
        }
        const double open = price;
        const double close = open + move(random);
        b.add(open, qMax(open, close) + wick(random), qMin(open, close) - wick(random), close);
        price = close;
    }
    return b;
}

// A series that moves up and down on a slow rise, so that a weight swapped
// or a window off by a bar gives other values (over a constant any weights
// give the constant): close 100 + (7i mod 11) + 0.25 (i^2 mod 7) + 0.5 i,
// open the close before (100 for bar 0), high 1 + (i mod 3) / 2 above the
// higher of both, low 1 + (i mod 2) / 2 below the lower. All of them halves
// and quarters, exact in binary.
TestBars movingBars(int n)
{
    TestBars b;
    for (int i = 0; i < n; ++i) {
        const double close = 100 + (i * 7) % 11 + 0.25 * ((i * i) % 7) + 0.5 * i;
        const double open = i == 0 ? 100 : b.close.last();
        b.add(open, qMax(open, close) + 1 + (i % 3) * 0.5, qMin(open, close) - 1 - (i % 2) * 0.5, close);
    }
    return b;
}

// The same volume for a bar whoever asks, so that runs can be compared.
QVector<double> fixedVolume(const QVector<double> &key)
{
    QVector<double> volume;
    for (double k : key)
        volume.append(100 + std::fmod(k * 37, 1000));
    return volume;
}

IndicatorSet all()
{
    return IndicatorSet().set();
}

// Every line of the results by a name, for comparing whole runs.
QMap<QString, Series> flatten(const Results &r)
{
    QMap<QString, Series> out;
    const auto addLines = [&](const QString &prefix, const Lines &lines) {
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
            out.insert(prefix + "." + it.key(), it.value());
    };
    addLines("adx", r.adx);
    addLines("bollinger", r.bollinger);
    addLines("macd", r.macd);
    addLines("envelopes", r.envelopes);
    addLines("alligator", r.alligator);
    addLines("rvi", r.rvi);
    out.insert("cci", r.cci);
    out.insert("momentum", r.momentum);
    out.insert("movingAverage", r.movingAverage);
    out.insert("parabolicSar", r.parabolicSar);
    out.insert("rsi", r.rsi);
    out.insert("standardDeviation", r.standardDeviation);
    out.insert("forceIndex", r.forceIndex);
    out.insert("williamsR", r.williamsR);
    out.insert("atr", r.atr);
    out.insert("deMarker", r.deMarker);
    out.insert("accumulationDistribution", r.accumulationDistribution);
    out.insert("onBalanceVolume", r.onBalanceVolume);
    out.insert("bearsPower", r.bearsPower);
    out.insert("bullsPower", r.bullsPower);
    out.insert("moneyFlowIndex", r.moneyFlowIndex);
    return out;
}

} // namespace

class tst_Indicators : public QObject
{
    Q_OBJECT

private slots:
    void appliedPricesFollowTheirCodes_data();
    void appliedPricesFollowTheirCodes();
    void bollingerBandsOverConsecutiveIntegers();
    void averageTrueRangeOfUnitRanges_data();
    void averageTrueRangeOfUnitRanges();
    void rsiOfRampsAndFlats_data();
    void rsiOfRampsAndFlats();
    void moneyFlowIndexOfAlternatingAndFlatPrices_data();
    void moneyFlowIndexOfAlternatingAndFlatPrices();
    void adxStartsAtZeroAndHoldsWholeNumbers();
    void flatOrZeroInputsGiveZeroInsteadOfDividingByZero();
    void deMarkerStaysWithinZeroAndOne();
    void averagesOfAConstantAreTheConstant();
    void macdItsSignalAndHistogramOfAMovingSeries();
    void valuesOfAMovingSeriesAsWorkedOutByHand_data();
    void valuesOfAMovingSeriesAsWorkedOutByHand();
    void envelopesAndAlligatorFillEveryBarFromTheirFirstWindow();
    void bullsAndBearsPowerMeasureFromTheAverage();
    void standardDeviationAndMomentumOfARamp();
    void runningSumsOfAccumulationAndBalanceVolume();
    void parabolicSarStartsAtZeroAndTracksTheTrend();
    void eachCalculatorStartsWhereItsWindowIsFull_data();
    void eachCalculatorStartsWhereItsWindowIsFull();
    void aSecondRunOnTheSameBarsAddsNoPoints();
    void computingBarByBarEqualsOnePass_data();
    void computingBarByBarEqualsOnePass();
    void aPointOfTheFormingBarIsComputedAgainWhenItCloses();
    void syntheticVolumeComesFromTheRandomSource();
    void hostileNumbersAndMismatchedVectorsNeverCrash();
};

void tst_Indicators::appliedPricesFollowTheirCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("expected");
    // open 1, high 4, low 0, close 2
    QTest::newRow("close") << 0 << 2.0;
    QTest::newRow("open") << 1 << 1.0;
    QTest::newRow("high") << 2 << 4.0;
    QTest::newRow("low") << 3 << 0.0;
    QTest::newRow("median") << 4 << 2.0;
    QTest::newRow("typical") << 5 << 2.0;
    QTest::newRow("weighted") << 6 << 2.0;
    QTest::newRow("unknown code is the close") << 9 << 2.0;
}

void tst_Indicators::appliedPricesFollowTheirCodes()
{
    QFETCH(int, code);
    QFETCH(double, expected);
    TestBars b;
    b.add(1, 4, 0, 2);
    b.add(1, 5, 1, 3); // high 5, low 1, close 3: median 3, typical 3, weighted 3
    QCOMPARE(appliedPrice(b.open, b.high, b.low, b.close, 0, code), expected);
    // The two-bar average is the mean of both bars' prices.
    const double second = appliedPrice(b.open, b.high, b.low, b.close, 1, code);
    QCOMPARE(appliedPriceAverage(b.open, b.high, b.low, b.close, 1, 14, code), (expected + second) / 2);
}

void tst_Indicators::bollingerBandsOverConsecutiveIntegers()
{
    const TestBars b = fromCloses(range(1, 20));
    Lines lines;
    calculateBollingerBands(lines, b.key, b.close, 20, 2);
    QCOMPARE(lines[Line::Middle].keys, b.key);
    // The 20th bar: mean 10.5, population deviation sqrt((20^2 - 1) / 12).
    const double deviation = std::sqrt(399.0 / 12);
    COMPARE_NEAR(lines[Line::Middle].values.at(19), 10.5);
    COMPARE_NEAR(lines[Line::Top].values.at(19), 10.5 + 2 * deviation);
    COMPARE_NEAR(lines[Line::Bottom].values.at(19), 10.5 - 2 * deviation);
    // The first bars use the shorter windows they have.
    compareNear(lines[Line::Middle].values.mid(0, 3), { 1, 1.5, 2 });
    compareNear(lines[Line::Top].values.mid(0, 3), { 1, 2.5, 2 + 2 * std::sqrt(2.0 / 3) });
    compareNear(lines[Line::Bottom].values.mid(0, 3), { 1, 0.5, 2 - 2 * std::sqrt(2.0 / 3) });
}

void tst_Indicators::averageTrueRangeOfUnitRanges_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("expected");
    // Ranges of 1 around the close; a close that moves by 2 leaves a gap of 1.5
    // below the high, which the true range counts.
    QTest::newRow("flat closes") << 0.0 << 1.0;
    QTest::newRow("closes rising by 2") << 2.0 << 2.5;
    QTest::newRow("closes falling by 2") << -2.0 << 2.5;
}

void tst_Indicators::averageTrueRangeOfUnitRanges()
{
    QFETCH(double, step);
    QFETCH(double, expected);
    const TestBars b = fromCloses(ramp(20, 100, step), 0.5);
    Series atr;
    calculateATR(atr, b.key, b.high, b.low, b.close, 14);
    QCOMPARE(atr.keys, ramp(6, 14, 1));
    compareNear(atr.values, constant(6, expected));
}

void tst_Indicators::rsiOfRampsAndFlats_data()
{
    QTest::addColumn<QVector<double>>("closes");
    QTest::addColumn<double>("expected");
    QTest::newRow("rising ramp") << ramp(16, 1, 1) << 100.0;
    QTest::newRow("falling ramp") << ramp(16, 20, -1) << 0.0;
    QTest::newRow("flat") << constant(16, 5) << 50.0;
    // Up 2, down 1, in turn: average gain twice the loss, RS 2.
    QVector<double> zigzag{ 10 };
    for (int i = 1; i < 16; ++i)
        zigzag.append(zigzag.last() + (i % 2 ? 2 : -1));
    QTest::newRow("up 2 down 1") << zigzag << 100 - 100 / 3.0;
}

void tst_Indicators::rsiOfRampsAndFlats()
{
    QFETCH(QVector<double>, closes);
    QFETCH(double, expected);
    const TestBars b = fromCloses(closes);
    Series rsi;
    calculateRSI(rsi, b.key, b.close, 14);
    QCOMPARE(rsi.keys, (QVector<double>{ 14, 15 }));
    COMPARE_NEAR(rsi.values.at(0), expected);
}

void tst_Indicators::moneyFlowIndexOfAlternatingAndFlatPrices_data()
{
    QTest::addColumn<QVector<double>>("closes");
    QTest::addColumn<double>("expected");
    // Bars without range: the typical price is the close, the flow close^2.
    // 1, 2, 1, 2 ...: seven rises of flow 4, seven falls of flow 1.
    QVector<double> alternating;
    for (int i = 0; i < 15; ++i)
        alternating.append(i % 2 ? 2 : 1);
    QTest::newRow("alternating 1 and 2") << alternating << 100 - 100 / (28.0 / 7 + 1);
    QTest::newRow("rising ramp") << ramp(15, 1, 1) << 100.0;
    QTest::newRow("falling ramp") << ramp(15, 20, -1) << 0.0;
    QTest::newRow("flat") << constant(15, 3) << 50.0;
}

void tst_Indicators::moneyFlowIndexOfAlternatingAndFlatPrices()
{
    QFETCH(QVector<double>, closes);
    QFETCH(double, expected);
    const TestBars b = fromCloses(closes);
    Series mfi;
    calculateMFI(mfi, b.key, b.high, b.low, b.close, 14);
    QCOMPARE(mfi.keys, QVector<double>{ 14 });
    COMPARE_NEAR(mfi.values.at(0), expected);
}

void tst_Indicators::adxStartsAtZeroAndHoldsWholeNumbers()
{
    // A steady rise: highs and lows up by 1, the close in the middle. Each bar
    // moves +DM 1 over a true range of 1.5, so the raw +DI is 66.67.
    TestBars b;
    for (int i = 0; i < 14; ++i)
        b.add(i, i + 0.5, i - 0.5, i);
    Lines lines;
    calculateADX(lines, b.key, b.high, b.low, b.close, 14);
    // k = 2 / 15; pdi 8 (8.89 cut), 15 (6.93 + 8.89 cut); adx 13 (13.3 cut),
    // 24 (11.27 + 13.33 cut); mdi stays 0.
    compareNear(lines[Line::PlusDi].values.mid(0, 3), { 0, 8, 15 });
    compareNear(lines[Line::MinusDi].values.mid(0, 3), { 0, 0, 0 });
    compareNear(lines[Line::Adx].values.mid(0, 3), { 0, 13, 24 });
    QCOMPARE(lines[Line::Adx].keys, b.key);
    for (const QString &name : { Line::Adx, Line::PlusDi, Line::MinusDi }) {
        for (double v : lines[name].values)
            QCOMPARE(v, std::trunc(v));
    }

    // Fewer bars than the period give the start point only.
    Lines few;
    const TestBars part = fromCloses(range(1, 5));
    calculateADX(few, part.key, part.high, part.low, part.close, 14);
    QCOMPARE(few[Line::Adx].keys, QVector<double>{ 0 });
    QCOMPARE(few[Line::Adx].values, QVector<double>{ 0 });
}

void tst_Indicators::flatOrZeroInputsGiveZeroInsteadOfDividingByZero()
{
    // Williams' %R over a window whose highest high is its lowest low.
    const TestBars flat = fromCloses(constant(16, 2));
    Series williams;
    calculateWilliamsR(williams, flat.key, flat.high, flat.low, flat.close, 14);
    QCOMPARE(williams.values, (QVector<double>{ 0, 0 }));
    // ... and of a real window: the close a quarter of the way up.
    TestBars wide = fromCloses(constant(15, 2.5));
    wide.high[3] = 10;
    wide.low[7] = 0;
    Series quarter;
    calculateWilliamsR(quarter, wide.key, wide.high, wide.low, wide.close, 14);
    COMPARE_NEAR(quarter.values.at(0), -75);

    // Momentum against a price of 0 fourteen bars back.
    QVector<double> closes = constant(17, 4);
    closes[0] = 0;
    closes[1] = 2;
    const TestBars zeroBase = fromCloses(closes);
    Series momentum;
    calculateMomentum(momentum, zeroBase.key, zeroBase.open, zeroBase.high, zeroBase.low, zeroBase.close, 14, 0);
    QCOMPARE(momentum.keys, (QVector<double>{ 14, 15 }));
    QCOMPARE(momentum.values, (QVector<double>{ 0, 200 }));

    // RVI over bars without range.
    Lines rvi;
    calculateRVI(rvi, flat.key, flat.open, flat.high, flat.low, flat.close, 10);
    QCOMPARE(rvi[Line::Rvi1].values, constant(16, 0));
    QCOMPARE(rvi[Line::Rvi2].values, constant(16, 0));

    // CCI of a constant: no mean deviation.
    Series cci;
    calculateCCI(cci, flat.key, flat.open, flat.high, flat.low, flat.close, 14, PriceWeighted);
    QCOMPARE(cci.values, constant(15, 0));
}

void tst_Indicators::deMarkerStaysWithinZeroAndOne()
{
    // In turn a narrowing bar (high down 1, low up 2: "up" -1 beats "down" -2)
    // and a falling one (high and low down 3). Counting the narrowing bar's
    // -1 as an up move would give -7 / (-7 + 21) = -0.5.
    TestBars b;
    double high = 100, low = 50;
    b.add(75, high, low, 75);
    for (int i = 1; i < 15; ++i) {
        if (i % 2) {
            high -= 1;
            low += 2;
        } else {
            high -= 3;
            low -= 3;
        }
        b.add(low, high, low, low);
    }
    Series deMarker;
    calculateDeMarker(deMarker, b.key, b.high, b.low, 14);
    QCOMPARE(deMarker.keys, QVector<double>{ 14 });
    QCOMPARE(deMarker.values, QVector<double>{ 0 });

    // In turn highs up 2 (an up move of 2) and lows down 2 (a down move of 2).
    TestBars even;
    high = 10;
    low = 5;
    even.add(7, high, low, 7);
    for (int i = 1; i < 15; ++i) {
        if (i % 2) {
            high += 2;
            low -= 1;
        } else {
            high -= 1;
            low -= 2;
        }
        even.add(7, high, low, 7);
    }
    Series half;
    calculateDeMarker(half, even.key, even.high, even.low, 14);
    QCOMPARE(half.values, QVector<double>{ 0.5 });
}

void tst_Indicators::averagesOfAConstantAreTheConstant()
{
    const TestBars b = fromCloses(constant(40, 1.25), 0.5);
    Series average;
    calculateMovingAverage(average, b.key, b.open, b.high, b.low, b.close, 10, QStringLiteral("Simple"), 0);
    QCOMPARE(average.keys, ramp(39, 0, 1)); // never the newest bar
    compareNear(average.values, constant(39, 1.25));

    Lines macd;
    calculateMACD(macd, b.key, b.open, b.high, b.low, b.close, 12, 26, 9, 0);
    QCOMPARE(macd[Line::FastEma].keys, ramp(39, 0, 1));
    compareNear(macd[Line::FastEma].values, constant(39, 1.25));
    compareNear(macd[Line::SlowEma].values, constant(39, 1.25));
    compareNear(macd[Line::Macd].values, constant(39, 0));
    compareNear(macd[Line::Signal].values, constant(39, 0));
}

// The expected figures below were worked out apart from this code: a short
// Python script that follows the written definitions step by step (the
// plain mean of bars 0 to i as the seed of each average while i < its
// period, then (1 - k) x previous + k x close with k = 2 / (period + 1); the
// signal k = 2 / (9 + 1) folding in the MACD from a previous signal of 0),
// printed to 15 digits.
void tst_Indicators::macdItsSignalAndHistogramOfAMovingSeries()
{
    const TestBars b = movingBars(30);
    QCOMPARE(b.close.mid(9, 6), (QVector<double>{ 113.5, 109.5, 106, 114, 109.75, 117 }));
    Lines lines;
    calculateMACD(lines, b.key, b.open, b.high, b.low, b.close, 12, 26, 9, PriceClose);
    // Every bar but the newest, still forming.
    QCOMPARE(lines[Line::Macd].keys, ramp(29, 0, 1));
    QCOMPARE(lines[Line::Signal].keys, ramp(29, 0, 1));

    // Both averages are the same plain mean up to bar 11, so the MACD starts
    // at bar 12, where the fast one begins to fold.
    const QVector<double> macd{ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.475961538461533, 0.523193153000847,
                                1.19306819905931, 1.44645834792198, 1.38873115864891, 2.02355934640829,
                                2.18317144876023, 1.99350337162304, 2.5459222668312, 2.58264684649286,
                                2.24300887010935, 2.87950109522073, 2.93576374723804, 3.83526163227835,
                                3.90410807850685, 3.57452500271997, 3.85391689487874 };
    const QVector<double> signal{ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0951923076923066, 0.180792476754015,
                                  0.383247621215074, 0.595889766556454, 0.754458044974945, 1.00827830526161,
                                  1.24325693396134, 1.39330622149368, 1.62382943056118, 1.81559291374752,
                                  1.90107610501988, 2.09676110306005, 2.26456163189565, 2.57870163197219,
                                  2.84378292127912, 2.98993133756729, 3.16272844902958 };
    // The histogram the chart draws is the MACD line itself.
    compareNear(lines[Line::Macd].values, macd, "MACD at bar");
    compareNear(lines[Line::Signal].values, signal, "signal at bar");
    // The averages around their seeds: the fast one folds from bar 12, the
    // slow one from bar 26.
    const QVector<int> bars{ 11, 12, 25, 26, 28 };
    const QVector<double> fast{ 107.8125, 108.764423076923, 115.575646247663, 116.256316055715, 117.227894927464 };
    const QVector<double> slow{ 107.8125, 108.288461538462, 111.740384615385, 112.352207977208, 113.373978032586 };
    for (int i = 0; i < bars.size(); ++i) {
        COMPARE_NEAR(lines[Line::FastEma].values.at(bars.at(i)), fast.at(i));
        COMPARE_NEAR(lines[Line::SlowEma].values.at(bars.at(i)), slow.at(i));
    }
}

void tst_Indicators::valuesOfAMovingSeriesAsWorkedOutByHand_data()
{
    // Worked out as the MACD above, by the same script from the written
    // definitions, on 60 bars of the moving series with the periods the
    // chart passes and a volume of 100 + (37 x bar mod 1000). The bars are
    // the first each line fills, the ones around its window's or seed's
    // start and its last.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QVector<double>>("bars");
    QTest::addColumn<QVector<double>>("values");
    QTest::newRow("moving average, clipped at bar 0") << QStringLiteral("movingAverage")
        << QVector<double>{ 0, 5, 9, 10, 58 }
        << QVector<double>{ 100, 106.458333333333, 107.825, 108.775, 132.125 };
    QTest::newRow("CCI, clipped at bar 0") << QStringLiteral("cci")
        << QVector<double>{ 3, 13, 14, 58 }
        << QVector<double>{ 397.333333333333, 65.1455675498855, 183.265856950068, 191.616548204848 };
    QTest::newRow("momentum") << QStringLiteral("momentum")
        << QVector<double>{ 14, 15, 58 }
        << QVector<double>{ 117, 105.568445475638, 113.821138211382 };
    QTest::newRow("envelopes, upper") << QStringLiteral("envelopes.upper")
        << QVector<double>{ 13, 14, 59 }
        << QVector<double>{ 108.50125, 109.71675, 132.16775 };
    QTest::newRow("envelopes, lower") << QStringLiteral("envelopes.lower")
        << QVector<double>{ 13, 14, 59 }
        << QVector<double>{ 108.284464285714, 109.497535714286, 131.903678571429 };
    QTest::newRow("alligator, jaws") << QStringLiteral("alligator.jaws")
        << QVector<double>{ 19, 20, 21, 59 }
        << QVector<double>{ 0, 108.288461538462, 108.400887573964, 125.357160454182 };
    QTest::newRow("alligator, teeth") << QStringLiteral("alligator.teeth")
        << QVector<double>{ 11, 12, 13, 59 }
        << QVector<double>{ 0, 107.4375, 107.1640625, 129.130478496665 };
    QTest::newRow("alligator, lips") << QStringLiteral("alligator.lips")
        << QVector<double>{ 6, 7, 8, 59 }
        << QVector<double>{ 0, 106.65, 106.42, 131.057015379765 };
    QTest::newRow("RSI") << QStringLiteral("rsi")
        << QVector<double>{ 14, 15, 59 }
        << QVector<double>{ 61.6438356164384, 54.3795620437956, 54.1958041958042 };
    QTest::newRow("standard deviation") << QStringLiteral("standardDeviation")
        << QVector<double>{ 14, 15, 59 }
        << QVector<double>{ 3.69864097405318, 3.81275332431668, 4.03334317196754 };
    QTest::newRow("force index") << QStringLiteral("forceIndex")
        << QVector<double>{ 14, 15, 59 }
        << QVector<double>{ 4480.5, -2128.75, -1132 };
    QTest::newRow("Williams' %R") << QStringLiteral("williamsR")
        << QVector<double>{ 14, 15, 59 }
        << QVector<double>{ -9.75609756097561, -33.8709677419355, -35.2941176470588 };
    QTest::newRow("average true range") << QStringLiteral("atr")
        << QVector<double>{ 14, 15, 59 }
        << QVector<double>{ 8, 7.64285714285714, 7.89285714285714 };
    QTest::newRow("Bulls Power") << QStringLiteral("bullsPower")
        << QVector<double>{ 12, 13, 14, 59 }
        << QVector<double>{ 0, 7.9154390435251, 9.12030785301762, 10.3213316379056 };
    QTest::newRow("Bears Power") << QStringLiteral("bearsPower")
        << QVector<double>{ 12, 13, 14, 59 }
        << QVector<double>{ 0, 0.665439043525097, -1.12969214698238, 2.82133163790556 };
    QTest::newRow("RVI, first line") << QStringLiteral("rvi.rvi1")
        << QVector<double>{ 8, 9, 10, 59 }
        << QVector<double>{ 0, 0.184931506849315, 0.12258064516129, 0.11875 };
    QTest::newRow("RVI, weighted line") << QStringLiteral("rvi.rvi2")
        << QVector<double>{ 8, 9, 10, 59 }
        << QVector<double>{ 0, 0.203342618384401, 0.0276243093922652, 0.027027027027027 };
}

void tst_Indicators::valuesOfAMovingSeriesAsWorkedOutByHand()
{
    QFETCH(QString, line);
    QFETCH(QVector<double>, bars);
    QFETCH(QVector<double>, values);
    const TestBars b = movingBars(60);
    Results results;
    update(results, b.bars(), all(), fixedVolume);
    const Series series = flatten(results).value(line);
    for (int i = 0; i < bars.size(); ++i) {
        const int at = series.keys.indexOf(bars.at(i));
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("no point at bar %1").arg(bars.at(i))));
        COMPARE_NEAR(series.values.at(at), values.at(i));
    }
}

void tst_Indicators::envelopesAndAlligatorFillEveryBarFromTheirFirstWindow()
{
    const TestBars b = fromCloses(constant(52, 1.0));
    Lines envelopes;
    calculateEnvelopes(b.key, b.close, envelopes, 14, 0.1);
    QCOMPARE(envelopes[Line::Upper].keys, b.key);
    compareNear(envelopes[Line::Upper].values.mid(0, 13), constant(13, 0));
    compareNear(envelopes[Line::Upper].values.mid(13), constant(39, 1.001));
    compareNear(envelopes[Line::Lower].values.mid(13), constant(39, 0.999));

    Lines alligator;
    const TestBars short51 = fromCloses(constant(51, 1.0));
    calculateAlligator(short51.key, short51.close, alligator);
    QVERIFY(alligator.isEmpty() || alligator.value(Line::Jaws).isEmpty());

    calculateAlligator(b.key, b.close, alligator);
    // The smoothed averages start at bars 12, 7 and 4 and are shifted by 8, 5, 3.
    QCOMPARE(alligator[Line::Jaws].keys, b.key);
    QCOMPARE(alligator[Line::Jaws].values.indexOf(1.0), 20);
    QCOMPARE(alligator[Line::Teeth].values.indexOf(1.0), 12);
    QCOMPARE(alligator[Line::Lips].values.indexOf(1.0), 7);
    compareNear(alligator[Line::Jaws].values.mid(20), constant(32, 1.0));
    compareNear(alligator[Line::Jaws].values.mid(0, 20), constant(20, 0));
}

void tst_Indicators::bullsAndBearsPowerMeasureFromTheAverage()
{
    const TestBars b = fromCloses(constant(20, 3.0), 1.0);
    Series bulls, bears;
    calculatePower(b.key, b.high, b.close, bulls, 14);
    calculatePower(b.key, b.low, b.close, bears, 14);
    QCOMPARE(bulls.keys, b.key);
    compareNear(bulls.values, constant(13, 0) + constant(7, 1.0));
    compareNear(bears.values, constant(13, 0) + constant(7, -1.0));

    // The window average weighs the newest bar least of all but the oldest:
    // closes 0 ... 0, 1 at the oldest bar of the window.
    QVector<double> x = constant(14, 0);
    x[0] = 1;
    const double k = 2.0 / 15;
    COMPARE_NEAR(windowEma(x, 14, 13), k);
    x = constant(14, 0);
    x[13] = 1;
    COMPARE_NEAR(windowEma(x, 14, 13), std::pow(1 - k, 13));
}

void tst_Indicators::standardDeviationAndMomentumOfARamp()
{
    const TestBars b = fromCloses(range(1, 16));
    Series deviation;
    calculateStandardDeviation(deviation, b.key, b.close, 14);
    // Sample deviation of 14 consecutive integers: sqrt(14 * 15 / 12).
    QCOMPARE(deviation.keys, (QVector<double>{ 14, 15 }));
    compareNear(deviation.values, constant(2, std::sqrt(17.5)));

    Series momentum;
    calculateMomentum(momentum, b.key, b.open, b.high, b.low, b.close, 14, 0);
    // Bar 14 (close 15) against bar 0 (close 1); never the newest bar.
    QCOMPARE(momentum.keys, QVector<double>{ 14 });
    compareNear(momentum.values, { 1500 });
}

void tst_Indicators::runningSumsOfAccumulationAndBalanceVolume()
{
    TestBars b;
    b.add(1, 2, 0, 1);
    b.add(1, 2, 0, 2);   // close at the high: +1 x key 1
    b.add(1, 1, 1, 1);   // no range: unchanged
    b.add(1, 4, 0, 0);   // close at the low: -1 x key 3
    b.add(1, 4, 0, 3);   // three quarters up: +0.5 x key 4
    Series ad;
    calculateAccumulationDistribution(ad, b.key, b.high, b.low, b.close);
    QCOMPARE(ad.keys, (QVector<double>{ 1, 2, 3, 4 }));
    compareNear(ad.values, { 1, 1, -2, 0 });

    Series obv;
    calculateOBV(obv, b.key, b.close, b.high);
    // up by the high 2, down by 1, down by 4, up by 4
    compareNear(obv.values, { 2, 1, -3, 1 });
}

void tst_Indicators::parabolicSarStartsAtZeroAndTracksTheTrend()
{
    TestBars b;
    b.add(10, 11, 9, 10);
    b.add(11, 12, 10, 11);
    b.add(12, 13, 11, 12);
    b.add(8, 9, 7, 8); // breaks below: the SAR turns to the extreme high
    Series sar;
    calculateParabolicSAR(b.key, b.high, b.low, sar, 0.2, 0.2);
    QCOMPARE(sar.keys, b.key);
    // 9 + 0.2 (11 - 9) = 9.4; the factor stays 0.2: 9.4 + 0.2 (12 - 9.4) = 9.92;
    // then 10.536, and the low of 7 below it turns the SAR to the extreme high.
    compareNear(sar.values, { 0, 9.4, 9.92, 13 });
}

void tst_Indicators::eachCalculatorStartsWhereItsWindowIsFull_data()
{
    QTest::addColumn<int>("bars");
    QTest::addColumn<int>("indicator");
    QTest::addColumn<QVector<double>>("keys");
    const QVector<double> none;
    QTest::newRow("RSI, 14 bars") << 14 << int(Rsi) << none;
    QTest::newRow("RSI, 15 bars") << 15 << int(Rsi) << QVector<double>{ 14 };
    QTest::newRow("standard deviation, 14 bars") << 14 << int(StandardDeviation) << none;
    QTest::newRow("standard deviation, 15 bars") << 15 << int(StandardDeviation) << QVector<double>{ 14 };
    QTest::newRow("force index, 14 bars") << 14 << int(ForceIndex) << none;
    QTest::newRow("force index, 15 bars") << 15 << int(ForceIndex) << QVector<double>{ 14 };
    QTest::newRow("Williams %R, 15 bars") << 15 << int(WilliamsR) << QVector<double>{ 14 };
    QTest::newRow("ATR, 14 bars") << 14 << int(AverageTrueRange) << none;
    QTest::newRow("ATR, 15 bars") << 15 << int(AverageTrueRange) << QVector<double>{ 14 };
    QTest::newRow("DeMarker, 15 bars") << 15 << int(DeMarker) << QVector<double>{ 14 };
    QTest::newRow("MFI, 14 bars") << 14 << int(MoneyFlowIndex) << none;
    QTest::newRow("momentum, 15 bars") << 15 << int(Momentum) << none;
    QTest::newRow("momentum, 16 bars") << 16 << int(Momentum) << QVector<double>{ 14 };
    QTest::newRow("CCI, 3 bars") << 3 << int(CommodityChannelIndex) << QVector<double>{ 0, 1 };
    QTest::newRow("A/D, 1 bar") << 1 << int(AccumulationDistribution) << none;
    QTest::newRow("A/D, 3 bars") << 3 << int(AccumulationDistribution) << QVector<double>{ 1, 2 };
    QTest::newRow("Bulls Power, 13 bars") << 13 << int(BullsPower) << none;
    QTest::newRow("envelopes, 13 bars") << 13 << int(Envelopes) << none;
}

void tst_Indicators::eachCalculatorStartsWhereItsWindowIsFull()
{
    QFETCH(int, bars);
    QFETCH(int, indicator);
    QFETCH(QVector<double>, keys);
    const TestBars b = randomBars(bars, 7);
    Results results;
    IndicatorSet on;
    on.set(indicator);
    update(results, b.bars(), on, fixedVolume);
    QMap<QString, Series> lines = flatten(results);
    QVector<double> found;
    for (const Series &s : lines) {
        if (!s.isEmpty())
            found = s.keys;
    }
    QCOMPARE(found, keys);
}

void tst_Indicators::aSecondRunOnTheSameBarsAddsNoPoints()
{
    const TestBars b = randomBars(120, 3);
    Results results;
    update(results, b.bars(), all(), fixedVolume);
    const QMap<QString, Series> first = flatten(results);
    update(results, b.bars(), all(), fixedVolume);
    const QMap<QString, Series> second = flatten(results);
    for (const QString &name : first.keys()) {
        QVERIFY2(!first[name].isEmpty(), qPrintable(name));
        QCOMPARE(second[name].keys, first[name].keys);
        QCOMPARE(second[name].values, first[name].values);
    }
}

void tst_Indicators::computingBarByBarEqualsOnePass_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("bars");
    QTest::newRow("300 bars") << 1u << 300;
    QTest::newRow("60 bars, past the Alligator's 52") << 2u << 60;
    QTest::newRow("another 300") << 3u << 300;
}

void tst_Indicators::computingBarByBarEqualsOnePass()
{
    QFETCH(unsigned, seed);
    QFETCH(int, bars);
    const TestBars final = randomBars(bars, seed);

    // As a live chart: each new bar opens at one price, and the bar before it
    // has its final prices by then.
    Results live;
    for (int n = 1; n <= bars; ++n)
        update(live, final.forming(n).bars(), all(), fixedVolume);

    Results onePass;
    update(onePass, final.forming(bars).bars(), all(), fixedVolume);

    const QMap<QString, Series> expected = flatten(onePass);
    const QMap<QString, Series> actual = flatten(live);
    QCOMPARE(actual.keys(), expected.keys());
    for (const QString &name : expected.keys()) {
        QVERIFY2(!expected[name].isEmpty(), qPrintable(name));
        QCOMPARE(actual[name].keys, expected[name].keys);
        if (actual[name].values != expected[name].values)
            QFAIL(qPrintable(name + QStringLiteral(": bar by bar differs from one pass")));
        for (double v : actual[name].values)
            QVERIFY2(std::isfinite(v), qPrintable(name));
    }
}

void tst_Indicators::aPointOfTheFormingBarIsComputedAgainWhenItCloses()
{
    // Fifteen bars of which the newest has only opened, at 20: RSI 100.
    TestBars b = fromCloses(ramp(15, 1, 1));
    b.open[14] = b.high[14] = b.low[14] = b.close[14] = 20;
    Series rsi;
    calculateRSI(rsi, b.key, b.close, 14);
    QCOMPARE(rsi.values, QVector<double>{ 100 });
    // It closes at 1, and the next bar opens.
    b.close[14] = b.low[14] = 1;
    b.add(1, 1, 1, 1);
    calculateRSI(rsi, b.key, b.close, 14);
    QCOMPARE(rsi.keys, (QVector<double>{ 14, 15 }));
    // 13 rises of 1 against one fall of 13.
    COMPARE_NEAR(rsi.values.at(0), 50.0);
}

void tst_Indicators::syntheticVolumeComesFromTheRandomSource()
{
    int draws = 0;
    const QVector<int> numbers{ 0, 999, 1000, 12345 };
    const auto random = [&] { return numbers.at(draws++); };
    QCOMPARE(syntheticVolume(QVector<double>{ 0, 1, 2, 3 }, 0, random), (QVector<double>{ 100, 1099, 100, 445 }));
    QCOMPARE(draws, 4);
    // Bars that need no volume draw none.
    draws = 0;
    QCOMPARE(syntheticVolume(QVector<double>{ 0, 1, 2, 3 }, 2, random), (QVector<double>{ 0, 0, 100, 1099 }));
    QCOMPARE(draws, 2);

    // The chart's Force Index multiplies by whatever the source gives.
    const TestBars b = fromCloses(ramp(16, 1, 0.5));
    Results results;
    IndicatorSet on;
    on.set(ForceIndex);
    update(results, b.bars(), on, [](const QVector<double> &key) { return QVector<double>(key.size(), 10.0); });
    QCOMPARE(results.forceIndex.values, (QVector<double>{ 5, 5 }));
}

void tst_Indicators::hostileNumbersAndMismatchedVectorsNeverCrash()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TestBars b = randomBars(80, 5);
    for (int i : { 3, 20, 41, 60 }) {
        b.high[i] = 1e308;
        b.low[i] = -1e308;
    }
    b.close[30] = nan;
    b.open[31] = inf;
    b.high[50] = -inf;
    Results results;
    update(results, b.bars(), all(), fixedVolume);
    // ADX cuts its values through an int: huge ones are held at its limits.
    for (double v : results.adx.value(Line::PlusDi).values)
        QVERIFY(std::isfinite(v));

    // Vectors of different lengths: only the bars all of them hold count.
    TestBars shortClose = randomBars(40, 6);
    shortClose.close.resize(20);
    Results partial;
    update(partial, shortClose.bars(), all(), fixedVolume);
    QCOMPARE(partial.rsi.keys.constLast(), 19.0);
    QCOMPARE(partial.atr.keys.constLast(), 19.0);

    // Periods below 1 give nothing, periods beyond the bars nothing or the
    // windows there are, without an overflow.
    Series none;
    calculateRSI(none, b.key, b.close, 0);
    calculateATR(none, b.key, b.high, b.low, b.close, -3);
    calculatePower(b.key, b.high, b.close, none, 0);
    calculateRSI(none, b.key, b.close, INT_MAX);
    calculateMomentum(none, b.key, b.open, b.high, b.low, b.close, INT_MAX, 0);
    QVERIFY(none.isEmpty());
    const TestBars rising = fromCloses(ramp(30, 1, 1));
    Lines huge;
    calculateMACD(huge, rising.key, rising.open, rising.high, rising.low, rising.close, INT_MAX, INT_MAX, INT_MAX, 0);
    calculateBollingerBands(huge, rising.key, rising.close, INT_MAX, 2);
    calculateADX(huge, rising.key, rising.high, rising.low, rising.close, INT_MAX);
    QCOMPARE(huge[Line::Middle].values.constLast(), 15.5); // the mean of all 30
    QCOMPARE(huge[Line::FastEma].values.constLast(), 15.0); // of the 29 it computes
    QCOMPARE(huge[Line::Adx].size(), 1);
}

QTEST_APPLESS_MAIN(tst_Indicators)
#include "tst_indicators.moc"
