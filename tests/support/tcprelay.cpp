#include "tcprelay.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

TcpRelay::TcpRelay(quint16 targetPort, QObject *parent)
    : TcpRelay(QHostAddress(QHostAddress::LocalHost), targetPort, parent)
{
}

TcpRelay::TcpRelay(const QHostAddress &targetAddress, quint16 targetPort, QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_targetAddress(targetAddress)
    , m_targetPort(targetPort)
{
    connect(m_server, &QTcpServer::newConnection, this, &TcpRelay::onNewConnection);
}

TcpRelay::~TcpRelay()
{
    dropConnections();
}

bool TcpRelay::listen(const QHostAddress &address)
{
    return m_server->listen(address, 0);
}

quint16 TcpRelay::port() const
{
    return m_server->serverPort();
}

void TcpRelay::dropConnections()
{
    const QList<Pair *> pairs = m_pairs;
    for (Pair *pair : pairs)
        closePair(pair);
}

void TcpRelay::onNewConnection()
{
    while (QTcpSocket *client = m_server->nextPendingConnection()) {
        auto *pair = new Pair{client, new QTcpSocket(this), QByteArray(), QByteArray(), false};
        m_pairs.append(pair);
        connect(client, &QTcpSocket::readyRead, this, [this, pair] { forward(pair, true); });
        connect(pair->target, &QTcpSocket::readyRead, this, [this, pair] { forward(pair, false); });
        connect(pair->target, &QTcpSocket::connected, this, [pair] {
            pair->target->write(pair->pendingToTarget);
            pair->pendingToTarget.clear();
        });
        connect(client, &QTcpSocket::disconnected, this, [this, pair] { closePair(pair); });
        // Also a target that refused the connection.
        connect(pair->target, &QTcpSocket::stateChanged, this, [this, pair](QAbstractSocket::SocketState s) {
            if (s == QAbstractSocket::UnconnectedState)
                closePair(pair);
        });
        pair->target->connectToHost(m_targetAddress, m_targetPort);
    }
}

void TcpRelay::forward(Pair *pair, bool fromClient)
{
    QTcpSocket *from = fromClient ? pair->client : pair->target;
    const QByteArray bytes = from->readAll();
    (fromClient ? m_bytesFromClients : m_bytesFromTarget) += bytes.size();
    if (m_blackHole || pair->silent) {
        (fromClient ? m_swallowedFromClients : m_swallowedFromTarget) += bytes.size();
        emit bytesSwallowed(fromClient, bytes.size());
        return;
    }
    if (!fromClient) {
        pair->client->write(bytes);
        if (!m_silenceMarker.isEmpty()) {
            const QByteArray seen = pair->targetTail + bytes;
            if (seen.contains(m_silenceMarker)) {
                m_silenceMarker.clear();
                pair->silent = true;
            } else {
                pair->targetTail = seen.right(m_silenceMarker.size() - 1);
            }
        }
    } else if (pair->target->state() == QAbstractSocket::ConnectedState) {
        pair->target->write(bytes);
    } else {
        pair->pendingToTarget += bytes;
    }
}

void TcpRelay::closePair(Pair *pair)
{
    if (!m_pairs.removeOne(pair))
        return;
    pair->client->disconnect(this);
    pair->target->disconnect(this);
    pair->client->abort();
    pair->target->abort();
    pair->client->deleteLater();
    pair->target->deleteLater();
    delete pair;
}
