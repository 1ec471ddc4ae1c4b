#pragma once

#include "tradesession.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QWebSocketServer>

class TickPump;

// The trade server's WebSocket endpoint: accepts terminals, keeps one
// TradeSession per connection, sends every tick to the logged-in ones and,
// after the ledger changed, the fresh positions and orders of that account.
class TradeServer : public QObject
{
    Q_OBJECT

public:
    TradeServer(const TradeSession::Services &services, MarketWalk &market, double ticksPerSecond,
                QObject *parent = nullptr);
    ~TradeServer() override;

    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const { return m_listener.serverPort(); }
    QString errorString() const { return m_listener.errorString(); }

private:
    void onTcpConnection();
    void onWebSocketConnection();
    void onTicked(int symbol);
    void onAccountChanged(qint64 login);
    void sendChangedAccounts();

    TradeSession::Services m_services;
    MarketWalk &m_market;
    // Connections are accepted here and upgraded by the WebSocket server, so
    // that each session keeps a handle on its TCP transport.
    QTcpServer m_listener;
    QWebSocketServer m_upgrader;
    QList<QPointer<QTcpSocket>> m_handshaking;
    QList<TradeSession *> m_sessions;
    QSet<qint64> m_changedAccounts;
    bool m_sendScheduled = false;
    TickPump *m_pump;
};
