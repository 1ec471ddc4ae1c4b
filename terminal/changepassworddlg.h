#ifndef CHANGEPASSWORDDLG_H
#define CHANGEPASSWORDDLG_H

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkReply;
class TradeClient;
class Ui_ChangePasswordDlg;

// Changes the main or the read-only password of the logged-in account through
// the account service on the trade server's host.
class ChangePasswordDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kRequestTimeoutMs = 5000;
    static constexpr int kAccountServicePort = 9004;

    ChangePasswordDlg(TradeClient *client, QWidget *parent = nullptr);
    ~ChangePasswordDlg() override;

    void reset();
    // Tests wait less for the account service; the terminal keeps kRequestTimeoutMs.
    void setRequestTimeout(int ms);
    // From the post until the answer or the time-out, whichever comes first.
    bool isWaitingForAnswer() const { return requestTimer.isActive(); }

    // "http://<host>:9004/account/update" on the host of a "ws://host[:port]"
    // trade-server URL; an empty URL for anything else, so that a password is
    // never sent to a host nobody chose.
    static QUrl accountServiceUrl(const QUrl &tradeServerUrl);

signals:
    // The account service took the new main or read-only password of that
    // account: every copy of the old one is stale from now on.
    void passwordChanged(qint64 login, QString serverName, bool readOnlyPassword, QString password);

private slots:
    void onOK();
    void onCancel();
    void requestTimeout();
    void onfinish(QNetworkReply *rep);

private:
    // What a request still out asked for: the account it was sent for may no
    // longer be the client's when the answer comes.
    struct Change
    {
        qint64 login = 0;
        QString serverName;
        bool readOnlyPassword = false;
        QString password;
    };

    Ui_ChangePasswordDlg *ui = nullptr;
    QPointer<TradeClient> client;
    QTimer requestTimer;
    QHash<QNetworkReply *, Change> pending;
};

#endif // CHANGEPASSWORDDLG_H
