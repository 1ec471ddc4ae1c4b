#ifndef LOCALHTTPSERVICE_H
#define LOCALHTTPSERVICE_H

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on a loopback address: records every request and
// answers as the test scripts it. Where a service's port is fixed, each test
// listens on an address of its own (all of 127/8 is loopback on Linux).
class LocalHttpService : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers; // in arrival order
        QByteArray body;

        // Matched without case; empty when the request has none.
        QByteArray header(const QByteArray &name) const;
    };

    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // How a body is compressed for a "Content-Encoding": "gzip" or "deflate"
    // (a zlib stream, as HTTP means it).
    enum class Compression { Gzip, Deflate };
    // That many zero bytes, compressed; made a megabyte at a time, so that a
    // body that inflates to hundreds of megabytes costs the test little.
    static QByteArray compressedZeros(qint64 inflatedBytes, Compression compression);

    explicit LocalHttpService(QObject *parent = nullptr);
    ~LocalHttpService() override;

    bool listen(const QHostAddress &address, quint16 port);
    QUrl url(const QString &path) const;

    // What each coming request gets, until the next of these calls.
    // At start: 200 with the body "{}". The headers follow the service's own
    // (a Content-Type and the body's length).
    void answerWith(int status, const QByteArray &body = "{}", const Headers &headers = Headers());
    // No answer; the connection stays open until answerHeld() or the end.
    void holdAnswers();
    // The connection is closed without an answer.
    void closeWithoutAnswer();
    // 200 and a body without a length that never ends: as fast as the client
    // takes it, or, with an interval, one byte at a time, never enough to
    // fill anything. The connection stays until the client closes it. The
    // fast stream stops sending, not ending, after kMaxStreamBytes, so that
    // a client that takes it all fails its test instead of the machine.
    static constexpr qint64 kMaxStreamBytes = 64 * 1024 * 1024;
    void streamWithoutEnd(int byteIntervalMs = 0);
    // Connections still being streamed to.
    int streamingCount() const { return streaming.size(); }

    // Answers every request held so far, late.
    void answerHeld(int status, const QByteArray &body = "{}");
    int heldCount() const { return held.size(); }

    QList<Request> requests() const { return received; }

signals:
    void requestReceived();

private:
    enum class Script { Answer, Hold, Close, Stream };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, int status, const QByteArray &body, const Headers &headers = Headers());
    void startStream(QTcpSocket *socket);

    QTcpServer *server;
    QHash<QTcpSocket *, QByteArray> buffers;
    QList<QTcpSocket *> held;
    QList<QTcpSocket *> streaming;
    QList<Request> received;
    Script script = Script::Answer;
    int status = 200;
    QByteArray body = "{}";
    Headers headers;
    int streamIntervalMs = 0;
};

#endif // LOCALHTTPSERVICE_H
