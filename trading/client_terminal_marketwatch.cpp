// The main window's market watch: the symbol table with live prices and
// their colours, its filter, menus and double click; the tick fan-out
// `onPrice`; and the look every data table of the main window shares, with
// the widths of its columns.

#include "client_terminal.h"
#include "ui_client_terminal.h"

#include "chartwindowindex.h"
#include "columnfitter.h"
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
#include <QDockWidget>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <cmath>
#include <optional>
#include <utility>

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

// The shared table style: its font, and the row size it starts from before
// the header raises it to what the font needs.
constexpr int kStyleFontPoints = 8;
constexpr int kStyleRowHeight = 4;
constexpr int kStyleHeaderMinimumHeight = 16;
// The header look of the trade, exposure and history tables.
constexpr int kHeaderFontPoints = 8;
constexpr int kHeaderTableFontPoints = 7;
// A row chosen with "Change Font Size" is this much higher than the points.
constexpr int kFontSizeRowExtra = 5;
// The longest text, in characters, a column of the market watch is widened
// for: absurd prices from a faulty server are not given the room, they may
// be cut; the layout stays.
constexpr int kMaxFittedChars = 12;
// Beyond the last second a date can show: such a time is no time at all.
constexpr qint64 kLastShownSecond = 253402300799; // 9999-12-31 23:59:59 UTC

const QString kNoTime = QStringLiteral("00:00:00");
const QString kNoChange = QStringLiteral("0.00%");

const QColor kRising(Qt::blue);
const QColor kFalling(Qt::red);
const QColor kUnchanged(Qt::black);

double changePercent(double price, double extreme)
{
    return price == 0 ? 0.0 : (price - extreme) / price * 100.0;
}

// A double tells apart every two decimals of this many significant digits.
constexpr int kDistinctDigits = 15;

// A price text as the number formats write it: digits with at most one
// point, no sign, no leading zero before another digit. Gives the length of
// its integer part.
bool isPlainFixed(const QString &text, int *integerLength)
{
    int digits = 0;
    int point = -1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && point < 0 && i > 0 && i + 1 < text.size())
            point = i;
        else
            return false;
    }
    *integerLength = point < 0 ? int(text.size()) : point;
    return digits > 0 && digits <= kDistinctDigits && !(*integerLength > 1 && text.at(0) == QLatin1Char('0'));
}

// The order of two different price texts of the same number of decimals,
// found from their digits: each reads as a distinct double, so it is the
// order of the numbers they read as, and of any value that formats to the
// first against the number the second reads as. None when the texts are of
// another form and must be read.
std::optional<int> orderOfTexts(const QString &text, const QString &shown)
{
    int integer = 0;
    int shownInteger = 0;
    if (!isPlainFixed(text, &integer) || !isPlainFixed(shown, &shownInteger)
        || text.size() - integer != shown.size() - shownInteger)
        return std::nullopt;
    if (integer != shownInteger)
        return integer < shownInteger ? -1 : 1;
    const int order = text.compare(shown);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

QRgb colourOf(int order)
{
    return (order > 0 ? kRising : order < 0 ? kFalling : kUnchanged).rgb();
}

} // namespace

// A cell of the market watch holds nothing of its own: it shows the text and
// colour the window keeps for its row and column, so that neither a tick
// nor a rebuild writes an item. Rows come and go at the end only and the
// table never sorts: a cell keeps its row and column for life.
class Client_Terminal::MarketCell : public QTableWidgetItem
{
public:
    MarketCell(const Client_Terminal *terminal, int row, int column)
        : terminal(terminal)
        , cellRow(row)
        , cellColumn(column)
    {
    }

    QVariant data(int role) const override
    {
        const std::vector<MarketRowState> &rows = terminal->marketRowStates;
        if (cellRow < int(rows.size())) {
            const MarketRowState &state = rows[size_t(cellRow)];
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return state.texts[cellColumn];
            if (role == Qt::ForegroundRole && state.colours[cellColumn])
                return QBrush(QColor(state.colours[cellColumn]));
        }
        return QTableWidgetItem::data(role);
    }

private:
    const Client_Terminal *terminal;
    const int cellRow;
    const int cellColumn;
};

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
    marketDockFormMinimum = ui->marketDockWidget->minimumSize();
    ColumnFitter *fitter = ColumnFitter::of(market);
    fitter->setMaxChars(kMaxFittedChars);
    fitter->setNeededWidthChanged([this, market](int columnsWidth) {
        // At least as wide as the columns need side by side, so that no
        // price or header is cut at the window's default size.
        market->setMinimumWidth(columnsWidth + 2 * market->frameWidth()
                                + market->verticalScrollBar()->sizeHint().width());
        // A docked dock takes the minimum of its contents as its own minimum
        // and never gives it back: a font made larger once kept the markets
        // dock wide for good, and the charts squeezed. It starts from the
        // form's again at each change; the dock keeps the width the trader
        // gave it and goes back to it once the table lets it.
        ui->marketDockWidget->setMinimumSize(marketDockFormMinimum);
        // The tab widget between the table and the dock keeps the sizes it
        // last saw; the dock takes its minimum from them when it is laid out.
        for (QWidget *w = market->parentWidget(); w && w != this; w = w->parentWidget())
            w->updateGeometry();
    });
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
    const auto kept = [this](const QString &symbol) {
        return symbolFilter.isEmpty() || symbol.toUpper().contains(symbolFilter);
    };
    int rows = 0;
    for (const QString &symbol : qAsConst(marketSymbols))
        rows += kept(symbol) ? 1 : 0;
    // As an emptied and refilled table would: no row selected, the top in view.
    table->selectionModel()->clear();
    // Rows come and go at the end, and the row of a symbol that stays is
    // only renumbered: freeing every item and entry and making them anew
    // bound a long list by the allocator.
    const int oldRows = table->rowCount();
    table->setRowCount(rows);
    table->scrollToTop();
    marketRowStates.resize(size_t(rows));
    // A new list comes with every login: the zone may be another one.
    marketClockSecond = 0;
    // The rows before this one are rewritten already: an entry that points
    // to one of them showing its symbol was set in this rebuild.
    const auto setHere = [this](const QString &symbol, int row) {
        return row < int(marketRowStates.size()) && marketRowStates[size_t(row)].texts[MarketSymbol] == symbol;
    };
    int row = -1;
    int listed = 0;
    for (const QString &symbol : qAsConst(marketSymbols)) {
        if (!kept(symbol))
            continue;
        ++row;
        // A symbol listed twice is found at its first row.
        const auto entry = marketRows.find(symbol);
        if (entry == marketRows.end()) {
            marketRows.insert(symbol, row);
            ++listed;
        } else if (*entry >= row || !setHere(symbol, *entry)) {
            *entry = row;
            ++listed;
        }
        // The specification's digits, not the tick's: a symbol that never
        // ticked still shows its prices' form.
        const TickData tick = symbolStorage.lastTick(symbol);
        const int digits = symbolStorage.symbolDigits(symbol);
        // A rebuilt row has no colours of its own.
        MarketRowState &state = marketRowStates[size_t(row)];
        state = MarketRowState();
        state.spread = NumberFormat::points(tick.bid, tick.ask, digits);
        state.second = tick.server_time;
        QString *texts = state.texts;
        texts[MarketSymbol] = symbol;
        texts[MarketBid] = NumberFormat::price(tick.bid, digits);
        texts[MarketAsk] = NumberFormat::price(tick.ask, digits);
        texts[MarketSpread] = QString::number(state.spread);
        texts[MarketHigh] = NumberFormat::price(tick.ask_high, digits);
        texts[MarketLow] = NumberFormat::price(tick.bid_low, digits);
        texts[MarketTime] = marketTimeText(tick.server_time);
        texts[MarketChangeHigh] = kNoChange;
        texts[MarketChangeLow] = kNoChange;
        for (int column = 0; column < MarketColumnCount; ++column)
            noteMarketText(column, texts[column]);
        // A shown change column tells the truth of the last tick at once.
        if (!tick.symbol.isEmpty())
            writeChange(row, tick);
    }
    {
        // One repaint of the whole table below instead of a signal per cell.
        const QSignalBlocker quiet(table->model());
        for (int added = oldRows; added < rows; ++added) {
            for (int column = 0; column < MarketColumnCount; ++column)
                table->setItem(added, column, new MarketCell(this, added, column));
        }
    }
    // The symbols that left: walked only when there are some.
    if (marketRows.size() > listed) {
        for (auto entry = marketRows.begin(); entry != marketRows.end();) {
            if (setHere(entry.key(), *entry))
                ++entry;
            else
                entry = marketRows.erase(entry);
        }
    }
    table->viewport()->update();
    const QFont font = table->font();
    applyTableStyle(table);
    // A longer text has fitted the table already; a font size chosen before
    // has just been put back.
    if (table->font() != font)
        fitMarketWatchWidth();
}

void Client_Terminal::updateSymbolRow(const TickData &tick)
{
    const auto found = marketRows.constFind(tick.symbol);
    if (found == marketRows.constEnd())
        return;
    const int row = *found;
    MarketRowState &shown = marketRowStates[size_t(row)];
    QString *texts = shown.texts;
    const int digits = NumberFormat::displayDigits(tick.digits);
    unsigned changed = 0; // a bit per column
    const auto paint = [&](int column, QRgb colour) {
        if (shown.colours[column] == colour)
            return;
        shown.colours[column] = colour;
        changed |= 1u << column;
    };
    const auto write = [&](int column, const QString &text) {
        texts[column] = text;
        noteMarketText(column, text);
        changed |= 1u << column;
    };
    // Each movement is judged against what the cell shows, so it is the
    // change the trader can see.
    const auto writePrice = [&](int column, ShownPrice &price, double value) {
        const QString &shownText = texts[column];
        const bool sameValue = value == price.made && std::signbit(value) == std::signbit(price.made)
            && digits == price.madeDigits;
        const QString text = sameValue ? shownText : NumberFormat::price(value, digits);
        std::optional<int> order;
        if (text != shownText)
            order = orderOfTexts(text, shownText);
        if (!order) {
            if (!price.valueRead) {
                price.value = shownText.toDouble(); // 0 when it is no number
                price.valueRead = true;
            }
            order = value > price.value ? 1 : value < price.value ? -1 : 0;
        }
        paint(column, colourOf(*order));
        if (text != shownText) {
            price.valueRead = false;
            write(column, text);
        }
        price.made = value;
        price.madeDigits = digits;
    };
    writePrice(MarketBid, shown.bid, tick.bid);
    writePrice(MarketAsk, shown.ask, tick.ask);
    const int spread = NumberFormat::points(tick.bid, tick.ask, digits);
    paint(MarketSpread, colourOf(spread > shown.spread ? 1 : spread < shown.spread ? -1 : 0));
    if (spread != shown.spread) {
        shown.spread = spread;
        write(MarketSpread, QString::number(spread));
    }

    // The day's high and low move seldom: formatted only when they do.
    if (shown.high != tick.ask_high || shown.low != tick.bid_low || shown.digits != digits) {
        paint(MarketHigh, kRising.rgb());
        paint(MarketLow, kFalling.rgb());
        write(MarketHigh, NumberFormat::price(tick.ask_high, digits));
        write(MarketLow, NumberFormat::price(tick.bid_low, digits));
        shown.high = tick.ask_high;
        shown.low = tick.bid_low;
        shown.digits = digits;
    }

    if (shown.second != tick.server_time) {
        texts[MarketTime] = marketTimeText(tick.server_time);
        shown.second = tick.server_time;
        changed |= 1u << MarketTime;
    }
    if (writeChange(row, tick))
        changed |= 1u << MarketChangeHigh | 1u << MarketChangeLow;
    repaintCells(ui->symbolTableWidget, row, changed);
}

void Client_Terminal::repaintCells(QTableWidget *table, int row, unsigned columns)
{
    if (!columns)
        return;
    // Each run of neighbouring changed cells is one rectangle, so that the
    // region to repaint grows by one union per run, not per cell; like the
    // view's own cell rectangles, it leaves out the grid line below and to
    // the right, which would otherwise be painted anew and costs more than
    // the cells.
    QWidget *viewport = table->viewport();
    const int grid = table->showGrid() ? 1 : 0;
    const int top = table->rowViewportPosition(row);
    const int height = table->rowHeight(row) - grid;
    if (top >= viewport->height() || top + height <= 0)
        return;
    const int count = table->columnCount();
    for (int first = 0; first < count; ++first) {
        if (!(columns >> first & 1u))
            continue;
        int last = first;
        while (last + 1 < count && (columns >> (last + 1) & 1u))
            ++last;
        const int left = table->columnViewportPosition(first);
        viewport->update(left, top, table->columnViewportPosition(last) + table->columnWidth(last) - grid - left,
                         height);
        first = last;
    }
}

bool Client_Terminal::writeChange(int row, const TickData &tick)
{
    // Hidden at start and mostly left so: they are filled when shown.
    const QTableWidget *table = ui->symbolTableWidget;
    QString *texts = marketRowStates[size_t(row)].texts;
    bool written = false;
    if (!table->isColumnHidden(MarketChangeHigh)) {
        texts[MarketChangeHigh] = NumberFormat::percent(changePercent(tick.ask, tick.ask_high));
        written = true;
    }
    if (!table->isColumnHidden(MarketChangeLow)) {
        texts[MarketChangeLow] = NumberFormat::percent(changePercent(tick.bid, tick.bid_low));
        written = true;
    }
    return written;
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
    // Ticks write no item and tell the model nothing. Characters are a cheap
    // stand-in for the width: only a longer text than any before can need a
    // wider column. Absurd prices from a faulty server are not given the
    // room: they may be cut, the layout stays.
    const int chars = qMin(int(text.size()), kMaxFittedChars);
    if (chars <= marketTextChars.value(column))
        return;
    marketTextChars[column] = chars;
    fitMarketWatchWidth();
}

void Client_Terminal::fitMarketWatchWidth()
{
    // The columns tell the table's minimum when they change (setUpMarketWatch).
    ColumnFitter::of(ui->symbolTableWidget)->fitNow();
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
        table->viewport()->update();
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
    table->verticalHeader()->setDefaultSectionSize(kStyleRowHeight);
    QHeaderView *header = table->horizontalHeader();
    header->setMinimumHeight(kStyleHeaderMinimumHeight);
    table->setAlternatingRowColors(true);
    // The header has just sized every row it could: a row asked again costs
    // the header its minimum size anew, thousands of times over.
    const int rowHeight = table->verticalHeader()->defaultSectionSize();
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->rowHeight(row) != rowHeight)
            table->setRowHeight(row, kStyleRowHeight);
    }
    // Arranged anew for the rows just written, also where the trader had
    // taken the columns over.
    header->setSectionResizeMode(QHeaderView::Stretch);
    for (int column = 0; column < table->columnCount(); ++column) {
        if (QTableWidgetItem *item = table->horizontalHeaderItem(column))
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    ColumnFitter::of(table)->refitSoon();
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
