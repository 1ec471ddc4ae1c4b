/*
 * Tests the trade table's close controls in column 10: the close icon of a position row and the
 * button of an order row. CloseControls logs in, has the test server send positions and orders
 * messages, waits for the rows, and shows the window on the table's tab. Each test then drives the
 * table's viewport with mouse or key events. It counts the JSON requests the window has sent,
 * matching req_code 4 and a type, and sometimes the ticket. Data-driven tests vary the gesture and
 * the server messages that arrive between a press and its release.
 */
#include "client_terminal.h"

#include "loggedinterminal.h"
#include "modalboxcloser.h"
#include "new_order.h"
#include "summaryitemdelegate.h"
#include "testsupport.h"
#include "tradeviewsfixture.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

namespace {

constexpr qint64 kAccount = 1001;
constexpr qint64 kPosition = 3000000001LL; // above 2^31
constexpr qint64 kOrder = 3000000002LL;
// load() sends positions before orders, and the table lists positions above orders, so the default
// window has the position in row 0 and the order in row 1.
constexpr int kPositionRow = 0;
constexpr int kOrderRow = 1;
// Values matched against a request's "type" field, together with req_code 4; one is for closing a
// position and the other for deleting an order.
constexpr int kClosePosition = 4;
constexpr int kDeleteOrder = 3;

// Every ticket becomes an identical EURUSD buy entry, so only the tickets tell the rows apart.
QJsonArray positionsOf(const QList<qint64> &tickets)
{
    QJsonArray positions;
    for (const qint64 ticket : tickets)
        positions.append(positionJson(ticket, "EURUSD", "buy", 1, 1.1, 5));
    return positions;
}

QJsonArray ordersOf(const QList<qint64> &tickets)
{
    QJsonArray orders;
    for (const qint64 ticket : tickets)
        orders.append(orderJson(ticket, "EURUSD", 2, 1, 1.05, 5));
    return orders;
}

// The tickets of the table's rows, top to bottom.
QList<qint64> ticketsShown(const QTableWidget *table)
{
    QList<qint64> tickets;
    for (int row = 0; row < table->rowCount(); ++row)
        tickets.append(table->item(row, 1) ? table->item(row, 1)->text().toLongLong() : -1);
    return tickets;
}

// A window with one position and one order on screen, on the "Trade" tab.
struct CloseControls : LoggedInTerminal
{
    bool load(bool investor = false)
    {
        // The default window: one position and one order, logged in as kAccount.
        return load({ kPosition }, { kOrder }, investor);
    }
    bool load(const QList<qint64> &positions, const QList<qint64> &orders, bool investor = false)
    {
        // Steps run in order: log in, send the positions, send the orders, and wait until all rows
        // are present. Only then does it show the window and pick the tab. Any failure or a
        // 5-second timeout returns false, which the tests turn into a QVERIFY failure.
        if (!logIn(kAccount, investor))
            return false;
        server.sendJson(positionsMessage(positionsOf(positions)));
        server.sendJson(ordersMessage(ordersOf(orders)));
        if (!QTest::qWaitFor([&] { return table()->rowCount() == positions.size() + orders.size(); }, 5000)
            || !showWindow())
            return false;
        // The clicks need the table visible, so that visualRect maps to points the viewport really
        // paints.
        window->findChild<QTabWidget *>(QStringLiteral("tabWidget_3"))->setCurrentIndex(0);
        return QTest::qWaitFor([this] { return table()->isVisible(); }, 5000);
    }
    QTableWidget *table() const { return tradeTable(window.get()); }
    const SummaryItemDelegate *delegate() const
    {
        // Column 10 holds the close controls; the cast yields null if that column's delegate is
        // not a SummaryItemDelegate.
        return qobject_cast<const SummaryItemDelegate *>(table()->itemDelegateForColumn(10));
    }

    // Every close and delete request the window has sent so far; -1 when
    // they cannot be told.
    int closeRequestsArrived()
    {
        const QList<QJsonObject> requests = requestsSentSoFar(*this);
        // An empty list counts as unknown and gives -1, which matches no expected count, not even
        // 0.
        if (requests.isEmpty())
            return -1;
        int count = 0;
        for (const QJsonObject &request : requests) {
            const int type = request.value("type").toInt();
            // The bool adds 1 for each request of either kind, whatever its ticket: a close for
            // 500 plus a delete for 700 counts 2.
            count += request.value("req_code").toInt() == 4 && (type == kClosePosition || type == kDeleteOrder);
        }
        return count;
    }

    // The requests of `type` for `ticket` the window has sent so far; -1
    // when they cannot be told.
    int requestsArrived(int type, qint64 ticket)
    {
        const QList<QJsonObject> requests = requestsSentSoFar(*this);
        if (requests.isEmpty())
            return -1;
        int count = 0;
        for (const QJsonObject &request : requests) {
            // order_id is read through a variant so that tickets above 2^31, such as 3000000001,
            // compare whole instead of going through toInt.
            if (request.value("req_code").toInt() == 4 && request.value("type").toInt() == type
                && request.value("order_id").toVariant().toLongLong() == ticket)
                ++count;
        }
        return count;
    }
};

// One positions or orders message of the server.
struct Message
{
    // false means a positions message; tickets is the whole new list, which replaces the shown
    // one.
    bool orders = false;
    QList<qint64> tickets;
};
using Messages = QList<Message>;

// Whether a pixel of a cell's picture shows something other than the row's
// background, which a corner shows: the close icon is round.
bool inked(const QImage &cell, int x, int y)
{
    // The top-right corner stands for the row's background, on the premise that the round icon
    // leaves that corner unpainted.
    const QRgb background = cell.pixel(cell.width() - 1, 0);
    const QRgb pixel = cell.pixel(x, y);
    // A pixel is inked when its summed channel difference exceeds 48: a difference of 20 in each
    // channel gives 60, while a faint antialiased fringe stays below the threshold.
    return qAbs(qRed(pixel) - qRed(background)) + qAbs(qGreen(pixel) - qGreen(background))
        + qAbs(qBlue(pixel) - qBlue(background))
        > 48;
}

// The leftmost pixel of the close icon as a cell's picture shows it: of the
// run of inked columns at the cell's right edge, the first inked pixel of
// the leftmost column. (-1, -1) when nothing is painted there.
QPoint leftmostIconPixel(const QImage &cell)
{
    // Returns the topmost inked row of column x, or -1 when the whole column matches the
    // background.
    const auto column = [&](int x) {
        for (int y = 0; y < cell.height(); ++y) {
            if (inked(cell, x, y))
                return y;
        }
        return -1;
    };
    int x = cell.width() - 1;
    // The scan goes left from the right edge to the first inked column, then keeps extending left
    // while the neighbouring column is inked. It stops at the gap before the icon, so any text
    // further left is not counted.
    while (x >= 0 && column(x) < 0)
        --x;
    if (x < 0)
        return QPoint(-1, -1);
    while (x > 0 && column(x - 1) >= 0)
        --x;
    return QPoint(x, column(x));
}

} // namespace

// Lets Messages serve as a QTest data column.
Q_DECLARE_METATYPE(Messages)

// The close controls of the trade table as the mouse reaches them: the close
// icon of a position row and the "Close" button of an order row. One click
// sends one request to the server, whatever else the mouse does.
class tst_TradeTableClose : public QObject
{
    Q_OBJECT

private slots:
    // Set once, before any fixture logs in.
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.142"); }

    void init()
    {
        // Every test starts from a fresh configuration root with the global readOnlyMode cleared,
        // so no state carries over from an earlier test.
        TestSupport::resetConfigRoot();
        readOnlyMode = false;
    }

    void aCloseControlSendsOneRequestPerClick_data()
    {
        QTest::addColumn<bool>("order");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("requests");
        // Each gesture runs against both controls. A double click counts one request, while two
        // separate clicks count two. Any gesture whose press and release do not both land on the
        // control counts none.
        for (const bool order : { false, true }) {
            const char *control = order ? "the button" : "the icon";
            const QList<QPair<QString, int>> gestures = {
                { "click", 1 },           { "double click", 1 },         { "two clicks", 2 },
                { "click left edge", 1 }, { "click left of it", 0 },     { "press on, release off", 0 },
                { "press off, release on", 0 },
            };
            for (const auto &gesture : gestures)
                QTest::addRow("%s: %s", control, qPrintable(gesture.first)) << order << gesture.first << gesture.second;
        }
    }
    void aCloseControlSendsOneRequestPerClick()
    {
        QFETCH(bool, order);
        QFETCH(QString, gesture);
        QFETCH(int, requests);
        CloseControls t;
        QVERIFY(t.load());
        QWidget *viewport = t.table()->viewport();
        const int row = order ? kOrderRow : kPositionRow;
        // The cell is column 10 of the chosen row; the check below requires the control to lie
        // inside it and to contain the point that gets clicked.
        const QRect cell = t.table()->visualRect(t.table()->model()->index(row, 10));
        const QRect control = order ? t.delegate()->closeButton(cell) : t.delegate()->closeIconRect(cell);
        const QPoint on = order ? closeButtonPoint(t.table(), row) : closeIconPoint(t.table(), row);
        QVERIFY(cell.contains(control) && control.contains(on));
        // One pixel left of the control, at the same height, just outside it; "click left edge"
        // instead hits control.left(), the control's leftmost pixel.
        const QPoint beside(control.left() - 1, on.y());
        if (gesture == QLatin1String("click")) {
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, on);
        } else if (gesture == QLatin1String("double click")) {
            doubleClickAt(viewport, on);
        } else if (gesture == QLatin1String("two clicks")) {
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, on);
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, on);
        } else if (gesture == QLatin1String("click left edge")) {
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(control.left(), on.y()));
        } else if (gesture == QLatin1String("click left of it")) {
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, beside);
        } else if (gesture == QLatin1String("press on, release off")) {
            pressAt(viewport, on);
            releaseAt(viewport, beside);
        } else {
            // The remaining gesture, "press off, release on".
            pressAt(viewport, beside);
            releaseAt(viewport, on);
        }
        const qint64 ticket = order ? kOrder : kPosition;
        QCOMPARE(t.requestsArrived(order ? kDeleteOrder : kClosePosition, ticket), requests);
        // Neither control asks for the other kind, nor opens the order dialog.
        QCOMPARE(t.requestsArrived(order ? kClosePosition : kDeleteOrder, ticket), 0);
        QVERIFY(!t.window->findChild<New_Order *>()->isVisible());
    }

    void aReleaseClosesOnlyTheTradeThatWasPressed_data()
    {
        QTest::addColumn<QList<qint64>>("positions");
        QTest::addColumn<QList<qint64>>("orders");
        QTest::addColumn<qint64>("pressed");
        QTest::addColumn<Messages>("whilePressed");
        QTest::addColumn<int>("closes");
        // Shorthands that build a positions or an orders Message from a ticket list.
        const auto positions = [](const QList<qint64> &tickets) { return Message{ false, tickets }; };
        const auto orders = [](const QList<qint64> &tickets) { return Message{ true, tickets }; };
        // A release closes nothing when another trade sits under the mouse by then, or when the
        // pressed trade left in between. It closes once only when the pressed trade stays in its
        // row.
        QTest::newRow("the pressed position's stop loss is hit: the next one moves under the mouse")
            << QList<qint64>{ 500, 600 } << QList<qint64>{} << qint64(500) << Messages{ positions({ 600 }) } << 0;
        QTest::newRow("a position of a lower ticket pushes the pressed one down")
            << QList<qint64>{ 500 } << QList<qint64>{} << qint64(500) << Messages{ positions({ 100, 500 }) } << 0;
        QTest::newRow("the pressed position leaves and comes back")
            << QList<qint64>{ 500, 600 } << QList<qint64>{} << qint64(500)
            << Messages{ positions({ 600 }), positions({ 500, 600 }) } << 0;
        QTest::newRow("the pressed order is filled: the next one moves under the mouse")
            << QList<qint64>{} << QList<qint64>{ 700, 800 } << qint64(700) << Messages{ orders({ 800 }) } << 0;
        QTest::newRow("the pressed position closes: an order moves under the mouse")
            << QList<qint64>{ 500 } << QList<qint64>{ 700 } << qint64(500) << Messages{ positions({}) } << 0;
        QTest::newRow("a new position below leaves the pressed one where it is")
            << QList<qint64>{ 500 } << QList<qint64>{ 700 } << qint64(500) << Messages{ positions({ 500, 900 }) }
            << 1;
        QTest::newRow("the orders change around the pressed position")
            << QList<qint64>{ 500 } << QList<qint64>{ 700 } << qint64(500) << Messages{ orders({ 650, 700 }) }
            << 1;
    }
    void aReleaseClosesOnlyTheTradeThatWasPressed()
    {
        QFETCH(QList<qint64>, positions);
        QFETCH(QList<qint64>, orders);
        QFETCH(qint64, pressed);
        QFETCH(Messages, whilePressed);
        QFETCH(int, closes);
        CloseControls t;
        QVERIFY(t.load(positions, orders));
        QTableWidget *table = t.table();
        const bool order = orders.contains(pressed);
        // The row is the ticket's index in positions followed by orders, the table's own order.
        // For example, with positions {500, 600}, pressing 500 means row 0.
        const int row = (positions + orders).indexOf(pressed);
        const QPoint control = order ? closeButtonPoint(table, row) : closeIconPoint(table, row);

        pressAt(table->viewport(), control);
        for (const Message &message : whilePressed) {
            (message.orders ? orders : positions) = message.tickets;
            t.server.sendJson(message.orders ? ordersMessage(ordersOf(orders))
                                             : positionsMessage(positionsOf(positions)));
            QTRY_COMPARE(ticketsShown(table), positions + orders);
        }
        releaseAt(table->viewport(), control);

        // Counting every close and delete catches a release that closed a different trade, which
        // the per-ticket check below would miss when closes is 0.
        QCOMPARE(t.closeRequestsArrived(), closes);
        QCOMPARE(t.requestsArrived(order ? kDeleteOrder : kClosePosition, pressed), closes);
    }

    void theWholeIconTakesTheClick()
    {
        // The icon is as high as the row, which grows with the font: at a
        // larger font it is wider than a strip of fixed width.
        CloseControls t;
        QVERIFY(t.load());
        QTableWidget *table = t.table();
        const QRect cell = table->visualRect(table->model()->index(kPositionRow, 10));
        // Grabs just the cell's area of the viewport and finds the icon's leftmost painted pixel
        // within it.
        const QPoint painted = leftmostIconPixel(table->viewport()->grab(cell).toImage());
        // The icon must sit in the right half of the cell; this also rules out a (-1, -1) result.
        QVERIFY(painted.x() > cell.width() / 2);
        const QPoint leftmost = cell.topLeft() + painted;
        // The leftmost painted pixel, in viewport coordinates, must fall inside the rectangle the
        // delegate treats as clickable, and clicking it must send exactly one close.
        QVERIFY2(t.delegate()->closeIconRect(cell).contains(leftmost),
                 qPrintable(QStringLiteral("the icon's leftmost pixel (%1, %2) lies outside what takes the click in a "
                                           "row %3 pixels high")
                                .arg(leftmost.x()).arg(leftmost.y()).arg(cell.height())));
        clickAt(table->viewport(), leftmost);
        QCOMPARE(t.requestsArrived(kClosePosition, kPosition), 1);
    }

    void pressingTheButtonLeavesTheSelectionAlone()
    {
        // As a button widget in the cell did: it takes the press.
        CloseControls t;
        QVERIFY(t.load());
        t.table()->selectRow(kPositionRow);
        pressAt(t.table()->viewport(), closeButtonPoint(t.table(), kOrderRow));
        // value(0) of an empty selection gives an invalid index with row -1, so losing the
        // selection fails this comparison.
        QCOMPARE(t.table()->selectionModel()->selectedRows().value(0).row(), kPositionRow);
        releaseAt(t.table()->viewport(), closeButtonPoint(t.table(), kOrderRow));
        QCOMPARE(t.requestsArrived(kDeleteOrder, kOrder), 1);
    }

    void noTextCanBeTypedWhereTheButtonStands()
    {
        // The order row's last cell has no item, which a table would open
        // an editor on.
        CloseControls t;
        QVERIFY(t.load());
        QTableWidget *table = t.table();
        // Two pixels inside the cell's left edge, at the button's height: inside the cell but off
        // the button.
        const QPoint beside(table->visualRect(table->model()->index(kOrderRow, 10)).left() + 2,
                            closeButtonPoint(table, kOrderRow).y());
        doubleClickAt(table->viewport(), beside);
        // Even with the cell made current and "12" plus Return typed, no item may appear and no
        // QLineEdit editor may open.
        table->setCurrentCell(kOrderRow, 10);
        QTest::keyClicks(table, QStringLiteral("12"));
        QTest::keyClick(table, Qt::Key_Return);
        QVERIFY(!table->item(kOrderRow, 10));
        QVERIFY(!table->findChild<QLineEdit *>());
    }

    void anOrderRowNeverAsksToCloseAPosition()
    {
        // Clicks beside the button, where a position row has its close
        // icon.
        CloseControls t;
        QVERIFY(t.load());
        // The point where a position row would have its close icon, used on the order row.
        const QPoint strip = closeIconPoint(t.table(), kOrderRow);
        clickAt(t.table()->viewport(), strip);
        doubleClickAt(t.table()->viewport(), strip);
        QCOMPARE(t.requestsArrived(kClosePosition, kOrder), 0);
        QCOMPARE(t.requestsArrived(kDeleteOrder, kOrder), 0);
    }

    void aReadOnlyLoginGetsAWarningAndSendsNothing()
    {
        CloseControls t;
        QVERIFY(t.load(true));
        // Created before the clicks; the test expects two boxes, one per click, each with the
        // read-only warning.
        ModalBoxCloser closer;
        QTest::mouseClick(t.table()->viewport(), Qt::LeftButton, Qt::NoModifier, closeIconPoint(t.table(), kPositionRow));
        QTest::mouseClick(t.table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          closeButtonPoint(t.table(), kOrderRow));
        QVERIFY(closer.waitForBoxes(2));
        for (const ModalBoxCloser::Box &box : closer.boxes()) {
            QCOMPARE(box.title, QStringLiteral("Warning"));
            QCOMPARE(box.text, QStringLiteral("Trade operations restricted in Read Only Mode."));
        }
        QCOMPARE(t.requestsArrived(kClosePosition, kPosition), 0);
        QCOMPARE(t.requestsArrived(kDeleteOrder, kOrder), 0);
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(tst_TradeTableClose)
#include "tst_tradetableclose.moc"
