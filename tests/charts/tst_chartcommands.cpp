// The main window's chart commands as a trader reaches them: the default
// charts after login, opening and finding a chart, the toolbar's timeframes,
// zoom, styles, drawing tools, window arrangement (charts that fit the area
// after the window changed size) and the colour reset.

#include "client_terminal.h"

#include "axistag.h"
#include "chartfixture.h"
#include "chartmanager.h"
#include "chartsettingsfile.h"
#include "configroot.h"
#include "localhttpservice.h"
#include "localtradeserver.h"
#include "loggedinterminal.h"
#include "modalboxcloser.h"
#include "symbolchartwidget.h"
#include "terminalfixture.h"
#include "testsupport.h"
#include "tradeclient.h"
#include "workspacefiles.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMdiArea>
#include <QMenuBar>
#include <QScrollBar>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The broker list has a fixed port, so this test has a loopback address of its own.
const char *const kBrokerHost = "127.0.0.153";
// The name and login go into the ACCOUNTS file and come back in the expected window title "(1001,
// Local)" and in the account folder path.
const QString kServerName = QStringLiteral("Local");
constexpr qint64 kLogin = 1001;

// Builds a catalogue message the terminal accepts: res_code 8 and an array with one entry per
// name, in the order given, each with 5 digits and a c_size of 100000.
QJsonObject symbolList(const QStringList &names)
{
    QJsonArray array;
    for (const QString &name : names)
        array.append(QJsonObject{ { "symbol", name }, { "digits", 5 }, { "c_size", 100000 } });
    return QJsonObject{ { "res_code", 8 }, { "array", array } };
}

// Counts the wheel events a chart receives and where.
class WheelRecorder : public QObject
{
public:
    QList<QPair<QPoint, int>> wheels;

protected:
    // Records each wheel's position in the chart's own coordinates together with its vertical
    // angle delta, then hands the event on unfiltered so the chart still zooms.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel) {
            const auto *wheel = static_cast<QWheelEvent *>(event);
            wheels.append({ wheel->position().toPoint(), wheel->angleDelta().y() });
        }
        return QObject::eventFilter(watched, event);
    }
};

struct Terminal : TestSupport::TerminalFixture
{
    QMdiArea *graphArea() const { return window->findChild<QMdiArea *>(QStringLiteral("graphArea")); }

    QList<SymbolChartWidget *> charts() const
    {
        QList<SymbolChartWidget *> found;
        // Creation order keeps the charts in the order they were opened, whatever window is
        // active; sub-windows whose widget is not a chart are skipped.
        for (QMdiSubWindow *sub : graphArea()->subWindowList(QMdiArea::CreationOrder)) {
            if (auto *chart = qobject_cast<SymbolChartWidget *>(sub->widget()))
                found.append(chart);
        }
        return found;
    }

    QStringList chartNames() const
    {
        QStringList names;
        for (SymbolChartWidget *chart : charts())
            names.append(QStringLiteral("%1:%2").arg(chart->symbol()).arg(chart->period()));
        return names;
    }

    QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }

    // Clicks the action's button on the first tool bar that shows it.
    bool click(const char *name) const
    {
        QAction *a = action(name);
        // Returns false when no tool bar has a button for the action, so a test fails on a missing
        // button instead of clicking nothing.
        for (QToolBar *bar : window->findChildren<QToolBar *>()) {
            if (QWidget *button = bar->widgetForAction(a)) {
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
        }
        return false;
    }

    // The entry of a menu of the menu bar, clicked as the trader does.
    bool clickMenu(const char *menuName, const char *actionName) const
    {
        auto *bar = window->findChild<QMenuBar *>(QStringLiteral("menubar"));
        auto *menu = window->findChild<QMenu *>(QLatin1String(menuName));
        QAction *entry = action(actionName);
        if (!bar || !menu || !entry)
            return false;
        // Opens the menu by clicking the centre of its title on the menu bar, then clicks the
        // entry and waits for the popup to close; a timeout at either wait gives false.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
            return false;
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
        return QTest::qWaitFor([menu] { return !menu->isVisible(); });
    }

    void activate(SymbolChartWidget *chart) const
    {
        for (QMdiSubWindow *sub : graphArea()->subWindowList()) {
            if (sub->widget() == chart)
                graphArea()->setActiveSubWindow(sub);
        }
    }

    // The close button on the chart's tab, as the trader clicks it.
    bool closeByTab(SymbolChartWidget *chart) const
    {
        // A tab is found by matching its text to the sub-window's title; this gives false when the
        // area has no tab bar.
        auto *tabs = graphArea()->findChild<QTabBar *>();
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            if (tabs->tabText(i) == chart->parentWidget()->windowTitle()) {
                QTest::mouseClick(tabs->tabButton(i, QTabBar::RightSide), Qt::LeftButton);
                return true;
            }
        }
        return false;
    }

    // What of the charts a trader cannot see: a chart beyond the area's
    // viewport, a pane beyond its chart (the time axis and its labels lie in
    // the price pane's bottom margin), or a price tag beyond the candles.
    QString outOfView() const
    {
        QStringList found;
        QWidget *viewport = graphArea()->viewport();
        for (SymbolChartWidget *chart : charts()) {
            // The chart's rectangle in viewport coordinates, which must lie wholly inside the
            // viewport's rect.
            const QRect inArea(chart->mapTo(viewport, QPoint(0, 0)), chart->size());
            if (!viewport->rect().contains(inArea))
                found.append(QStringLiteral("%1 %2 px high at y %3 in a viewport %4 px high")
                                 .arg(chart->symbol())
                                 .arg(inArea.height())
                                 .arg(inArea.top())
                                 .arg(viewport->height()));
            QCPLayoutGrid *layout = chart->plotLayout();
            for (int i = 0; i < layout->elementCount(); ++i) {
                QCPLayoutElement *pane = layout->elementAt(i);
                // A pane is in view only if its bottom is at most height() - 1, the chart's last
                // pixel row.
                if (pane && pane->outerRect().bottom() >= chart->height())
                    found.append(QStringLiteral("%1 pane %2 ends at y %3 in a chart %4 px high")
                                     .arg(chart->symbol())
                                     .arg(i)
                                     .arg(pane->outerRect().bottom())
                                     .arg(chart->height()));
            }
            // The pixel height of the price tag's value on the right axis, which must lie between
            // the candle rect's top and bottom.
            const double tag = chart->yAxis2->coordToPixel(chart->priceTag()->value());
            if (tag < chart->axisRect()->top() || tag > chart->axisRect()->bottom())
                found.append(QStringLiteral("%1 price tag at y %2 beside candles from %3 to %4")
                                 .arg(chart->symbol())
                                 .arg(tag)
                                 .arg(chart->axisRect()->top())
                                 .arg(chart->axisRect()->bottom()));
        }
        // Empty when everything is in view, so tests compare the result with QString() and a
        // failure names each problem.
        return found.join(QLatin1String("; "));
    }
};

} // namespace

class tst_ChartCommands : public QObject
{
    Q_OBJECT

private:
    // The broker list listens once for the whole run, while the trade server and terminal are
    // rebuilt for each test; cleanup destroys the terminal before its server.
    LocalHttpService brokers;
    std::unique_ptr<LocalTradeServer> server;
    std::unique_ptr<Terminal> terminal;

    // A terminal logged in to the local server that has sent its catalogue.
    void logIn(const QStringList &symbols)
    {
        // The ACCOUNTS file is written before the Terminal is built, so the terminal finds this
        // account when it starts and logs in to the local server.
        const QJsonArray accounts{ QJsonObject{ { "account", QString::number(kLogin) }, { "server", server->url() },
                                                { "server_name", kServerName }, { "name", "Trader" },
                                                { "master_password", "secret" }, { "status", "online" } } };
        QVERIFY(TestSupport::writeFile(configRootPath() + QStringLiteral("/ACCOUNTS"),
                                       QJsonDocument(accounts).toJson()));
        terminal = std::make_unique<Terminal>();
        terminal->window->show();
        // The reply's name in the title: the login went through.
        QTRY_COMPARE(terminal->window->windowTitle(), QStringLiteral("Test Trader (1001, Local)"));
        // The catalogue is sent only after the login went through, and the wait holds until the
        // terminal knows every symbol.
        server->sendJson(symbolList(symbols));
        QTRY_COMPARE(terminal->window->symbols().symbolList().size(), symbols.size());
    }

    // History up to the hour of a tick that each chart then takes.
    void fillCharts(const QStringList &symbols)
    {
        // Worked example: 1700000000 % 3600 is 800, so the tick's hour starts at 1699999200 and
        // the first of the 200 hourly bars starts 199 hours before that.
        constexpr qint64 kTickTime = 1700000000;
        const QVector<CandleStick> bars = TestSupport::wavyHourlyBars(200, kTickTime - kTickTime % 3600 - 199 * 3600);
        for (const QString &symbol : symbols)
            server->sendJson(TestSupport::historyReply(symbol, 60, bars));
        for (SymbolChartWidget *chart : terminal->charts())
            QTRY_COMPARE(chart->candles()->dataCount(), bars.size());
        for (const QString &symbol : symbols) {
            // The bid is the last bar's close and the ask 0.0002 above it; both times fall in the
            // last bar's hour, and the wait below checks that the tag took the bid.
            QJsonObject tick = TestSupport::LoggedInTerminal::tick(symbol, bars.last().close, bars.last().close + 0.0002);
            tick.insert(QStringLiteral("timestamp"), kTickTime);
            tick.insert(QStringLiteral("server_time"), kTickTime);
            server->sendJson(tick);
        }
        for (SymbolChartWidget *chart : terminal->charts())
            QTRY_COMPARE(chart->priceTag()->value(), bars.last().close);
    }

private slots:
    void initTestCase()
    {
        // Set before any terminal is built, so each one asks this address for the broker list.
        qputenv("QUOLBIN_BROKER_HOST", kBrokerHost);
        QVERIFY(brokers.listen(QHostAddress(QLatin1String(kBrokerHost)), 9000));
    }

    void init()
    {
        // Each test starts from an empty config root and with no indicator choices carried over
        // from an earlier test.
        TestSupport::resetConfigRoot();
        // The indicator switches remembered per symbol.
        QSettings(QStringLiteral("BroVane"), QStringLiteral("Client")).clear();
        server = std::make_unique<LocalTradeServer>();
        QVERIFY(server->listen());
        // The broker list names the server kServerName at the port that listen() chose for the
        // local trade server.
        const QJsonObject entry{ { "name", kServerName }, { "ipaddr", QStringLiteral("127.0.0.1:%1").arg(server->port()) } };
        brokers.answerWith(200, QJsonDocument(QJsonArray{ QJsonObject{ { "servers", QJsonArray{ entry } } } }).toJson());
    }

    void cleanup()
    {
        terminal.reset();
        server.reset();
    }

    void theFirstFourVisibleSymbolsOpenAsTiledH1Charts_data();
    void theFirstFourVisibleSymbolsOpenAsTiledH1Charts();
    void showChartActivatesTheSymbolsChartOrOpensOne();
    void timeframeButtonsSwitchTheActiveChart();
    void zoomButtonsSendOneWheelNotchToTheActiveChartsCentre();
    void styleButtonsChangeOnlyTheActiveChart();
    void aDrawingToolIsArmedInEveryChartAndEndsInAll();
    void chartWindowsAreArrangedShownAndHidden();
    void defaultColoursResetEveryChartAndItsFile();
    void chartsFitTheAreaAfterTheWindowGrewAndShrank();
    void tiledChartsKeepAThirdForTheCandlesBesideTheirPanes_data();
    void tiledChartsKeepAThirdForTheCandlesBesideTheirPanes();
};

void tst_ChartCommands::theFirstFourVisibleSymbolsOpenAsTiledH1Charts_data()
{
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<QStringList>("charts");
    // Charts open for the first four symbols in alphabetical order, all at H1 (period 60); USDJPY,
    // fifth alphabetically, gets no chart, and the catalogue's own order does not matter.
    QTest::newRow("five symbols") << QStringList{ "USDJPY", "EURUSD", "USDCHF", "AUDUSD", "GBPUSD" }
                                  << QStringList{ "AUDUSD:60", "EURUSD:60", "GBPUSD:60", "USDCHF:60" };
    QTest::newRow("two symbols") << QStringList{ "XAUUSD", "EURUSD" } << QStringList{ "EURUSD:60", "XAUUSD:60" };
}

void tst_ChartCommands::theFirstFourVisibleSymbolsOpenAsTiledH1Charts()
{
    QFETCH(QStringList, symbols);
    QFETCH(QStringList, charts);
    logIn(symbols);
    QTRY_COMPARE(terminal->chartNames(), charts);
    // Tiled: no two windows overlap.
    const QList<QMdiSubWindow *> windows = terminal->graphArea()->subWindowList();
    // Every pair of windows is compared, each pair once.
    for (int i = 0; i < windows.size(); ++i) {
        for (int j = i + 1; j < windows.size(); ++j)
            QVERIFY(!windows.at(i)->geometry().intersects(windows.at(j)->geometry()));
    }
    // The catalogue again: no new chart, and the order dialog knows every symbol.
    server->sendJson(symbolList(symbols + QStringList{ "ZARJPY" }));
    QTRY_COMPARE(terminal->window->symbols().symbolList().size(), symbols.size() + 1);
    QCOMPARE(terminal->chartNames(), charts);
    QComboBox *orderSymbols = nullptr;
    for (QComboBox *box : terminal->window->findChildren<QComboBox *>()) {
        if (box->findText(QStringLiteral("ZARJPY")) >= 0)
            orderSymbols = box;
    }
    QVERIFY2(orderSymbols, "the New Order dialog lists the whole catalogue");
}

void tst_ChartCommands::showChartActivatesTheSymbolsChartOrOpensOne()
{
    logIn({ "AUDUSD", "EURUSD" });
    QTRY_COMPARE(terminal->charts().size(), 2);
    SymbolChartWidget *aud = terminal->window->findChartBySymbol(QStringLiteral("AUDUSD"));
    SymbolChartWidget *eur = terminal->window->findChartBySymbol(QStringLiteral("EURUSD"));
    QVERIFY(aud && eur && aud != eur);
    QVERIFY(!terminal->window->findChartBySymbol(QStringLiteral("GBPUSD")));

    terminal->activate(eur);
    // The symbol already has a chart, so that chart is made active and no window is added.
    terminal->window->showChartGraph(QStringLiteral("AUDUSD"));
    QCOMPARE(terminal->charts().size(), 2);
    QCOMPARE(terminal->graphArea()->activeSubWindow()->widget(), aud);

    terminal->window->showChartGraph(QStringLiteral("GBPUSD"));
    // The new chart comes last in creation order.
    QCOMPARE(terminal->chartNames(), QStringList({ "AUDUSD:60", "EURUSD:60", "GBPUSD:60" }));
    // Never a second window for a symbol.
    terminal->window->showChartGraph(QStringLiteral("GBPUSD"));
    QCOMPARE(terminal->charts().size(), 3);
}

void tst_ChartCommands::timeframeButtonsSwitchTheActiveChart()
{
    logIn({ "AUDUSD", "EURUSD" });
    QTRY_COMPARE(terminal->charts().size(), 2);
    SymbolChartWidget *eur = terminal->charts().at(1);
    terminal->activate(eur);

    // The click switches the active chart's period and title, and the other chart stays at H1.
    QVERIFY(terminal->click("actionM5"));
    QCOMPARE(eur->period(), 5);
    QCOMPARE(eur->windowTitle(), QStringLiteral("EURUSD, M5"));
    QCOMPARE(terminal->charts().at(0)->period(), 60);
    // The chart answers after it switched: the toolbar marks its period.
    QVERIFY(terminal->click("actionH1"));
    QTRY_VERIFY(terminal->action("actionH1")->isChecked());
    QVERIFY(terminal->click("actionMN"));
    // MN is stored as period 40000.
    QCOMPARE(eur->period(), 40000);
    QTRY_VERIFY(terminal->action("actionMN")->isChecked());

    // A period of no button of its own marks MN; checking triggers nothing.
    terminal->window->onTimeframeChanged(1);
    QVERIFY(terminal->action("actionM1")->isChecked());
    terminal->window->onTimeframeChanged(43200);
    QVERIFY(terminal->action("actionMN")->isChecked());
    QCOMPARE(eur->period(), 40000);

    // No active chart: nothing but a warning.
    terminal->graphArea()->setActiveSubWindow(nullptr);
    QTest::ignoreMessage(QtWarningMsg, "No active subwindow.");
    QVERIFY(terminal->click("actionD1"));
    QCOMPARE(eur->period(), 40000);
}

void tst_ChartCommands::zoomButtonsSendOneWheelNotchToTheActiveChartsCentre()
{
    logIn({ "EURUSD" });
    QTRY_COMPARE(terminal->charts().size(), 1);
    SymbolChartWidget *chart = terminal->charts().first();
    terminal->graphArea()->setActiveSubWindow(nullptr);
    // The recorder is not installed yet; this only shows that zooming with no active chart does
    // nothing and does not crash.
    QVERIFY(terminal->click("actionZoomIn")); // no active chart: nothing

    WheelRecorder wheels;
    chart->installEventFilter(&wheels);
    terminal->activate(chart);
    QVERIFY(terminal->click("actionZoomIn"));
    QVERIFY(terminal->click("actionZoomIn"));
    QVERIFY(terminal->click("actionZoomOut"));
    QVERIFY(terminal->click("actionZoomOut"));
    // Integer halves, for example 401 px wide gives x 200.
    const QPoint centre(chart->width() / 2, chart->height() / 2);
    // 120 is one notch of a mouse wheel: positive to zoom in, negative to zoom out, one event per
    // click.
    QCOMPARE(wheels.wheels, (QList<QPair<QPoint, int>>{ { centre, 120 }, { centre, 120 }, { centre, -120 },
                                                          { centre, -120 } }));
}

void tst_ChartCommands::styleButtonsChangeOnlyTheActiveChart()
{
    logIn({ "AUDUSD", "EURUSD" });
    QTRY_COMPARE(terminal->charts().size(), 2);
    const QList<SymbolChartWidget *> charts = terminal->charts();
    terminal->activate(charts.at(0));
    QVERIFY(terminal->click("actionBar_Chart"));
    // Bar Chart gives OHLC bars to the active chart only, and the other chart keeps its
    // candlesticks.
    QCOMPARE(charts.at(0)->candles()->chartStyle(), QCPFinancial::csOhlc);
    QCOMPARE(charts.at(1)->candles()->chartStyle(), QCPFinancial::csCandlestick);
    QVERIFY(terminal->click("actionCandlesticks"));
    QCOMPARE(charts.at(0)->candles()->chartStyle(), QCPFinancial::csCandlestick);
}

void tst_ChartCommands::aDrawingToolIsArmedInEveryChartAndEndsInAll()
{
    logIn({ "AUDUSD", "EURUSD", "GBPUSD" });
    QTRY_COMPARE(terminal->charts().size(), 3);
    // Each chart's drawState, in creation order.
    const auto states = [this] {
        QList<int> found;
        for (SymbolChartWidget *chart : terminal->charts())
            found.append(chart->drawState);
        return found;
    };
    QVERIFY(terminal->click("actionTrendline"));
    QCOMPARE(states(), QList<int>({ 4, 4, 4 }));
    QVERIFY(terminal->click("actionCrosshair"));
    QCOMPARE(states(), QList<int>({ 3, 3, 3 }));
    {
        // Closes the message box that the Fibonacci tool shows and records its count, title and
        // text; the checks after the block need it closed.
        ModalBoxCloser closer;
        QVERIFY(terminal->click("actionFibonacciRetracement"));
        QCOMPARE(closer.count(), 1);
        QCOMPARE(closer.title(), QStringLiteral("Draw Fibonacci Retracement"));
        QCOMPARE(closer.text(), QStringLiteral("Click on the highest Candle in chart first."));
    }
    QCOMPARE(states(), QList<int>({ 5, 5, 5 }));
    // A drawing finished in one chart ends the tool in all of them.
    emit terminal->charts().at(1)->drawStateFinished();
    QCOMPARE(states(), QList<int>({ 0, 0, 0 }));
    QVERIFY(terminal->action("actionCursor")->isChecked());
    QVERIFY(terminal->click("actionHorizontal_Line"));
    QVERIFY(terminal->click("actionCursor"));
    QCOMPARE(states(), QList<int>({ 0, 0, 0 }));
    // A new chart starts with no tool, whatever is armed.
    QVERIFY(terminal->click("actionVertical_Line"));
    terminal->window->showChartGraph(QStringLiteral("XAUUSD"));
    QCOMPARE(terminal->charts().last()->drawState, 0);
}

void tst_ChartCommands::chartWindowsAreArrangedShownAndHidden()
{
    logIn({ "AUDUSD", "EURUSD", "GBPUSD" });
    QTRY_COMPARE(terminal->charts().size(), 3);
    const QList<QMdiSubWindow *> windows = terminal->graphArea()->subWindowList(QMdiArea::CreationOrder);
    // Cascading moves each window below the one before it while they overlap; tiling then removes
    // the overlap.
    QVERIFY(terminal->click("actionCascade"));
    // Cascaded: each window starts below and right of the one before.
    QVERIFY(windows.at(1)->geometry().top() > windows.at(0)->geometry().top());
    QVERIFY(windows.at(0)->geometry().intersects(windows.at(1)->geometry()));
    QVERIFY(terminal->click("actionTile_Windows"));
    QVERIFY(!windows.at(0)->geometry().intersects(windows.at(1)->geometry()));

    // The form keeps both view actions hidden and disabled: only their slots.
    terminal->window->viewCopyTradingAction();
    for (QMdiSubWindow *window : windows)
        QVERIFY(!window->isVisible());
    terminal->window->viewChartAction();
    for (QMdiSubWindow *window : windows)
        QVERIFY(window->isVisible());
}

void tst_ChartCommands::defaultColoursResetEveryChartAndItsFile()
{
    logIn({ "AUDUSD", "EURUSD" });
    QTRY_COMPARE(terminal->charts().size(), 2);
    const QList<SymbolChartWidget *> charts = terminal->charts();
    // One colour is changed in each chart, so the reset must reach both of them.
    charts.at(0)->setBackgroundColor(QColor(Qt::darkBlue));
    charts.at(1)->setGridColor(QColor(Qt::darkRed));
    // Null when no button has this text, which the check below turns into a failure.
    auto *button = [this] {
        for (QPushButton *b : terminal->window->findChildren<QPushButton *>()) {
            if (b->text() == QLatin1String("Default Colors"))
                return b;
        }
        return static_cast<QPushButton *>(nullptr);
    }();
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    for (SymbolChartWidget *chart : charts) {
        QCOMPARE(chart->chartColors(), ChartManager::defaultColors());
        // Written at once for the chart's symbol and period.
        QFile file(accountFolderPath(kServerName, kLogin) + QStringLiteral("/ChartSettings/")
                   + ChartSettingsFile::fileName(chart->symbol(), chart->period()));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        ChartSettings settings;
        QVERIFY(ChartSettingsFile::decode(file.readAll(), &settings));
        QCOMPARE(settings.colors, ChartManager::defaultColors());
    }
}

void tst_ChartCommands::chartsFitTheAreaAfterTheWindowGrewAndShrank()
{
    const QStringList symbols{ "AUDUSD", "EURUSD", "GBPUSD", "USDCHF" };
    logIn(symbols);
    QTRY_COMPARE(terminal->charts().size(), 4);
    fillCharts(symbols);
    // Checks that fail inside fillCharts return only from that helper, so the test itself stops
    // here.
    if (QTest::currentTestFailed())
        return;

    terminal->window->resize(1280, 800);
    QVERIFY(terminal->click("actionTile_Windows"));
    QTRY_COMPARE(terminal->outOfView(), QString());

    SymbolChartWidget *withPanes = terminal->charts().first();
    // Both indicator panes are opened in the first chart, which then has to fit its candles and
    // two panes into its tile.
    TestSupport::chooseFromChartMenu(withPanes, { "Indicators", "MACD" });
    TestSupport::chooseFromChartMenu(withPanes, { "Indicators", "RSI" });
    QVERIFY(withPanes->indicatorPane("MACD")->visible() && withPanes->indicatorPane("RSI")->visible());
    // The tiles grow with the window and shrink with it again.
    const int tiledHeight = withPanes->height();
    int drawnHeight = 0;
    // Records the height at the chart's last replot; more than twice the tiled height means both
    // layout and drawing happened at the larger size.
    const QMetaObject::Connection drawn =
        connect(withPanes, &QCustomPlot::afterReplot, this, [&] { drawnHeight = withPanes->height(); });
    terminal->window->resize(1900, 1400);
    QTRY_VERIFY(drawnHeight > 2 * tiledHeight);
    disconnect(drawn);
    // What the new size posted (the windows' layout requests) is handled
    // before the trader shrinks the window again.
    QCoreApplication::sendPostedEvents();
    terminal->window->resize(1280, 800);
    QVERIFY(terminal->click("actionTile_Windows"));
    QTRY_COMPARE(terminal->outOfView(), QString());

    // The others fit the room the closed chart leaves, as before.
    QVERIFY(terminal->closeByTab(withPanes));
    QTRY_COMPARE(terminal->charts().size(), 3);
    QVERIFY(terminal->click("actionTile_Windows"));
    QTRY_COMPARE(terminal->outOfView(), QString());
}

void tst_ChartCommands::tiledChartsKeepAThirdForTheCandlesBesideTheirPanes_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<int>("chartCount");
    QTest::addColumn<bool>("scrolls"); // with the tests' fonts
    // scrolls is what the checks expect only at 96 dpi, since fonts at another resolution change
    // how much a pane needs.
    QTest::newRow("4 charts, 1100 x 700") << QSize(1100, 700) << 4 << false;
    QTest::newRow("6 charts, 1150 x 720") << QSize(1150, 720) << 6 << false;
    QTest::newRow("6 charts, 1100 x 700") << QSize(1100, 700) << 6 << false;
    QTest::newRow("4 charts, 1280 x 800") << QSize(1280, 800) << 4 << false;
    QTest::newRow("tiny tiles: 9 charts, 1000 x 600, the area scrolls") << QSize(1000, 600) << 9 << true;
}

void tst_ChartCommands::tiledChartsKeepAThirdForTheCandlesBesideTheirPanes()
{
    QFETCH(QSize, windowSize);
    QFETCH(int, chartCount);
    QFETCH(bool, scrolls);
    const QStringList symbols =
        QStringList{ "AUDUSD", "EURCHF", "EURGBP", "EURJPY", "EURUSD", "GBPUSD", "NZDUSD", "USDCHF", "USDJPY" }.mid(
            0, chartCount);
    logIn(symbols);
    // Login opens at most four charts; the others are opened below through showChartGraph.
    QTRY_COMPARE(terminal->charts().size(), 4);
    // More charts from the market watch's "Show Chart".
    for (const QString &symbol : symbols.mid(4))
        terminal->window->showChartGraph(symbol);
    QTRY_COMPARE(terminal->charts().size(), chartCount);
    fillCharts(symbols);
    if (QTest::currentTestFailed())
        return;

    // The window is put in its normal state before it takes the row's size.
    terminal->window->showNormal();
    terminal->window->resize(windowSize);
    QVERIFY(terminal->clickMenu("menuWindow", "actionTile_Windows"));
    SymbolChartWidget *withPanes = terminal->charts().first();
    TestSupport::chooseFromChartMenu(withPanes, { "Indicators", "MACD" });
    TestSupport::chooseFromChartMenu(withPanes, { "Indicators", "RSI" });
    QCPAxisRect *macd = withPanes->indicatorPane("MACD");
    QCPAxisRect *rsi = withPanes->indicatorPane("RSI");
    QVERIFY(macd->visible() && rsi->visible());

    // What the trader sees of the chart: the candles at least a third of it,
    // each pane at least as high as a value label.
    const auto squeezed = [&] {
        withPanes->replot();
        QStringList found;
        const int height = withPanes->height();
        const QRect candles = withPanes->axisRect()->rect();
        if (3 * candles.height() < height)
            found.append(QStringLiteral("candles %1 px high in a chart %2 px high").arg(candles.height()).arg(height));
        for (QCPAxisRect *pane : { macd, rsi }) {
            const int label = QFontMetrics(pane->axis(QCPAxis::atRight)->tickLabelFont()).height();
            if (pane->rect().height() < label)
                found.append(QStringLiteral("a pane %1 px high beside labels %2 px high")
                                 .arg(pane->rect().height())
                                 .arg(label));
        }
        return found.join(QLatin1String("; "));
    };
    // As the panes came, in the tile the chart had, when that holds them.
    const int tile = withPanes->height();
    // The tile holds the chart with its panes when it is at least as high as the chart's minimum
    // size hint.
    const bool tileHoldsThem = tile >= static_cast<QWidget *>(withPanes)->minimumSizeHint().height();
    // The data row's expectation is checked only at 96 dpi.
    if (withPanes->logicalDpiY() == 96)
        QCOMPARE(tileHoldsThem, !scrolls);
    if (tileHoldsThem)
        QCOMPARE(squeezed(), QString());

    // Tiled again: in view, or the area scrolls to the chart as large as it needs.
    QVERIFY(terminal->clickMenu("menuWindow", "actionTile_Windows"));
    QTRY_COMPARE(squeezed(), QString());
    QMdiArea *area = terminal->graphArea();
    QScrollBar *scrollBar = area->verticalScrollBar();
    // The scroll bar may take a moment to appear; it must then show exactly when the first tile
    // was too small, and only then has the chart grown past that tile.
    QTRY_VERIFY(scrollBar->isVisible() || terminal->outOfView().isEmpty());
    QCOMPARE(scrollBar->isVisible(), !tileHoldsThem);
    QCOMPARE(withPanes->height() > tile, !tileHoldsThem);
    if (scrollBar->isVisible()) {
        // The area scrolls to every chart: the last row at its end.
        // A page at each click into the bar below its handle.
        for (int page = 0; page < 100 && scrollBar->value() < scrollBar->maximum(); ++page)
            QTest::mouseClick(scrollBar, Qt::LeftButton, Qt::NoModifier,
                              QPoint(scrollBar->width() / 2, scrollBar->height() - 2));
        QCOMPARE(scrollBar->value(), scrollBar->maximum());
        QWidget *viewport = area->viewport();
        SymbolChartWidget *last = nullptr;
        for (SymbolChartWidget *chart : terminal->charts()) {
            // The last chart is the one lowest in the viewport; it must be wholly visible once the
            // area has scrolled to its end.
            if (!last || chart->mapTo(viewport, QPoint(0, 0)).y() > last->mapTo(viewport, QPoint(0, 0)).y())
                last = chart;
        }
        QVERIFY(viewport->rect().contains(QRect(last->mapTo(viewport, QPoint(0, 0)), last->size())));
    }

    // Screenshots are saved only when this variable names a folder; runs of other characters in
    // the row's name become "-", for example "4-charts-1100-x-700".
    const QByteArray shots = qgetenv("QUOLBIN_CHART_SHOTS");
    if (!shots.isEmpty()) {
        const QString name =
            QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
        terminal->window->grab().save(QStringLiteral("%1/tiled-%2.png").arg(QString::fromLocal8Bit(shots), name));
        withPanes->grab().save(QStringLiteral("%1/tiled-chart-%2.png").arg(QString::fromLocal8Bit(shots), name));
    }
}

QTEST_MAIN(tst_ChartCommands)
#include "tst_chartcommands.moc"
