#ifndef TRADECLIENT_H
#define TRADECLIENT_H

#include "diagnosticthrottle.h"
#include "linewatch.h"
#include "messagemailbox.h"
#include "requestledger.h"
#include "tickreader.h"

#include <QAbstractSocket>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QThread>
#include <QTimeZone>
#include <QUrl>
#include <QWebSocketProtocol>

#include <atomic>

class PriceDataBuffer;
class QTcpSocket;
class QTimer;
class QWebSocket;

// Set from every successful login reply: true while the account is logged in
// with its read-only password. The trade entry points refuse while it is set.
extern std::atomic<bool> readOnlyMode;

// The one connection to the trade server. The socket, its timers and all
// parsing live in the client's own thread; the object itself lives in the
// window thread. What the client thread reads waits for the window thread in
// a mailbox with bounds (MessageMailbox), so that a server sending faster
// than the window takes cannot grow memory without end; the window thread
// emits every signal from there itself, in the order the server sent. Ticks
// go their own way, through the tick buffer.
class TradeClient : public QThread
{
    Q_OBJECT

public:
    // Keep-alive: a ping after this long without the line delivering, and
    // the line dropped when neither its pong nor a delivery came in time.
    // What counts as a delivery, and why a line is dropped, LineWatch
    // decides. Together under the 5 s after which QWebSocket itself gives up
    // on a frame whose bytes stopped: either way the line is dropped.
    static constexpr int kPingAfterSilenceMs = 3000;
    static constexpr int kPongTimeoutMs = 1500;
    // How long a connection the client ends waits for its server to end the
    // line after the close frame, before it is cut off.
    static constexpr int kCloseGraceMs = 5000;
    static constexpr int kReconnectDelayMs = 3000;
    // After a connection the client ended because its verdicts could not be
    // matched, the next login is at once; after the next such end in a row
    // it waits the reconnect delay, doubling each time up to the longest, so
    // that a server answering out of step cannot make a storm of logins. A
    // connection that stayed logged in this long ends the run.
    static constexpr int kLongestUnmatchableRetryMs = 60000;
    static constexpr int kLastingConnectionMs = 60000;
    static constexpr int kSendDrainMs = 5;
    // Larger than any symbol list or history the server sends; a bigger
    // message closes the connection before its payload is buffered.
    static constexpr qint64 kMaxMessageBytes = 16 * 1024 * 1024;
    using RequestId = RequestLedger::RequestId;

    // Why the verdict on a trade request will not reach its sender. But for
    // the two NotSent, the server may have executed the order: only its
    // trades tell. Each is told before the end of the connection it concerns
    // reaches the window (websocketDisconnected); TooMany at the bound of
    // requests waiting, and OutOfStep, end the connection.
    enum class LostVerdict {
        NotSent,         // never left: no connection was up, or it was ending
        // Never left: as many trade requests as may wait were waiting for a
        // verdict, so that its own could not be told from theirs; or it was
        // queued behind the one that found them.
        NotSentTooMany,
        ConnectionEnded, // a later connection answers nothing asked on this one
        TooMany,         // past the bound of requests or verdicts that wait
        OutOfStep        // the server's verdicts no longer match the requests
    };
    Q_ENUM(LostVerdict)

    struct Timings
    {
        int pingAfterSilenceMs = kPingAfterSilenceMs;
        int pongTimeoutMs = kPongTimeoutMs;
        int reconnectDelayMs = kReconnectDelayMs;
        int sendDrainMs = kSendDrainMs;
        int longestUnmatchableRetryMs = kLongestUnmatchableRetryMs;
        int lastingConnectionMs = kLastingConnectionMs;
    };

    explicit TradeClient(QObject *parent = nullptr);
    explicit TradeClient(const Timings &timings, QObject *parent = nullptr);
    ~TradeClient() override;

    // "ws://" and the address, with the default port when the address names none.
    static QString webSocketUrl(const QString &serverAddress);
    // How long the login after a connection ended for unmatchable verdicts
    // waits, when `endsBefore` connections ended so in a row before it.
    static int unmatchableRetryDelayMs(int endsBefore, const Timings &timings);

    // Window thread. Returns whether any setting differed from the stored one;
    // with unchanged settings while logged in nothing happens at all.
    bool connectToServer(const QString &url, qint64 login, const QString &password,
                         const QString &serverName);
    void logout();
    // A session without a connection, for harnesses that feed the server's
    // frames through handleTextFrame (the window's fuzzer): the settings are
    // stored as connectToServer stores them, a login request for them counts
    // as sent, and so does every request made from here on, which goes
    // nowhere. It lasts until the next connectToServer or logout. Only
    // while the client thread does not run.
    void openOfflineSession(const QString &url, qint64 login, const QString &password, const QString &serverName);
    // Ends the client thread without logging out; the settings stay. The
    // window calls it before it goes, since the thread writes into its buffer.
    void stop();

    // Any thread. A request taken while no connection is up is dropped, never
    // sent later. Returns the request's id, by which tradeRequestAnswered
    // names the request a verdict answers; 0 when it was dropped at once.
    RequestId sendRequest(const QJsonObject &request);
    RequestId enqueueMessage(const QString &text);
    void requestTradeHistory(int days);
    // A chart's history request made again because its answer seems lost. It
    // leaves only while the chart's earlier request on this connection is
    // still unanswered: an answer that came meanwhile makes it needless. A
    // repeat that left before the answer came has its own answer passed on
    // too: asked later, it may hold bars the first could not.
    void askAgain(const QJsonObject &chartRequest);
    // Milliseconds since the connection last brought the answer to a request
    // (chart or trade history, a verdict), or a good part of a message still
    // arriving, or since it logged in; -1 while no connection is logged in.
    // A server still answering is busy, not deaf to what it was asked later.
    qint64 msSinceLastAnswer() const;

    QTimeZone serverTimeZone() const;
    QUrl url() const;
    qint64 login() const;
    QString password() const;
    QString serverName() const;
    bool connected() const { return m_connected; }
    // Logged in with the current settings: a drop is followed by a retry.
    bool autoReconnect() const { return m_autoReconnect; }

    void setBuffer(PriceDataBuffer *buffer) { m_buffer = buffer; }
    PriceDataBuffer *buffer() const { return m_buffer; }

    // Parses and dispatches one text frame as if it had arrived on the
    // connection. The client thread runs it for every frame; the benchmark
    // drives the tick path through it. Called in the window thread (no
    // connection runs then), it emits what the frame brings before it returns.
    void handleTextFrame(const QString &text);

signals:
    void websocketConnected();
    void websocketDisconnected();
    void loginSuccess(QJsonObject info);
    void loginFail();
    void chartHistoryReceived(QJsonObject chart);
    void openPositionsReceived(QJsonObject positions);
    void tradeHistoryReceived(QJsonObject trade);
    void pendingOrdersReceived(QJsonObject pendings);
    void tradeResponseReceived(QJsonObject response);
    // Right after tradeResponseReceived, for a verdict that answers a trade
    // request of the connection: `request` is the id sendRequest returned.
    void tradeRequestAnswered(quint64 request, QJsonObject response);
    // The verdict on the trade request with that id will not come, or could
    // not be told from another's: its sender stops waiting and tells the
    // trader. Once per request, never after tradeRequestAnswered for it, and
    // before the websocketDisconnected of the connection it was sent on.
    void tradeRequestUnanswered(quint64 request, TradeClient::LostVerdict why);
    void symbolListReceived(QJsonObject symbols);
    void error(QString errorString);

protected:
    void run() override;

private:
    // How an attempt ends: by itself or for any other reason, or by the
    // client, because a verdict was out of step or one more trade request
    // would have passed the bound of those waiting for one.
    enum class Ending { Other, OutOfStep, AtTheBound };

private slots:
    // All of these run in the client thread.
    void onConnected();
    void closed(Ending ending = Ending::Other);
    void reconnect();

private:
    using Outgoing = RequestLedger::Request;

    QJsonObject parseJson(const QByteArray &utf8);
    void handleMessage(const QJsonObject &message, qint64 frameBytes);
    void handleLoginReply(const QJsonObject &reply);
    void handleChartHistory(const QJsonObject &reply, qint64 frameBytes);
    void handleTradeHistory(const QJsonObject &reply, qint64 frameBytes);
    void handleTradeResponse(const QJsonObject &response, qint64 frameBytes);
    void forgetOpenRequestsOfTheConnection();
    void onError(QWebSocket *socket, QAbstractSocket::SocketError error);
    QWebSocket *takeSocket();
    void endLine(QWebSocket *socket, QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal,
                 const QString &reason = QString());
    void endConnection(QWebSocketProtocol::CloseCode code, const QString &reason, Ending ending = Ending::Other);
    void endUnmatchable(Ending ending, const QList<RequestId> &waiting, const QString &journalLine,
                        const QString &closeReason);
    void noteFrame(qint64 bytes, bool endsMessage);
    void checkDelivery();
    void noteDelivery(LineWatch::Delivery delivery);
    void checkLine();
    void forceDisconnect(LineWatch::Drop why);
    void tellUnanswered(RequestId request, LostVerdict why);
    // With the account's "login" unless the request names one.
    RequestId sendForAccount(const QJsonObject &request, bool repeat);
    RequestId enqueue(const QJsonObject &body, const QString &text, bool repeat = false);
    void sendNow(const Outgoing &request);
    void noteAnswer();
    void post(MessageMailbox::Kind kind, const QJsonObject &message = QJsonObject(), qint64 frameBytes = 0,
              const QString &errorText = QString(), RequestId answers = 0, bool answer = false);
    void postMail(MessageMailbox::Mail mail);
    void tellDropped(const MessageMailbox::Mail &mail);
    void deliverMail(quint64 run); // window thread
    void emitMail(const MessageMailbox::Mail &mail);
    void flushSendQueue();
    void logDroppedRequests(const QList<Outgoing> &requests, LostVerdict why);
    void logDroppedRequest(const Outgoing &request);
    void openSocket();
    void scheduleReconnect(int delayMs);
    bool reconnectWanted() const;
    void stopThread();

    const Timings m_timings;

    mutable QMutex m_mutex; // guards the settings and the zone, held only for copies
    QUrl m_url;
    qint64 m_login = 0;
    QString m_password;
    QString m_serverName;
    QTimeZone m_timeZone;

    QMutex m_queueMutex; // guards m_sendQueue only
    QList<Outgoing> m_sendQueue;

    MessageMailbox m_mailbox;
    // Counts the runs of the client thread; written only at the start of one.
    std::atomic<quint64> m_run{0};
    // Window thread: taken from the mailbox, not emitted yet. A receiver's
    // nested event loop (a message box) goes on with it, in order.
    QList<MessageMailbox::Mail> m_delivering;
    std::atomic<bool> m_offline{false}; // see openOfflineSession

    std::atomic<RequestId> m_lastRequestId{0};
    // The steady clock's milliseconds at the last answer of a logged-in
    // connection; -1 while none is logged in.
    std::atomic<qint64> m_lastAnswerAt{-1};

    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_autoReconnect{false};
    std::atomic<PriceDataBuffer *> m_buffer{nullptr};

    // Client thread only.
    bool m_attemptActive = false; // a socket was opened and its end not yet handled
    bool m_retryPending = false;
    bool m_lostConnection = false; // the last attempt ended an established connection
    // Connections ended in a row for unmatchable verdicts, since the run
    // began or a connection lasted; and how long the current one is logged in.
    int m_unmatchableEnds = 0;
    QElapsedTimer m_loggedInFor;
    bool m_stopping = false;
    // The account of the login request this connection sent, until its
    // answer: the only login reply taken. 0: none is open.
    qint64 m_loginAsked = 0;
    // The connection is up and has not logged in: nothing it sends but the
    // answer to its login reaches the window, and after a refused login
    // nothing at all.
    bool m_awaitingLogin = false;
    // What this connection asked and which answer is whose.
    RequestLedger m_ledger;
    // The run's sockets: the current attempt's, and ended ones still closing.
    QObject *m_lines = nullptr;
    // The current attempt's socket and the TCP socket it reads from; each
    // attempt has a socket of its own.
    QWebSocket *m_socket = nullptr;
    QTcpSocket *m_line = nullptr;
    QList<QMetaObject::Connection> m_socketConnections;
    // Told what the current connection's line brings; the keep-alive's
    // single-shot timer looks at it when it asks, not at every read.
    LineWatch m_watch;
    QTimer *m_keepAliveTimer = nullptr;
    QTimer *m_sendTimer = nullptr;
    QTimer *m_retryTimer = nullptr;
    // Used by the thread that calls handleTextFrame: the client thread, or a
    // benchmark or fuzzer while no connection runs.
    TickReader m_tickReader;
    // The unreadable-frame diagnostics, a line a second of each kind: a
    // server's flood would otherwise be copied to stderr frame by frame.
    DiagnosticThrottle m_diagnostics;
    // Login replies nobody asked for, told in the journal a line a second.
    DiagnosticThrottle m_strayLoginReplies;
    // Replies dropped to keep what waits for the window bounded, and the
    // answers the ledger does not take that the trader should hear of, told
    // in the journal a line a second of each kind.
    DiagnosticThrottle m_droppedReplies;
};

#endif // TRADECLIENT_H
