/*
 * Checks the terminal's exposure table, where each symbol with open positions gets a row of count,
 * buy volume and price, sell volume and price, net volume and profit, followed by a bold Summary
 * row. Exposure logs one account in and sends a catalogue of digits; loadPositions sends a
 * positions message and waits for the store's change signal. The cases cover a full reload, a tick
 * that rewrites one symbol and the Summary, an update for a symbol with no row, and an update that
 * arrives before any reload.
 */
#include "client_terminal.h"

#include "loggedinterminal.h"
#include "testsupport.h"
#include "tradeviewsfixture.h"

#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

namespace {

constexpr qint64 kAccount = 1001;
// Summary of an empty table: zero count, zero volumes and profit, price columns blank.
const QStringList kEmptySummary = { "Summary", "0", "0.00", "", "0.00", "", "0.00", "0.00" };

struct Exposure : LoggedInTerminal
{
    // Logged in, with a catalogue in which EURUSD has 5 digits and USDJPY 3.
    bool start()
    {
        // Both steps must succeed; the digits set how each symbol's prices are printed.
        return logIn(kAccount) && sendCatalogue({ { "EURUSD", 5 }, { "USDJPY", 3 } });
    }
    bool loadPositions(const QJsonArray &positions)
    {
        // The spy exists before the message is sent so a quick signal is not missed; the wait
        // fails if no reload comes.
        QSignalSpy reloads(&window->positions(), &PositionDataStore::openPositionChanged);
        server.sendJson(positionsMessage(positions));
        return reloads.wait();
    }
    QTableWidget *table() const { return exposureTable(window.get()); }
};

} // namespace

// The exposure table: one row per symbol with open positions, buy side
// against sell side, and a Summary row, rebuilt with the trade table and
// rewritten symbol by symbol on ticks.
class tst_Exposure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.143"); }
    // Each case starts from a fresh configuration root.
    void init() { TestSupport::resetConfigRoot(); }

    void aReloadSumsEachSymbolsSides_data()
    {
        QTest::addColumn<QJsonArray>("positions");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("no positions: the Summary alone") << QJsonArray() << QList<QStringList>{ kEmptySummary };
        // 1.1 and 1.2 give 1.15000, their plain mean, not the volume-weighted 1.13333; profit 10.0
        // - 2.5 = 7.50.
        QTest::newRow("two buys: their mean price, an empty sell side")
            << QJsonArray{ positionJson(1, "EURUSD", "buy", 1, 1.1, 5, { { "profit", 10.0 } }),
                           positionJson(2, "EURUSD", "buy", 0.5, 1.2, 5, { { "profit", -2.5 } }) }
            << QList<QStringList>{ { "EURUSD", "2", "1.50", "1.15000", "0.00", "0.00000", "1.50", "7.50" },
                                   { "Summary", "2", "1.50", "", "0.00", "", "1.50", "7.50" } };
        // Rows in symbol order, prices with the digits of the newest
        // position; "Sell" names no side and counts on neither.
        QTest::newRow("symbols in order, both sides")
            << QJsonArray{ positionJson(5, "USDJPY", "sell", 0.3, 150.0, 3, { { "profit", 1.0 } }),
                           positionJson(6, "EURUSD", "Sell", 0.2, 1.1, 4),
                           positionJson(7, "EURUSD", "sell", 0.1, 1.105, 5, { { "profit", -4.0 } }),
                           positionJson(8, "USDJPY", "buy", 1, 149.5, 2) }
            << QList<QStringList>{ { "EURUSD", "2", "0.00", "0.00000", "0.10", "1.10500", "-0.10", "-4.00" },
                                   { "USDJPY", "2", "1.00", "149.50", "0.30", "150.00", "0.70", "1.00" },
                                   { "Summary", "4", "1.00", "", "0.40", "", "0.60", "-3.00" } };
    }
    void aReloadSumsEachSymbolsSides()
    {
        QFETCH(QJsonArray, positions);
        QFETCH(QList<QStringList>, rows);
        Exposure t;
        QVERIFY(t.start());
        // An empty list is no change of the store: the orders message, which
        // always reloads, brings the Summary row.
        t.server.sendJson(ordersMessage({}));
        QTRY_COMPARE(t.table()->rowCount(), 1);
        // An empty array would bring no change signal, so the load is skipped.
        if (!positions.isEmpty())
            QVERIFY(t.loadPositions(positions));
        QCOMPARE(cellTexts(t.table()), rows);

        // The Summary is always the last row.
        const int summary = rows.size() - 1;
        for (int row = 0; row < t.table()->rowCount(); ++row) {
            for (int column = 0; column < t.table()->columnCount(); ++column) {
                const QTableWidgetItem *item = t.table()->item(row, column);
                // Only the Summary row is bold, and no cell is editable.
                QCOMPARE(item->font().bold(), row == summary);
                QCOMPARE(item->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            }
        }
    }

    void aTickRewritesItsSymbolAndTheSummaryOnly()
    {
        Exposure t;
        QVERIFY(t.start());
        QVERIFY(t.loadPositions({ positionJson(1, "EURUSD", "buy", 1, 1.1, 5),
                                  positionJson(2, "EURUSD", "sell", 0.5, 1.105, 5),
                                  positionJson(3, "GBPUSD", "buy", 0.1, 1.25, 5, { { "profit", 2.004 } }),
                                  positionJson(4, "USDJPY", "buy", 0.1, 150.0, 3, { { "profit", 2.004 } }) }));
        // Before the tick the Summary profit is 2.004 + 2.004 = 4.008, shown as 4.01.
        QCOMPARE(t.table()->item(3, 7)->text(), QStringLiteral("4.01"));
        // Spying on the model lets each rewritten range be checked afterwards.
        QSignalSpy changes(t.table()->model(), &QAbstractItemModel::dataChanged);
        // The buy is valued against the bid 1.102 and the sell against the ask 1.1022.
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.102, 1.1022)));
        // 200.00 on the buy, 140.00 on the sell; the Summary adds what the
        // other rows show (2.00 each), not the 2.004 behind them.
        QTRY_COMPARE(cellTexts(t.table()),
                 (QList<QStringList>{ { "EURUSD", "2", "1.00", "1.10000", "0.50", "1.10500", "0.50", "340.00" },
                                      { "GBPUSD", "1", "0.10", "1.25000", "0.00", "0.00000", "0.10", "2.00" },
                                      { "USDJPY", "1", "0.10", "150.000", "0.00", "0.000", "0.10", "2.00" },
                                      { "Summary", "4", "1.20", "", "0.50", "", "0.70", "344.00" } }));
        for (const QList<QVariant> &change : qAsConst(changes)) {
            const int row = change.at(0).toModelIndex().row();
            // Each change covers a single row, and only EURUSD in row 0 and the Summary in row 3
            // are touched.
            QVERIFY2(row == 0 || row == 3, qPrintable(QString::number(row)));
            QCOMPARE(change.at(1).toModelIndex().row(), row);
        }
        QVERIFY(t.table()->item(3, 0)->font().bold());

        // A symbol the catalogue does not know has no digits to show.
        QVERIFY(t.loadPositions({ positionJson(4, "XAGUSD", "buy", 1, 23.456, 3) }));
        QCOMPARE(t.table()->item(0, 3)->text(), QStringLiteral("23.456"));
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("XAGUSD"), 23.5, 23.52, 3)));
        // After the tick the catalogue's lack of digits prints 23.456 as 23.
        QTRY_COMPARE(t.table()->item(0, 3)->text(), QStringLiteral("23"));
    }

    void anUpdateWithoutARowCountsInTheSummaryOnly()
    {
        Exposure t;
        QVERIFY(t.start());
        QVERIFY(t.loadPositions({ positionJson(1, "EURUSD", "buy", 1, 1.1, 5, { { "profit", 5.0 } }) }));
        // The EURUSD row before the update, to show it is left as it was.
        const QStringList eurusd = cellTexts(t.table()).constFirst();
        // No GBPUSD row exists, so only the Summary takes the figures: count 1 + 2 = 3, buy 1 +
        // 0.5 = 1.50, sell 0.25, net 1.50 - 0.25 = 1.25, profit 5.0 - 1.5 = 3.50.
        t.window->onSymbolNetProfitChanged(QStringLiteral("GBPUSD"), 2, 0.5, 1.3, 0.25, 1.31, -1.5);
        QTRY_COMPARE(cellTexts(t.table()),
                 (QList<QStringList>{ eurusd, { "Summary", "3", "1.50", "", "0.25", "", "1.25", "3.50" } }));
    }

    void anUpdateBeforeAnyReloadChangesNothing()
    {
        Exposure t;
        QVERIFY(t.start());
        t.window->onSymbolNetProfitChanged(QStringLiteral("EURUSD"), 1, 1, 1.1, 0, 0, 3);
        // Lets any queued work run before the table is checked.
        QCoreApplication::processEvents();
        // With no reload yet there is no Summary to update, and no row is made.
        QCOMPARE(t.table()->rowCount(), 0);
    }
};

QTEST_MAIN(tst_Exposure)
#include "tst_exposure.moc"
