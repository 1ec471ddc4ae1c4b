// The main window's trade requests and the trade server's responses to them,
// the read access the New Order dialog has to the stores, and the first form
// of the trade table and account line (the exposure and history tables come
// with the trading views).

#include "client_terminal.h"
#include "ui_client_terminal.h"

#include "jsonread.h"
#include "logger.h"
#include "new_order.h"
#include "numberformat.h"
#include "protocol.h"
#include "sound.h"
#include "timeformat.h"
#include "tradeclient.h"
#include "traderequests.h"
#include "traderesponse.h"

#include <QDebug>
#include <QDockWidget>
#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>

namespace {

enum TradeColumn { TradeSymbol, TradeTicket, TradeTime, TradeType, TradeVolume, TradeOpenPrice, TradeSl, TradeTp,
                   TradeCurrentPrice, TradeSwap, TradeProfit };

const char *const kReadOnlyWarning = QT_TRANSLATE_NOOP("Client_Terminal", "Trade operations restricted in Read Only Mode.");
const QString kOrderRequestTitle = QStringLiteral("Order Request");

// The kinds of onCloseTrade, as the trade table's close control gives them.
constexpr int kClosePosition = 1;
constexpr int kDeleteOrder = 2;

void setCell(QTableWidget *table, int row, int column, const QString &text)
{
    if (QTableWidgetItem *item = table->item(row, column)) {
        item->setText(text);
        return;
    }
    table->setItem(row, column, new QTableWidgetItem(text));
}

QString orderTypeText(int type)
{
    static const char *const names[] = { "buy", "sell", "buy limit", "sell limit",
                                         "buy stop", "sell stop", "buy stop limit", "sell stop limit" };
    return type >= 0 && type < 8 ? QString::fromLatin1(names[type]) : QString::number(type);
}

} // namespace

bool Client_Terminal::refuseInReadOnlyMode()
{
    if (!readOnlyMode)
        return false;
    QMessageBox::warning(this, tr("Warning"), tr(kReadOnlyWarning));
    return true;
}

void Client_Terminal::sendTradeRequest(const QJsonObject &request, const QString &title, const QString &what)
{
    if (request.isEmpty()) {
        Logger::instance()->log(title, QStringLiteral("%1 not sent: not a valid request").arg(what));
        return;
    }
    tradeClient->sendRequest(request);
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
    sendTradeRequest(TradeRequests::oneClickOrder(symbol, orderType, volume), title, title);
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
    sendTradeRequest(TradeRequests::closeAll(login, subType), kOrderRequestTitle,
                     QStringLiteral("Close all (%1) of account %2").arg(subType).arg(login));
}

void Client_Terminal::onCloseTrade(qint64 ticket, int type)
{
    if (refuseInReadOnlyMode())
        return;
    const QJsonObject request = type == kClosePosition ? TradeRequests::closePosition(ticket)
                                : type == kDeleteOrder ? TradeRequests::deleteOrder(ticket)
                                                       : QJsonObject();
    sendTradeRequest(request, kOrderRequestTitle, QStringLiteral("Close (kind %1) of #%2").arg(type).arg(ticket));
}

void Client_Terminal::handleTradeResponse(QJsonObject response)
{
    if (TradeResponse::fromJson(response).fulfilled())
        tradeSound->play();
    else
        errorSound->play();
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

// ---------------------------------------------------------------------------
// First form of the trade table and the account line; the trade, exposure
// and history views replace it.
// ---------------------------------------------------------------------------

void Client_Terminal::onPosition(QJsonObject obj)
{
    balance = JsonRead::real(obj, QLatin1String("balance"));
    margin = JsonRead::real(obj, QLatin1String("margin"));
    credit = JsonRead::real(obj, QLatin1String("credit"));
    if (JsonRead::int32(obj, QLatin1String("is_last")) == 0)
        return;
    // A message without a list says nothing about the positions; an empty
    // list closes them all.
    const auto positions = JsonRead::array(obj, QLatin1String("array"));
    if (!positions)
        return;
    double swaps = 0;
    for (const QJsonValue &value : *positions)
        swaps += JsonRead::real(value.toObject(), QLatin1String("swap"));
    positionStore.onOpenPositionsReceived(positions);
    swapTotal = swaps;
    updateAccountInfo(0);
}

void Client_Terminal::onOrder(QJsonObject obj)
{
    positionStore.onPendingOrdersReceived(JsonRead::array(obj, QLatin1String("array")));
}

void Client_Terminal::showNetProfit(double netProfit)
{
    // The store signals after every re-pricing, also when the total stayed;
    // the account values change only through onPosition, which writes itself.
    if (netProfit == shownNetProfit)
        return;
    updateAccountInfo(netProfit);
}

void Client_Terminal::updateAccountInfo(double netProfit)
{
    shownNetProfit = netProfit;
    const double base = balance + credit + netProfit;
    const double equity = base + swapTotal;
    const double freeMargin = base - margin;
    QString text = QStringLiteral(" Balance: %1 USD, Net profit: %2, Equity: %3 USD")
                       .arg(NumberFormat::money(balance), NumberFormat::money(netProfit), NumberFormat::money(equity));
    if (credit != 0)
        text += QStringLiteral(", Credit: %1").arg(NumberFormat::money(credit));
    text += QStringLiteral(", Used margin: %1, Free margin: %2")
                .arg(NumberFormat::money(margin), NumberFormat::money(freeMargin));
    if (freeMargin < 0)
        text = QStringLiteral("<font color='red'>") + text + QStringLiteral(" (soft margin call)</font>");
    if (auto *label = qobject_cast<QLabel *>(ui->toolboxDockWidget->titleBarWidget())) {
        QFont font = label->font();
        font.setPointSize(10);
        font.setWeight(QFont::Bold);
        if (font != label->font())
            label->setFont(font);
        label->setText(text);
    }
}

void Client_Terminal::onOpenPositionChanged()
{
    tradeTableLoad();
    tradeClient->requestTradeHistory(-1);
}

void Client_Terminal::tradeTableLoad()
{
    QTableWidget *table = ui->tradeTableWidget;
    const QTimeZone zone = tradeClient->serverTimeZone();
    table->setRowCount(0);
    tradeRows.clear();
    for (const Position &p : positionStore.openPositions()) {
        const int row = table->rowCount();
        table->insertRow(row);
        tradeRows.insert(p.ticket, row);
        setCell(table, row, TradeSymbol, p.symbol);
        setCell(table, row, TradeTicket, QString::number(p.ticket));
        setCell(table, row, TradeTime, formatDateTime(p.time, zone));
        setCell(table, row, TradeType, p.type);
        setCell(table, row, TradeVolume, NumberFormat::volume(p.volume));
        setCell(table, row, TradeOpenPrice, NumberFormat::price(p.open_price, p.digits));
        setCell(table, row, TradeSl, NumberFormat::price(p.sl, p.digits));
        setCell(table, row, TradeTp, NumberFormat::price(p.tp, p.digits));
        setCell(table, row, TradeCurrentPrice, NumberFormat::price(p.current_price, p.digits));
        setCell(table, row, TradeSwap, NumberFormat::money(p.swap));
        setCell(table, row, TradeProfit, NumberFormat::money(p.profit));
    }
    for (const PendingOrder &o : positionStore.pendingOrderList()) {
        const int row = table->rowCount();
        table->insertRow(row);
        setCell(table, row, TradeSymbol, o.symbol);
        setCell(table, row, TradeTicket, QString::number(o.ticket));
        setCell(table, row, TradeTime, formatDateTime(o.time, zone));
        setCell(table, row, TradeType, orderTypeText(o.type));
        setCell(table, row, TradeVolume, NumberFormat::volume(o.volume));
        setCell(table, row, TradeOpenPrice, NumberFormat::price(o.price, o.digits));
        setCell(table, row, TradeSl, NumberFormat::price(o.sl, o.digits));
        setCell(table, row, TradeTp, NumberFormat::price(o.tp, o.digits));
    }
}

void Client_Terminal::postionPriceChanged(Position position)
{
    // By ticket, not by a search of the rows: a tick's cost must not grow
    // with the positions of other symbols.
    const auto found = tradeRows.constFind(position.ticket);
    if (found == tradeRows.constEnd())
        return;
    QTableWidget *table = ui->tradeTableWidget;
    setCell(table, *found, TradeCurrentPrice, NumberFormat::price(position.current_price, position.digits));
    setCell(table, *found, TradeProfit, NumberFormat::money(position.profit));
}

void Client_Terminal::onSymbolNetProfitChanged(QString symbol, int symbol_positions, double symbol_buy_volume,
                                               double symbol_buy_price, double symbol_sell_volume,
                                               double symbol_sell_price, double symbol_net_profit)
{
    Q_UNUSED(symbol)
    Q_UNUSED(symbol_positions)
    Q_UNUSED(symbol_buy_volume)
    Q_UNUSED(symbol_buy_price)
    Q_UNUSED(symbol_sell_volume)
    Q_UNUSED(symbol_sell_price)
    Q_UNUSED(symbol_net_profit)
}

void Client_Terminal::historyTableLoad(QJsonObject response)
{
    Q_UNUSED(response)
    qDebug() << "Client_Terminal: the history tables are not built yet";
}

void Client_Terminal::historySwitch(int index)
{
    ui->positionTableWidget->setVisible(index == 0);
    ui->orderTableWidget->setVisible(index == 1);
    ui->dealTableWidget->setVisible(index == 2);
}

void Client_Terminal::symbolContext(QPoint pos)
{
    Q_UNUSED(pos)
}

void Client_Terminal::contextTradeMenu(QPoint pos)
{
    Q_UNUSED(pos)
    qDebug() << "Client_Terminal: the trade table's menu is not built yet";
}

void Client_Terminal::historyTableContext(QPoint)
{
    qDebug() << "Client_Terminal: the history menu is not built yet";
}

void Client_Terminal::tradeItemDoubleClicked(QTableWidgetItem *item)
{
    if (!item || readOnlyMode)
        return;
    if (const QTableWidgetItem *symbol = ui->tradeTableWidget->item(item->row(), TradeSymbol))
        openNewOrder(symbol->text());
}
