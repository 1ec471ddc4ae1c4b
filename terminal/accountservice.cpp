/*
 * Derives the account service's plain-http address from the trade server's URL, keeping only its
 * host.
 */
#include "accountservice.h"

namespace {
constexpr int kAccountServicePort = 9004;
}

QUrl accountServiceUrl(const QUrl &server, const QString &path)
{
    const QString serverPath = server.path();
    if (!server.isValid() || server.host().isEmpty() || !server.userInfo().isEmpty()
        || !(serverPath.isEmpty() || serverPath == QLatin1String("/")) || server.hasQuery() || server.hasFragment())
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(server.host());
    url.setPort(kAccountServicePort);
    url.setPath(path);
    return url;
}
