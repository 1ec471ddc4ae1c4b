/*
 * Relays each accepted client connection to its own new socket on the target, the two held in a
 * Pair listed in m_pairs until either side closes. Client bytes go straight to the target, or wait
 * in pendingToTarget until it connects. Target bytes pass through refragment, then either go at
 * once to sendToClient or queue in pacedToClient, which the pace timer drains at the set rate or
 * in bursts. The black hole and a pair's silent flag make forward swallow reads and make pace hold
 * queued bytes, while sendToClient watches for the silence marker. closePair is where a pair is
 * freed, and a second call for the same pair does nothing.
 */
#include "tcprelay.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// How often a slow line passes its next piece.
constexpr int kPaceIntervalMs = 10;

// A frame from a server to a client: unmasked, the length in the shortest
// form RFC 6455 allows.
QByteArray serverFrame(quint8 finAndOpcode, const QByteArray &payload)
{
    // The first byte carries FIN and the opcode as given; the mask bit of the second byte is never
    // set.
    QByteArray frame;
    frame.append(char(finAndOpcode));
    const quint64 length = quint64(payload.size());
    // For example a 300-byte payload writes 126, then the length in two big-endian bytes, 0x01
    // 0x2C.
    if (length < 126) {
        frame.append(char(length));
    } else if (length <= 0xffff) {
        frame.append(char(126));
        for (int shift = 8; shift >= 0; shift -= 8)
            frame.append(char((length >> shift) & 0xff));
    } else {
        // 127, then the length in eight big-endian bytes.
        frame.append(char(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(char((length >> shift) & 0xff));
    }
    frame.append(payload);
    return frame;
}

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
    // The timer runs only while some pair has paced bytes waiting: forward starts it and pace
    // stops it.
    connect(m_pacer, &QTimer::timeout, this, &TcpRelay::pace);
}

TcpRelay::~TcpRelay()
{
    dropConnections();
}

bool TcpRelay::listen(const QHostAddress &address)
{
    // Port 0 lets the system pick a free port; port() reads back the one chosen.
    return m_server->listen(address, 0);
}

quint16 TcpRelay::port() const
{
    return m_server->serverPort();
}

void TcpRelay::setTargetBytesPerSecond(qint64 rate)
{
    // A negative rate becomes 0, which turns rate pacing off.
    m_targetRate = qMax<qint64>(0, rate);
}

void TcpRelay::setTargetBursts(qint64 bytes, int everyMs)
{
    m_burstBytes = qMax<qint64>(0, bytes);
    // everyMs is kept at 1 or more, so pace never divides by zero.
    m_burstEveryMs = qMax(1, everyMs);
}

void TcpRelay::endConnections()
{
    // Queued paced bytes are dropped and the target's signals cut, so nothing more reaches the
    // client; disconnectFromHost closes only after the bytes already written to the client socket.
    for (Pair *pair : qAsConst(m_pairs)) {
        pair->pacedToClient.clear();
        pair->target->disconnect(this);
        pair->client->disconnectFromHost();
    }
}

void TcpRelay::dropConnections()
{
    // A copy, because closePair removes each pair from m_pairs during the loop.
    const QList<Pair *> pairs = m_pairs;
    for (Pair *pair : pairs)
        closePair(pair);
}

void TcpRelay::onNewConnection()
{
    // Drains every pending connection, as one newConnection signal may stand for several.
    while (QTcpSocket *client = m_server->nextPendingConnection()) {
        auto *pair = new Pair;
        pair->client = client;
        pair->target = new QTcpSocket(this);
        m_pairs.append(pair);
        connect(client, &QTcpSocket::readyRead, this, [this, pair] { forward(pair, true); });
        connect(pair->target, &QTcpSocket::readyRead, this, [this, pair] { forward(pair, false); });
        connect(pair->target, &QTcpSocket::connected, this, [pair] {
            // Bytes the client sent before the target connected go out first, in the order they
            // came.
            pair->target->write(pair->pendingToTarget);
            pair->pendingToTarget.clear();
        });
        connect(client, &QTcpSocket::disconnected, this, [this, pair] { closePair(pair); });
        // Also a target that refused the connection.
        connect(pair->target, &QTcpSocket::stateChanged, this, [this, pair](QAbstractSocket::SocketState s) {
            // Any return to the unconnected state, refused or closed, ends both sides of the pair.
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
    // Swallowed bytes still count as read above, but never go on.
    if (m_blackHole || pair->silent) {
        (fromClient ? m_swallowedFromClients : m_swallowedFromTarget) += bytes.size();
        emit bytesSwallowed(fromClient, bytes.size());
        return;
    }
    if (!fromClient) {
        const QByteArray toClient = refragment(pair, bytes);
        // Once bytes wait in pacedToClient, later ones queue behind them even if pacing has been
        // turned off, so order holds.
        if (m_targetRate > 0 || m_burstBytes > 0 || !pair->pacedToClient.isEmpty()) {
            // A line that had nothing waiting restarts its clock, so an idle gap earns no extra
            // allowance.
            if (pair->pacedToClient.isEmpty()) {
                pair->pacing.start();
                pair->pacedSent = 0;
            }
            pair->pacedToClient += toClient;
            m_pacer->start();
        } else if (!toClient.isEmpty()) {
            sendToClient(pair, toClient);
        }
    } else if (pair->target->state() == QAbstractSocket::ConnectedState) {
        pair->target->write(bytes);
    } else {
        pair->pendingToTarget += bytes;
    }
    emit bytesPassed(fromClient, bytes.size());
}

// The target's bytes as the clients get them: the handshake's answer as it
// is, then every whole data frame cut into fragments; the rest of a frame
// waits for its next read.
QByteArray TcpRelay::refragment(Pair *pair, const QByteArray &bytes)
{
    // With no fragment size the bytes pass untouched, handshake answer included.
    if (m_fragmentBytes <= 0)
        return bytes;
    pair->unframed += bytes;
    QByteArray out;
    if (!pair->upgraded) {
        // The handshake answer ends at the first blank line; until it has all arrived, nothing
        // passes.
        const int end = pair->unframed.indexOf("\r\n\r\n");
        if (end < 0)
            return out;
        pair->upgraded = true;
        out = pair->unframed.left(end + 4);
        pair->unframed.remove(0, end + 4);
    }
    for (;;) {
        const QByteArray &in = pair->unframed;
        if (in.size() < 2)
            break;
        const auto head = quint8(in.at(0));
        const auto second = quint8(in.at(1));
        int offset = 2;
        // The low seven bits hold the length, or 126 or 127 to say a 2- or 8-byte extended length
        // follows.
        quint64 length = second & 0x7f;
        const int extra = length == 126 ? 2 : length == 127 ? 8 : 0;
        if (in.size() < offset + extra)
            break;
        if (extra > 0) {
            length = 0;
            for (int i = 0; i < extra; ++i)
                length = (length << 8) | quint8(in.at(offset + i));
            offset += extra;
        }
        if (second & 0x80)
            offset += 4; // a masked frame: no server sends one, passed as it is
        // A frame not yet whole stays in unframed for the next read.
        if (in.size() < offset || quint64(in.size() - offset) < length)
            break;
        const int frameSize = offset + int(length);
        const quint8 opcode = head & 0x0f;
        // Control frames (opcode bit 0x08 set), masked frames and frames already small enough pass
        // byte for byte.
        if ((opcode & 0x08) || (second & 0x80) || length <= quint64(m_fragmentBytes)) {
            out += in.left(frameSize);
        } else {
            const QByteArray payload = in.mid(offset, int(length));
            const bool ends = head & 0x80;
            // For example a 10-byte text payload with a fragment size of 4 goes as 4, 4 and 2
            // bytes: the first keeps the text opcode, the rest are continuations, and only the
            // last carries FIN, and only if the original did.
            for (int at = 0; at < payload.size(); at += m_fragmentBytes) {
                const bool last = at + m_fragmentBytes >= payload.size();
                const quint8 pieceOpcode = at == 0 ? opcode : 0; // then continuation frames
                out += serverFrame(quint8((last && ends ? 0x80 : 0) | pieceOpcode), payload.mid(at, m_fragmentBytes));
            }
        }
        pair->unframed.remove(0, frameSize);
    }
    return out;
}

void TcpRelay::sendToClient(Pair *pair, const QByteArray &bytes)
{
    pair->client->write(bytes);
    m_bytesToClients += bytes.size();
    // With no marker set, no tail is kept.
    if (m_silenceMarker.isEmpty())
        return;
    // Prepending the previous tail finds a marker split between two writes.
    const QByteArray seen = pair->targetTail + bytes;
    if (seen.contains(m_silenceMarker)) {
        // Cleared, the marker silences only this one connection.
        m_silenceMarker.clear();
        pair->silent = true;
    } else {
        // One byte less than the marker: enough to complete a split marker, never a whole one
        // already seen.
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
        // With neither rate nor bursts set, everything waiting goes at once; this drains bytes
        // queued before pacing was turned off.
        qint64 due = pair->pacedToClient.size();
        // For example 100 bytes every 50 ms at 120 ms elapsed allows 100 * (2 + 1) = 300 bytes in
        // all, less what was sent.
        if (m_burstBytes > 0)
            due = m_burstBytes * (pair->pacing.elapsed() / m_burstEveryMs + 1) - pair->pacedSent;
        else if (m_targetRate > 0)
            due = m_targetRate * pair->pacing.elapsed() / 1000 - pair->pacedSent;
        const int piece = int(qMin<qint64>(due, pair->pacedToClient.size()));
        // Nothing due yet; the pair still counts as waiting, so the timer keeps running.
        if (piece <= 0)
            continue;
        pair->pacedSent += piece;
        const QByteArray bytes = pair->pacedToClient.left(piece);
        pair->pacedToClient.remove(0, piece);
        sendToClient(pair, bytes);
    }
    // Stops only once no pair has paced bytes left.
    if (!waiting)
        m_pacer->stop();
}

void TcpRelay::closePair(Pair *pair)
{
    // A pair already closed is no longer listed, so a second call returns here.
    if (!m_pairs.removeOne(pair))
        return;
    // Signals are cut before abort, so abort's state changes cannot reach the lambdas that hold
    // this pair, which is deleted below.
    pair->client->disconnect(this);
    pair->target->disconnect(this);
    pair->client->abort();
    pair->target->abort();
    // deleteLater, because this may run inside one of these sockets' own signals.
    pair->client->deleteLater();
    pair->target->deleteLater();
    delete pair;
}
