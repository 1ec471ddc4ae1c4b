#ifndef HISTORYFIXTURE_H
#define HISTORYFIXTURE_H

#include "loggedinterminal.h"

#include <QJsonArray>
#include <QJsonObject>

class QTableWidget;
class QWidget;

// What the tests of the history tables, their menu and the statement share:
// the trade server's history elements and messages, and the three tables.
namespace TestSupport {

// Elements of a trade-history message as the server sends them (volume in
// ten-thousandths of a lot, as on the wire); `extra` adds or replaces keys.
QJsonObject closedPositionJson(qint64 ticket, const QString &symbol, const QString &type, qint64 volume,
                               double openPrice, double closePrice, int digits, const QJsonObject &extra = {});
QJsonObject historyOrderJson(qint64 ticket, const QString &symbol, int type, qint64 volume, double price,
                             double state, int digits, const QJsonObject &extra = {});
QJsonObject dealJson(qint64 ticket, int type, const QString &symbol, double profit, const QJsonObject &extra = {});
QJsonObject historyMessage(const QJsonArray &positions, const QJsonArray &orders, const QJsonArray &deals);

QTableWidget *positionHistoryTable(const QWidget *window);
QTableWidget *orderHistoryTable(const QWidget *window);
QTableWidget *dealHistoryTable(const QWidget *window);

// A window logged in to its own server with a small catalogue, shown on its
// "History" tab.
struct HistoryTerminal : LoggedInTerminal
{
    bool start(qint64 login = 1001);
    // Sends the message and waits until the tables show it (their footers
    // rebuilt).
    bool sendHistory(const QJsonObject &message);
    QTableWidget *positionsTable() const { return positionHistoryTable(window.get()); }
    QTableWidget *ordersTable() const { return orderHistoryTable(window.get()); }
    QTableWidget *dealsTable() const { return dealHistoryTable(window.get()); }
};

} // namespace TestSupport

#endif // HISTORYFIXTURE_H
