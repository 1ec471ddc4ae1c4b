#include "replyguard.h"

#include "logger.h"
#include "printabletext.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

ReplyGuard::Limits currentLimits;

const QByteArray kIdentity("identity");
// Enough of a header to recognise it in the journal; the rest is the server's.
constexpr int kShownHeaderCharacters = 32;
// Qt ends a reply of this status or above with an error itself.
constexpr int kFirstFailingStatus = 400;

} // namespace

QNetworkRequest ReplyGuard::request(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept-Encoding", kIdentity);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QNetworkReply *ReplyGuard::get(QNetworkAccessManager *manager, const QUrl &url, const QString &what)
{
    return watch(manager->get(request(url)), what);
}

QNetworkReply *ReplyGuard::postJson(QNetworkAccessManager *manager, const QUrl &url, const QByteArray &body,
                                    const QString &what)
{
    QNetworkRequest json = request(url);
    json.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return watch(manager->post(json, body), what);
}

QNetworkReply *ReplyGuard::watch(QNetworkReply *reply, const QString &what)
{
    if (reply && !reply->isFinished())
        new ReplyGuard(reply, what, currentLimits);
    return reply;
}

ReplyGuard::Limits ReplyGuard::limits()
{
    return currentLimits;
}

void ReplyGuard::setLimits(const Limits &limits)
{
    currentLimits = limits;
}

ReplyGuard::ReplyGuard(QNetworkReply *reply, const QString &what, const Limits &limits)
    : QObject(reply)
    , reply(reply)
    , what(what)
    , bounds(limits)
{
    // A timer, not the request's transfer timeout: that one restarts with
    // every byte, so a reply that trickles in would never end.
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this] {
        abortReply(QStringLiteral("no complete reply within %1 s").arg(bounds.timeoutMs / 1000.0));
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyGuard::checkHeaders);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyGuard::checkSize);
    connect(reply, &QNetworkReply::finished, &deadline, &QTimer::stop);
    deadline.start(bounds.timeoutMs);
}

void ReplyGuard::checkHeaders()
{
    // What no success carries is no answer, whatever its body says: a
    // redirect's page, a fault's report.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        const QString reason = QStringLiteral("the service answered with HTTP status %1").arg(status.toInt());
        // Qt ends a reply of a failing status with an error of its own once
        // the body is in, and reports it even after an abort: a second
        // error, which it warns of as an internal problem. Such a reply is
        // left to end so; its bounds still hold meanwhile.
        if (status.toInt() >= kFirstFailingStatus) {
            tell(reason);
            checkSize();
            return;
        }
        abortReply(reason);
        return;
    }
    // Nothing but the body as it is was asked for.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed();
    if (!encoding.isEmpty() && encoding.compare(kIdentity, Qt::CaseInsensitive) != 0) {
        abortReply(QStringLiteral("the reply is encoded as \"%1\", which was not asked for")
                       .arg(PrintableText::escaped(QString::fromLatin1(encoding.left(kShownHeaderCharacters)))));
        return;
    }
    checkSize();
}

void ReplyGuard::checkSize()
{
    // Every caller reads the body once it has ended, so what is buffered is
    // all that came; the announced length is refused before it comes.
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (announced > bounds.maxBytes || reply->bytesAvailable() > bounds.maxBytes)
        abortReply(QStringLiteral("the reply is larger than %1 bytes").arg(bounds.maxBytes));
}

void ReplyGuard::tell(const QString &reason)
{
    // One line a reply, whatever else it does wrong afterwards.
    if (told)
        return;
    told = true;
    Logger::instance()->log(QStringLiteral("Network"),
                            QStringLiteral("%1 from %2 aborted: %3").arg(what, reply->url().toString(), reason));
}

void ReplyGuard::abortReply(const QString &reason)
{
    // Once: a reply given up may still report bytes or its end.
    if (aborted || reply->isFinished())
        return;
    aborted = true;
    deadline.stop();
    tell(reason);
    // Finishes the reply with an error at once, which its owner takes as
    // for a service that cannot be reached: a redirect or an encoded body
    // Qt would otherwise end as a success.
    reply->abort();
}
