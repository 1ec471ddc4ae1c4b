// The chart's time axis: ticks in bars, labels with the bar's local time.

#include "mydatetimeticker.h"

#include <QApplication>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// 2024-03-04 00:00:00 UTC, then one hour per bar.
constexpr qint64 kFirstBar = 1709510400;

// Builds a ticker holding `bars` timestamps one hour apart, starting at kFirstBar, so key i stands
// for bar i; with 0 bars the ticker holds none.
std::unique_ptr<MyDateTimeTicker> tickerWithBars(int bars)
{
    auto ticker = std::make_unique<MyDateTimeTicker>();
    for (int i = 0; i < bars; ++i)
        ticker->appendTimestamp(double(kFirstBar + qint64(i) * 3600));
    return ticker;
}

// Runs the whole generate pass with the C locale and null sub-tick and label outputs, and returns
// only the tick keys the ticker chose.
QVector<double> ticksOf(MyDateTimeTicker &ticker, const QCPRange &range)
{
    QVector<double> ticks;
    ticker.generate(range, QLocale::c(), QLatin1Char('g'), 6, ticks, nullptr, nullptr);
    return ticks;
}

} // namespace

class tst_MyDateTimeTicker : public QObject
{
    Q_OBJECT

private slots:
    void theStepFollowsTheBarsInView_data();
    void theStepFollowsTheBarsInView();
    void ticksRunFromTheFirstBarInViewAndEndAtTheLast_data();
    void ticksRunFromTheFirstBarInViewAndEndAtTheLast();
    void noRangeProducesAFloodOfTicks_data();
    void noRangeProducesAFloodOfTicks();
    void theNewestBarsLabelIsNeverWrittenOver();
    void labelsShowTheBarsLocalTime_data();
    void labelsShowTheBarsLocalTime();
    void labelsNeverOverlapAtAnyWidth_data();
    void labelsNeverOverlapAtAnyWidth();
};

// Each row gives a view width in bars, as a range starting at 0, and the step the ticker must
// pick. For example, 124.5 bars expects 30 and 2 bars expects a fractional 0.5. The two widest
// rows expect 43830 and 20 * 525960.
void tst_MyDateTimeTicker::theStepFollowsTheBarsInView_data()
{
    QTest::addColumn<double>("bars");
    QTest::addColumn<double>("step");
    QTest::newRow("20 bars") << 20.0 << 5.0;
    QTest::newRow("60 bars") << 60.0 << 10.0;
    QTest::newRow("the usual 125 bars") << 124.5 << 30.0;
    QTest::newRow("300 bars") << 300.0 << 60.0;
    QTest::newRow("1000 bars") << 1000.0 << 180.0;
    QTest::newRow("2 bars") << 2.0 << 0.5;
    QTest::newRow("a month of minutes") << 5e5 << 43830.0;
    QTest::newRow("decades of minutes") << 5e7 << 20 * 525960.0;
}

// The step depends only on the range, so a ticker without timestamps is enough here. QCOMPARE on
// doubles demands the exact value.
void tst_MyDateTimeTicker::theStepFollowsTheBarsInView()
{
    QFETCH(double, bars);
    QFETCH(double, step);
    MyDateTimeTicker ticker;
    QCOMPARE(ticker.getTickStep(QCPRange(0, bars)), step);
}

// Ticks start at the first bar in view and end with a tick on the newest bar in view. With 200
// bars and a 0..124.5 view, the step is 30, giving 0, 30, 60, 90 and 120, plus 124, the last whole
// bar inside 124.5. In 190..260 the view ends at bar 199, the newest bar. In -115..10 over 10
// bars, ticks start at bar 0 and end at bar 9. With no bars there are no ticks.
void tst_MyDateTimeTicker::ticksRunFromTheFirstBarInViewAndEndAtTheLast_data()
{
    QTest::addColumn<int>("bars");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<QVector<double>>("ticks");
    QTest::newRow("newest bar in view gets a tick")
        << 200 << 0.0 << 124.5 << QVector<double>({ 0, 30, 60, 90, 120, 124 });
    QTest::newRow("view past the newest bar ends at it")
        << 200 << 190.0 << 260.0 << QVector<double>({ 190, 199 });
    QTest::newRow("no bars, no ticks") << 0 << 0.0 << 125.0 << QVector<double>();
    QTest::newRow("view left of the first bar") << 10 << -115.0 << 10.0 << QVector<double>({ 0, 9 });
}

void tst_MyDateTimeTicker::ticksRunFromTheFirstBarInViewAndEndAtTheLast()
{
    QFETCH(int, bars);
    QFETCH(double, lower);
    QFETCH(double, upper);
    const QCPRange range(lower, upper);
    QFETCH(QVector<double>, ticks);
    auto ticker = tickerWithBars(bars);
    // The whole vector is compared, so an extra tick fails the row as surely as a missing one.
    QCOMPARE(ticksOf(*ticker, range), ticks);
}

// The rows cover degenerate and extreme views: zero and near-zero width, the full span of double,
// keys far beyond every bar, and NaN bounds.
void tst_MyDateTimeTicker::noRangeProducesAFloodOfTicks_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    const double huge = std::numeric_limits<double>::max();
    QTest::newRow("zero width") << 50.0 << 50.0;
    QTest::newRow("tiny width") << 50.0 << 50.0 + 1e-12;
    QTest::newRow("the whole double range") << -huge << huge;
    QTest::newRow("far beyond the bars") << 1e300 << 2e300;
    QTest::newRow("not a number") << std::nan("") << std::nan("");
}

void tst_MyDateTimeTicker::noRangeProducesAFloodOfTicks()
{
    QFETCH(double, lower);
    QFETCH(double, upper);
    const QCPRange range(lower, upper);
    // 100000 bars give a wide key span, so that a small step over it could yield a huge tick
    // count.
    auto ticker = tickerWithBars(100000);
    const double step = ticker->getTickStep(range);
    // Even for zero width or NaN bounds, the step must come out positive.
    QVERIFY(step > 0);
    // kMaxTicks is the ticker's own cap, and the test allows one tick over it.
    QVERIFY(ticker->createTickVector(step, range).size() <= MyDateTimeTicker::kMaxTicks + 1);
    // A step far too small for the bars in view is widened, not looped over.
    QVERIFY(ticker->createTickVector(1e-9, QCPRange(0, 99999)).size() <= MyDateTimeTicker::kMaxTicks + 1);
}

// With 200 bars in a 0..124.5 view, the extra tick at 124 lies 4 bars after the regular tick at
// 120. That is under half the 30 step, so label 4 must be blank while the newest bar keeps its
// label.
void tst_MyDateTimeTicker::theNewestBarsLabelIsNeverWrittenOver()
{
    auto ticker = tickerWithBars(200);
    ticker->setDateTimeFormat(QStringLiteral("dd MMM HH:mm"));
    QVector<double> ticks;
    QVector<QString> labels;
    // Passing a labels vector makes generate fill one label per tick, at matching indexes.
    ticker->generate(QCPRange(0, 124.5), QLocale::c(), QLatin1Char('g'), 6, ticks, nullptr, &labels);
    QCOMPARE(ticks, QVector<double>({ 0, 30, 60, 90, 120, 124 }));
    // 120 is four bars before the newest one in view: its label gives way.
    QVERIFY(labels.at(4).isEmpty());
    for (int i : { 0, 1, 2, 3, 5 })
        QVERIFY(!labels.at(i).isEmpty());

    // A last regular tick more than half a step away keeps its label.
    ticker->generate(QCPRange(0, 150.5), QLocale::c(), QLatin1Char('g'), 6, ticks, nullptr, &labels);
    // With the view ending at 150.5, the newest bar in view is 150, which is already a regular
    // tick. Tick 120 is then 30 away, more than the 15 of half a step.
    QCOMPARE(ticks, QVector<double>({ 0, 30, 60, 90, 120, 150 }));
    QVERIFY(!labels.at(4).isEmpty());
}

void tst_MyDateTimeTicker::labelsShowTheBarsLocalTime_data()
{
    QTest::addColumn<double>("tick");
    QTest::addColumn<int>("bar");
    QTest::newRow("a whole key") << 2.0 << 2;
    QTest::newRow("a fractional key is its bar") << 3.7 << 3;
    QTest::newRow("just left of the first bar is bar 0") << -0.5 << 0;
    QTest::newRow("before the bars") << -1.0 << -1;
    QTest::newRow("past the newest bar") << 10.0 << -1;
    QTest::newRow("not a number") << std::nan("") << -1;
}

void tst_MyDateTimeTicker::labelsShowTheBarsLocalTime()
{
    QFETCH(double, tick);
    QFETCH(int, bar);
    auto ticker = tickerWithBars(10);
    const QString label = ticker->getTickLabel(tick, QLocale::c(), QLatin1Char('g'), 6);
    if (bar < 0) {
        QVERIFY(label.isEmpty());
        return;
    }
    // The expected text is built from the bar's own timestamp in the process's local zone. The
    // first comparison pins the default format; setDateTimeFormat then replaces it.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(kFirstBar + bar * 3600, Qt::LocalTime);
    QCOMPARE(label, local.toString(QStringLiteral("hh:mm:ss\ndd.MM.yy")));
    ticker->setDateTimeFormat(QStringLiteral("dd MMM HH:mm"));
    QCOMPARE(ticker->getTickLabel(tick, QLocale::c(), QLatin1Char('g'), 6),
             local.toString(QStringLiteral("dd MMM HH:mm")));
}

// Widths in pixels run from a full screen down to 60, all with 125 bars in view. Two extra rows
// zoom a 300-pixel chart out to 1000 bars and in to 10.
void tst_MyDateTimeTicker::labelsNeverOverlapAtAnyWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("bars");
    QTest::newRow("a whole screen") << 1600 << 125.0;
    QTest::newRow("half a laptop screen") << 683 << 125.0;
    QTest::newRow("one of four tiled charts") << 420 << 125.0;
    QTest::newRow("squeezed beside a wide market watch") << 260 << 125.0;
    QTest::newRow("narrower than two labels") << 150 << 125.0;
    QTest::newRow("narrower than one label") << 60 << 125.0;
    QTest::newRow("zoomed out on a narrow chart") << 300 << 1000.0;
    QTest::newRow("zoomed in on a narrow chart") << 300 << 10.0;
}

void tst_MyDateTimeTicker::labelsNeverOverlapAtAnyWidth()
{
    QFETCH(int, width);
    QFETCH(double, bars);
    QCustomPlot plot;
    // setTicker takes a QSharedPointer, so ownership passes from the unique_ptr to it.
    QSharedPointer<MyDateTimeTicker> ticker(tickerWithBars(2000).release());
    ticker->setDateTimeFormat(QStringLiteral("dd MMM HH:mm"));
    ticker->setAxis(plot.xAxis);
    plot.xAxis->setTicker(ticker);
    QFont font = plot.xAxis->tickLabelFont();
    font.setPointSize(8);
    plot.xAxis->setTickLabelFont(font);
    // The view ends at key 2000, just past the newest of the 2000 bars, whose key is 1999.
    plot.xAxis->setRange(2000 - bars, 2000);
    // Laid out wide first, then narrowed as a trader narrows the chart: the
    // plot lays itself out once as it is resized, and shows those labels.
    plot.resize(1920, 200);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    // An immediate replot at 1920 pixels lays the labels out wide first. The spy is created only
    // afterwards, so it records just the replot that the narrowing resize causes.
    plot.replot(QCustomPlot::rpImmediateRefresh);
    QSignalSpy laidOut(&plot, &QCustomPlot::afterReplot);
    plot.resize(width, 200);
    // Resizing replots asynchronously, so the test waits until afterReplot has fired before it
    // reads the ticks.
    QTRY_VERIFY(!laidOut.isEmpty());

    const QVector<double> ticks = plot.xAxis->tickVector();
    const QVector<QString> labels = plot.xAxis->tickVectorLabels();
    const QFontMetrics metrics(plot.xAxis->tickLabelFont());
    QStringList shown;
    double previousRight = -std::numeric_limits<double>::infinity();
    // The loop walks the ticks left to right and skips blank labels. Each shown label's box,
    // centred on its tick's pixel, must start strictly right of the previous shown box's right
    // edge, so touching boxes also fail. `shown` collects every label and position checked so far
    // for the failure message.
    for (int i = 0; i < ticks.size(); ++i) {
        if (labels.at(i).isEmpty())
            continue;
        // Measuring against an empty rect with TextDontClip gives the label's full unclipped
        // width.
        const QRectF rect = metrics.boundingRect(QRect(), Qt::TextDontClip | Qt::AlignHCenter, labels.at(i));
        const double centre = plot.xAxis->coordToPixel(ticks.at(i));
        shown.append(QStringLiteral("%1 at %2").arg(labels.at(i)).arg(centre));
        QVERIFY2(centre - rect.width() / 2 > previousRight, qPrintable(shown.join(QStringLiteral(", "))));
        previousRight = centre + rect.width() / 2;
    }
    // The newest bar always keeps its label.
    QVERIFY(!labels.isEmpty() && !labels.constLast().isEmpty());
}

int main(int argc, char **argv)
{
    // Labels are in the computer's zone, never the server's: run in one that
    // is neither UTC nor the server's +02:00.
    qputenv("TZ", "America/New_York");
    QApplication app(argc, argv);
    tst_MyDateTimeTicker test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mydatetimeticker.moc"
