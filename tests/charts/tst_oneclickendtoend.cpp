// One-click trading against the project's reference broker: a click on the
// strip opens a position, which the chart then shows as a trade line with the
// symbol's net volume in its corner.

#include "client_terminal.h"

#include "chartfixture.h"
#include "numberformat.h"
#include "oneclicktradingbuttons.h"
#include "refserverprocess.h"
#include "symbolchartwidget.h"
#include "terminalfixture.h"
#include "testsupport.h"

#include <QPushButton>
#include <QSettings>
#include <QtTest>

using namespace TestSupport;

namespace {

// A long wait, since every step goes through a separate broker process.
constexpr int kWaitMs = 15000;
const QString kEuro = QStringLiteral("EURUSD");

// Open EURUSD positions of the logged-in account, from the window's trade table.
QList<Position> euroPositions(Client_Terminal *window)
{
    QList<Position> found;
    for (const Position &p : window->positions().openPositions()) {
        if (p.symbol == kEuro)
            found.append(p);
    }
    return found;
}

QStringList texts(const SymbolChartWidget *chart, const QString &prefix)
{
    QStringList found;
    for (int i = 0; i < chart->itemCount(); ++i) {
        auto *item = qobject_cast<QCPItemText *>(chart->item(i));
        if (item && item->text().startsWith(prefix))
            found.append(item->text());
    }
    return found;
}

// The label the chart should show for the account's positions.
QStringList expectedLabel(const QList<Position> &positions)
{
    // Sells count as negative volume: a buy of 0.01 and a sell of 0.01 net to 0.
    double net = 0;
    for (const Position &p : positions)
        net += p.isSell() ? -p.volume : p.volume;
    // Nets within 1e-6 of zero count as flat, and then no label is expected.
    return qAbs(net) > 1e-6 ? QStringList{ QStringLiteral("Net Volume: %1").arg(NumberFormat::volume(net)) }
                            : QStringList();
}

} // namespace

class tst_OneClickEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Settings are cleared and the broker is started once, for the whole class, at a tick rate
        // of 400.
        resetConfigRoot();
        QSettings(QStringLiteral("Brovane"), QStringLiteral("Client")).clear();
        qputenv("QUOLBIN_BROKER_HOST", "127.0.0.176");
        QVERIFY(broker.start({ QStringLiteral("--tick-rate"), QStringLiteral("400") }));
    }

    // Stopping must succeed; on failure the broker's error output is shown.
    void cleanupTestCase() { QVERIFY2(broker.stop(), broker.errors.constData()); }

    void aClickOpensAPositionThatTheChartShows()
    {
        TerminalFixture t;
        QVERIFY(t.showWindow());
        t.client->connectToServer(broker.tradeUrl.toString(), broker.demoLogin, broker.demoPassword,
                                  QStringLiteral("Quolbin Reference"));
        // Waits for the login and then for the symbol catalogue before opening the chart.
        QTRY_COMPARE_WITH_TIMEOUT(t.window->loggedInAccount(), broker.demoLogin, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!t.window->symbols().symbolList().isEmpty(), kWaitMs);
        t.window->showChartGraph(kEuro);
        SymbolChartWidget *chart = t.window->findChartBySymbol(kEuro);
        QVERIFY(chart);
        chart->setOneClickTradingEnabled(true);
        OneClickTradingButtons *strip = chart->oneClickStrip();
        QVERIFY(strip->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(strip->isHighlighted(), kWaitMs); // prices are coming
        // Positions are counted first rather than assumed to be none, so the test still passes
        // when the account already holds some.
        const int before = euroPositions(t.window.get()).size();

        QTest::mouseClick(strip->findChild<QPushButton *>(QStringLiteral("buyButton")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(euroPositions(t.window.get()).size(), before + 1, kWaitMs);
        // The chart's trade lines must match every EURUSD position the table holds, not just the
        // new one.
        QTRY_COMPARE_WITH_TIMEOUT(tradeLineTexts(chart), tradeLineTextsOf(euroPositions(t.window.get()), kEuro), kWaitMs);
        QCOMPARE(texts(chart, QStringLiteral("Net Volume")), expectedLabel(euroPositions(t.window.get())));

        QTest::mouseClick(strip->findChild<QPushButton *>(QStringLiteral("sellButton")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(euroPositions(t.window.get()).size(), before + 2, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(tradeLineTexts(chart), tradeLineTextsOf(euroPositions(t.window.get()), kEuro), kWaitMs);
        QCOMPARE(texts(chart, QStringLiteral("Net Volume")), expectedLabel(euroPositions(t.window.get())));
        t.window->close();
    }

private:
    // One broker process shared by every test in the class, started in initTestCase.
    RefServerProcess broker;
};

QTEST_MAIN(tst_OneClickEndToEnd)
#include "tst_oneclickendtoend.moc"
