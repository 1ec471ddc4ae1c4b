#pragma once

#include "faultplan.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QTimer>

#include <optional>

class AccountStore;
class MarketWalk;
class QTcpSocket;
class QWebSocket;
class TradeBook;
class WireFormat;

// One terminal's connection to the trade server: it logs the terminal in,
// answers its requests, streams ticks to it once it is logged in and carries
// the faults the server was asked to inject. Owns its WebSocket.
class TradeSession : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        AccountStore *accounts = nullptr;
        TradeBook *book = nullptr;
        const MarketWalk *market = nullptr;
        const WireFormat *wire = nullptr;
        QString timezone;
        FaultPlan faults;
    };

    // Ticks are skipped for a terminal that has this much unsent: it reads
    // too slowly, and a newer tick makes the skipped ones stale anyway.
    static constexpr qint64 kMaxUnsentBytes = 8 * 1024 * 1024;
    static constexpr int kMaxRequestBytes = 1024 * 1024;

    TradeSession(QWebSocket *socket, QTcpSocket *transport, const Services &services, QObject *parent = nullptr);
    ~TradeSession() override;

    qint64 login() const { return m_login; }
    QString peer() const { return m_peer; }
    void sendTick(const QString &text);
    // Sends the open positions and the pending orders of the logged-in account.
    void sendAccountState();

signals:
    void finished(TradeSession *session);

private:
    void onTextMessage(const QString &text);
    void onBinaryMessage(const QByteArray &data);
    void handleLogin(const QJsonObject &request);
    void handleChartHistory(const QJsonObject &request);
    void handleTrade(const QJsonObject &request);
    void handleTradeHistory(const QJsonObject &request);
    void refuseTrade(int action, int status, const QString &reason, std::optional<int> orderType = std::nullopt);
    bool loginMatches(const QJsonObject &request, QString *reason) const;

    void sendAnswer(const QString &text);
    void sendFrame(const QString &text);
    void sendDueAnswers();
    void injectMalformedFrame();
    void stall();

    QWebSocket *m_socket;
    QPointer<QTcpSocket> m_transport;
    Services m_services;
    QString m_peer;
    qint64 m_login = 0;
    bool m_investor = false;
    bool m_stalled = false;
    quint64 m_framesSent = 0;
    int m_nextMalformed = 0;
    QQueue<QPair<qint64, QString>> m_delayed; // due time on m_clock, text
    QTimer m_delayTimer;
    QElapsedTimer m_clock;
};
