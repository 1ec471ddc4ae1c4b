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
    m_verdictsOutOfStep = false;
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

RequestLedger::Room RequestLedger::roomFor(const Request &request) const
{
    if (request.kind != Request::Kind::Trade)
        return Room::Free;
    if (m_verdictsOutOfStep)
        return Room::OutOfStep;
    return m_trades.size() >= kMaxOpenTradeRequests ? Room::AtTheBound : Room::Free;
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
        m_trades.append(request);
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
        return Answer::Taken;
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

// Whether nothing the verdict says contradicts the request. A field the
// verdict leaves out, or one the request did not name, says nothing either
// way: a refusal of a request the server could not read may name no ticket,
// kind or symbol.
bool RequestLedger::fits(const Request &request, const QJsonObject &verdict)
{
    const QJsonValue action = verdict.value(QLatin1String("type"));
    if (action.isDouble() && JsonRead::int32(action) != request.action)
        return false;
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
    if (m_trades.isEmpty() || m_verdictsOutOfStep)
        return result;
    // Never a younger request that happens to fit: the server answers in
    // order, so a verdict passing the oldest would be another's.
    if (fits(m_trades.constFirst(), verdict)) {
        result.answer = Answer::Taken;
        result.request = m_trades.takeFirst().id;
        return result;
    }
    result.answer = Answer::OutOfStep;
    result.unknown = abandonTradeRequests();
    m_verdictsOutOfStep = true;
    return result;
}

QList<RequestLedger::RequestId> RequestLedger::abandonTradeRequests()
{
    QList<RequestId> abandoned;
    abandoned.reserve(m_trades.size());
    for (const Request &request : qAsConst(m_trades))
        abandoned.append(request.id);
    m_trades.clear();
    return abandoned;
}

int RequestLedger::openChartRequests() const
{
    int open = 0;
    for (const ChartRequest &chart : m_charts)
        open += chart.overtaken ? 0 : 1;
    return open;
}
