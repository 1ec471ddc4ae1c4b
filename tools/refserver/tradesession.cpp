/*
 * Serves one WebSocket terminal. Each text frame is parsed as a JSON object and dispatched by
 * "req_code" to login, chart history, trade or trade history, then answered through WireFormat.
 * Every answer passes through sendAnswer, which may hold it for a configured delay, and then
 * through sendFrame, which counts frames and slips in a malformed one at a configured interval;
 * ticks skip the delay but still go through sendFrame. m_login is the shared gate: zero means no
 * account, which blocks ticks and account state and makes chart, trade and history requests fail.
 * Once stall runs, nothing more is read or written.
 */
#include "tradesession.h"

#include "accountstore.h"
#include "jsonfields.h"
#include "malformedframes.h"
#include "marketwalk.h"
#include "symbolcatalogue.h"
#include "tradebook.h"
#include "traderequest.h"
#include "tradestatus.h"
#include "wireformat.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtGlobal>

namespace {

enum RequestCode : int { Login = 1, ChartHistory = 3, Trade = 4, TradeHistory = 5 };

// Answers whose kind is unknown (a frame that is not a request at all) go out
// as a trade response with this action.
constexpr int kUnknownAction = -1;

} // namespace

TradeSession::TradeSession(QWebSocket *socket, QTcpSocket *transport, const Services &services, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_transport(transport)
    , m_services(services)
    , m_peer(QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort()))
{
    // Reparented so the socket is destroyed together with the session.
    m_socket->setParent(this);
    m_clock.start();
#if QT_VERSION >= QT_VERSION_CHECK(5, 15, 0)
    // On older Qt the socket sets no frame limit, but the size check in onTextMessage applies on
    // every version.
    m_socket->setMaxAllowedIncomingMessageSize(kMaxRequestBytes);
#endif
    connect(m_socket, &QWebSocket::textMessageReceived, this, &TradeSession::onTextMessage);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &TradeSession::onBinaryMessage);
    // A disconnect of the socket is reported to the server, which then deletes the session later.
    connect(m_socket, &QWebSocket::disconnected, this, [this] { emit finished(this); });

    m_delayTimer.setSingleShot(true);
    connect(&m_delayTimer, &QTimer::timeout, this, &TradeSession::sendDueAnswers);

    const FaultPlan &faults = m_services.faults;
    if (faults.dropAfterSeconds > 0) {
        // Seconds become milliseconds, so 30 gives 30000. With this session as the context object,
        // the timer does not fire once the session is gone.
        QTimer::singleShot(faults.dropAfterSeconds * 1000, this, [this] {
            qInfo().noquote() << m_peer << "dropped (fault injection)";
            m_socket->abort();
        });
    }
    if (faults.stallAfterSeconds > 0)
        QTimer::singleShot(faults.stallAfterSeconds * 1000, this, &TradeSession::stall);
}

TradeSession::~TradeSession()
{
    // Closing the socket below must not report back into a half-destroyed session.
    m_socket->disconnect(this);
}

void TradeSession::onTextMessage(const QString &text)
{
    // A stalled session ignores any frame that still arrives.
    if (m_stalled)
        return;
    // size() counts UTF-16 code units, so the 1 MiB limit bounds characters rather than encoded
    // bytes.
    if (text.size() > kMaxRequestBytes) {
        refuseTrade(kUnknownAction, TradeStatus::InvalidRequest, QStringLiteral("request larger than 1 MiB"));
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        refuseTrade(kUnknownAction, TradeStatus::InvalidRequest,
                    QStringLiteral("malformed JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset));
        return;
    }
    if (!document.isObject()) {
        refuseTrade(kUnknownAction, TradeStatus::InvalidRequest, QStringLiteral("a request must be a JSON object"));
        return;
    }
    const QJsonObject request = document.object();
    const std::optional<qint64> code = JsonFields::whole(request.value(QStringLiteral("req_code")));
    // contains() tells a missing key from one holding something other than a whole number, and the
    // reason says which of the two it was.
    if (!code) {
        refuseTrade(kUnknownAction, TradeStatus::InvalidRequest,
                    request.contains(QStringLiteral("req_code")) ? QStringLiteral("\"req_code\" is not a whole number")
                                                                 : QStringLiteral("\"req_code\" is missing"));
        return;
    }
    switch (*code) {
    case Login:
        handleLogin(request);
        break;
    case ChartHistory:
        handleChartHistory(request);
        break;
    case Trade:
        handleTrade(request);
        break;
    case TradeHistory:
        handleTradeHistory(request);
        break;
    default:
        refuseTrade(kUnknownAction, TradeStatus::InvalidRequest, QStringLiteral("unknown req_code %1").arg(*code));
        break;
    }
}

void TradeSession::onBinaryMessage(const QByteArray &)
{
    // A binary frame is refused with the unknown action, because its kind cannot be read.
    if (!m_stalled)
        refuseTrade(kUnknownAction, TradeStatus::InvalidRequest, QStringLiteral("requests are text frames"));
}

void TradeSession::handleLogin(const QJsonObject &request)
{
    const std::optional<qint64> id = JsonFields::whole(request.value(QStringLiteral("id")));
    const QJsonValue password = request.value(QStringLiteral("password"));
    // The old login is cleared before any check, so a refused login also logs out a terminal that
    // was already logged in.
    const bool wasLoggedIn = m_login != 0;
    m_login = 0;
    m_investor = false;
    QString reason;
    AccountStore::Access access = AccountStore::Access::Refused;
    // Input problems are checked first and each gets its own reason; only a well-formed id and a
    // string password reach authenticate.
    if (!id)
        reason = QStringLiteral("\"id\" is not an account number");
    else if (!password.isString())
        reason = QStringLiteral("\"password\" is not a string");
    else
        access = m_services.accounts->authenticate(*id, password.toString());
    if (access == AccountStore::Access::Refused) {
        if (reason.isEmpty())
            reason = QStringLiteral("invalid account or password");
        qInfo().noquote() << m_peer << "login refused:" << reason << (wasLoggedIn ? "(logged out)" : "");
        sendAnswer(m_services.wire->loginRefused(reason));
        return;
    }
    const AccountStore::Account *account = m_services.accounts->find(*id);
    m_login = *id;
    m_investor = access == AccountStore::Access::Investor;
    qInfo().noquote() << m_peer << "logged in as" << m_login << (m_investor ? "with the investor password" : "");
    sendAnswer(m_services.wire->loginAccepted(*account, m_investor, m_services.timezone));
    sendAnswer(m_services.wire->symbolList());
}

bool TradeSession::loginMatches(const QJsonObject &request, QString *reason) const
{
    if (m_login == 0) {
        *reason = QStringLiteral("not logged in");
        return false;
    }
    const QJsonValue value = request.value(QStringLiteral("login"));
    // An absent "login" counts as this connection's account; any present value must read as that
    // same whole number.
    if (value.isUndefined())
        return true;
    const std::optional<qint64> login = JsonFields::whole(value);
    if (!login || *login != m_login) {
        *reason = QStringLiteral("\"login\" does not name the account logged in on this connection");
        return false;
    }
    return true;
}

void TradeSession::handleChartHistory(const QJsonObject &request)
{
    const QJsonValue symbolValue = request.value(QStringLiteral("symbol"));
    const QString symbol = symbolValue.toString();
    const std::optional<qint64> interval = JsonFields::whole(request.value(QStringLiteral("interval")));
    const std::optional<qint64> from = JsonFields::whole(request.value(QStringLiteral("from")));
    const QJsonValue toValue = request.value(QStringLiteral("to"));
    // An absent "to" becomes -1 and is passed to bars as it is, while a present one must be a
    // whole number.
    const std::optional<qint64> to = toValue.isUndefined() ? std::optional<qint64>(-1) : JsonFields::whole(toValue);
    // Worked out before any check, so even an error reply repeats the interval. It is 0 when the
    // interval is absent, not above 0 or beyond int.
    const int shownInterval = interval && *interval > 0 && *interval <= INT_MAX ? static_cast<int>(*interval) : 0;

    QString problem;
    const int index = m_services.market->catalogue().indexOf(symbol);
    // A login problem comes first. The field checks run only for a matching login, and the first
    // one that fails sets the reason.
    if (loginMatches(request, &problem)) {
        if (!symbolValue.isString())
            problem = QStringLiteral("\"symbol\" is not a string");
        else if (index < 0)
            problem = QStringLiteral("unknown symbol \"%1\"").arg(symbol);
        else if (shownInterval == 0)
            problem = QStringLiteral("\"interval\" must be a whole number of minutes above 0");
        else if (!from || !to)
            problem = QStringLiteral("\"from\" and \"to\" must be whole numbers of seconds");
    }
    if (!problem.isEmpty()) {
        // An error answer carries the requested symbol text, empty when it was not a string, and
        // no bars.
        sendAnswer(m_services.wire->chartHistory(symbol, shownInterval, {}, problem));
        return;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QVector<Bar> bars = m_services.market->bars(index, shownInterval, *from, *to, now);
    sendAnswer(m_services.wire->chartHistory(symbol, shownInterval, bars, QString()));
}

void TradeSession::handleTradeHistory(const QJsonObject &request)
{
    const std::optional<qint64> from = JsonFields::whole(request.value(QStringLiteral("from")));
    const std::optional<qint64> to = JsonFields::whole(request.value(QStringLiteral("to")));
    QString problem;
    if (loginMatches(request, &problem) && (!from || !to))
        problem = QStringLiteral("\"from\" and \"to\" must be whole numbers of seconds");
    if (!problem.isEmpty()) {
        sendAnswer(m_services.wire->tradeHistory(AccountHistory(), problem));
        return;
    }
    // A "to" of 0 or below means up to now, so a "to" of 0 ends the range at the current time.
    const qint64 end = *to <= 0 ? QDateTime::currentSecsSinceEpoch() : *to;
    sendAnswer(m_services.wire->tradeHistory(m_services.book->history(m_login, *from, end)));
}

void TradeSession::handleTrade(const QJsonObject &object)
{
    TradeRequest request;
    QString problem;
    if (!TradeRequest::fromJson(object, &request, &problem)) {
        // "type" is read again on its own, because fromJson failed and the request may hold
        // nothing usable.
        const std::optional<qint64> action = JsonFields::whole(object.value(QStringLiteral("type")));
        // Whatever of the request could be read is repeated: the terminal
        // tells by it which request a verdict answers.
        refuseTrade(action && *action >= 0 && *action <= INT_MAX ? static_cast<int>(*action) : kUnknownAction,
                    TradeStatus::InvalidRequest, problem,
                    JsonFields::narrowed(JsonFields::whole(object.value(QStringLiteral("order_type")))));
        return;
    }
    const std::optional<int> orderType = JsonFields::narrowed(request.orderType);
    if (!loginMatches(object, &problem)) {
        refuseTrade(request.action, TradeStatus::InvalidRequest, problem, orderType);
        return;
    }
    if (request.action == TradeRequest::RefreshOpenTrades) {
        // Answered with the state itself: a trade response here would be
        // taken for the verdict on whatever the terminal asked before.
        sendAccountState();
        return;
    }
    // The investor check comes after the refresh case, so a read-only login can still ask for its
    // positions and orders.
    if (m_investor) {
        refuseTrade(request.action, TradeStatus::TradeDisabled,
                    QStringLiteral("logged in with the investor password: read-only"), orderType);
        return;
    }
    const TradeResult result = m_services.book->execute(m_login, request, QDateTime::currentSecsSinceEpoch());
    qInfo().noquote() << m_peer << m_login << "trade" << request.action << "->" << result.status
                      << (result.status == TradeStatus::Done ? result.message : result.failReason);
    sendAnswer(m_services.wire->tradeResponse(result));
}

void TradeSession::refuseTrade(int action, int status, const QString &reason, std::optional<int> orderType)
{
    TradeResult result;
    result.status = status;
    result.action = action;
    result.orderType = orderType;
    // The message is the fixed text of the status, so InvalidRequest gives "Invalid request"; the
    // specific cause goes in failReason.
    result.message = TradeStatus::text(status);
    result.failReason = reason;
    qInfo().noquote() << m_peer << "refused:" << reason;
    sendAnswer(m_services.wire->tradeResponse(result));
}

void TradeSession::sendAccountState()
{
    if (m_login == 0)
        return;
    // One snapshot feeds both frames, so the positions and the orders describe the same moment;
    // positions are sent first.
    const AccountSnapshot snapshot = m_services.book->snapshot(m_login);
    sendAnswer(m_services.wire->openPositions(snapshot));
    sendAnswer(m_services.wire->pendingOrders(snapshot));
}

void TradeSession::sendTick(const QString &text)
{
    // Ticks are dropped, not queued, when no one is logged in, the session is stalled or more than
    // 8 MiB waits in the socket.
    if (m_login == 0 || m_stalled || m_socket->bytesToWrite() > kMaxUnsentBytes)
        return;
    sendFrame(text);
}

void TradeSession::sendAnswer(const QString &text)
{
    if (m_stalled)
        return;
    if (m_services.faults.answerDelayMs <= 0) {
        sendFrame(text);
        return;
    }
    // Due times are read on the session's own clock. With one fixed delay the queue stays in due
    // order: at a 500 ms delay, answers made at 100 and 300 are due at 600 and 800.
    m_delayed.enqueue(qMakePair(m_clock.elapsed() + m_services.faults.answerDelayMs, text));
    // An active timer already aims at the head of the queue, which is due no later than this
    // entry.
    if (!m_delayTimer.isActive())
        m_delayTimer.start(m_services.faults.answerDelayMs);
}

void TradeSession::sendDueAnswers()
{
    const qint64 now = m_clock.elapsed();
    while (!m_delayed.isEmpty() && m_delayed.head().first <= now)
        sendFrame(m_delayed.dequeue().second);
    if (!m_delayed.isEmpty())
        m_delayTimer.start(static_cast<int>(m_delayed.head().first - now));
}

void TradeSession::sendFrame(const QString &text)
{
    if (m_stalled)
        return;
    m_socket->sendTextMessage(text);
    ++m_framesSent;
    const int every = m_services.faults.malformedEvery;
    // The count covers ticks and answers alike. With an interval of 3, a malformed frame follows
    // the 3rd, 6th and 9th frame, and so on.
    if (every > 0 && m_framesSent % static_cast<quint64>(every) == 0)
        injectMalformedFrame();
}

void TradeSession::injectMalformedFrame()
{
    // The frame is sent straight through the socket, so it is not counted and cannot trigger
    // another injection.
    const MalformedFrames::Frame frame = MalformedFrames::at(m_nextMalformed++);
    if (frame.binary)
        m_socket->sendBinaryMessage(frame.payload);
    else
        m_socket->sendTextMessage(QString::fromUtf8(frame.payload));
    // When the frame is flagged as replacing the account state and someone is logged in, a fresh
    // snapshot of positions and orders follows it.
    if (frame.replacesAccountState && m_login != 0) {
        const AccountSnapshot snapshot = m_services.book->snapshot(m_login);
        m_socket->sendTextMessage(m_services.wire->openPositions(snapshot));
        m_socket->sendTextMessage(m_services.wire->pendingOrders(snapshot));
    }
}

void TradeSession::stall()
{
    qInfo().noquote() << m_peer << "stalled (fault injection): no more reading or writing";
    m_stalled = true;
    // Queued answers are dropped and never sent, and the timer is stopped. Reading is cut below
    // only when the transport is known, by removing every readyRead connection on it.
    m_delayed.clear();
    m_delayTimer.stop();
    // The WebSocket answers pings while it reads; with nothing reading the
    // transport, pings stay unanswered while the TCP connection stays open.
    if (m_transport)
        disconnect(m_transport, &QIODevice::readyRead, nullptr, nullptr);
}
