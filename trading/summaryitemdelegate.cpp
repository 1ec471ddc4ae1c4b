#include "summaryitemdelegate.h"

#include "tradeviews.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The width of the strip at the cell's right edge that takes the click.
constexpr int kStripWidth = 20;
} // namespace

SummaryItemDelegate::SummaryItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , closeIcon(QStringLiteral(":/icon/Close.ico"))
{
    // The view announces a double click before it asks the delegate, so the
    // delegate cannot refuse it there: it is held back on its way in.
    if (auto *view = qobject_cast<QAbstractItemView *>(parent))
        view->viewport()->installEventFilter(this);
}

QRect SummaryItemDelegate::closeStrip(const QRect &cell)
{
    return QRect(QPoint(cell.right() - (kStripWidth - 1), cell.top()), QPoint(cell.right(), cell.bottom()));
}

bool SummaryItemDelegate::hasCloseIcon(const QModelIndex &index)
{
    const QAbstractItemModel *model = index.model();
    return model && index.column() == model->columnCount(index.parent()) - 1
        && index.sibling(index.row(), TradeViews::TradeSymbol).data(TradeViews::RowTagRole)
               == QVariant(TradeViews::positionTag());
}

bool SummaryItemDelegate::hits(const QRect &cell, const QMouseEvent *event)
{
    return closeStrip(cell).contains(event->localPos().toPoint());
}

void SummaryItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.backgroundBrush = QBrush(Qt::transparent, Qt::SolidPattern);
    QStyledItemDelegate::paint(painter, opt, index);
    if (hasCloseIcon(index))
        closeIcon.paint(painter, option.rect, Qt::AlignRight | Qt::AlignVCenter, QIcon::Normal, QIcon::Off);
}

bool SummaryItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) && hasCloseIcon(index)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool onIcon = mouse->button() == Qt::LeftButton && hits(option.rect, mouse);
        if (type == QEvent::MouseButtonPress) {
            pressed = onIcon ? QPersistentModelIndex(index) : QPersistentModelIndex();
        } else {
            const bool click = onIcon && pressed == index;
            pressed = QPersistentModelIndex();
            if (click) {
                const qint64 ticket =
                    index.sibling(index.row(), TradeViews::TradeTicket).data().toString().toLongLong();
                emit clicked(ticket, TradeViews::ClosePositionKind);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool SummaryItemDelegate::eventFilter(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<QAbstractItemView *>(parent());
    if (!view || watched != view->viewport())
        return QStyledItemDelegate::eventFilter(watched, event); // an editor's events
    if (event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QModelIndex index = view->indexAt(mouse->pos());
    if (!hasCloseIcon(index) || !hits(view->visualRect(index), mouse))
        return false;
    pressed = QPersistentModelIndex();
    return true;
}
