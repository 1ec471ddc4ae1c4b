/*
 * Lists the parent chart's drawn objects by name and deletes them one at a time or all together.
 * Each row keeps its item pointer under Qt::UserRole, and the delete buttons pass that pointer
 * back to the chart's removeObject. The chart is looked up again through the parent widget on
 * every use, so a dialog without a chart parent shows an empty list and deletes nothing. After a
 * single deletion the list is rebuilt from the chart; Delete all empties the list without reading
 * the chart again.
 */
#include "chartobjectlistdialog.h"
#include "ui_chartobjectlistdialog.h"

#include "symbolchartwidget.h"

#include <QStyle>

namespace {

// Null for a null row, so an empty list or one with no current row gives nothing to delete.
QCPAbstractItem *itemOf(const QListWidgetItem *row)
{
    return row ? row->data(Qt::UserRole).value<QCPAbstractItem *>() : nullptr;
}

} // namespace

ChartObjectListDialog::ChartObjectListDialog(SymbolChartWidget *chart)
    : QDialog(chart)
    , ui(new Ui_ChartObjectListDialog)
{
    ui->setupUi(this);
    // The list taking the focus would make its first row current, and
    // Delete would then act on a row the trader never chose.
    ui->closeButton->setFocus();
    refreshList();
    // Names shown whole: the dialog grows beyond its first size to fit them.
    QListWidget *list = ui->listWidget;
    // The widest name plus both frame edges plus a scroll bar's width, so no name is cut off even
    // when the bar shows; qMax keeps any larger minimum the form already set.
    list->setMinimumWidth(qMax(list->minimumWidth(), list->sizeHintForColumn(0) + 2 * list->frameWidth()
                                                         + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
    setWindowTitle(tr("Object List"));
}

ChartObjectListDialog::~ChartObjectListDialog()
{
    delete ui;
}

SymbolChartWidget *ChartObjectListDialog::chart() const
{
    return qobject_cast<SymbolChartWidget *>(parentWidget());
}

void ChartObjectListDialog::refreshList()
{
    ui->listWidget->clear();
    SymbolChartWidget *owner = chart();
    // With no chart the map stays empty, and the check below then disables Delete all.
    const QMap<QCPAbstractItem *, QString> names = owner ? owner->objectNames() : QMap<QCPAbstractItem *, QString>();
    if (owner) {
        // In the order they were drawn, which their numbers keep.
        for (QCPAbstractItem *item : owner->objectItems()) {
            // The label comes from the chart's name map; an item that has no name there gets an
            // empty row.
            auto *row = new QListWidgetItem(names.value(item), ui->listWidget);
            row->setData(Qt::UserRole, QVariant::fromValue(item));
        }
    }
    // A rebuilt list has no current row, so Delete stays off until the user picks one.
    ui->deleteButton->setEnabled(false);
    // This line can only turn Delete all off; when there are names, its enabled state is left as
    // it was.
    if (names.isEmpty())
        ui->deleteAllButton->setEnabled(false);
}

void ChartObjectListDialog::on_listWidget_currentRowChanged(int currentRow)
{
    // currentRow is -1 when the list is cleared or the selection is dropped.
    ui->deleteButton->setEnabled(currentRow >= 0);
}

void ChartObjectListDialog::on_closeButton_clicked()
{
    accept();
}

void ChartObjectListDialog::on_deleteButton_clicked()
{
    SymbolChartWidget *owner = chart();
    QCPAbstractItem *item = itemOf(ui->listWidget->currentItem());
    if (!owner || !item)
        return;
    owner->removeObject(item);
    ui->listWidget->setCurrentRow(-1);
    refreshList();
}

void ChartObjectListDialog::on_deleteAllButton_clicked()
{
    if (SymbolChartWidget *owner = chart()) {
        // Walks the rows shown, not the chart's items, so only objects listed in the dialog are
        // removed.
        for (int row = 0; row < ui->listWidget->count(); ++row) {
            if (QCPAbstractItem *item = itemOf(ui->listWidget->item(row)))
                owner->removeObject(item);
        }
    }
    ui->listWidget->clear();
    ui->deleteButton->setEnabled(false);
    ui->deleteAllButton->setEnabled(false);
}
