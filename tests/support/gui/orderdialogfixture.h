#ifndef ORDERDIALOGFIXTURE_H
#define ORDERDIALOGFIXTURE_H

#include "loggedinterminal.h"
#include "loggedlines.h"
#include "new_order.h"
#include "tradeviewsfixture.h"

#include <QList>
#include <QSignalSpy>
#include <QStringList>

class Client_Terminal;

namespace TestSupport {

// Brings the tab that holds the widget to the front, in every tab widget
// above it.
void showTabOf(QWidget *widget);

// The trader opens the order dialog from the trade table's row of the
// ticket: a double click (an order is modified, a position closed) or the
// entry of the row's menu. True once the dialog is up for that ticket.
bool openFromTradeTable(Client_Terminal *window, qint64 ticket, const QString &menuEntry = QString());

// A logged-in window whose catalogue holds EURUSD (5 digits), USDJPY (3) and
// GBPUSD (5, never ticking), with one tick of EURUSD and USDJPY taken: the
// ground of the New Order dialog's tests.
struct OrderDialogFixture : LoggedInTerminal
{
    using LoggedInTerminal::LoggedInTerminal;

    static constexpr qint64 kAccount = 1001;

    bool setUp();
    New_Order *dialog() const;

    // An account's trades: EURUSD positions 501 (buy, with stops) and 502
    // (sell), USDJPY 503 (sell), GBPUSD 504 (buy) and 505 (sell); a USDJPY
    // buy stop limit 601 and a EURUSD buy limit 602.
    static QJsonArray samplePositions();
    static QJsonArray sampleOrders();

    // Sends the account's positions and pending orders and waits until the
    // store holds them.
    bool sendTrades(const QJsonArray &positions, const QJsonArray &orders = {});

    // The window on screen at a desktop's size, as the trader's clicks need.
    bool showOnScreen();
    // setUp, the sample positions and orders, and the window on screen.
    bool setUpOnScreenWithTrades();
    // A double click on the market watch's row of the symbol: a new order.
    bool openNewOrderFor(const QString &symbol);
    bool openFromTradeTable(qint64 ticket, const QString &menuEntry = QString())
    {
        return TestSupport::openFromTradeTable(window.get(), ticket, menuEntry);
    }
    // The trader's click on one of the dialog's buttons.
    void click(const char *button) const;
    // The trader picks an item of one of the dialog's boxes with the arrow
    // keys; false when the box does not move there (it is locked).
    bool choose(const char *box, int index) const;

    // The dialog's widget of that object name.
    template<class T>
    T *widget(const char *name) const
    {
        return dialog()->findChild<T *>(QLatin1String(name));
    }

    // Sends a trade response, once every request made so far has reached the
    // server, and returns once the window and the dialog, whose slots it
    // reaches in that order, have both taken it.
    bool sendResponse(const QJsonObject &response);

    // The trade requests ("req_code" 4) the server received, in order,
    // without the open-trades request of the login.
    QStringList tradeRequests() const;
    // Every trade request the window sent until now, once the server has
    // them all: a marker request goes after them and is waited for.
    QStringList requestsSentSoFar();
};

} // namespace TestSupport

#endif // ORDERDIALOGFIXTURE_H
