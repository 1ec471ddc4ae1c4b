// The main window's "History" tab: the closed positions, orders and deals of
// the last trade-history message with their footers, the menu the three
// tables share (which table, which period, the statement) and the HTML
// account statement.

#include "client_terminal.h"
#include "ui_client_terminal.h"

#include "accountstatement.h"
#include "filewriter.h"
#include "footeritem.h"
#include "historyviews.h"
#include "jsonread.h"
#include "logger.h"
#include "plainmessagebox.h"
#include "protocol.h"
#include "tradeclient.h"

#include <QDesktopServices>
#include <QDockWidget>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QTableWidget>
#include <QUrl>

using namespace HistoryViews;

namespace {

// Logger titles for the history period requests and for the saved statement.
const QString kHistoryRequestTitle = QStringLiteral("History Request");
const QString kReportRequestTitle = QStringLiteral("Report Request");
const Qt::ItemFlags kReadOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
const QSize kDateRangeDialogSize(400, 150);

// The elements of one array of the message; a missing or mistyped one is
// an empty table, and an element that is not an object reads as one
// without keys.
QJsonArray arrayOf(const QJsonObject &message, const char *key)
{
    // A missing or non-array key gives an empty array, so that table gets only its footer row.
    return JsonRead::array(message, QLatin1String(key)).value_or(QJsonArray());
}

// Puts one read-only FooterItem in each cell. The icon goes on the first cell only, and a null
// icon leaves it bare. Columns beyond the given cells get no item.
void writeRow(QTableWidget *table, int row, const QStringList &cells, const QIcon &icon)
{
    for (int column = 0; column < cells.size(); ++column) {
        auto *item = new FooterItem(cells.at(column));
        item->setFlags(kReadOnly);
        if (column == 0 && !icon.isNull())
            item->setIcon(icon);
        table->setItem(row, column, item);
    }
}

// Returns empty text for a cell without an item, such as the cells a footer span covers.
QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// Collects every cell's text row by row, footer row included; each list has the table's full
// column count.
QList<QStringList> tableTexts(const QTableWidget *table)
{
    QList<QStringList> rows;
    rows.reserve(table->rowCount());
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells.append(cellText(table, row, column));
        rows.append(cells);
    }
    return rows;
}

} // namespace

// ---------------------------------------------------------------------------
// History tables
// ---------------------------------------------------------------------------

void Client_Terminal::historyTableLoad(QJsonObject response)
{
    // All times are shown in the server's time zone as reported by the trade client.
    const QTimeZone zone = tradeClient->serverTimeZone();
    const QJsonArray positions = arrayOf(response, "positions");
    const QJsonArray orders = arrayOf(response, "orders");
    const QJsonArray deals = arrayOf(response, "deals");
    QTableWidget *positionTable = ui->positionTableWidget;
    QTableWidget *orderTable = ui->orderTableWidget;
    QTableWidget *dealTable = ui->dealTableWidget;
    // Each table gets its rows and its footer at once, not row by row.
    for (QTableWidget *table : { positionTable, orderTable, dealTable })
        table->setRowCount(0);
    // Each table gets room for every record plus one footer row. For example, 3 deals give 4 rows,
    // and the last row stays free for writeHistoryFooter.
    positionTable->setRowCount(positions.size() + 1);
    dealTable->setRowCount(deals.size() + 1);
    orderTable->setRowCount(orders.size() + 1);

    const QIcon buyIcon(QStringLiteral(":/icon/buy.png"));
    const QIcon sellIcon(QStringLiteral(":/icon/sell.png"));
    const QIcon orderIcon(QStringLiteral(":/icon/pending_order.png"));
    // Collects positions, deals and orders as they are read; the three footers are built from it
    // only after all rows are in.
    Totals totals;

    int row = 0;
    for (const QJsonValue &value : positions) {
        const ClosedPosition position = ClosedPosition::fromJson(value.toObject());
        totals.add(position);
        const TradeSide side = position.side();
        // A side that is neither buy nor sell gets no icon.
        const QIcon icon = side == TradeSide::Buy ? buyIcon : side == TradeSide::Sell ? sellIcon : QIcon();
        writeRow(positionTable, row++, positionCells(position, zone), icon);
    }
    applyTableStyle(positionTable);

    row = 0;
    for (const QJsonValue &value : deals) {
        const HistoryDeal deal = HistoryDeal::fromJson(value.toObject());
        totals.add(deal);
        // priceDigits combines the symbol storage's digit count with the deal's own digits field.
        const int digits = priceDigits(symbolStorage.symbolDigits(deal.symbol), deal.digits);
        const QIcon icon = deal.type == DealType::Buy ? buyIcon : deal.type == DealType::Sell ? sellIcon : QIcon();
        writeRow(dealTable, row++, dealCells(deal, zone, digits), icon);
    }
    applyTableStyle(dealTable);
    // The deal rows are tinted before the footers are written, so the footer row has no items yet
    // and is skipped.
    colorDealRows();

    row = 0;
    for (const QJsonValue &value : orders) {
        const HistoryOrder order = HistoryOrder::fromJson(value.toObject());
        totals.add(order);
        const int digits = priceDigits(symbolStorage.symbolDigits(order.symbol), order.digits);
        // Every order row gets the pending-order icon, whatever its type.
        writeRow(orderTable, row++, orderCells(order, zone, digits), orderIcon);
    }
    // As the other two: the look it was built with keeps rows sized for a
    // smaller font than the window gives its tables, and cuts their texts.
    applyTableStyle(orderTable);

    // The footers go into the spare last rows once the totals cover all three lists.
    writeHistoryFooter(positionTable, kPositionsFooterSpan, positionsFooter(totals));
    writeHistoryFooter(orderTable, kOrdersFooterSpan, ordersFooter(totals));
    writeHistoryFooter(dealTable, kDealsFooterSpan, dealsFooter(totals));
}

void Client_Terminal::writeHistoryFooter(QTableWidget *table, int span, const QString &text)
{
    // The last row, kept free by historyTableLoad's extra row.
    const int row = table->rowCount() - 1;
    auto *item = new FooterItem(text);
    item->setFlags(kReadOnly);
    item->setFont(summaryFont);
    // FooterRole marks the row so that statementInput can tell a footer from a data row.
    item->setData(FooterItem::FooterRole, true);
    table->setItem(row, 0, item);
    // The one item spans `span` columns, and the cells it covers stay without items.
    table->setSpan(row, 0, 1, span);
}

// Tints whole rows by their comment text. A row with no comment item, or a comment dealTint gives
// no valid colour for, keeps its background.
void Client_Terminal::colorDealRows()
{
    QTableWidget *table = ui->dealTableWidget;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *comment = table->item(row, DealComment);
        if (!comment)
            continue;
        const QColor tint = dealTint(comment->text());
        if (!tint.isValid())
            continue;
        for (int column = 0; column < table->columnCount(); ++column) {
            if (QTableWidgetItem *item = table->item(row, column))
                item->setBackground(QBrush(tint, Qt::SolidPattern));
        }
    }
}

// 0 shows positions, 1 orders and 2 deals, with exactly one table visible. Any other value changes
// nothing.
void Client_Terminal::historySwitch(int index)
{
    if (index < 0 || index > 2)
        return;
    ui->positionTableWidget->setVisible(index == 0);
    ui->orderTableWidget->setVisible(index == 1);
    ui->dealTableWidget->setVisible(index == 2);
}

void Client_Terminal::showPositionHistory()
{
    historySwitch(0);
}

// ---------------------------------------------------------------------------
// History menu and periods
// ---------------------------------------------------------------------------

void Client_Terminal::historyTableContext(QPoint pos)
{
    // The point is in the viewport's coordinates of the table that asked.
    auto *table = qobject_cast<QTableWidget *>(sender());
    // When the slot is not triggered by a table's signal, the position table's viewport is used to
    // map the point.
    const QWidget *origin = table ? table->viewport() : ui->positionTableWidget->viewport();

    QMenu menu;
    QAction *showPositions = menu.addAction(tr("Positions"));
    QAction *showOrders = menu.addAction(tr("Orders"));
    QAction *showDeals = menu.addAction(tr("Deals"));
    QMenu *periodMenu = menu.addMenu(tr("Period"));
    // The order of these actions must follow the period values, because both the check mark and
    // requestHistoryPeriod use an action's index as its period.
    const QList<QAction *> periods = { periodMenu->addAction(tr("Today")), periodMenu->addAction(tr("This week")),
                                       periodMenu->addAction(tr("This month")), periodMenu->addAction(tr("All")),
                                       periodMenu->addAction(tr("Custom date")) };
    // A custom range has no mark: it is not one of the fixed periods.
    if (historyPeriod >= Today && historyPeriod <= AllHistory)
        periods.at(historyPeriod)->setIcon(QIcon(QStringLiteral(":/icon/check.png")));
    QMenu *reportMenu = menu.addMenu(tr("Report"));
    QAction *htmlReport = reportMenu->addAction(tr("HTML (Internet Explorer)"));

    // Blocks until the menu closes; a null result means it was dismissed without a choice.
    QAction *chosen = menu.exec(origin->mapToGlobal(pos));
    if (!chosen)
        return;
    if (chosen == showPositions)
        showPositionHistory();
    else if (chosen == showOrders)
        historySwitch(1);
    else if (chosen == showDeals)
        historySwitch(2);
    else if (chosen == htmlReport)
        saveAccountStatement();
    else if (periods.contains(chosen))
        requestHistoryPeriod(periods.indexOf(chosen));
}

// The fixed periods call requestTradeHistory with -1, -7 or -30, or send the all-history request.
// Only these cases store and log the period here. CustomDates hands over to the dialog, which
// stores the period itself, and unknown values do nothing.
void Client_Terminal::requestHistoryPeriod(int period)
{
    QString name;
    switch (period) {
    case Today:
        tradeClient->requestTradeHistory(-1);
        name = QStringLiteral("Today");
        break;
    case ThisWeek:
        tradeClient->requestTradeHistory(-7);
        name = QStringLiteral("This week");
        break;
    case ThisMonth:
        tradeClient->requestTradeHistory(-30);
        name = QStringLiteral("This month");
        break;
    case AllHistory:
        tradeClient->sendRequest(allHistoryRequest());
        name = QStringLiteral("All");
        break;
    case CustomDates:
        requestCustomHistory();
        return;
    default:
        return;
    }
    historyPeriod = period;
    Logger::instance()->log(kHistoryRequestTitle, QStringLiteral("Requested period: %1").arg(name));
}

void Client_Terminal::requestCustomHistory()
{
    // Both ends of the range are prefilled with today's date as yyyy-MM-dd.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Select Custom Date Range"));
    dialog.setLabelText(tr("Enter the start and the end date:"));
    dialog.setTextValue(QStringLiteral("%1 to %2").arg(today, today));
    // The dialog makes its layout on first use and lets it fit the
    // dialog's height to the contents.
    dialog.sizeHint();
    if (dialog.layout())
        dialog.layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    dialog.setFixedSize(kDateRangeDialogSize);
    // Cancelling, or leaving the text empty, sends nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.textValue().isEmpty())
        return;

    QDate first;
    QDate last;
    // Only the None case goes on with the first and last dates. Each error shows its own warning
    // and sends nothing.
    switch (readDateRange(dialog.textValue(), &first, &last)) {
    case DateRangeError::NotTwoDates:
        PlainMessageBox::warning(this, tr("Input Error"), tr("Please use the format: YYYY-MM-DD to YYYY-MM-DD."));
        return;
    case DateRangeError::InvalidDate:
        PlainMessageBox::warning(this, tr("Invalid Date Format"), tr("Please enter valid dates in the format YYYY-MM-DD."));
        return;
    case DateRangeError::EndBeforeStart:
        PlainMessageBox::warning(this, tr("Invalid Dates"), tr("The start date must be before or equal to the end date."));
        return;
    case DateRangeError::None:
        break;
    }
    tradeClient->sendRequest(customHistoryRequest(first, last));
    // The menu shows CustomDates without any check mark.
    historyPeriod = CustomDates;
    Logger::instance()->log(kHistoryRequestTitle, QStringLiteral("Requested period: Custom date from %1 to %2")
                                                      .arg(first.toString(Qt::TextDate), last.toString(Qt::TextDate)));
}

// ---------------------------------------------------------------------------
// Account statement
// ---------------------------------------------------------------------------

AccountStatement::Input Client_Terminal::statementInput() const
{
    AccountStatement::Input input;
    input.login = accountLogin;
    input.clientName = clientName;
    input.group = clientGroup;
    input.server = serverName;
    // The statement is dated with the local date at the moment of saving.
    input.dated = QDate::currentDate();
    input.balance = balance;
    // The account line is the text of the toolbox dock's title label. A title bar that is not a
    // QLabel leaves the line empty.
    if (const auto *line = qobject_cast<const QLabel *>(ui->toolboxDockWidget->titleBarWidget()))
        input.accountLine = line->text();
    // Only a footer row: the table is empty before the first history and
    // after a new connection.
    const QTableWidget *deals = ui->dealTableWidget;
    // For an empty table the row is -1 and item() gives null, so dealsFooter stays empty.
    if (const QTableWidgetItem *last = deals->item(deals->rowCount() - 1, 0)) {
        if (last->data(FooterItem::FooterRole).toBool())
            input.dealsFooter = last->text();
    }
    // Cell texts are taken as displayed, so the statement repeats the tables' own formatting.
    input.closedPositions = tableTexts(ui->positionTableWidget);
    input.openTrades = tableTexts(ui->tradeTableWidget);
    return input;
}

void Client_Terminal::saveAccountStatement()
{
    // Proposes ReportHistory-<login>.html as the file name.
    const QString path = QFileDialog::getSaveFileName(this, tr("Save File"),
                                                      AccountStatement::defaultFileName(accountLogin),
                                                      tr("HTML Files(*.html)"));
    if (path.isEmpty())
        return; // cancelled

    // All or nothing: a failed write leaves an earlier statement of that
    // name as it was.
    QString reason;
    // The page is built only after a path has been chosen. On failure, reason holds the writer's
    // message, which is both logged and shown.
    if (!FileWriter::replace(path, AccountStatement::toXhtml(statementInput()), FileWriter::Access::Default,
                             &reason)) {
        Logger::instance()->log(kReportRequestTitle,
                                QStringLiteral("HTML report could not be saved as %1: %2").arg(path, reason));
        PlainMessageBox::critical(this, tr("Error"), tr("The statement could not be saved as %1: %2").arg(path, reason));
        return;
    }
    Logger::instance()->log(kReportRequestTitle, QStringLiteral("Requested HTML report saved as: %1").arg(path));
    // Opens the saved file with the system's default handler for local files.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
