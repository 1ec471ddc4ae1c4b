#ifndef TCPRELAY_H
#define TCPRELAY_H

#include <QObject>

class QTcpServer;
class QTcpSocket;

// A byte relay on 127.0.0.1 between a client and a target port. It can turn
// into a black hole (connections stay open, nothing passes either way), which
// is how a peer that stopped answering looks to the client.
class TcpRelay : public QObject
{
    Q_OBJECT

public:
    explicit TcpRelay(quint16 targetPort, QObject *parent = nullptr);
    ~TcpRelay() override;

    bool listen();
    quint16 port() const;

    void setBlackHole(bool swallow) { m_blackHole = swallow; }
    void dropConnections();

    // Bytes read from each side, forwarded or swallowed.
    qint64 bytesFromClients() const { return m_bytesFromClients; }
    qint64 bytesFromTarget() const { return m_bytesFromTarget; }
    int openConnections() const { return m_pairs.size(); }

private:
    struct Pair
    {
        QTcpSocket *client;
        QTcpSocket *target;
        QByteArray pendingToTarget; // until the target connection is up
    };

    void onNewConnection();
    void forward(Pair *pair, bool fromClient);
    void closePair(Pair *pair);

    QTcpServer *m_server;
    quint16 m_targetPort;
    bool m_blackHole = false;
    qint64 m_bytesFromClients = 0;
    qint64 m_bytesFromTarget = 0;
    QList<Pair *> m_pairs;
};

#endif // TCPRELAY_H
