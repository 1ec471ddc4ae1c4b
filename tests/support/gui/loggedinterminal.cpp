/*
 * Drives a TerminalFixture window against a LocalTradeServer of its own. logIn sets the login
 * reply before listening, connects the client and waits for the window to report the account.
 * sendCatalogue and sendTick push server frames and poll the window's state, so each returns false
 * after kWaitMs instead of hanging. The market-watch helpers find rows by their column 0 text and
 * send mouse or context-menu events to that row's first cell.
 */
#include "loggedinterminal.h"

#include "pricedatabuffer.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

namespace TestSupport {

namespace {
constexpr int kWaitMs = 5000;
constexpr qint64 kTickTime = 1700000000; // 2023-11-14 22:13:20 UTC

QPoint rowCentre(QTableWidget *table, int row)
{
    // The centre of the row's column 0 cell, so a click lands on that item.
    return table->visualItemRect(table->item(row, 0)).center();
}
} // namespace

bool LoggedInTerminal::logIn(qint64 login, bool investor)
{
    LocalTradeServer::LoginReply reply;
    reply.investorPassword = investor;
    // The reply is set before listening, so the first login already gets it.
    server.setLoginReply(reply);
    if (!server.listen())
        return false;
    client->connectToServer(server.url(), login, QStringLiteral("secret"), QStringLiteral("Local"));
    return QTest::qWaitFor([&] { return window->loggedInAccount() == login; }, kWaitMs);
}

bool LoggedInTerminal::busyUntilRead()
{
    PriceDataBuffer *buffer = client->buffer();
    // Emptied first, so that a tick still waiting cannot pass for this one.
    if (!buffer || !QMetaObject::invokeMethod(buffer, "onTimerTriggered", Qt::DirectConnection))
        return false;
    server.sendJson(tick(QStringLiteral("FENCE"), 1.0, 1.1));
    // The server holds back further writes until the FENCE tick sits in the buffer, or until 60000
    // ms pass.
    return server.writeUntil([buffer] { return buffer->waitingTicks() > 0; }, 60000);
}

bool LoggedInTerminal::sendCatalogue(const QList<CatalogueSymbol> &symbols)
{
    QJsonArray array;
    for (const CatalogueSymbol &s : symbols) {
        // An empty desc falls back to the symbol name.
        array.append(QJsonObject{ { "symbol", s.symbol }, { "desc", s.desc.isEmpty() ? s.symbol : s.desc },
                                  { "digits", s.digits }, { "c_size", s.contractSize }, { "min_vol", s.minVolume },
                                  { "max_vol", s.maxVolume }, { "step_vol", s.stepVolume }, { "path", s.path } });
    }
    server.sendJson(QJsonObject{ { "res_code", 8 }, { "array", array } });
    // The wait ends when the market watch has as many rows as symbols were sent.
    return QTest::qWaitFor([&] { return marketWatch()->rowCount() == symbols.size(); }, kWaitMs);
}

QJsonObject LoggedInTerminal::tick(const QString &symbol, double bid, double ask, int digits)
{
    // tm_ms is the same moment in milliseconds; each day's high and low equal the current bid and
    // ask.
    return QJsonObject{ { "res_code", 2 },      { "symbol", symbol },      { "timestamp", kTickTime },
                        { "server_time", kTickTime }, { "tm_ms", kTickTime * 1000 }, { "bid", bid },
                        { "ask", ask },          { "digits", digits },      { "volume", 100 },
                        { "min_vol", 100 },      { "max_vol", 1000000 },    { "step_vol", 100 },
                        { "bid_high", bid },     { "bid_low", bid },        { "ask_high", ask },
                        { "ask_low", ask } };
}

bool LoggedInTerminal::sendTick(const QJsonObject &tick)
{
    // The window re-emits every tick it takes, once.
    QSignalSpy taken(window.get(), &Client_Terminal::symbolPriceChanged);
    server.sendJson(tick);
    const QString symbol = tick.value(QLatin1String("symbol")).toString();
    return QTest::qWaitFor(
        [&] {
            for (const QList<QVariant> &signal : qAsConst(taken)) {
                if (signal.at(0).value<TickData>().symbol == symbol)
                    return true;
            }
            return false;
        },
        kWaitMs);
}

QTableWidget *LoggedInTerminal::marketWatch() const
{
    return window->findChild<QTableWidget *>(QStringLiteral("symbolTableWidget"));
}

QStringList LoggedInTerminal::marketWatchSymbols() const
{
    QStringList symbols;
    QTableWidget *table = marketWatch();
    for (int row = 0; row < table->rowCount(); ++row)
        symbols.append(table->item(row, 0) ? table->item(row, 0)->text() : QString());
    return symbols;
}

int LoggedInTerminal::marketWatchRow(const QString &symbol) const
{
    return marketWatchSymbols().indexOf(symbol);
}

void LoggedInTerminal::clickMarketRow(int row) const
{
    QTableWidget *table = marketWatch();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(table, row));
}

void LoggedInTerminal::doubleClickMarketRow(int row) const
{
    // The view takes the second click as a double click only after a first
    // one on the same item, as a real double click gives it.
    QTableWidget *table = marketWatch();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(table, row));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(table, row));
}

void LoggedInTerminal::rightClickMarketRow(int row) const
{
    QTableWidget *table = marketWatch();
    const QPoint pos = rowCentre(table, row);
    // The event is delivered synchronously, so any menu it opens has been handled by the time this
    // returns.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, table->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(table->viewport(), &event);
}

} // namespace TestSupport
