#ifndef MARKETWATCHTABLE_H
#define MARKETWATCHTABLE_H

#include <QTableWidget>

// The market watch's table. Its cells show the texts and colours the main
// window keeps for their rows and keep none of their own, so a drag of its
// rows carries what each cell shows, as a row of plain items would.
class MarketWatchTable : public QTableWidget
{
    Q_OBJECT

public:
    explicit MarketWatchTable(QWidget *parent = nullptr);

protected:
    // Qt 5 hands the items over by value.
    QMimeData *mimeData(const QList<QTableWidgetItem *> items) const override;
};

#endif // MARKETWATCHTABLE_H
