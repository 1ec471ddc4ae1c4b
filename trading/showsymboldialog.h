#ifndef SHOWSYMBOLDIALOG_H
#define SHOWSYMBOLDIALOG_H

#include <QDialog>

class Client_Terminal;
class QListWidgetItem;
class Ui_ShowSymbolDialog;

// Which symbols of the server's catalogue the market watch shows, and the
// specification of one. Every tick of a box takes effect at once through the
// main window's symbol store; there is nothing to confirm or undo. Its parent
// must be the main window, otherwise it stays empty.
class ShowSymbolDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ShowSymbolDialog(QWidget *parent = nullptr);
    ~ShowSymbolDialog() override;

private slots:
    void on_listWidget_itemChanged(QListWidgetItem *item);
    void on_listWidget_itemClicked(QListWidgetItem *item);

private:
    Client_Terminal *terminal() const;

    Ui_ShowSymbolDialog *ui = nullptr;
};

#endif // SHOWSYMBOLDIALOG_H
