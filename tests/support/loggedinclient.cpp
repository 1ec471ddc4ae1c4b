/*
 * Fixture: starts the local server on a free port, logs the client in and records whether
 * loginSuccess arrived within five seconds; the destructor stops the client.
 */
#include "loggedinclient.h"

#include <QSignalSpy>

namespace TestSupport {

LoggedInClient::LoggedInClient()
{
    server.listen();
    // The spy exists before connecting, so a quick loginSuccess is still caught.
    QSignalSpy loggedIn(&client, &TradeClient::loginSuccess);
    client.connectToServer(server.url(), kLogin, QStringLiteral("secret"), QStringLiteral("Main"));
    m_loggedIn = loggedIn.wait(5000);
}

LoggedInClient::~LoggedInClient()
{
    client.stop();
}

QList<QJsonObject> LoggedInClient::requests(int reqCode) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &object : server.objects()) {
        if (object.value(QStringLiteral("req_code")) == QJsonValue(reqCode))
            found.append(object);
    }
    return found;
}

} // namespace TestSupport
