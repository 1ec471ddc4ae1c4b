#include "endpoints.h"

#include "logger.h"

#include <QtGlobal>

#include <atomic>

namespace {
const char *const kBrokerHostVariable = "QUOLBIN_BROKER_HOST";
const char *const kDefaultBrokerHost = "127.0.0.1";
const char *const kProductSite = "https://quolbin.example";
constexpr int kBrokerListPort = 9000;
constexpr int kLeaderboardPort = 6660;

// Built part by part, so that a host given in the environment is only ever a
// host (an IPv6 address needs no brackets) and never adds a path or a port.
QUrl httpUrl(int port, const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(Endpoints::brokerHost());
    url.setPort(port);
    url.setPath(path);
    static std::atomic<bool> told{false};
    if (url.host().isEmpty() && !told.exchange(true)) {
        Logger::instance()->log(QStringLiteral("Network"),
                                QStringLiteral("%1 is not a host name: \"%2\"")
                                    .arg(QLatin1String(kBrokerHostVariable), Endpoints::brokerHost()));
    }
    return url;
}
} // namespace

namespace Endpoints {

QString brokerHost()
{
    const QString host = qEnvironmentVariable(kBrokerHostVariable).trimmed();
    return host.isEmpty() ? QString::fromLatin1(kDefaultBrokerHost) : host;
}

QUrl brokerListUrl()
{
    return httpUrl(kBrokerListPort, QStringLiteral("/brokers"));
}

QUrl leaderboardUrl()
{
    return httpUrl(kLeaderboardPort, QStringLiteral("/leaderboard"));
}

QUrl economicCalendarUrl()
{
    return QUrl(QLatin1String(kProductSite) + QLatin1String("/economic"), QUrl::TolerantMode);
}

} // namespace Endpoints
