/*
 * Gives the trade-view tests server messages, waits that line up the test with the server and the
 * window, lookups of views and rows, and synthetic mouse input. positionJson and orderJson build
 * one object, which withExtra can extend or override; the message builders wrap arrays of them.
 * requestsSentSoFar and messagesTaken each send one extra message and wait for it, relying on
 * requests and messages being handled in order. The point helpers return viewport coordinates,
 * which pressAt, clickAt and the rest deliver directly with QApplication::sendEvent.
 */
#include "tradeviewsfixture.h"

#include "loggedinterminal.h"
#include "summaryitemdelegate.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMouseEvent>
#include <QTableWidget>
#include <QtTest>

namespace TestSupport {

namespace {

constexpr qint64 kOpenTime = 1700000000; // 2023-11-14 22:13:20 UTC
// Column indices that rowOfTicket and the close-point helpers rely on; they must follow the table
// if its columns move.
constexpr int kTicketColumn = 1;
constexpr int kCloseColumn = 10;

// Keys of extra win: with base {"sl":0} and extra {"sl":1.09} the result holds 1.09, and keys only
// in extra are added.
QJsonObject withExtra(QJsonObject object, const QJsonObject &extra)
{
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos)
{
    // A press or double click reports the left button held; a release reports none, as the button
    // is already up by then.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

QJsonObject positionJson(qint64 ticket, const QString &symbol, const QString &type, double lots, double openPrice,
                         int digits, const QJsonObject &extra)
{
    // Volume goes to ten-thousandths with qRound64: 0.5 lots gives 5000.
    return withExtra(QJsonObject{ { "ticket", ticket },       { "symbol", symbol },          { "type", type },
                                  { "volume", qRound64(lots * 10000) }, { "price_o", openPrice }, { "digits", digits },
                                  { "csize", 100000 },        { "r_profit", 1.0 },           { "profit", 0.0 },
                                  { "swap", 0.0 },            { "time", kOpenTime } },
                     extra);
}

QJsonObject orderJson(qint64 ticket, const QString &symbol, int type, double lots, double price, int digits,
                      const QJsonObject &extra)
{
    return withExtra(QJsonObject{ { "ticket", ticket }, { "symbol", symbol }, { "type", type },
                                  { "volume", qRound64(lots * 10000) }, { "price", price }, { "digits", digits },
                                  { "time", kOpenTime } },
                     extra);
}

QJsonObject positionsMessage(const QJsonArray &positions, double balance, double margin, double credit)
{
    return QJsonObject{ { "res_code", 4 }, { "balance", balance }, { "margin", margin },
                        { "credit", credit }, { "is_last", 1 },     { "array", positions } };
}

QJsonObject ordersMessage(const QJsonArray &orders)
{
    return QJsonObject{ { "res_code", 6 }, { "array", orders } };
}

QList<QJsonObject> requestsSentSoFar(LoggedInTerminal &terminal)
{
    const QString marker = QStringLiteral("marker");
    // Counts markers rather than testing for one, since every earlier marker stays in the server's
    // log; only a count above the one taken before proves the new one arrived.
    const auto markers = [&] {
        int count = 0;
        for (const QJsonObject &request : terminal.server.objects())
            count += request.contains(marker);
        return count;
    };
    const int before = markers();
    // Past the window, which may refuse or hold what it is asked to send.
    terminal.client->sendRequest(QJsonObject{ { "req_code", 4 }, { "type", 5 }, { marker, 1 } });
    // Waits up to 5 s for the new marker.
    if (!QTest::qWaitFor([&] { return markers() > before; }, 5000))
        return {};
    QList<QJsonObject> requests;
    for (const QJsonObject &request : terminal.server.objects()) {
        // Every marker, this call's and earlier ones, is left out, so repeated calls see only the
        // window's requests.
        if (!request.contains(marker))
            requests.append(request);
    }
    return requests;
}

bool messagesTaken(LoggedInTerminal &terminal)
{
    const QString errorSound = QStringLiteral(":/sound/error.wav");
    // Taken before sending, so only a play caused by the new message counts; if the window lacks
    // the sound both counts stay -1 and the wait fails after 5 s.
    const int plays = playsOf(terminal.window.get(), errorSound);
    terminal.server.sendJson(QJsonObject{ { "res_code", 7 }, { "status", 0 } });
    return QTest::qWaitFor([&] { return playsOf(terminal.window.get(), errorSound) > plays; }, 5000);
}

QTableWidget *tradeTable(const QWidget *window)
{
    return window->findChild<QTableWidget *>(QStringLiteral("tradeTableWidget"));
}

QTableWidget *exposureTable(const QWidget *window)
{
    return window->findChild<QTableWidget *>(QStringLiteral("netTableWidget"));
}

QLabel *accountLine(const QWidget *window)
{
    const auto *dock = window->findChild<QDockWidget *>(QStringLiteral("toolboxDockWidget"));
    // Null when the dock is missing or its title bar is not a QLabel.
    return dock ? qobject_cast<QLabel *>(dock->titleBarWidget()) : nullptr;
}

QList<QStringList> cellTexts(const QTableWidget *table)
{
    QList<QStringList> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem *item = table->item(row, column);
            // The placeholder keeps every row at columnCount entries, so column positions line up
            // across rows.
            texts.append(item ? item->text() : QStringLiteral("<no item>"));
        }
        rows.append(texts);
    }
    return rows;
}

int rowOfTicket(const QTableWidget *table, qint64 ticket)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *item = table->item(row, kTicketColumn);
        // Matches the plain number text only, so 501 matches "501" but not a cell formatted any
        // other way.
        if (item && item->text() == QString::number(ticket))
            return row;
    }
    return -1;
}

int rowOfSymbol(const QTableWidget *table, const QString &symbol)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *item = table->item(row, 0);
        if (item && item->text() == symbol)
            return row;
    }
    return -1;
}

QPoint closeIconPoint(const QTableWidget *table, int row)
{
    // (-1, -1) when column 10 has no SummaryItemDelegate, a point that lies in no cell.
    const auto *delegate = qobject_cast<const SummaryItemDelegate *>(table->itemDelegateForColumn(kCloseColumn));
    const QRect cell = table->visualRect(table->model()->index(row, kCloseColumn));
    return delegate ? delegate->closeIconRect(cell).center() : QPoint(-1, -1);
}

QPoint closeButtonPoint(const QTableWidget *table, int row)
{
    const auto *delegate = qobject_cast<const SummaryItemDelegate *>(table->itemDelegateForColumn(kCloseColumn));
    const QRect cell = table->visualRect(table->model()->index(row, kCloseColumn));
    return delegate ? delegate->closeButton(cell).center() : QPoint(-1, -1);
}

QPoint cellCentre(const QTableWidget *table, int row, int column)
{
    return table->visualRect(table->model()->index(row, column)).center();
}

void pressAt(QWidget *widget, QPoint pos)
{
    sendMouse(widget, QEvent::MouseButtonPress, pos);
}

void releaseAt(QWidget *widget, QPoint pos)
{
    sendMouse(widget, QEvent::MouseButtonRelease, pos);
}

void clickAt(QWidget *widget, QPoint pos)
{
    pressAt(widget, pos);
    releaseAt(widget, pos);
}

void doubleClickAt(QWidget *widget, QPoint pos)
{
    // Four events in all: press, release, double click, release.
    clickAt(widget, pos);
    sendMouse(widget, QEvent::MouseButtonDblClick, pos);
    releaseAt(widget, pos);
}

void rightClickAt(QTableWidget *table, QPoint pos)
{
    // Sent to the viewport, whose coordinates pos uses; the global position is mapped from the
    // viewport too.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, table->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(table->viewport(), &event);
}

} // namespace TestSupport
