#ifndef REQUESTLEDGER_H
#define REQUESTLEDGER_H

#include <QJsonObject>
#include <QList>
#include <QString>

// What the terminal asked on its connection to the trade server, and which
// answer belongs to which request. The server names no request in an answer;
// it answers in the order it was asked. Every rule of matching lives here:
//
// - Chart history: an answer names its symbol and period and closes the
//   oldest open request of that chart. A request repeated because its answer
//   seemed lost leaves only while the chart's request is still open; one that
//   left before the answer came is overtaken by it, and its own answer is
//   still taken when it comes: asked later, it may hold bars the first could
//   not. An answer that is taken and then dropped on its way to the window
//   opens the chart's request again, so that a repeat leaves.
// - Trade history: an answer names nothing and closes the oldest open
//   request; the window shows only the newest answer. Past the bound the
//   oldest request is forgotten, never waited for: a server that leaves
//   requests unanswered must not hold back the answers to later ones. An
//   answer when none is open is not taken; the connection's newest request is
//   then asked once more, since its own answer may have been the one taken
//   for an older request.
// - Trade requests: the server answers them in the order asked, so a verdict
//   is for the oldest waiting request, and its sender gets it by the
//   request's id. A field the verdict repeats (the action, the ticket, a new
//   order's kind, the symbol) that contradicts that request means the answers
//   are out of step with the requests: nobody can tell whose verdict it is,
//   nor whose later verdicts will be, so it goes to no request and every
//   request still waiting is given up. A field the verdict leaves out
//   contradicts nothing: a refusal may name no ticket, kind or symbol. At the
//   bound no further trade request leaves: a verdict the ledger no longer
//   waited for would be taken for the next request's. Either way only a new
//   connection, which answers nothing asked on this one, matches again.
//
// A new connection starts empty: nothing asked on an earlier one is answered
// on it. Used by one thread at a time, the client's.
class RequestLedger
{
public:
    using RequestId = quint64; // 0: none

    static constexpr int kMaxOpenChartRequests = 1024;
    static constexpr int kMaxOpenTradeHistoryRequests = 64;
    static constexpr int kMaxOpenTradeRequests = 64;

    // A request as the ledger reads it, from the body the client sends.
    struct Request
    {
        enum class Kind { Other, ChartHistory, TradeHistory, Trade };
        Kind kind = Kind::Other;
        RequestId id = 0;
        QString text; // as sent
        // Chart history: the chart's symbol and period. Trade: the symbol
        // the request names, which a verdict may repeat.
        QString symbol;
        int interval = 0;
        // Asked again by the terminal itself: a chart's repeat, or the
        // repeat of the newest trade history.
        bool repeat = false;
        // Trade: what its verdict may repeat. orderType -1: a kind the
        // verdict need not repeat (any action but a new order).
        int action = 0;
        qint64 ticket = 0;
        qint64 oppositeTicket = 0;
        int orderType = -1;

        // A request that refreshes the open trades is answered with the
        // lists alone: it waits for no verdict and reads as Other.
        static Request read(const QJsonObject &body, const QString &text, RequestId id, bool repeat = false);
    };

    enum class Answer {
        Taken,     // answers a request still unanswered
        Unasked,   // answers nothing asked on this connection
        OutOfStep  // a verdict that contradicts the request it must answer
    };

    struct Verdict
    {
        Answer answer = Answer::Unasked;
        RequestId request = 0; // Taken: the request it answers
        // OutOfStep: the requests that waited, oldest first, whose verdicts
        // can no longer be told apart. None waits any more, and no trade
        // request leaves on this connection again.
        QList<RequestId> unknown;
    };

    struct TradeHistory
    {
        Answer answer = Answer::Unasked;
        // Not taken: a request to send again now, or empty.
        Request askAgain;
    };

    // A new connection, or none: nothing asked so far is answered any more.
    void clear();

    // Whether a request may leave now: a chart's repeat only while the
    // chart's request is still open.
    bool mayLeave(const Request &request) const;
    // Whether a trade request may leave: not when its verdict could not be
    // told apart, since the bound of waiting ones is reached or the verdicts
    // fell out of step. Any other request always may.
    enum class Room { Free, AtTheBound, OutOfStep };
    Room roomFor(const Request &request) const;
    // The request left on the connection.
    void sent(const Request &request);

    Answer takeChartHistory(const QString &symbol, int interval);
    // The answer taken for the chart was dropped before the window saw it.
    void chartAnswerLost(const QString &symbol, int interval);
    TradeHistory takeTradeHistory();
    Verdict takeVerdict(const QJsonObject &verdict);
    // The connection ended: the trade requests that waited, oldest first,
    // whose verdicts can no longer come. None waits any more.
    QList<RequestId> abandonTradeRequests();

    int openChartRequests() const;
    int openTradeHistoryRequests() const { return m_openTradeHistories; }
    int waitingTradeRequests() const { return m_trades.size(); }

private:
    struct ChartRequest
    {
        QString symbol;
        int interval = 0;
        bool repeat = false;
        // A repeat whose chart an earlier answer served: no further repeat
        // leaves for it, and its own answer is still to come.
        bool overtaken = false;
    };
    static bool fits(const Request &request, const QJsonObject &verdict);

    QList<ChartRequest> m_charts;           // oldest first
    // Answers name no request: only how many are open counts.
    int m_openTradeHistories = 0;
    Request m_newestTradeHistory;           // the last one sent, answered or not
    bool m_newestTradeHistoryAskedAgain = false;
    QList<Request> m_trades;                // waiting for verdicts, oldest first
    bool m_verdictsOutOfStep = false;       // until the next connection
};

#endif // REQUESTLEDGER_H
