/*
 * Accepts terminal connections, turns each into a TradeSession and passes server-wide events on to
 * them. A raw TCP accept is handed to the WebSocket server for the handshake, and the upgraded
 * socket is then paired back with its TCP transport by peer address and port. Each tick from the
 * pump updates the book and goes to the sessions as one shared text. Account changes from the book
 * are gathered and pushed once per event-loop pass to the sessions logged in to those accounts.
 */
#include "tradeserver.h"

#include "marketwalk.h"
#include "tickpump.h"
#include "tradebook.h"
#include "wireformat.h"

#include <QDateTime>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

TradeServer::TradeServer(const TradeSession::Services &services, MarketWalk &market, double ticksPerSecond,
                         QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_market(market)
    , m_upgrader(QStringLiteral("Quolbin reference trade server"), QWebSocketServer::NonSecureMode)
    , m_pump(new TickPump(market, ticksPerSecond, this))
{
    connect(&m_listener, &QTcpServer::newConnection, this, &TradeServer::onTcpConnection);
    connect(&m_upgrader, &QWebSocketServer::newConnection, this, &TradeServer::onWebSocketConnection);
    connect(m_pump, &TickPump::ticked, this, &TradeServer::onTicked);
    connect(m_services.book, &TradeBook::accountChanged, this, &TradeServer::onAccountChanged);
}

TradeServer::~TradeServer()
{
    // Sessions go first: their sockets' transports belong to the listener,
    // whose destruction would otherwise report them closed to a half-gone server.
    const QList<TradeSession *> sessions = m_sessions;
    // The list is cleared and each session's signals are cut before deleting, so no finished
    // handler edits the list or reaches a deleted session during the loop.
    m_sessions.clear();
    for (TradeSession *session : sessions) {
        disconnect(session, nullptr, this, nullptr);
        delete session;
    }
}

bool TradeServer::listen(const QHostAddress &address, quint16 port)
{
    return m_listener.listen(address, port);
}

void TradeServer::onTcpConnection()
{
    while (QTcpSocket *socket = m_listener.nextPendingConnection()) {
        // Drops entries whose socket was already destroyed, so the list does not keep growing with
        // handshakes that never completed.
        m_handshaking.removeAll(nullptr);
        m_handshaking.append(socket);
        m_upgrader.handleConnection(socket);
    }
}

void TradeServer::onWebSocketConnection()
{
    while (QWebSocket *socket = m_upgrader.nextPendingConnection()) {
        QTcpSocket *transport = nullptr;
        // The match is by peer address and port. When no candidate matches, the session is created
        // with a null transport.
        for (const QPointer<QTcpSocket> &candidate : qAsConst(m_handshaking)) {
            if (candidate && candidate->peerPort() == socket->peerPort()
                && candidate->peerAddress() == socket->peerAddress()) {
                transport = candidate;
                break;
            }
        }
        m_handshaking.removeAll(transport);
        auto *session = new TradeSession(socket, transport, m_services, this);
        m_sessions.append(session);
        qInfo().noquote() << session->peer() << "connected";
        connect(session, &TradeSession::finished, this, [this](TradeSession *finished) {
            qInfo().noquote() << finished->peer() << "disconnected";
            m_sessions.removeAll(finished);
            finished->deleteLater();
        });
    }
}

void TradeServer::onTicked(int symbol)
{
    // The book gets every quote even with no terminal connected; only building the wire text is
    // skipped then.
    m_services.book->onQuote(symbol, QDateTime::currentSecsSinceEpoch());
    if (m_sessions.isEmpty())
        return;
    const QString text = m_services.wire->tick(symbol, m_market.quote(symbol));
    // A copy: a session that fails while sending may leave the list.
    const QList<TradeSession *> sessions = m_sessions;
    for (TradeSession *session : sessions)
        session->sendTick(text);
}

void TradeServer::onAccountChanged(qint64 login)
{
    m_changedAccounts.insert(login);
    if (m_sendScheduled)
        return;
    // Sent from the event loop, so that the trade response that caused the
    // change reaches the terminal first and a burst of changes goes out once.
    m_sendScheduled = true;
    QTimer::singleShot(0, this, &TradeServer::sendChangedAccounts);
}

void TradeServer::sendChangedAccounts()
{
    m_sendScheduled = false;
    // The set is copied and cleared before sending, with the flag already reset, so a change
    // raised while sending starts a fresh pass instead of being lost.
    const QSet<qint64> changed = m_changedAccounts;
    m_changedAccounts.clear();
    const QList<TradeSession *> sessions = m_sessions;
    for (TradeSession *session : sessions) {
        if (changed.contains(session->login()))
            session->sendAccountState();
    }
}
