// The main window's trade table (open positions and pending orders with
// their live profit, the close controls, the double click and the menu), the
// exposure table per symbol and the account line. The positions and
// pending-orders messages rebuild them; between rebuilds a tick rewrites only
// the cells of its own symbol's rows.

#include "client_terminal.h"
#include "ui_client_terminal.h"

#include "footeritem.h"
#include "jsonread.h"
#include "logger.h"
#include "myclosebutton.h"
#include "new_order.h"
#include "protocol.h"
#include "symbolchartwidget.h"
#include "tradeclient.h"
#include "tradeviews.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>

using namespace TradeViews;

namespace {

const QString kTradeInfoTitle = QStringLiteral("Trade Info");
const Qt::ItemFlags kReadOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
constexpr int kAccountLinePoints = 10;

template<typename Item>
Item *readOnlyItem(const QString &text)
{
    auto *item = new Item(text);
    item->setFlags(kReadOnly);
    return item;
}

void setForeground(QTableWidgetItem *item, Qt::GlobalColor colour)
{
    // An unchanged brush is no change to the model: a tick repaints nothing
    // it did not alter.
    item->setForeground(QBrush(colour, Qt::SolidPattern));
}

Qt::GlobalColor typeColour(const QString &text)
{
    switch (tradeSide(text)) {
    case TradeSide::Buy:
        return Qt::blue;
    case TradeSide::Sell:
        return Qt::red;
    case TradeSide::None:
        break;
    }
    return Qt::black;
}

bool rowIs(const QTableWidget *table, int row, const QString &tag)
{
    const QTableWidgetItem *item = table->item(row, TradeSymbol);
    return item && item->data(RowTagRole) == QVariant(tag);
}

QString textAt(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// A ticket whose text does not convert gives 0, which no request carries.
qint64 ticketAt(const QTableWidget *table, int row)
{
    return textAt(table, row, TradeTicket).toLongLong();
}

} // namespace

// ---------------------------------------------------------------------------
// Messages of the trade server
// ---------------------------------------------------------------------------

void Client_Terminal::onPosition(QJsonObject obj)
{
    balance = JsonRead::real(obj, QLatin1String("balance"));
    margin = JsonRead::real(obj, QLatin1String("margin"));
    credit = JsonRead::real(obj, QLatin1String("credit"));
    // The line is out of date now: the next tick that moves a price writes
    // it, whatever the net profit, unless this message does.
    shownNetProfit = std::numeric_limits<double>::quiet_NaN();
    if (JsonRead::int32(obj, QLatin1String("is_last")) == 0)
        return;
    // A message without a list says nothing about the positions; an empty
    // list closes them all.
    const auto positions = JsonRead::array(obj, QLatin1String("array"));
    if (!positions)
        return;
    // A swap that is null, missing or not a number counts nothing.
    double swaps = 0;
    for (const QJsonValue &value : *positions)
        swaps += JsonRead::real(value.toObject(), QLatin1String("swap"));
    positionStore.onOpenPositionsReceived(positions);
    swapTotal = swaps;
    // Equity and the margin warning count the positions' floating profit at
    // once, not only from the next tick on.
    double floating = 0;
    for (const Position &position : positionStore.openPositions())
        floating += position.profit;
    updateAccountInfo(floating);
    rebuildChartTradeLines();
}

void Client_Terminal::onOrder(QJsonObject obj)
{
    positionStore.onPendingOrdersReceived(JsonRead::array(obj, QLatin1String("array")));
    // The charts draw pending orders too.
    rebuildChartTradeLines();
}

void Client_Terminal::onOpenPositionChanged()
{
    tradeTableLoad();
    tradeClient->requestTradeHistory(-1);
}

// ---------------------------------------------------------------------------
// Trade table
// ---------------------------------------------------------------------------

void Client_Terminal::tradeTableLoad()
{
    QTableWidget *table = ui->tradeTableWidget;
    const QTimeZone zone = tradeClient->serverTimeZone();
    const QList<Position> positions = positionStore.openPositions();
    const QList<PendingOrder> orders = positionStore.pendingOrderList();
    // One of each, shared by every row.
    const QIcon buyIcon(QStringLiteral(":/icon/buy.png"));
    const QIcon sellIcon(QStringLiteral(":/icon/sell.png"));
    const QIcon orderIcon(QStringLiteral(":/icon/pending_order.png"));

    // A chart whose symbol had positions before keeps no stale label.
    QSet<QString> labelledSymbols;
    for (auto symbol = symbolPositions.keyBegin(); symbol != symbolPositions.keyEnd(); ++symbol)
        labelledSymbols.insert(*symbol);
    symbolPositions.clear();
    tradeRows.clear();
    table->setRowCount(0);
    table->setRowCount(positions.size() + orders.size());

    int row = 0;
    double totalProfit = 0;
    for (const Position &position : positions) {
        const QStringList texts = positionCells(position, zone);
        for (int column = 0; column < TradeColumnCount; ++column) {
            auto *item = readOnlyItem<FooterItem>(texts.at(column));
            if (column == TradeSymbol) {
                if (position.side() != TradeSide::None)
                    item->setIcon(position.side() == TradeSide::Sell ? sellIcon : buyIcon);
                item->setData(RowTagRole, positionTag());
            }
            table->setItem(row, column, item);
        }
        tradeRows.insert(position.ticket, row);
        totalProfit += position.profit;
        symbolPositions[position.symbol].append(position);
        labelledSymbols.insert(position.symbol);
        ++row;
    }
    refreshNetVolumeLabels(labelledSymbols);

    for (const PendingOrder &order : orders) {
        const QStringList texts = orderCells(order, zone);
        for (int column = 0; column < TradeProfit; ++column) {
            QTableWidgetItem *item = column == TradeType ? readOnlyItem<QTableWidgetItem>(texts.at(column))
                                                         : readOnlyItem<FooterItem>(texts.at(column));
            if (column == TradeSymbol) {
                item->setIcon(orderIcon);
                item->setData(RowTagRole, orderTag());
            }
            table->setItem(row, column, item);
        }
        // The table owns the holder and drops it with the row.
        auto *holder = new QWidget;
        auto *layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *close = new MyCloseButton(order.symbol, order.ticket, DeleteOrderKind, holder);
        layout->addWidget(close);
        layout->setAlignment(Qt::AlignCenter);
        connect(close, &MyCloseButton::clicked, this, &Client_Terminal::onCloseTrade);
        table->setCellWidget(row, TradeProfit, holder);
        ++row;
    }

    colorTradeTable();
    applyTableStyle(table);
    loadExposureTable(totalProfit);

    if (table->rowCount() != loggedTradeCount) {
        loggedTradeCount = table->rowCount();
        Logger::instance()->log(kTradeInfoTitle, QStringLiteral("Number of open trades: %1").arg(loggedTradeCount));
    }
}

void Client_Terminal::postionPriceChanged(Position position)
{
    // By ticket, not by a search of the rows: a tick's cost must not grow
    // with the positions of other symbols. Only its own cells change, so
    // only its own profit cell is coloured again.
    const auto found = tradeRows.constFind(position.ticket);
    if (found == tradeRows.constEnd())
        return;
    QTableWidget *table = ui->tradeTableWidget;
    QTableWidgetItem *price = table->item(*found, TradeCurrentPrice);
    QTableWidgetItem *profitItem = table->item(*found, TradeProfit);
    if (!price || !profitItem) // the rows went with a new connection
        return;
    price->setText(currentPrice(position));
    profitItem->setText(profit(position.profit));
    colorProfitCell(profitItem);
}

void Client_Terminal::colorTradeTable()
{
    QTableWidget *table = ui->tradeTableWidget;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (QTableWidgetItem *type = table->item(row, TradeType))
            setForeground(type, typeColour(type->text()));
        // An order row's profit cell holds its close button, no item.
        if (QTableWidgetItem *profitItem = table->item(row, TradeProfit))
            colorProfitCell(profitItem);
    }
}

void Client_Terminal::colorProfitCell(QTableWidgetItem *item)
{
    // What the cell shows decides, so that "-0.00" is not red.
    const double value = item->text().toDouble();
    setForeground(item, value < 0 ? Qt::red : value > 0 ? Qt::blue : Qt::black);
}

void Client_Terminal::tradeItemDoubleClicked(QTableWidgetItem *item)
{
    if (!item || refuseInReadOnlyMode())
        return;
    const QTableWidget *table = ui->tradeTableWidget;
    const int row = item->row();
    const QString symbol = textAt(table, row, TradeSymbol);
    if (rowIs(table, row, positionTag()))
        openTradeDialog(symbol, TradeAction::ClosePosition, ticketAt(table, row));
    else if (rowIs(table, row, orderTag()))
        openTradeDialog(symbol, TradeAction::ModifyOrder, ticketAt(table, row));
}

void Client_Terminal::openTradeDialog(const QString &symbol, int mode, qint64 ticket)
{
    newOrderDlg->setCurrentSymbol(symbol);
    newOrderDlg->setMode(mode, ticket);
    newOrderDlg->show();
}

void Client_Terminal::contextTradeMenu(QPoint pos)
{
    const QTableWidget *table = ui->tradeTableWidget;
    const QTableWidgetItem *item = table->itemAt(pos);
    if (!item)
        return;
    // Read before the menu runs: a reload while it is open must not turn the
    // choice onto another row's trade.
    const int row = item->row();
    const QString symbol = textAt(table, row, TradeSymbol);
    const qint64 ticket = ticketAt(table, row);
    const bool position = !readOnlyMode && rowIs(table, row, positionTag());
    const bool order = !readOnlyMode && rowIs(table, row, orderTag());

    QMenu menu(this);
    QAction *closePosition = menu.addAction(tr("Close Position"));
    QAction *closeByHedge = menu.addAction(tr("Close By Hedge"));
    QAction *closeAll = menu.addAction(tr("Close All Position"));
    QAction *closeProfitable = menu.addAction(tr("Close All Profit Position"));
    QAction *closeLosing = menu.addAction(tr("Close All Loss Position"));
    QAction *modifyPosition = menu.addAction(tr("Modify Position"));
    QAction *deleteOrder = menu.addAction(tr("Delete Order"));
    QAction *modifyOrder = menu.addAction(tr("Modify Order"));
    menu.addSeparator();
    QAction *arrange = menu.addAction(tr("Auto Arrange"));
    if (autoArrange)
        arrange->setIcon(QIcon(QStringLiteral(":/icon/check.png")));
    for (QAction *action : { closePosition, closeByHedge, closeAll, closeProfitable, closeLosing, modifyPosition })
        action->setEnabled(position);
    for (QAction *action : { deleteOrder, modifyOrder })
        action->setEnabled(order);

    const QAction *chosen = menu.exec(table->viewport()->mapToGlobal(pos));
    if (!chosen)
        return;
    if (chosen == arrange)
        setAutoArrange(!autoArrange);
    else if (chosen == closePosition)
        openTradeDialog(symbol, TradeAction::ClosePosition, ticket);
    else if (chosen == closeByHedge)
        openTradeDialog(symbol, TradeAction::CloseBy, ticket);
    else if (chosen == closeAll)
        requestCloseAll(CloseAllMode::All);
    else if (chosen == closeProfitable)
        requestCloseAll(CloseAllMode::Profitable);
    else if (chosen == closeLosing)
        requestCloseAll(CloseAllMode::Losing);
    else if (chosen == modifyPosition)
        openTradeDialog(symbol, TradeAction::ModifyPosition, ticket);
    else if (chosen == deleteOrder)
        openTradeDialog(symbol, TradeAction::DeleteOrder, ticket);
    else if (chosen == modifyOrder)
        openTradeDialog(symbol, TradeAction::ModifyOrder, ticket);
}

void Client_Terminal::setAutoArrange(bool on)
{
    // The next reload's table style stretches the columns again either way.
    autoArrange = on;
    ui->tradeTableWidget->horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Fixed : QHeaderView::Interactive);
}

// ---------------------------------------------------------------------------
// Exposure table
// ---------------------------------------------------------------------------

void Client_Terminal::loadExposureTable(double totalProfit)
{
    QTableWidget *net = ui->netTableWidget;
    const int symbols = symbolPositions.size();
    net->setRowCount(0);
    net->setRowCount(symbols + 1);
    exposureRows.clear();
    exposureShown.fill(ShownExposure(), symbols + 1);
    for (PairwiseSum *sum : { &exposurePositions, &exposureBuyVolume, &exposureSellVolume, &exposureProfit })
        sum->reset(symbols);

    int row = 0;
    Exposure totals;
    for (auto it = symbolPositions.cbegin(); it != symbolPositions.cend(); ++it, ++row) {
        const Exposure exposure = exposureOf(it.value());
        exposureRows.insert(it.key(), row);
        // Prices with the digits of the symbol's newest position.
        showExposureRow(row, it.key(), exposure, it.value().constLast().digits);
        totals.positions += exposure.positions;
        totals.buyVolume += exposure.buyVolume;
        totals.sellVolume += exposure.sellVolume;
    }
    totals.profit = totalProfit;
    pendingSummary.reset();
    showExposureRow(row, QString(), totals, 0);
    applyTableStyle(net);
}

void Client_Terminal::onSymbolNetProfitChanged(QString symbol, int symbol_positions, double symbol_buy_volume,
                                               double symbol_buy_price, double symbol_sell_volume,
                                               double symbol_sell_price, double symbol_net_profit)
{
    const int summaryRow = exposureRows.size();
    // Emptied for a new connection and not yet reloaded: nothing to update.
    if (ui->netTableWidget->rowCount() != summaryRow + 1 || exposureShown.size() != summaryRow + 1)
        return;

    Exposure own;
    own.positions = symbol_positions;
    own.buyVolume = symbol_buy_volume;
    own.buyPrice = symbol_buy_price;
    own.sellVolume = symbol_sell_volume;
    own.sellPrice = symbol_sell_price;
    own.profit = symbol_net_profit;

    // The Summary adds the symbol's own values to what the other rows show
    // (a symbol without a row shows nothing).
    const auto found = exposureRows.constFind(symbol);
    const int row = found == exposureRows.constEnd() ? -1 : *found;
    Exposure totals;
    totals.positions = int(exposurePositions.total() - exposurePositions.value(row)) + own.positions;
    totals.buyVolume = exposureBuyVolume.total() - exposureBuyVolume.value(row) + own.buyVolume;
    totals.sellVolume = exposureSellVolume.total() - exposureSellVolume.value(row) + own.sellVolume;
    totals.profit = exposureProfit.total() - exposureProfit.value(row) + own.profit;

    if (row >= 0)
        showExposureRow(row, symbol, own, symbolStorage.symbolDigits(symbol));
    pendingSummary = totals;
    scheduleTradeViewsRefresh();
}

void Client_Terminal::showExposureRow(int row, const QString &symbol, const Exposure &e, int digits)
{
    QTableWidget *net = ui->netTableWidget;
    const bool summary = row == exposureShown.size() - 1;
    ShownExposure &shown = exposureShown[row];
    const Exposure &was = shown.values;
    // Between reloads a tick mostly moves the profit alone.
    const bool fresh = !net->item(row, ExposureSymbol);
    const bool moved[ExposureColumnCount] = {
        fresh,
        fresh || e.positions != was.positions,
        fresh || e.buyVolume != was.buyVolume,
        fresh || e.buyPrice != was.buyPrice || digits != shown.digits,
        fresh || e.sellVolume != was.sellVolume,
        fresh || e.sellPrice != was.sellPrice || digits != shown.digits,
        fresh || e.buyVolume != was.buyVolume || e.sellVolume != was.sellVolume,
        fresh || e.profit != was.profit,
    };
    shown.values = e;
    shown.digits = digits;

    for (int column = 0; column < ExposureColumnCount; ++column) {
        if (!moved[column])
            continue;
        const QString text = summary ? summaryText(column, e) : exposureText(column, symbol, e, digits);
        if (QTableWidgetItem *item = net->item(row, column)) {
            item->setText(text);
        } else {
            auto *created = readOnlyItem<QTableWidgetItem>(text);
            if (summary)
                created->setFont(summaryFont);
            net->setItem(row, column, created);
        }
        if (summary)
            continue;
        // The Summary adds up what the rows show, to the cent.
        switch (column) {
        case ExposurePositions:
            exposurePositions.set(row, e.positions);
            break;
        case ExposureBuyVolume:
            exposureBuyVolume.set(row, text.toDouble());
            break;
        case ExposureSellVolume:
            exposureSellVolume.set(row, text.toDouble());
            break;
        case ExposureProfit:
            exposureProfit.set(row, text.toDouble());
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Account line
// ---------------------------------------------------------------------------

void Client_Terminal::showNetProfit(double netProfit)
{
    pendingNetProfit = netProfit;
    scheduleTradeViewsRefresh();
}

void Client_Terminal::scheduleTradeViewsRefresh()
{
    // A flush of ticks re-prices symbol after symbol: the account line and
    // the Summary row are written once, with the last figures, before the
    // window paints them.
    if (tradeViewsRefreshScheduled)
        return;
    tradeViewsRefreshScheduled = true;
    QMetaObject::invokeMethod(this, &Client_Terminal::refreshTradeViews, Qt::QueuedConnection);
}

void Client_Terminal::refreshTradeViews()
{
    tradeViewsRefreshScheduled = false;
    const int summaryRow = exposureRows.size();
    // Not when a reload or a new connection has emptied the table since.
    if (pendingSummary && ui->netTableWidget->rowCount() == summaryRow + 1 && exposureShown.size() == summaryRow + 1)
        showExposureRow(summaryRow, QString(), *pendingSummary, 0);
    pendingSummary.reset();
    // The store signals after every re-pricing, also when the total stayed;
    // a line whose account values changed is marked unshown by onPosition.
    if (pendingNetProfit && *pendingNetProfit != shownNetProfit)
        updateAccountInfo(*pendingNetProfit);
    pendingNetProfit.reset();
}

void Client_Terminal::updateAccountInfo(double netProfit)
{
    // Whatever a flush left pending is older than this.
    pendingNetProfit.reset();
    shownNetProfit = netProfit;
    auto *label = qobject_cast<QLabel *>(ui->toolboxDockWidget->titleBarWidget());
    if (!label)
        return;
    QFont font = label->font();
    font.setPointSize(kAccountLinePoints);
    font.setWeight(QFont::Bold);
    if (font != label->font())
        label->setFont(font);
    // Only numbers of our own formatting: the red form is meant as rich text.
    label->setText(accountLine(balance, credit, margin, swapTotal, netProfit));
}

// ---------------------------------------------------------------------------
// Hooks of the chart trade lines
// ---------------------------------------------------------------------------

void Client_Terminal::refreshNetVolumeLabels(const QSet<QString> &symbols)
{
    for (const QString &symbol : symbols) {
        if (SymbolChartWidget *chart = findChartBySymbol(symbol))
            updateChartWithnetVolume(symbol, chart);
    }
}

void Client_Terminal::rebuildChartTradeLines()
{
    for (SymbolChartWidget *chart : chartWindows())
        chart->loadTradeLines();
}
