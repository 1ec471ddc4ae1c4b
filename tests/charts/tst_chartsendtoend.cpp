// The chart windows against the project's reference broker, as a trader
// meets them: charts open at login with the server's history, follow its
// ticks, keep their history on disk, and at the next start show it again,
// ask only for what is missing and bring back their colours and drawings.

#include "client_terminal.h"

#include "chartmanager.h"
#include "chartsettingsfile.h"
#include "historyfile.h"
#include "logindialog.h"
#include "refserverprocess.h"
#include "symbolchartwidget.h"
#include "terminalfixture.h"
#include "testsupport.h"
#include "tradeclient.h"
#include "tradeclientrecorder.h"
#include "workspacefiles.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

namespace {

// The broker list and the account service have fixed ports, so this test
// has a loopback address of its own.
const char *const kHost = "127.0.0.154";
constexpr int kWaitMs = 20000;
const QString kServerName = QStringLiteral("Quolbin Reference");
constexpr int kPeriod = 60;

QList<SymbolChartWidget *> chartsOf(Client_Terminal &window)
{
    QList<SymbolChartWidget *> charts;
    for (QMdiSubWindow *sub : window.findChild<QMdiArea *>(QStringLiteral("graphArea"))->subWindowList(
             QMdiArea::CreationOrder)) {
        if (auto *chart = qobject_cast<SymbolChartWidget *>(sub->widget()))
            charts.append(chart);
    }
    return charts;
}

// The number of bars in each chart-history reply, in arrival order. The
// recorder takes them in this thread: the client signals from its own.
QList<int> replySizes(const TradeClientRecorder &recorder)
{
    QList<int> sizes;
    for (const QPair<QString, QJsonObject> &message : recorder.messages) {
        if (message.first == QLatin1String("chartHistoryReceived"))
            sizes.append(message.second.value(QStringLiteral("array")).toArray().size());
    }
    return sizes;
}

double liveClose(SymbolChartWidget *chart)
{
    return (chart->candles()->data()->constEnd() - 1)->close;
}

ChartSettings handMadeSettings()
{
    ChartSettings settings;
    settings.colors = defaultChartColors();
    settings.colors[BackgroundColor] = QColor(0x18, 0x20, 0x30);
    settings.colors[BullCandleColor] = QColor(0x30, 0xa0, 0x60);
    settings.colors[ObjectColor] = QColor(Qt::yellow);
    settings.objects = { ChartObject{ 0, 1.0, 1900, 1.0, QStringLiteral("Horizontal Line 3") },
                         ChartObject{ 1900, 1.0, 1950, 1.1, QStringLiteral("Trend Line 4") } };
    return settings;
}

} // namespace

class tst_ChartsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::resetConfigRoot();
        qputenv("QUOLBIN_BROKER_HOST", kHost);
        QVERIFY2(broker.start({ QStringLiteral("--host"), QLatin1String(kHost), QStringLiteral("--broker-port"),
                                QStringLiteral("9000"), QStringLiteral("--account-port"), QStringLiteral("9004"),
                                QStringLiteral("--tick-rate"), QStringLiteral("400") }),
                 broker.errors.constData());
    }

    void cleanupTestCase() { QVERIFY2(broker.stop(), broker.errors.constData()); }

    void chartsKeepTheirHistoryDrawingsAndColoursAcrossARestart()
    {
        QString symbol;
        int firstRunBars = 0;
        {
            TestSupport::TerminalFixture terminal;
            Client_Terminal &window = *terminal.window;
            const TradeClientRecorder replies(terminal.client.get());
            QTRY_COMPARE_WITH_TIMEOUT(window.servers().size(), 1, kWaitMs);
            terminal.loginThroughDialog(broker.demoLogin, broker.demoPassword, kServerName);

            // The default charts open with the server's history: 2000 bars back.
            QTRY_COMPARE_WITH_TIMEOUT(chartsOf(window).size(), 4, kWaitMs);
            for (SymbolChartWidget *chart : chartsOf(window))
                QTRY_VERIFY_WITH_TIMEOUT(chart->candles()->dataCount() > 1500, kWaitMs);
            for (int size : replySizes(replies))
                QVERIFY2(size > 1500, qPrintable(QString::number(size)));

            // The history is on disk, all of it but the bar still forming.
            auto *manager = window.findChild<ChartManager *>();
            QVERIFY(manager);
            manager->waitForFileJobs();
            for (SymbolChartWidget *chart : chartsOf(window)) {
                const QString file = manager->historyFolder() + QLatin1Char('/')
                    + HistoryFile::fileName(chart->symbol(), kPeriod);
                QCOMPARE(HistoryFile::read(file).size(), manager->candleSticks(chart->symbol(), kPeriod).size() - 1);
            }

            // The live candle follows the server's ticks.
            SymbolChartWidget *chart = chartsOf(window).first();
            symbol = chart->symbol();
            const double loadedClose = liveClose(chart);
            QTRY_VERIFY_WITH_TIMEOUT(window.symbols().lastTick(symbol).bid > 0
                                         && liveClose(chart) == window.symbols().lastTick(symbol).bid
                                         && liveClose(chart) != loadedClose,
                                     kWaitMs);
            firstRunBars = chart->candles()->dataCount();
            window.close();
        }

        // Drawings and colours made by hand, as the drawing tools will save them.
        const QString settingsFile = accountFolderPath(kServerName, broker.demoLogin)
            + QStringLiteral("/ChartSettings/") + ChartSettingsFile::fileName(symbol, kPeriod);
        {
            QFile file(settingsFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ChartSettingsFile::encode(handMadeSettings()));
        }

        {
            TestSupport::TerminalFixture terminal;
            Client_Terminal &window = *terminal.window;
            const TradeClientRecorder replies(terminal.client.get());
            // The saved account logs in by itself and its charts come back.
            QTRY_COMPARE_WITH_TIMEOUT(window.loggedInAccount(), broker.demoLogin, kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(chartsOf(window).size(), 4, kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(replySizes(replies).size(), 4, kWaitMs);
            // Each chart asked only from its newest cached bar on.
            for (int size : replySizes(replies))
                QVERIFY2(size >= 1 && size <= 3, qPrintable(QString::number(size)));

            SymbolChartWidget *chart = window.findChartBySymbol(symbol);
            QVERIFY(chart);
            // The cached bars and the reply's newest ones, once the reply has reached it.
            QTRY_VERIFY_WITH_TIMEOUT(chart->candles()->dataCount() >= firstRunBars, kWaitMs);
            QCOMPARE(chart->chartColors(), handMadeSettings().colors);
            QTRY_COMPARE_WITH_TIMEOUT(chart->objectRecords(), handMadeSettings().objects, kWaitMs);
            window.close();
        }

        // Closing saved them again, unchanged.
        QFile file(settingsFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        ChartSettings saved;
        QVERIFY(ChartSettingsFile::decode(file.readAll(), &saved));
        QCOMPARE(saved.colors, handMadeSettings().colors);
        QCOMPARE(saved.objects, handMadeSettings().objects);
    }

private:
    RefServerProcess broker;
};

QTEST_MAIN(tst_ChartsEndToEnd)
#include "tst_chartsendtoend.moc"
