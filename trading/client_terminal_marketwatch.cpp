// The main window's market watch: the symbol table with live prices and
// their colours, its filter, menus and double click; the tick fan-out
// `onPrice`; and the look every data table of the main window shares.

#include "client_terminal.h"
#include "ui_client_terminal.h"

#include "chartwindowindex.h"
#include "new_order.h"
#include "numberformat.h"
#include "plainmessagebox.h"
#include "protocol.h"
#include "showsymboldialog.h"
#include "symbolchartwidget.h"
#include "timeformat.h"
#include "tradeclient.h"

#include <QColorDialog>
#include <QCursor>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace {

enum MarketColumn {
    MarketSymbol,
    MarketBid,
    MarketAsk,
    MarketSpread,
    MarketHigh,
    MarketLow,
    MarketTime,
    MarketChangeHigh,
    MarketChangeLow,
    MarketColumnCount
};

const char *const kColumnMenuLabels[MarketColumnCount] = {
    QT_TRANSLATE_NOOP("Client_Terminal", "Symbol"), QT_TRANSLATE_NOOP("Client_Terminal", "Bid"),
    QT_TRANSLATE_NOOP("Client_Terminal", "Ask"),    QT_TRANSLATE_NOOP("Client_Terminal", "Spread"),
    QT_TRANSLATE_NOOP("Client_Terminal", "High"),   QT_TRANSLATE_NOOP("Client_Terminal", "Low"),
    QT_TRANSLATE_NOOP("Client_Terminal", "Time"),   QT_TRANSLATE_NOOP("Client_Terminal", "Change %H"),
    QT_TRANSLATE_NOOP("Client_Terminal", "Change %L")
};

const char *const kHeaderStyle =
    "QHeaderView::section { background-color: #D3D3D3; font-size: 8pt; font-weight: normal; padding: 4px;}"
    "QHeaderView::section:pressed { background-color: #B0B0B0;}"
    "QHeaderView::section:hover { background-color: #E0E0E0;}";

// The shared table style: its font, and the row and column size it starts
// from before the header stretches the columns.
constexpr int kStyleFontPoints = 8;
constexpr int kStyleSectionSize = 4;
constexpr int kStyleHeaderMinimumHeight = 16;
// The header look of the trade, exposure and history tables.
constexpr int kHeaderFontPoints = 8;
constexpr int kHeaderTableFontPoints = 7;
// A row chosen with "Change Font Size" is this much higher than the points.
constexpr int kFontSizeRowExtra = 5;
// Room around a cell's text (the item's margins and the grid line).
constexpr int kCellPadding = 10;
// The longest text, in characters, the table is widened for.
constexpr int kMaxFittedChars = 12;
// Beyond the last second a date can show: such a time is no time at all.
constexpr qint64 kLastShownSecond = 253402300799; // 9999-12-31 23:59:59 UTC

const QString kNoTime = QStringLiteral("00:00:00");
const QString kNoChange = QStringLiteral("0.00%");

const QColor kRising(Qt::blue);
const QColor kFalling(Qt::red);
const QColor kUnchanged(Qt::black);

QTableWidgetItem *cell(QTableWidget *table, int row, int column)
{
    QTableWidgetItem *item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    return item;
}

double changePercent(double price, double extreme)
{
    return price == 0 ? 0.0 : (price - extreme) / price * 100.0;
}

} // namespace

void Client_Terminal::setUpMarketWatch()
{
    static_assert(MarketColumnCount == kMarketColumns, "one row state per column");
    QTableWidget *market = ui->symbolTableWidget;
    market->setDragEnabled(true);
    market->setDragDropOverwriteMode(false);
    setUpTableHeader(market, { tr("Symbol"), tr("Bid"), tr("Ask"), tr("Spread"), tr("High"), tr("Low"),
                               tr("Time"), tr("%H"), tr("%L") });
    market->setAlternatingRowColors(true);
    market->setColumnHidden(MarketChangeHigh, true);
    market->setColumnHidden(MarketChangeLow, true);
    market->setContextMenuPolicy(Qt::CustomContextMenu);
    marketTextChars.fill(0, MarketColumnCount);
    chartIndex = new ChartWindowIndex(ui->graphArea, this);
    fitMarketWatchWidth();
}

void Client_Terminal::onPrice(TickData current_tick)
{
    updateSymbolRow(current_tick);
    positionStore.onPriceChanged(current_tick);
    // Every chart of the symbol: a second timeframe of it must not freeze.
    const ChartWindowIndex::Charts charts = chartIndex->charts(current_tick.symbol);
    for (const QPointer<SymbolChartWidget> &chart : charts) {
        if (chart)
            chart->onTick(current_tick);
    }
    emit symbolPriceChanged(current_tick);
}

void Client_Terminal::onSymbolListChanged(QStringList symbols)
{
    if (symbols == marketSymbols)
        return;
    marketSymbols = symbols;
    reloadSymbolTable();
}

void Client_Terminal::onFilterSymbol()
{
    const QString filter = ui->txt_symbol->text().toUpper();
    if (filter == symbolFilter)
        return;
    symbolFilter = filter;
    reloadSymbolTable();
}

void Client_Terminal::reloadSymbolTable()
{
    QTableWidget *table = ui->symbolTableWidget;
    table->setRowCount(0);
    marketRows.clear();
    marketRowStates.clear();
    // A new list comes with every login: the zone may be another one.
    marketClockSecond = 0;
    for (const QString &symbol : qAsConst(marketSymbols)) {
        if (!symbolFilter.isEmpty() && !symbol.toUpper().contains(symbolFilter))
            continue;
        const int row = table->rowCount();
        table->insertRow(row);
        marketRowStates.append(MarketRowState());
        if (!marketRows.contains(symbol))
            marketRows.insert(symbol, row);
        // The specification's digits, not the tick's: a symbol that never
        // ticked still shows its prices' form.
        const TickData tick = symbolStorage.lastTick(symbol);
        const int digits = symbolStorage.symbolDigits(symbol);
        const QStringList texts = { symbol,
                                    NumberFormat::price(tick.bid, digits),
                                    NumberFormat::price(tick.ask, digits),
                                    QString::number(NumberFormat::points(tick.bid, tick.ask, digits)),
                                    NumberFormat::price(tick.ask_high, digits),
                                    NumberFormat::price(tick.bid_low, digits),
                                    marketTimeText(tick.server_time),
                                    kNoChange,
                                    kNoChange };
        for (int column = 0; column < MarketColumnCount; ++column) {
            table->setItem(row, column, new QTableWidgetItem(texts.at(column)));
            noteMarketText(column, texts.at(column));
        }
        // A shown change column tells the truth of the last tick at once.
        if (!tick.symbol.isEmpty())
            writeChange(row, tick);
    }
    applyTableStyle(table);
    fitMarketWatchWidth();
}

void Client_Terminal::updateSymbolRow(const TickData &tick)
{
    const auto found = marketRows.constFind(tick.symbol);
    if (found == marketRows.constEnd())
        return;
    const int row = *found;
    QTableWidget *table = ui->symbolTableWidget;
    MarketRowState &shown = marketRowStates[row];
    const int digits = NumberFormat::displayDigits(tick.digits);

    // Each movement is judged against what the cell shows, so it is the
    // change the trader can see.
    const auto writeMoving = [&](int column, const QString &text, bool rose, bool fell) {
        QTableWidgetItem *item = cell(table, row, column);
        const QRgb colour = (rose ? kRising : fell ? kFalling : kUnchanged).rgb();
        if (shown.colours[column] != colour) {
            item->setForeground(QColor(colour));
            shown.colours[column] = colour;
        }
        item->setText(text);
        noteMarketText(column, text);
    };
    const auto writePrice = [&](int column, double value) {
        const double before = cell(table, row, column)->text().toDouble();
        writeMoving(column, NumberFormat::price(value, digits), value > before, value < before);
    };
    writePrice(MarketBid, tick.bid);
    writePrice(MarketAsk, tick.ask);
    const int spread = NumberFormat::points(tick.bid, tick.ask, digits);
    const int spreadBefore = cell(table, row, MarketSpread)->text().toInt();
    writeMoving(MarketSpread, QString::number(spread), spread > spreadBefore, spread < spreadBefore);

    // The day's high and low move seldom: formatted only when they do.
    if (shown.high != tick.ask_high || shown.low != tick.bid_low || shown.digits != digits) {
        writeMoving(MarketHigh, NumberFormat::price(tick.ask_high, digits), true, false);
        writeMoving(MarketLow, NumberFormat::price(tick.bid_low, digits), false, true);
        shown.high = tick.ask_high;
        shown.low = tick.bid_low;
        shown.digits = digits;
    }

    cell(table, row, MarketTime)->setText(marketTimeText(tick.server_time));
    writeChange(row, tick);
}

void Client_Terminal::writeChange(int row, const TickData &tick)
{
    // Hidden at start and mostly left so: they are filled when shown.
    QTableWidget *table = ui->symbolTableWidget;
    QTableWidgetItem *high = table->item(row, MarketChangeHigh);
    if (high && !table->isColumnHidden(MarketChangeHigh))
        high->setText(NumberFormat::percent(changePercent(tick.ask, tick.ask_high)));
    QTableWidgetItem *low = table->item(row, MarketChangeLow);
    if (low && !table->isColumnHidden(MarketChangeLow))
        low->setText(NumberFormat::percent(changePercent(tick.bid, tick.bid_low)));
}

QString Client_Terminal::marketTimeText(qint64 serverTime)
{
    if (serverTime < 1)
        return kNoTime;
    if (serverTime > kLastShownSecond)
        return QString();
    // Ticks of one flush mostly share their second: format it once.
    if (serverTime != marketClockSecond) {
        marketClockText = formatTime(serverTime, tradeClient->serverTimeZone());
        marketClockSecond = serverTime;
    }
    return marketClockText;
}

void Client_Terminal::noteMarketText(int column, const QString &text)
{
    // Characters are a cheap stand-in for the width: only a longer text than
    // any before can need a wider table. Absurd prices from a faulty server
    // are not given the room: they may be cut, the layout stays.
    const int chars = qMin(int(text.size()), kMaxFittedChars);
    if (chars <= marketTextChars.value(column))
        return;
    marketTextChars[column] = chars;
    fitMarketWatchWidth();
}

void Client_Terminal::fitMarketWatchWidth()
{
    // Stretched columns share the table's width equally: the table is made
    // at least as wide as its visible columns times the widest one needs, so
    // that no price is cut to "1...." at the window's default size.
    QTableWidget *table = ui->symbolTableWidget;
    const QFontMetrics cellMetrics(table->font());
    const QFontMetrics headerMetrics(table->horizontalHeader()->font());
    int visible = 0;
    int widest = 0;
    for (int column = 0; column < table->columnCount(); ++column) {
        if (table->isColumnHidden(column))
            continue;
        ++visible;
        const QTableWidgetItem *header = table->horizontalHeaderItem(column);
        const int headerWidth = header ? headerMetrics.horizontalAdvance(header->text()) : 0;
        const int textWidth = cellMetrics.horizontalAdvance(QString(marketTextChars.value(column), QLatin1Char('0')));
        widest = qMax(widest, qMax(headerWidth, textWidth) + kCellPadding);
    }
    table->setMinimumWidth(visible * widest + 2 * table->frameWidth()
                           + table->verticalScrollBar()->sizeHint().width());
    // The tab widget between the table and the dock keeps the sizes it last
    // saw; the dock takes its minimum from them when it is laid out.
    for (QWidget *w = table->parentWidget(); w && w != this; w = w->parentWidget())
        w->updateGeometry();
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
    if (!item || refuseInReadOnlyMode())
        return;
    if (const QTableWidgetItem *symbol = ui->symbolTableWidget->item(item->row(), MarketSymbol))
        openNewOrder(symbol->text());
}

void Client_Terminal::on_actionNew_Order_triggered()
{
    if (refuseInReadOnlyMode())
        return;
    openNewOrder(selectedSymbol);
}

void Client_Terminal::openNewOrder(const QString &symbol)
{
    if (!symbol.isEmpty())
        newOrderDlg->setCurrentSymbol(symbol);
    newOrderDlg->setMode(TradeAction::NewOrder, 0);
    newOrderDlg->show();
}

void Client_Terminal::showTickContextMenu(QPoint pos)
{
    QTableWidget *table = ui->symbolTableWidget;
    const QTableWidgetItem *item = table->itemAt(pos);
    if (!item)
        return;
    const QTableWidgetItem *symbolItem = table->item(item->row(), MarketSymbol);
    if (!symbolItem)
        return;
    const QString symbol = symbolItem->text();

    QMenu menu(this);
    menu.addAction(ui->actionNew_Order);
    QAction *showChart = menu.addAction(tr("Show Chart"));
    QAction *changeColor = menu.addAction(tr("Change Color"));
    QAction *changeFontSize = menu.addAction(tr("Change Font Size"));
    menu.addSeparator();
    menu.addSeparator();
    QAction *hideSymbol = menu.addAction(tr("Hide Symbol"));
    QAction *addSymbol = menu.addAction(tr("Add Symbol"));
    QAction *columns = menu.addAction(tr("Columns"));

    const QAction *chosen = menu.exec(table->viewport()->mapToGlobal(pos));
    if (!chosen)
        return;
    if (chosen == ui->actionNew_Order) {
        // The action itself already ran its slot (the read-only warning, or
        // the dialog for the selected row); the right-clicked row wins.
        if (!readOnlyMode)
            openNewOrder(symbol);
    } else if (chosen == showChart) {
        showChartGraph(symbol);
    } else if (chosen == changeColor) {
        chooseMarketWatchColours();
    } else if (chosen == changeFontSize) {
        chooseMarketWatchFontSize();
    } else if (chosen == hideSymbol) {
        symbolStorage.setSymbolVisible(symbol, false);
    } else if (chosen == addSymbol) {
        showAddSymbolDialog();
    } else if (chosen == columns) {
        showColumnsMenu();
    }
}

void Client_Terminal::chooseMarketWatchColours()
{
    QMessageBox box(this);
    PlainMessageBox::showTextAsIs(box);
    box.setWindowTitle(tr("Change Table Color"));
    box.setText(tr("Change color for:"));
    QPushButton *oneColour = box.addButton(tr("one color"), QMessageBox::ActionRole);
    QPushButton *customDesign = box.addButton(tr("custom design"), QMessageBox::ActionRole);
    box.exec();
    QTableWidget *table = ui->symbolTableWidget;
    if (box.clickedButton() == oneColour) {
        const QColor colour = QColorDialog::getColor(Qt::white, this, tr("Select Table Color"));
        if (colour.isValid())
            table->setStyleSheet(QStringLiteral("QTableWidget { background-color: %1; alternate-background-color: %1;}")
                                     .arg(colour.name()));
    } else if (box.clickedButton() == customDesign) {
        const QColor base = QColorDialog::getColor(Qt::white, this, tr("Select Base Color"));
        if (!base.isValid())
            return;
        const QColor alternate = QColorDialog::getColor(QColor(240, 240, 240), this, tr("Select Alternate Color"));
        if (!alternate.isValid())
            return;
        table->setStyleSheet(QStringLiteral("QTableWidget { background-color: %1; alternate-background-color: %2; }")
                                 .arg(base.name(), alternate.name()));
    }
}

void Client_Terminal::chooseMarketWatchFontSize()
{
    const QStringList sizes = { QStringLiteral("7"),  QStringLiteral("8"),  QStringLiteral("9"),
                                QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12") };
    bool accepted = false;
    const QString size =
        QInputDialog::getItem(this, tr("Select Font Size"), tr("Font Size:"), sizes, 0, false, &accepted);
    if (!accepted || size.isEmpty())
        return;
    QTableWidget *table = ui->symbolTableWidget;
    QFont font = table->font();
    font.setPointSize(size.toInt());
    table->setFont(font);
    table->verticalHeader()->setDefaultSectionSize(size.toInt() + kFontSizeRowExtra);
    fitMarketWatchWidth();
}

void Client_Terminal::showColumnsMenu()
{
    QMenu menu(this);
    QTableWidget *table = ui->symbolTableWidget;
    for (int column = 0; column < MarketColumnCount; ++column) {
        QAction *action = menu.addAction(tr(kColumnMenuLabels[column]));
        action->setCheckable(true);
        action->setChecked(!table->isColumnHidden(column));
        connect(action, &QAction::toggled, this,
                [this, column](bool visible) { setSymbolColumnVisible(column, visible); });
    }
    menu.exec(QCursor::pos());
}

void Client_Terminal::setSymbolColumnVisible(int column, bool visible)
{
    QTableWidget *table = ui->symbolTableWidget;
    table->setColumnHidden(column, !visible);
    if (visible && (column == MarketChangeHigh || column == MarketChangeLow)) {
        for (auto row = marketRows.constBegin(); row != marketRows.constEnd(); ++row) {
            const TickData tick = symbolStorage.lastTick(row.key());
            if (!tick.symbol.isEmpty())
                writeChange(row.value(), tick);
        }
    }
    fitMarketWatchWidth();
}

void Client_Terminal::showAddSymbolDialog()
{
    ShowSymbolDialog dialog(this);
    dialog.exec();
}

void Client_Terminal::applyTableStyle(QTableWidget *table)
{
    QFont font = table->font();
    font.setPointSize(kStyleFontPoints);
    table->setFont(font);
    // The header keeps rows no lower than its font needs.
    table->verticalHeader()->setDefaultSectionSize(kStyleSectionSize);
    QHeaderView *header = table->horizontalHeader();
    header->setMinimumHeight(kStyleHeaderMinimumHeight);
    table->setAlternatingRowColors(true);
    for (int row = 0; row < table->rowCount(); ++row)
        table->setRowHeight(row, kStyleSectionSize);
    for (int column = 0; column < table->columnCount(); ++column)
        table->setColumnWidth(column, kStyleSectionSize);
    header->setSectionResizeMode(QHeaderView::Stretch);
    for (int column = 0; column < table->columnCount(); ++column) {
        if (QTableWidgetItem *item = table->horizontalHeaderItem(column))
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void Client_Terminal::applyTableHeaderLook(QTableWidget *table)
{
    QHeaderView *header = table->horizontalHeader();
    QFont headerFont = header->font();
    headerFont.setPointSize(kHeaderFontPoints);
    headerFont.setWeight(QFont::Normal);
    header->setFont(headerFont);
    header->setFixedHeight(QFontMetrics(headerFont).height() + 6);
    header->setStyleSheet(QString::fromLatin1(kHeaderStyle));
    QFont cellFont = table->font();
    cellFont.setPointSize(kHeaderTableFontPoints);
    table->setFont(cellFont);
    table->verticalHeader()->setDefaultSectionSize(QFontMetrics(cellFont).height() + 4);
}
