#include "summaryitemdelegate.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kClosePosition = 1;
constexpr int kMarkSize = 10;
} // namespace

SummaryItemDelegate::SummaryItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QRect SummaryItemDelegate::closeMarkRect(const QRect &cell)
{
    return QRect(cell.right() - kMarkSize - 4, cell.center().y() - kMarkSize / 2, kMarkSize, kMarkSize);
}

static qint64 ticketOf(const QModelIndex &index)
{
    return index.sibling(index.row(), SummaryItemDelegate::kTicketColumn).data().toString().toLongLong();
}

void SummaryItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (ticketOf(index) <= 0)
        return;
    const QRect mark = closeMarkRect(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 1.5));
    painter->drawLine(mark.topLeft(), mark.bottomRight());
    painter->drawLine(mark.topRight(), mark.bottomLeft());
    painter->restore();
}

bool SummaryItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const qint64 ticket = ticketOf(index);
        if (ticket > 0 && closeMarkRect(option.rect).adjusted(-3, -3, 3, 3).contains(mouse->pos())) {
            emit clicked(ticket, kClosePosition);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
