#ifndef SUMMARYITEMDELEGATE_H
#define SUMMARYITEMDELEGATE_H

#include <QIcon>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QPushButton;

// The trade table's last column and its close controls: the close icon at
// the right edge of a position row's cell, and the "Close" button of an
// order row, painted as a push button in the middle of the cell. A click on
// a control (press and release on it) asks to close the row's trade:
// `clicked` with the ticket of column 1 and the TradeViews::CloseKind of the
// row. A double click on a control is one click, not a second request nor an
// open of the order dialog. The column is never edited.
//
// The rows are reused in place: a press belongs to the trade under it, not
// to the row. A change of the table that puts another trade in the pressed
// row cancels the press, so that its release closes nothing.
//
// No widget stands in a row: a table of any length costs one hidden button,
// the model of the order rows' look.
class SummaryItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // A view as parent gets its double clicks on the controls held back and
    // its order rows' buttons painted.
    explicit SummaryItemDelegate(QObject *parent = nullptr);

    // The close icon of a position row's cell in the view, as painted: the
    // rectangle that takes the click, edges included. The icon grows with
    // the row.
    QRect closeIconRect(const QRect &cell) const;
    // The "Close" button of an order row's cell in the view, as painted.
    QRect closeButton(const QRect &cell) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

signals:
    void clicked(qint64 ticket, int kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The TradeViews::CloseKind of the index's control, 0 where it has none.
    static int closeKind(const QModelIndex &index);
    // The ticket of the index's row; 0 when its text is no number.
    static qint64 ticketOf(const QModelIndex &index);
    // Whether the pressed control still stands for the trade it was pressed
    // on.
    bool pressedTradeStays() const;
    void clearPress();
    void cancelPressWhenItsTradeLeft();
    // Follows the changes of the model a press was made in.
    void watch(const QAbstractItemModel *model);
    // The rectangle of the index's control within its cell.
    QRect controlRect(const QRect &cell, int kind) const;
    void paintCloseButton(QPainter *painter, const QRect &cell, bool down) const;
    void repaintCell(const QModelIndex &index) const;

    // The view, while it is one: null once its destruction has begun.
    QAbstractItemView *view() const;
    // The button's look with the font a button made now in a cell would
    // take: the table's font can change after the look was made.
    QPushButton *lookOfButton() const;

    QPointer<QPushButton> buttonLook;
    QIcon closeIcon;
    // The control pressed and not yet released, and the trade it stood for
    // then: only its own release closes, and only that trade.
    QPersistentModelIndex pressed;
    qint64 pressedTicket = 0;
    int pressedKind = 0;
    QPointer<const QAbstractItemModel> watchedModel;
};

#endif // SUMMARYITEMDELEGATE_H
