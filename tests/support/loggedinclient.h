#ifndef LOGGEDINCLIENT_H
#define LOGGEDINCLIENT_H

#include "localtradeserver.h"
#include "tradeclient.h"

#include <QJsonObject>
#include <QList>

namespace TestSupport {

// A trade client logged in to a local trade server, for tests of what the
// window side sends: every request the client queues reaches the server.
struct LoggedInClient
{
    static constexpr qint64 kLogin = 1001;

    LoggedInClient();
    ~LoggedInClient();

    // Whether the login reply came back.
    bool loggedIn() const { return m_loggedIn; }
    // The requests of one "req_code" the server received, in order.
    QList<QJsonObject> requests(int reqCode) const;

    LocalTradeServer server;
    TradeClient client;

private:
    bool m_loggedIn = false;
};

} // namespace TestSupport

#endif // LOGGEDINCLIENT_H
