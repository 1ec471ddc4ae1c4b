#include "tradeclient.h"

#include "jsonduplicates.h"
#include "jsonread.h"
#include "logger.h"
#include "marketdata.h"
#include "pricedatabuffer.h"
#include "printabletext.h"
#include "protocol.h"
#include "timeformat.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <limits>

std::atomic<bool> readOnlyMode{false};

namespace {

Q_LOGGING_CATEGORY(lcTradeClient, "quolbin.tradeclient")

constexpr int kLoginRequestType = 3;
constexpr quint16 kDefaultPort = 9001;
// How much of an unreadable frame the diagnostic shows.
constexpr int kDiagnosticTextLength = 512;
// The unreadable-frame diagnostics; each is a kind of its own for the throttle.
const QString kLeakingKey = QStringLiteral(
    "Frame with a key Qt would leak (repeated after a list or object, or holding a NUL); ignored");
const QString kInvalidJson = QStringLiteral("Invalid JSON...");
const QString kNotAnObject = QStringLiteral("Document is not an object");

// The texts of the journal, in one place.
const QString kTitleTerminal = QStringLiteral("Terminal");
const QString kTitleNetwork = QStringLiteral("Network");
const QString kTryToConnect = QStringLiteral("%1 try to connect to %2");
const QString kLogOut = QStringLiteral("%1 Log out from %2");
const QString kConnectedTo = QStringLiteral("Connected to %1");
const QString kDisconnectedFrom = QStringLiteral("Disconnected from %1");
const QString kRetryToConnect = QStringLiteral("Retry to connect to %1");
const QString kClosedForcely = QStringLiteral("Network closed forcely");
const QString kNotFound = QStringLiteral("Network not found");
const QString kLoginSucceeded = QStringLiteral("%1 login to %2 successfully ");
const QString kLoginFailed = QStringLiteral("%1 login failed to %2");
const QString kSilenceDropped = QStringLiteral("Connection to %1 dropped: no answer to a ping within %2 s");
const QString kTrickleDropped = QStringLiteral(
    "Connection to %1 dropped: a message from the trade server arrived slower than %2 bytes in %3 s");
const QString kRequestDropped = QStringLiteral("Request not sent: no connection to the trade server");
const QString kStrayLoginReply = QStringLiteral("Login reply that the terminal did not ask for, ignored");
const QString kOtherAccountsLogin =
    QStringLiteral("Login reply for account %1 refused: the terminal asked to log in to %2");
// What the client drops before the window sees it; each a kind of its own for the throttle.
const QString kUnaskedChartHistory = QStringLiteral("Chart history that no request of this connection asked for, ignored");
const QString kUnaskedTradeHistory = QStringLiteral("Trade history that no request of this connection asked for, ignored");
const QString kNeedlessRepeat = QStringLiteral("Repeated chart request not sent: its answer came meanwhile");
const QString kBeforeLogin = QStringLiteral("Message of a connection that has not logged in, ignored");
const QString kOtherAccountClosed = QStringLiteral("login reply for another account");
// The journal's lines of what was dropped to keep the window's backlog bounded.
const QString kDroppedChartHistory =
    QStringLiteral("Chart history dropped: too many replies wait for the window; the chart asks again");
const QString kDroppedTradeResponse = QStringLiteral("Trade response dropped: too many replies wait for the window");
const QString kDroppedUnaskedTradeResponse =
    QStringLiteral("Trade response that no request asked for dropped: too many replies wait for the window");
// Answers the ledger does not take that the trader should hear of.
const QString kHistoryAskedAgain = QStringLiteral(
    "Trade history that no request of this connection was waiting for, ignored: the newest request is asked again");
const QString kTitleTradeResponse = QStringLiteral("Trade Response");
// Why a connection is ended and logged in again at once, to the journal and,
// shorter, in the close frame to the server.
const QString kOutOfStepVerdict = QStringLiteral(
    "Trade response that contradicts the oldest request waiting for one, so that no verdict on this connection "
    "can be told apart any more: given to no request, every request waiting is told its verdict is unknown, and "
    "the connection is ended and logged in again: %1");
const QString kOutOfStepClosed = QStringLiteral("trade responses out of step with the requests");
const QString kTooManyWaiting = QStringLiteral(
    "%1 trade requests are waiting for the trade server's verdict: the next one and any after it are not sent, and "
    "the verdicts of those waiting are no longer awaited (they may have been executed: look at the Trade tab); the "
    "terminal connects to the trade server again");
const QString kTooManyClosed = QStringLiteral("too many trade requests without a verdict");
const QString kUnmatchableRetry = QStringLiteral(
    "The trade server's verdicts could not be matched to the requests on %1 connections in a row: the next login to "
    "%2 waits %3 s");
// Of a verdict out of step, what the journal shows: far more than a verdict
// holds, far less than a frame may.
constexpr int kShownVerdictCharacters = 2000;

// A chart's symbol and period as a diagnostic names them; the symbol is outside text.
QString chartDetail(const QString &symbol, int interval)
{
    return QStringLiteral("%1, period %2").arg(PrintableText::escaped(symbol.left(kDiagnosticTextLength))).arg(interval);
}

void writeLog(const QString &title, const QString &message)
{
    Logger::instance()->log(title, message);
}

// The steady clock's milliseconds, as the keep-alive's watch is told them.
qint64 steadyNowMs()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

qint64 startOfDayUtcSeconds(const QDate &date)
{
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
    // Also right where a daylight-saving change skips local midnight.
    return date.startOfDay().toSecsSinceEpoch();
#else
    return QDateTime(date, QTime(0, 0)).toSecsSinceEpoch();
#endif
}

QString compactText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A client's close frame: the code, the reason cut to what a control frame
// holds, masked as every frame from a client must be.
QByteArray maskedCloseFrame(QWebSocketProtocol::CloseCode code, const QString &reason)
{
    QByteArray payload;
    payload.append(char(quint16(code) >> 8));
    payload.append(char(quint16(code) & 0xff));
    payload.append(reason.toUtf8().left(123));
    const quint32 key = QRandomGenerator::global()->generate();
    QByteArray frame;
    frame.append(char(0x88)); // the final frame of a close
    frame.append(char(0x80 | payload.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.append(char((key >> shift) & 0xff));
    for (int i = 0; i < payload.size(); ++i)
        frame.append(char(payload.at(i) ^ char((key >> (24 - 8 * (i % 4))) & 0xff)));
    return frame;
}

} // namespace

TradeClient::TradeClient(QObject *parent)
    : TradeClient(Timings(), parent)
{
}

TradeClient::TradeClient(const Timings &timings, QObject *parent)
    : QThread(parent)
    , m_timings(timings)
    , m_watch(timings.pingAfterSilenceMs, timings.pongTimeoutMs)
    , m_diagnostics([](const QString &line) { qCDebug(lcTradeClient).noquote() << line; })
    , m_strayLoginReplies([](const QString &line) { writeLog(kTitleTerminal, line); })
    , m_droppedReplies([](const QString &line) { writeLog(kTitleTerminal, line); }, DiagnosticThrottle::kInLine)
{
    qRegisterMetaType<TradeClient::LostVerdict>();
}

TradeClient::~TradeClient()
{
    stopThread();
}

QString TradeClient::webSocketUrl(const QString &serverAddress)
{
    QString url = QStringLiteral("ws://") + serverAddress;
    if (!serverAddress.contains(QLatin1Char(':')))
        url += QLatin1Char(':') + QString::number(kDefaultPort);
    return url;
}

int TradeClient::unmatchableRetryDelayMs(int endsBefore, const Timings &timings)
{
    if (endsBefore <= 0 || timings.reconnectDelayMs <= 0)
        return 0;
    // Never sooner than any reconnect.
    const qint64 longest = qMax(timings.longestUnmatchableRetryMs, timings.reconnectDelayMs);
    qint64 delay = timings.reconnectDelayMs;
    for (int i = 1; i < endsBefore && delay < longest; ++i)
        delay *= 2;
    return int(qMin(delay, longest));
}

bool TradeClient::connectToServer(const QString &url, qint64 login, const QString &password,
                                  const QString &serverName)
{
    const QUrl newUrl(url, QUrl::TolerantMode);
    bool changed = false;
    {
        QMutexLocker locker(&m_mutex);
        if (m_url != newUrl) {
            m_url = newUrl;
            changed = true;
        }
        if (m_login != login) {
            m_login = login;
            changed = true;
        }
        if (m_password != password) {
            m_password = password;
            changed = true;
        }
        if (m_serverName != serverName) {
            m_serverName = serverName;
            changed = true;
        }
    }
    if (changed)
        m_autoReconnect = false;
    else if (m_autoReconnect)
        return false; // already logged in, or reconnecting, with these settings

    m_offline = false;
    stopThread();
    // The ended thread may have taken a login reply after the flag was
    // cleared above: that login is over, and a retry of it is not wanted.
    m_autoReconnect = false;
    writeLog(kTitleTerminal, kTryToConnect.arg(login).arg(serverName));
    start(QThread::InheritPriority);
    return changed;
}

void TradeClient::logout()
{
    m_autoReconnect = false;
    m_offline = false;
    stopThread();
    // Set again by a login reply the thread took while it was being ended.
    m_autoReconnect = false;
    writeLog(kTitleTerminal, kLogOut.arg(this->login()).arg(this->serverName()));
}

void TradeClient::stop()
{
    stopThread();
}

void TradeClient::stopThread()
{
    quit();
    wait();
    // Whatever the ended runs read is for the account and the connection
    // the window has left: a reply of theirs would be taken for the next.
    // Their connection events still tell the window how each ended, and a
    // verdict its request's sender by the request's id.
    const quint64 ended = m_run;
    m_mailbox.dropServerMessages(ended);
    for (int i = 0; i < m_delivering.size();) {
        if (m_delivering.at(i).run <= ended && !MessageMailbox::outlivesItsRun(m_delivering.at(i)))
            m_delivering.removeAt(i);
        else
            ++i;
    }
}

void TradeClient::openOfflineSession(const QString &url, qint64 login, const QString &password,
                                     const QString &serverName)
{
    if (isRunning())
        return;
    {
        QMutexLocker locker(&m_mutex);
        m_url = QUrl(url, QUrl::TolerantMode);
        m_login = login;
        m_password = password;
        m_serverName = serverName;
    }
    m_autoReconnect = false;
    m_loginAsked = login;
    m_awaitingLogin = false;
    forgetOpenRequestsOfTheConnection();
    m_offline = true;
}

QUrl TradeClient::url() const
{
    QMutexLocker locker(&m_mutex);
    return m_url;
}

qint64 TradeClient::login() const
{
    QMutexLocker locker(&m_mutex);
    return m_login;
}

QString TradeClient::password() const
{
    QMutexLocker locker(&m_mutex);
    return m_password;
}

QString TradeClient::serverName() const
{
    QMutexLocker locker(&m_mutex);
    return m_serverName;
}

QTimeZone TradeClient::serverTimeZone() const
{
    QMutexLocker locker(&m_mutex);
    return m_timeZone;
}

TradeClient::RequestId TradeClient::sendRequest(const QJsonObject &request)
{
    return sendForAccount(request, false);
}

TradeClient::RequestId TradeClient::enqueueMessage(const QString &text)
{
    if (text.isEmpty())
        return 0;
    return enqueue(QJsonDocument::fromJson(text.toUtf8()).object(), text);
}

void TradeClient::askAgain(const QJsonObject &chartRequest)
{
    sendForAccount(chartRequest, true);
}

TradeClient::RequestId TradeClient::sendForAccount(const QJsonObject &request, bool repeat)
{
    const qint64 account = login();
    if (account == 0) {
        logDroppedRequest(Outgoing::read(request, QString(), 0, repeat));
        return 0;
    }
    if (request.contains(QLatin1String("login")))
        return enqueue(request, compactText(request), repeat);
    QJsonObject withLogin = request;
    withLogin.insert(QLatin1String("login"), QJsonValue(account));
    return enqueue(request, compactText(withLogin), repeat);
}

TradeClient::RequestId TradeClient::enqueue(const QJsonObject &body, const QString &text, bool repeat)
{
    const Outgoing request = Outgoing::read(body, text, ++m_lastRequestId, repeat);
    if (m_offline) {
        if (!m_ledger.mayLeave(request))
            return request.id;
        switch (m_ledger.roomFor(request)) {
        case RequestLedger::Room::Free:
            m_ledger.sent(request);
            break;
        case RequestLedger::Room::AtTheBound:
            tellUnanswered(request.id, LostVerdict::NotSentTooMany);
            break;
        case RequestLedger::Room::OutOfStep:
            tellUnanswered(request.id, LostVerdict::NotSent);
            break;
        }
        return request.id;
    }
    {
        // A request must leave on the connection that was up when it was
        // made: a market order sent minutes later, after a reconnect, is a
        // different trade. The end of a connection takes the queue under
        // this lock, so a request queued here is told if it never leaves.
        QMutexLocker locker(&m_queueMutex);
        if (isRunning() && m_connected) {
            m_sendQueue.append(request);
            return request.id;
        }
    }
    logDroppedRequest(request);
    return 0;
}

qint64 TradeClient::msSinceLastAnswer() const
{
    const qint64 at = m_lastAnswerAt;
    if (at < 0)
        return -1;
    QElapsedTimer clock;
    clock.start();
    return qMax<qint64>(0, clock.msecsSinceReference() - at);
}

void TradeClient::noteAnswer()
{
    QElapsedTimer clock;
    clock.start();
    m_lastAnswerAt = clock.msecsSinceReference();
}

void TradeClient::requestTradeHistory(int days)
{
    const QDate today = QDate::currentDate();
    QJsonObject request;
    request.insert(QLatin1String("from"), QJsonValue(startOfDayUtcSeconds(today.addDays(days))));
    request.insert(QLatin1String("to"), QJsonValue(startOfDayUtcSeconds(today.addDays(1))));
    request.insert(QLatin1String("req_code"), RequestCode::TradeHistory);
    sendRequest(request);
}

void TradeClient::logDroppedRequest(const Outgoing &request)
{
    // A repeat is the terminal's own doing: the chart asks again on the next
    // connection, and the trader asked for nothing new. A trade request's
    // sender names the order that was not sent.
    if (!request.repeat && request.kind != Outgoing::Kind::Trade)
        writeLog(kTitleNetwork, kRequestDropped);
}

void TradeClient::run()
{
    // Owns every socket of this run: the current attempt's, and ended ones
    // still telling their server why they end.
    QObject lines;
    QTimer sendTimer;
    QTimer keepAliveTimer;
    QTimer retryTimer;
    keepAliveTimer.setSingleShot(true);
    retryTimer.setSingleShot(true);

    m_lines = &lines;
    m_sendTimer = &sendTimer;
    m_keepAliveTimer = &keepAliveTimer;
    m_retryTimer = &retryTimer;
    m_attemptActive = false;
    m_retryPending = false;
    m_lostConnection = false;
    m_unmatchableEnds = 0;
    m_loggedInFor.invalidate();
    m_stopping = false;
    m_loginAsked = 0;
    m_awaitingLogin = false;
    forgetOpenRequestsOfTheConnection();
    ++m_run;

    // Every handler runs here, in the client thread: the contexts live here.
    connect(&keepAliveTimer, &QTimer::timeout, &keepAliveTimer, [this] { checkLine(); });
    connect(&retryTimer, &QTimer::timeout, &retryTimer, [this] { reconnect(); });
    connect(&sendTimer, &QTimer::timeout, &sendTimer, [this] { flushSendQueue(); });

    sendTimer.start(m_timings.sendDrainMs);
    openSocket();

    exec();

    m_stopping = true;
    sendTimer.stop();
    keepAliveTimer.stop();
    retryTimer.stop();
    if (QWebSocket *socket = m_socket) {
        if (socket->state() != QAbstractSocket::UnconnectedState) {
            socket->close(QWebSocketProtocol::CloseCodeNormal);
            // The event loop has ended: hand the close frame to the system now.
            socket->flush();
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->abort();
        }
    }
    // The window hears of every end of a connection, this one included.
    closed();

    // Sockets still closing go with `lines`, which the run takes along.
    m_lines = nullptr;
    m_sendTimer = nullptr;
    m_keepAliveTimer = nullptr;
    m_retryTimer = nullptr;
}

// Each attempt gets a socket of its own: nothing of an ended connection (a
// frame half read, QWebSocket's own wait for the rest of it) may act on the
// next one.
void TradeClient::openSocket()
{
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::Version13, m_lines);
#if QT_VERSION >= QT_VERSION_CHECK(5, 15, 0)
    socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
#endif
    // Kept, so that a socket the client retires reaches none of its handlers.
    // The line delivers frame by frame: a server may cut any message into
    // fragments, each taken from the TCP socket once it is whole. A text
    // frame's characters stand for its bytes: what the server sends is JSON,
    // in ASCII but for the odd name.
    m_socketConnections = {
        connect(socket, &QWebSocket::connected, socket, [this] { onConnected(); }),
        connect(socket, &QWebSocket::disconnected, socket, [this] { closed(); }),
        connect(socket, &QWebSocket::textFrameReceived, socket,
                [this](const QString &frame, bool isLastFrame) { noteFrame(frame.size(), isLastFrame); }),
        connect(socket, &QWebSocket::binaryFrameReceived, socket,
                [this](const QByteArray &frame, bool isLastFrame) { noteFrame(frame.size(), isLastFrame); }),
        connect(socket, &QWebSocket::textMessageReceived, socket,
                [this](const QString &message) { handleTextFrame(message); }),
        connect(socket, &QWebSocket::pong, socket, [this] {
            qCDebug(lcTradeClient) << "Websocket pong";
            m_watch.pong();
        }),
    };
    // Left connected when the attempt ends by itself: the socket may tell its
    // error after its disconnect. Only the window hears of it.
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), socket,
            [this, socket](QAbstractSocket::SocketError e) {
                qCDebug(lcTradeClient) << "WebSocket error: " << e;
                onError(socket, e);
            });

    m_socket = socket;
    m_line = nullptr;
    m_attemptActive = true;
    socket->open(url());
    // The TCP socket QWebSocket reads from, made by open(). QWebSocket takes
    // a read's whole frames in a call it queues at readyRead, before this
    // one is queued: what is left then is the start of a frame not yet whole.
    m_line = socket->findChild<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly);
    if (QTcpSocket *line = m_line) {
        m_socketConnections.append(connect(
            line, &QIODevice::readyRead, socket,
            [this, line] {
                if (line == m_line)
                    checkDelivery();
            },
            Qt::QueuedConnection));
    }
}

// The current attempt's socket, no longer the client's: none of its signals
// reaches a handler any more.
QWebSocket *TradeClient::takeSocket()
{
    QWebSocket *socket = m_socket;
    for (const QMetaObject::Connection &connection : qAsConst(m_socketConnections))
        QObject::disconnect(connection);
    m_socketConnections.clear();
    m_socket = nullptr;
    m_line = nullptr;
    return socket;
}

void TradeClient::noteFrame(qint64 bytes, bool endsMessage)
{
    noteDelivery(m_watch.frameTaken(bytes, endsMessage, steadyNowMs()));
}

// After QWebSocket took the read's whole frames.
void TradeClient::checkDelivery()
{
    if (m_connected)
        noteDelivery(m_watch.bytesWaiting(m_line->bytesAvailable(), steadyNowMs()));
}

void TradeClient::noteDelivery(LineWatch::Delivery delivery)
{
    // A large answer on its way: a chart's request is not repeated behind
    // it. Whole messages are not: a busy market's ticks answer nothing.
    if (delivery == LineWatch::Delivery::Part && m_lastAnswerAt >= 0)
        noteAnswer();
}

void TradeClient::onConnected()
{
    // Nothing of an ended connection, its ping or its bytes, judges this one.
    m_watch.start(steadyNowMs());
    m_keepAliveTimer->start(m_timings.pingAfterSilenceMs);
    qCDebug(lcTradeClient) << "timer thread:" << m_keepAliveTimer->thread()
                           << "current thread: " << QThread::currentThread()
                           << "thread:" << thread();
    // The queue is empty: the end of the last connection took it.
    m_connected = true;

    QString name;
    QJsonObject request;
    qint64 account = 0;
    {
        QMutexLocker locker(&m_mutex);
        name = m_serverName;
        account = m_login;
        request.insert(QLatin1String("req_code"), RequestCode::Login);
        request.insert(QLatin1String("id"), QJsonValue(m_login));
        request.insert(QLatin1String("password"), m_password);
        request.insert(QLatin1String("type"), kLoginRequestType);
    }
    writeLog(kTitleNetwork, kConnectedTo.arg(name));
    m_loginAsked = account;
    m_awaitingLogin = true;
    // Nothing asked on an earlier connection is answered on this one.
    forgetOpenRequestsOfTheConnection();
    // Past the queue, so that it is the first frame of every connection.
    m_socket->sendTextMessage(compactText(request));
    post(MessageMailbox::Kind::Connected);
}

// Ends the current attempt, whether it was refused, dropped or never opened,
// or the client ends it; runs once per attempt however many notifications
// the socket gives. Everything its senders wait for is told before the
// window hears the connection ended.
void TradeClient::closed(Ending ending)
{
    if (!m_attemptActive)
        return;
    m_attemptActive = false;
    if (QWebSocket *socket = takeSocket())
        endLine(socket);
    m_lostConnection = m_connected;
    m_loginAsked = 0;
    m_awaitingLogin = false;
    m_lastAnswerAt = -1;
    // A connection that stayed logged in a while: whatever ended the ones
    // before it is over.
    if (m_loggedInFor.isValid() && m_loggedInFor.elapsed() >= m_timings.lastingConnectionMs)
        m_unmatchableEnds = 0;
    m_loggedInFor.invalidate();
    if (m_connected)
        writeLog(kTitleNetwork, kDisconnectedFrom.arg(serverName()));
    QList<Outgoing> unsent;
    {
        // Under the queue's lock: a request taken from now on is refused at
        // once, and one taken before is in the queue, told below.
        QMutexLocker locker(&m_queueMutex);
        m_connected = false;
        unsent.swap(m_sendQueue);
    }
    // Queued behind the one the bound stopped, they never left for the same reason.
    logDroppedRequests(unsent, ending == Ending::AtTheBound ? LostVerdict::NotSentTooMany : LostVerdict::NotSent);
    // The server may have executed them; no later connection tells which.
    for (const RequestId request : m_ledger.abandonTradeRequests())
        tellUnanswered(request, LostVerdict::ConnectionEnded);
    m_diagnostics.flush();
    m_strayLoginReplies.flush();
    m_droppedReplies.flush();
    int retryMs = m_timings.reconnectDelayMs;
    if (ending != Ending::Other) {
        // The ended connection's owed verdicts cannot reach the next one's
        // requests: it may log in at once, but not again and again.
        retryMs = unmatchableRetryDelayMs(m_unmatchableEnds, m_timings);
        if (m_unmatchableEnds < std::numeric_limits<int>::max())
            ++m_unmatchableEnds;
        if (retryMs > 0 && reconnectWanted())
            writeLog(kTitleNetwork, kUnmatchableRetry.arg(m_unmatchableEnds).arg(serverName()).arg(retryMs / 1000.0));
    }
    scheduleReconnect(retryMs);
    post(MessageMailbox::Kind::Disconnected);
}

// Lets a socket the client no longer uses go. One still connected is ended
// as a working connection is: the server reads why in a close frame and ends
// the line itself, or is cut off after a while.
void TradeClient::endLine(QWebSocket *socket, QWebSocketProtocol::CloseCode code, const QString &reason)
{
    QTcpSocket *line = socket->findChild<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly);
    if (socket->state() != QAbstractSocket::ConnectedState || !line) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // QWebSocket::close() would close the TCP socket at once: with the
    // server's frames still unread the system answers with a reset, and a
    // server busy writing loses the close frame with it.
    line->write(maskedCloseFrame(code, reason));
    line->flush();
    // Ended on purpose: how its server takes that is nobody's news.
    QObject::disconnect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), nullptr, nullptr);
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kCloseGraceMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}

// The terminal can no longer tell whose verdict is whose on this connection:
// every request waiting is told, the connection ends and a new one, which
// answers nothing asked on this one, logs in (closed() decides when).
void TradeClient::endUnmatchable(Ending ending, const QList<RequestId> &waiting, const QString &journalLine,
                                 const QString &closeReason)
{
    writeLog(kTitleTradeResponse, journalLine);
    const LostVerdict why = ending == Ending::OutOfStep ? LostVerdict::OutOfStep : LostVerdict::TooMany;
    for (const RequestId request : waiting)
        tellUnanswered(request, why);
    endConnection(QWebSocketProtocol::CloseCodeNormal, closeReason, ending);
}

// The client ends the current connection on purpose, telling its server why.
void TradeClient::endConnection(QWebSocketProtocol::CloseCode code, const QString &reason, Ending ending)
{
    // No socket: a harness feeds the frames.
    if (QWebSocket *socket = takeSocket())
        endLine(socket, code, reason);
    closed(ending);
}

bool TradeClient::reconnectWanted() const
{
    if (!m_autoReconnect)
        return false;
    QMutexLocker locker(&m_mutex);
    return m_login != 0 && !m_url.isEmpty();
}

// The one place that arms a retry: one timer, at most one retry pending.
void TradeClient::scheduleReconnect(int delayMs)
{
    if (m_stopping || m_retryPending || !reconnectWanted())
        return;
    m_retryPending = true;
    m_retryTimer->start(delayMs);
}

void TradeClient::reconnect()
{
    m_retryPending = false;
    if (m_stopping || m_attemptActive || !reconnectWanted())
        return;
    if (m_lostConnection)
        writeLog(kTitleNetwork, kRetryToConnect.arg(serverName()));
    m_lostConnection = false;
    m_connected = false;
    openSocket();
}

void TradeClient::onError(QWebSocket *socket, QAbstractSocket::SocketError error)
{
    const bool current = socket == m_socket;
    if (current && m_connected)
        writeLog(kTitleNetwork, error <= QAbstractSocket::RemoteHostClosedError ? kClosedForcely : kNotFound);
    post(MessageMailbox::Kind::Error, QJsonObject(), 0, socket->errorString());
    // Some errors (a URL that cannot be opened) come without a disconnect;
    // once the socket has settled, such an attempt ends like any other.
    if (current) {
        QTimer::singleShot(0, socket, [this, socket] {
            if (socket == m_socket && socket->state() == QAbstractSocket::UnconnectedState)
                closed();
        });
    }
}

void TradeClient::checkLine()
{
    if (!m_connected)
        return; // the next connection arms the timer again
    const qint64 now = steadyNowMs();
    const LineWatch::Step step = m_watch.check(now);
    if (step.drop != LineWatch::Drop::None) {
        forceDisconnect(step.drop);
        return;
    }
    if (step.ping)
        m_socket->ping();
    // No later than a ping's silence or a pong's deadline from now.
    m_keepAliveTimer->start(int(qMax<qint64>(0, step.nextCheckAt - now)));
}

void TradeClient::forceDisconnect(LineWatch::Drop why)
{
    qCDebug(lcTradeClient) << "force disconnected";
    const double windowSeconds = (m_timings.pingAfterSilenceMs + m_timings.pongTimeoutMs) / 1000.0;
    writeLog(kTitleNetwork, why == LineWatch::Drop::Trickle
                                ? kTrickleDropped.arg(serverName()).arg(LineWatch::kLifeBytes).arg(windowSeconds)
                                : kSilenceDropped.arg(serverName()).arg(m_timings.pongTimeoutMs / 1000.0));
    // A silent peer answers no close frame either: drop the line at once.
    m_socket->abort();
    closed();
}

void TradeClient::handleTextFrame(const QString &text)
{
#if QT_VERSION < QT_VERSION_CHECK(5, 15, 0)
    // Older sockets cannot refuse it before it is buffered; at least it is not parsed.
    if (text.size() > kMaxMessageBytes)
        return;
#endif
    // Ticks are nearly all the traffic: they skip Qt's document. Whatever the
    // tick reader does not vouch for is read by Qt, as every message was before.
    TickData tick;
    switch (m_tickReader.read(text, tick)) {
    case TickReader::Result::Tick:
        if (m_awaitingLogin)
            return;
        if (PriceDataBuffer *target = m_buffer)
            target->addTick(tick);
        return;
    case TickReader::Result::Dropped:
        return;
    case TickReader::Result::NotRead:
        break;
    }
    const QByteArray utf8 = text.toUtf8();
    handleMessage(parseJson(utf8), utf8.size());
}

QJsonObject TradeClient::parseJson(const QByteArray &utf8)
{
    if (JsonDuplicates::hasLeakingDuplicate(utf8)) {
        m_diagnostics.write(kLeakingKey);
        return QJsonObject();
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // The server's bytes go to a terminal: its escape sequences must not act there.
        m_diagnostics.write(kInvalidJson,
                            PrintableText::escaped(QString::fromUtf8(utf8.left(kDiagnosticTextLength))));
        return QJsonObject();
    }
    if (!document.isObject()) {
        m_diagnostics.write(kNotAnObject);
        return QJsonObject();
    }
    return document.object();
}

void TradeClient::handleMessage(const QJsonObject &message, qint64 frameBytes)
{
    using Kind = MessageMailbox::Kind;
    const qint32 code = JsonRead::int32(message, QLatin1String("res_code"));
    if (code == ResponseCode::Login) {
        handleLoginReply(message);
        return;
    }
    if (m_awaitingLogin) {
        if (code >= ResponseCode::Tick && code <= ResponseCode::SymbolList)
            m_diagnostics.write(kBeforeLogin);
        return;
    }
    switch (code) {
    case ResponseCode::Tick: {
        PriceDataBuffer *target = m_buffer;
        if (!target)
            return;
        // A quote without both prices would show and price positions at 0.
        if (!JsonRead::isNumber(message, QLatin1String("bid"))
            || !JsonRead::isNumber(message, QLatin1String("ask")))
            return;
        target->addTick(tickFromJson(message));
        return;
    }
    case ResponseCode::ChartHistory:
        handleChartHistory(message, frameBytes);
        return;
    case ResponseCode::OpenPositions:
        post(Kind::OpenPositions, message, frameBytes);
        return;
    case ResponseCode::TradeHistory:
        handleTradeHistory(message, frameBytes);
        return;
    case ResponseCode::PendingOrders:
        post(Kind::PendingOrders, message, frameBytes);
        return;
    case ResponseCode::TradeResponse:
        handleTradeResponse(message, frameBytes);
        return;
    case ResponseCode::SymbolList:
        post(Kind::SymbolList, message, frameBytes);
        return;
    default:
        return;
    }
}

// Taken only as the answer to the login request of this connection, and only
// for the account it asked for: a reply at any other time, or for another
// account, would log the window in to whatever account the server names.
void TradeClient::handleLoginReply(const QJsonObject &reply)
{
    const qint64 asked = m_loginAsked;
    if (asked == 0) {
        m_strayLoginReplies.write(kStrayLoginReply);
        return;
    }
    m_loginAsked = 0;
    const qint32 state = JsonRead::int32(reply, QLatin1String("state"));
    qCDebug(lcTradeClient) << "login state" << state;
    // One that names no account answers for the one asked.
    const qint64 named = JsonRead::int64(reply, QLatin1String("login"));
    const bool otherAccount = named != 0 && named != asked;
    if (otherAccount)
        writeLog(kTitleTerminal, kOtherAccountsLogin.arg(named).arg(asked));
    if (state == 0 || otherAccount) {
        // Not retried: every few seconds the server would only answer the
        // same again.
        m_autoReconnect = false;
        writeLog(kTitleTerminal, kLoginFailed.arg(login()).arg(serverName()));
        post(MessageMailbox::Kind::LoginFail);
        // A server that logs in another account would go on sending that
        // account's trades: the connection ends. A refusal leaves it open,
        // and what the server sends on it is ignored.
        if (otherAccount)
            endConnection(QWebSocketProtocol::CloseCodePolicyViolated, kOtherAccountClosed);
        return;
    }
    m_awaitingLogin = false;
    m_autoReconnect = true;
    m_loggedInFor.start();
    noteAnswer();
    readOnlyMode = JsonRead::boolean(reply, QLatin1String("is_investor_password"));
    writeLog(kTitleTerminal, kLoginSucceeded.arg(login()).arg(serverName()));
    const QTimeZone zone = timeZoneFromString(JsonRead::string(reply, QLatin1String("timezone")));
    {
        QMutexLocker locker(&m_mutex);
        m_timeZone = zone;
    }
    post(MessageMailbox::Kind::LoginSuccess, reply);
}

void TradeClient::handleChartHistory(const QJsonObject &reply, qint64 frameBytes)
{
    const QString symbol = JsonRead::string(reply, QLatin1String("symbol"));
    const int interval = JsonRead::int32(reply, QLatin1String("interval"));
    switch (symbol.isEmpty() ? RequestLedger::Answer::Unasked : m_ledger.takeChartHistory(symbol, interval)) {
    case RequestLedger::Answer::Taken:
        noteAnswer();
        post(MessageMailbox::Kind::ChartHistory, reply, frameBytes, QString(), 0, true);
        return;
    case RequestLedger::Answer::Unasked:
    case RequestLedger::Answer::OutOfStep:
        m_diagnostics.write(kUnaskedChartHistory, chartDetail(symbol, interval));
        return;
    }
}

// Each rebuilds the history tables: one nobody asked for would keep the
// window rebuilding them for as long as a server sends.
void TradeClient::handleTradeHistory(const QJsonObject &reply, qint64 frameBytes)
{
    const RequestLedger::TradeHistory taken = m_ledger.takeTradeHistory();
    if (taken.answer == RequestLedger::Answer::Taken) {
        noteAnswer();
        post(MessageMailbox::Kind::TradeHistory, reply, frameBytes, QString(), 0, true);
        return;
    }
    if (taken.askAgain.kind != RequestLedger::Request::Kind::TradeHistory) {
        m_diagnostics.write(kUnaskedTradeHistory);
        return;
    }
    // An older request's answer may have been taken for the newest: without
    // another, the tables would show that older state until the next change.
    m_droppedReplies.write(kHistoryAskedAgain);
    sendNow(taken.askAgain);
}

// Whether it answers a trade request of this connection, and which. One that
// does not still reaches the window, for the sound, but gives way to answers.
void TradeClient::handleTradeResponse(const QJsonObject &response, qint64 frameBytes)
{
    const RequestLedger::Verdict verdict = m_ledger.takeVerdict(response);
    switch (verdict.answer) {
    case RequestLedger::Answer::Taken:
        noteAnswer();
        post(MessageMailbox::Kind::TradeResponse, response, frameBytes, QString(), verdict.request, true);
        return;
    case RequestLedger::Answer::OutOfStep:
        // Still sounded; then nothing more is read from this connection.
        post(MessageMailbox::Kind::TradeResponse, response, frameBytes);
        endUnmatchable(Ending::OutOfStep, verdict.unknown,
                       kOutOfStepVerdict.arg(PrintableText::shortened(compactText(response), kShownVerdictCharacters)),
                       kOutOfStepClosed);
        return;
    case RequestLedger::Answer::Unasked:
        post(MessageMailbox::Kind::TradeResponse, response, frameBytes);
        return;
    }
}

void TradeClient::forgetOpenRequestsOfTheConnection()
{
    m_ledger.clear();
}

void TradeClient::tellUnanswered(RequestId request, LostVerdict why)
{
    MessageMailbox::Mail mail;
    mail.kind = MessageMailbox::Kind::VerdictLost;
    mail.request = request;
    mail.lostVerdict = int(why);
    postMail(std::move(mail));
}

void TradeClient::post(MessageMailbox::Kind kind, const QJsonObject &message, qint64 frameBytes,
                       const QString &errorText, RequestId answers, bool answer)
{
    MessageMailbox::Mail mail;
    mail.kind = kind;
    mail.message = message;
    mail.errorText = errorText;
    mail.bytes = frameBytes;
    mail.answer = answer;
    mail.request = answers;
    postMail(std::move(mail));
}

void TradeClient::postMail(MessageMailbox::Mail mail)
{
    const quint64 run = m_run;
    mail.run = run;
    const MessageMailbox::Posted posted = m_mailbox.post(std::move(mail));
    for (const MessageMailbox::Mail &dropped : posted.dropped)
        tellDropped(dropped);
    if (QThread::currentThread() == thread()) {
        // A harness feeding frames in the window thread: no thread to cross.
        deliverMail(std::numeric_limits<quint64>::max());
        return;
    }
    if (posted.wake)
        QMetaObject::invokeMethod(this, [this, run] { deliverMail(run); }, Qt::QueuedConnection);
}

void TradeClient::tellDropped(const MessageMailbox::Mail &mail)
{
    using Kind = MessageMailbox::Kind;
    switch (mail.kind) {
    case Kind::ChartHistory: {
        const QString symbol = JsonRead::string(mail.message, QLatin1String("symbol"));
        const int interval = JsonRead::int32(mail.message, QLatin1String("interval"));
        // Its request is open again, so that the chart's repeat may leave.
        m_ledger.chartAnswerLost(symbol, interval);
        m_droppedReplies.write(kDroppedChartHistory, chartDetail(symbol, interval));
        return;
    }
    case Kind::TradeResponse:
        m_droppedReplies.write(mail.answer ? kDroppedTradeResponse : kDroppedUnaskedTradeResponse);
        if (mail.request != 0)
            tellUnanswered(mail.request, LostVerdict::TooMany);
        return;
    default:
        return;
    }
}

// A wake-up carries its run, so that what one run posted reaches the window
// before the notice that the run's thread finished, posted after it.
void TradeClient::deliverMail(quint64 run)
{
    m_delivering += m_mailbox.take(run);
    while (!m_delivering.isEmpty())
        emitMail(m_delivering.takeFirst());
}

void TradeClient::emitMail(const MessageMailbox::Mail &mail)
{
    using Kind = MessageMailbox::Kind;
    switch (mail.kind) {
    case Kind::Connected:
        emit websocketConnected();
        return;
    case Kind::Disconnected:
        emit websocketDisconnected();
        return;
    case Kind::Error:
        emit error(mail.errorText);
        return;
    case Kind::LoginSuccess:
        emit loginSuccess(mail.message);
        return;
    case Kind::LoginFail:
        emit loginFail();
        return;
    case Kind::ChartHistory:
        emit chartHistoryReceived(mail.message);
        return;
    case Kind::OpenPositions:
        emit openPositionsReceived(mail.message);
        return;
    case Kind::TradeHistory:
        emit tradeHistoryReceived(mail.message);
        return;
    case Kind::PendingOrders:
        emit pendingOrdersReceived(mail.message);
        return;
    case Kind::TradeResponse:
        emit tradeResponseReceived(mail.message);
        if (mail.request != 0)
            emit tradeRequestAnswered(mail.request, mail.message);
        return;
    case Kind::SymbolList:
        emit symbolListReceived(mail.message);
        return;
    case Kind::VerdictLost:
        emit tradeRequestUnanswered(mail.request, LostVerdict(mail.lostVerdict));
        return;
    }
}

void TradeClient::flushSendQueue()
{
    // One at a time: a request may end the connection, whose end then tells
    // the senders of those still queued.
    for (;;) {
        Outgoing request;
        {
            QMutexLocker locker(&m_queueMutex);
            if (m_sendQueue.isEmpty() || !m_connected)
                return;
            request = m_sendQueue.takeFirst();
        }
        sendNow(request);
    }
}

void TradeClient::sendNow(const Outgoing &request)
{
    if (!m_ledger.mayLeave(request)) {
        m_diagnostics.write(kNeedlessRepeat);
        return;
    }
    if (m_ledger.roomFor(request) != RequestLedger::Room::Free) {
        // Never sent: back at the head of the queue, told with the rest of it.
        {
            QMutexLocker locker(&m_queueMutex);
            m_sendQueue.prepend(request);
        }
        const int waiting = m_ledger.waitingTradeRequests();
        endUnmatchable(Ending::AtTheBound, m_ledger.abandonTradeRequests(), kTooManyWaiting.arg(waiting),
                       kTooManyClosed);
        return;
    }
    // No socket: a harness feeds the frames, and what is sent goes nowhere.
    if (m_socket)
        m_socket->sendTextMessage(request.text);
    m_ledger.sent(request);
}

void TradeClient::logDroppedRequests(const QList<Outgoing> &requests, LostVerdict why)
{
    for (const Outgoing &request : requests) {
        logDroppedRequest(request);
        // Its sender got an id and waits for a verdict.
        if (request.kind == Outgoing::Kind::Trade)
            tellUnanswered(request.id, why);
    }
}
