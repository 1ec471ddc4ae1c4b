/*
 * Checks the trader's entries against the password the client holds, then posts the new main or
 * read-only password as JSON to the account service on the trade server's host. Each post gets its
 * own network manager and an entry in `pending` keyed by its reply, so the answer is matched to
 * the account it was sent for even if the client has since moved on. One single-shot timer runs
 * from the post until an answer. Its time-out does not abort the request, so a late answer is
 * still handled. On a good answer passwordChanged is emitted before the success box.
 */
#include "changepassworddlg.h"

#include "accountservice.h"
#include "replyguard.h"
#include "ui_changepassworddlg.h"

#include "plainmessagebox.h"
#include "printabletext.h"
#include "tradeclient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {
constexpr int kManagerLogin = 1000;
const char kAccountUpdatePath[] = "/account/update";
const char kMainPasswordType[] = "Main Password";

// The boxes' texts are fixed: they are not translated.
const char kBoxTitle[] = "Change Password";
const char kWrongPassword[] = "Main password is not correct!";
const char kNoMatch[] = "New password does not match!";
const char kEmptyPassword[] = "New password can not be empty!";
const char kFailed[] = "Error occured!";
const char kChanged[] = "Password changed successfully!";
const char kTimedOut[] = "Server is not unreachable";

// Parentless modal box with the fixed title; it blocks until the trader presses OK.
void critical(const char *text)
{
    PlainMessageBox::critical(nullptr, QString::fromLatin1(kBoxTitle), QString::fromLatin1(text),
                              QMessageBox::Ok);
}
} // namespace

ChangePasswordDlg::ChangePasswordDlg(TradeClient *client, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_ChangePasswordDlg)
    , client(client)
{
    ui->setupUi(this);
    requestTimer.setSingleShot(true);
    requestTimer.setInterval(kRequestTimeoutMs);
    connect(&requestTimer, &QTimer::timeout, this, &ChangePasswordDlg::requestTimeout);
    connect(ui->btnOK, &QPushButton::clicked, this, &ChangePasswordDlg::onOK);
    connect(ui->btnCancel, &QPushButton::clicked, this, &ChangePasswordDlg::onCancel);
}

ChangePasswordDlg::~ChangePasswordDlg()
{
    // An answer still out must not reach a dialog that is half gone: the
    // managers are deleted with the widget's children, after this body.
    const auto managers = findChildren<QNetworkAccessManager *>();
    for (QNetworkAccessManager *manager : managers)
        disconnect(manager, nullptr, this, nullptr);
    delete ui;
}

void ChangePasswordDlg::reset()
{
    ui->txtMain->clear();
    ui->txtNew1->clear();
    ui->txtNew2->clear();
}

void ChangePasswordDlg::setRequestTimeout(int ms)
{
    requestTimer.setInterval(ms);
}

// Only "ws" and "wss" yield a URL; any other scheme, http included, gives an empty URL, which onOK
// turns into the failure box. The leading `::` picks the free function of the same name over this
// static member.
QUrl ChangePasswordDlg::accountServiceUrl(const QUrl &tradeServerUrl)
{
    const QString scheme = tradeServerUrl.scheme();
    if (scheme != QLatin1String("ws") && scheme != QLatin1String("wss"))
        return QUrl();
    return ::accountServiceUrl(tradeServerUrl, QLatin1String(kAccountUpdatePath));
}

void ChangePasswordDlg::onOK()
{
    const QString current = ui->txtMain->text();
    const QString newPassword = ui->txtNew1->text();
    const QString confirmed = ui->txtNew2->text();
    const QString type = ui->cmbPasswordType->currentText();

    // A cleared QPointer, once the client object is gone, fails like a wrong password. The
    // comparison is exact, case included.
    if (!client || current != client->password()) {
        critical(kWrongPassword);
        return;
    }
    // Match is checked before emptiness: two empty fields match and then reach the empty check.
    if (newPassword != confirmed) {
        critical(kNoMatch);
        return;
    }
    if (newPassword.isEmpty()) {
        critical(kEmptyPassword);
        return;
    }

    const QUrl url = accountServiceUrl(client->url());
    if (url.isEmpty()) {
        qWarning("Change password: trade server URL \"%s\" names no usable host",
                 qPrintable(PrintableText::escaped(client->url().toString())));
        critical(kFailed);
        return;
    }

    // One manager per request, released with its reply after the one answer.
    auto *manager = new QNetworkAccessManager(this);
    // Both slots run in connection order on the same signal; deleteLater only queues the deletion,
    // so onfinish can still read the reply.
    connect(manager, &QNetworkAccessManager::finished, this, &ChangePasswordDlg::onfinish);
    connect(manager, &QNetworkAccessManager::finished, manager, &QObject::deleteLater);

    // Any combo text other than exactly "Main Password" selects the read-only password, so a
    // renamed or translated entry would switch to investor_password.
    const bool readOnlyPassword = type != QLatin1String(kMainPasswordType);
    // The same key names as AccountRecordKey, so the server body and the saved record speak of the
    // same password.
    const QString key = readOnlyPassword ? QStringLiteral("investor_password") : QStringLiteral("master_password");
    const QJsonObject body{
        {key, confirmed},
        {QStringLiteral("dealer"), client->login()},
        {QStringLiteral("manager_login"), kManagerLogin},
    };

    // One timer serves all requests: a second OK restarts it, and the first answer to arrive stops
    // it for both.
    requestTimer.start();
    QNetworkReply *reply = ReplyGuard::postJson(manager, url, QJsonDocument(body).toJson(QJsonDocument::Indented),
                                                QStringLiteral("Password change request"));
    // Recorded after the post; onfinish takes the entry out again.
    pending.insert(reply, {client->login(), client->serverName(), readOnlyPassword, confirmed});
}

void ChangePasswordDlg::onCancel()
{
    setVisible(false);
}

// Only informs the trader. The reply stays in `pending`, and if it comes later onfinish shows its
// own box as well.
void ChangePasswordDlg::requestTimeout()
{
    critical(kTimedOut);
    requestTimer.stop();
}

void ChangePasswordDlg::onfinish(QNetworkReply *rep)
{
    requestTimer.stop();
    // take() removes the entry; a reply not in the hash gives a default Change with login 0.
    const Change change = pending.take(rep);
    // Only a 2xx answer ends without an error: the guard aborts any other,
    // a redirect included, which changed nothing.
    if (rep->error() != QNetworkReply::NoError) {
        critical(kFailed);
        return;
    }
    // Before the box: the copies must not wait for the trader's OK, a drop
    // meanwhile would log in with the old password.
    emit passwordChanged(change.login, change.serverName, change.readOnlyPassword, change.password);
    PlainMessageBox::information(nullptr, QString::fromLatin1(kBoxTitle), QString::fromLatin1(kChanged),
                                 QMessageBox::Ok);
    // Only the current-password field is cleared; the new ones keep their text until reset() on
    // the next opening.
    ui->txtMain->clear();
}
