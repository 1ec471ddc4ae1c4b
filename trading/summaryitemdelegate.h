#ifndef SUMMARYITEMDELEGATE_H
#define SUMMARYITEMDELEGATE_H

#include <QStyledItemDelegate>

// The trade table's profit column: a click on the close mark at the cell's
// right edge asks to close the row's position (kind 1).
class SummaryItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit SummaryItemDelegate(QObject *parent = nullptr);

    // The column that holds the row's ticket.
    static constexpr int kTicketColumn = 1;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void clicked(qint64 ticket, int kind);

private:
    static QRect closeMarkRect(const QRect &cell);
};

#endif // SUMMARYITEMDELEGATE_H
