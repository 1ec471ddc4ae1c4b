#ifndef LOGGEDINTERMINAL_H
#define LOGGEDINTERMINAL_H

#include "localtradeserver.h"
#include "terminalfixture.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

class QTableWidget;

namespace TestSupport {

// One symbol of the catalogue a test sends.
struct CatalogueSymbol
{
    QString symbol;
    int digits = 5;
    QString desc = QString();
    QString path = QStringLiteral("Forex");
    double contractSize = 100000;
    qint64 minVolume = 100;
    qint64 maxVolume = 100000;
    qint64 stepVolume = 100;
};

// A main window logged in to a local trade server of its own, with the
// catalogue the test gives: the ground of the trading views' tests.
struct LoggedInTerminal : TerminalFixture
{
    using TerminalFixture::TerminalFixture;

    LocalTradeServer server;

    // Listens, logs the window in and waits for the login to arrive.
    bool logIn(qint64 login = 1001, bool investor = false);
    // Sends the symbol list and waits until the market watch shows it.
    bool sendCatalogue(const QList<CatalogueSymbol> &symbols);

    // A tick with every key; the caller may change any before sending.
    static QJsonObject tick(const QString &symbol, double bid, double ask, int digits = 5);
    // Sends the tick and waits until the window has taken it.
    bool sendTick(const QJsonObject &tick);
    // Keeps this thread, the window's, busy until the client has read every
    // frame the server sent so far: meanwhile the window takes nothing, as a
    // window slower than the server. A tick sent last tells, since the client
    // hands it to the tick buffer, which only this thread empties. The server
    // answers no ping meanwhile.
    bool busyUntilRead();

    QTableWidget *marketWatch() const;
    // Column 0 of every market-watch row.
    QStringList marketWatchSymbols() const;
    // The row of the symbol, or -1.
    int marketWatchRow(const QString &symbol) const;

    // The trader's mouse on a market-watch row.
    void clickMarketRow(int row) const;
    void doubleClickMarketRow(int row) const;
    void rightClickMarketRow(int row) const;
};

} // namespace TestSupport

#endif // LOGGEDINTERMINAL_H
