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
const char *const kTimeShape = "0000.00.00 00:00:00.000"; // the format's texts, digit for digit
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

// The time format with every digit the widest digit of the font: no time of
// the format is wider, so the column is measured once per font, not per line.
QString widestTimeText(const QFontMetrics &metrics)
{
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    }
    return QString::fromLatin1(kTimeShape).replace(QLatin1Char('0'), widest);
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
    widenColumns(QString());

    connect(Logger::instance(), &Logger::logMessage, this, &JournalWidget::addItem);
}

JournalWidget::~JournalWidget() = default;

bool JournalWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The program gives every widget its final font after the first lines.
    if (watched == table && event->type() == QEvent::FontChange) {
        m_widestTime.clear();
        const QSet<QString> sources = m_sources;
        m_sources.clear();
        for (const QString &source : sources)
            widenColumns(source);
        widenColumns(QString());
    }
    return QWidget::eventFilter(watched, event);
}

void JournalWidget::widenColumns(const QString &newSource)
{
    if (m_widestTime.isEmpty()) {
        m_widestTime = widestTimeText(table->fontMetrics());
        widenToFit(table, TimeColumn, m_widestTime);
    }
    // A few titles make every line: each is measured once per font.
    if (!newSource.isNull() && !m_sources.contains(newSource)) {
        m_sources.insert(newSource);
        widenToFit(table, SourceColumn, newSource);
    }
}

void JournalWidget::scrollToNewestSoon()
{
    // Scrolling lays out the whole table, every row, as does the view after
    // rows came: once per pass of the event loop, not per line of a burst.
    if (m_scrollPending)
        return;
    m_scrollPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_scrollPending = false;
            table->scrollToBottom();
        },
        Qt::QueuedConnection);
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
    // order: usually at the end, found with one comparison.
    int row = table->rowCount();
    if (row > 0 && *timeItem < *table->item(row - 1, TimeColumn)) {
        --row;
        for (int low = 0; low < row;) {
            const int middle = low + (row - low) / 2;
            if (*timeItem < *table->item(middle, TimeColumn))
                row = middle;
            else
                low = middle + 1;
        }
    }
    table->insertRow(row);
    table->setItem(row, TimeColumn, timeItem);
    table->setItem(row, SourceColumn, new FooterItem(server));
    table->setItem(row, MessageColumn, new FooterItem(message));
    for (int column = 0; column < ColumnCount; ++column)
        table->item(row, column)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (timeItem->text().size() != m_widestTime.size())
        widenToFit(table, TimeColumn, timeItem->text()); // a year beyond four digits
    widenColumns(server);
    scrollToNewestSoon();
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
