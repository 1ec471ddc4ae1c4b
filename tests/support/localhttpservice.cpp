/*
 * Runs a scripted HTTP/1.1 responder for tests. onNewConnection adopts each accepted socket and
 * gives it a byte buffer. onReadyRead assembles complete requests from that buffer, records them
 * and acts on the current script, and respond or startStream write the reply. The script and
 * answer fields are shared by all connections and read only when a request completes, so a call
 * such as holdAnswers affects requests finishing after it. The buffers, held and streaming lists
 * are keyed by socket and cleared when that socket disconnects. compressedZeros stands apart and
 * builds large compressed bodies.
 */
#include "localhttpservice.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <zlib.h>

#include <memory>

namespace {
// Marks the end of a request's header block; any body starts right after these four bytes.
const QByteArray kHeaderEnd("\r\n\r\n");
// Enough to keep a loopback connection busy without piling up in the socket.
constexpr int kStreamChunkBytes = 256 * 1024;
// The fast stream writes another chunk only while less than this is queued, so at most just under
// 1 MiB plus one 256 KiB chunk waits on a socket.
constexpr qint64 kStreamBacklogBytes = 1024 * 1024;

// Only the listed codes get their standard phrase; any other code still yields a well-formed
// status line with a placeholder phrase.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}
} // namespace

// Deflates the same zero-filled megabyte over and over instead of allocating the whole input.
// Example: 2.5 MiB goes in as slices of 1 MiB, 1 MiB and 0.5 MiB, the last with Z_FINISH. With 0
// bytes the loop runs once with an empty finishing slice and gives only the stream's framing. A
// failed init returns an empty array.
QByteArray LocalHttpService::compressedZeros(qint64 inflatedBytes, Compression compression)
{
    // zlib's window bits: 15 gives a zlib stream, 16 more a gzip one.
    const int windowBits = compression == Compression::Gzip ? 15 + 16 : 15;
    // Zero-initialising leaves zalloc, zfree and opaque null, which zlib takes as its default
    // allocator.
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray zeros(1024 * 1024, '\0');
    QByteArray out;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    qint64 left = inflatedBytes;
    int flush = Z_NO_FLUSH;
    do {
        // A slice is at most 1 MiB, so the narrowing to uInt cannot overflow.
        const auto take = static_cast<uInt>(qMin<qint64>(left, zeros.size()));
        left -= take;
        // Z_FINISH goes only with the last slice, so the stream is closed once and the outer loop
        // ends right after it.
        flush = left > 0 ? Z_NO_FLUSH : Z_FINISH;
        stream.next_in = reinterpret_cast<Bytef *>(zeros.data());
        stream.avail_in = take;
        // A completely filled 64 KiB output chunk means deflate may have more to give, so the
        // slice is drained until some room is left.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
            stream.avail_out = static_cast<uInt>(chunk.size());
            deflate(&stream, flush);
            // Appends only what deflate produced: the chunk's size minus the space it left unused.
            out.append(chunk.constData(), chunk.size() - static_cast<int>(stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// Scans in arrival order and returns the first match, so for a repeated header only its first
// value is seen.
QByteArray LocalHttpService::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

LocalHttpService::LocalHttpService(QObject *parent)
    : QObject(parent)
    , server(new QTcpServer(this))
{
    connect(server, &QTcpServer::newConnection, this, &LocalHttpService::onNewConnection);
}

LocalHttpService::~LocalHttpService()
{
    // The handlers are removed before each abort, so the disconnect cleanup never runs against a
    // service being destroyed.
    const QList<QTcpSocket *> sockets = buffers.keys();
    for (QTcpSocket *socket : sockets) {
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
    }
}

// Port 0 lets the system choose one; url() then reports the port actually bound.
bool LocalHttpService::listen(const QHostAddress &address, quint16 port)
{
    return server->listen(address, port);
}

// Built from the bound address and port, so it is meaningful only after a successful listen().
QUrl LocalHttpService::url(const QString &path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(server->serverAddress().toString());
    url.setPort(server->serverPort());
    url.setPath(path);
    return url;
}

// Replaces the previous script and answer; sockets already held stay held until answerHeld().
void LocalHttpService::answerWith(int status, const QByteArray &body, const Headers &headers)
{
    script = Script::Answer;
    this->status = status;
    this->body = body;
    this->headers = headers;
}

void LocalHttpService::holdAnswers()
{
    script = Script::Hold;
}

void LocalHttpService::closeWithoutAnswer()
{
    script = Script::Close;
}

void LocalHttpService::streamWithoutEnd(int byteIntervalMs)
{
    script = Script::Stream;
    streamIntervalMs = byteIntervalMs;
}

void LocalHttpService::answerHeld(int status, const QByteArray &body)
{
    // respond() disconnects each socket, and the disconnected handler removes sockets from held;
    // working from a copy of the cleared list keeps that from disturbing the loop.
    const QList<QTcpSocket *> sockets = held;
    held.clear();
    for (QTcpSocket *socket : sockets)
        respond(socket, status, body);
}

void LocalHttpService::onNewConnection()
{
    // Drains every pending connection, since one signal can stand for several.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        // Parented to the service, so no socket outlives it.
        socket->setParent(this);
        buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Removes the socket from every per-socket list, so heldCount and streamingCount reflect
        // open connections only; deleteLater because this runs inside the socket's own signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers.remove(socket);
            held.removeAll(socket);
            streaming.removeAll(socket);
            socket->deleteLater();
        });
    }
}

void LocalHttpService::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = buffers[socket];
    buffer += socket->readAll();
    // Loops so that, while holding, several requests pipelined on one connection are each parsed
    // from the same buffer.
    for (;;) {
        const int headerEnd = buffer.indexOf(kHeaderEnd);
        if (headerEnd < 0)
            return;
        // Splitting on '\n' and trimming each line accepts both CRLF and bare LF endings.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        // "GET /a HTTP/1.1" gives method "GET" and path "/a"; missing parts come back empty
        // through value().
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        qsizetype contentLength = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            // Lines with no colon, or one in first place, are skipped.
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            // A later Content-Length overrides an earlier one; a non-numeric value gives 0.
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }
        const qsizetype bodyStart = headerEnd + kHeaderEnd.size();
        // Example: header end at 100 gives bodyStart 104; with Content-Length 10 the buffer needs
        // 114 bytes, else the headers are parsed again on the next readyRead.
        if (buffer.size() - bodyStart < contentLength)
            return; // the rest of the body is still on its way
        request.body = buffer.mid(bodyStart, contentLength);
        // Drops the consumed request, so a following one starts at offset 0.
        buffer.remove(0, bodyStart + contentLength);
        received.append(request);

        switch (script) {
        case Script::Answer:
            respond(socket, status, body, headers);
            break;
        case Script::Hold:
            held.append(socket);
            break;
        case Script::Close:
            socket->abort();
            break;
        case Script::Stream:
            startStream(socket);
            break;
        }
        // Emitted after the script has acted, so a test's slot already sees the new request and
        // the updated held and streaming counts.
        emit requestReceived();
        // Only under Hold does the loop look for a further request; under the other scripts
        // leftover bytes stay unparsed.
        if (script != Script::Hold)
            return; // this connection is done
    }
}

// Always sends a JSON Content-Type and Connection: close; extra headers are appended after them,
// so a caller's Content-Type is sent in addition, not instead.
void LocalHttpService::respond(QTcpSocket *socket, int status, const QByteArray &body, const Headers &headers)
{
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    reply += "Content-Type: application/json\r\n";
    reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const auto &header : headers)
        reply += header.first + ": " + header.second + "\r\n";
    reply += "Connection: close\r\n\r\n";
    reply += body;
    socket->write(reply);
    // disconnectFromHost waits for pending writes before closing, so the reply is not cut short.
    socket->disconnectFromHost(); // after the bytes are out
}

void LocalHttpService::startStream(QTcpSocket *socket)
{
    streaming.append(socket);
    // No Content-Length and an opening "[" that is never closed, so the body never completes.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n[");
    if (streamIntervalMs > 0) {
        // Parented to the socket, so the timer dies with the connection.
        auto *pace = new QTimer(socket);
        connect(pace, &QTimer::timeout, socket, [socket] { socket->write(" "); });
        pace->start(streamIntervalMs);
        return;
    }
    const QByteArray chunk(kStreamChunkBytes, ' ');
    // Shared so every copy of the lambda adds to one running total.
    auto sent = std::make_shared<qint64>(0);
    const auto topUp = [socket, chunk, sent] {
        // Example: 256 writes of 256 KiB reach 64 MiB, after which nothing more is sent while the
        // connection stays open.
        if (socket->bytesToWrite() < kStreamBacklogBytes && *sent < kMaxStreamBytes)
            *sent += socket->write(chunk);
    };
    // Each drained write triggers a refill; the direct call below sends the first chunk.
    connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    topUp();
}
