/*
 * Exercises the trade table of a logged-in terminal window through the widgets a trader uses: cell
 * texts, colours, icons and flags, what a price tick rewrites, what a repeated message leaves
 * alone, and where double clicks and the context menu lead. Each test builds a TradesOnScreen,
 * whose load first logs in, sends a symbol catalogue and optionally an earlier table, then sends
 * three positions and three orders and shows the "Trade" tab. Most checks compare against
 * kGoldenCells or against a snapshot taken before the action under test. Data rows let one test
 * run over several earlier tables, so reused rows are checked as well as fresh ones.
 */
#include "client_terminal.h"

#include "loggedinterminal.h"
#include "loggedlines.h"
#include "modalboxcloser.h"
#include "new_order.h"
#include "popupmenuchooser.h"
#include "testsupport.h"
#include "tradeviewsfixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

namespace {

// Every login in this file uses this account, and the bulk close request at the end is expected to
// carry it.
constexpr qint64 kAccount = 1001;
constexpr qint64 kBigBuy = 3000000001LL; // above 2^31
constexpr qint64 kBigSell = 3000000002LL;
// An order ticket above 2^31 as well; the golden cells expect all ten digits, so a 32-bit
// truncation would show.
constexpr qint64 kBigOrder = 3000000050LL;
const QString kOpenTime = QStringLiteral("2023-11-15 00:13:20"); // the server's zone is +02:00
// Expected text of a cell that has no item. Order rows have none in the profit column, which
// colourName reports as "-".
const QString kNone = QStringLiteral("<no item>");

// Three positions on two symbols, in ticket order on screen: a sell with a
// capital S, a buy without stop loss, a sell whose swap is null.
QJsonArray threePositions()
{
    return { positionJson(17, "USDJPY", "Sell", 0.25, 150.123, 3),
             positionJson(kBigBuy, "EURUSD", "buy", 1.0, 1.1, 5,
                          { { "sl", 0 }, { "tp", 1.2 }, { "swap", -1.25 }, { "profit", 12.5 } }),
             positionJson(kBigSell, "EURUSD", "sell", 0.5, 1.105, 5,
                          { { "sl", 1.12 }, { "swap", QJsonValue() }, { "profit", -3.4 } }) };
}

// A buy limit with stops, a sell stop limit with its stop-limit price, and a
// type that no table names (a newer server's).
QJsonArray threeOrders()
{
    return { orderJson(40, "GBPUSD", 2, 1.0, 1.25, 5, { { "sl", 1.24 }, { "tp", 1.3 } }),
             orderJson(41, "EURUSD", 7, 0.1, 1.09, 5, { { "s_price", 1.095 } }),
             orderJson(kBigOrder, "XAUUSD", 9, 0.01, 1900.5, 2) };
}

// One list per row in screen order, with columns as the headers checked below. Sl 0 and a missing
// tp show as empty, and a null swap shows as "0.00". Prices take the digits of their row
// ("150.123" against "1.10000"), and volumes take two decimals. For orders the current-price
// column holds s_price only, the swap column reads "Placed", and order type 9 shows as its bare
// number.
const QList<QStringList> kGoldenCells = {
    { "USDJPY", "17", kOpenTime, "Sell", "0.25", "150.123", "", "", "0.000", "0.00", "0.00" },
    { "EURUSD", "3000000001", kOpenTime, "buy", "1.00", "1.10000", "", "1.20000", "0.00000", "-1.25", "12.50" },
    { "EURUSD", "3000000002", kOpenTime, "sell", "0.50", "1.10500", "1.12000", "", "0.00000", "0.00", "-3.40" },
    { "GBPUSD", "40", kOpenTime, "buy limit", "1.00", "1.25000", "1.24000", "1.30000", "", "Placed", kNone },
    { "EURUSD", "41", kOpenTime, "sell limit stop", "0.10", "1.09000", "", "", "1.09500", "Placed", kNone },
    { "XAUUSD", "3000000050", kOpenTime, "9", "0.01", "1900.50", "", "", "", "Placed", kNone },
};

// What the table may show before the rows above are loaded over it (the
// positions first, then the orders, each a reload): a reload writes over
// the rows it has, turning rows of one kind into the other where it must.
struct Before
{
    QJsonArray positions;
    QJsonArray orders;
};

// Maps a data-row name to the table sent before the golden one; an unknown or empty name gives an
// empty Before, which load skips.
Before before(const QString &name)
{
    if (name == QLatin1String("more positions")) {
        // Five positions plus the order make six rows, the same count as the golden table, so
        // every row is rewritten in place.
        QJsonArray positions;
        for (int i = 1; i <= 5; ++i)
            positions.append(positionJson(i, "EURUSD", i % 2 ? "sell" : "buy", 0.5, 1.2, 5, { { "profit", -9.0 } }));
        // Kept while the positions change: rows of positions turn into its.
        return { positions, { orderJson(99, "GBPUSD", 5, 1, 1.2, 5) } };
    }
    if (name == QLatin1String("more orders")) {
        // Seven orders and no positions: the reload must drop a row and turn three order rows into
        // position rows.
        QJsonArray orders;
        for (int i = 1; i <= 7; ++i)
            orders.append(orderJson(i, "USDJPY", 3, 2, 151.5, 3, { { "sl", 152.0 } }));
        return { {}, orders };
    }
    // Same tickets and kinds, but with sides, stops and s_price that differ, so stale
    // sl/tp/current-price cells and icons must be cleared on reload.
    if (name == QLatin1String("the same kinds, other values")) {
        // A "sell" where the "Sell" is, a "buy" where the sell is.
        return { { positionJson(17, "USDJPY", "sell", 0.25, 150.123, 3),
                   positionJson(kBigBuy, "EURUSD", "buy", 1.0, 1.1, 5, { { "profit", -1.0 } }),
                   positionJson(kBigSell, "EURUSD", "buy", 0.7, 1.0, 4, { { "sl", 1.3 }, { "tp", 1.4 } }) },
                 { orderJson(40, "GBPUSD", 4, 1.0, 1.25, 5, { { "s_price", 1.2 } }),
                   orderJson(41, "EURUSD", 7, 0.1, 1.09, 5),
                   orderJson(kBigOrder, "XAUUSD", 2, 0.01, 1900.5, 2, { { "tp", 2000.0 } }) } };
    }
    return {};
}

void addBeforeRows()
{
    // Each test that calls this runs once per row, with "before" naming the table shown first.
    QTest::addColumn<QString>("before");
    QTest::newRow("a first load") << QString();
    QTest::newRow("over more positions") << "more positions";
    QTest::newRow("over more orders") << "more orders";
    QTest::newRow("over the same kinds, other values") << "the same kinds, other values";
}

// A window logged in to its own server, its trade table loaded with the
// positions and orders above and shown on the "Trade" tab.
struct TradesOnScreen : LoggedInTerminal
{
    // Returns false at the first step that fails, so QVERIFY(load()) reports a failed setup rather
    // than a wrong cell later.
    bool load(bool investor = false, const Before &shownBefore = {})
    {
        // XAUUSD is left out of the catalogue, yet its order is still expected in the table.
        if (!logIn(kAccount, investor) || !sendCatalogue({ { "EURUSD", 5 }, { "USDJPY", 3 }, { "GBPUSD", 5 } }))
            return false;
        // Waiting for the earlier table to reach its own row count makes sure it is really on
        // screen before the golden one replaces it.
        const int rowsBefore = shownBefore.positions.size() + shownBefore.orders.size();
        if (rowsBefore > 0) {
            server.sendJson(positionsMessage(shownBefore.positions));
            server.sendJson(ordersMessage(shownBefore.orders));
            if (!QTest::qWaitFor([&] { return table()->rowCount() == rowsBefore; }, 5000))
                return false;
        }
        server.sendJson(positionsMessage(threePositions()));
        server.sendJson(ordersMessage(threeOrders()));
        // Six rows is three positions plus three orders; the tab is shown last so clicks and
        // visibility checks hit a painted table.
        return messagesTaken(*this) && table()->rowCount() == 6 && showTradeTab();
    }
    // These positions alone on screen.
    bool loadPositions(const QJsonArray &positions)
    {
        // The catalogue lacks USDJPY, which the close-by-hedge positions do not use.
        if (!logIn(kAccount) || !sendCatalogue({ { "EURUSD", 5 }, { "GBPUSD", 5 } }))
            return false;
        server.sendJson(positionsMessage(positions));
        return messagesTaken(*this) && table()->rowCount() == positions.size() && showTradeTab();
    }
    bool showTradeTab()
    {
        if (!showWindow())
            return false;
        // Index 0 of this tab widget is taken to be the "Trade" tab that holds the table.
        window->findChild<QTabWidget *>(QStringLiteral("tabWidget_3"))->setCurrentIndex(0);
        // Waits up to five seconds because the table becomes visible only after the window has
        // been laid out.
        return QTest::qWaitFor([this] { return table()->isVisible(); }, 5000);
    }
    QTableWidget *table() const { return tradeTable(window.get()); }
    New_Order *dialog() const { return window->findChild<New_Order *>(); }
    // The trade-history requests the window has sent so far.
    int historyRequests()
    {
        // Counts requests with req_code 5; the bool from the comparison adds as 0 or 1.
        int count = 0;
        for (const QJsonObject &request : requestsSentSoFar(*this))
            count += request.value(QStringLiteral("req_code")).toInt() == 5;
        return count;
    }
};

// Names the three colours the table uses and gives any other colour as its hex name, so a mismatch
// shows which colour it was; a missing item gives "-".
QString colourName(const QTableWidgetItem *item)
{
    if (!item)
        return QStringLiteral("-");
    const QColor colour = item->foreground().color();
    return colour == Qt::blue ? QStringLiteral("blue") : colour == Qt::red ? QStringLiteral("red")
         : colour == Qt::black ? QStringLiteral("black") : colour.name();
}

// QIcon has no equality, so icons are compared by their 16x16 rendering; an empty icon renders as
// a null image, which equals another null image.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

} // namespace

// The trade table as a trader reads and uses it: what each cell shows, in
// which colour, what a tick rewrites, and where the double click and the
// menu lead.
class tst_TradeTable : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any window exists, so every terminal created here reads this broker host.
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.141"); }

    void init()
    {
        // Each test starts from fresh settings and outside read-only mode, whatever an earlier
        // test left.
        TestSupport::resetConfigRoot();
        readOnlyMode = false;
    }

    void everyCellShowsTheServersValueInItsColumn_data() { addBeforeRows(); }
    void everyCellShowsTheServersValueInItsColumn()
    {
        QFETCH(QString, before);
        TradesOnScreen t;
        QVERIFY(t.load(false, ::before(before)));
        const QList<QStringList> cells = cellTexts(t.table());
        // Row by row first, so a failure names the first wrong row; value() gives an empty list
        // for a missing row, and the size check then catches extra rows.
        for (int row = 0; row < kGoldenCells.size(); ++row)
            QCOMPARE(cells.value(row), kGoldenCells.at(row));
        QCOMPARE(cells.size(), kGoldenCells.size());
        QStringList headers;
        for (int column = 0; column < t.table()->columnCount(); ++column)
            headers.append(t.table()->horizontalHeaderItem(column)->text());
        QCOMPARE(headers, (QStringList{ "symbol", "ticket", "time", "type", "volume", "open Price", "S/L", "T/P",
                                        "current price", "swap", "profit" }));
    }

    void rowsTellTheirKindAndCannotBeEdited_data() { addBeforeRows(); }
    void rowsTellTheirKindAndCannotBeEdited()
    {
        QFETCH(QString, before);
        TradesOnScreen t;
        QVERIFY(t.load(false, ::before(before)));
        QTableWidget *table = t.table();
        // The tag sits in Qt::UserRole of the symbol item; positions come before orders.
        const QStringList tags = { "position", "position", "position", "order", "order", "order" };
        // The icon follows the side of the type text: "Sell" names none.
        const QStringList icons = { "", "buy", "sell", "pending_order", "pending_order", "pending_order" };
        for (int row = 0; row < table->rowCount(); ++row) {
            const QTableWidgetItem *symbol = table->item(row, 0);
            QCOMPARE(symbol->data(Qt::UserRole).toString(), tags.at(row));
            const QIcon expected =
                icons.at(row).isEmpty() ? QIcon() : QIcon(QStringLiteral(":/icon/%1.png").arg(icons.at(row)));
            QCOMPARE(iconImage(symbol->icon()), iconImage(expected));
            for (int column = 0; column < table->columnCount(); ++column) {
                if (const QTableWidgetItem *item = table->item(row, column))
                    QCOMPARE(item->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            }
            // The close controls are painted, not widgets of the row.
            QVERIFY(!table->cellWidget(row, 10));
        }
    }

    void typesAndProfitsHaveTheirColours_data() { addBeforeRows(); }
    void typesAndProfitsHaveTheirColours()
    {
        QFETCH(QString, before);
        TradesOnScreen t;
        QVERIFY(t.load(false, ::before(before)));
        QStringList types;
        QStringList profits;
        for (int row = 0; row < t.table()->rowCount(); ++row) {
            types.append(colourName(t.table()->item(row, 3)));
            profits.append(colourName(t.table()->item(row, 10)));
        }
        // Type colour follows the side: "buy" blue, "sell" red, and "Sell" and all orders black.
        QCOMPARE(types, (QStringList{ "black", "blue", "red", "black", "black", "black" }));
        // Profit colour follows the sign, with 0.00 black; orders have no profit item at all.
        QCOMPARE(profits, (QStringList{ "black", "blue", "red", "-", "-", "-" }));
    }

    void aProfitIsColouredAsItIsShown()
    {
        // A profit that shows as zero is black whatever its sign.
        LoggedInTerminal t;
        QVERIFY(t.logIn(kAccount));
        // Each value sits on one side of a rounding edge: -0.001 and 0.004 round to zero and so
        // stay black, -0.006 and 0.005 round away from it, and the two extremes test that huge
        // values switch to exponent form.
        const QList<double> profits = { -0.001, 0.004, -0.006, 0.005, 1e308, -1e308 };
        QJsonArray positions;
        for (int i = 0; i < profits.size(); ++i)
            positions.append(positionJson(i + 1, "EURUSD", "buy", 1, 1.1, 5, { { "profit", profits.at(i) } }));
        // A bare login with no catalogue and no tab shown: the profit column must fill without
        // them.
        t.server.sendJson(positionsMessage(positions));
        QTRY_COMPARE(tradeTable(t.window.get())->rowCount(), profits.size());
        QStringList shown;
        for (int row = 0; row < profits.size(); ++row) {
            const QTableWidgetItem *item = tradeTable(t.window.get())->item(row, 10);
            shown.append(item->text() + QLatin1Char(' ') + colourName(item));
        }
        QCOMPARE(shown, (QStringList{ "-0.00 black", "0.00 black", "-0.01 red", "0.01 blue", "1.00e+308 blue",
                                      "-1.00e+308 red" }));
    }

    void aTickRewritesOnlyTheRowsOfItsSymbol()
    {
        TradesOnScreen t;
        QVERIFY(t.load());
        QTableWidget *table = t.table();
        const QList<QStringList> before = cellTexts(table);
        // Counts dataChanged on the model so that rows rewritten with equal text still count as
        // touched.
        QSignalSpy changes(table->model(), &QAbstractItemModel::dataChanged);
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.102, 1.1022)));

        QList<QStringList> expected = before;
        // The expected figures match price difference times volume times 100000: (1.102 - 1.1) x
        // 1.0 gives 200.00 for the buy, and (1.105 - 1.1022) x 0.5 gives 140.00 for the sell.
        expected[1][8] = "1.10200"; // the buy at the bid
        expected[1][10] = "200.00";
        expected[2][8] = "1.10220"; // the sell at the ask
        expected[2][10] = "140.00";
        QCOMPARE(cellTexts(table), expected);
        QSet<int> touchedRows;
        // Each dataChanged carries the top-left and bottom-right indexes; every row in that range
        // counts as touched.
        for (const QList<QVariant> &change : qAsConst(changes)) {
            for (int row = change.at(0).toModelIndex().row(); row <= change.at(1).toModelIndex().row(); ++row)
                touchedRows.insert(row);
        }
        // USDJPY row 0 and the three order rows must not be rewritten even with unchanged text.
        QCOMPARE(touchedRows, (QSet<int>{ 1, 2 }));
        // The sell's profit turns from -3.40 to 140.00, so its colour must follow from red to
        // blue.
        QCOMPARE(colourName(table->item(2, 10)), QStringLiteral("blue"));
    }

    void aPositionOfNeitherSideKeepsTheServersFigures()
    {
        // The "Sell" with a capital S names no side: a tick of its symbol
        // values it neither as a buy nor as a sell.
        TradesOnScreen t;
        QVERIFY(t.load());
        const QList<QStringList> before = cellTexts(t.table());
        // The tick moves USDJPY away from the open price, so any valuation would change the
        // current price or profit of row 0.
        QVERIFY(t.sendTick(LoggedInTerminal::tick(QStringLiteral("USDJPY"), 150.2, 150.215, 3)));
        QCOMPARE(cellTexts(t.table()), before);
    }

    void theCountOfOpenTradesIsLoggedWhenItChanges()
    {
        LoggedInTerminal t;
        QVERIFY(t.logIn(kAccount));
        // Taken in this thread: a spy on the logger records in the thread
        // that logs, the client's too, and may go while that one logs.
        LoggedLines tradeInfo(QStringLiteral("Trade Info"));
        // openPositionChanged fires on every reload here, since each wait below must succeed even
        // when the count stays the same.
        QSignalSpy reloads(&t.window->positions(), &PositionDataStore::openPositionChanged);
        t.server.sendJson(ordersMessage({}));
        QVERIFY(reloads.wait());
        // Repeats the empty list: the count is still 0, so no second line is expected for it.
        t.server.sendJson(ordersMessage({}));
        QVERIFY(reloads.wait());
        t.server.sendJson(positionsMessage({ positionJson(5, "EURUSD", "buy", 1, 1.1, 5) }));
        QVERIFY(reloads.wait());
        // Only changes are logged: 0 for the first empty list, nothing for the repeat, and 1 for
        // the position.
        QCOMPARE(tradeInfo.lines(), (QStringList{ "Number of open trades: 0", "Number of open trades: 1" }));
    }

    void aMessageThatRepeatsTheTableChangesNothing_data()
    {
        QTest::addColumn<bool>("orders");
        QTest::newRow("the positions again") << false;
        QTest::newRow("the orders again") << true;
    }
    void aMessageThatRepeatsTheTableChangesNothing()
    {
        QFETCH(bool, orders);
        TradesOnScreen t;
        QVERIFY(t.load());
        QTableWidget *table = t.table();
        // Keeps the item pointers, so the check after the repeat proves that no item was
        // recreated, not only that the texts match.
        QList<const QTableWidgetItem *> items;
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column)
                items.append(table->item(row, column));
        }
        const QList<QStringList> cells = cellTexts(table);
        const int historyRequests = t.historyRequests();
        QAbstractItemModel *model = table->model();
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
        QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy insertions(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy layouts(model, &QAbstractItemModel::layoutChanged);

        // Sends exactly the list already shown, for the kind given by the data row.
        t.server.sendJson(orders ? ordersMessage(threeOrders()) : positionsMessage(threePositions()));
        QVERIFY(messagesTaken(t));
        QList<const QTableWidgetItem *> after;
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column)
                after.append(table->item(row, column));
        }
        QCOMPARE(after, items);
        QCOMPARE(cellTexts(table), cells);
        // Any of these five signals would mean the view was touched, even if it ended up looking
        // the same.
        QCOMPARE(changes.count() + removals.count() + insertions.count() + resets.count() + layouts.count(), 0);
        // An unchanged list must not ask the server for the trade history again.
        QCOMPARE(t.historyRequests(), historyRequests);

        // One order changed is a new list: the table shows it and the
        // history is asked for again.
        QJsonArray changed = threeOrders();
        // Only the price of order 41 changes, from 1.09 to 1.08; it is on row 4, column 5.
        changed[1] = orderJson(41, "EURUSD", 7, 0.1, 1.08, 5, { { "s_price", 1.095 } });
        t.server.sendJson(ordersMessage(changed));
        QTRY_COMPARE(table->item(4, 5)->text(), QStringLiteral("1.08000"));
        QCOMPARE(t.historyRequests(), historyRequests + 1);
    }

    void aDoubleClickOpensTheOrderDialogForTheRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("ticket");
        QTest::addColumn<QString>("symbol");
        // Mode 4 opens the dialog to close a position and mode 1 to modify an order, as the row
        // names say.
        QTest::newRow("a position: close it") << 1 << 4 << kBigBuy << "EURUSD";
        QTest::newRow("an order: modify it") << 3 << 1 << qint64(40) << "GBPUSD";
    }
    void aDoubleClickOpensTheOrderDialogForTheRow()
    {
        QFETCH(int, row);
        QFETCH(int, mode);
        QFETCH(qint64, ticket);
        QFETCH(QString, symbol);
        TradesOnScreen t;
        QVERIFY(t.load());
        // Clicks the time column, away from column 10, where a row's close control is painted.
        doubleClickAt(t.table()->viewport(), cellCentre(t.table(), row, 2));
        QTRY_VERIFY(t.dialog()->isVisible());
        QCOMPARE(t.dialog()->mode(), mode);
        QCOMPARE(t.dialog()->ticket(), ticket);
        QCOMPARE(t.dialog()->currentSymbol(), symbol);
    }

    void aReadOnlyLoginGetsAWarningInsteadOfTheDialog()
    {
        TradesOnScreen t;
        QVERIFY(t.load(true));
        // Created before the click so the warning box is caught and closed instead of blocking the
        // test.
        ModalBoxCloser closer;
        doubleClickAt(t.table()->viewport(), cellCentre(t.table(), 1, 2));
        QVERIFY(closer.waitForBoxes(1));
        QCOMPARE(closer.title(), QStringLiteral("Warning"));
        QCOMPARE(closer.text(), QStringLiteral("Trade operations restricted in Read Only Mode."));
        QVERIFY(!t.dialog()->isVisible());
    }

    void theMenuOffersWhatTheRowAllows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("investor");
        QTest::addColumn<QList<bool>>("enabled");
        // Per entry in menu order, separator included: a position row enables the six position
        // entries, and an order row enables the two order entries.
        const QList<bool> positionRow = { true, true, true, true, true, true, false, false, true, true };
        const QList<bool> orderRow = { false, false, false, false, false, false, true, true, true, true };
        // In read-only mode only the separator and "Auto Arrange" stay enabled, whichever row was
        // clicked.
        const QList<bool> readOnly = { false, false, false, false, false, false, false, false, true, true };
        QTest::newRow("a position") << 0 << false << positionRow;
        QTest::newRow("an order") << 4 << false << orderRow;
        QTest::newRow("a position, read-only") << 0 << true << readOnly;
        QTest::newRow("an order, read-only") << 4 << true << readOnly;
    }
    void theMenuOffersWhatTheRowAllows()
    {
        QFETCH(int, row);
        QFETCH(bool, investor);
        QFETCH(QList<bool>, enabled);
        TradesOnScreen t;
        QVERIFY(t.load(investor));
        // A disabled entry does nothing when chosen: no dialog, no box.
        ModalBoxCloser closer;
        // Investor runs choose the disabled "Close Position" to prove it has no effect; other runs
        // choose nothing.
        PopupMenuChooser chooser({ investor ? QStringLiteral("Close Position") : QString() });
        rightClickAt(t.table(), cellCentre(t.table(), row, 2));
        QVERIFY(chooser.waitForMenus(1));
        const PopupMenuChooser::Menu menu = chooser.menus().constFirst();
        QCOMPARE(menu.entries, (QStringList{ "Close Position", "Close By Hedge", "Close All Position",
                                             "Close All Profit Position", "Close All Loss Position",
                                             "Modify Position", "Delete Order", "Modify Order", "-",
                                             "Auto Arrange" }));
        QCOMPARE(menu.enabled, enabled);
        // withIcon of the last entry stands for its check mark.
        QCOMPARE(menu.withIcon.constLast(), true); // "Auto Arrange" is on at start
        QVERIFY(!t.dialog()->isVisible());
        QCOMPARE(closer.count(), 0);
    }

    void aMenuEntryActsOnTheRightClickedTrade_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("entry");
        // Dialog modes as the rows use them: 4 close, 10 close by hedge, 2 modify a position, 3
        // delete an order, 1 modify an order.
        QTest::addColumn<int>("mode");        // of the dialog; -1: no dialog
        // 0, 1 and 2 select all, only profitable, or only losing positions, as the row names say.
        QTest::addColumn<int>("closeAllMode"); // -1: no bulk close
        QTest::newRow("close a position") << 1 << "Close Position" << 4 << -1;
        QTest::newRow("close by hedge") << 1 << "Close By Hedge" << 10 << -1;
        QTest::newRow("modify a position") << 1 << "Modify Position" << 2 << -1;
        QTest::newRow("delete an order") << 4 << "Delete Order" << 3 << -1;
        QTest::newRow("modify an order") << 4 << "Modify Order" << 1 << -1;
        QTest::newRow("close all") << 1 << "Close All Position" << -1 << 0;
        QTest::newRow("close the profitable") << 1 << "Close All Profit Position" << -1 << 1;
        QTest::newRow("close the losing") << 1 << "Close All Loss Position" << -1 << 2;
    }
    void aMenuEntryActsOnTheRightClickedTrade()
    {
        QFETCH(int, row);
        QFETCH(QString, entry);
        QFETCH(int, mode);
        QFETCH(int, closeAllMode);
        TradesOnScreen t;
        QVERIFY(t.load());
        // Ticket and symbol are read before the menu opens, because the reload below moves them to
        // another row.
        const qint64 ticket = t.table()->item(row, 1)->text().toLongLong();
        const QString symbol = t.table()->item(row, 0)->text();
        PopupMenuChooser chooser({ entry });
        // A reload while the menu is open puts another trade on the clicked
        // row: the choice still acts on the trade that was clicked.
        chooser.setWhileOpen([&](QMenu *) {
            QJsonArray positions = threePositions();
            // Ticket 1 sorts first on screen, so every row moves down one and the clicked row then
            // holds another trade.
            positions.append(positionJson(1, "AUDUSD", "buy", 1, 0.65, 5));
            // Called directly inside the open menu, so the reload happens before the choice is
            // handled.
            t.window->onPosition(positionsMessage(positions));
            QVERIFY(t.table()->item(row, 1)->text().toLongLong() != ticket);
        });
        rightClickAt(t.table(), cellCentre(t.table(), row, 2));
        QVERIFY(chooser.waitForMenus(1));
        if (mode >= 0) {
            QTRY_VERIFY(t.dialog()->isVisible());
            QCOMPARE(t.dialog()->mode(), mode);
            QCOMPARE(t.dialog()->ticket(), ticket);
            QCOMPARE(t.dialog()->currentSymbol(), symbol);
        } else {
            QVERIFY(!t.dialog()->isVisible());
        }
        if (closeAllMode >= 0) {
            // The exact request expected on the server for a bulk close, with the sub_type taken
            // from the data row.
            const QJsonObject closeAll{ { "req_code", 4 }, { "type", 9 },          { "login", kAccount },
                                        { "dealer", 1000 }, { "sub_type", closeAllMode } };
            QTRY_VERIFY(t.server.objects().contains(closeAll));
        }
    }

    void closeByHedgeOffersThePositionsOfTheOtherSide_data()
    {
        QTest::addColumn<qint64>("ticket");
        QTest::addColumn<QStringList>("offered");
        // Ticket 6 is a sell too but of GBPUSD, so it is not offered.
        QTest::newRow("a buy: the sells of its symbol") << qint64(1) << QStringList{ "2", "5" };
        // Ticket 4's "Buy" in capitals names no side, so only ticket 1 counts as a buy.
        QTest::newRow("a sell: the buys of its symbol") << qint64(2) << QStringList{ "1" };
        QTest::newRow("no type: none") << qint64(3) << QStringList{};
        QTest::newRow("Buy in capitals: none") << qint64(4) << QStringList{};
    }
    void closeByHedgeOffersThePositionsOfTheOtherSide()
    {
        QFETCH(qint64, ticket);
        QFETCH(QStringList, offered);
        TradesOnScreen t;
        QVERIFY(t.loadPositions({ positionJson(1, "EURUSD", "buy", 1, 1.1, 5),
                                  positionJson(2, "EURUSD", "sell", 1, 1.1, 5),
                                  positionJson(3, "EURUSD", "", 1, 1.1, 5),
                                  positionJson(4, "EURUSD", "Buy", 1, 1.1, 5),
                                  positionJson(5, "EURUSD", "sell", 1, 1.1, 5),
                                  positionJson(6, "GBPUSD", "sell", 1, 1.3, 5) }));
        PopupMenuChooser chooser({ QStringLiteral("Close By Hedge") });
        // Found by ticket, so the test does not depend on where each position lands on screen.
        rightClickAt(t.table(), cellCentre(t.table(), rowOfTicket(t.table(), ticket), 2));
        QVERIFY(chooser.waitForMenus(1));
        QTRY_VERIFY(t.dialog()->isVisible());
        QCOMPARE(t.dialog()->mode(), 10);
        QCOMPARE(t.dialog()->ticket(), ticket);
        const auto *opposite = t.dialog()->findChild<QComboBox *>(QStringLiteral("cmbOppositePositions"));
        QStringList shown;
        for (int i = 0; i < opposite->count(); ++i)
            shown.append(opposite->itemText(i));
        QCOMPARE(shown, offered);
        // Nothing to close by: nothing to place.
        QCOMPARE(t.dialog()->findChild<QPushButton *>(QStringLiteral("placeButton"))->isEnabled(),
                 !offered.isEmpty());
    }

    void autoArrangeSwitchesBetweenFixedAndResizableColumns()
    {
        TradesOnScreen t;
        QVERIFY(t.load());
        QHeaderView *header = t.table()->horizontalHeader();
        // One choice per menu in order: toggle, look, toggle, look; an empty choice closes the
        // menu without acting.
        PopupMenuChooser chooser({ "Auto Arrange", "", "Auto Arrange", "" });
        const auto rightClick = [&t] { rightClickAt(t.table(), cellCentre(t.table(), 0, 2)); };
        rightClick();
        QVERIFY(chooser.waitForMenus(1));
        // Turning it off leaves the columns Interactive.
        QTRY_COMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);

        // Switched off, a reload still stretches the columns, and the entry
        // stays unchecked.
        QJsonArray more = threePositions();
        more.append(positionJson(99, "AUDUSD", "buy", 1, 0.65, 5));
        t.server.sendJson(positionsMessage(more));
        QTRY_COMPARE(t.table()->rowCount(), 7);
        // The reload sets Stretch even while the entry is off.
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Stretch);
        rightClick();
        QVERIFY(chooser.waitForMenus(2));
        QCOMPARE(chooser.menus().at(1).withIcon.constLast(), false);

        rightClick();
        QVERIFY(chooser.waitForMenus(3));
        // Turning it on again leaves the columns Fixed, not the Stretch that a reload sets.
        QTRY_COMPARE(header->sectionResizeMode(0), QHeaderView::Fixed);
        rightClick();
        QVERIFY(chooser.waitForMenus(4));
        QCOMPARE(chooser.menus().at(3).withIcon.constLast(), true);
    }

    void aRightClickBesideEveryItemOpensNoMenu()
    {
        TradesOnScreen t;
        QVERIFY(t.load());
        // Chooses nothing: any menu that did open would only be recorded.
        PopupMenuChooser chooser({});
        // Below the last row, and on an order's close button cell.
        const QPoint below(10, t.table()->viewport()->height() - 5);
        rightClickAt(t.table(), below);
        rightClickAt(t.table(), cellCentre(t.table(), 3, 10));
        // 300 ms with no menu is taken to mean none opens.
        QVERIFY(!chooser.waitForMenus(1, 300));
    }
};

// Builds the application, then runs each private slot in order, with init before each test and
// once per data row.
QTEST_MAIN(tst_TradeTable)
#include "tst_tradetable.moc"
