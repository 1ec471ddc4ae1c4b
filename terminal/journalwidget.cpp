#include "journalwidget.h"

#include "footeritem.h"
#include "logger.h"

#include <QBrush>
#include <QColor>
#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { TimeColumn, SourceColumn, MessageColumn, ColumnCount };

const char *const kTimeFormat = "yyyy.MM.dd hh:mm:ss.zzz";
constexpr int kRowHeight = 12;
constexpr int kTimeRole = Qt::UserRole;
constexpr qint64 kRecentLineMs = 30 * 1000;
constexpr int kCellPadding = 12;

// At Qt's default width the time reads "2024.03.05 ..."; the column grows to
// show its text in the table's font. It never shrinks, so a column the trader
// widened stays as wide.
void widenToFit(QTableWidget *table, int column, const QString &text)
{
    const int needed = table->fontMetrics().horizontalAdvance(text) + kCellPadding;
    if (table->columnWidth(column) < needed)
        table->setColumnWidth(column, needed);
}

} // namespace

JournalWidget::JournalWidget(QWidget *parent)
    : QWidget(parent)
    , layout(new QVBoxLayout(this))
    , table(new QTableWidget(0, ColumnCount, this))
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table);

    // Fixed texts: the journal's headers are not translated.
    table->setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Source"), QStringLiteral("Message")});
    table->verticalHeader()->setVisible(false);
    // Compact rows; Qt raises this to the least height its font needs.
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->horizontalHeader()->setSectionResizeMode(MessageColumn, QHeaderView::Stretch);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The table sorts itself only when the trader clicks a header: a view
    // with sorting on sorts the whole table on every line, which a flood of
    // lines turns into minutes of a frozen window.
    QHeaderView *header = table->horizontalHeader();
    header->setSortIndicator(TimeColumn, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sortIndicatorChanged, table,
            [this](int column, Qt::SortOrder order) { table->sortItems(column, order); });

    table->installEventFilter(this);

    connect(Logger::instance(), &Logger::logMessage, this, &JournalWidget::addItem);
}

JournalWidget::~JournalWidget() = default;

bool JournalWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The program gives every widget its final font after the first lines.
    if (watched == table && event->type() == QEvent::FontChange) {
        for (int row = 0; row < table->rowCount(); ++row) {
            for (const int column : {TimeColumn, SourceColumn}) {
                if (const QTableWidgetItem *item = table->item(row, column))
                    widenToFit(table, column, item->text());
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void JournalWidget::clear()
{
    table->setRowCount(0);
}

void JournalWidget::addItem(QDateTime time, QString server, QString message)
{
    // A line after the trader sorted by another column puts the journal
    // back in time order first.
    QHeaderView *header = table->horizontalHeader();
    if (header->sortIndicatorSection() != TimeColumn || header->sortIndicatorOrder() != Qt::AscendingOrder)
        header->setSortIndicator(TimeColumn, Qt::AscendingOrder);

    auto *timeItem = new FooterItem(time.toString(QLatin1String(kTimeFormat)));
    timeItem->setData(kTimeRole, time);
    // The text form of the time sorts chronologically. The line goes after
    // every line of its time, so lines of one millisecond keep their arrival
    // order, and usually at the end.
    int row = table->rowCount();
    for (int low = 0; low < row;) {
        const int middle = low + (row - low) / 2;
        if (*timeItem < *table->item(middle, TimeColumn))
            row = middle;
        else
            low = middle + 1;
    }
    table->insertRow(row);
    table->setItem(row, TimeColumn, timeItem);
    table->setItem(row, SourceColumn, new FooterItem(server));
    table->setItem(row, MessageColumn, new FooterItem(message));
    for (int column = 0; column < ColumnCount; ++column)
        table->item(row, column)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    widenToFit(table, TimeColumn, timeItem->text());
    widenToFit(table, SourceColumn, server);
    table->scrollToBottom();
}

void JournalWidget::updateItem()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QBrush white(QColor(255, 255, 255, 255));
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem *timeItem = table->item(row, TimeColumn);
        if (!timeItem)
            continue;
        const QDateTime time = timeItem->data(kTimeRole).toDateTime();
        if (time.msecsTo(now) <= kRecentLineMs)
            continue;
        for (int column = 0; column < ColumnCount; ++column) {
            if (QTableWidgetItem *item = table->item(row, column))
                item->setBackground(white);
        }
    }
}
