#include "replyguard.h"

#include "logger.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

ReplyGuard::Limits currentLimits;

} // namespace

void ReplyGuard::watch(QNetworkReply *reply, const QString &what)
{
    if (reply && !reply->isFinished())
        new ReplyGuard(reply, what, currentLimits);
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
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyGuard::checkSize);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyGuard::checkSize);
    connect(reply, &QNetworkReply::finished, &deadline, &QTimer::stop);
    deadline.start(bounds.timeoutMs);
}

void ReplyGuard::checkSize()
{
    // Every caller reads the body once it has ended, so what is buffered is
    // all that came; the announced length is refused before it comes.
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (announced > bounds.maxBytes || reply->bytesAvailable() > bounds.maxBytes)
        abortReply(QStringLiteral("the reply is larger than %1 bytes").arg(bounds.maxBytes));
}

void ReplyGuard::abortReply(const QString &reason)
{
    deadline.stop();
    if (reply->isFinished())
        return;
    Logger::instance()->log(QStringLiteral("Network"),
                            QStringLiteral("%1 from %2 aborted: %3").arg(what, reply->url().toString(), reason));
    // Finishes the reply with an error at once, which its owner takes as
    // for a service that cannot be reached.
    reply->abort();
}
