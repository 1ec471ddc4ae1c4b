// The New Order dialog's three buttons, its send step and the trade
// server's verdict on what it sent. Bodies come from TradeRequests.

#include "new_order.h"
#include "ui_new_order.h"

#include "client_terminal.h"
#include "jsonread.h"
#include "logger.h"
#include "numberformat.h"
#include "plainmessagebox.h"
#include "protocol.h"
#include "symbolchartwidget.h"
#include "tradeclient.h"
#include "traderequests.h"
#include "traderesponse.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

const QString kOrderRequestTitle = QStringLiteral("Order Request");
const QString kTradeResponseTitle = QStringLiteral("Trade Response");
const char *const kWaiting = QT_TRANSLATE_NOOP("New_Order", "Please wait while request sending...");
// The message's size, and the smallest it takes to fit the dialog.
constexpr int kResponsePoints = 14;
constexpr int kSmallestResponsePoints = 7;
const char *const kNotSent =
    QT_TRANSLATE_NOOP("New_Order", "Request not sent: the form names no valid symbol, ticket or order type.");
const char *const kZeroPrice =
    QT_TRANSLATE_NOOP("New_Order", "Enter a price above 0 for the order: a pending order cannot be placed at 0.");
const char *const kPassedExpiry =
    QT_TRANSLATE_NOOP("New_Order", "Choose an expiration time at least one minute from now.");
const char *const kUnchosenExpiry =
    QT_TRANSLATE_NOOP("New_Order", "Choose an expiration for the order: the server does not report its current one.");
// The main window's words, so that every read-only refusal reads the same in
// every language.
const char *const kWarningTitle = QT_TRANSLATE_NOOP("Client_Terminal", "Warning");
const char *const kReadOnlyWarning =
    QT_TRANSLATE_NOOP("Client_Terminal", "Trade operations restricted in Read Only Mode.");

QString warningTitle()
{
    return QCoreApplication::translate("Client_Terminal", kWarningTitle);
}

} // namespace

QString New_Order::requestSymbol() const
{
    return recordSymbol.isEmpty() ? ui->symbolComboBox->currentText() : recordSymbol;
}

double New_Order::marketPrice(const QString &symbol, int orderType) const
{
    // What the button shows; the hidden price box only before any tick.
    if (!shownSymbol.isEmpty() && symbol == shownSymbol)
        return orderType == OrderType::Sell ? shownBid : shownAsk;
    return ui->priceSpinBox->value();
}

void New_Order::on_sellButton_clicked()
{
    sendMarketOrder(OrderType::Sell);
}

void New_Order::on_buyButton_clicked()
{
    sendMarketOrder(OrderType::Buy);
}

bool New_Order::refuseInReadOnlyMode()
{
    // The dialog may have been opened before the session turned read-only.
    if (!readOnlyMode)
        return false;
    PlainMessageBox::warning(this, warningTitle(), QCoreApplication::translate("Client_Terminal", kReadOnlyWarning));
    return true;
}

bool New_Order::refuseUnchosenExpiry()
{
    if (ui->expTypeBox->currentIndex() != kNoExpiryChosen)
        return false;
    PlainMessageBox::warning(this, warningTitle(), tr(kUnchosenExpiry));
    return true;
}

bool New_Order::refusePassedExpiry(int expirationMinutes)
{
    // Sent as whole minutes from now: below one the server would get a
    // "Specified" expiry without its time.
    if (expirationMinutes > 0)
        return false;
    PlainMessageBox::warning(this, warningTitle(), tr(kPassedExpiry));
    return true;
}

bool New_Order::refuseZeroPrice()
{
    // A pending order goes at the price it names, which the server refuses
    // at 0: what the boxes show before the symbol's first quote.
    if (orderMode != TradeAction::NewOrder && orderMode != TradeAction::ModifyOrder)
        return false;
    const QDoubleSpinBox *limit = ui->stopLimitPriceSpinBox;
    if (ui->priceSpinBox->value() > 0 && (!limit->isEnabled() || limit->value() > 0))
        return false;
    PlainMessageBox::warning(this, warningTitle(), tr(kZeroPrice));
    return true;
}

void New_Order::sendMarketOrder(int orderType)
{
    if (refuseInReadOnlyMode())
        return;
    ui->sellButton->hide();
    ui->buyButton->hide();
    ui->placeButton->hide();

    const QString symbol = requestSymbol();
    const double lots = ui->volumeSpinBox->value();
    const QJsonObject request =
        TradeRequests::instantOrder(symbol, orderType, lots, marketPrice(symbol, orderType),
                                    ui->stopLossSpinBox->value(), ui->takeprofitSpinBox->value());

    const QString title = orderType == OrderType::Sell ? QStringLiteral("Sell Order") : QStringLiteral("Buy Order");
    const double wireLots = NumberFormat::volumeToWire(lots) / kVolumeScale;
    Logger::instance()->log(title, QStringLiteral("%1: Symbol: %2, Volume: %3")
                                       .arg(title, symbol, QString::number(wireLots, 'g', 6)));
    sendRequest(request);
}

void New_Order::on_placeButton_clicked()
{
    if (requestState != RequestState::Idle) {
        // The button reads "OK" under a failure: the trader has seen it.
        clearRequest();
        hide();
        return;
    }
    if (refuseInReadOnlyMode() || refuseZeroPrice())
        return;
    if (orderMode != TradeAction::ClosePosition && refuseUnchosenExpiry())
        return;
    int expirationMinutes = 0;
    if (orderMode != TradeAction::ClosePosition && ui->expDateTimeEdit->isEnabled()) {
        expirationMinutes = TradeRequests::expirationMinutes(
            QDateTime::currentDateTime().secsTo(ui->expDateTimeEdit->dateTime()));
        if (refusePassedExpiry(expirationMinutes))
            return;
    }
    ui->sellButton->hide();
    ui->buyButton->hide();
    ui->placeButton->hide();

    QJsonObject request;
    if (orderMode == TradeAction::ClosePosition) {
        request = TradeRequests::closePosition(orderTicket);
    } else {
        TradeRequests::OrderForm form;
        form.action = orderMode;
        form.ticket = orderTicket;
        form.orderType = ui->pendingOrderTypeBox->currentIndex() + OrderType::BuyLimit;
        form.price = ui->priceSpinBox->value();
        form.withStopLimitPrice = ui->stopLimitPriceSpinBox->isEnabled();
        form.stopLimitPrice = ui->stopLimitPriceSpinBox->value();
        form.stopLoss = ui->stopLossSpinBox->value();
        form.takeProfit = ui->takeprofitSpinBox->value();
        form.lots = ui->volumeSpinBox->value();
        form.symbol = requestSymbol();
        form.expiration = ui->expTypeBox->currentIndex();
        form.expirationMinutes = expirationMinutes;
        if (orderMode == TradeAction::CloseBy)
            form.oppositeTicket = ui->cmbOppositePositions->currentText().toLongLong();
        request = TradeRequests::placeOrder(form);
    }
    sendRequest(request);
}

void New_Order::sendRequest(const QJsonObject &request)
{
    if (request.isEmpty()) {
        Logger::instance()->log(kOrderRequestTitle,
                                QStringLiteral("Request not sent: no valid symbol, ticket or order type "
                                               "(mode %1, ticket %2, symbol \"%3\")")
                                    .arg(orderMode)
                                    .arg(orderTicket)
                                    .arg(requestSymbol()));
        requestState = RequestState::Answered;
        showVerdict(tr(kNotSent));
        return;
    }
    if (request.contains(QLatin1String("order_id")))
        Logger::instance()->log(kOrderRequestTitle, QStringLiteral("Pending Order Request: %1")
                                                        .arg(JsonRead::string(request, QLatin1String("symbol"))));
    requestState = RequestState::Waiting;
    ui->responseLabel->setText(tr(kWaiting));
    ui->responseLabel->show();
    ui->rateLabel->hide();
    fitResponseText();
    const QString symbol = requestSymbol();
    SentRequest sent;
    sent.symbol = symbol;
    sent.description = TradeRequests::describe(request, symbol, ui->volumeSpinBox->value());
    if (tradeClient) {
        sent.login = tradeClient->login();
        sent.server = tradeClient->serverName();
        sent.id = tradeClient->sendRequest(request);
    }
    awaitedRequest = sent.id;
    if (sent.id == 0) {
        // Refused at once (no connection): no verdict will come to wait for.
        logLostVerdict(sent, TradeClient::LostVerdict::NotSent);
        requestState = RequestState::Answered;
        showVerdict(TradeResponse::lostVerdictText(TradeClient::LostVerdict::NotSent));
        return;
    }
    // A request still awaited stays in the list: its verdict is logged when
    // it comes, but no longer shown.
    unanswered.append(sent);
    while (unanswered.size() > kMaxUnansweredRequests)
        unanswered.removeFirst();
}

void New_Order::showVerdict(const QString &text)
{
    ui->responseLabel->setText(text);
    ui->responseLabel->show();
    ui->rateLabel->hide();
    ui->placeButton->setText(tr("OK"));
    ui->placeButton->setEnabled(true);
    ui->placeButton->show();
    fitResponseText();
}

void New_Order::fitResponseText()
{
    // The dialog's size is fixed: a long message gets a smaller font rather
    // than losing its first and last lines.
    QLabel *label = ui->responseLabel;
    for (int points = kResponsePoints; points >= kSmallestResponsePoints; --points) {
        label->setStyleSheet(QStringLiteral("font-size: %1pt;").arg(points));
        layout()->activate();
        if (label->heightForWidth(label->width()) <= label->height())
            return;
    }
}

void New_Order::clearRequest()
{
    requestState = RequestState::Idle;
    awaitedRequest = 0;
    ui->responseLabel->clear();
    ui->responseLabel->hide();
    ui->rateLabel->show();
}

void New_Order::handleTradeResponse(quint64 requestId, QJsonObject json)
{
    // A verdict on another request (a one-click order, a close from the
    // trade table) is the main window's.
    const std::optional<SentRequest> taken = takeUnanswered(requestId);
    if (!taken)
        return;
    const SentRequest request = *taken;
    const bool awaited = requestState == RequestState::Waiting && request.id == awaitedRequest;
    const TradeResponse response = TradeResponse::fromJson(json);

    // An account left since is not the one the charts show now.
    if (response.status == 0 && !request.ofLeftAccount)
        addTradeLineToChart(request.symbol, isBuyOrderType(response.orderType), response.price);

    const QString typeText = response.type == TradeAction::ClosePosition ? QStringLiteral("close position")
                                                                          : QString::number(response.type);
    Logger::instance()->log(kTradeResponseTitle, QStringLiteral("Response received: %1 Type is: %2, Message: %3")
                                                     .arg(TradeResponse::statusText(response.status), typeText,
                                                          response.msg));

    if (!awaited) {
        // Answered after the trader moved on: logged above, not shown.
    } else if (response.fulfilled()) {
        clearRequest();
        hide();
        resetForm();
    } else {
        requestState = RequestState::Answered;
        showVerdict(response.failReason.isEmpty() ? response.msg
                                                  : QStringLiteral("%1 - %2").arg(response.msg, response.failReason));
    }

    // A close changes the open trades: ask for them again. Bulk closes (9) are
    // sent by the main window, so the dialog never takes their answer.
    if (response.status > 0 && response.type == TradeAction::ClosePosition && !request.ofLeftAccount && tradeClient) {
        const QJsonObject refresh = TradeRequests::refreshOpenTrades(tradeClient->login());
        if (!refresh.isEmpty())
            tradeClient->sendRequest(refresh);
    }
}

std::optional<New_Order::SentRequest> New_Order::takeUnanswered(quint64 requestId)
{
    for (int i = 0; i < unanswered.size(); ++i) {
        if (unanswered.at(i).id == requestId)
            return unanswered.takeAt(i);
    }
    return std::nullopt;
}

void New_Order::handleLostVerdict(quint64 requestId, TradeClient::LostVerdict why)
{
    const std::optional<SentRequest> taken = takeUnanswered(requestId);
    if (!taken)
        return;
    const SentRequest request = *taken;
    logLostVerdict(request, why);
    if (requestState != RequestState::Waiting || request.id != awaitedRequest)
        return;
    // As after any verdict: the trader reads it and presses OK.
    requestState = RequestState::Answered;
    showVerdict(TradeResponse::lostVerdictText(why, leftLoginOf(request), request.server));
}

void New_Order::logLostVerdict(const SentRequest &request, TradeClient::LostVerdict why)
{
    Logger::instance()->log(kTradeResponseTitle,
                            TradeResponse::lostVerdictLine(QStringLiteral("the New Order dialog"), request.description,
                                                           why, leftLoginOf(request), request.server));
}

qint64 New_Order::leftLoginOf(const SentRequest &request) const
{
    const Client_Terminal *terminal = mainWindow();
    return terminal && !terminal->isOnAccount(request.login, request.server) ? request.login : 0;
}

void New_Order::addTradeLineToChart(const QString &symbol, bool buy, double price)
{
    Client_Terminal *terminal = mainWindow();
    if (SymbolChartWidget *chart = terminal ? terminal->findChartBySymbol(symbol) : nullptr)
        chart->addTradeLine(buy, price);
}
