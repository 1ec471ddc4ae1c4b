#ifndef FOOTERITEM_H
#define FOOTERITEM_H

#include <QTableWidgetItem>

// A table cell that sorts numbers as numbers and keeps summary rows out of
// the order. Tables mark a summary cell by setting FooterRole to true; such a
// cell is neither before nor after any other, so a summary row that stands
// last stays last under the table's stable sort, in both directions.
class FooterItem : public QTableWidgetItem
{
public:
    static constexpr int FooterRole = Qt::UserRole + 100;

    explicit FooterItem(const QString &text);

    bool operator<(const QTableWidgetItem &other) const override;

protected:
    // A cell whose data() gives its text itself holds none.
    FooterItem() = default;
};

#endif // FOOTERITEM_H
