/*
 * Scripts a LocalHttpService for one row of a data-driven test so that the terminal must give up
 * its reply, and keeps the reason the row expects. addRows declares the columns and rows for the
 * test's _data function. The constructor then reads the current row with QFETCH, so it only works
 * inside the test function. It sets the reply guard's process-wide limits with the row's timeout
 * and scripts the service. The destructor puts the default limits back, so one row's short timeout
 * never reaches the next test.
 */
#include "refusedreply.h"

#include "localhttpservice.h"
#include "replyguard.h"

#include <QtTest>

namespace TestSupport {

namespace {
// Rows store these as int; the constructor casts them back to pick the service call and the body.
enum Script { Stream, Hold, Trickle, Answer };
enum Body { Readable, Gzip, Deflate };
constexpr int kShortTimeoutMs = 300;
constexpr int kTrickleIntervalMs = 20;
// Far past the size bound once inflated, far below it as sent.
constexpr qint64 kInflatedBytes = 256 * 1024 * 1024;

QByteArray compressed(Body body)
{
    // Static, so the two compressed bodies are built once and shared by every row: 256 × 1024 ×
    // 1024 = 268,435,456 zero bytes once inflated.
    static const QByteArray gzip = LocalHttpService::compressedZeros(kInflatedBytes, LocalHttpService::Compression::Gzip);
    static const QByteArray deflate =
        LocalHttpService::compressedZeros(kInflatedBytes, LocalHttpService::Compression::Deflate);
    // Only called for non-Readable bodies; anything but Gzip gets the deflate body.
    return body == Gzip ? gzip : deflate;
}

// Builds the reason text each row expects at the end of the journal line.
QString encoded(const char *encoding)
{
    return QStringLiteral("the reply is encoded as \"%1\", which was not asked for").arg(QLatin1String(encoding));
}

QString status(int code)
{
    return QStringLiteral("the service answered with HTTP status %1").arg(code);
}
} // namespace

void RefusedReply::addRows()
{
    QTest::addColumn<int>("script");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<int>("body");
    QTest::addColumn<QString>("reason");
    // Default Limits are the terminal's own bounds; the streaming row keeps the real timeout so
    // that the size bound is reached first.
    const ReplyGuard::Limits bounds;
    const int timeout = bounds.timeoutMs;
    QTest::newRow("a body that streams without end")
        << int(Stream) << timeout << 200 << QByteArray() << int(Readable)
        << QStringLiteral("the reply is larger than %1 bytes").arg(bounds.maxBytes);
    // 300 / 1000.0 gives 0.3, so the text reads "no complete reply within 0.3 s".
    const QString late = QStringLiteral("no complete reply within %1 s").arg(kShortTimeoutMs / 1000.0);
    QTest::newRow("no answer at all") << int(Hold) << kShortTimeoutMs << 200 << QByteArray() << int(Readable) << late;
    QTest::newRow("an answer a byte at a time")
        << int(Trickle) << kShortTimeoutMs << 200 << QByteArray() << int(Readable) << late;
    QTest::newRow("gzip that inflates to 256 MB")
        << int(Answer) << timeout << 200 << QByteArray("gzip") << int(Gzip) << encoded("gzip");
    QTest::newRow("deflate that inflates to 256 MB")
        << int(Answer) << timeout << 200 << QByteArray("deflate") << int(Deflate) << encoded("deflate");
    QTest::newRow("an encoding never offered over a readable body")
        << int(Answer) << timeout << 200 << QByteArray("br") << int(Readable) << encoded("br");
    QTest::newRow("a redirect with a readable body")
        << int(Answer) << timeout << 302 << QByteArray() << int(Readable) << status(302);
    // Below 400 the guard must end the reply itself; from 400 on Qt ends it,
    // and a second end is a second error.
    QTest::newRow("399, the last status Qt takes as no error, with a readable body")
        << int(Answer) << timeout << 399 << QByteArray() << int(Readable) << status(399);
    QTest::newRow("400, the first status Qt ends with an error, with a readable body")
        << int(Answer) << timeout << 400 << QByteArray() << int(Readable) << status(400);
    QTest::newRow("a server fault with a readable body")
        << int(Answer) << timeout << 500 << QByteArray() << int(Readable) << status(500);
}

RefusedReply::RefusedReply(LocalHttpService &service, const QByteArray &readable)
{
    QFETCH(int, script);
    QFETCH(int, timeoutMs);
    QFETCH(int, status);
    QFETCH(QByteArray, encoding);
    QFETCH(int, body);
    QFETCH(QString, reason);
    givenUp = reason;
    // A fresh Limits keeps every default but the timeout, which is the only value a row changes.
    ReplyGuard::Limits bounds;
    bounds.timeoutMs = timeoutMs;
    ReplyGuard::setLimits(bounds);
    switch (script) {
    case Stream:
        service.streamWithoutEnd();
        break;
    case Hold:
        service.holdAnswers();
        break;
    case Trickle:
        // Same endless stream, but paced every 20 ms, so the shortened time bound ends it long
        // before the size bound.
        service.streamWithoutEnd(kTrickleIntervalMs);
        break;
    case Answer: {
        LocalHttpService::Headers headers;
        // Status rows carry no encoding, so they send no Content-Encoding header.
        if (!encoding.isEmpty())
            headers.append({ "Content-Encoding", encoding });
        // Every 3xx row, 302 and 399 alike, gets a Location to /elsewhere, so the reply is a
        // well-formed redirect.
        if (status >= 300 && status < 400)
            headers.append({ "Location", service.url(QStringLiteral("/elsewhere")).toEncoded() });
        service.answerWith(status, body == Readable ? readable : compressed(Body(body)), headers);
        break;
    }
    }
}

RefusedReply::~RefusedReply()
{
    // Restores the default limits for whatever runs after this row.
    ReplyGuard::setLimits(ReplyGuard::Limits());
}

} // namespace TestSupport
