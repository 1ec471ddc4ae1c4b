// The main window's trade requests and the trade server's responses to them,
// and the read access the New Order dialog has to the stores.

#include "client_terminal.h"
#include "ui_client_terminal.h"

#include "jsonread.h"
#include "logger.h"
#include "plainmessagebox.h"
#include "printabletext.h"
#include "protocol.h"
#include "sound.h"
#include "symbolchartwidget.h"
#include "tradeclient.h"
#include "traderequests.h"
#include "traderesponse.h"
#include "tradeviews.h"


namespace {

const char *const kReadOnlyWarning = QT_TRANSLATE_NOOP("Client_Terminal", "Trade operations restricted in Read Only Mode.");
const QString kOrderRequestTitle = QStringLiteral("Order Request");
const QString kTradeResponseTitle = QStringLiteral("Trade Response");

// The window's request a verdict answers, by its TradeAction: a fixed text,
// since it names the throttle's kind.
QString unfulfilledKind(int action)
{
    switch (action) {
    case TradeAction::NewOrder:
        return QStringLiteral("New order not fulfilled");
    case TradeAction::DeleteOrder:
        return QStringLiteral("Delete order not fulfilled");
    case TradeAction::ClosePosition:
        return QStringLiteral("Close position not fulfilled");
    case TradeAction::CloseAll:
        return QStringLiteral("Close all not fulfilled");
    default:
        return QStringLiteral("Trade request not fulfilled");
    }
}

} // namespace

bool Client_Terminal::refuseInReadOnlyMode()
{
    if (!readOnlyMode)
        return false;
    PlainMessageBox::warning(this, tr("Warning"), tr(kReadOnlyWarning));
    return true;
}

quint64 Client_Terminal::sendTradeRequest(const QJsonObject &request, const QString &title, const QString &what)
{
    if (request.isEmpty()) {
        Logger::instance()->log(title, QStringLiteral("%1 not sent: not a valid request").arg(what));
        return 0;
    }
    return tradeClient->sendRequest(request);
}

void Client_Terminal::sendAwaitedTradeRequest(const QJsonObject &request, const QString &title, const QString &what,
                                              TradeSender sender, const QString &description)
{
    const SentTradeRequest sent{ JsonRead::int32(request, QLatin1String("type")),
                                 JsonRead::string(request, QLatin1String("symbol")),
                                 sender,
                                 description,
                                 tradeClient->login(),
                                 tradeClient->serverName() };
    const quint64 id = sendTradeRequest(request, title, what);
    if (id == 0) {
        // No verdict will come. An empty body was journalled as not valid.
        if (!request.isEmpty())
            logLostVerdict(sent, TradeClient::LostVerdict::NotSent);
        forgetTradeLineOf(sent);
        return;
    }
    unansweredTrades.insert(id, sent);
    if (unansweredTrades.size() > kMaxUnansweredTrades)
        unansweredTrades.erase(unansweredTrades.begin());
}

void Client_Terminal::doInstantSell(QString symbol, double volume)
{
    sendMarketOrder(symbol, volume, OrderType::Sell);
}

void Client_Terminal::doInstantBuy(QString symbol, double volume)
{
    sendMarketOrder(symbol, volume, OrderType::Buy);
}

void Client_Terminal::sendMarketOrder(const QString &symbol, double volume, int orderType)
{
    const QString title = orderType == OrderType::Buy ? QStringLiteral("Buy Order") : QStringLiteral("Sell Order");
    // The one-click strip refuses first; this keeps a read-only login from
    // ever sending a trade however the slot is reached.
    if (readOnlyMode) {
        Logger::instance()->log(title, tr(kReadOnlyWarning));
        return;
    }
    const QJsonObject request = TradeRequests::oneClickOrder(symbol, orderType, volume);
    sendAwaitedTradeRequest(request, title, title, TradeSender::OneClick, TradeRequests::describe(request));
}

void Client_Terminal::requestOpenTrades(qint64 login)
{
    sendTradeRequest(TradeRequests::openTradesAfterLogin(login), kOrderRequestTitle,
                     QStringLiteral("Open trades of account %1").arg(login));
}

void Client_Terminal::requestCloseAll(int subType)
{
    // Through the same logged-in check as every request, and for the account
    // the connection is logged in with, never a previous one.
    const qint64 login = tradeClient->login();
    const QJsonObject request = TradeRequests::closeAll(login, subType);
    sendAwaitedTradeRequest(request, kOrderRequestTitle,
                            QStringLiteral("Close all (%1) of account %2").arg(subType).arg(login),
                            TradeSender::BulkClose, TradeRequests::describe(request));
}

void Client_Terminal::onCloseTrade(qint64 ticket, int type)
{
    if (refuseInReadOnlyMode())
        return;
    QJsonObject request;
    QString symbol;
    double lots = 0;
    if (type == TradeViews::ClosePositionKind) {
        request = TradeRequests::closePosition(ticket);
        const Position position = positionStore.position(ticket);
        symbol = position.symbol;
        lots = position.volume;
    } else if (type == TradeViews::DeleteOrderKind) {
        request = TradeRequests::deleteOrder(ticket);
        const PendingOrder order = positionStore.pendingOrder(ticket);
        symbol = order.symbol;
        lots = order.volume;
    }
    sendAwaitedTradeRequest(request, kOrderRequestTitle, QStringLiteral("Close (kind %1) of #%2").arg(type).arg(ticket),
                            TradeSender::CloseControl, TradeRequests::describe(request, symbol, lots));
}

void Client_Terminal::handleTradeResponse(QJsonObject response)
{
    if (TradeResponse::fromJson(response).fulfilled())
        tradeSound->play();
    else
        errorSound->play();
}

// The trade client names the request a verdict answers; the New Order dialog
// takes the verdicts on its own requests the same way.
void Client_Terminal::onTradeRequestAnswered(quint64 request, QJsonObject response)
{
    const auto sent = unansweredTrades.find(request);
    if (sent == unansweredTrades.end())
        return;
    const SentTradeRequest answered = sent.value();
    unansweredTrades.erase(sent);
    const TradeResponse verdict = TradeResponse::fromJson(response);
    if (verdict.fulfilled())
        return;
    forgetTradeLineOf(answered);
    // Without a sound device the sound is all there would be: a refused close
    // or bulk close, which shows no dialog, would leave no trace. The reason
    // is what the trader needs ("no profitable position to close").
    const QString message = verdict.msg.isEmpty() ? TradeResponse::statusText(verdict.status) : verdict.msg;
    QString detail = PrintableText::shortened(message, PrintableText::kShownServerCharacters);
    if (!verdict.failReason.isEmpty())
        detail += QStringLiteral(" - ") + PrintableText::shortened(verdict.failReason, PrintableText::kShownServerCharacters);
    unfulfilledTrades.write(unfulfilledKind(answered.action), detail);
}

void Client_Terminal::onTradeRequestUnanswered(quint64 request, TradeClient::LostVerdict why)
{
    const auto sent = unansweredTrades.find(request);
    if (sent == unansweredTrades.end())
        return;
    const SentTradeRequest lost = sent.value();
    unansweredTrades.erase(sent);
    forgetTradeLineOf(lost);
    // Whether it left or not, the trader must hear of each before sending
    // it again: the others may have been executed.
    logLostVerdict(lost, why);
}

void Client_Terminal::logLostVerdict(const SentTradeRequest &request, TradeClient::LostVerdict why) const
{
    const QString sender = request.sender == TradeSender::OneClick       ? QStringLiteral("a one-click order")
                           : request.sender == TradeSender::CloseControl ? QStringLiteral("a close control of the trade table")
                                                                         : QStringLiteral("the bulk close");
    const qint64 leftLogin = isOnAccount(request.login, request.server) ? 0 : request.login;
    Logger::instance()->log(kTradeResponseTitle,
                            TradeResponse::lostVerdictLine(sender, request.description, why, leftLogin, request.server));
}

bool Client_Terminal::isOnAccount(qint64 login, const QString &server) const
{
    // The client keeps the settings of the last login after a logout.
    return (accountLoggedIn || awaitingLoginReply) && tradeClient->login() == login
        && tradeClient->serverName() == server;
}

void Client_Terminal::forgetTradeLineOf(const SentTradeRequest &request)
{
    // The strip drew the order's line at the click: the chart shows again
    // only what the trade table holds.
    if (request.sender == TradeSender::OneClick)
        redrawTradeLines(request.symbol);
}

void Client_Terminal::redrawTradeLines(const QString &symbol)
{
    for (SymbolChartWidget *chart : chartWindows()) {
        if (chart->symbol() == symbol)
            chart->loadTradeLines();
    }
}

void Client_Terminal::logUnfulfilledTrade(const QString &line)
{
    Logger::instance()->log(kTradeResponseTitle, line);
}

TickData Client_Terminal::lastTick(const QString &symbol) const
{
    return symbolStorage.lastTick(symbol);
}

Position Client_Terminal::getPosition(qint64 ticket) const
{
    return positionStore.position(ticket);
}

QList<Position> Client_Terminal::getOppositePositions(qint64 ticket) const
{
    return positionStore.oppositePositions(ticket);
}

PendingOrder Client_Terminal::getPendingOrder(qint64 ticket) const
{
    return positionStore.pendingOrder(ticket);
}

void Client_Terminal::symbolContext(QPoint pos)
{
    Q_UNUSED(pos)
}
