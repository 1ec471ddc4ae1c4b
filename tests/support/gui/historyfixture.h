#ifndef HISTORYFIXTURE_H
#define HISTORYFIXTURE_H

#include "loggedinterminal.h"
#include "modalboxcloser.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUrl>

#include <memory>

class QTableWidget;
class QWidget;
class TradeClient;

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

// Counts the trade-history messages a window has taken: counted in the
// window's thread after the window's own slot ran.
class HistoryArrivals
{
public:
    HistoryArrivals(TradeClient *client, QObject *window);
    ~HistoryArrivals();
    int count() const { return *arrived; }
    // Waits until `n` have been taken.
    bool waitFor(int n, int timeoutMs = 5000) const;

private:
    std::shared_ptr<int> arrived = std::make_shared<int>(0);
    QMetaObject::Connection connection;
};

// The window's history menu and statement, whoever serves the history.
namespace HistoryMenu {
constexpr char kStatementEntry[] = "HTML (Internet Explorer)";
qint64 localMidnight(const QDate &date);
// The {from, to} a period entry ("Today", "This week", "This month", "All")
// asks for.
QPair<qint64, qint64> periodWindow(const QString &entry);
// Chooses the entry of the "Period" submenu.
void choosePeriod(const QWidget *window, const QString &entry);
// The table of the three that is shown.
QTableWidget *shownTable(const QWidget *window);
// The trader's right click into the shown table; returns when the menu and
// whatever it led to are done.
void rightClick(const QWidget *window);
// Chooses the statement; the save dialog selects `path`. Returns every box
// and dialog, each answered with `answer`, in no fixed order.
QList<ModalBoxCloser::Box> saveStatement(const QWidget *window, const QString &path,
                                         QMessageBox::StandardButton answer, QStringList *dialogSaw = nullptr);
} // namespace HistoryMenu

// A window logged in to its own server with a small catalogue, shown on its
// "History" tab.
struct HistoryTerminal : LoggedInTerminal
{
    bool start(qint64 login = 1001);
    // Sends the message and waits until the tables show it (their footers
    // rebuilt).
    bool sendHistory(const QJsonObject &message);
    // Account 1001 with balance 12345.67, an open buy (profit -30, swap
    // -1.25) and a buy limit, and the history of a closed buy (profit
    // -120.50, commission -7, swap -3), a deposit of 1000, a withdrawal of
    // 200 and a deal with a swap of -0.25.
    bool loadSample();
    QTableWidget *positionsTable() const { return positionHistoryTable(window.get()); }
    QTableWidget *ordersTable() const { return orderHistoryTable(window.get()); }
    QTableWidget *dealsTable() const { return dealHistoryTable(window.get()); }
};

// Stands in for the desktop's handler of local files while it lives:
// records what the terminal asks it to open.
class LocalFileOpener : public QObject
{
    Q_OBJECT
public:
    LocalFileOpener();
    ~LocalFileOpener() override;
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url);
};

} // namespace TestSupport

#endif // HISTORYFIXTURE_H
