#ifndef CHARTOBJECTLISTDIALOG_H
#define CHARTOBJECTLISTDIALOG_H

#include <QDialog>

class SymbolChartWidget;
class Ui_ChartObjectListDialog;

// The drawn objects of one chart's current period by name, each deletable on
// its own or all at once. Run modally by the chart's "Object list" entry with
// the chart as its parent; it keeps no pointer of its own to the chart.
class ChartObjectListDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ChartObjectListDialog(SymbolChartWidget *chart);
    ~ChartObjectListDialog() override;

private slots:
    void on_listWidget_currentRowChanged(int currentRow);
    void on_closeButton_clicked();
    void on_deleteButton_clicked();
    void on_deleteAllButton_clicked();

private:
    SymbolChartWidget *chart() const;
    void refreshList();

    Ui_ChartObjectListDialog *ui = nullptr;
};

#endif // CHARTOBJECTLISTDIALOG_H
