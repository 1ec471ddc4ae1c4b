/*
 * Drives the New_Order dialog of a logged-in window. setUp logs in kAccount, sends three symbols,
 * waits for the login's own request for open trades and primes EURUSD and USDJPY ticks. sendTrades
 * then loads positions and orders and waits until the window's model holds them. Dialogs open the
 * way a trader opens them: a double click on a market-watch row, or a double click or context-menu
 * entry on a trade-table row. Trade requests are read back from the server's recorded frames, with
 * the login request and the marker filtered out by their JSON fragments.
 */
#include "orderdialogfixture.h"

#include "client_terminal.h"
#include "popupmenuchooser.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace TestSupport {

namespace {
constexpr int kWaitMs = 5000;
// Rows of a reference broker's answers may take longer in a loaded run.
constexpr int kOpenWaitMs = 15000;
// The open trades the window asks for at login, and the marker a test sends
// after what it checks: requests leave in order.
const QString kLoginRequest = QStringLiteral(R"("is_last":1)");
const QString kMarker = QStringLiteral(R"("marker":1)");

bool isTradeRequest(const QString &frame)
{
    // A plain substring test on the frame text, so it relies on compact JSON with no space after
    // the colon.
    return frame.contains(QLatin1String(R"("req_code":4)"));
}
} // namespace

void showTabOf(QWidget *widget)
{
    // Walks up to the top, making each enclosing page current, so nested tabs all end up showing
    // the widget.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        // A page's parent is the tab widget's stack, whose parent is the tab widget.
        QWidget *stack = w->parentWidget();
        if (auto *tabs = qobject_cast<QTabWidget *>(stack ? stack->parentWidget() : nullptr))
            tabs->setCurrentWidget(w);
    }
}

// An empty menuEntry double-clicks the row; any other entry is chosen from the context menu.
// Returns false if there is no dialog, the ticket's row never appears, the menu never opens, or
// the dialog never shows that ticket.
bool openFromTradeTable(Client_Terminal *window, qint64 ticket, const QString &menuEntry)
{
    auto *dialog = window->findChild<New_Order *>();
    QTableWidget *trades = tradeTable(window);
    if (!dialog || !QTest::qWaitFor([&] { return rowOfTicket(trades, ticket) >= 0; }, kOpenWaitMs))
        return false;
    showTabOf(trades);
    const int row = rowOfTicket(trades, ticket);
    // The cell is scrolled into view first, because its centre is taken in viewport coordinates.
    trades->scrollToItem(trades->item(row, 0));
    const QPoint cell = cellCentre(trades, row, 0);
    if (menuEntry.isEmpty()) {
        doubleClickAt(trades->viewport(), cell);
    } else {
        PopupMenuChooser chooser({ menuEntry });
        rightClickAt(trades, cell);
        if (!chooser.waitForMenus(1))
            return false;
    }
    return QTest::qWaitFor([&] { return dialog->isVisible() && dialog->ticket() == ticket; }, kOpenWaitMs);
}

bool OrderDialogFixture::showOnScreen()
{
    // A fixed size large enough that the tables' rows have room on screen.
    window->resize(1600, 1000);
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
}

bool OrderDialogFixture::setUpOnScreenWithTrades()
{
    return setUp() && sendTrades(samplePositions(), sampleOrders()) && showOnScreen();
}

bool OrderDialogFixture::openNewOrderFor(const QString &symbol)
{
    // The symbol must already be in the market watch; the wait then needs the dialog in mode 0
    // with that symbol.
    const int row = marketWatchRow(symbol);
    if (row < 0)
        return false;
    showTabOf(marketWatch());
    marketWatch()->scrollToItem(marketWatch()->item(row, 0));
    doubleClickMarketRow(row);
    return QTest::qWaitFor(
        [&] { return dialog()->isVisible() && dialog()->mode() == 0 && dialog()->currentSymbol() == symbol; },
        kWaitMs);
}

void OrderDialogFixture::click(const char *button) const
{
    QTest::mouseClick(widget<QPushButton>(button), Qt::LeftButton);
}

// Moves through arrow keys as a trader would, pressing at most count times. For example, from
// index 0 to index 2 it presses Down twice. Returns false if the index is never reached.
bool OrderDialogFixture::choose(const char *name, int index) const
{
    auto *box = widget<QComboBox>(name);
    for (int presses = 0; presses < box->count() && box->currentIndex() != index; ++presses)
        QTest::keyClick(box, box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    return box->currentIndex() == index;
}

bool OrderDialogFixture::setUp()
{
    if (!logIn(kAccount))
        return false;
    CatalogueSymbol euro{ QStringLiteral("EURUSD"), 5 };
    CatalogueSymbol yen{ QStringLiteral("USDJPY"), 3 };
    CatalogueSymbol pound{ QStringLiteral("GBPUSD"), 5 };
    if (!sendCatalogue({ euro, yen, pound }))
        return false;
    // The login's own request for the open trades is in before any test's.
    const bool loginAsked = QTest::qWaitFor(
        [&] {
            for (const QString &frame : server.frames()) {
                if (isTradeRequest(frame) && frame.contains(kLoginRequest))
                    return true;
            }
            return false;
        },
        kWaitMs);
    if (!loginAsked)
        return false;
    // Both in one flush of the tick buffer.
    server.sendJson(tick(QStringLiteral("EURUSD"), 1.10012, 1.10025));
    server.sendJson(tick(QStringLiteral("USDJPY"), 150.123, 150.145, 3));
    return QTest::qWaitFor(
        [&] {
            return dialog()->lastTick(QStringLiteral("EURUSD")).symbol == QLatin1String("EURUSD")
                && dialog()->lastTick(QStringLiteral("USDJPY")).symbol == QLatin1String("USDJPY");
        },
        kWaitMs);
}

QJsonArray OrderDialogFixture::samplePositions()
{
    const auto stops = [](double sl, double tp) { return QJsonObject{ { "sl", sl }, { "tp", tp } }; };
    return {
        positionJson(501, QStringLiteral("EURUSD"), QStringLiteral("buy"), 0.57, 1.09876, 5, stops(1.08123, 1.12345)),
        positionJson(502, QStringLiteral("EURUSD"), QStringLiteral("sell"), 0.1, 1.1, 5),
        positionJson(503, QStringLiteral("USDJPY"), QStringLiteral("sell"), 0.2, 150.5, 3, stops(151.234, 149.876)),
        positionJson(504, QStringLiteral("GBPUSD"), QStringLiteral("buy"), 1.0, 1.25, 5, stops(1.24567, 0)),
        positionJson(505, QStringLiteral("GBPUSD"), QStringLiteral("sell"), 0.5, 1.26, 5),
    };
}

QJsonArray OrderDialogFixture::sampleOrders()
{
    return {
        orderJson(601, QStringLiteral("USDJPY"), 6, 0.2, 151.5, 3,
                  { { "s_price", 151.2 }, { "sl", 150.0 }, { "tp", 153.0 } }),
        orderJson(602, QStringLiteral("EURUSD"), 2, 0.3, 1.09, 5, { { "sl", 1.08 }, { "tp", 1.12 } }),
    };
}

New_Order *OrderDialogFixture::dialog() const
{
    return window->findChild<New_Order *>();
}

bool OrderDialogFixture::sendTrades(const QJsonArray &positions, const QJsonArray &orders)
{
    server.sendJson(positionsMessage(positions));
    // Both messages are sent before waiting; the wait needs the window's open and pending counts
    // to match the arrays.
    server.sendJson(ordersMessage(orders));
    return QTest::qWaitFor(
        [&] {
            return window->positions().openPositions().size() == positions.size()
                && window->positions().pendingOrderList().size() == orders.size();
        },
        kWaitMs);
}

bool OrderDialogFixture::sendResponse(const QJsonObject &response)
{
    // The window sounds every verdict; the dialog's queued call was posted
    // by the same emission, right behind the window's.
    const auto verdicts = [&] {
        return playsOf(window.get(), QStringLiteral(":/sound/trade.wav"))
            + playsOf(window.get(), QStringLiteral(":/sound/error.wav"));
    };
    // Counted before the send, so only a sound for this response ends the wait.
    const int before = verdicts();
    // A server answers what it has received: the client takes a verdict only
    // for a request that left.
    if (TestSupport::requestsSentSoFar(*this).isEmpty())
        return false;
    server.sendJson(response);
    if (!QTest::qWaitFor([&] { return verdicts() > before; }, kWaitMs))
        return false;
    // Runs the dialog's queued call, which sits right behind the window's, before returning.
    QCoreApplication::processEvents();
    return true;
}

QStringList OrderDialogFixture::tradeRequests() const
{
    QStringList requests;
    for (const QString &frame : server.frames()) {
        // Keeps trade requests other than the login's request for open trades and the marker.
        if (isTradeRequest(frame) && !frame.contains(kLoginRequest) && !frame.contains(kMarker))
            requests.append(frame);
    }
    return requests;
}

QStringList OrderDialogFixture::requestsSentSoFar()
{
    // The one-line list makes a test's comparison of requests fail with a readable reason.
    if (TestSupport::requestsSentSoFar(*this).isEmpty())
        return { QStringLiteral("the marker request never arrived") };
    return tradeRequests();
}

} // namespace TestSupport
