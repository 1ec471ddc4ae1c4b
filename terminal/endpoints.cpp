#include "endpoints.h"

#include <QtGlobal>

namespace {
const char *const kBrokerHostVariable = "QUOLBIN_BROKER_HOST";
const char *const kDefaultBrokerHost = "127.0.0.1";
const char *const kProductSite = "https://quolbin.example";
} // namespace

namespace Endpoints {

QString brokerHost()
{
    const QString host = qEnvironmentVariable(kBrokerHostVariable).trimmed();
    return host.isEmpty() ? QString::fromLatin1(kDefaultBrokerHost) : host;
}

QUrl brokerListUrl()
{
    return QUrl(QStringLiteral("http://%1:9000/brokers").arg(brokerHost()), QUrl::TolerantMode);
}

QUrl leaderboardUrl()
{
    return QUrl(QStringLiteral("http://%1:6660/leaderboard").arg(brokerHost()), QUrl::TolerantMode);
}

QUrl economicCalendarUrl()
{
    return QUrl(QLatin1String(kProductSite) + QLatin1String("/economic"), QUrl::TolerantMode);
}

} // namespace Endpoints
