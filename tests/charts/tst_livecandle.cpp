// A chart following the market between history loads: the live last candle,
// new bars at the server's bar boundaries, the price tag, the 50 ms redraw and
// the fitting of each pane's value axis to what is in view.

#include "symbolchartwidget.h"

#include "axistag.h"
#include "chartfixture.h"
#include "chartmanager.h"
#include "configroot.h"
#include "historyfile.h"
#include "loggedinclient.h"
#include "mydatetimeticker.h"
#include "testsupport.h"
#include "workspacefiles.h"

#include <QJsonArray>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

const QString kSymbol = QStringLiteral("EURUSD");
constexpr double kFirstPrice = 1.1;

QJsonObject reply(int period, const QVector<qlonglong> &times)
{
    QJsonArray array;
    double price = kFirstPrice;
    for (qlonglong time : times) {
        array.append(QJsonObject{ { "datetime", time }, { "open", price }, { "high", price + 0.002 },
                                  { "low", price - 0.002 }, { "close", price + 0.001 } });
        price += 0.001;
    }
    return QJsonObject{ { "res_code", 3 }, { "symbol", kSymbol }, { "interval", period }, { "array", array } };
}

TickData tick(qint64 time, double bid, int digits = 5)
{
    TickData t;
    t.symbol = kSymbol;
    t.timestamp = time;
    t.server_time = time;
    t.bid = bid;
    t.ask = bid + 0.0002;
    t.digits = digits;
    return t;
}

// The time of every bar the chart shows, oldest first.
QVector<qlonglong> barTimesOf(const SymbolChartWidget &chart)
{
    QVector<qlonglong> times;
    for (double time : chart.timeTicker()->timestamps())
        times.append(qlonglong(time));
    return times;
}

// Bar times as UTC "HH:mm", so that a failure shows which bars came.
QString clockTimes(const QVector<qlonglong> &times)
{
    QStringList texts;
    for (qlonglong time : times)
        texts.append(QDateTime::fromSecsSinceEpoch(time, Qt::UTC).toString(QStringLiteral("HH:mm")));
    return texts.join(QLatin1Char(' '));
}

// A chart of EURUSD whose history came from a reply, as in the terminal.
struct LiveChart
{
    LiveChart(int period, const QVector<qlonglong> &times)
    {
        manager.setAccount(1001, QStringLiteral("Main"));
        chart = std::make_unique<SymbolChartWidget>(&manager, kSymbol, period);
        chart->resize(800, 600);
        manager.updateChartHistoryFromServer(reply(period, times));
        loaded = QTest::qWaitFor([&] { return chart->candles()->dataCount() == times.size(); }, 5000);
    }

    QVector<qlonglong> barTimes() const { return barTimesOf(*chart); }

    QCPFinancialData live() const { return *(chart->candles()->data()->constEnd() - 1); }

    ChartManager manager{ nullptr };
    std::unique_ptr<SymbolChartWidget> chart;
    bool loaded = false;
};

QVector<qlonglong> hourly(qlonglong first, int count)
{
    QVector<qlonglong> times;
    for (int i = 0; i < count; ++i)
        times.append(first + qlonglong(i) * 3600);
    return times;
}

} // namespace

class tst_LiveCandle : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestSupport::resetConfigRoot(); }

    void newBarsOpenAtTheServersBarBoundaries_data();
    void newBarsOpenAtTheServersBarBoundaries();
    void aFinishedBarReachesTheBarVectorsAndTheCacheWithItsFinalPrices();
    void ticksWithoutSymbolOrTimeOrWithoutCandlesChangeNoCandle();
    void thePriceTagShowsTheBidInTheColourOfTheBar();
    void thePriceTagAppearsWithTheFirstPrice_data();
    void thePriceTagAppearsWithTheFirstPrice();
    void aPriceOutsideThePriceAxisWidensIt();
    void aNewBarScrollsBackToTheNewest125Bars_data();
    void aNewBarScrollsBackToTheNewest125Bars();
    void aBurstOfTicksCostsOneRepaint();
    void aPeriodBelowOneIsOneMinute();
    void aBarOfThePeriodLeftNeverReachesTheNewPeriodsCache();
    void aTickStampedFarAheadStopsNoChart_data();
    void aTickStampedFarAheadStopsNoChart();
    void valueAxesFitWhatIsInViewByKey();
};

void tst_LiveCandle::newBarsOpenAtTheServersBarBoundaries_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QVector<qlonglong>>("history");
    QTest::addColumn<QVector<qlonglong>>("ticks");
    QTest::addColumn<QVector<qlonglong>>("bars");

    // The test runs in Europe/Berlin: 2024-03-31 01:00 UTC is the spring
    // change of its clocks, 2024-10-27 01:00 UTC the autumn one.
    QTest::newRow("M5 across the spring change")
        << 5 << QVector<qlonglong>{ 1711846200, 1711846500 }
        << QVector<qlonglong>{ 1711846799, 1711846800, 1711847099, 1711847100 }
        << QVector<qlonglong>{ 1711846200, 1711846500, 1711846800, 1711847100 };
    QTest::newRow("M5, three hours later is one bar")
        << 5 << QVector<qlonglong>{ 1711846500 } << QVector<qlonglong>{ 1711846500 + 10800 + 17 }
        << QVector<qlonglong>{ 1711846500, 1711846500 + 10800 };
    QTest::newRow("H1 across the autumn change, an older tick ignored")
        << 60 << QVector<qlonglong>{ 1729987200 }
        << QVector<qlonglong>{ 1729990799, 1729990800, 1729987200 + 1800, 1730002200 }
        << QVector<qlonglong>{ 1729987200, 1729990800, 1730001600 };
    QTest::newRow("H4 counts from 00:00 UTC")
        << 240 << QVector<qlonglong>{ 1709510400 } << QVector<qlonglong>{ 1709510400 + 14399, 1709510400 + 14400 }
        << QVector<qlonglong>{ 1709510400, 1709524800 };
    QTest::newRow("D1 across the year")
        << 1440 << QVector<qlonglong>{ 1703894400, 1703980800 }
        << QVector<qlonglong>{ 1704067199, 1704067200, 1704067205 }
        << QVector<qlonglong>{ 1703894400, 1703980800, 1704067200 };
    QTest::newRow("W1 opens on Thursday 00:00 UTC")
        << 10080 << QVector<qlonglong>{ 1704326400 } << QVector<qlonglong>{ 1704931199, 1704931201 }
        << QVector<qlonglong>{ 1704326400, 1704931200 };
    // 2023-12-31 23:30 UTC is already January in Berlin: still December's bar.
    QTest::newRow("MN by the UTC month across the year")
        << 40000 << QVector<qlonglong>{ 1698796800, 1701388800 }
        << QVector<qlonglong>{ 1704065400, 1704067200, 1705276800 }
        << QVector<qlonglong>{ 1698796800, 1701388800, 1704067200 };
}

void tst_LiveCandle::newBarsOpenAtTheServersBarBoundaries()
{
    QFETCH(int, period);
    QFETCH(QVector<qlonglong>, history);
    QFETCH(QVector<qlonglong>, ticks);
    QFETCH(QVector<qlonglong>, bars);

    LiveChart live(period, history);
    QVERIFY(live.loaded);
    double bid = 1.2;
    for (qlonglong time : ticks)
        live.chart->onTick(tick(time, bid += 0.0001));
    QCOMPARE(live.barTimes(), bars);
    QCOMPARE(live.chart->candles()->dataCount(), bars.size());
    QCOMPARE(live.chart->barKeys().size(), bars.size());
    QCOMPARE(live.chart->barKeys().last(), double(bars.size() - 1));

    // The next reply keys its bars as the chart did: no bar twice.
    const int before = live.chart->candles()->dataCount();
    live.manager.requestChartHistory(kSymbol, period, bars.last(), -1);
    live.manager.updateChartHistoryFromServer(reply(period, { bars.last() }));
    QTRY_COMPARE(live.manager.candleSticks(kSymbol, period).size(), before);
}

void tst_LiveCandle::aFinishedBarReachesTheBarVectorsAndTheCacheWithItsFinalPrices()
{
    const qlonglong first = 1709510400;
    LiveChart live(60, hourly(first, 3));
    QVERIFY(live.loaded);
    const qlonglong newest = first + 2 * 3600;
    // The newest bar of the history goes on: 1.103 open, 1.105 high, 1.101 low.
    live.chart->onTick(tick(newest + 10, 1.1090));
    live.chart->onTick(tick(newest + 20, 1.0950));
    live.chart->onTick(tick(newest + 30, 1.1000));
    QCOMPARE(live.live().high, 1.1090);
    QCOMPARE(live.live().low, 1.0950);
    QCOMPARE(live.live().close, 1.1000);
    // The bar vectors keep what they had until the bar is finished.
    QCOMPARE(live.chart->barHighs().last(), kFirstPrice + 0.002 + 0.002);

    live.chart->onTick(tick(newest + 3600 + 5, 1.1010));
    QCOMPARE(live.chart->barOpens().at(2), kFirstPrice + 0.002);
    QCOMPARE(live.chart->barHighs().at(2), 1.1090);
    QCOMPARE(live.chart->barLows().at(2), 1.0950);
    QCOMPARE(live.chart->barCloses().at(2), 1.1000);
    // The new bar: every price its first price.
    QCOMPARE(live.chart->barOpens().at(3), 1.1010);
    QCOMPARE(live.chart->barHighs().at(3), 1.1010);
    QCOMPARE(live.chart->barLows().at(3), 1.1010);
    QCOMPARE(live.chart->barCloses().at(3), 1.1010);

    // The cache took the finished bar under the server's key; the file too.
    const QVector<CandleStick> cached = live.manager.candleSticks(kSymbol, 60);
    QCOMPARE(cached.size(), 3);
    QCOMPARE(cached.last().timestamp, newest);
    QCOMPARE(cached.last().open, kFirstPrice + 0.002);
    QCOMPARE(cached.last().high, 1.1090);
    QCOMPARE(cached.last().low, 1.0950);
    QCOMPARE(cached.last().close, 1.1000);
}

void tst_LiveCandle::ticksWithoutSymbolOrTimeOrWithoutCandlesChangeNoCandle()
{
    LiveChart live(60, hourly(1709510400, 3));
    QVERIFY(live.loaded);
    const QCPFinancialData before = live.live();
    TickData noSymbol = tick(1709510400 + 7300, 1.5);
    noSymbol.symbol.clear();
    TickData noTime = tick(0, 1.5);
    TickData otherSymbol = tick(1709510400 + 7300, 1.5);
    otherSymbol.symbol = QStringLiteral("GBPUSD");
    TickData notANumber = tick(1709510400 + 7300, std::nan(""));
    for (const TickData &t : { noSymbol, noTime, otherSymbol, notANumber })
        live.chart->onTick(t);
    QCOMPARE(live.live().close, before.close);
    QCOMPARE(live.live().high, before.high);
    QVERIFY(!live.chart->needsReplot());

    ChartManager manager(nullptr);
    SymbolChartWidget empty(&manager, kSymbol, 60);
    empty.onTick(tick(1709510400, 1.5));
    QCOMPARE(empty.candles()->dataCount(), 0);
    QVERIFY(!empty.needsReplot());
}

void tst_LiveCandle::thePriceTagShowsTheBidInTheColourOfTheBar()
{
    const qlonglong first = 1709510400;
    LiveChart live(60, hourly(first, 3));
    QVERIFY(live.loaded);
    const qlonglong newest = first + 2 * 3600;
    AxisTag *tag = live.chart->priceTag();
    // The live bar opened at 1.102.
    live.chart->onTick(tick(newest + 1, 1.1012, 5));
    QCOMPARE(tag->value(), 1.1012);
    QCPItemText *label = nullptr;
    for (int i = 0; i < live.chart->itemCount(); ++i) {
        auto *text = qobject_cast<QCPItemText *>(live.chart->item(i));
        if (text && text->text() == QLatin1String("1.10120"))
            label = text;
    }
    QVERIFY2(label, "the tag shows the bid with the tick's digits");
    QCOMPARE(label->pen().color(), QColor(Qt::red));
    live.chart->onTick(tick(newest + 2, 1.1030, 3));
    QCOMPARE(label->text(), QStringLiteral("1.103"));
    QCOMPARE(label->pen().color(), QColor(Qt::green));
    live.chart->onTick(tick(newest + 3600, 1.0900, 5));
    QCOMPARE(label->pen().color(), QColor(Qt::green));
    live.chart->onTick(tick(newest + 3601, 1.0800, 5));
    QCOMPARE(label->pen().color(), QColor(Qt::red));
}

void tst_LiveCandle::thePriceTagAppearsWithTheFirstPrice_data()
{
    QTest::addColumn<bool>("tickFirst");
    QTest::addColumn<QString>("loaded");
    // The newest bar closes at 1.103.
    QTest::newRow("the history, then a tick") << false << "1.103";
    QTest::newRow("a tick, then the history") << true << "1.10300";
}

// A chart waiting for its history has no price: no tag stands on its axis
// until the history or a tick on it brings one.
void tst_LiveCandle::thePriceTagAppearsWithTheFirstPrice()
{
    QFETCH(bool, tickFirst);
    QFETCH(QString, loaded);
    const qlonglong first = 1709510400;
    const qlonglong newest = first + 2 * 3600;
    // What stands on the plot: texts, and the kinds of the other items.
    const auto shown = [](const SymbolChartWidget &chart) {
        QStringList texts;
        for (int i = 0; i < chart.itemCount(); ++i) {
            const QCPAbstractItem *item = chart.item(i);
            if (!item->visible())
                continue;
            if (const auto *text = qobject_cast<const QCPItemText *>(item))
                texts.append(text->text());
            else
                texts.append(QString::fromLatin1(item->metaObject()->className()));
        }
        return texts.join(QLatin1String(" | "));
    };
    ChartManager manager(nullptr);
    manager.setAccount(1001, QStringLiteral("Main"));
    SymbolChartWidget chart(&manager, kSymbol, 60);
    chart.resize(800, 600);
    chart.replot();
    QCOMPARE(shown(chart), QString());
    if (tickFirst) {
        // Without candles the tick has nothing to go on.
        chart.onTick(tick(newest + 1, 1.1012, 5));
        QCOMPARE(shown(chart), QString());
    }

    manager.updateChartHistoryFromServer(reply(60, hourly(first, 3)));
    QTRY_COMPARE(chart.candles()->dataCount(), 3);
    QCOMPARE(shown(chart), QStringLiteral("QCPItemLine | ") + loaded);
    QCOMPARE(chart.priceTag()->value(), 1.103);
    chart.onTick(tick(newest + 2, 1.1012, 5));
    QCOMPARE(shown(chart), QStringLiteral("QCPItemLine | 1.10120"));
}

void tst_LiveCandle::aPriceOutsideThePriceAxisWidensIt()
{
    LiveChart live(60, hourly(1709510400, 3));
    QVERIFY(live.loaded);
    const QCPRange before = live.chart->yAxis2->range();
    live.chart->onTick(tick(1709510400 + 7201, before.upper + 0.01, 5));
    QCOMPARE(live.chart->yAxis2->range().upper, before.upper + 0.01 + 0.00005);
    QCOMPARE(live.chart->yAxis2->range().lower, before.lower);
    live.chart->onTick(tick(1709510400 + 7202, before.lower - 0.01, 3));
    QCOMPARE(live.chart->yAxis2->range().lower, before.lower - 0.01 - 0.005);
}

void tst_LiveCandle::aNewBarScrollsBackToTheNewest125Bars_data()
{
    QTest::addColumn<int>("bars");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::newRow("50 bars") << 50 << 0.0 << 125.0;
    QTest::newRow("500 bars") << 500 << 375.0 << 500.0;
}

void tst_LiveCandle::aNewBarScrollsBackToTheNewest125Bars()
{
    QFETCH(int, bars);
    QFETCH(double, lower);
    QFETCH(double, upper);
    const qlonglong first = 1700000000 / 3600 * 3600;
    LiveChart live(60, hourly(first, bars - 1));
    QVERIFY(live.loaded);
    live.chart->xAxis->setRange(3, 40); // the trader looks at old bars
    live.chart->onTick(tick(first + qlonglong(bars) * 3600, 1.2));
    QCOMPARE(live.chart->xAxis->range().lower, lower);
    QCOMPARE(live.chart->xAxis->range().upper, upper);
}

void tst_LiveCandle::aBurstOfTicksCostsOneRepaint()
{
    const qlonglong first = 1709510400;
    LiveChart live(60, hourly(first, 3));
    QVERIFY(live.loaded);
    live.chart->show();
    QVERIFY(QTest::qWaitForWindowExposed(live.chart.get()));
    QTRY_VERIFY(!live.chart->needsReplot());
    QCoreApplication::processEvents(); // any queued repaint of the load is done

    QSignalSpy replots(live.chart.get(), &QCustomPlot::afterReplot);
    for (int i = 0; i < 500; ++i)
        live.chart->onTick(tick(first + 2 * 3600 + i, 1.1 + i * 1e-5));
    QVERIFY(live.chart->needsReplot());
    QCOMPARE(replots.size(), 0);
    QTRY_VERIFY(!live.chart->needsReplot());
    QCOMPARE(replots.size(), 1);
}

void tst_LiveCandle::aPeriodBelowOneIsOneMinute()
{
    ChartManager manager(nullptr);
    manager.setAccount(1001, QStringLiteral("Main"));
    for (int period : { 0, -5 }) {
        SymbolChartWidget chart(&manager, kSymbol, period);
        QCOMPARE(chart.period(), 1);
    }
    SymbolChartWidget chart(&manager, kSymbol, 0);
    manager.updateChartHistoryFromServer(reply(1, { 1709510400, 1709510460 }));
    QTRY_COMPARE(chart.candles()->dataCount(), 2);
    chart.onTick(tick(1709510460 + 61, 1.2));
    QCOMPARE(chart.candles()->dataCount(), 3);
}

void tst_LiveCandle::aBarOfThePeriodLeftNeverReachesTheNewPeriodsCache()
{
    // The chart is switched from M1 to H1 and shows its M1 bars until the H1
    // history comes. The H1 reply is merged into the cache, and a tick of the
    // next hour is handled before the queued reload reaches the chart, as
    // the terminal's tick flush can be.
    const qint64 day = 1709510400; // 2024-03-04 00:00 UTC
    const qint64 lastMinute = day + 10 * 3600 + 36 * 60;
    TestSupport::LoggedInClient session;
    QVERIFY(session.loggedIn());
    ChartManager manager(&session.client);
    connect(&session.client, &TradeClient::chartHistoryReceived, &manager, &ChartManager::updateChartHistoryFromServer);
    manager.setAccount(TestSupport::LoggedInClient::kLogin, QStringLiteral("Main"));
    SymbolChartWidget chart(&manager, kSymbol, 1);
    chart.resize(800, 600);
    QTRY_COMPARE(session.requests(3).size(), 1);
    session.server.sendJson(reply(1, { lastMinute - 120, lastMinute - 60, lastMinute }));
    QTRY_COMPARE(chart.candles()->dataCount(), 3);

    TestSupport::chooseFromChartMenu(&chart, { QStringLiteral("Timeframes"), QStringLiteral("H1") });
    QCOMPARE(chart.period(), 60);
    QTRY_COMPARE(session.requests(3).size(), 2);
    QCOMPARE(chart.candles()->dataCount(), 3);

    int ticked = 0;
    connect(&manager, &ChartManager::readyChartHistory, &chart, [&](const QString &, int period) {
        if (period == 60 && ticked++ == 0)
            chart.onTick(tick(day + 11 * 3600 + 5, 1.2));
    });
    const QVector<qlonglong> hours{ day + 8 * 3600, day + 9 * 3600, day + 10 * 3600 };
    session.server.sendJson(reply(60, hours));
    QTRY_VERIFY(!barTimesOf(chart).isEmpty() && barTimesOf(chart).constFirst() == hours.constFirst());
    QCOMPARE(ticked, 1);
    QCOMPARE(clockTimes(barTimesOf(chart)), clockTimes(hours));

    QVector<qlonglong> cached;
    for (const CandleStick &bar : manager.candleSticks(kSymbol, 60))
        cached.append(bar.timestamp);
    QCOMPARE(clockTimes(cached), clockTimes(hours));
    manager.waitForFileJobs();
    const QString file = accountFolderPath(QStringLiteral("Main"), TestSupport::LoggedInClient::kLogin)
        + QStringLiteral("/ChartHistory/") + HistoryFile::fileName(kSymbol, 60);
    QVector<qlonglong> written;
    for (const CandleStick &bar : HistoryFile::read(file))
        written.append(bar.timestamp);
    QCOMPARE(clockTimes(written), clockTimes(hours.mid(0, 2)));

    // The H1 bars go on from there.
    chart.onTick(tick(day + 11 * 3600 + 10, 1.2));
    QCOMPARE(clockTimes(barTimesOf(chart)), clockTimes(hours + QVector<qlonglong>{ day + 11 * 3600 }));
    QCOMPARE(manager.candleSticks(kSymbol, 60).size(), 3);
}

void tst_LiveCandle::aTickStampedFarAheadStopsNoChart_data()
{
    QTest::addColumn<qint64>("ahead");
    QTest::addColumn<bool>("opensABar");
    QTest::newRow("two days ahead") << qint64(2 * 86400) << false;
    QTest::newRow("a day and a minute ahead") << qint64(86400 + 60) << false;
    // Within a day a server's clock may be, and its bar is kept.
    QTest::newRow("a day less a minute ahead") << qint64(86400 - 60) << true;
}

// A server's clock jumps for one tick, then its ticks go on as before.
void tst_LiveCandle::aTickStampedFarAheadStopsNoChart()
{
    QFETCH(qint64, ahead);
    QFETCH(bool, opensABar);
    const qlonglong minute = QDateTime::currentSecsSinceEpoch() / 60 * 60;
    LiveChart live(1, { minute - 180, minute - 120, minute - 60 });
    QVERIFY(live.loaded);
    live.chart->onTick(tick(minute - 30, 1.1050));
    const QCPFinancialData before = live.live();

    live.chart->onTick(tick(QDateTime::currentSecsSinceEpoch() + ahead, 1.2000));
    if (!opensABar) {
        QCOMPARE(live.barTimes().size(), 3);
        QCOMPARE(live.live().close, before.close);
        QCOMPARE(live.live().high, before.high);
        QCOMPARE(live.chart->priceTag()->value(), before.close);
    }
    live.chart->onTick(tick(minute + 5, 1.1060));
    live.chart->onTick(tick(minute + 65, 1.1070));
    QVector<qlonglong> times{ minute - 180, minute - 120, minute - 60 };
    if (opensABar) {
        // Every later tick is older than that bar.
        QCOMPARE(live.barTimes().size(), 4);
        QVERIFY(live.barTimes().constLast() > minute + 86400 - 180);
    } else {
        QCOMPARE(clockTimes(live.barTimes()), clockTimes(times + QVector<qlonglong>{ minute, minute + 60 }));
        QCOMPARE(live.live().close, 1.1070);
        QCOMPARE(live.chart->priceTag()->value(), 1.1070);
        // The bars the good ticks finished reached the cache.
        QVector<qlonglong> cached;
        for (const CandleStick &bar : live.manager.candleSticks(kSymbol, 1))
            cached.append(bar.timestamp);
        QCOMPARE(clockTimes(cached), clockTimes(times + QVector<qlonglong>{ minute }));
    }
}

void tst_LiveCandle::valueAxesFitWhatIsInViewByKey()
{
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, 60);
    QVector<CandleStick> bars;
    for (int i = 0; i < 200; ++i)
        bars.append(CandleStick{ 1709510400 + i * 3600, 1.0, 1.0 + i * 0.001, 1.0 - i * 0.001, 1.0 });
    bars[150].high = std::nan("");  // in view, not a number
    bars[20].high = 99.0;           // far out of view
    // Panes are fitted while they are shown.
    QCPAxisRect *rsiPane = chart.indicatorPane(QStringLiteral("RSI"));
    QCPAxisRect *momentumPane = chart.indicatorPane(QStringLiteral("Momentum"));
    rsiPane->setVisible(true);
    momentumPane->setVisible(true);
    chart.setCandleStickData(bars);

    chart.rescaleYAxis(QCPRange(140, 160));
    // One bar beyond each edge (139 and 161) and the live bar (199) count.
    QCOMPARE(chart.yAxis2->range().upper, 1.0 + 199 * 0.001);
    QCOMPARE(chart.yAxis2->range().lower, 1.0 - 199 * 0.001);
    chart.setCandleStickData(bars.mid(0, 170));

    // An indicator series that starts late: its points are found by key,
    // not by their position in the series.
    auto *rsi = static_cast<QCPGraph *>(chart.indicatorLine(QStringLiteral("RSI")));
    QVector<double> keys, values;
    for (int i = 100; i < 200; ++i) {
        keys.append(i);
        values.append(i == 155 ? std::numeric_limits<double>::infinity() : -double(i));
    }
    rsi->setData(keys, values, true);
    auto *momentum = static_cast<QCPGraph *>(chart.indicatorLine(QStringLiteral("Momentum")));
    momentum->setData(keys, QVector<double>(keys.size(), 5.0), true);
    QCPAxis *momentumAxis = momentumPane->axis(QCPAxis::atRight);
    const QCPRange momentumBefore = momentumAxis->range();

    chart.rescaleYAxis(QCPRange(140, 160));
    QCOMPARE(chart.yAxis2->range().upper, 1.0 + 169 * 0.001);
    const QCPRange rsiRange = chart.indicatorPane(QStringLiteral("RSI"))->axis(QCPAxis::atRight)->range();
    QCOMPARE(rsiRange.lower, -161.0);
    QCOMPARE(rsiRange.upper, -139.0);
    // All equal values leave the range as it was; every pane shows the same bars.
    QCOMPARE(momentumAxis->range(), momentumBefore);
    QCOMPARE(chart.indicatorPane(QStringLiteral("RSI"))->axis(QCPAxis::atBottom)->range(), QCPRange(140, 160));
    QCOMPARE(chart.xAxis->range(), QCPRange(140, 160));
}

int main(int argc, char **argv)
{
    // Bars and buckets are UTC: a zone with daylight saving must change nothing.
    qputenv("TZ", "Europe/Berlin");
    QApplication app(argc, argv);
    tst_LiveCandle test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_livecandle.moc"
