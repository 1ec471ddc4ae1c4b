// The drawing tools as the mouse reaches them: what each tool draws where,
// how drawings come back from the settings file, how objects are numbered,
// Fibonacci retracements, the crosshair and the stretch of the price axis.

#include "symbolchartwidget.h"

#include "axistag.h"
#include "chartfixture.h"
#include "chartmanager.h"
#include "chartsettingsfile.h"
#include "modalboxcloser.h"
#include "numberformat.h"
#include "testsupport.h"
#include "workspacefiles.h"

#include <QAction>
#include <QSettings>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace TestSupport;

namespace {

// The account and symbol of DrawingChart.
const QString kServer = QStringLiteral("Main");
// Taken from the fixture so these paths point into the same account folder that DrawingChart uses.
constexpr qint64 kLogin = DrawingChart::kLogin;
const QString kSymbol = QStringLiteral("EURUSD");
// The retracement levels in percent, in the order their items are created and numbered.
const QVector<double> kLevels = { 0, 23.6, 38.2, 50, 61.8, 100 };

// These are the values of drawState. After a tool finishes, drawState goes back to 0, and a right
// press sets Stretching by itself.
enum Tool { HorizontalLine = 1, VerticalLine = 2, Crosshair = 3, TrendLine = 4, Fibonacci = 5, Stretching = 6 };

QString settingsPath(int period)
{
    return accountFolderPath(kServer, kLogin) + QStringLiteral("/ChartSettings/")
        + ChartSettingsFile::fileName(kSymbol, period);
}

// Writes a file with default colours, the given objects and no tags. It must be written before a
// DrawingChart opens, so that the chart loads it.
void writeObjects(int period, const QList<ChartObject> &objects)
{
    ChartSettings settings;
    settings.colors = defaultChartColors();
    settings.objects = objects;
    QVERIFY(QDir().mkpath(QFileInfo(settingsPath(period)).path()));
    QFile file(settingsPath(period));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ChartSettingsFile::encode(settings));
}

// A missing file, or one that fails to decode, gives default settings with no objects or tags
// instead of failing the test.
ChartSettings readSettings(int period)
{
    ChartSettings settings;
    QFile file(settingsPath(period));
    if (file.open(QIODevice::ReadOnly))
        ChartSettingsFile::decode(file.readAll(), &settings);
    return settings;
}

// The per-symbol counter that object names are numbered from; it reads 0 when no value is stored.
int storedObjectCounter()
{
    return QSettings(QStringLiteral("Brovane"), QStringLiteral("Client")).value(kSymbol + "_objects").toInt();
}

// Rounds half up with floor: 41.6 gives 42, -0.3 gives 0, and -2.7 gives floor(-2.2) = -3.
int nearestBar(double key)
{
    return int(std::floor(key + 0.5));
}

// Whether a line brighter than the grid passes within one pixel of `pos` on
// the black plot.
bool brightNear(const QImage &image, QPoint pos, bool alongX)
{
    // Tests three pixels across the line, one on each side of pos. alongX means the line runs
    // along the x axis, so the offsets are vertical. The threshold of 300 on the summed channels
    // accepts only pixels brighter than the grid.
    for (int d = -1; d <= 1; ++d) {
        const QColor c = image.pixelColor(alongX ? pos + QPoint(0, d) : pos + QPoint(d, 0));
        if (c.red() + c.green() + c.blue() > 300)
            return true;
    }
    return false;
}

QPointF anchor(const QCPItemPosition *position)
{
    return QPointF(position->key(), position->value());
}

} // namespace

class tst_Drawing : public QObject
{
    Q_OBJECT

private slots:
    // The object counters in QSettings are cleared, and any pending first Fibonacci click is
    // dropped. That click is static state shared by all charts, so it would otherwise leak from
    // one test into the next.
    void init()
    {
        resetConfigRoot();
        QSettings(QStringLiteral("Brovane"), QStringLiteral("Client")).clear();
        SymbolChartWidget::resetFibonacciClicks();
    }

    void eachToolDrawsWhereTheMouseIs_data();
    void eachToolDrawsWhereTheMouseIs();
    void drawingsComeBackAtTheirBarsAfterEveryReopening();
    void objectNumbersNeverCollide();
    void twoChartsOfASymbolNeverLowerItsCounter();
    void tagsBelongToTheirPeriod();
    void aRetracementDrawsSixLevelsBetweenItsTwoClicks_data();
    void aRetracementDrawsSixLevelsBetweenItsTwoClicks();
    void aFirstFibonacciClickBelongsToItsChart();
    void theCrosshairFollowsThePointerAndLeavesAtTheRelease();
    void aRightDragStretchesThePriceAxis_data();
    void aRightDragStretchesThePriceAxis();
    void aPressWhileDrawingIsIgnoredAndLiveTicksWaitForTheRelease();
    void onlyObjectsOfTheCurrentPeriodAreListedAndRemoved();
};

void tst_Drawing::eachToolDrawsWhereTheMouseIs_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<double>("fromKey");
    QTest::addColumn<double>("toKey");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<QString>("name");
    // The rows cover a release near bar 0, keys left of bar 0 (negative bars), and a trend line
    // clicked without a move.
    QTest::newRow("horizontal line") << int(HorizontalLine) << 41.6 << 60.2 << true << "Horizontal Line 1";
    QTest::newRow("horizontal line at bar 0") << int(HorizontalLine) << 10.0 << -0.3 << true << "Horizontal Line 1";
    QTest::newRow("vertical line") << int(VerticalLine) << 41.6 << 60.2 << true << "Vertical Line 1";
    QTest::newRow("vertical line left of bar 0") << int(VerticalLine) << 41.6 << -2.7 << true << "Vertical Line 1";
    QTest::newRow("trend line") << int(TrendLine) << 41.6 << 60.2 << true << "Trend Line 1";
    QTest::newRow("trend line left of bar 0") << int(TrendLine) << -6.8 << -2.7 << true << "Trend Line 1";
    QTest::newRow("trend line clicked without a move") << int(TrendLine) << 41.6 << 41.6 << false << "Trend Line 1";
}

void tst_Drawing::eachToolDrawsWhereTheMouseIs()
{
    QFETCH(int, tool);
    QFETCH(double, fromKey);
    QFETCH(double, toKey);
    QFETCH(bool, moves);
    QFETCH(QString, name);
    DrawingChart t;
    QSignalSpy finished(t.chart.get(), &SymbolChartWidget::drawStateFinished);
    const QPoint from = t.at(fromKey, 1.16);
    const QPoint to = t.at(toKey, 1.13);
    // The expected anchors are computed from the pixels the mouse actually hits. These checks make
    // sure those pixels still round to the intended bars.
    const int fromBar = nearestBar(t.keyAt(from));
    const int toBar = nearestBar(t.keyAt(to));
    const double fromPrice = t.priceAt(from);
    const double toPrice = t.priceAt(to);
    QCOMPARE(fromBar, nearestBar(fromKey));
    QCOMPARE(toBar, nearestBar(toKey));

    t.chart->drawState = tool;
    chartMouse(t.chart.get(), QEvent::MouseButtonPress, from);
    if (moves)
        chartMouse(t.chart.get(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    chartMouse(t.chart.get(), QEvent::MouseButtonRelease, moves ? to : from);
    // One release finishes the tool: one signal is sent, drawState is back to 0, and exactly one
    // named object exists.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(t.chart->drawState, 0);
    QCOMPARE(t.objectNames(), QStringList{ name });
    QCPAbstractItem *item = t.objectsByName().value(name);

    const QList<ChartObject> records = t.chart->objectRecords();
    QCOMPARE(records.size(), 1);
    const QImage image = t.chart->grab().toImage();
    const QRect plot = t.chart->axisRect()->rect();
    if (tool == TrendLine) {
        auto *line = qobject_cast<QCPItemLine *>(item);
        QVERIFY(line);
        // Both ends snap to the nearest bar at the pointer's price. Without a move the end sits
        // one price unit above the start, so that the line has a direction.
        QCOMPARE(anchor(line->start), QPointF(fromBar, fromPrice));
        QCOMPARE(anchor(line->end), moves ? QPointF(toBar, toPrice) : QPointF(fromBar, fromPrice + 1.0));
        QCOMPARE(records.first(), (ChartObject{ int(line->start->key()), line->start->value(), int(line->end->key()),
                                                line->end->value(), name }));
        return;
    }
    auto *line = qobject_cast<QCPItemStraightLine *>(item);
    QVERIFY(line);
    if (tool == HorizontalLine) {
        // Anchors that coincide give no direction: the second is a bar on.
        QCOMPARE(anchor(line->point1), QPointF(0, toPrice));
        QCOMPARE(anchor(line->point2), QPointF(toBar == 0 ? 1 : toBar, toPrice));
        // The line's price becomes an object tag, and its text shows five decimals.
        QCOMPARE(t.chart->objectTagValues(), QList<double>{ toPrice });
        QVERIFY(t.showsText(NumberFormat::price(toPrice, 5)));
        // Drawn across the whole plot, also from bar 0.
        QVERIFY(brightNear(image, QPoint(plot.left() + 5, t.at(0, toPrice).y()), true));
        QVERIFY(brightNear(image, QPoint(plot.right() - 5, t.at(0, toPrice).y()), true));
    } else {
        // A vertical line runs from price 0 to the release price at the release bar.
        QCOMPARE(anchor(line->point1), QPointF(toBar, 0));
        QCOMPARE(anchor(line->point2), QPointF(toBar, toPrice));
        QVERIFY(brightNear(image, QPoint(t.at(toBar, 0).x(), plot.top() + 5), false));
    }
    // The record stores each key as an int, alongside the two prices and the name.
    QCOMPARE(records.first(), (ChartObject{ int(line->point1->key()), line->point1->value(),
                                            int(line->point2->key()), line->point2->value(), name }));
}

void tst_Drawing::drawingsComeBackAtTheirBarsAfterEveryReopening()
{
    QList<ChartObject> drawn;
    {
        DrawingChart t;
        t.chart->drawState = HorizontalLine;
        // A release at -3.2 stores x2 = -3. The second line's release at 0.1 rounds to bar 0,
        // which moves its point2 to bar 1.
        drawStroke(t.chart.get(), t.at(30, 1.15), t.at(-3.2, 1.15));
        t.chart->drawState = HorizontalLine;
        drawStroke(t.chart.get(), t.at(30, 1.17), t.at(0.1, 1.17));
        t.chart->drawState = VerticalLine;
        drawStroke(t.chart.get(), t.at(-3.2, 1.1), t.at(-3.2, 1.12));
        t.chart->drawState = TrendLine;
        drawStroke(t.chart.get(), t.at(-7.1, 1.11), t.at(-2.9, 1.18));
        drawn = t.chart->objectRecords();
        QCOMPARE(drawn.size(), 4);
        QCOMPARE(drawn.at(0).x2, -3);
        QCOMPARE(drawn.at(2).x1, -3);
        QCOMPARE(drawn.at(3).x1, -7);
    }
    // Closing the chart at the end of the scope saved exactly the records it held.
    QCOMPARE(readSettings(60).objects, drawn);
    // Two reopenings show that loading and then saving again neither shifts any bar nor adds
    // objects. The two tags come from the two horizontal lines.
    for (int reopening = 0; reopening < 2; ++reopening) {
        DrawingChart t;
        QCOMPARE(t.chart->objectRecords(), drawn);
        QCOMPARE(t.chart->objectTagValues().size(), 2);
    }
    QCOMPARE(readSettings(60).objects, drawn);
}

void tst_Drawing::objectNumbersNeverCollide()
{
    // A file whose numbers the counter does not know (its settings were lost).
    writeObjects(60, { ChartObject{ 10, 1.05, 20, 1.06, QStringLiteral("Trend Line 1") },
                       ChartObject{ 0, 1.1, 30, 1.1, QStringLiteral("Horizontal Line 2") },
                       ChartObject{ 5, 1.0, 5, 1.1, QStringLiteral("Vertical Line") } });
    {
        // Drawn before the history came.
        DrawingChart t(60, false);
        t.chart->drawState = VerticalLine;
        drawStroke(t.chart.get(), t.at(40, 1.1), t.at(40, 1.12));
        // With the counter cleared in init, the first object drawn is numbered 1.
        QCOMPARE(t.objectNames(), QStringList{ "Vertical Line 1" });

        // The saved ones keep their numbers unless taken; none replaces another.
        QVERIFY(t.loadHistory());
        QCOMPARE(t.orderedNames(),
                 QStringList({ "Vertical Line 1", "Horizontal Line 2", "Trend Line 3", "Vertical Line 4" }));
        // The two vertical lines and the horizontal one are straight lines; the trend line is a
        // different item type.
        QCOMPARE(t.itemsOnPlot<QCPItemStraightLine>().size(), 3);

        t.chart->drawState = TrendLine;
        drawStroke(t.chart.get(), t.at(50, 1.1), t.at(60, 1.12));
        QVERIFY(t.chart->removeObject(t.objectsByName().value("Trend Line 5")));
        t.chart->drawState = TrendLine;
        drawStroke(t.chart.get(), t.at(50, 1.1), t.at(60, 1.12));
        QCOMPARE(t.orderedNames().last(), QStringLiteral("Trend Line 6"));
    }
    // Closing the chart stored the counter's last value, 6. The reopened chart below continues
    // from it with 7.
    QCOMPARE(storedObjectCounter(), 6);
    DrawingChart t;
    QCOMPARE(t.orderedNames(), QStringList({ "Vertical Line 1", "Horizontal Line 2", "Trend Line 3",
                                             "Vertical Line 4", "Trend Line 6" }));
    t.chart->drawState = HorizontalLine;
    drawStroke(t.chart.get(), t.at(50, 1.1), t.at(60, 1.12));
    QCOMPARE(t.orderedNames().last(), QStringLiteral("Horizontal Line 7"));
}

void tst_Drawing::twoChartsOfASymbolNeverLowerItsCounter()
{
    // Both charts start from the stored 5. The hourly chart draws 6, 7 and 8, and the five-minute
    // chart draws its own 6.
    QSettings(QStringLiteral("Brovane"), QStringLiteral("Client")).setValue(kSymbol + "_objects", 5);
    DrawingChart hourly(60);
    DrawingChart fiveMinutes(5);
    for (int i = 0; i < 3; ++i) {
        hourly.chart->drawState = TrendLine;
        drawStroke(hourly.chart.get(), hourly.at(50, 1.1), hourly.at(60, 1.12));
    }
    fiveMinutes.chart->drawState = TrendLine;
    drawStroke(fiveMinutes.chart.get(), fiveMinutes.at(50, 1.1), fiveMinutes.at(60, 1.12));
    QCOMPARE(hourly.orderedNames().last(), QStringLiteral("Trend Line 8"));
    QCOMPARE(fiveMinutes.orderedNames().last(), QStringLiteral("Trend Line 6"));

    hourly.chart.reset();
    // Closing the hourly chart stores 8, and closing the five-minute chart afterwards, with its
    // own count at 6, leaves 8 in place.
    QCOMPARE(storedObjectCounter(), 8);
    fiveMinutes.chart.reset();
    QCOMPARE(storedObjectCounter(), 8);
}

void tst_Drawing::tagsBelongToTheirPeriod()
{
    writeObjects(60, { ChartObject{ 0, 1.10, 30, 1.10, QStringLiteral("Horizontal Line 5") } });
    writeObjects(5, { ChartObject{ 0, 1.15, 30, 1.15, QStringLiteral("Horizontal Line 5") } });
    DrawingChart t(60);
    QObject actions;
    QCOMPARE(t.chart->objectTagValues(), QList<double>{ 1.10 });

    // The QAction's text picks the timeframe. The actions are parented to a local object, which
    // deletes them at the end of the test.
    t.chart->onTimeframeChanged(new QAction(QStringLiteral("M5"), &actions));
    QVERIFY(t.loadHistory());
    QCOMPARE(t.chart->objectTagValues(), QList<double>{ 1.15 });
    QCOMPARE(t.tagCount(), 3); // beside the live price's
    QVERIFY(t.showsText(QStringLiteral("1.15000")));
    QVERIFY(!t.showsText(QStringLiteral("1.10000")));

    t.chart->onTimeframeChanged(new QAction(QStringLiteral("H1"), &actions));
    QCOMPARE(t.chart->objectTagValues(), QList<double>{ 1.10 });
    QVERIFY(t.showsText(QStringLiteral("1.10000")));
    QVERIFY(!t.showsText(QStringLiteral("1.15000")));

    // Removing the five-minute line takes its tag only.
    t.chart->onTimeframeChanged(new QAction(QStringLiteral("M5"), &actions));
    // Removing the five-minute line drops one tag: the total goes from 3 to 2, and the hourly
    // line's tag stays with its period.
    QVERIFY(t.chart->removeObject(t.objectsByName().value("Horizontal Line 5")));
    QCOMPARE(t.tagCount(), 2);
    QVERIFY(t.chart->objectTagValues().isEmpty());
    t.chart->onTimeframeChanged(new QAction(QStringLiteral("H1"), &actions));
    QCOMPARE(t.chart->objectTagValues(), QList<double>{ 1.10 });
    // Closing the chart saves the tags of each period to that period's own file.
    t.chart.reset();
    QCOMPARE(readSettings(60).tags, QList<double>{ 1.10 });
    QVERIFY(readSettings(5).tags.isEmpty());
}

void tst_Drawing::aRetracementDrawsSixLevelsBetweenItsTwoClicks_data()
{
    QTest::addColumn<QPointF>("first");
    QTest::addColumn<QPointF>("second");
    QTest::newRow("highest candle first") << QPointF(30, 1.18) << QPointF(50, 1.12);
    QTest::newRow("lowest candle first") << QPointF(30, 1.12) << QPointF(50, 1.18);
    QTest::newRow("both clicks at one price") << QPointF(30, 1.15) << QPointF(50, 1.15);
    QTest::newRow("both clicks on one bar") << QPointF(40, 1.18) << QPointF(40, 1.12);
}

void tst_Drawing::aRetracementDrawsSixLevelsBetweenItsTwoClicks()
{
    QFETCH(QPointF, first);
    QFETCH(QPointF, second);
    // Preset to 7, so the first retracement item is numbered 8.
    QSettings(QStringLiteral("Brovane"), QStringLiteral("Client")).setValue(kSymbol + "_objects", 7);
    DrawingChart t;
    QSignalSpy finished(t.chart.get(), &SymbolChartWidget::drawStateFinished);
    // Closes the modal message boxes the tool opens and records their count, title and text.
    ModalBoxCloser closer;
    const QPoint firstClick = t.at(first.x(), first.y());
    const QPoint secondClick = t.at(second.x(), second.y());

    t.chart->drawState = Fibonacci;
    // The release of the first click keeps the tool for the second.
    t.click(firstClick);
    QCOMPARE(closer.count(), 1);
    QCOMPARE(closer.title(), QStringLiteral("Draw Fibonacci Retracement"));
    QCOMPARE(closer.text(), QStringLiteral("Now click on the lowest Candle."));
    QCOMPARE(t.chart->drawState, int(Fibonacci));
    QVERIFY(finished.isEmpty());
    QVERIFY(t.objectNames().isEmpty());
    QVERIFY(t.redrawTimerRuns());

    t.click(secondClick);
    // The second click draws the retracement and finishes the tool without any further box.
    QCOMPARE(closer.count(), 1);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(t.chart->drawState, 0);

    const double p1 = t.priceAt(firstClick);
    const double p2 = t.priceAt(secondClick);
    const double k1 = t.keyAt(firstClick);
    const double k2 = t.keyAt(secondClick);
    QStringList names;
    for (int i = 0; i < kLevels.size(); ++i) {
        const QString level = QString::number(kLevels.at(i));
        // Each level adds a line and then a label, numbered from 8 upwards: for i = 2 (38.2) they
        // are "Fibonacci 12 (38.2%)" and "Fibonacci Label 13 (38.2%)".
        names << QStringLiteral("Fibonacci %1 (%2%)").arg(8 + 2 * i).arg(level)
              << QStringLiteral("Fibonacci Label %1 (%2%)").arg(9 + 2 * i).arg(level);
    }
    QCOMPARE(t.orderedNames(), names);
    const QMap<QString, QCPAbstractItem *> objects = t.objectsByName();
    for (int i = 0; i < kLevels.size(); ++i) {
        // The 0% level sits at the second click's price and 100% at the first. In the first row,
        // with 1.18 and then 1.12, the 50% level is about 1.15.
        const double price = p2 + kLevels.at(i) / 100 * (p1 - p2);
        auto *line = qobject_cast<QCPItemStraightLine *>(objects.value(names.at(2 * i)));
        auto *label = qobject_cast<QCPItemText *>(objects.value(names.at(2 * i + 1)));
        QVERIFY(line && label);
        QVERIFY(qAbs(line->point1->value() - price) < 1e-12 && qAbs(line->point2->value() - price) < 1e-12);
        QCOMPARE(line->point1->key(), k1);
        // When both clicks fall on one bar, point2 is moved one bar on, so that the straight line
        // has a direction.
        QCOMPARE(line->point2->key(), k2 == k1 ? k1 + 1 : k2);
        QCOMPARE(line->pen().color(), QColor(Qt::yellow));
        QCOMPARE(label->text(), QString::number(kLevels.at(i)) + "%");
        QCOMPARE(label->color(), QColor(Qt::yellow));
        // Each label is placed at the second click's key, at its level's price.
        QCOMPARE(anchor(label->position), QPointF(k2, line->point1->value()));
    }
    // Every level is drawn, also when the clicks share a bar.
    const QImage image = t.chart->grab().toImage();
    QVERIFY(brightNear(image, QPoint(t.chart->axisRect()->rect().left() + 5, t.at(0, p1).y()), true));

    // Its lines are saved, its labels are not; the counter ran on by twelve.
    QCOMPARE(t.chart->objectRecords().size(), 6);
    t.chart->drawState = TrendLine;
    drawStroke(t.chart.get(), t.at(50, 1.1), t.at(60, 1.12));
    QCOMPARE(t.orderedNames().last(), QStringLiteral("Trend Line 20"));
}

void tst_Drawing::aFirstFibonacciClickBelongsToItsChart()
{
    DrawingChart a;
    DrawingChart b;
    ModalBoxCloser closer;
    a.chart->drawState = Fibonacci;
    b.chart->drawState = Fibonacci;

    // Only one first click is pending across all charts: b's click replaces a's, and b's second
    // click measures from b's own first point.
    a.click(a.at(30, 1.18));
    // A click on another chart starts over there.
    b.click(b.at(40, 1.17));
    QCOMPARE(closer.count(), 2);
    QVERIFY(a.objectNames().isEmpty() && b.objectNames().isEmpty());
    b.click(b.at(60, 1.11));
    QCOMPARE(closer.count(), 2);
    QVERIFY(a.objectNames().isEmpty());
    // The counter starts at 0 here, so the 100% line, the sixth level, is numbered 1 + 2 × 5 = 11,
    // and its price is b's first click.
    QCOMPARE(b.objectNames().size(), 12);
    auto *full = qobject_cast<QCPItemStraightLine *>(b.objectsByName().value("Fibonacci 11 (100%)"));
    QVERIFY(full);
    QCOMPARE(full->point1->value(), b.priceAt(b.at(40, 1.17)));

    // Arming the tool again forgets a first click.
    a.chart->drawState = Fibonacci;
    a.click(a.at(30, 1.18));
    // Dropping the pending click turns a's next click into a first click again: it opens a fourth
    // box and draws nothing.
    SymbolChartWidget::resetFibonacciClicks();
    a.click(a.at(60, 1.11));
    QCOMPARE(closer.count(), 4);
    QVERIFY(a.objectNames().isEmpty());
}

void tst_Drawing::theCrosshairFollowsThePointerAndLeavesAtTheRelease()
{
    DrawingChart t;
    QSignalSpy finished(t.chart.get(), &SymbolChartWidget::drawStateFinished);
    const int tags = t.tagCount();
    // Without the Crosshair tool armed, the call does nothing.
    t.chart->startCrosshair(); // not armed: nothing
    QVERIFY(t.itemsOnPlot<QCPItemStraightLine>().isEmpty());

    t.chart->drawState = Crosshair;
    t.chart->startCrosshair();
    // A second start replaces the first crosshair, so there are still two lines and only one extra
    // tag.
    t.chart->startCrosshair(); // in place of the first
    QList<QCPItemStraightLine *> lines = t.itemsOnPlot<QCPItemStraightLine>();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(t.tagCount(), tags + 1);
    const QPoint centre(t.chart->width() / 2, t.chart->height() / 2);
    QVERIFY(t.showsText(NumberFormat::price(t.priceAt(centre), 5)));
    for (QCPItemStraightLine *line : lines)
        QCOMPARE(line->pen().color(), QColor(Qt::gray));

    const QPoint pointer = t.at(60.2, 1.13);
    // A move with no button held moves the crosshair. 60.2 rounds to bar 60, the horizontal line
    // runs from bar 0, and the vertical line runs from price 0.
    chartMouse(t.chart.get(), QEvent::MouseMove, pointer, Qt::NoButton, Qt::NoButton);
    const double price = t.priceAt(pointer);
    QCOMPARE(anchor(lines.at(0)->point1), QPointF(0, price));
    QCOMPARE(anchor(lines.at(0)->point2), QPointF(60, price));
    QCOMPARE(anchor(lines.at(1)->point1), QPointF(60, 0));
    QCOMPARE(anchor(lines.at(1)->point2), QPointF(60, price));
    QVERIFY(t.showsText(NumberFormat::price(price, 5)));

    // The press is taken by the crosshair, the release ends it.
    chartMouse(t.chart.get(), QEvent::MouseButtonPress, pointer);
    QCOMPARE(t.itemsOnPlot<QCPItemStraightLine>().size(), 2);
    chartMouse(t.chart.get(), QEvent::MouseButtonRelease, pointer);
    QVERIFY(t.itemsOnPlot<QCPItemStraightLine>().isEmpty());
    QCOMPARE(t.tagCount(), tags);
    QCOMPARE(t.chart->drawState, 0);
    QCOMPARE(finished.size(), 1);
    QVERIFY(t.objectNames().isEmpty());

    // Ending the tool from outside takes a crosshair away as well.
    t.chart->drawState = Crosshair;
    t.chart->startCrosshair();
    // endTool also removes an active crosshair and starts the redraw timer.
    t.chart->endTool();
    QVERIFY(t.itemsOnPlot<QCPItemStraightLine>().isEmpty());
    QCOMPARE(t.tagCount(), tags);
    QVERIFY(t.redrawTimerRuns());
}

void tst_Drawing::aRightDragStretchesThePriceAxis_data()
{
    QTest::addColumn<int>("pixels"); // downwards
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("size");
    // From these rows: 30 pixels down scales the range by 1.3 (0.2 to 0.26), 150 pixels is held to
    // a factor of 2, and 70 up gives half. Halving 0.0015 would give 0.00075, below 0.001, so that
    // range stays at 0.0015.
    QTest::newRow("30 pixels down widen by 1.3") << 30 << 1.0 << 1.2 << 0.26;
    QTest::newRow("150 pixels down at once widen by 2") << 150 << 1.0 << 1.2 << 0.4;
    QTest::newRow("70 pixels up narrow by half") << -70 << 1.0 << 1.2 << 0.1;
    QTest::newRow("never below a range of 0.001") << -70 << 1.1 << 1.1015 << 0.0015;
}

void tst_Drawing::aRightDragStretchesThePriceAxis()
{
    QFETCH(int, pixels);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, size);
    DrawingChart t;
    t.view(-20, 105, lower, upper);
    QSignalSpy finished(t.chart.get(), &SymbolChartWidget::drawStateFinished);
    const QPoint start(400, 250);

    // A right press enters Stretching and stops the redraw timer until the release.
    chartMouse(t.chart.get(), QEvent::MouseButtonPress, start, Qt::RightButton, Qt::RightButton);
    QCOMPARE(t.chart->drawState, int(Stretching));
    QVERIFY(!t.redrawTimerRuns());
    chartMouse(t.chart.get(), QEvent::MouseMove, start + QPoint(0, pixels), Qt::NoButton, Qt::RightButton);
    const QCPRange range = t.chart->yAxis2->range();
    QVERIFY2(qAbs(range.size() - size) < 1e-12, qPrintable(QString::number(range.size(), 'g', 17)));
    // The stretch keeps the range centred where it was.
    QVERIFY(qAbs(range.center() - (lower + upper) / 2) < 1e-12);

    chartMouse(t.chart.get(), QEvent::MouseButtonRelease, start + QPoint(0, pixels), Qt::RightButton,
               Qt::RightButton);
    QCOMPARE(t.chart->drawState, 0);
    QVERIFY(t.redrawTimerRuns());
    // The release ends the stretch and restarts the redraw timer, but sends no drawStateFinished,
    // since no drawing tool was used.
    QVERIFY(finished.isEmpty());
}

void tst_Drawing::aPressWhileDrawingIsIgnoredAndLiveTicksWaitForTheRelease()
{
    DrawingChart t;
    // The right button opens the menu; it draws nothing.
    t.chart->drawState = HorizontalLine;
    // A right press leaves the armed tool in place and creates no object.
    chartMouse(t.chart.get(), QEvent::MouseButtonPress, t.at(40, 1.1), Qt::RightButton, Qt::RightButton);
    QCOMPARE(t.chart->drawState, int(HorizontalLine));
    QVERIFY(t.chart->objectItems().isEmpty());
    chartMouse(t.chart.get(), QEvent::MouseButtonRelease, t.at(40, 1.1), Qt::RightButton, Qt::RightButton);

    t.chart->drawState = TrendLine;
    // The left press starts the trend line and stops the redraw timer. The right press and the
    // second left press that follow during the drag do not start another object.
    chartMouse(t.chart.get(), QEvent::MouseButtonPress, t.at(40, 1.1));
    QVERIFY(!t.redrawTimerRuns());
    chartMouse(t.chart.get(), QEvent::MouseButtonPress, t.at(50, 1.15), Qt::RightButton,
               Qt::LeftButton | Qt::RightButton);
    chartMouse(t.chart.get(), QEvent::MouseButtonPress, t.at(60, 1.15));
    QCOMPARE(t.objectNames(), QStringList{ "Trend Line 1" });
    // Only this release finishes the line and restarts the redraw timer.
    chartMouse(t.chart.get(), QEvent::MouseButtonRelease, t.at(60, 1.15));
    QVERIFY(t.redrawTimerRuns());

    // With no tool the left button drags the time axis and draws nothing.
    const QCPRange before = t.chart->xAxis->range();
    // Dragging from bar 40 to bar 60 moves the view back in time, so the axis's lower bound drops.
    drawStroke(t.chart.get(), t.at(40, 1.1), t.at(60, 1.1));
    QCOMPARE(t.objectNames(), QStringList{ "Trend Line 1" });
    QVERIFY(t.chart->xAxis->range().lower < before.lower);
}

void tst_Drawing::onlyObjectsOfTheCurrentPeriodAreListedAndRemoved()
{
    DrawingChart t;
    // Listing names for a period that holds no objects logs this warning.
    QTest::ignoreMessage(QtWarningMsg, "m_objects for period 60 is empty.");
    QVERIFY(t.chart->objectNames().isEmpty());

    const int tags = t.tagCount();
    t.chart->drawState = HorizontalLine;
    drawStroke(t.chart.get(), t.at(40, 1.1), t.at(60, 1.15));
    QCPAbstractItem *line = t.objectsByName().value("Horizontal Line 1");
    QCOMPARE(t.tagCount(), tags + 1);
    // An item not made by a drawing tool is neither removed nor taken off the plot, and
    // removeObject(nullptr) also returns false.
    auto *stranger = new QCPItemLine(t.chart.get());
    QVERIFY(!t.chart->removeObject(nullptr));
    QVERIFY(!t.chart->removeObject(stranger));
    QVERIFY(t.chart->hasItem(stranger));

    QObject actions;
    // On H4 the H1 line is not among the current period's objects, so it cannot be removed until
    // H1 is shown again.
    t.chart->onTimeframeChanged(new QAction(QStringLiteral("H4"), &actions));
    QVERIFY(!t.chart->removeObject(line));
    t.chart->onTimeframeChanged(new QAction(QStringLiteral("H1"), &actions));

    // Removed at once from the plot, with its tag, and the chart redraws.
    QSignalSpy redrawn(t.chart.get(), &QCustomPlot::afterReplot);
    QVERIFY(t.chart->removeObject(line));
    QVERIFY(!t.chart->hasItem(line));
    QCOMPARE(t.tagCount(), tags);
    QVERIFY(t.chart->objectNames().isEmpty());
    QVERIFY(redrawn.wait());
}

// Widgets are created and grabbed here, so the test runs with a full application.
QTEST_MAIN(tst_Drawing)
#include "tst_drawing.moc"
