/*
 * Serves HTTP over TCP and answers exactly one request per connection. Each accepted socket gets
 * its own reader and an idle timer. readyRead feeds the arriving bytes to the reader; a complete
 * request goes to dispatch, which looks up the handler by exact path and then by method. respond
 * writes the answer and closes the connection, after the configured delay if one is set.
 */
#include "httpserver.h"

#include "httprequestreader.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

HttpServer::HttpServer(int answerDelayMs, QObject *parent)
    : QObject(parent)
    , m_answerDelayMs(answerDelayMs)
{
    connect(&m_listener, &QTcpServer::newConnection, this, &HttpServer::onConnection);
}

void HttpServer::route(const QByteArray &method, const QByteArray &path, Handler handler)
{
    // Registering the same path and method again replaces the earlier handler.
    m_routes[path].insert(method, std::move(handler));
}

bool HttpServer::listen(const QHostAddress &address, quint16 port)
{
    return m_listener.listen(address, port);
}

void HttpServer::onConnection()
{
    // The loop drains every pending connection, since one newConnection signal can stand for
    // several.
    while (QTcpSocket *socket = m_listener.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The timer is a child of the socket, so it is destroyed with it; on timeout, abort drops
        // the connection without a graceful close.
        auto *idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        idle->start(kIdleTimeoutMs);

        // The reader lives as long as the connection's read handler.
        struct Exchange
        {
            HttpRequestReader reader;
            bool answered = false;
        };
        // The lambda holds a shared_ptr to the reader state, so that state lives exactly as long
        // as the connection object holding the lambda.
        auto exchange = std::make_shared<Exchange>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, exchange, idle] {
            if (exchange->answered) {
                // Once an answer is under way, further bytes are drained and discarded so they do
                // not pile up unread.
                socket->readAll();
                return;
            }
            const HttpRequestReader &reader = exchange->reader;
            const HttpRequestReader::Result result = exchange->reader.feed(socket->readAll());
            if (result == HttpRequestReader::Result::NeedMore)
                return;
            exchange->answered = true;
            // From here on the timer bounds how long the answer may take to leave.
            idle->start(kIdleTimeoutMs);
            if (result == HttpRequestReader::Result::Failed) {
                qInfo().noquote() << "http: refused a request:" << reader.failure();
                respond(socket, HttpResponse::error(reader.failureStatus(), reader.failure()));
                return;
            }
            const HttpRequest &request = reader.request();
            const HttpResponse response = dispatch(request);
            qInfo().noquote() << "http:" << request.method << request.path << "->" << response.status;
            respond(socket, response);
        });
    }
}

HttpResponse HttpServer::dispatch(const HttpRequest &request) const
{
    auto path = m_routes.constFind(request.path);
    // An unknown path is answered with a 404, whatever the method.
    if (path == m_routes.constEnd())
        return HttpResponse::error(404, QStringLiteral("no such path: %1").arg(QString::fromUtf8(request.path)));
    auto handler = path->constFind(request.method);
    if (handler == path->constEnd()) {
        HttpResponse response = HttpResponse::error(
            405, QStringLiteral("%1 is not served at %2").arg(QString::fromUtf8(request.method), QString::fromUtf8(request.path)));
        // For example, a path served only by POST answers a GET with "Allow: POST"; sorting keeps
        // the list stable, since hash order is not.
        QList<QByteArray> methods = path->keys();
        std::sort(methods.begin(), methods.end());
        response.allow = methods.join(", ");
        return response;
    }
    return (*handler)(request);
}

void HttpServer::respond(QTcpSocket *socket, const HttpResponse &response)
{
    const QByteArray bytes = response.toBytes();
    // The answer bytes are captured by value, so a delayed send does not depend on the response
    // object; disconnectFromHost closes only after the pending bytes have been written.
    auto send = [socket, bytes] {
        socket->write(bytes);
        socket->disconnectFromHost();
    };
    if (m_answerDelayMs > 0)
        QTimer::singleShot(m_answerDelayMs, socket, send);
    else
        send();
}
