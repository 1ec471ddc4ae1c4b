/*
 * Sends trade-history messages built from JSON to a started terminal and checks every cell of the
 * positions, orders and deals tables against expected texts. The fixed data sets push the formats
 * to their edges: tickets above 2^31, fractional lots, prices rounded to a symbol's digits, types
 * and states no table names, and comments that tint deal rows. withFooter appends the footer row
 * the way cellTexts reads it. iconName and tintName turn an item's icon and background into short
 * names the tests compare. Later tests send a second message to show that the tables keep nothing
 * of the first, and that empty, non-object or absurd input still yields rows and footers.
 */
#include "client_terminal.h"

#include "footeritem.h"
#include "historyfixture.h"
#include "testsupport.h"
#include "tradeviewsfixture.h"

#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

namespace {

const QString kTime = QStringLiteral("2023-11-15 00:13:20"); // 1700000000 in the server's +02:00
// The time shown for a time of 0, in the server's +02:00.
const QString kEpoch = QStringLiteral("1970-01-01 02:00:00");

// Two closed positions: a buy above 2^31 with a volume of 150 (0.015 lot),
// no stop loss and a profit with cents; a "Buy" with a capital B (no buy).
QJsonArray twoPositions()
{
    // 0.015 lot shows as 0.01 and a volume of 10000 as 1.00; prices follow each row's digits, 5
    // for EURUSD and 3 for USDJPY.
    return { closedPositionJson(3000000000LL, "EURUSD", "buy", 150, 1.1, 1.105, 5,
                                { { "tp", 1.2345 }, { "swap", -3 }, { "commission", -7 }, { "profit", 12345.67 } }),
             closedPositionJson(12, "USDJPY", "Buy", 10000, 150.1, 150.2, 3,
                                { { "sl", 149.5 }, { "swap", 0.5 }, { "commission", -5.5 }, { "profit", -120.5 } }) };
}

// Every deal type, a type no table names, the catalogue's digits against
// the deal's own, and the comments that tint a row and those that do not.
QJsonArray everyDeal()
{
    // Type 0 shows as buy, 1 as sell, 2 as balance, 3 as credit and 4 as charge, while 9 shows as
    // its number. The USDJPY deal states 5 digits, yet its price shows as 150.200 with three.
    return {
        dealJson(3000000001LL, 0, "EURUSD", 0,
                 { { "order", 3000000000LL }, { "volume", 150 }, { "price", 1.1 }, { "comment", " TP " },
                   { "swap", -3 }, { "commission", -3.5 } }),
        dealJson(21, 1, "USDJPY", -120.5,
                 { { "order", 20 }, { "volume", 10000 }, { "price", 150.2 }, { "comment", "SL" }, { "digits", 5 } }),
        dealJson(22, 1, "XAUUSD", 10,
                 { { "order", 23 }, { "volume", 100 }, { "price", 1900.5 }, { "comment", "tp" }, { "digits", 2 } }),
        dealJson(30, 2, "", 1000, { { "comment", "Deposit" } }),
        dealJson(31, 2, "", -250, { { "comment", "Withdrawal" } }),
        dealJson(32, 2, "", 0, { { "comment", "nothing" } }),
        dealJson(33, 3, "", 50, { { "comment", "Credit" } }),
        dealJson(34, 4, "", -2, { { "comment", " SO" }, { "fee", -0.25 } }),
        dealJson(35, 9, "EURUSD", 99,
                 { { "order", 36 }, { "volume", 100 }, { "price", 1.2 }, { "swap", -1 }, { "fee", -0.5 },
                   { "comment", "newer" } }),
    };
}

// A filled order (state 4.9, cut toward zero), a canceled stop limit, an
// expired order of a symbol outside the catalogue, and a type and a state no
// table names.
QJsonArray fourOrders()
{
    // Order type 2 shows as buy limit, 7 as sell limit stop and 5 as sell stop; state 2 shows as
    // canceled and 6 as expired. Type 9 and state 8 show as their numbers.
    return { historyOrderJson(3000000002LL, "EURUSD", 2, 150, 1.09, 4.9, 5, { { "sl", 1.08 }, { "tp", 1.2 } }),
             historyOrderJson(41, "USDJPY", 7, 10000, 150.5, 2, 2, { { "s_price", 150.4 } }),
             historyOrderJson(42, "XAUUSD", 5, 100, 1900.5, 6, 2),
             historyOrderJson(43, "EURUSD", 9, 100, 1.1, 8, 5) };
}

const QList<QStringList> kPositionCells = {
    { "EURUSD", "3000000000", kTime, "buy", "0.01", "", "1.23450", "1.10000", "1.10500", "-3.00", "-7.00", "12345.67" },
    { "USDJPY", "12", kTime, "Buy", "1.00", "149.500", "", "150.100", "150.200", "0.50", "-5.50", "-120.50" },
};
// Profit 12345.67 - 120.50 = 12225.17 and commission -7.00 - 5.50 = -12.50 come from the two
// positions; credit 50, deposit 1000 and withdrawal -250 come from the credit and balance deals.
const QString kPositionsFooter =
    QStringLiteral("Proft: 12225.17, Credit: 50.00, Deposit: 1000.00, Withdraw: -250.00, Commission: -12.50");

const QList<QStringList> kDealCells = {
    { "EURUSD", "3000000001", "3000000000", kTime, "buy", "0.01", "1.10000", "-3.00", "-3.50", "0.00", " TP " },
    { "USDJPY", "21", "20", kTime, "sell", "1.00", "150.200", "0.00", "0.00", "-120.50", "SL" },
    { "XAUUSD", "22", "23", kTime, "sell", "0.01", "1900.50", "0.00", "0.00", "10.00", "tp" },
    { "", "30", "", kTime, "balance", "", "", "0.00", "0.00", "1000.00", "Deposit" },
    { "", "31", "", kTime, "balance", "", "", "0.00", "0.00", "-250.00", "Withdrawal" },
    { "", "32", "", kTime, "balance", "", "", "0.00", "0.00", "0.00", "nothing" },
    { "", "33", "", kTime, "credit", "", "", "0.00", "0.00", "50.00", "Credit" },
    { "", "34", "", kTime, "charge", "", "", "0.00", "0.00", "-2.00", " SO" },
    { "EURUSD", "35", "", kTime, "9", "", "", "-1.00", "0.00", "99.00", "newer" },
};
// Swap -6.50: -2.50 of the positions and -4.00 of the deals. Balance:
// 1000 + 12225.17 - 250 + 50 - 6.50 - 12.50 - 0.75 (fees).
const QString kDealsFooter = QStringLiteral(
    "Proft: 12225.17, Credit: 50.00, Deposit: 1000.00, Withdraw: -250.00, Swap: -6.50, Commission: -12.50, "
    "Balance: 13005.42");

const QList<QStringList> kOrderCells = {
    { "EURUSD", "3000000002", kTime, "buy limit", "0.01", "1.08000", "1.20000", "1.09000", "", "filled" },
    { "USDJPY", "41", kTime, "sell limit stop", "1.00", "", "", "150.500", "150.400", "canceled" },
    { "XAUUSD", "42", kTime, "sell stop", "0.01", "", "", "1900.50", "", "expired" },
    { "EURUSD", "43", kTime, "9", "0.01", "", "", "1.10000", "", "8" },
};
// Filled counts the order in state 4 (4.9 cut toward zero) and Canceled the one in state 2; the
// expired order and the unknown state count only in Total.
const QString kOrdersFooter = QStringLiteral("Filled: 1, Canceled: 1, Total: 4");

// What cellTexts gives for a cell that has no item.
const QString kNone = QStringLiteral("<no item>");

// The data rows and the footer: the footer's first cell holds the text, the
// others have no item.
QList<QStringList> withFooter(QList<QStringList> rows, const QString &footer, int columns)
{
    // e.g. for the orders table, the footer text plus nine <no item> cells fill its ten columns.
    QStringList last{ footer };
    while (last.size() < columns)
        last.append(kNone);
    rows.append(last);
    return rows;
}

QImage iconImage(const QIcon &icon)
{
    // Rendering at 16 by 16 lets icons from different sources be compared by their pixels.
    return icon.pixmap(16, 16).toImage();
}

QString iconName(const QTableWidgetItem *item)
{
    // Compares the item's icon with each resource icon in turn; an icon matching none is "other",
    // and a missing one is "none".
    for (const char *name : { "buy", "sell", "pending_order" }) {
        if (!item->icon().isNull()
            && iconImage(item->icon()) == iconImage(QIcon(QStringLiteral(":/icon/%1.png").arg(QLatin1String(name)))))
            return QString::fromLatin1(name);
    }
    return item->icon().isNull() ? QStringLiteral("none") : QStringLiteral("other");
}

QString tintName(const QTableWidgetItem *item)
{
    // No brush means no tint. The two fixed colours are the ones the tests call blue and red; any
    // other colour falls back to its hex name, so a failing comparison shows it.
    if (item->background().style() == Qt::NoBrush)
        return QStringLiteral("none");
    const QColor colour = item->background().color();
    return colour == QColor(173, 216, 230) ? QStringLiteral("blue")
         : colour == QColor(255, 182, 193) ? QStringLiteral("red")
                                           : colour.name();
}

} // namespace

// The "History" tab as the trader reads it: the closed positions, orders and
// deals of each trade-history message in the server's order, every cell in
// its column and format, the footers' totals, the tint of take-profit and
// stop rows, and nothing left of the message before.
class tst_HistoryTables : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before any test function, so every terminal in this file uses the
    // same broker host.
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.182"); }
    void init() { TestSupport::resetConfigRoot(); }

    void everyCellAndFooterShowsTheServersHistory()
    {
        HistoryTerminal t;
        QVERIFY(t.start());
        QVERIFY(t.sendHistory(historyMessage(twoPositions(), fourOrders(), everyDeal())));

        const QList<QStringList> positions = cellTexts(t.positionsTable());
        const QList<QStringList> expectedPositions = withFooter(kPositionCells, kPositionsFooter, 12);
        // Row by row first, so a failure names the differing row; the size check afterwards
        // catches extra rows.
        for (int row = 0; row < expectedPositions.size(); ++row)
            QCOMPARE(positions.value(row), expectedPositions.at(row));
        QCOMPARE(positions.size(), expectedPositions.size());

        const QList<QStringList> deals = cellTexts(t.dealsTable());
        const QList<QStringList> expectedDeals = withFooter(kDealCells, kDealsFooter, 11);
        for (int row = 0; row < expectedDeals.size(); ++row)
            QCOMPARE(deals.value(row), expectedDeals.at(row));
        QCOMPARE(deals.size(), expectedDeals.size());

        const QList<QStringList> orders = cellTexts(t.ordersTable());
        const QList<QStringList> expectedOrders = withFooter(kOrderCells, kOrdersFooter, 10);
        for (int row = 0; row < expectedOrders.size(); ++row)
            QCOMPARE(orders.value(row), expectedOrders.at(row));
        QCOMPARE(orders.size(), expectedOrders.size());
    }

    void theHeadersNameTheColumns()
    {
        HistoryTerminal t;
        QVERIFY(t.start());
        const auto headers = [](const QTableWidget *table) {
            QStringList labels;
            for (int column = 0; column < table->columnCount(); ++column)
                labels.append(table->horizontalHeaderItem(column)->text());
            return labels;
        };
        QCOMPARE(headers(t.positionsTable()),
                 (QStringList{ "symbol", "ticket", "time", "type", "volume", "s/l", "t/p", "price (open)", "price",
                               "swap", "commission", "profit" }));
        QCOMPARE(headers(t.ordersTable()), (QStringList{ "symbol", "ticket", "time", "type", "volume", "s/l", "t/p",
                                                         "price", "price", "state" }));
        QCOMPARE(headers(t.dealsTable()), (QStringList{ "symbol", "ticket", "order", "time", "type", "volume", "price",
                                                        "swap", "commission", "profit", "comment" }));
        // The positions table is the one shown at start.
        QVERIFY(t.positionsTable()->isVisible());
        QVERIFY(!t.ordersTable()->isVisible());
        QVERIFY(!t.dealsTable()->isVisible());
    }

    void rowsCarryTheirIconsAndTintsAndCannotBeEdited()
    {
        HistoryTerminal t;
        QVERIFY(t.start());
        QVERIFY(t.sendHistory(historyMessage(twoPositions(), fourOrders(), everyDeal())));

        // The icon follows the side of the type text: "Buy" names none.
        QStringList icons;
        for (int row = 0; row < 2; ++row)
            icons.append(iconName(t.positionsTable()->item(row, 0)));
        QCOMPARE(icons, (QStringList{ "buy", "none" }));
        icons.clear();
        for (int row = 0; row < kDealCells.size(); ++row)
            icons.append(iconName(t.dealsTable()->item(row, 0)));
        // Only deals of type 0 and 1 carry a side icon; balance, credit, charge and type 9 carry
        // none.
        QCOMPARE(icons, (QStringList{ "buy", "sell", "sell", "none", "none", "none", "none", "none", "none" }));
        for (int row = 0; row < kOrderCells.size(); ++row)
            QCOMPARE(iconName(t.ordersTable()->item(row, 0)), QStringLiteral("pending_order"));

        // TP with blanks around it, SL and SO tint the whole row; "tp" does not.
        const QStringList tints = { "blue", "red", "none", "none", "none", "none", "none", "red", "none" };
        for (int row = 0; row < kDealCells.size(); ++row) {
            for (int column = 0; column < 11; ++column)
                QCOMPARE(tintName(t.dealsTable()->item(row, column)), tints.at(row));
        }

        for (QTableWidget *table : { t.positionsTable(), t.ordersTable(), t.dealsTable() }) {
            QVERIFY(!table->isSortingEnabled());
            for (int row = 0; row < table->rowCount(); ++row) {
                for (int column = 0; column < table->columnCount(); ++column) {
                    // Footer cells without an item are skipped; every item can be selected but not
                    // edited.
                    if (const QTableWidgetItem *item = table->item(row, column))
                        QCOMPARE(item->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                }
            }
        }
    }

    void theFootersSpanTheirRowsInBold_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("span");
        // findChild looks each table up by this object name in the window.
        QTest::newRow("positions: 11 of 12 columns") << "positionTableWidget" << 11;
        QTest::newRow("orders: all 10 columns") << "orderTableWidget" << 10;
        QTest::newRow("deals: 8 of 11 columns") << "dealTableWidget" << 8;
    }

    void theFootersSpanTheirRowsInBold()
    {
        QFETCH(QString, table);
        QFETCH(int, span);
        HistoryTerminal t;
        QVERIFY(t.start());
        auto *view = t.window->findChild<QTableWidget *>(table);
        QVERIFY(t.sendHistory(historyMessage(twoPositions(), fourOrders(), everyDeal())));
        // The footer is always the last row.
        const int footer = view->rowCount() - 1;
        QCOMPARE(view->columnSpan(footer, 0), span);
        QCOMPARE(view->rowSpan(footer, 0), 1);
        QVERIFY(view->item(footer, 0)->font().bold());
        // FooterRole marks the footer item, while the first data row stays plain and unspanned.
        QVERIFY(view->item(footer, 0)->data(FooterItem::FooterRole).toBool());
        QVERIFY(!view->item(0, 0)->font().bold());
        QCOMPARE(view->columnSpan(0, 0), 1);

        // A shorter history: one row and the footer, no span left where the
        // old footer stood.
        QVERIFY(t.sendHistory(historyMessage({ twoPositions().at(1) }, { fourOrders().at(0) }, { everyDeal().at(1) })));
        QCOMPARE(view->rowCount(), 2);
        QCOMPARE(view->columnSpan(0, 0), 1);
        QCOMPARE(view->columnSpan(1, 0), span);
    }

    void aSecondMessageReplacesTheFirst()
    {
        HistoryTerminal t;
        QVERIFY(t.start());
        QVERIFY(t.sendHistory(historyMessage(twoPositions(), fourOrders(), everyDeal())));
        QVERIFY(t.sendHistory(historyMessage({ twoPositions().at(1) }, {}, { everyDeal().at(3) })));

        // Only the USDJPY position is left, with profit -120.50 and commission -5.50; the deposit
        // deal gives 1000.00.
        QCOMPARE(cellTexts(t.positionsTable()),
                 withFooter({ kPositionCells.at(1) },
                            "Proft: -120.50, Credit: 0.00, Deposit: 1000.00, Withdraw: 0.00, Commission: -5.50", 12));
        // Balance 874.50 = 1000 - 120.50 + 0.50 swap - 5.50 commission.
        QCOMPARE(cellTexts(t.dealsTable()),
                 withFooter({ kDealCells.at(3) },
                            "Proft: -120.50, Credit: 0.00, Deposit: 1000.00, Withdraw: 0.00, Swap: 0.50, "
                            "Commission: -5.50, Balance: 874.50",
                            11));
        // The message has no orders, so only the zero footer is left.
        QCOMPARE(cellTexts(t.ordersTable()), withFooter({}, "Filled: 0, Canceled: 0, Total: 0", 10));
        // Row 0 now holds the deposit deal, which takes nothing of the blue tint the TP row there
        // had before.
        QCOMPARE(tintName(t.dealsTable()->item(0, 0)), QStringLiteral("none"));
    }

    void aHistoryWithoutRowsShowsOnlyZeroFooters_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::newRow("three empty arrays") << historyMessage({}, {}, {});
        // A message with only its res_code, or with arrays of the wrong JSON type, clears the
        // tables just as empty arrays do.
        QTest::newRow("no arrays at all") << QJsonObject{ { "res_code", 5 } };
        QTest::newRow("arrays of another type")
            << QJsonObject{ { "res_code", 5 }, { "positions", "none" }, { "orders", 7 }, { "deals", QJsonObject() } };
    }

    void aHistoryWithoutRowsShowsOnlyZeroFooters()
    {
        QFETCH(QJsonObject, message);
        HistoryTerminal t;
        QVERIFY(t.start());
        // A full history is sent first, so the check shows that rows are removed, not merely never
        // added.
        QVERIFY(t.sendHistory(historyMessage(twoPositions(), fourOrders(), everyDeal())));
        QVERIFY(t.sendHistory(message));
        QCOMPARE(cellTexts(t.positionsTable()),
                 withFooter({}, "Proft: 0.00, Credit: 0.00, Deposit: 0.00, Withdraw: 0.00, Commission: 0.00", 12));
        QCOMPARE(cellTexts(t.ordersTable()), withFooter({}, "Filled: 0, Canceled: 0, Total: 0", 10));
        QCOMPARE(cellTexts(t.dealsTable()),
                 withFooter({},
                            "Proft: 0.00, Credit: 0.00, Deposit: 0.00, Withdraw: 0.00, Swap: 0.00, Commission: 0.00, "
                            "Balance: 0.00",
                            11));
    }

    void elementsThatAreNoObjectsShowAsEmptyRows()
    {
        HistoryTerminal t;
        QVERIFY(t.start());
        // A number, a string and null stand where objects are expected, and each still yields one
        // row of defaults.
        QVERIFY(t.sendHistory(historyMessage({ 5 }, { "x" }, { QJsonValue() })));
        QCOMPARE(cellTexts(t.positionsTable()).value(0),
                 (QStringList{ "", "0", kEpoch, "", "0.00", "", "", "0", "0", "0.00", "0.00", "0.00" }));
        QCOMPARE(iconName(t.positionsTable()->item(0, 0)), QStringLiteral("none"));
        QCOMPARE(cellTexts(t.dealsTable()).value(0),
                 (QStringList{ "", "0", "0", kEpoch, "buy", "0.00", "0", "0.00", "0.00", "0.00", "" }));
        QCOMPARE(cellTexts(t.ordersTable()).value(0),
                 (QStringList{ "", "0", kEpoch, "buy", "0.00", "", "", "0", "", "started" }));
        // The non-object order still counts in Total.
        QCOMPARE(cellTexts(t.ordersTable()).value(1).value(0), QStringLiteral("Filled: 0, Canceled: 0, Total: 1"));
    }

    void absurdNumbersAreShownSafely()
    {
        HistoryTerminal t;
        QVERIFY(t.start());
        // Each field lies outside what its column can show.
        const QJsonObject absurd{ { "ticket", 1e300 },       { "time", 1e18 },      { "digits", 2147483647.0 },
                                  { "volume", -1e308 },       { "profit", 1e308 },   { "price_o", 1.1 },
                                  { "type", 1099511627776.0 }, { "state", 1e300 },  { "order", -9e18 },
                                  { "swap", -1e308 },         { "symbol", "EURUSD" } };
        QVERIFY(t.sendHistory(historyMessage({ absurd, absurd }, { absurd }, { absurd, absurd })));

        const QStringList position = cellTexts(t.positionsTable()).value(0);
        QCOMPARE(position.value(1), QStringLiteral("0")); // no 64-bit ticket
        QCOMPARE(position.value(2), QString());           // no year
        // A digit count of 2147483647 yields ten decimals.
        QCOMPARE(position.value(7), QStringLiteral("1.1000000000"));
        // Two profits of 1e308 overflow: no amount rather than "inf".
        QCOMPARE(cellTexts(t.positionsTable()).value(2).value(0),
                 QStringLiteral("Proft: , Credit: 0.00, Deposit: 0.00, Withdraw: 0.00, Commission: 0.00"));
        const QStringList order = cellTexts(t.ordersTable()).value(0);
        QCOMPARE(order.value(3), QStringLiteral("buy")); // not a 32-bit type
        // A state that names no state shows as the raw number.
        QCOMPARE(order.value(9), QStringLiteral("1e+300"));
        const QStringList deal = cellTexts(t.dealsTable()).value(0);
        // An order of -9e18 fits in 64 bits and shows in full.
        QCOMPARE(deal.value(2), QStringLiteral("-9000000000000000000"));
        // The two swaps of -1e308 overflow as well, leaving the Swap amount empty.
        QVERIFY(cellTexts(t.dealsTable()).value(2).value(0).contains(QLatin1String("Swap: , ")));
    }
};

QTEST_MAIN(tst_HistoryTables)
#include "tst_historytables.moc"
