#ifndef TERMINALFIXTURE_H
#define TERMINALFIXTURE_H

#include "client_terminal.h"
#include "tradeclient.h"

#include <memory>

class LoginDialog;
class QNetworkAccessManager;
class Sound;

namespace TestSupport {

// One of a window's sounds by its resource (":/sound/trade.wav"), or none.
Sound *soundOf(QWidget *window, const QString &resource);
// How often that sound played; -1 when the window has no such sound.
int playsOf(QWidget *window, const QString &resource);

// What the program does before it builds the window (its 10-point font
// above all), but in the test's own folder. Returns the screen's scale.
qreal prepareApplicationInPlace();

// One run of the terminal as a test drives it: a client with a short
// reconnection delay and a patient heartbeat, and the main window around it. Build it after the
// broker host is set, since the window asks for the server list at once.
struct TerminalFixture
{
    TerminalFixture();
    // With other timings of the client, starting from clientTimings().
    explicit TerminalFixture(const TradeClient::Timings &timings);
    static TradeClient::Timings clientTimings();

    LoginDialog *dialog() const;
    QNetworkAccessManager *brokerListManager() const;
    // Shows the window at a desktop's size with the "Accounts" page of the
    // markets dock open, so that tool bars and the account tree take clicks.
    bool showWindow();
    // Fills the login dialog and presses OK, as the trader does.
    void loginThroughDialog(qint64 login, const QString &password, const QString &server,
                            bool savePassword = true);

    // The client outlives the window, as in the program.
    std::unique_ptr<TradeClient> client;
    std::unique_ptr<Client_Terminal> window;
};

} // namespace TestSupport

#endif // TERMINALFIXTURE_H
