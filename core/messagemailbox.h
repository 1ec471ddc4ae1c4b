#ifndef MESSAGEMAILBOX_H
#define MESSAGEMAILBOX_H

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>

// Hands what the trade client reads in its thread over to the window thread,
// which may take far longer over a message than the client takes to read it.
// What waits is bounded, whatever the rate a server sends at:
// - open positions, pending orders and the symbol list each replace the whole
//   list the window shows, so only the newest of each waits: a newer one
//   drops the older and joins the end of the line, so that it never reaches
//   the window before what arrived ahead of it;
// - chart history, trade history and trade responses wait in line up to a
//   number of each kind and a size of all three together; past either, the
//   oldest of them is dropped;
// - the connection's own events (connected, disconnected, an error, the
//   answer to its login) always wait: a connection attempt brings a few at
//   most, and attempts are seconds apart.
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
        SymbolList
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
    };

    // Each answers a chart's one request, and a reply dropped here leaves
    // its chart empty: as many as a workspace restores charts. Only replies
    // to open requests get this far, and kMaxWaitingBytes bounds their size.
    static constexpr int kMaxWaitingChartHistories = 256;
    // Each replaces the history tables; a few in a row are the periods the
    // trader chose one after another.
    static constexpr int kMaxWaitingTradeHistories = 4;
    // Far more than a trader's requests while the window catches up.
    static constexpr int kMaxWaitingTradeResponses = 64;
    // Of the three kinds above together: two frames of the largest size the
    // client reads.
    static constexpr qint64 kMaxWaitingBytes = 32 * 1024 * 1024;

    struct Posted
    {
        // No wake-up of the window for this run waits yet: the caller sends one.
        bool wake = false;
        // Kinds of which a waiting message was dropped to keep the bounds.
        QList<Kind> dropped;
    };

    Posted post(Mail mail);
    // Window thread: everything waiting that the runs up to `run` posted.
    QList<Mail> take(quint64 run);
    // Window thread: what the server sent in the runs up to `run` is for
    // nobody once the window has ended them; their connection events stay.
    void dropServerMessages(quint64 run);

    static bool isServerMessage(Kind kind);

private:
    static bool replacesItsKind(Kind kind);
    static int waitLimit(Kind kind); // 0: no limit of its own
    void removeAt(int index);

    QMutex m_mutex; // guards all below
    QList<Mail> m_mail;
    qint64 m_waitingBytes = 0; // of the kinds with a wait limit
    bool m_wakePending = false;
    quint64 m_wokenRun = 0;
};

#endif // MESSAGEMAILBOX_H
