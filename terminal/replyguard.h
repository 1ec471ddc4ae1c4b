#ifndef REPLYGUARD_H
#define REPLYGUARD_H

#include <QObject>
#include <QString>
#include <QTimer>

class QNetworkReply;

// Bounds one HTTP reply of an outside service (the broker list, the account
// service) in size and in time. A service that streams without end would
// otherwise grow the terminal until it dies, and one that never answers, or
// answers a byte at a time, would keep its request open for good. Past
// either bound the reply is aborted: it finishes with an error, as when the
// service cannot be reached, and the journal says why.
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

    // Watches the reply until it finishes; the guard is the reply's child.
    // `what` names the request in the journal ("Broker list").
    static void watch(QNetworkReply *reply, const QString &what);

    static Limits limits();
    // Tests wait less; the terminal keeps the defaults.
    static void setLimits(const Limits &limits);

private:
    ReplyGuard(QNetworkReply *reply, const QString &what, const Limits &limits);

    void checkSize();
    void abortReply(const QString &reason);

    QNetworkReply *reply;
    QString what;
    Limits bounds;
    QTimer deadline;
};

#endif // REPLYGUARD_H
