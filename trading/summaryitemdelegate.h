#ifndef SUMMARYITEMDELEGATE_H
#define SUMMARYITEMDELEGATE_H

#include <QIcon>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

// The trade table's last column: the close icon at the right edge of a
// position row's cell. A click on it (press and release in the icon's
// strip) asks to close the row's position: `clicked` with the ticket of
// column 1 and TradeViews::ClosePositionKind. Order rows have a close button
// of their own and are left alone, and a double click on the icon is one
// click, not a second request nor an open of the order dialog.
class SummaryItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // A view as parent gets its double clicks on the icon held back.
    explicit SummaryItemDelegate(QObject *parent = nullptr);

    // The strip of a cell that takes the click, edges included.
    static QRect closeStrip(const QRect &cell);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void clicked(qint64 ticket, int kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool hasCloseIcon(const QModelIndex &index);
    static bool hits(const QRect &cell, const QMouseEvent *event);

    QIcon closeIcon;
    // The icon pressed and not yet released: only its own release closes.
    QPersistentModelIndex pressed;
};

#endif // SUMMARYITEMDELEGATE_H
