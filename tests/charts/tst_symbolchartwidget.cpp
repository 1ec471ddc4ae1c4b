// The chart window: its panes, its candles from the cache and the server,
// the change of timeframe, its colours and saved drawings, and how it looks.

#include "symbolchartwidget.h"

#include "axistag.h"
#include "candletext.h"
#include "chartfixture.h"
#include "chartmanager.h"
#include "chartsettingsfile.h"
#include "historyfile.h"
#include "loggedinclient.h"
#include "mydatetimeticker.h"
#include "testsupport.h"
#include "workspacefiles.h"

#include <QAction>
#include <QDateTime>
#include <QJsonArray>
#include <QLabel>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace {

const QString kServer = QStringLiteral("Main");
constexpr qint64 kLogin = TestSupport::LoggedInClient::kLogin;
const QString kSymbol = QStringLiteral("EURUSD");
constexpr qlonglong kFirstBar = 1709510400; // 2024-03-04 00:00 UTC

QVector<CandleStick> hourlyBars(int count, qlonglong first = kFirstBar)
{
    QVector<CandleStick> bars;
    double price = 1.0850;
    for (int i = 0; i < count; ++i) {
        // A gentle wave, so that candles rise and fall.
        const double open = price;
        const double close = open + 0.0012 * std::sin(i * 0.35) + 0.0003 * std::cos(i * 1.7);
        bars.append(CandleStick{ first + qlonglong(i) * 3600, open, qMax(open, close) + 0.0004,
                                 qMin(open, close) - 0.0004, close });
        price = close;
    }
    return bars;
}

QJsonObject reply(int period, const QVector<CandleStick> &bars)
{
    QJsonArray array;
    for (const CandleStick &b : bars)
        array.append(QJsonObject{ { "datetime", b.timestamp }, { "open", b.open }, { "high", b.high },
                                  { "low", b.low }, { "close", b.close } });
    return QJsonObject{ { "res_code", 3 }, { "symbol", kSymbol }, { "interval", period }, { "array", array } };
}

QString settingsPath(int period, qint64 login = kLogin)
{
    return accountFolderPath(kServer, login) + QStringLiteral("/ChartSettings/")
        + ChartSettingsFile::fileName(kSymbol, period);
}

void writeSettings(int period, const ChartSettings &settings)
{
    QVERIFY(QDir().mkpath(QFileInfo(settingsPath(period)).path()));
    QFile file(settingsPath(period));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ChartSettingsFile::encode(settings));
}

ChartSettings readSettings(int period, qint64 login = kLogin)
{
    ChartSettings settings;
    QFile file(settingsPath(period, login));
    if (file.open(QIODevice::ReadOnly))
        ChartSettingsFile::decode(file.readAll(), &settings);
    return settings;
}

// A hand-made file as the drawing tools will write it.
ChartSettings drawings()
{
    ChartSettings settings;
    settings.colors = defaultChartColors();
    settings.colors[BackgroundColor] = QColor(0x10, 0x18, 0x28);
    settings.colors[GridColor] = QColor(0x30, 0x38, 0x48);
    settings.colors[ObjectColor] = QColor(Qt::yellow);
    settings.objects = { ChartObject{ 0, 1.0860, 40, 1.0860, QStringLiteral("Horizontal Line 7") },
                         ChartObject{ 10, 1.0820, 60, 1.0890, QStringLiteral("Trend Line 8") },
                         ChartObject{ 30, 1.0, 30, 1.1, QStringLiteral("Vertical Line 9") },
                         ChartObject{ 20, 1.08, 50, 1.08, QStringLiteral("Fibonacci 10 (0%)") } };
    return settings;
}

template <typename Item>
int itemsOf(const QCustomPlot &plot, bool visibleOnly = false)
{
    int count = 0;
    for (int i = 0; i < plot.itemCount(); ++i) {
        const QCPAbstractItem *item = plot.item(i);
        if (qobject_cast<const Item *>(item) && (!visibleOnly || item->visible()))
            ++count;
    }
    return count;
}

// Bar times as minutes from `minute0`: "-1 0 1".
QString minutesOf(const QVector<qint64> &times, qint64 minute0)
{
    QStringList minutes;
    for (qint64 time : times)
        minutes.append(QString::number((time - minute0) / 60));
    return minutes.join(QLatin1Char(' '));
}

QString minutesOf(const QVector<CandleStick> &bars, qint64 minute0)
{
    QVector<qint64> times;
    for (const CandleStick &bar : bars)
        times.append(bar.timestamp);
    return minutesOf(times, minute0);
}

QString minutesOnThePlot(const SymbolChartWidget &chart, qint64 minute0)
{
    QVector<qint64> times;
    for (double time : chart.timeTicker()->timestamps())
        times.append(qint64(time));
    return minutesOf(times, minute0);
}

QAction *timeframe(QObject *parent, const QString &label)
{
    return new QAction(label, parent);
}

} // namespace

class tst_SymbolChartWidget : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestSupport::resetConfigRoot(); }

    void aNewChartHasItsTitlePanesAndCandles();
    void aChartAsksTheServerOnlyForWhatTheCacheLacks_data();
    void aChartAsksTheServerOnlyForWhatTheCacheLacks();
    void theViewShowsTheNewest125Bars_data();
    void theViewShowsTheNewest125Bars();
    void onlyHistoryOfItsOwnSymbolAndPeriodReloadsTheChart();
    void aTimeframeChangeSavesTheOldPeriodAndLoadsTheNew();
    void aChartNoLongerShownIsNotAskedForAgain_data();
    void aChartNoLongerShownIsNotAskedForAgain();
    void barsMadeWhileTheChartWaitsStayOnThePlotAndLeaveNoHole();
    void barsFinishedWhileTheAnswerTravelsStayWithTheBarInProgress_data();
    void barsFinishedWhileTheAnswerTravelsStayWithTheBarInProgress();
    void aBarBegunMidMinuteKeepsWhatTheServerSawOfIt_data();
    void aBarBegunMidMinuteKeepsWhatTheServerSawOfIt();
    void savedColoursAndDrawingsComeBackAndAreSavedAtClose();
    void aChartClosedBeforeItsHistoryCameKeepsItsSavedDrawings();
    void aChartOfAnAccountThatLoggedOutSavesNothing();
    void timeLabelsNeverOverlap_data();
    void timeLabelsNeverOverlap();
    void theChartLooksAsATraderExpects_data();
    void theChartLooksAsATraderExpects();
};

void tst_SymbolChartWidget::aNewChartHasItsTitlePanesAndCandles()
{
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, 240);
    QCOMPARE(chart.windowTitle(), QStringLiteral("EURUSD, H4"));
    auto *title = chart.findChildren<QLabel *>().value(0);
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Chart: EURUSD Time Frame: H4"));
    QCOMPARE(title->styleSheet(), QStringLiteral("QLabel { color: #ffffffff; font-size: 12px}"));
    QCOMPARE(chart.sizeHint(), QSize(800, 600));
    QCOMPARE(chart.drawState, 0);
    QCOMPARE(chart.candles()->name(), QStringLiteral("Candlestick"));
    QCOMPARE(chart.candles()->chartStyle(), QCPFinancial::csCandlestick);
    QCOMPARE(chart.candles()->width(), 0.6);
    QVERIFY(!chart.yAxis->visible());
    QVERIFY(chart.yAxis2->visible());

    // Sixteen indicator panes wait outside the layout; overlays are hidden.
    for (const char *pane : { "Adx", "MACD", "RSI", "RelativeVigorIndex", "BullsPower" }) {
        QVERIFY2(chart.indicatorPane(QLatin1String(pane)), pane);
        QVERIFY(!chart.indicatorPane(QLatin1String(pane))->visible());
    }
    QCOMPARE(chart.plotLayout()->elementCount(), 1);
    QVERIFY(qobject_cast<QCPBars *>(chart.indicatorLine(QStringLiteral("MACD"))));
    QCOMPARE(chart.indicatorLine(QStringLiteral("signal"))->valueAxis(),
             chart.indicatorPane(QStringLiteral("MACD"))->axis(QCPAxis::atRight));
    QVERIFY(!chart.indicatorLine(QStringLiteral("jaws"))->visible());
    QCOMPARE(chart.indicatorLine(QStringLiteral("jaws"))->valueAxis(), chart.yAxis2);
    QVERIFY(chart.overlaySwitch(QStringLiteral("Alligator"))->visible());

    chart.setChartStyle(0);
    QCOMPARE(chart.candles()->chartStyle(), QCPFinancial::csOhlc);
    chart.setChartStyle(1);
    QCOMPARE(chart.candles()->chartStyle(), QCPFinancial::csCandlestick);

    // A chart with a monthly period of another number is labelled MN.
    SymbolChartWidget monthly(&manager, kSymbol, 43200);
    QCOMPARE(monthly.windowTitle(), QStringLiteral("EURUSD, MN"));
}

void tst_SymbolChartWidget::aChartAsksTheServerOnlyForWhatTheCacheLacks_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("cachedBars");
    QTest::newRow("H1, nothing cached: 2000 bars back") << 60 << 0;
    QTest::newRow("MN, nothing cached: from the beginning") << 40000 << 0;
    QTest::newRow("H1 with cached bars: from the newest on") << 60 << 30;
}

void tst_SymbolChartWidget::aChartAsksTheServerOnlyForWhatTheCacheLacks()
{
    QFETCH(int, period);
    QFETCH(int, cachedBars);
    TestSupport::LoggedInClient session;
    QVERIFY(session.loggedIn());
    ChartManager manager(&session.client);
    manager.setAccount(kLogin, kServer);
    // Asked once the account's files are read, a request leaves at once.
    QTRY_VERIFY(!manager.isLoadingHistory());
    // The cache holds the answer to an earlier chart's request.
    const int earlier = cachedBars > 0 ? 1 : 0;
    if (cachedBars > 0) {
        manager.requestChartHistory(kSymbol, period, 0, -1);
        manager.updateChartHistoryFromServer(reply(period, hourlyBars(cachedBars)));
    }

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    SymbolChartWidget chart(&manager, kSymbol, period);
    // What the cache holds is shown at once.
    QCOMPARE(chart.candles()->dataCount(), cachedBars);
    QTRY_COMPARE(session.requests(3).size(), earlier + 1);
    const QJsonObject request = session.requests(3).last();
    QCOMPARE(request.value("symbol").toString(), kSymbol);
    QCOMPARE(request.value("interval").toInt(), period);
    QCOMPARE(request.value("to").toInt(), -1);
    const qint64 from = qint64(request.value("from").toDouble());
    if (cachedBars > 0)
        QCOMPARE(from, hourlyBars(cachedBars).last().timestamp);
    else if (period == 40000)
        QCOMPARE(from, qint64(0));
    else
        QVERIFY(qAbs(from - (now - qint64(period) * 120000)) < 10);
}

void tst_SymbolChartWidget::theViewShowsTheNewest125Bars_data()
{
    QTest::addColumn<int>("bars");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::newRow("10 bars start at the left edge") << 10 << 0.0 << 125.0;
    QTest::newRow("300 bars") << 300 << 175.0 << 300.0;
}

void tst_SymbolChartWidget::theViewShowsTheNewest125Bars()
{
    QFETCH(int, bars);
    QFETCH(double, lower);
    QFETCH(double, upper);
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, 60);
    chart.setCandleStickData(hourlyBars(bars));
    QCOMPARE(chart.xAxis->range(), QCPRange(lower, upper));
    QCOMPARE(chart.indicatorPane(QStringLiteral("RSI"))->axis(QCPAxis::atBottom)->range(), QCPRange(lower, upper));
    QCOMPARE(chart.barKeys().size(), bars);
    QCOMPARE(chart.timeTicker()->timestamps().size(), bars);
    QCOMPARE(chart.xAxis->ticker().data(), static_cast<QCPAxisTicker *>(chart.timeTicker().data()));
}

void tst_SymbolChartWidget::onlyHistoryOfItsOwnSymbolAndPeriodReloadsTheChart()
{
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, 60);
    manager.updateChartHistoryFromServer(reply(60, hourlyBars(30)));
    QTRY_COMPARE(chart.candles()->dataCount(), 30);

    // The trader looks at old bars; history of other charts leaves the view be.
    chart.xAxis->setRange(0, 10);
    manager.requestChartHistory(kSymbol, 5, 0, -1);
    manager.updateChartHistoryFromServer(reply(5, hourlyBars(40)));
    QJsonObject other = reply(60, hourlyBars(50));
    other.insert("symbol", "GBPUSD");
    manager.requestChartHistory(QStringLiteral("GBPUSD"), 60, 0, -1);
    manager.updateChartHistoryFromServer(other);
    QCoreApplication::processEvents(); // the queued announcements reach the chart
    QCOMPARE(chart.xAxis->range(), QCPRange(0, 10));
    QCOMPARE(chart.candles()->dataCount(), 30);

    // Every reply for the chart reloads all bars and scrolls to the newest.
    manager.requestChartHistory(kSymbol, 60, 0, -1);
    manager.updateChartHistoryFromServer(reply(60, hourlyBars(200).mid(30)));
    QTRY_COMPARE(chart.candles()->dataCount(), 200);
    QCOMPARE(chart.xAxis->range(), QCPRange(75, 200));
}

void tst_SymbolChartWidget::aTimeframeChangeSavesTheOldPeriodAndLoadsTheNew()
{
    writeSettings(60, drawings());
    TestSupport::LoggedInClient session;
    QVERIFY(session.loggedIn());
    ChartManager manager(&session.client);
    manager.setAccount(kLogin, kServer);
    QTRY_VERIFY(!manager.isLoadingHistory());
    SymbolChartWidget chart(&manager, kSymbol, 60);
    manager.updateChartHistoryFromServer(reply(60, hourlyBars(80)));
    QTRY_COMPARE(itemsOf<QCPItemStraightLine>(chart), 2);
    QSignalSpy changed(&chart, &SymbolChartWidget::timeframeChanged);
    QObject actions;

    QTest::ignoreMessage(QtWarningMsg, "Invalid timeframe action label:  \"X7\"");
    chart.onTimeframeChanged(timeframe(&actions, QStringLiteral("X7")));
    QCOMPARE(chart.period(), 60);
    QCOMPARE(chart.windowTitle(), QStringLiteral("EURUSD, X7"));
    QVERIFY(changed.isEmpty());
    QTest::ignoreMessage(QtWarningMsg, "Null timeframe action.");
    chart.onTimeframeChanged(nullptr);
    QTest::ignoreMessage(QtWarningMsg, "Empty action label.");
    chart.onTimeframeChanged(timeframe(&actions, QString()));

    QVERIFY(QFile::remove(settingsPath(60)));
    chart.onTimeframeChanged(timeframe(&actions, QStringLiteral("H4")));
    QCOMPARE(chart.period(), 240);
    QCOMPARE(chart.windowTitle(), QStringLiteral("EURUSD, H4"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toInt(), 240);
    // The period left was saved, drawings and all.
    QCOMPARE(readSettings(60).objects.size(), 3);
    // Its drawings are kept but no longer shown at the new period's bars.
    QCOMPARE(itemsOf<QCPItemStraightLine>(chart, true), 0);
    QCOMPARE(itemsOf<QCPItemLine>(chart, true), 1); // the live price tag's arrow
    QTRY_COMPARE(session.requests(3).size(), 2);
    QCOMPARE(session.requests(3).last().value("interval").toInt(), 240);

    chart.onTimeframeChanged(timeframe(&actions, QStringLiteral("H1")));
    QCOMPARE(itemsOf<QCPItemStraightLine>(chart, true), 2);
    QCOMPARE(changed.size(), 2);
    // The same period again: nothing reloads.
    chart.onTimeframeChanged(timeframe(&actions, QStringLiteral("H1")));
    QCOMPARE(changed.size(), 2);
}

void tst_SymbolChartWidget::aChartNoLongerShownIsNotAskedForAgain_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("askedAgain");
    QTest::newRow("the chart closed") << "close" << false;
    QTest::newRow("its period changed from the menu") << "period" << false;
    QTest::newRow("one of two charts of it closed") << "close one" << true;
}

// The server never answers. Once no chart shows the symbol and period, nobody
// waits for them: they are not asked again.
void tst_SymbolChartWidget::aChartNoLongerShownIsNotAskedForAgain()
{
    QFETCH(QString, then);
    QFETCH(bool, askedAgain);
    TestSupport::LoggedInClient session;
    QVERIFY(session.loggedIn());
    ChartManager manager(&session.client, 300);
    const auto asks = [&](const QString &symbol, int period) {
        return session.server.chartHistoryRequests(symbol, period).size();
    };
    auto chart = std::make_unique<SymbolChartWidget>(&manager, kSymbol, 60);
    std::unique_ptr<SymbolChartWidget> second;
    if (then == QLatin1String("close one"))
        second = std::make_unique<SymbolChartWidget>(&manager, kSymbol, 60);
    // Two charts of it ask once.
    QTRY_COMPARE(asks(kSymbol, 60), 1);
    if (then == QLatin1String("period")) {
        TestSupport::chooseFromChartMenu(chart.get(), { "Timeframes", "H4" });
        QCOMPARE(chart->period(), 240);
        QTRY_COMPARE(asks(kSymbol, 240), 1);
    } else {
        chart.reset();
    }

    // A chart opened now is asked again twice; the first chart's repeat would
    // have come before the second of them.
    SymbolChartWidget witness(&manager, QStringLiteral("GBPUSD"), 60);
    QTRY_COMPARE_WITH_TIMEOUT(asks(QStringLiteral("GBPUSD"), 60), 3, 10000);
    if (askedAgain)
        QVERIFY(asks(kSymbol, 60) >= 2);
    else
        QCOMPARE(asks(kSymbol, 60), 1);
}

// An M1 chart whose history file ends two hours ago goes on with the market
// while the server leaves its request unanswered. The bars its ticks make
// stay on its plot, but a second chart of it and the repeat start from the
// file's newest bar, and the file never ends with a bar after a gap: the
// answer fills it, on the plots and on disk.
void tst_SymbolChartWidget::barsMadeWhileTheChartWaitsStayOnThePlotAndLeaveNoHole()
{
    constexpr qint64 kFileNewest = 1699999980; // a minute's start
    constexpr qint64 kLive = kFileNewest + 7200;
    const auto minuteBar = [](qint64 time) { return CandleStick{ time, 1.1, 1.102, 1.098, 1.101 }; };
    const QVector<CandleStick> onDisk = { minuteBar(kFileNewest - 120), minuteBar(kFileNewest - 60),
                                          minuteBar(kFileNewest) };
    const QString file = accountFolderPath(kServer, kLogin) + QStringLiteral("/ChartHistory/EURUSD_1");
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QVERIFY(TestSupport::writeFile(file, HistoryFile::encode(onDisk)));
    TestSupport::LoggedInClient session;
    QVERIFY(session.loggedIn());
    ChartManager manager(&session.client, 300);
    QObject::connect(&session.client, &TradeClient::chartHistoryReceived, &manager,
                     &ChartManager::updateChartHistoryFromServer);
    manager.setAccount(kLogin, kServer);
    QTRY_VERIFY(!manager.isLoadingHistory());
    const auto asks = [&] { return session.server.chartHistoryRequests(kSymbol, 1); };

    SymbolChartWidget chart(&manager, kSymbol, 1);
    QCOMPARE(chart.candles()->dataCount(), onDisk.size());
    // Two ticks two hours on: the first opens a bar, the second finishes it.
    chart.onTick(TestSupport::chartTick(kSymbol, kLive + 5, 1.11));
    chart.onTick(TestSupport::chartTick(kSymbol, kLive + 65, 1.12));
    QCOMPARE(chart.candles()->dataCount(), onDisk.size() + 2);
    SymbolChartWidget second(&manager, kSymbol, 1);
    QCOMPARE(second.candles()->dataCount(), onDisk.size());

    QTRY_VERIFY_WITH_TIMEOUT(asks().size() >= 2, 10000);
    QCOMPARE(asks().at(0).value("from").toDouble(), double(kFileNewest));
    QCOMPARE(asks().at(1), asks().at(0));
    manager.waitForFileJobs();
    QCOMPARE(HistoryFile::read(file), onDisk);
    QCOMPARE(chart.candles()->dataCount(), onDisk.size() + 2);

    QVector<CandleStick> answer;
    for (qint64 time = kFileNewest; time <= kLive + 60; time += 60)
        answer.append(minuteBar(time));
    session.server.sendJson(reply(1, answer));
    QTRY_COMPARE(chart.candles()->dataCount(), 2 + answer.size());
    QTRY_COMPARE(second.candles()->dataCount(), 2 + answer.size());
    manager.waitForFileJobs();
    const QVector<CandleStick> written = HistoryFile::read(file);
    QCOMPARE(written.size(), 2 + answer.size() - 1);
    for (int i = 1; i < written.size(); ++i)
        QCOMPARE(written.at(i).timestamp - written.at(i - 1).timestamp, qint64(60));
}

void tst_SymbolChartWidget::barsFinishedWhileTheAnswerTravelsStayWithTheBarInProgress_data()
{
    QTest::addColumn<int>("fileNewest");
    QTest::addColumn<QVector<int>>("answer");
    QTest::addColumn<int>("answerIn");
    // Minutes from M, the minute in which the server builds its answer; it
    // comes in minute `answerIn`, in the middle of the bar forming then.
    QTest::newRow("the answer built in M comes after the ticks finished M and M+1")
        << -1 << QVector<int>{ -1, 0 } << 2;
    QTest::newRow("the answer built in M comes after the ticks finished M") << -1 << QVector<int>{ -1, 0 } << 1;
    QTest::newRow("the answer first") << -1 << QVector<int>{ -1, 0 } << -1;
    QTest::newRow("an answer that ends 12 minutes before M") << -13 << QVector<int>{ -13, -12 } << 2;
    QTest::newRow("an empty answer") << -1 << QVector<int>{} << 2;
}

// An M1 chart opens on its history file and asks for the rest. The chart's
// ticks go on minute by minute to M+4, while the answer comes. The chart shows
// every minute once, the bar in progress at the answer keeps its open, high
// and low, and the cache and the file hold every bar finished.
void tst_SymbolChartWidget::barsFinishedWhileTheAnswerTravelsStayWithTheBarInProgress()
{
    QFETCH(int, fileNewest);
    QFETCH(QVector<int>, answer);
    QFETCH(int, answerIn);
    constexpr qint64 kM = 1700000040; // a minute's start
    const auto at = [](int minute) { return kM + qint64(minute) * 60; };
    const auto minuteBar = [&](int minute) { return CandleStick{ at(minute), 1.1, 1.102, 1.098, 1.101 }; };
    const QString file = accountFolderPath(kServer, kLogin) + QStringLiteral("/ChartHistory/EURUSD_1");
    QVERIFY(TestSupport::writeFile(file, HistoryFile::encode({ minuteBar(fileNewest - 2), minuteBar(fileNewest - 1),
                                                                minuteBar(fileNewest) })));
    TestSupport::LoggedInClient session;
    QVERIFY(session.loggedIn());
    ChartManager manager(&session.client);
    QObject::connect(&session.client, &TradeClient::chartHistoryReceived, &manager,
                     &ChartManager::updateChartHistoryFromServer);
    manager.setAccount(kLogin, kServer);
    QTRY_VERIFY(!manager.isLoadingHistory());
    SymbolChartWidget chart(&manager, kSymbol, 1);
    QTRY_COMPARE(session.server.chartHistoryRequests(kSymbol, 1).size(), 1);

    QVector<CandleStick> answerBars;
    for (int minute : answer)
        answerBars.append(CandleStick{ at(minute), 1.2, 1.203, 1.197, 1.2 });
    // The bar of each minute opens at its own price, then rises, falls and
    // closes in its own order.
    const auto price = [](int minute) { return 1.3 + minute * 0.001; };
    const auto barOf = [&](int minute) {
        return CandleStick{ at(minute), price(minute), price(minute) + 0.0005, price(minute) - 0.0004,
                            price(minute) + 0.0001 };
    };
    const auto tickAt = [&](int minute, int second, double bid) {
        chart.onTick(TestSupport::chartTick(kSymbol, at(minute) + second, bid));
    };
    // Whether the chart reloaded: it has a new time axis then.
    const auto answered = [&] {
        const QSharedPointer<MyDateTimeTicker> before = chart.timeTicker();
        session.server.sendJson(reply(1, answerBars));
        return QTest::qWaitFor([&] { return chart.timeTicker() != before; });
    };
    // Every minute from the file's first bar to `last`.
    const auto everyMinuteTo = [&](int last) {
        QStringList minutes;
        for (int minute = fileNewest - 2; minute <= last; ++minute)
            minutes.append(QString::number(minute));
        return minutes.join(QLatin1Char(' '));
    };

    if (answerIn <= fileNewest)
        QVERIFY(answered());
    for (int minute = fileNewest + 1; minute <= 4; ++minute) {
        tickAt(minute, 5, price(minute));
        tickAt(minute, 20, barOf(minute).high);
        if (minute == answerIn) {
            QVERIFY(answered());
            QCOMPARE(minutesOnThePlot(chart, kM), everyMinuteTo(minute));
            const QCPFinancialData live = *(chart.candles()->data()->constEnd() - 1);
            QCOMPARE(live.open, price(minute));
            QCOMPARE(live.high, barOf(minute).high);
            QCOMPARE(live.low, price(minute));
        }
        tickAt(minute, 40, barOf(minute).low);
        tickAt(minute, 50, barOf(minute).close);
    }

    QCOMPARE(minutesOnThePlot(chart, kM), everyMinuteTo(4));
    const QVector<CandleStick> cached = manager.candleSticks(kSymbol, 1);
    QCOMPARE(minutesOf(cached, kM), everyMinuteTo(3));
    if (answerIn > fileNewest) {
        // The bar in progress at the answer went on with its first prices.
        QCOMPARE(cached.at(cached.size() - 4 + answerIn), barOf(answerIn));
    }
    manager.waitForFileJobs();
    QCOMPARE(HistoryFile::read(file), cached);
}

void tst_SymbolChartWidget::aBarBegunMidMinuteKeepsWhatTheServerSawOfIt_data()
{
    QTest::addColumn<QString>("answerAt");
    QTest::addColumn<bool>("relogin");
    QTest::newRow("the answer built in M comes after M") << "M+1" << false;
    QTest::newRow("the answer first, in M") << "M" << false;
    QTest::newRow("a re-login in M reloads the chart, the answer comes after M") << "M+1" << true;
}

// An M1 chart opens on its history file in the middle of minute M and asks
// for the rest; its ticks make its own bar of M from M:30. The server built
// its answer at M:20, when its bar of M held the minute's open and its high
// and low so far. Wherever the two meet (the bar the chart finished, the bar
// in progress at the answer, the bar kept across a reload at a re-login),
// the plot, the cache and the file keep the server's open, the higher high,
// the lower low and the chart's close.
void tst_SymbolChartWidget::aBarBegunMidMinuteKeepsWhatTheServerSawOfIt()
{
    QFETCH(QString, answerAt);
    QFETCH(bool, relogin);
    constexpr qint64 kM = 1700000040; // a minute's start
    const auto at = [](int minute, int second = 0) { return kM + qint64(minute) * 60 + second; };
    const auto minuteBar = [&](int minute) { return CandleStick{ at(minute), 1.29, 1.292, 1.288, 1.291 }; };
    const QString file = accountFolderPath(kServer, kLogin) + QStringLiteral("/ChartHistory/EURUSD_1");
    QVERIFY(TestSupport::writeFile(file, HistoryFile::encode({ minuteBar(-3), minuteBar(-2), minuteBar(-1) })));
    TestSupport::LoggedInClient session;
    QVERIFY(session.loggedIn());
    ChartManager manager(&session.client);
    QObject::connect(&session.client, &TradeClient::chartHistoryReceived, &manager,
                     &ChartManager::updateChartHistoryFromServer);
    manager.setAccount(kLogin, kServer);
    QTRY_VERIFY(!manager.isLoadingHistory());
    SymbolChartWidget chart(&manager, kSymbol, 1);
    QTRY_COMPARE(session.server.chartHistoryRequests(kSymbol, 1).size(), 1);

    const auto tickAt = [&](int second, double bid) {
        chart.onTick(TestSupport::chartTick(kSymbol, at(0, second), bid));
    };
    const auto answered = [&] {
        const QSharedPointer<MyDateTimeTicker> before = chart.timeTicker();
        session.server.sendJson(reply(1, { CandleStick{ at(-1), 1.29, 1.2915, 1.2885, 1.2905 },
                                           CandleStick{ at(0), 1.3000, 1.3080, 1.2980, 1.3040 } }));
        return QTest::qWaitFor([&] { return chart.timeTicker() != before; });
    };
    tickAt(30, 1.3050);
    tickAt(40, 1.3100);
    if (relogin) {
        QSignalSpy loggedIn(&session.client, &TradeClient::loginSuccess);
        session.server.dropConnections();
        QVERIFY(loggedIn.wait(10000));
        // As the window's workspace reload does for every chart still open.
        chart.loadChartData();
        QTRY_COMPARE(session.server.chartHistoryRequests(kSymbol, 1, 2).size(), 1);
    }
    tickAt(50, 1.3030);
    tickAt(55, 1.3060);
    const CandleStick expected{ at(0), 1.3000, 1.3100, 1.2980, 1.3060 };
    if (answerAt == QLatin1String("M")) {
        QVERIFY(answered());
        const QCPFinancialData live = *(chart.candles()->data()->constEnd() - 1);
        QCOMPARE(CandleStick({ at(0), live.open, live.high, live.low, live.close }), expected);
    }
    chart.onTick(TestSupport::chartTick(kSymbol, at(1, 5), 1.3070));
    if (answerAt == QLatin1String("M+1"))
        QVERIFY(answered());

    const QVector<double> times = chart.timeTicker()->timestamps();
    const int m = times.indexOf(double(at(0)));
    QCOMPARE(minutesOnThePlot(chart, kM), QStringLiteral("-3 -2 -1 0 1"));
    QCOMPARE(CandleStick({ at(0), chart.barOpens().at(m), chart.barHighs().at(m), chart.barLows().at(m),
                           chart.barCloses().at(m) }),
             expected);
    QCOMPARE(manager.candleSticks(kSymbol, 1).constLast(), expected);
    manager.waitForFileJobs();
    QCOMPARE(HistoryFile::read(file).constLast(), expected);
    QCOMPARE(QFileInfo(file).size(), qint64(4 * HistoryFile::kRecordSize));
}

void tst_SymbolChartWidget::savedColoursAndDrawingsComeBackAndAreSavedAtClose()
{
    writeSettings(60, drawings());
    QSettings(QStringLiteral("Brovane"), QStringLiteral("Client")).setValue(QStringLiteral("EURUSD_objects"), 12);
    ChartManager manager(nullptr);
    manager.setAccount(kLogin, kServer);
    {
        SymbolChartWidget chart(&manager, kSymbol, 60);
        QCOMPARE(chart.chartColors(), drawings().colors);
        QCOMPARE(chart.yAxis2->grid()->pen().color(), QColor(0x30, 0x38, 0x48));

        manager.updateChartHistoryFromServer(reply(60, hourlyBars(80)));
        // Straight lines for the horizontal and the vertical line, a segment for
        // the trend line (beside the price tag's arrow); no Fibonacci record.
        QTRY_COMPARE(itemsOf<QCPItemStraightLine>(chart), 2);
        QCOMPARE(itemsOf<QCPItemLine>(chart), 1 + 2);
        QCOMPARE(chart.objectRecords(), drawings().objects.mid(0, 3));
        QCOMPARE(chart.objectRecords().at(1).name, QStringLiteral("Trend Line 8"));
        QCOMPARE(chart.objectTagValues(), QList<double>({ 1.0860 }));

        // A second reply rebuilds nothing.
        manager.requestChartHistory(kSymbol, 60, 0, -1);
        manager.updateChartHistoryFromServer(reply(60, hourlyBars(81)));
        QTRY_COMPARE(chart.candles()->dataCount(), 81);
        QCOMPARE(itemsOf<QCPItemStraightLine>(chart), 2);

        chart.setBullCandleColor(QColor(Qt::darkGreen));
    }
    const ChartSettings saved = readSettings(60);
    QCOMPARE(saved.colors.at(BullCandleColor), QColor(Qt::darkGreen));
    QCOMPARE(saved.colors.at(BackgroundColor), QColor(0x10, 0x18, 0x28));
    QCOMPARE(saved.objects, drawings().objects.mid(0, 3));
    QCOMPARE(saved.tags, QList<double>({ 1.0860 }));
    QCOMPARE(QSettings(QStringLiteral("Brovane"), QStringLiteral("Client")).value("EURUSD_objects").toInt(), 12);
}

void tst_SymbolChartWidget::aChartClosedBeforeItsHistoryCameKeepsItsSavedDrawings()
{
    writeSettings(60, drawings());
    ChartManager manager(nullptr);
    manager.setAccount(kLogin, kServer);
    {
        SymbolChartWidget chart(&manager, kSymbol, 60);
        chart.setGridColor(QColor(Qt::darkGray));
    }
    const ChartSettings saved = readSettings(60);
    QCOMPARE(saved.colors.at(GridColor), QColor(Qt::darkGray));
    QCOMPARE(saved.objects, drawings().objects);
}

void tst_SymbolChartWidget::aChartOfAnAccountThatLoggedOutSavesNothing()
{
    ChartManager manager(nullptr);
    manager.setAccount(kLogin, kServer);
    auto chart = std::make_unique<SymbolChartWidget>(&manager, kSymbol, 60);
    chart->setBackgroundColor(QColor(Qt::darkRed));
    manager.setAccount(kLogin + 1, kServer);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("account changed")));
    chart.reset();
    QVERIFY(!QFile::exists(settingsPath(60, kLogin + 1)));
    QVERIFY(!QFile::exists(settingsPath(60, kLogin)));
}

void tst_SymbolChartWidget::timeLabelsNeverOverlap_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("one of four tiled charts") << 320;
    QTest::newRow("half a laptop screen") << 560;
    QTest::newRow("a whole screen") << 1600;
}

void tst_SymbolChartWidget::timeLabelsNeverOverlap()
{
    QFETCH(int, width);
    ChartManager manager(nullptr);
    SymbolChartWidget chart(&manager, kSymbol, 60);
    chart.resize(width, 300);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    chart.setCandleStickData(hourlyBars(400));
    chart.replot(QCustomPlot::rpImmediateRefresh);

    const QVector<double> ticks = chart.xAxis->tickVector();
    const QVector<QString> labels = chart.xAxis->tickVectorLabels();
    const QFontMetrics metrics(chart.xAxis->tickLabelFont());
    double previousRight = -1e9;
    int shown = 0;
    for (int i = 0; i < ticks.size(); ++i) {
        if (labels.at(i).isEmpty())
            continue;
        const double centre = chart.xAxis->coordToPixel(ticks.at(i));
        const double half = metrics.boundingRect(QRect(), Qt::AlignCenter, labels.at(i)).width() / 2.0;
        QVERIFY2(centre - half > previousRight, qPrintable(QStringList(labels.toList()).join(QStringLiteral(" | "))));
        previousRight = centre + half;
        ++shown;
    }
    QVERIFY(shown >= 2);
}

void tst_SymbolChartWidget::theChartLooksAsATraderExpects_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("candlesticks") << 1;
    QTest::newRow("bars") << 0;
}

void tst_SymbolChartWidget::theChartLooksAsATraderExpects()
{
    QFETCH(int, style);
    writeSettings(60, drawings());
    ChartManager manager(nullptr);
    manager.setAccount(kLogin, kServer);
    SymbolChartWidget chart(&manager, kSymbol, 60);
    chart.resize(chart.sizeHint());
    chart.setChartStyle(style);
    const QVector<CandleStick> bars = hourlyBars(300);
    manager.updateChartHistoryFromServer(reply(60, bars));
    QTRY_COMPARE(chart.candles()->dataCount(), 300);
    // A live bar in progress, below its open: the tag turns red.
    TickData tick;
    tick.symbol = kSymbol;
    tick.timestamp = bars.last().timestamp + 3600 + 60;
    tick.digits = 5;
    tick.bid = bars.last().close;
    chart.onTick(tick);
    tick.timestamp += 30;
    tick.bid -= 0.0009;
    chart.onTick(tick);
    chart.replot();
    const QImage image = chart.grab().toImage();

    const QByteArray shots = qgetenv("QUOLBIN_CHART_SHOTS");
    if (!shots.isEmpty())
        image.save(QStringLiteral("%1/chart-%2.png").arg(QString::fromLocal8Bit(shots), QTest::currentDataTag()));

    // The saved background fills the plot; the tag sits on the price axis at the bid.
    QCOMPARE(image.pixelColor(5, chart.height() / 2), QColor(0x10, 0x18, 0x28));
    const QRect rect = chart.axisRect()->rect();
    const int tagY = qRound(chart.yAxis2->coordToPixel(tick.bid));
    QCOMPARE(image.pixelColor(rect.right() + 12, tagY), QColor(Qt::white));
    QVERIFY(rect.contains(rect.center()));
    // Candles stand inside the view: the newest bar one unit from the right edge.
    QCOMPARE(chart.xAxis->range(), QCPRange(176, 301));
}

QTEST_MAIN(tst_SymbolChartWidget)
#include "tst_symbolchartwidget.moc"
