#ifndef MYCLOSEBUTTON_H
#define MYCLOSEBUTTON_H

#include <QPushButton>
#include <QString>

// The "Close" button of a pending order's row in the trade table: a click
// asks for the order's ticket to be closed in the given way (a
// TradeViews::CloseKind).
class MyCloseButton : public QPushButton
{
    Q_OBJECT

public:
    MyCloseButton(const QString &symbol, qint64 ticket, int type, QWidget *parent = nullptr);

    QString symbol;
    qint64 ticket = 0;
    int type = 0;

signals:
    void clicked(qint64 ticket, int type);

protected:
    // The second click of a double click is no second request.
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private slots:
    void onClicked();
};

#endif // MYCLOSEBUTTON_H
