/*
 * Sizes a QTableWidget's columns so each gets at least what its header and the cells of the rows
 * in view need, as the table's style would lay them out. Model signals, the scroll bar and
 * filtered events only raise flags or widen a dirty row range, then post one queued settle. settle
 * either refits (clears all needs, remeasures headers and the rows in view) or measures just the
 * dirty or newly shown rows, so needs only grow between refits. arrange then fixes the columns
 * wider than an equal share of the width left and stretches the rest, unless any shown column is
 * Interactive.
 */
#include "columnfitter.h"

#include "summaryitemdelegate.h"

#include <QEvent>
#include <QHeaderView>
#include <QIcon>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QtMath>

namespace {

// Text widths a fitter remembers per font before it starts again.
constexpr int kMaxRememberedWidths = 4096;
// Wider than any cell: a close control measured in it takes its own size.
constexpr int kUnboundedWidth = 100000;

} // namespace

// The constructor parents the fitter to the table, so it is found again as a direct child and is
// destroyed with the table; every call for one table returns the same fitter.
ColumnFitter *ColumnFitter::of(QTableWidget *table)
{
    ColumnFitter *fitter = table->findChild<ColumnFitter *>(QString(), Qt::FindDirectChildrenOnly);
    return fitter ? fitter : new ColumnFitter(table);
}

// settle sees the flag and measures every column anew rather than only the dirty rows.
void ColumnFitter::refitSoon()
{
    refitPending = true;
    settleSoon();
}

// viewMoved makes settle measure all rows in view, not just the written ones, and arrange even
// when no need grew.
void ColumnFitter::fitSoon()
{
    viewMoved = true;
    settleSoon();
}

// Runs settle within this call rather than from the event loop.
void ColumnFitter::fitNow()
{
    viewMoved = true;
    settle();
}

// Each shown column counts at least the header's minimum section size, and a hidden one counts
// nothing. Example: needs 30, 0 and 80 with a minimum of 40 give 40 + 0 + 80 = 120.
int ColumnFitter::neededWidth() const
{
    int width = 0;
    const int least = table->horizontalHeader()->minimumSectionSize();
    for (const int need : columnNeeds())
        width += need > 0 ? qMax(need, least) : 0;
    return width;
}

// Watches the table, its viewport and its horizontal header; a resize or show of the header alone
// starts no fit. A font or style change on any of them drops every cached text width and overhead
// and marks the headers for remeasure. Returns false so the watched widget still handles every
// event.
bool ColumnFitter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
        // More rows or another width.
        if (watched == table->viewport() || watched == table)
            fitSoon();
        break;
    case QEvent::FontChange:
    case QEvent::StyleChange:
        fonts.clear();
        headersStale = true;
        refitSoon();
        break;
    default:
        break;
    }
    return false;
}

// Needs can shrink only here: cell and span needs restart at zero, so a column narrows once its
// long texts are gone. Headers are kept unless stale or a shown column lacks a measure.
void ColumnFitter::refit()
{
    refitPending = false;
    viewMoved = false;
    dirtyFirst = std::numeric_limits<int>::max();
    dirtyLast = -1;
    cellNeeds.fill(0, table->columnCount());
    spanNeeds.clear();
    if (!headersKnown())
        measureHeaders();
    const std::pair<int, int> rows = rowsInView();
    measure(rows.first, rows.second);
    arrange();
}

// Being the table's child is what lets of() find this fitter again.
ColumnFitter::ColumnFitter(QTableWidget *table)
    : QObject(table)
    , table(table)
{
    table->installEventFilter(this);
    table->viewport()->installEventFilter(this);
    table->horizontalHeader()->installEventFilter(this);
    // Scrolling brings unmeasured rows into view, so they are measured as a view move.
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, &ColumnFitter::fitSoon);
    const QAbstractItemModel *model = table->model();
    // dataChanged only widens the dirty row range; the structural signals below start a full
    // refit.
    connect(model, &QAbstractItemModel::dataChanged, this, &ColumnFitter::cellsChanged);
    // The rows come empty and are filled after: measured once they are.
    for (const auto changed : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                                &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved })
        connect(model, changed, this, &ColumnFitter::refitSoon);
    connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::refitSoon);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFitter::refitSoon);
    // A header text change voids headerNeeds, which refit rebuilds.
    connect(model, &QAbstractItemModel::headerDataChanged, this, [this] {
        headersStale = true;
        refitSoon();
    });
}

// At most one settle is queued at a time, so a burst of changes costs one. The flag is cleared
// before settle runs, so a change made during settle posts another.
void ColumnFitter::settleSoon()
{
    if (settlePosted)
        return;
    settlePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            settlePosted = false;
            settle();
        },
        Qt::QueuedConnection);
}

// A pending refit, a changed column count or an unmeasured header forces a full refit. Otherwise a
// view move measures all rows in view, else only the dirty rows that are in view. Example: rows 10
// to 40 in view and 35 to 60 dirty measure 35 to 40; dirty 0 to 5 gives first 10 > last 5, so
// nothing is measured until those rows scroll in. The dirty range is reset either way.
void ColumnFitter::settle()
{
    if (refitPending || cellNeeds.size() != table->columnCount() || !headersKnown()) {
        refit();
        return;
    }
    const std::pair<int, int> rows = rowsInView();
    const int first = viewMoved ? rows.first : qMax(rows.first, dirtyFirst);
    const int last = viewMoved ? rows.second : qMin(rows.second, dirtyLast);
    const bool moved = viewMoved;
    viewMoved = false;
    dirtyFirst = std::numeric_limits<int>::max();
    dirtyLast = -1;
    // Arranges only when a need grew or the view moved, so rewriting a cell at the same width sets
    // no sizes.
    if ((first <= last && measure(first, last)) || moved)
        arrange();
}

// A pending refit covers every cell, so the change is dropped.
void ColumnFitter::cellsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // A burst of cells written one by one into new rows (a history
    // loaded) costs a test here; they are measured once, after it.
    if (refitPending || !topLeft.isValid() || !bottomRight.isValid())
        return;
    // A reload tells of all its rows at once.
    if (topLeft.row() == 0 && topLeft.column() == 0 && bottomRight.row() == table->rowCount() - 1
        && bottomRight.column() == table->columnCount() - 1) {
        refitSoon();
        return;
    }
    // Writes in several places widen one range from the lowest to the highest row written.
    dirtyFirst = qMin(dirtyFirst, topLeft.row());
    dirtyLast = qMax(dirtyLast, bottomRight.row());
    settleSoon();
}

// An empty table gives { 0, -1 }; rowAt gives -1 where no row is, which for the first row is
// clamped to 0.
std::pair<int, int> ColumnFitter::rowsInView() const
{
    const int rows = table->rowCount();
    if (rows == 0)
        return { 0, -1 };
    const int height = table->viewport()->height();
    const int first = qMax(0, table->rowAt(0));
    // Below the last row the view shows them all; a view not laid out
    // yet shows one.
    const int last = table->rowAt(qMax(0, height - 1));
    return { first, last < 0 ? rows - 1 : last };
}

// Needs only grow here, and hidden rows are skipped. A cell spanning columns is measured uncapped
// and kept as a span need, then the index jumps past the span: a span of 3 at column 2 resumes at
// column 5.
bool ColumnFitter::measure(int firstRow, int lastRow)
{
    const int columns = table->columnCount();
    if (cellNeeds.size() != columns)
        cellNeeds.fill(0, columns);
    bool grew = false;
    for (int row = firstRow; row <= lastRow; ++row) {
        if (table->isRowHidden(row))
            continue;
        for (int column = 0; column < columns; ++column) {
            // Walking a row from its first column, a spanned cell is met
            // at the span's start. Our own summaries span: never cut.
            const int span = table->columnSpan(row, column);
            if (span > 1) {
                grew = noteSpan(column, span, cellNeed(row, column, false)) || grew;
                column += span - 1;
                continue;
            }
            const int need = cellNeed(row, column, true);
            if (need > cellNeeds[column]) {
                cellNeeds[column] = need;
                grew = true;
            }
        }
    }
    return grew;
}

// Span needs are keyed by start column and column count, keeping the largest. Returns true only
// when a span is new or widens.
bool ColumnFitter::noteSpan(int column, int count, int need)
{
    for (SpanNeed &span : spanNeeds) {
        if (span.column == column && span.count == count) {
            if (need <= span.need)
                return false;
            span.need = need;
            return true;
        }
    }
    spanNeeds.append({ column, count, need });
    return true;
}

// The text width plus the style's margins for the cell's font and icon size. In a
// SummaryItemDelegate column, an empty cell needs at least the close button's width, plus one for
// the grid line when the grid shows; a cell with text adds the close icon's width.
int ColumnFitter::cellNeed(int row, int column, bool capped)
{
    const QTableWidgetItem *item = table->item(row, column);
    const QString text = item ? item->data(Qt::DisplayRole).toString() : QString();
    const QVariant ownFont = item ? item->data(Qt::FontRole) : QVariant();
    // An item's font counts only where it says something: the rest is
    // the table's, as the delegate takes it.
    const QFont font =
        ownFont.isValid() ? qvariant_cast<QFont>(ownFont).resolve(table->font()) : table->font();
    QSize decoration;
    if (item) {
        const QVariant icon = item->data(Qt::DecorationRole);
        // Only a QIcon decoration counts; a null icon or any other type adds no icon room.
        if (icon.userType() == QMetaType::QIcon) {
            const QIcon shown = qvariant_cast<QIcon>(icon);
            if (!shown.isNull())
                decoration = shown.actualSize(decorationSize());
        }
    }
    FontWidths &widths = widthsOf(font);
    int need = (text.isEmpty() ? 0 : textWidth(widths, text, capped)) + overhead(widths, decoration);
    if (const auto *close = qobject_cast<const SummaryItemDelegate *>(table->itemDelegateForColumn(column))) {
        // The close icon stands at the right of a trade's text; an
        // order's button stands alone in its cell.
        const QRect cell(0, 0, kUnboundedWidth, table->rowHeight(row));
        need = text.isEmpty() ? qMax(need, close->closeButton(cell).width() + (table->showGrid() ? 1 : 0))
                              : need + close->closeIconRect(cell).width();
    }
    return need;
}

// The table's icon size when set, else a square of the style's small icon size.
QSize ColumnFitter::decorationSize() const
{
    if (table->iconSize().isValid())
        return table->iconSize();
    const int side = table->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, table);
    return QSize(side, side);
}

// Fonts are found by equality in a linear search; a new one is appended, and its widest digit is
// found once.
ColumnFitter::FontWidths &ColumnFitter::widthsOf(const QFont &font)
{
    for (FontWidths &widths : fonts) {
        if (widths.font == font)
            return widths;
    }
    fonts.emplace_back(font);
    return fonts.back();
}

// Capped texts keep maxChars characters. Digits become the font's widest, so "1.234" and "9.870"
// share one shape, W.WWW with W the widest digit. Widths are rounded up and cached per shape; at
// kMaxRememberedWidths shapes the cache is emptied rather than grown.
int ColumnFitter::textWidth(FontWidths &widths, const QString &text, bool capped)
{
    QString shape = capped && text.size() > maxChars ? text.left(maxChars) : text;
    for (QChar &c : shape) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = widths.widestDigit;
    }
    const auto known = widths.widths.constFind(shape);
    if (known != widths.widths.constEnd())
        return *known;
    if (widths.widths.size() >= kMaxRememberedWidths)
        widths.widths.clear();
    const int width = qCeil(widths.metrics.horizontalAdvance(shape));
    widths.widths.insert(shape, width);
    return width;
}

// Cached per font by icon width and height. The style sizes an item holding the text "0", the
// digit's advance is taken back, and one is added for the grid line when the grid shows, leaving
// what surrounds any text.
int ColumnFitter::overhead(FontWidths &widths, const QSize &decoration)
{
    const QPair<int, int> key(decoration.width(), decoration.height());
    const auto known = widths.overheads.constFind(key);
    if (known != widths.overheads.constEnd())
        return *known;
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.font = widths.font;
    option.fontMetrics = QFontMetrics(widths.font);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("0");
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.decorationAlignment = Qt::AlignCenter;
    if (decoration.isValid()) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.decorationSize = decoration;
    }
    const int styled = table->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), table).width();
    const int result =
        styled - qCeil(widths.metrics.horizontalAdvance(option.text)) + (table->showGrid() ? 1 : 0);
    widths.overheads.insert(key, result);
    return result;
}

// Also false after a font, style or header text change, or when the column count changed.
bool ColumnFitter::headersKnown() const
{
    if (headersStale || headerNeeds.size() != table->columnCount())
        return false;
    for (int column = 0; column < headerNeeds.size(); ++column) {
        if (headerNeeds[column] == 0 && !table->isColumnHidden(column))
            return false;
    }
    return true;
}

// Hidden columns keep 0, which headersKnown reads as unmeasured once they are shown.
void ColumnFitter::measureHeaders()
{
    headersStale = false;
    const QHeaderView *header = table->horizontalHeader();
    headerNeeds.fill(0, table->columnCount());
    // The style's own measure: the header's font, or the one its style
    // sheet draws in, with the margins and a sort indicator's room.
    for (int column = 0; column < headerNeeds.size(); ++column) {
        if (!table->isColumnHidden(column))
            headerNeeds[column] = header->sectionSizeHint(column);
    }
}

// Hidden columns need 0 and spans pass over them. A span's shortfall is split among its shown
// columns in rounded-up shares, each recomputed from what is still missing. Example: a need of 100
// over columns of 30 and 20 starts at 50; the first gets (50 + 1) / 2 = 25 and becomes 55, and the
// second gets the remaining 25 and becomes 45, 100 together.
QVector<int> ColumnFitter::columnNeeds() const
{
    const int columns = table->columnCount();
    QVector<int> needs(columns, 0);
    for (int column = 0; column < columns; ++column) {
        if (!table->isColumnHidden(column))
            needs[column] = qMax(headerNeeds.value(column), cellNeeds.value(column));
    }
    for (const SpanNeed &span : spanNeeds) {
        int shown = 0;
        int width = 0;
        for (int column = span.column; column < qMin(columns, span.column + span.count); ++column) {
            if (needs[column] > 0) {
                ++shown;
                width += needs[column];
            }
        }
        for (int column = span.column; shown > 0 && width < span.need; ++column) {
            if (needs[column] > 0) {
                const int more = (span.need - width + shown - 1) / shown;
                needs[column] += more;
                width += more;
                --shown;
            }
        }
    }
    return needs;
}

// Tells the callback the total need only when it changes. If any shown column is Interactive,
// sizes are left to the user and nothing is set. The arranging flag keeps a call made while
// sections are being changed from arranging again.
void ColumnFitter::arrange()
{
    const int needed = neededWidth();
    if (neededWidthChanged && needed != toldWidth) {
        toldWidth = needed;
        neededWidthChanged(needed);
    }
    QHeaderView *header = table->horizontalHeader();
    const int columns = table->columnCount();
    for (int column = 0; column < columns; ++column) {
        if (!table->isColumnHidden(column) && header->sectionResizeMode(column) == QHeaderView::Interactive)
            return;
    }
    if (arranging)
        return;
    arranging = true;
    QVector<int> needs = columnNeeds();
    const int least = header->minimumSectionSize();
    int shown = 0;
    for (int &need : needs) {
        if (need > 0) {
            need = qMax(need, least);
            ++shown;
        }
    }
    // Whoever needs more than an equal share of what is left takes what
    // it needs; the others share the rest, until no one is left short.
    QVector<bool> fixed(columns, false);
    int left = table->viewport()->width();
    // Example: a viewport of 300 with needs 200, 40 and 40: 200 × 3 exceeds 300, so the first is
    // fixed and 100 is left; 40 × 2 fits, so the other two stretch to 50 each. Fixing one column
    // lowers the share left for the rest, hence the repeated passes. qint64 keeps need × shown
    // from overflowing.
    for (bool more = true; more && shown > 0;) {
        more = false;
        for (int column = 0; column < columns; ++column) {
            if (needs[column] > 0 && !fixed[column] && qint64(needs[column]) * shown > left) {
                fixed[column] = true;
                left -= needs[column];
                --shown;
                more = true;
            }
        }
    }
    for (int column = 0; column < columns; ++column) {
        if (needs[column] == 0)
            continue;
        // Fixed columns get exactly their need and the others stretch. Modes and sizes are set
        // only when they differ from the header's.
        const QHeaderView::ResizeMode mode = fixed[column] ? QHeaderView::Fixed : QHeaderView::Stretch;
        if (header->sectionResizeMode(column) != mode)
            header->setSectionResizeMode(column, mode);
        if (fixed[column] && header->sectionSize(column) != needs[column])
            header->resizeSection(column, needs[column]);
    }
    arranging = false;
}
