#ifndef LOCALTRADESERVER_H
#define LOCALTRADESERVER_H

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QWebSocketProtocol>

#include <functional>

class QWebSocket;
class QWebSocketServer;

// A scriptable trade server on 127.0.0.1: records every text frame it
// receives, sends what the test tells it to and, unless told otherwise,
// answers each login request itself.
class LocalTradeServer : public QObject
{
    Q_OBJECT

public:
    struct LoginReply
    {
        int state = 1;
        bool investorPassword = false;
        QString timezone = QStringLiteral("+02:00");
        qint64 login = 0; // 0: the "id" of the request
        QString name = QStringLiteral("Test Trader");
        QString group = QStringLiteral("demo");
    };

    explicit LocalTradeServer(QObject *parent = nullptr);
    ~LocalTradeServer() override;

    // Port 0 picks a free one; a later listen() without a port reuses it.
    bool listen(quint16 port = 0);
    void stopListening(); // open connections stay
    quint16 port() const { return m_port; }
    QString url() const;

    void setAutoLogin(bool answer) { m_autoLogin = answer; }
    void setLoginReply(const LoginReply &reply) { m_loginReply = reply; }
    static QJsonObject loginReplyObject(const LoginReply &reply, qint64 requestedId);

    void sendText(const QString &text); // to every open connection
    void sendJson(const QJsonObject &object);
    // To the connection-th connection accepted (1: the first) alone, as a
    // server answers a request on the connection it came on; false once
    // that connection has ended, when the frame goes nowhere.
    bool sendJsonOn(int connection, const QJsonObject &object);
    void dropConnections();             // abort, no close frame
    // Writes what was sent so far to the connections without returning to
    // the event loop, until `done` holds or the time is up: the calling
    // thread stays busy meanwhile, as a window thread slower than the server.
    bool writeUntil(const std::function<bool()> &done, int timeoutMs);

    QStringList frames() const { return m_frames; }
    QList<QJsonObject> objects() const; // the frames that are JSON objects
    QList<QJsonObject> loginRequests() const;
    // The history requests of a chart (symbol and period) that came after
    // the login-th login request (1: the first). A client's login is the
    // first frame of each connection, so these are what that connection and
    // the later ones asked.
    QList<QJsonObject> chartHistoryRequests(const QString &symbol, int period, int login = 1) const;
    int openConnections() const { return m_sockets.size(); }
    int acceptedConnections() const { return m_accepted; }
    // Close codes the clients sent, one per connection that ended, and the
    // reasons that came with them.
    QList<QWebSocketProtocol::CloseCode> closeCodes() const { return m_closeCodes; }
    QStringList closeReasons() const { return m_closeReasons; }

signals:
    void frameReceived(const QString &text);
    void clientConnected();
    void clientDisconnected();

private:
    void onNewConnection();
    void onTextFrame(QWebSocket *socket, const QString &text);

    QWebSocketServer *m_server;
    quint16 m_port = 0;
    bool m_autoLogin = true;
    LoginReply m_loginReply;
    QList<QWebSocket *> m_sockets;
    QList<QWebSocket *> m_byAcceptOrder; // null once ended
    QStringList m_frames;
    int m_accepted = 0;
    QList<QWebSocketProtocol::CloseCode> m_closeCodes;
    QStringList m_closeReasons;
};

#endif // LOCALTRADESERVER_H
