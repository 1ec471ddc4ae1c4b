#ifndef REPLYGUARD_H
#define REPLYGUARD_H

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QUrl;

// Bounds one HTTP reply of an outside service (the broker list, the account
// service) in size and in time. A service that streams without end would
// otherwise grow the terminal until it dies, and one that never answers, or
// answers a byte at a time, would keep its request open for good. Past
// either bound the reply is aborted: it finishes with an error, as when the
// service cannot be reached, and the journal says why. So is a reply whose
// status is no success or whose body comes encoded; one of status 400 or
// more Qt ends with an error itself.
class ReplyGuard : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        // A broker list of thousands of servers is a few hundred kilobytes.
        qint64 maxBytes = 4 * 1024 * 1024;
        // From the request to the reply's last byte, however it trickles in.
        int timeoutMs = 30000;
    };

    // A request whose reply comes as the service sends it. Left to itself Qt
    // offers to take gzip and deflate and inflates the body before anyone
    // sees it, where no bound holds: a few megabytes inflate to gigabytes.
    // Asked for "identity", Qt inflates nothing. Nor is a redirect followed:
    // it would carry a request, passwords and all, to a host nobody chose.
    static QNetworkRequest request(const QUrl &url);

    // Send a request built as above and watch its reply until it finishes;
    // `what` names the request in the journal ("Broker list").
    static QNetworkReply *get(QNetworkAccessManager *manager, const QUrl &url, const QString &what);
    static QNetworkReply *postJson(QNetworkAccessManager *manager, const QUrl &url, const QByteArray &body,
                                   const QString &what);

    static Limits limits();
    // Tests wait less; the terminal keeps the defaults.
    static void setLimits(const Limits &limits);

private:
    ReplyGuard(QNetworkReply *reply, const QString &what, const Limits &limits);

    static QNetworkReply *watch(QNetworkReply *reply, const QString &what);
    void checkHeaders();
    void checkSize();
    // The journal's line for the reply, once.
    void tell(const QString &reason);
    void abortReply(const QString &reason);

    QNetworkReply *reply;
    QString what;
    Limits bounds;
    QTimer deadline;
    bool told = false;
    bool aborted = false;
};

#endif // REPLYGUARD_H
