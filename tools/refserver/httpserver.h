#pragma once

#include "httpmessage.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A small HTTP/1.1 server: one request per connection, routed by path and
// method to a handler; every answer closes its connection.
class HttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    // A connection that has not sent a whole request by then is closed.
    static constexpr int kIdleTimeoutMs = 10000;

    explicit HttpServer(int answerDelayMs = 0, QObject *parent = nullptr);

    void route(const QByteArray &method, const QByteArray &path, Handler handler);
    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const { return m_listener.serverPort(); }
    QString errorString() const { return m_listener.errorString(); }

private:
    void onConnection();
    HttpResponse dispatch(const HttpRequest &request) const;
    void respond(QTcpSocket *socket, const HttpResponse &response);

    QTcpServer m_listener;
    QHash<QByteArray, QHash<QByteArray, Handler>> m_routes; // path -> method -> handler
    int m_answerDelayMs;
};
