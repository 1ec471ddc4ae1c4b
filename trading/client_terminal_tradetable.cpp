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
#include "new_order.h"
#include "numberformat.h"
#include "protocol.h"
#include "symbolchartwidget.h"
#include "tradeclient.h"
#include "tradeviews.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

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

// What the cell shows decides, so that "-0.00" is not red: the sign of a
// text of our own formatting with a digit other than 0 before any exponent.
// Read without a conversion to a number, which would cost a tick's cell
// more than writing it.
Qt::GlobalColor profitColour(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('e'))
            break;
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            return text.startsWith(QLatin1Char('-')) ? Qt::red : Qt::blue;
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

bool sameOrder(const PendingOrder &a, const PendingOrder &b)
{
    return a.login == b.login && a.ticket == b.ticket && a.symbol == b.symbol && a.type == b.type
        && a.volume == b.volume && a.price == b.price && a.s_price == b.s_price && a.sl == b.sl && a.tp == b.tp
        && a.time == b.time && a.digits == b.digits;
}

// A ticket whose text does not convert gives 0, which no request carries.
qint64 ticketAt(const QTableWidget *table, int row)
{
    return textAt(table, row, TradeTicket).toLongLong();
}

} // namespace

// A cell of the trade table holds nothing of its own: it shows, formatted
// when the view or a reader asks, the trade the window keeps for its row
// (the live valuation of a position's price and profit). A reload writes no
// item and a tick formats nothing, however long the list. Rows come and go
// at the end only and the table never sorts: a cell keeps its row and
// column for life.
class Client_Terminal::TradeCell : public FooterItem
{
public:
    TradeCell(const Client_Terminal *terminal, int row, int column)
        : terminal(terminal)
        , cellRow(row)
        , cellColumn(column)
    {
        setFlags(kReadOnly);
    }

    QVariant data(int role) const override
    {
        const int positions = terminal->shownPositions.size();
        const bool position = cellRow < positions;
        if (!position && cellRow - positions >= terminal->shownOrders.size())
            return FooterItem::data(role);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return shownText(position);
        case Qt::ForegroundRole:
            if (cellColumn == TradeType)
                return QBrush(typeColour(shownText(position)), Qt::SolidPattern);
            if (cellColumn == TradeProfit && position)
                return QBrush(profitColour(shownText(position)), Qt::SolidPattern);
            break;
        case Qt::DecorationRole:
            if (cellColumn != TradeSymbol)
                break;
            if (!position)
                return terminal->orderIcon;
            switch (terminal->shownPositions.at(cellRow).side()) {
            case TradeSide::Buy:
                return terminal->buyIcon;
            case TradeSide::Sell:
                return terminal->sellIcon;
            case TradeSide::None:
                break;
            }
            break;
        case RowTagRole:
            if (cellColumn == TradeSymbol)
                return position ? positionTag() : orderTag();
            break;
        }
        return FooterItem::data(role);
    }

private:
    QString shownText(bool position) const
    {
        if (!position)
            return orderCell(terminal->shownOrders.at(cellRow - terminal->shownPositions.size()), cellColumn,
                             terminal->shownZone);
        const LiveValuation &live = terminal->shownValuations.at(cellRow);
        if (cellColumn == TradeCurrentPrice)
            return NumberFormat::price(live.price, live.digits);
        if (cellColumn == TradeProfit)
            return profit(live.profit);
        return positionCell(terminal->shownPositions.at(cellRow), cellColumn, terminal->shownZone);
    }

    const Client_Terminal *terminal;
    const int cellRow;
    const int cellColumn;
};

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
    const quint64 reloads = tradeTableReloads;
    positionStore.onOpenPositionsReceived(positions);
    swapTotal = swaps;
    // Equity and the margin warning count the positions' floating profit at
    // once, not only from the next tick on.
    double floating = 0;
    for (const Position &position : positionStore.openPositions())
        floating += position.profit;
    updateAccountInfo(floating);
    // The charts draw their lines from the trade table: unchanged, it gives
    // them the lines they have.
    if (tradeTableReloads != reloads)
        rebuildChartTradeLines();
}

void Client_Terminal::onOrder(QJsonObject obj)
{
    const quint64 reloads = tradeTableReloads;
    positionStore.onPendingOrdersReceived(JsonRead::array(obj, QLatin1String("array")));
    // The charts draw pending orders too.
    if (tradeTableReloads != reloads)
        rebuildChartTradeLines();
}

void Client_Terminal::onOpenPositionChanged()
{
    // The store announces every orders message, also one that repeats the
    // orders shown: that one changes nothing and asks for nothing, however
    // long its list.
    const QList<Position> positions = positionStore.openPositions();
    const QList<PendingOrder> orders = positionStore.pendingOrderList();
    if (tradeTableShows(positions, orders))
        return;
    loadTradeTable(positions, orders);
    tradeClient->requestTradeHistory(-1);
}

// ---------------------------------------------------------------------------
// Trade table
// ---------------------------------------------------------------------------

bool Client_Terminal::tradeTableShows(const QList<Position> &positions, const QList<PendingOrder> &orders) const
{
    // Rows emptied for a new connection show nothing, whatever was loaded.
    const int rows = shownPositions.size() + shownOrders.size();
    return ui->tradeTableWidget->rowCount() == rows && ui->netTableWidget->rowCount() == exposureRows.size() + 1
        && shownZone == tradeClient->serverTimeZone() && positions == shownPositions
        && std::equal(orders.cbegin(), orders.cend(), shownOrders.cbegin(), shownOrders.cend(), sameOrder);
}

void Client_Terminal::tradeTableLoad()
{
    loadTradeTable(positionStore.openPositions(), positionStore.pendingOrderList());
}

void Client_Terminal::loadTradeTable(const QList<Position> &positions, const QList<PendingOrder> &orders)
{
    QTableWidget *table = ui->tradeTableWidget;
    if (buyIcon.isNull()) {
        buyIcon = QIcon(QStringLiteral(":/icon/buy.png"));
        sellIcon = QIcon(QStringLiteral(":/icon/sell.png"));
        orderIcon = QIcon(QStringLiteral(":/icon/pending_order.png"));
    }

    ++tradeTableReloads;
    // A chart whose symbol had positions before keeps no stale label.
    QSet<QString> labelledSymbols;
    for (auto symbol = symbolPositions.keyBegin(); symbol != symbolPositions.keyEnd(); ++symbol)
        labelledSymbols.insert(*symbol);
    shownPositions = positions;
    shownOrders = orders;
    shownZone = tradeClient->serverTimeZone();
    symbolPositions.clear();
    tradeRows.clear();
    tradeRows.reserve(positions.size());
    shownValuations.resize(positions.size());
    double totalProfit = 0;
    for (int row = 0; row < positions.size(); ++row) {
        const Position &position = positions.at(row);
        shownValuations[row] = { position.current_price, position.digits, position.profit };
        tradeRows.insert(position.ticket, row);
        totalProfit += position.profit;
        symbolPositions[position.symbol].append(position);
    }
    for (auto symbol = symbolPositions.keyBegin(); symbol != symbolPositions.keyEnd(); ++symbol)
        labelledSymbols.insert(*symbol);

    // The rows that stay show their new trades by themselves; what was
    // selected may be another trade now. Only the close column tells the
    // kinds apart: an order's holds no item, its button is painted by the
    // column's delegate.
    table->selectionModel()->clear();
    const int oldRows = table->rowCount();
    const int rows = positions.size() + orders.size();
    table->setRowCount(rows);
    {
        // The views learn of the rows as one change, not of every cell.
        const QSignalBlocker quiet(table->model());
        for (int row = 0; row < qMin(oldRows, rows); ++row) {
            const bool position = row < positions.size();
            if (position != (table->item(row, TradeProfit) != nullptr))
                table->setItem(row, TradeProfit, position ? new TradeCell(this, row, TradeProfit) : nullptr);
        }
        for (int row = oldRows; row < rows; ++row) {
            const int columns = row < positions.size() ? TradeColumnCount : TradeProfit;
            for (int column = 0; column < columns; ++column)
                table->setItem(row, column, new TradeCell(this, row, column));
        }
    }
    if (rows > 0) {
        QAbstractItemModel *model = table->model();
        emit model->dataChanged(model->index(0, 0), model->index(rows - 1, TradeColumnCount - 1));
    }
    refreshNetVolumeLabels(labelledSymbols);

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
    // with the positions of other symbols. Only its own cells change.
    const auto found = tradeRows.constFind(position.ticket);
    if (found == tradeRows.constEnd())
        return;
    const int row = *found;
    QTableWidget *table = ui->tradeTableWidget;
    if (row >= table->rowCount()) // the rows went with a new connection
        return;
    shownValuations[row] = { position.current_price, position.digits, position.profit };
    QAbstractItemModel *model = table->model();
    for (const int column : { TradeCurrentPrice, TradeProfit }) {
        const QModelIndex cell = model->index(row, column);
        emit model->dataChanged(cell, cell);
    }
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
    // Rows are written over in place, as the trade table's; only the rows
    // that turn from a symbol's into the Summary or back get new items, in
    // their own font.
    const int oldSummary = net->rowCount() - 1;
    net->selectionModel()->clear();
    net->setRowCount(symbols + 1);
    if (oldSummary != symbols) {
        for (const int row : { oldSummary, symbols }) {
            for (int column = 0; row >= 0 && row <= symbols && column < ExposureColumnCount; ++column)
                net->setItem(row, column, nullptr);
        }
    }
    exposureRows.clear();
    exposureShown.fill(ShownExposure(), symbols + 1);
    for (PairwiseSum *sum : { &exposurePositions, &exposureBuyVolume, &exposureSellVolume, &exposureProfit })
        sum->reset(symbols);

    int row = 0;
    Exposure totals;
    {
        // As the trade table's rows: one change of the whole table.
        const QSignalBlocker quiet(net->model());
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
    }
    QAbstractItemModel *model = net->model();
    emit model->dataChanged(model->index(0, 0), model->index(row, ExposureColumnCount - 1));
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
    // Between reloads a tick mostly moves the profit alone; a reload
    // writes every cell.
    const bool fresh = !shown.written || !net->item(row, ExposureSymbol);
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
    shown.written = true;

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
