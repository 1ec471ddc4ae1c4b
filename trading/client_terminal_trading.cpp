// The main window's market watch, trade table, account line and trade
// requests. This first form keeps the market watch and the trade table filled
// and sends the requests the frame needs; colours, menus, the exposure and
// history tables and the New Order modes come with the trading views.

#include "client_terminal.h"
#include "ui_client_terminal.h"

#include "jsonread.h"
#include "logger.h"
#include "new_order.h"
#include "protocol.h"
#include "sound.h"
#include "symbolchartwidget.h"
#include "timeformat.h"
#include "tradeclient.h"

#include <QDebug>
#include <QDockWidget>
#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>

#include <cmath>

namespace {

enum MarketColumn { MarketSymbol, MarketBid, MarketAsk, MarketSpread, MarketHigh, MarketLow, MarketTime };
enum TradeColumn { TradeSymbol, TradeTicket, TradeTime, TradeType, TradeVolume, TradeOpenPrice, TradeSl, TradeTp,
                   TradeCurrentPrice, TradeSwap, TradeProfit };

const char *const kReadOnlyWarning = QT_TRANSLATE_NOOP("Client_Terminal", "Trade operations restricted in Read Only Mode.");

QString price(double value, int digits)
{
    return QString::number(value, 'f', qMax(0, digits));
}

QString money(double value)
{
    return QString::number(value, 'f', 2);
}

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

void Client_Terminal::onPrice(TickData current_tick)
{
    const auto row = marketRows.constFind(current_tick.symbol);
    if (row != marketRows.constEnd())
        writeMarketRow(*row, current_tick);
    positionStore.onPriceChanged(current_tick);
    for (SymbolChartWidget *chart : chartWindows()) {
        if (chart->symbol() == current_tick.symbol)
            chart->onTick(current_tick);
    }
    emit symbolPriceChanged(current_tick);
}

void Client_Terminal::writeMarketRow(int row, const TickData &tick)
{
    QTableWidget *table = ui->symbolTableWidget;
    const int digits = tick.digits;
    setCell(table, row, MarketBid, price(tick.bid, digits));
    setCell(table, row, MarketAsk, price(tick.ask, digits));
    setCell(table, row, MarketSpread, QString::number(qRound((tick.ask - tick.bid) * std::pow(10.0, digits))));
    setCell(table, row, MarketHigh, price(tick.ask_high, digits));
    setCell(table, row, MarketLow, price(tick.bid_low, digits));
    setCell(table, row, MarketTime, formatTime(tick.server_time, tradeClient->serverTimeZone()));
}

void Client_Terminal::onSymbolListChanged(QStringList symbols)
{
    symbolList = symbols;
    QTableWidget *table = ui->symbolTableWidget;
    table->setRowCount(0);
    marketRows.clear();
    for (const QString &symbol : qAsConst(symbolList)) {
        if (!marketFilter.isEmpty() && !symbol.contains(marketFilter))
            continue;
        const int row = table->rowCount();
        table->insertRow(row);
        marketRows.insert(symbol, row);
        setCell(table, row, MarketSymbol, symbol);
        const TickData tick = symbolStorage.lastTick(symbol);
        if (!tick.symbol.isEmpty())
            writeMarketRow(row, tick);
    }
}

void Client_Terminal::onFilterSymbol()
{
    const QString filter = ui->txt_symbol->text().toUpper();
    if (filter == marketFilter)
        return;
    marketFilter = filter;
    onSymbolListChanged(symbolList);
}

void Client_Terminal::on_symbolTableWidget_itemSelectionChanged()
{
    const int row = ui->symbolTableWidget->currentRow();
    if (row < 0)
        return;
    if (const QTableWidgetItem *item = ui->symbolTableWidget->item(row, MarketSymbol))
        selectedSymbol = item->text();
}

void Client_Terminal::symbolDoubleClicked(QTableWidgetItem *item)
{
    if (!item || readOnlyMode)
        return;
    if (const QTableWidgetItem *symbol = ui->symbolTableWidget->item(item->row(), MarketSymbol))
        newOrderDlg->openForSymbol(symbol->text());
}

void Client_Terminal::on_actionNew_Order_triggered()
{
    if (refuseInReadOnlyMode())
        return;
    newOrderDlg->openForSymbol(selectedSymbol);
}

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
    updateAccountInfo(netProfit);
}

void Client_Terminal::updateAccountInfo(double netProfit)
{
    const double base = balance + credit + netProfit;
    const double equity = base + swapTotal;
    const double freeMargin = base - margin;
    QString text = QStringLiteral(" Balance: %1 USD, Net profit: %2, Equity: %3 USD")
                       .arg(money(balance), money(netProfit), money(equity));
    if (credit != 0)
        text += QStringLiteral(", Credit: %1").arg(money(credit));
    text += QStringLiteral(", Used margin: %1, Free margin: %2").arg(money(margin), money(freeMargin));
    if (freeMargin < 0)
        text = QStringLiteral("<font color='red'>") + text + QStringLiteral(" (soft margin call)</font>");
    if (auto *label = qobject_cast<QLabel *>(ui->toolboxDockWidget->titleBarWidget())) {
        QFont font = label->font();
        font.setPointSize(10);
        font.setWeight(QFont::Bold);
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
    for (const Position &p : positionStore.openPositions()) {
        const int row = table->rowCount();
        table->insertRow(row);
        setCell(table, row, TradeSymbol, p.symbol);
        setCell(table, row, TradeTicket, QString::number(p.ticket));
        setCell(table, row, TradeTime, formatDateTime(p.time, zone));
        setCell(table, row, TradeType, p.type);
        setCell(table, row, TradeVolume, QString::number(p.volume, 'f', 2));
        setCell(table, row, TradeOpenPrice, price(p.open_price, p.digits));
        setCell(table, row, TradeSl, price(p.sl, p.digits));
        setCell(table, row, TradeTp, price(p.tp, p.digits));
        setCell(table, row, TradeCurrentPrice, price(p.current_price, p.digits));
        setCell(table, row, TradeSwap, money(p.swap));
        setCell(table, row, TradeProfit, money(p.profit));
    }
    for (const PendingOrder &o : positionStore.pendingOrderList()) {
        const int row = table->rowCount();
        table->insertRow(row);
        setCell(table, row, TradeSymbol, o.symbol);
        setCell(table, row, TradeTicket, QString::number(o.ticket));
        setCell(table, row, TradeTime, formatDateTime(o.time, zone));
        setCell(table, row, TradeType, orderTypeText(o.type));
        setCell(table, row, TradeVolume, QString::number(o.volume, 'f', 2));
        setCell(table, row, TradeOpenPrice, price(o.price, o.digits));
        setCell(table, row, TradeSl, price(o.sl, o.digits));
        setCell(table, row, TradeTp, price(o.tp, o.digits));
    }
}

void Client_Terminal::postionPriceChanged(Position position)
{
    QTableWidget *table = ui->tradeTableWidget;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *ticket = table->item(row, TradeTicket);
        if (ticket && ticket->text().toLongLong() == position.ticket) {
            setCell(table, row, TradeCurrentPrice, price(position.current_price, position.digits));
            setCell(table, row, TradeProfit, money(position.profit));
            return;
        }
    }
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
    qDebug() << "Client_Terminal: the exposure table is not built yet";
}

void Client_Terminal::onTradeResponse(QJsonObject response)
{
    if (JsonRead::int32(response, QLatin1String("status")) == kTradeStatusDone)
        tradeSound->play();
    else
        errorSound->play();
}

void Client_Terminal::requestOpenTrades(qint64 login)
{
    QJsonObject request;
    request.insert(QStringLiteral("req_code"), RequestCode::TradeRequest);
    request.insert(QStringLiteral("type"), TradeAction::RefreshOpenTrades);
    request.insert(QStringLiteral("login"), login);
    request.insert(QStringLiteral("is_last"), 1);
    tradeClient->sendRequest(request);
}

void Client_Terminal::onCloseTrade(qint64 ticket, int type)
{
    if (refuseInReadOnlyMode())
        return;
    QJsonObject request;
    request.insert(QStringLiteral("req_code"), RequestCode::TradeRequest);
    request.insert(QStringLiteral("type"), type == 1 ? TradeAction::ClosePosition : TradeAction::DeleteOrder);
    request.insert(QStringLiteral("order_id"), ticket);
    tradeClient->sendRequest(request);
}

void Client_Terminal::sendMarketOrder(const QString &symbol, double volume, int orderType)
{
    if (readOnlyMode) {
        Logger::instance()->log(orderType == OrderType::Buy ? QStringLiteral("Buy Order") : QStringLiteral("Sell Order"),
                                tr(kReadOnlyWarning));
        return;
    }
    QJsonObject request;
    request.insert(QStringLiteral("req_code"), RequestCode::TradeRequest);
    request.insert(QStringLiteral("type"), TradeAction::NewOrder);
    request.insert(QStringLiteral("order_type"), orderType);
    request.insert(QStringLiteral("volume"), qint64(volume * kVolumeScale));
    request.insert(QStringLiteral("symbol"), symbol);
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

void Client_Terminal::showTickContextMenu(QPoint pos)
{
    Q_UNUSED(pos)
    qDebug() << "Client_Terminal: the market watch menu is not built yet";
}

void Client_Terminal::tradeItemDoubleClicked(QTableWidgetItem *item)
{
    if (!item || readOnlyMode)
        return;
    if (const QTableWidgetItem *symbol = ui->tradeTableWidget->item(item->row(), TradeSymbol))
        newOrderDlg->openForSymbol(symbol->text());
}
