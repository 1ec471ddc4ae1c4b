#pragma once

#include "httpmessage.h"

#include <QString>

// Answers the broker list: one broker whose one server is this process's
// trade server.
class BrokerListService
{
public:
    BrokerListService(const QString &serverName, const QString &tradeAddress);

    HttpResponse brokers(const HttpRequest &request) const;

private:
    QString m_serverName;
    QString m_tradeAddress; // host:port, as the terminal connects to it
};
