#ifndef TCPRELAY_H
#define TCPRELAY_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>

class QTcpServer;
class QTcpSocket;
class QTimer;

// A byte relay on loopback between a client and a target port (127.0.0.1
// unless told otherwise). It can turn into a black hole (connections stay
// open, nothing passes either way), which is how a peer that stopped
// answering looks to the client, and it can pass the target's bytes at the
// pace of a slow line, framed as the target framed them or in fragments.
class TcpRelay : public QObject
{
    Q_OBJECT

public:
    explicit TcpRelay(quint16 targetPort, QObject *parent = nullptr);
    TcpRelay(const QHostAddress &targetAddress, quint16 targetPort, QObject *parent = nullptr);
    ~TcpRelay() override;

    // On a free port of that address.
    bool listen(const QHostAddress &address = QHostAddress::LocalHost);
    quint16 port() const;

    // A black hole also holds back what a slow line has not passed yet.
    void setBlackHole(bool swallow) { m_blackHole = swallow; }
    // Passes the target's bytes to each client at this many bytes a second,
    // in small pieces, in the order they came: a message sent behind a
    // large one waits for it, as on a slow line. 0: at once (the default).
    void setTargetBytesPerSecond(qint64 rate);
    // Sends each of the target's WebSocket messages to the clients in frames
    // of at most `payloadBytes` (a text or binary frame, then continuation
    // frames), as a server may fragment any message; control frames (a pong)
    // pass whole, in order, behind what came before them. 0: as the target
    // framed them (the default). Set it before the connection opens.
    void setTargetFragmentBytes(int payloadBytes) { m_fragmentBytes = qMax(0, payloadBytes); }
    // Passes the target's bytes in bursts instead: `bytes` at once, then as
    // many again every `everyMs` ms, as a line that stalls between bursts, or
    // one that trickles (a byte every few seconds). 0 bytes: as set above.
    void setTargetBursts(qint64 bytes, int everyMs);
    // The next connection on which the target sends `marker` goes silent
    // right after the read that holds it: the client is sure to have that
    // message and nothing after it, however late this thread runs. Later
    // connections pass again.
    void silenceAfter(const QByteArray &marker) { m_silenceMarker = marker; }
    void dropConnections();
    // Ends each connection to the client as a server ending its side does,
    // in order after what was passed already (FIN, not a reset).
    void endConnections();

    // Bytes read from each side, forwarded or swallowed.
    qint64 bytesFromClients() const { return m_bytesFromClients; }
    qint64 bytesFromTarget() const { return m_bytesFromTarget; }
    // Of the target's bytes, the ones passed on to the clients.
    qint64 bytesToClients() const { return m_bytesToClients; }
    // Of those, the ones the black hole or a silenced connection swallowed.
    qint64 bytesSwallowedFromClients() const { return m_swallowedFromClients; }
    qint64 bytesSwallowedFromTarget() const { return m_swallowedFromTarget; }
    int openConnections() const { return m_pairs.size(); }

signals:
    // Right after the read whose bytes were swallowed.
    void bytesSwallowed(bool fromClient, qint64 count);
    // Right after a read whose bytes go on, before the other side can have
    // read them.
    void bytesPassed(bool fromClient, qint64 count);

private:
    struct Pair
    {
        QTcpSocket *client = nullptr;
        QTcpSocket *target = nullptr;
        QByteArray pendingToTarget; // until the target connection is up
        QByteArray targetTail;      // the end of the last read, for a marker split between reads
        bool silent = false;
        QByteArray pacedToClient;   // read from the target, not yet passed by the slow line
        QElapsedTimer pacing;       // since the slow line last had nothing to pass
        qint64 pacedSent = 0;       // passed since then
        bool upgraded = false;      // the target's handshake answer has passed
        QByteArray unframed;        // read from the target, not yet a whole frame
    };

    void onNewConnection();
    void forward(Pair *pair, bool fromClient);
    QByteArray refragment(Pair *pair, const QByteArray &bytes);
    void sendToClient(Pair *pair, const QByteArray &bytes);
    void pace();
    void closePair(Pair *pair);

    QTcpServer *m_server;
    QHostAddress m_targetAddress;
    quint16 m_targetPort;
    bool m_blackHole = false;
    QByteArray m_silenceMarker;
    qint64 m_targetRate = 0;
    qint64 m_burstBytes = 0;
    int m_burstEveryMs = 0;
    int m_fragmentBytes = 0;
    QTimer *m_pacer;
    qint64 m_bytesFromClients = 0;
    qint64 m_bytesFromTarget = 0;
    qint64 m_bytesToClients = 0;
    qint64 m_swallowedFromClients = 0;
    qint64 m_swallowedFromTarget = 0;
    QList<Pair *> m_pairs;
};

#endif // TCPRELAY_H
