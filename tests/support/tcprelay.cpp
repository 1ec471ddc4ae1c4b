#include "tcprelay.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// How often a slow line passes its next piece.
constexpr int kPaceIntervalMs = 10;

} // namespace

TcpRelay::TcpRelay(quint16 targetPort, QObject *parent)
    : TcpRelay(QHostAddress(QHostAddress::LocalHost), targetPort, parent)
{
}

TcpRelay::TcpRelay(const QHostAddress &targetAddress, quint16 targetPort, QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_targetAddress(targetAddress)
    , m_targetPort(targetPort)
    , m_pacer(new QTimer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &TcpRelay::onNewConnection);
    m_pacer->setInterval(kPaceIntervalMs);
    connect(m_pacer, &QTimer::timeout, this, &TcpRelay::pace);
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

void TcpRelay::setTargetBytesPerSecond(qint64 rate)
{
    m_targetRate = qMax<qint64>(0, rate);
}

void TcpRelay::setTargetBursts(qint64 bytes, int everyMs)
{
    m_burstBytes = qMax<qint64>(0, bytes);
    m_burstEveryMs = qMax(1, everyMs);
}

void TcpRelay::endConnections()
{
    for (Pair *pair : qAsConst(m_pairs)) {
        pair->pacedToClient.clear();
        pair->target->disconnect(this);
        pair->client->disconnectFromHost();
    }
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
        auto *pair = new Pair;
        pair->client = client;
        pair->target = new QTcpSocket(this);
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
        if (m_targetRate > 0 || m_burstBytes > 0 || !pair->pacedToClient.isEmpty()) {
            if (pair->pacedToClient.isEmpty()) {
                pair->pacing.start();
                pair->pacedSent = 0;
            }
            pair->pacedToClient += bytes;
            m_pacer->start();
        } else {
            sendToClient(pair, bytes);
        }
    } else if (pair->target->state() == QAbstractSocket::ConnectedState) {
        pair->target->write(bytes);
    } else {
        pair->pendingToTarget += bytes;
    }
    emit bytesPassed(fromClient, bytes.size());
}

void TcpRelay::sendToClient(Pair *pair, const QByteArray &bytes)
{
    pair->client->write(bytes);
    m_bytesToClients += bytes.size();
    if (m_silenceMarker.isEmpty())
        return;
    const QByteArray seen = pair->targetTail + bytes;
    if (seen.contains(m_silenceMarker)) {
        m_silenceMarker.clear();
        pair->silent = true;
    } else {
        pair->targetTail = seen.right(m_silenceMarker.size() - 1);
    }
}

// Each piece is what the rate allows since the line began passing, less what
// it passed: a late timer makes a larger piece, not a slower line.
void TcpRelay::pace()
{
    bool waiting = false;
    const QList<Pair *> pairs = m_pairs;
    for (Pair *pair : pairs) {
        if (pair->pacedToClient.isEmpty())
            continue;
        waiting = true;
        if (m_blackHole || pair->silent) {
            // Held, and passed at the line's pace again once the line is back.
            pair->pacing.start();
            pair->pacedSent = 0;
            continue;
        }
        qint64 due = pair->pacedToClient.size();
        if (m_burstBytes > 0)
            due = m_burstBytes * (pair->pacing.elapsed() / m_burstEveryMs + 1) - pair->pacedSent;
        else if (m_targetRate > 0)
            due = m_targetRate * pair->pacing.elapsed() / 1000 - pair->pacedSent;
        const int piece = int(qMin<qint64>(due, pair->pacedToClient.size()));
        if (piece <= 0)
            continue;
        pair->pacedSent += piece;
        const QByteArray bytes = pair->pacedToClient.left(piece);
        pair->pacedToClient.remove(0, piece);
        sendToClient(pair, bytes);
    }
    if (!waiting)
        m_pacer->stop();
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
