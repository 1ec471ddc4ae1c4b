#include "summaryitemdelegate.h"

#include "tradeviews.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

namespace {

// The look of an order row's button: never shown, it lends the order rows
// the style, font, palette and size a real button in the cell would have.
class ButtonLook : public QPushButton
{
public:
    using QPushButton::QPushButton;
    using QPushButton::initStyleOption;
};

bool isRow(const QModelIndex &index, const QString &tag)
{
    return index.sibling(index.row(), TradeViews::TradeSymbol).data(TradeViews::RowTagRole) == QVariant(tag);
}

} // namespace

SummaryItemDelegate::SummaryItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , closeIcon(QStringLiteral(":/icon/Close.ico"))
{
    QAbstractItemView *view = this->view();
    if (!view)
        return;
    // The view announces a double click before it asks the delegate, so the
    // delegate cannot refuse it there: it is held back on its way in.
    view->viewport()->installEventFilter(this);
    // A child of the viewport, as a widget in a cell would be, so that it
    // takes the same style sheet and font.
    auto *look = new ButtonLook(tr("Close"), view->viewport());
    look->hide();
    buttonLook = look;
}

QAbstractItemView *SummaryItemDelegate::view() const
{
    return qobject_cast<QAbstractItemView *>(parent());
}

QPushButton *SummaryItemDelegate::lookOfButton() const
{
    QAbstractItemView *view = this->view();
    if (!view || !buttonLook)
        return nullptr;
    QFont font = view->viewport()->font();
    if (buttonLook->font() != font) {
        // As the viewport shows it, whether set there or inherited.
        font.resolve(QFont::AllPropertiesResolved);
        buttonLook->setFont(font);
    }
    return buttonLook;
}

QRect SummaryItemDelegate::closeIconRect(const QRect &cell) const
{
    // Where the icon paints itself, scaled to the row and on the view's side
    // of the cell: a strip of its own width would leave part of a larger
    // icon dead.
    const QAbstractItemView *view = this->view();
    const Qt::LayoutDirection direction = view ? view->layoutDirection() : QGuiApplication::layoutDirection();
    return QStyle::alignedRect(direction, Qt::AlignRight | Qt::AlignVCenter, closeIcon.actualSize(cell.size()), cell);
}

QRect SummaryItemDelegate::closeButton(const QRect &cell) const
{
    QAbstractItemView *view = this->view();
    const QPushButton *look = lookOfButton();
    if (!look)
        return QRect();
    // Where a button of its own size would stand, centred in the text area
    // of the cell, as a cell widget is placed.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = cell;
    option.showDecorationSelected = true;
    const QRect area = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
    const QSize size = look->sizeHint().boundedTo(area.size());
    return QRect(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                 size.width(), size.height());
}

int SummaryItemDelegate::closeKind(const QModelIndex &index)
{
    const QAbstractItemModel *model = index.model();
    if (!model || index.column() != model->columnCount(index.parent()) - 1)
        return 0;
    if (isRow(index, TradeViews::positionTag()))
        return TradeViews::ClosePositionKind;
    if (isRow(index, TradeViews::orderTag()))
        return TradeViews::DeleteOrderKind;
    return 0;
}

qint64 SummaryItemDelegate::ticketOf(const QModelIndex &index)
{
    return index.sibling(index.row(), TradeViews::TradeTicket).data().toString().toLongLong();
}

bool SummaryItemDelegate::pressedTradeStays() const
{
    return pressedKind != 0 && pressed.isValid() && closeKind(pressed) == pressedKind
        && ticketOf(pressed) == pressedTicket;
}

void SummaryItemDelegate::clearPress()
{
    pressed = QPersistentModelIndex();
    pressedTicket = 0;
    pressedKind = 0;
}

void SummaryItemDelegate::cancelPressWhenItsTradeLeft()
{
    if (pressedKind == 0 || pressedTradeStays())
        return;
    const QPersistentModelIndex was = pressed;
    clearPress();
    repaintCell(was);
}

void SummaryItemDelegate::watch(const QAbstractItemModel *model)
{
    if (!model || model == watchedModel)
        return;
    if (watchedModel)
        disconnect(watchedModel, nullptr, this, nullptr);
    watchedModel = model;
    // A reload writes over the rows in place and announces it as changed
    // data; rows also come and go at the end.
    const auto check = &SummaryItemDelegate::cancelPressWhenItsTradeLeft;
    connect(model, &QAbstractItemModel::dataChanged, this, check);
    connect(model, &QAbstractItemModel::rowsInserted, this, check);
    connect(model, &QAbstractItemModel::rowsRemoved, this, check);
    connect(model, &QAbstractItemModel::rowsMoved, this, check);
    connect(model, &QAbstractItemModel::layoutChanged, this, check);
    connect(model, &QAbstractItemModel::modelReset, this, check);
}

QRect SummaryItemDelegate::controlRect(const QRect &cell, int kind) const
{
    switch (kind) {
    case TradeViews::ClosePositionKind:
        return closeIconRect(cell);
    case TradeViews::DeleteOrderKind:
        return closeButton(cell);
    }
    return QRect();
}

void SummaryItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.backgroundBrush = QBrush(Qt::transparent, Qt::SolidPattern);
    QStyledItemDelegate::paint(painter, opt, index);
    switch (closeKind(index)) {
    case TradeViews::ClosePositionKind:
        closeIcon.paint(painter, closeIconRect(option.rect), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        break;
    case TradeViews::DeleteOrderKind:
        paintCloseButton(painter, option.rect, pressed == index);
        break;
    }
}

void SummaryItemDelegate::paintCloseButton(QPainter *painter, const QRect &cell, bool down) const
{
    auto *look = static_cast<ButtonLook *>(lookOfButton());
    if (!look)
        return;
    QStyleOptionButton button;
    look->initStyleOption(&button);
    button.rect = closeButton(cell);
    if (down)
        button.state = (button.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
    painter->save();
    painter->setFont(look->font());
    look->style()->drawControl(QStyle::CE_PushButton, &button, painter, look);
    painter->restore();
}

void SummaryItemDelegate::repaintCell(const QModelIndex &index) const
{
    QAbstractItemView *view = this->view();
    if (view && index.isValid())
        view->viewport()->update(view->visualRect(index));
}

bool SummaryItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    const int kind = closeKind(index);
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) && kind != 0) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool onControl =
            mouse->button() == Qt::LeftButton && controlRect(option.rect, kind).contains(mouse->localPos().toPoint());
        const QPersistentModelIndex was = pressed;
        // The very trade pressed, still in the row the release is on.
        const bool pressedHere = was == index && pressedTradeStays();
        clearPress();
        if (type == QEvent::MouseButtonPress && onControl) {
            pressed = index;
            pressedTicket = ticketOf(index);
            pressedKind = kind;
            watch(index.model());
        }
        repaintCell(was);
        repaintCell(pressed);
        // A button takes its press, as a button widget does: the row is not
        // selected by it.
        if (type == QEvent::MouseButtonPress && onControl && kind == TradeViews::DeleteOrderKind)
            return true;
        if (type == QEvent::MouseButtonRelease && onControl && pressedHere) {
            emit clicked(ticketOf(index), kind);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QWidget *SummaryItemDelegate::createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const
{
    // An order row's cell has no item, which a table takes as editable: no
    // text may be typed where its button stands.
    return nullptr;
}

bool SummaryItemDelegate::eventFilter(QObject *watched, QEvent *event)
{
    QAbstractItemView *view = this->view();
    if (!view || watched != view->viewport())
        return QStyledItemDelegate::eventFilter(watched, event); // an editor's events
    if (event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QModelIndex index = view->indexAt(mouse->pos());
    const int kind = closeKind(index);
    if (kind == 0 || !controlRect(view->visualRect(index), kind).contains(mouse->pos()))
        return false;
    clearPress();
    return true;
}
