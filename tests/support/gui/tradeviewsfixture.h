#ifndef TRADEVIEWSFIXTURE_H
#define TRADEVIEWSFIXTURE_H

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QStringList>

class QLabel;
class QTableWidget;
class QWidget;

// What the tests of the trade table, the exposure table and the account
// line share: the server's position and order objects, the three views of a
// main window, and the trader's mouse on a close control.
namespace TestSupport {

// A position as the trade server sends it (volume in lots here, on the wire
// in ten-thousandths); `extra` adds or replaces keys.
QJsonObject positionJson(qint64 ticket, const QString &symbol, const QString &type, double lots, double openPrice,
                         int digits, const QJsonObject &extra = {});
// A pending order; `type` is an OrderType.
QJsonObject orderJson(qint64 ticket, const QString &symbol, int type, double lots, double price, int digits,
                      const QJsonObject &extra = {});
QJsonObject positionsMessage(const QJsonArray &positions, double balance = 1000, double margin = 0,
                             double credit = 0);
QJsonObject ordersMessage(const QJsonArray &orders);

struct LoggedInTerminal;

// Every request the window sent before now, once all of them have reached
// the server: requests leave in order, so a marker request ("refresh open
// trades" with a "marker" key, left out of the list) sent now arrives after
// them. Empty when the marker never comes.
QList<QJsonObject> requestsSentSoFar(LoggedInTerminal &terminal);
// Waits until the window has taken every message the server sent before
// now: the client hands them over in order, so a trade response sent now,
// which the window answers with a sound, is taken after them.
bool messagesTaken(LoggedInTerminal &terminal);

QTableWidget *tradeTable(const QWidget *window);
QTableWidget *exposureTable(const QWidget *window);
QLabel *accountLine(const QWidget *window);

// Every row's cell texts; "<no item>" for a cell without one.
QList<QStringList> cellTexts(const QTableWidget *table);
// The row whose column 1 (the trade table's ticket) reads so, or -1.
int rowOfTicket(const QTableWidget *table, qint64 ticket);
// The row whose column 0 (the market watch's symbol) reads so, or -1.
int rowOfSymbol(const QTableWidget *table, const QString &symbol);

// The middle of a position row's close icon, of an order row's "Close"
// button, and of a cell, in the viewport's coordinates.
QPoint closeIconPoint(const QTableWidget *table, int row);
QPoint closeButtonPoint(const QTableWidget *table, int row);
QPoint cellCentre(const QTableWidget *table, int row, int column);
// Left-button events on a widget (a table's viewport, a button) at `pos`, as
// the window system delivers them: a double click is press, release, double
// click, release.
void pressAt(QWidget *widget, QPoint pos);
void releaseAt(QWidget *widget, QPoint pos);
void clickAt(QWidget *widget, QPoint pos);
void doubleClickAt(QWidget *widget, QPoint pos);
// A right click on the table's viewport at `pos`.
void rightClickAt(QTableWidget *table, QPoint pos);

} // namespace TestSupport

#endif // TRADEVIEWSFIXTURE_H
