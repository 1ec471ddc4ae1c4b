/*
 * Builds the trade server's history elements and messages, finds the three history tables by
 * object name, and drives a logged-in window onto its History tab. sendHistory makes the client
 * ask for the history, waits until the server has recorded that request, and only then sends the
 * reply. It then waits on a HistoryArrivals counter until the window's own slot has handled the
 * reply. The HistoryMenu helpers right-click whichever history table is visible and pick menu
 * entries through PopupMenuChooser, with ModalBoxCloser answering the save dialog of a statement.
 * LocalFileOpener takes over QDesktopServices' file URLs and records them.
 */
#include "historyfixture.h"

#include "popupmenuchooser.h"
#include "tradeclient.h"
#include "tradeviewsfixture.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace TestSupport {

namespace {

constexpr qint64 kTime = 1700000000; // 2023-11-14 22:13:20 UTC
// Timeout for every wait in this file.
constexpr int kWaitMs = 5000;

// The object is taken by value, so the caller's copy is untouched; each key of extra replaces the
// same key or is added, e.g. a base profit of 0.0 with extra {profit: -120.5} gives -120.5.
QJsonObject withExtra(QJsonObject object, const QJsonObject &extra)
{
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

} // namespace

// The position opens at kTime and closes one hour later (kTime + 3600); profit, swap, commission,
// sl and tp stay zero unless extra replaces them.
QJsonObject closedPositionJson(qint64 ticket, const QString &symbol, const QString &type, qint64 volume,
                               double openPrice, double closePrice, int digits, const QJsonObject &extra)
{
    return withExtra(QJsonObject{ { "ticket", ticket },     { "symbol", symbol },      { "type", type },
                                  { "time", kTime },        { "time_c", kTime + 3600 }, { "digits", digits },
                                  { "volume", volume },     { "price_o", openPrice },  { "price_c", closePrice },
                                  { "profit", 0.0 },        { "swap", 0.0 },           { "commission", 0.0 },
                                  { "sl", 0.0 },            { "tp", 0.0 } },
                     extra);
}

// s_price, sl and tp default to zero; state is passed through as a JSON number.
QJsonObject historyOrderJson(qint64 ticket, const QString &symbol, int type, qint64 volume, double price,
                             double state, int digits, const QJsonObject &extra)
{
    return withExtra(QJsonObject{ { "ticket", ticket }, { "symbol", symbol }, { "type", type },
                                  { "time", kTime },     { "volume", volume }, { "price", price },
                                  { "s_price", 0.0 },    { "state", state },   { "sl", 0.0 },
                                  { "tp", 0.0 },         { "digits", digits } },
                     extra);
}

// order, position, volume, price and digits default to zero and comment to empty; loadSample uses
// extra to label deposits and tie a deal to an order.
QJsonObject dealJson(qint64 ticket, int type, const QString &symbol, double profit, const QJsonObject &extra)
{
    return withExtra(QJsonObject{ { "ticket", ticket }, { "type", type },      { "symbol", symbol },
                                  { "comment", "" },     { "time", kTime },     { "order", 0 },
                                  { "position", 0 },     { "volume", 0 },       { "price", 0.0 },
                                  { "profit", profit },  { "swap", 0.0 },       { "fee", 0.0 },
                                  { "commission", 0.0 }, { "digits", 0 } },
                     extra);
}

// res_code 5 is the same number that sendHistory counts as req_code in the client's requests.
QJsonObject historyMessage(const QJsonArray &positions, const QJsonArray &orders, const QJsonArray &deals)
{
    return QJsonObject{ { "res_code", 5 }, { "positions", positions }, { "orders", orders }, { "deals", deals } };
}

// Returns nullptr when no child has that name; shownTable and rightClick use the result without a
// check, so the window needs all three.
QTableWidget *positionHistoryTable(const QWidget *window)
{
    return window->findChild<QTableWidget *>(QStringLiteral("positionTableWidget"));
}

QTableWidget *orderHistoryTable(const QWidget *window)
{
    return window->findChild<QTableWidget *>(QStringLiteral("orderTableWidget"));
}

QTableWidget *dealHistoryTable(const QWidget *window)
{
    return window->findChild<QTableWidget *>(QStringLiteral("dealTableWidget"));
}

// Stops at the first failing step through short-circuiting, then picks the tab by its text rather
// than its index; if several tabs read "History", the last one is chosen.
bool HistoryTerminal::start(qint64 login)
{
    if (!logIn(login) || !sendCatalogue({ { "EURUSD", 5 }, { "USDJPY", 3 } }) || !showWindow())
        return false;
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabWidget_3"));
    for (int index = 0; index < tabs->count(); ++index) {
        if (tabs->tabText(index) == QLatin1String("History"))
            tabs->setCurrentIndex(index);
    }
    // The positions table becomes visible only once the window is shown and the History tab is
    // current.
    return QTest::qWaitFor([this] { return positionsTable()->isVisible(); }, kWaitMs);
}

bool HistoryTerminal::sendHistory(const QJsonObject &message)
{
    // A history is taken only as the answer to a request: the window's own
    // may have been answered already.
    const auto historyRequests = [this] {
        int count = 0;
        for (const QJsonObject &request : server.objects())
            count += request.value(QLatin1String("req_code")).toInt() == 5;
        return count;
    };
    // Counted before asking, so a history request already recorded, such as the window's own,
    // cannot satisfy the wait; only a new one can.
    const int asked = historyRequests();
    client->requestTradeHistory(-1);
    if (!QTest::qWaitFor([&] { return historyRequests() > asked; }, kWaitMs))
        return false;
    // Connected before the reply is sent, so an arrival cannot slip past the counter.
    const HistoryArrivals arrivals(client.get(), window.get());
    server.sendJson(message);
    return arrivals.waitFor(1);
}

HistoryArrivals::HistoryArrivals(TradeClient *client, QObject *window)
{
    // Queued to the window after its own connection, so the tables show the
    // message when it counts; the counter outlives a call still on its way.
    std::shared_ptr<int> counter = arrived;
    // Uses the window as context object, so the increment runs in the window's thread, behind the
    // window's own slot for the same emission.
    connection = QObject::connect(client, &TradeClient::tradeHistoryReceived, window, [counter] { ++*counter; });
}

HistoryArrivals::~HistoryArrivals()
{
    // Stops new increments; an invocation already queued still runs against its own copy of the
    // counter.
    QObject::disconnect(connection);
}

bool HistoryArrivals::waitFor(int n, int timeoutMs) const
{
    // n counts every arrival since construction, so after one send the caller waits for 1.
    return QTest::qWaitFor([this, n] { return *arrived >= n; }, timeoutMs);
}

bool HistoryTerminal::loadSample()
{
    if (!start(1001))
        return false;
    server.sendJson(positionsMessage(
        { positionJson(17, "EURUSD", "buy", 1.0, 1.1, 5, { { "profit", -30.0 }, { "swap", -1.25 } }) }, 12345.67, 100));
    server.sendJson(ordersMessage({ orderJson(40, "EURUSD", 2, 1.0, 1.05, 5) }));
    // Two rows, the open buy and the buy limit, show that both messages are in before the history
    // is asked for.
    if (!QTest::qWaitFor([this] { return tradeTable(window.get())->rowCount() == 2; }, kWaitMs))
        return false;
    return sendHistory(historyMessage(
        { closedPositionJson(3000000000LL, "EURUSD", "buy", 10000, 1.1, 1.0, 5,
                             { { "profit", -120.5 }, { "commission", -7 }, { "swap", -3 } }) },
        { historyOrderJson(41, "EURUSD", 2, 10000, 1.09, 2, 5) },
        { dealJson(30, 2, "", 1000, { { "comment", "Deposit" } }),
          dealJson(31, 2, "", -200, { { "comment", "Withdrawal" } }),
          dealJson(32, 0, "EURUSD", 0, { { "order", 3000000000LL }, { "volume", 10000 }, { "swap", -0.25 } }) }));
}

namespace HistoryMenu {

qint64 localMidnight(const QDate &date)
{
    // startOfDay uses the local time zone, so the result is the local midnight in epoch seconds.
    return date.startOfDay().toSecsSinceEpoch();
}

// The end is always tomorrow's midnight, and each start reaches one step further back. For "Today"
// on day D the window is [midnight D-1, midnight D+1), which spans two days. Any other entry,
// "All" included, gives {0, -1}.
QPair<qint64, qint64> periodWindow(const QString &entry)
{
    const QDate today = QDate::currentDate();
    const qint64 tomorrow = localMidnight(today.addDays(1));
    if (entry == QLatin1String("Today"))
        return { localMidnight(today.addDays(-1)), tomorrow };
    if (entry == QLatin1String("This week"))
        return { localMidnight(today.addDays(-7)), tomorrow };
    if (entry == QLatin1String("This month"))
        return { localMidnight(today.addDays(-30)), tomorrow };
    return { 0, -1 };
}

void choosePeriod(const QWidget *window, const QString &entry)
{
    // The chooser has to live across the right click, which returns only after the menu is done.
    PopupMenuChooser chooser({ QStringLiteral("Period"), entry });
    rightClick(window);
}

QTableWidget *shownTable(const QWidget *window)
{
    // The tables are checked in the order positions, orders, deals; the first visible one wins,
    // and nullptr means none is shown.
    for (QTableWidget *table : { positionHistoryTable(window), orderHistoryTable(window), dealHistoryTable(window) }) {
        if (table->isVisible())
            return table;
    }
    return nullptr;
}

void rightClick(const QWidget *window)
{
    QTableWidget *table = shownTable(window);
    rightClickAt(table, table->viewport()->rect().center());
}

QList<ModalBoxCloser::Box> saveStatement(const QWidget *window, const QString &path,
                                         QMessageBox::StandardButton answer, QStringList *dialogSaw)
{
    // Answers every modal box that opens during the statement; answer also decides the overwrite
    // question.
    ModalBoxCloser closer(answer);
    std::unique_ptr<ModalBoxCloser> within;
    closer.setWhileOpen([&](QWidget *box, const ModalBoxCloser::Box &) {
        if (auto *dialog = qobject_cast<QFileDialog *>(box)) {
            if (dialogSaw)
                *dialogSaw = QStringList{ dialog->selectedFiles().value(0), dialog->nameFilters().join('|') };
            // The trader types the path once the dialog is up and its name
            // box has the focus. Before that the dialog is still settling:
            // it ignores selectFile() once the box has the focus, and a file
            // selected in its list wins over a name typed without it.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            // On failure QVERIFY records it and returns from the callback, so no path is typed.
            QVERIFY(name);
            QTRY_VERIFY_WITH_TIMEOUT(dialog->isActiveWindow() && name->hasFocus(), kWaitMs);
            name->setText(path);
            // The dialog asks whether to replace an earlier file from within
            // its accept, while the closer is still answering it.
            within = std::make_unique<ModalBoxCloser>(answer);
        }
    });
    {
        PopupMenuChooser chooser({ QStringLiteral("Report"), QLatin1String(kStatementEntry) });
        rightClick(window);
    }
    // The chooser's scope has ended, so the menu and every box it led to are done before the
    // records are read.
    QList<ModalBoxCloser::Box> boxes = closer.boxes();
    if (within)
        boxes += within->boxes();
    return boxes;
}

} // namespace HistoryMenu

LocalFileOpener::LocalFileOpener()
{
    // From now on QDesktopServices::openUrl hands file URLs to this object's open slot instead of
    // the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

LocalFileOpener::~LocalFileOpener()
{
    // Restores the platform's default handling of file URLs.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void LocalFileOpener::open(const QUrl &url)
{
    opened.append(url);
}

} // namespace TestSupport
