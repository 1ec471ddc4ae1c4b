#ifndef OPENDEMODLG_H
#define OPENDEMODLG_H

#include "serverinfo.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;
class QResizeEvent;
class Ui_OpenDemoDlg;

// What the trader asked for in one registration.
struct DemoAccountRequest
{
    QString firstName;
    QString lastName;
    QString email;
    QString phone;
    QString masterPassword;
    QString investorPassword;
    QString serverName;
    QString serverAddress; // host, optionally ":" and a port
    QString leverage;      // "100" of "1:100"
    int amount = 0;        // whole US dollars
};

// Opens a demo account through the account service of the chosen trade
// server and hands the new credentials to the login ("Proceed to Login").
class OpenDemoDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kRequestTimeoutMs = 5000;

    explicit OpenDemoDlg(QWidget *parent = nullptr);
    ~OpenDemoDlg() override;

    // Resets the form for a new registration on one of these servers.
    void prepare(const QList<ServerInfo> &servers);

    // Tests wait less for the account service; the terminal keeps kRequestTimeoutMs.
    void setRequestTimeout(int ms);

signals:
    void relogin(qint64 login, QString password, QString server);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void on_Register();
    void on_Copy();
    void on_Logout();
    void requestTimeout();

private:
    enum class State { Prepared, Waiting, Created, Failed, TimedOut };

    bool validateInput();
    void onReplyFinished(QNetworkReply *reply, QNetworkAccessManager *manager,
                         const QString &serverName);
    void showFailure();
    void showState(State state);
    static QString generatePassword(int length);

    Ui_OpenDemoDlg *ui = nullptr;
    QString resultText;
    DemoAccountRequest request;
    QString masterPassword;
    QString investorPassword;
    qint64 login = 0;
    QString accountServer; // the server the shown account was opened on
    QTimer requestTimer;
};

#endif // OPENDEMODLG_H
