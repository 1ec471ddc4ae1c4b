#ifndef MESSAGEMAILBOX_H
#define MESSAGEMAILBOX_H

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>

// Hands what the trade client reads in its thread over to the window thread,
// which may take far longer over a message than the client takes to read it.
// What waits is bounded, whatever the rate a server sends at:
// - open positions, pending orders, the symbol list and the trade history: a
//   message the window applies as the whole list replaces the list of its
//   kind that waits, and one it does not (an account update without a list,
//   a message without its "array") replaces only a waiting one of that form;
//   the newer joins the end of the line, so that it never reaches the window
//   before what arrived ahead of it, and the account values still change in
//   the order sent. Every trade history replaces the three history tables
//   whole, so the newest answer always waits, whatever else does;
// - chart history and trade responses wait in line up to a number of each
//   kind and a size of both together. An answer to a request of the
//   connection is never dropped for data nobody asked for, and no message is
//   dropped to make room for a larger one of its sort: a message that finds
//   no room that way is dropped itself;
// - the connection's own events (connected, disconnected, an error, the
//   answer to its login) always wait: a connection attempt brings a few at
//   most, and attempts are seconds apart. So does the notice that a trade
//   request's verdict will not come: one per request the window sent, told
//   before the end of the connection it was sent on.
// Everything is taken in the order it was posted. Any thread posts; the
// window thread takes.
class MessageMailbox
{
public:
    enum class Kind {
        Connected,
        Disconnected,
        Error,
        LoginSuccess,
        LoginFail,
        ChartHistory,
        OpenPositions,
        TradeHistory,
        PendingOrders,
        TradeResponse,
        SymbolList,
        VerdictLost // the client's own notice, not the server's message
    };

    struct Mail
    {
        Kind kind = Kind::Connected;
        QJsonObject message; // the server's message, whole
        QString errorText;   // the socket's, for Kind::Error
        // The run of the client thread that read it: the window wakes up for
        // one run at a time.
        quint64 run = 0;
        qint64 bytes = 0; // the frame's size; counts towards kMaxWaitingBytes
        // It answers a request the connection sent; only replies that wait
        // in line tell.
        bool answer = false;
        // A trade response: the id of the trade request it answers, 0 for
        // none. VerdictLost: the request whose verdict will not come.
        quint64 request = 0;
        int lostVerdict = 0; // VerdictLost: why, a TradeClient::LostVerdict
    };

    // Each answers a chart's one request, and a chart whose answer is
    // dropped asks again later: as many as a workspace restores charts. Only
    // replies to open requests get this far, and kMaxWaitingBytes bounds
    // their size.
    static constexpr int kMaxWaitingChartHistories = 256;
    // Far more than a trader's requests while the window catches up.
    static constexpr int kMaxWaitingTradeResponses = 64;
    // Of the two kinds above together: two frames of the largest size the
    // client reads.
    static constexpr qint64 kMaxWaitingBytes = 32 * 1024 * 1024;

    struct Posted
    {
        // No wake-up of the window for this run waits yet: the caller sends one.
        bool wake = false;
        // Dropped to keep the bounds, the posted one among them when it found
        // no room.
        QList<Mail> dropped;
    };

    Posted post(Mail mail);
    // Window thread: everything waiting that the runs up to `run` posted.
    QList<Mail> take(quint64 run);
    // Window thread: what the server sent in the runs up to `run` is for
    // nobody once the window has ended them; their connection events stay,
    // and so do verdicts on the window's requests, which name their sender.
    void dropServerMessages(quint64 run);

    static bool isServerMessage(Kind kind);
    // What is still delivered once its run has ended.
    static bool outlivesItsRun(const Mail &mail);
    // Whether the window would apply the message as the whole list of its
    // kind, as its readers do: positions only from a message whose "is_last"
    // is not 0, the other lists only from an "array", and every trade
    // history, whose missing arrays empty their tables.
    static bool isWholeList(Kind kind, const QJsonObject &message);

private:
    static bool replacesItsKind(Kind kind);
    static int waitLimit(Kind kind); // 0: no limit of its own
    bool makeRoom(const Mail &mail, QList<Mail> *dropped);
    Mail removeAt(int index);

    QMutex m_mutex; // guards all below
    QList<Mail> m_mail;
    qint64 m_waitingBytes = 0; // of the kinds with a wait limit
    bool m_wakePending = false;
    quint64 m_wokenRun = 0;
};

#endif // MESSAGEMAILBOX_H
