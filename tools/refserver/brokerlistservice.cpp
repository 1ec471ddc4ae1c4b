/*
 * Builds the broker list as JSON: an array with a single broker that owns a single server. The
 * server's name and trade address come from the constructor, and the server and broker carry the
 * same id. The request is ignored, so every call returns the same 200 answer.
 */
#include "brokerlistservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr int kBrokerId = 1;
const char kBrokerName[] = "Quolbin Reference Broker";
} // namespace

BrokerListService::BrokerListService(const QString &serverName, const QString &tradeAddress)
    : m_serverName(serverName)
    , m_tradeAddress(tradeAddress)
{
}

HttpResponse BrokerListService::brokers(const HttpRequest &) const
{
    QJsonObject server;
    server.insert(QStringLiteral("name"), m_serverName);
    server.insert(QStringLiteral("ipaddr"), m_tradeAddress);
    server.insert(QStringLiteral("brokerId"), kBrokerId);
    QJsonObject broker;
    broker.insert(QStringLiteral("name"), QLatin1String(kBrokerName));
    broker.insert(QStringLiteral("brokerId"), kBrokerId);
    broker.insert(QStringLiteral("servers"), QJsonArray{server});
    return HttpResponse::json(200, QJsonDocument(QJsonArray{broker}));
}
