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
    table->horizontalHeader()->setSortIndicator(TimeColumn, Qt::AscendingOrder);
    table->setSortingEnabled(true);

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
    // With sorting on, each setItem would move the row under our hands.
    table->setSortingEnabled(false);
    const int row = table->rowCount();
    table->insertRow(row);

    auto *timeItem = new FooterItem(time.toString(QLatin1String(kTimeFormat)));
    table->setItem(row, TimeColumn, timeItem);
    table->setItem(row, SourceColumn, new FooterItem(server));
    timeItem->setData(kTimeRole, time);
    table->setItem(row, MessageColumn, new FooterItem(message));
    for (int column = 0; column < ColumnCount; ++column)
        table->item(row, column)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    widenToFit(table, TimeColumn, timeItem->text());
    widenToFit(table, SourceColumn, server);

    // The text form of the time sorts chronologically, and the sort is
    // stable, so lines of the same millisecond keep their arrival order.
    // Turning sorting on sorts by the indicator: one sort per line, by time,
    // also after the trader sorted by another column.
    table->horizontalHeader()->setSortIndicator(TimeColumn, Qt::AscendingOrder);
    table->setSortingEnabled(true);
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
