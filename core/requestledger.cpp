#include "requestledger.h"

#include "jsonread.h"
#include "protocol.h"

RequestLedger::Request RequestLedger::Request::read(const QJsonObject &body, const QString &text, RequestId id,
                                                    bool repeat)
{
    Request request;
    request.id = id;
    request.text = text;
    request.repeat = repeat;
    // Read as the answers' keys are read, so that the two compare.
    switch (JsonRead::int32(body, QLatin1String("req_code"))) {
    case RequestCode::ChartHistory:
        request.symbol = JsonRead::string(body, QLatin1String("symbol"));
        request.interval = JsonRead::int32(body, QLatin1String("interval"));
        // An answer names its chart: one that cannot be named is never answered.
        if (!request.symbol.isEmpty())
            request.kind = Kind::ChartHistory;
        break;
    case RequestCode::TradeHistory:
        request.kind = Kind::TradeHistory;
        break;
    case RequestCode::TradeRequest:
        request.action = JsonRead::int32(body, QLatin1String("type"));
        if (request.action == TradeAction::RefreshOpenTrades)
            break;
        request.kind = Kind::Trade;
        request.symbol = JsonRead::string(body, QLatin1String("symbol"));
        request.ticket = JsonRead::int64(body, QLatin1String("order_id"));
        request.oppositeTicket = JsonRead::int64(body, QLatin1String("position_by_id"));
        // Only a new order's kind is the trader's own; the other actions send
        // what the form held, which the verdict need not repeat.
        if (request.action == TradeAction::NewOrder)
            request.orderType = JsonRead::int32(body, QLatin1String("order_type"));
        break;
    default:
        break;
    }
    return request;
}

void RequestLedger::clear()
{
    m_charts.clear();
    m_openTradeHistories = 0;
    m_newestTradeHistory = Request();
    m_newestTradeHistoryAskedAgain = false;
    m_trades.clear();
}

bool RequestLedger::mayLeave(const Request &request) const
{
    if (request.kind != Request::Kind::ChartHistory || !request.repeat)
        return true;
    for (const ChartRequest &open : m_charts) {
        if (!open.overtaken && open.symbol == request.symbol && open.interval == request.interval)
            return true;
    }
    return false;
}

void RequestLedger::sent(const Request &request)
{
    switch (request.kind) {
    case Request::Kind::ChartHistory:
        m_charts.append(ChartRequest{ request.symbol, request.interval, request.repeat, false });
        if (m_charts.size() > kMaxOpenChartRequests)
            m_charts.removeFirst();
        return;
    case Request::Kind::TradeHistory:
        // Past the bound the oldest is forgotten: the count stays.
        m_openTradeHistories = qMin(m_openTradeHistories + 1, kMaxOpenTradeHistoryRequests);
        // The ledger's own repeat is no new request of the window's.
        if (!request.repeat) {
            m_newestTradeHistory = request;
            m_newestTradeHistoryAskedAgain = false;
        }
        return;
    case Request::Kind::Trade:
        m_trades.append(TradeRequest{ request, false });
        forgetTradeRequestsPastTheBound();
        return;
    case Request::Kind::Other:
        return;
    }
}

RequestLedger::Answer RequestLedger::takeChartHistory(const QString &symbol, int interval)
{
    int answered = -1;
    int overtaken = -1;
    for (int i = 0; i < m_charts.size(); ++i) {
        const ChartRequest &open = m_charts.at(i);
        if (open.symbol != symbol || open.interval != interval)
            continue;
        if (!open.overtaken) {
            answered = i;
            break;
        }
        if (overtaken < 0)
            overtaken = i;
    }
    if (answered < 0) {
        if (overtaken < 0)
            return Answer::Unasked;
        m_charts.removeAt(overtaken);
        return Answer::Duplicate;
    }
    m_charts.removeAt(answered);
    // Repeats that left before this answer came ask for what it brings.
    for (ChartRequest &open : m_charts) {
        if (open.repeat && open.symbol == symbol && open.interval == interval)
            open.overtaken = true;
    }
    return Answer::Taken;
}

void RequestLedger::chartAnswerLost(const QString &symbol, int interval)
{
    // A repeat still on its way brings what was lost: it is awaited again.
    for (ChartRequest &open : m_charts) {
        if (open.overtaken && open.symbol == symbol && open.interval == interval) {
            open.overtaken = false;
            return;
        }
    }
    m_charts.append(ChartRequest{ symbol, interval, false, false });
    if (m_charts.size() > kMaxOpenChartRequests)
        m_charts.removeFirst();
}

RequestLedger::TradeHistory RequestLedger::takeTradeHistory()
{
    TradeHistory result;
    if (m_openTradeHistories > 0) {
        --m_openTradeHistories;
        result.answer = Answer::Taken;
        return result;
    }
    // Once per request of the window's: a server sending histories nobody
    // asked for gets no more requests than the window makes.
    if (m_newestTradeHistory.kind == Request::Kind::TradeHistory && !m_newestTradeHistoryAskedAgain) {
        m_newestTradeHistoryAskedAgain = true;
        result.askAgain = m_newestTradeHistory;
        result.askAgain.repeat = true;
    }
    return result;
}

bool RequestLedger::fits(const Request &request, const QJsonObject &verdict)
{
    if (JsonRead::int32(verdict, QLatin1String("type")) != request.action)
        return false;
    // A field the verdict leaves out, or one the request did not name, says
    // nothing either way: a refusal names no ticket.
    const qint64 ticket = JsonRead::int64(verdict, QLatin1String("ticket"));
    if (request.ticket > 0 && ticket > 0 && ticket != request.ticket && ticket != request.oppositeTicket)
        return false;
    const QJsonValue kind = verdict.value(QLatin1String("order_type"));
    if (request.orderType >= 0 && kind.isDouble() && JsonRead::int32(kind) != request.orderType)
        return false;
    const QString symbol = JsonRead::string(verdict, QLatin1String("symbol"));
    return symbol.isEmpty() || request.symbol.isEmpty() || symbol == request.symbol;
}

RequestLedger::Verdict RequestLedger::takeVerdict(const QJsonObject &verdict)
{
    Verdict result;
    for (int i = 0; i < m_trades.size(); ++i) {
        if (!fits(m_trades.at(i).request, verdict))
            continue;
        const TradeRequest answered = m_trades.takeAt(i);
        result.answer = answered.forgotten ? Answer::Late : Answer::Taken;
        result.request = answered.request.id;
        return result;
    }
    return result;
}

// The forgotten are always the oldest: a prefix of the list.
void RequestLedger::forgetTradeRequestsPastTheBound()
{
    int forgotten = m_trades.size() - waitingTradeRequests();
    if (m_trades.size() - forgotten > kMaxOpenTradeRequests) {
        m_trades[forgotten].forgotten = true;
        ++forgotten;
    }
    if (forgotten > kMaxForgottenTradeRequests)
        m_trades.removeFirst();
}

int RequestLedger::openChartRequests() const
{
    int open = 0;
    for (const ChartRequest &chart : m_charts)
        open += chart.overtaken ? 0 : 1;
    return open;
}

int RequestLedger::waitingTradeRequests() const
{
    int waiting = 0;
    for (const TradeRequest &trade : m_trades)
        waiting += trade.forgotten ? 0 : 1;
    return waiting;
}
