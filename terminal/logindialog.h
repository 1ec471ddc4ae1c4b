#ifndef LOGINDIALOG_H
#define LOGINDIALOG_H

#include "workspacefiles.h"

#include <QDialog>
#include <QJsonArray>
#include <QSize>
#include <QString>
#include <QVector>

class QScreen;
class Ui_LoginDialog;

// Collects the account number, password and trade server of a login, lists
// the saved accounts and logins, and hands the values out. It never talks to
// a server itself.
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LoginDialog(QWidget *parent = nullptr);
    ~LoginDialog() override;

    qint64 login() const; // 0 when the field holds no number
    void setLogin(qint64 login);
    QString password() const;
    void setPassword(const QString &password);

    void selectServer(const QString &name);
    // Used when the selected server entry has no address of its own.
    void setServerAddress(const QString &address);
    // Host, optionally ":" and a port: never with a "ws://" in front.
    QString serverAddress() const;
    QString serverName() const;
    void clearServers();
    void addServer(const QString &name, const QString &address);

    bool isSavePasswordChecked() const;

    const QVector<SavedLogin> &savedLogins() const { return saved; }
    void loadSavedLogins();
    // The login list again from the saved accounts, the fields left as they are.
    void loadAccountList();
    // Forgets a saved login and deletes the folder it was found in; false when
    // no saved login of that server and number is known.
    bool removeAccountFolder(const QString &serverName, qint64 login);

    // The fixed size on a screen of this width at the forms' 10-point font at
    // 96 DPI; a larger font makes the dialog as much larger, within the
    // screen. Nothing is fitted without a screen.
    static QSize fixedSizeForScreenWidth(int width);
    void fitToScreen(const QScreen *screen);

private slots:
    void onOk();
    void on_loginBox_currentIndexChanged(int index);

private:
    void addAccountItems(const QJsonArray &accounts);
    const SavedLogin *savedLoginForField() const;
    void fillPassword(const QString &password);
    void onLoginTextChanged();

    Ui_LoginDialog *ui = nullptr;
    QVector<SavedLogin> saved;
    QString fallbackAddress;
    // The server the login in the field was chosen with (a saved account's
    // server name), which tells apart one number saved under two servers.
    QString loginServer;
    // The login a filled-in password belongs to; 0 once the trader typed it.
    qint64 passwordOwner = 0;
};

#endif // LOGINDIALOG_H
