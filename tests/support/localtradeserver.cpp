/*
 * Wraps a WebSocket server on the local host. onNewConnection records each accepted socket in
 * m_sockets, the open connections, and in m_byAcceptOrder by position; onTextFrame stores every
 * text frame and, while auto-login is on, answers frames whose req_code is 1 with a reply built
 * from m_loginReply. objects, loginRequests and chartHistoryRequests re-parse the recorded frames
 * on each call, so they reflect everything received so far. When a socket ends, its close code and
 * reason are recorded and its accept-order slot becomes null.
 */
#include "localtradeserver.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

LocalTradeServer::LocalTradeServer(QObject *parent)
    : QObject(parent)
    , m_server(new QWebSocketServer(QStringLiteral("LocalTradeServer"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_server, &QWebSocketServer::newConnection, this, &LocalTradeServer::onNewConnection);
}

LocalTradeServer::~LocalTradeServer()
{
    // Aborts every open socket so clients see the line drop when the server goes.
    dropConnections();
}

bool LocalTradeServer::listen(quint16 port)
{
    // A 0 here means reuse m_port; on the first call that is 0 as well, so the system picks a free
    // port, which is then remembered for later calls.
    if (port == 0)
        port = m_port;
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return false;
    // Read back because the requested port may have been 0.
    m_port = m_server->serverPort();
    return true;
}

void LocalTradeServer::stopListening()
{
    m_server->close();
}

QString LocalTradeServer::url() const
{
    return QStringLiteral("ws://127.0.0.1:%1").arg(m_port);
}

QJsonObject LocalTradeServer::loginReplyObject(const LoginReply &reply, qint64 requestedId)
{
    QJsonObject o;
    o.insert(QStringLiteral("res_code"), 1);
    o.insert(QStringLiteral("state"), reply.state);
    o.insert(QStringLiteral("is_investor_password"), reply.investorPassword);
    o.insert(QStringLiteral("timezone"), reply.timezone);
    // A reply login of 0 echoes the id the client asked with.
    o.insert(QStringLiteral("login"), QJsonValue(reply.login != 0 ? reply.login : requestedId));
    o.insert(QStringLiteral("name"), reply.name);
    o.insert(QStringLiteral("group"), reply.group);
    return o;
}

void LocalTradeServer::sendText(const QString &text)
{
    // Only currently open sockets get the text; sent while none is open, it goes nowhere.
    for (QWebSocket *socket : qAsConst(m_sockets))
        socket->sendTextMessage(text);
}

void LocalTradeServer::sendJson(const QJsonObject &object)
{
    sendText(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

bool LocalTradeServer::sendJsonOn(int connection, const QJsonObject &object)
{
    // connection counts from 1; value() gives null for an index out of range, and ended entries
    // are null, so both return false.
    QWebSocket *socket = m_byAcceptOrder.value(connection - 1);
    if (!socket)
        return false;
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    return true;
}

void LocalTradeServer::dropConnections()
{
    // Works on a copy because each abort can end up removing the socket from m_sockets through the
    // disconnected handler.
    const QList<QWebSocket *> sockets = m_sockets;
    for (QWebSocket *socket : sockets)
        socket->abort();
}

// Busy-polls: flush pushes queued frames out without the event loop; returns false once timeoutMs
// passes before done holds.
bool LocalTradeServer::writeUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(timeoutMs))
            return false;
        for (QWebSocket *socket : qAsConst(m_sockets))
            socket->flush();
        QThread::yieldCurrentThread();
    }
    return true;
}

QList<QJsonObject> LocalTradeServer::objects() const
{
    QList<QJsonObject> result;
    for (const QString &frame : m_frames) {
        // Frames that are not JSON objects, such as arrays or invalid text, are skipped.
        const QJsonDocument document = QJsonDocument::fromJson(frame.toUtf8());
        if (document.isObject())
            result.append(document.object());
    }
    return result;
}

QList<QJsonObject> LocalTradeServer::loginRequests() const
{
    QList<QJsonObject> result;
    for (const QJsonObject &o : objects()) {
        // Compared as a JSON value, so only a req_code that is the number 1 counts.
        if (o.value(QStringLiteral("req_code")) == QJsonValue(1))
            result.append(o);
    }
    return result;
}

QList<QJsonObject> LocalTradeServer::chartHistoryRequests(const QString &symbol, int period, int login) const
{
    QList<QJsonObject> result;
    // Counts the logins seen so far. Example: with frames login, history, login, history and login
    // 2, only the second history request is returned.
    int logins = 0;
    for (const QJsonObject &o : objects()) {
        const int code = o.value(QStringLiteral("req_code")).toInt();
        if (code == 1)
            ++logins;
        else if (code == 3 && logins >= login && o.value(QStringLiteral("symbol")).toString() == symbol
                 && o.value(QStringLiteral("interval")).toInt() == period)
            result.append(o);
    }
    return result;
}

void LocalTradeServer::onNewConnection()
{
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        // Counts every connection ever accepted; it never goes down.
        ++m_accepted;
        m_sockets.append(socket);
        m_byAcceptOrder.append(socket);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString &text) { onTextFrame(socket, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            // A socket already removed is ignored, so its close code is not recorded twice.
            if (!m_sockets.removeOne(socket))
                return;
            // Nulled instead of removed, so the positions sendJsonOn relies on stay stable.
            m_byAcceptOrder.replace(m_byAcceptOrder.indexOf(socket), nullptr);
            m_closeCodes.append(socket->closeCode());
            m_closeReasons.append(socket->closeReason());
            socket->deleteLater();
            emit clientDisconnected();
        });
        emit clientConnected();
    }
}

void LocalTradeServer::onTextFrame(QWebSocket *socket, const QString &text)
{
    m_frames.append(text);
    emit frameReceived(text);
    if (!m_autoLogin)
        return;
    // Text that is not a JSON object yields an empty object, which has no req_code and gets no
    // reply.
    const QJsonObject request = QJsonDocument::fromJson(text.toUtf8()).object();
    if (request.value(QStringLiteral("req_code")) != QJsonValue(1))
        return;
    const qint64 id = static_cast<qint64>(request.value(QStringLiteral("id")).toDouble());
    socket->sendTextMessage(QString::fromUtf8(
        QJsonDocument(loginReplyObject(m_loginReply, id)).toJson(QJsonDocument::Compact)));
}
