/*
 * Registers a demo trading account from a form. prepare fills the server list and empties the
 * form; on_Register checks the input, builds a JSON request with two passwords made here, and
 * posts it to the chosen server's account service while a single-shot timer bounds the wait.
 * onReplyFinished reads the answer and stores the new login, passwords and server in members that
 * on_Copy and on_Logout use; both do nothing until that login is positive. showState sets which
 * controls are visible in each step: Prepared, Waiting, then Created, Failed or TimedOut.
 */
#include "opendemodlg.h"

#include "accountservice.h"
#include "replyguard.h"
#include "ui_opendemodlg.h"

#include "jsonread.h"
#include "plainmessagebox.h"
#include "printabletext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QScreen>
#include <QUrl>

namespace {

// Sent unchanged as "manager_login" in every request body.
constexpr int kManagerLogin = 1000;
constexpr int kPasswordLength = 5;
const char kPreferredServer[] = "Brovane Demo Server 2";
const char kPasswordAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QUrl createAccountUrl(const QString &serverAddress)
{
    return accountServiceUrl(QUrl(QStringLiteral("http://") + serverAddress.trimmed(), QUrl::StrictMode),
                             QStringLiteral("/account/create"));
}

} // namespace

OpenDemoDlg::OpenDemoDlg(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_OpenDemoDlg)
{
    ui->setupUi(this);
    ui->txtFirstName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui->btnRegister->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    ui->cbDeposit->addItems({QStringLiteral("5000 USD"), QStringLiteral("10000 USD"),
                             QStringLiteral("25000 USD"), QStringLiteral("50000 USD"),
                             QStringLiteral("100000 USD")});
    ui->cbLeverage->addItems({QStringLiteral("1:100"), QStringLiteral("1:200"),
                              QStringLiteral("1:300"), QStringLiteral("1:400"),
                              QStringLiteral("1:500")});

    connect(ui->btnRegister, &QPushButton::clicked, this, &OpenDemoDlg::on_Register);
    connect(ui->btnCopy, &QPushButton::clicked, this, &OpenDemoDlg::on_Copy);
    connect(ui->btnLogout, &QPushButton::clicked, this, &OpenDemoDlg::on_Logout);
    // Starts at kRequestTimeoutMs; setRequestTimeout can change it. The timer is started once per
    // request and fires at most once.
    requestTimer.setInterval(kRequestTimeoutMs);
    requestTimer.setSingleShot(true);
    connect(&requestTimer, &QTimer::timeout, this, &OpenDemoDlg::requestTimeout);

    setWindowTitle(tr("Open demo account"));

    // The height depends on the screen width: 700 up to a width of 1920, 650 above it. Without a
    // primary screen the dialog keeps the form's size.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setFixedSize(500, screen->geometry().width() <= 1920 ? 700 : 650);

    showState(State::Prepared);
}

OpenDemoDlg::~OpenDemoDlg()
{
    delete ui;
}

// The server combo is filled only here, so this must run before the dialog is used; with no
// servers, validateInput refuses at the first check.
void OpenDemoDlg::prepare(const QList<ServerInfo> &servers)
{
    ui->cbServer->clear();
    for (const ServerInfo &server : servers)
        ui->cbServer->addItem(server.name, server.ipaddr);
    const int preferred = ui->cbServer->findText(QLatin1String(kPreferredServer));
    if (preferred >= 0)
        ui->cbServer->setCurrentIndex(preferred);

    // Index 0 is the first entry added in the constructor: 5000 USD and 1:100.
    ui->cbDeposit->setCurrentIndex(0);
    ui->cbLeverage->setCurrentIndex(0);
    ui->txtFirstName->clear();
    ui->txtLastName->clear();
    ui->txtEmail->clear();
    ui->txtPhoneNumber->clear();
    ui->chk_Agree->setChecked(false);

    // The value rows stay on screen; an account of an earlier opening does not
    // belong beside an empty form.
    ui->lblLogin->clear();
    ui->lblPassword->clear();
    ui->lblPassword1->clear();
    ui->lblServerName->clear();

    showState(State::Prepared);
}

void OpenDemoDlg::setRequestTimeout(int ms)
{
    requestTimer.setInterval(ms);
}

void OpenDemoDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
}

// The first failing check shows its message box and returns false, so the trader sees only one
// problem at a time.
bool OpenDemoDlg::validateInput()
{
    const auto refuse = [](const QString &message) {
        PlainMessageBox::critical(nullptr, tr("Demo Account"), message, QMessageBox::Ok);
        return false;
    };
    if (ui->cbServer->currentIndex() < 0)
        return refuse(tr("Server is not available"));
    if (ui->cbDeposit->currentIndex() < 0)
        return refuse(tr("Deposit is not available"));
    if (ui->cbLeverage->currentIndex() < 0)
        return refuse(tr("Leverage is not available"));
    if (!ui->chk_Agree->isChecked())
        return refuse(tr("Please check accept button"));
    if (ui->txtFirstName->text().trimmed().isEmpty())
        return refuse(tr("Please input first name correctly"));
    if (ui->txtLastName->text().trimmed().isEmpty())
        return refuse(tr("Please input last name correctly"));
    if (ui->txtEmail->text().trimmed().isEmpty())
        return refuse(tr("Please input email correctly"));
    if (ui->txtPhoneNumber->text().trimmed().isEmpty())
        return refuse(tr("Please input phone number correctly"));
    return true;
}

QString OpenDemoDlg::generatePassword(int length)
{
    // The system generator: a password must not be reproducible from a seed
    // or repeat from one run of the terminal to the next.
    constexpr int alphabetSize = sizeof(kPasswordAlphabet) - 1;
    // alphabetSize leaves out the string's terminating null, so each draw picks one of the 62
    // letters and digits (index 0 to 61).
    QString password;
    for (int i = 0; i < length; ++i)
        password.append(QLatin1Char(
            kPasswordAlphabet[QRandomGenerator::system()->bounded(alphabetSize)]));
    return password;
}

void OpenDemoDlg::on_Register()
{
    if (!validateInput())
        return;

    // Starts from an empty request so that no field from an earlier attempt remains.
    request = DemoAccountRequest();
    request.firstName = ui->txtFirstName->text();
    request.lastName = ui->txtLastName->text();
    request.phone = ui->txtPhoneNumber->text();
    request.email = ui->txtEmail->text();
    // "1:200" splits on ':' into "1" and "200", and value(1) gives "200", sent as the number 200.
    request.leverage = ui->cbLeverage->currentText().split(QLatin1Char(':')).value(1);
    QString deposit = ui->cbDeposit->currentText();
    // "25000 USD" loses "USD", and simplified() removes the trailing space, giving 25000.
    request.amount = deposit.remove(QStringLiteral("USD")).simplified().toInt();
    request.serverName = ui->cbServer->currentText();
    request.serverAddress = ui->cbServer->currentData().toString();
    // Both passwords are made on this side and sent with the request; the passwords shown later
    // are the ones the answer returns.
    request.masterPassword = generatePassword(kPasswordLength);
    request.investorPassword = generatePassword(kPasswordLength);

    const QUrl url = createAccountUrl(request.serverAddress);
    if (!url.isValid()) {
        qWarning("Demo account: server address \"%s\" names no host",
                 qPrintable(PrintableText::escaped(request.serverAddress)));
        showFailure();
        return;
    }

    // Waiting hides Register, so no second request can start before an answer or a time-out.
    showState(State::Waiting);

    // A new manager for each request, parented to the dialog; onReplyFinished schedules it for
    // deletion together with its reply.
    auto *manager = new QNetworkAccessManager(this);
    const QJsonObject body{
        {QStringLiteral("name"), request.firstName + QLatin1Char(' ') + request.lastName},
        {QStringLiteral("email"), request.email},
        {QStringLiteral("phone"), request.phone},
        {QStringLiteral("leverage"), request.leverage.toInt()},
        {QStringLiteral("master_password"), request.masterPassword},
        {QStringLiteral("investor_password"), request.investorPassword},
        {QStringLiteral("amount"), request.amount},
        {QStringLiteral("group"), QStringLiteral("demo")},
        {QStringLiteral("manager_login"), kManagerLogin},
    };
    QNetworkReply *reply = ReplyGuard::postJson(manager, url, QJsonDocument(body).toJson(QJsonDocument::Compact),
                                                QStringLiteral("Demo account request"));
    // The answer belongs to the server it was asked on, even when the trader
    // picked another one and registered again after a time-out.
    const QString serverName = request.serverName;
    // The reply is the context object, so the connection ends with the reply. The direct
    // connection runs the handler in the thread that emits finished.
    connect(reply, &QNetworkReply::finished, reply,
            [this, reply, manager, serverName] { onReplyFinished(reply, manager, serverName); },
            Qt::DirectConnection);

    // Started after the post. onReplyFinished stops it, so an answer that arrives in time cancels
    // the time-out.
    requestTimer.start();
}

void OpenDemoDlg::onReplyFinished(QNetworkReply *reply, QNetworkAccessManager *manager,
                                  const QString &serverName)
{
    requestTimer.stop();
    // Holds the raw body until a success replaces it with the formatted text; on_Copy never copies
    // it while login is 0.
    resultText = QString::fromUtf8(reply->readAll());
    // deleteLater only schedules deletion, so reply->error() below still reads a live object.
    reply->deleteLater();
    manager->deleteLater();

    if (reply->error() != QNetworkReply::NoError) {
        showFailure();
        return;
    }

    // Only an object naming a real account is a created account; anything
    // else would offer to log in to login 0 after logging out of the current one.
    const QJsonDocument document = QJsonDocument::fromJson(resultText.toUtf8());
    const QJsonObject answer = document.object();
    const qint64 newLogin = JsonRead::int64(answer, QLatin1String("login"));
    // Invalid JSON, an array, or a login that is not positive all count as a failure.
    if (!document.isObject() || newLogin <= 0) {
        showFailure();
        return;
    }

    login = newLogin;
    masterPassword = JsonRead::string(answer, QLatin1String("master_password"));
    investorPassword = JsonRead::string(answer, QLatin1String("investor_password"));
    // Comes from the value captured when the request was sent, not from the current combo
    // selection.
    accountServer = serverName;

    ui->lblLogin->setText(QString::number(login));
    ui->lblPassword->setText(masterPassword);
    ui->lblPassword1->setText(investorPassword);
    ui->lblServerName->setText(accountServer);
    // One substitution pass, so that a password holding "%2" stays as it is.
    resultText = QStringLiteral("{Login: %1, Main Password: %2, Investor Password: %3}")
                     .arg(QString::number(login), masterPassword, investorPassword);
    showState(State::Created);
}

// Clears the account values so that Copy and Logout cannot act on an account from an earlier
// request.
void OpenDemoDlg::showFailure()
{
    login = 0;
    masterPassword.clear();
    investorPassword.clear();
    accountServer.clear();
    showState(State::Failed);
}

void OpenDemoDlg::on_Copy()
{
    if (login <= 0)
        return;
    QGuiApplication::clipboard()->setText(resultText, QClipboard::Clipboard);
}

// Acts only if the account's server is still in the list; it hands the master password, not the
// investor one, to the receiver of relogin.
void OpenDemoDlg::on_Logout()
{
    if (login <= 0 || ui->cbServer->findText(accountServer) < 0)
        return;
    emit relogin(login, masterPassword, accountServer);
}

// Leaves the request running, so a later answer still goes through onReplyFinished and can show
// the account.
void OpenDemoDlg::requestTimeout()
{
    requestTimer.stop();
    // The form changes before the box opens: an answer that comes while the
    // box is up is shown at once and is not covered by Register afterwards.
    showState(State::TimedOut);
    PlainMessageBox::critical(nullptr, tr("Demo Account"), tr("No connection with Server"),
                              QMessageBox::Ok);
}

// txtWait is shown only while Waiting or Failed. Register is shown in Prepared and TimedOut, so a
// timed-out request can be sent again. Copy, Logout and the details group appear only in Created.
void OpenDemoDlg::showState(State state)
{
    switch (state) {
    case State::Prepared:
    case State::TimedOut:
        ui->txtWait->clear();
        break;
    case State::Waiting:
        ui->txtWait->setText(tr("Please waitting while processing..."));
        break;
    case State::Failed:
        ui->txtWait->setText(tr("Can not create demo account!"));
        break;
    case State::Created:
        break;
    }
    const bool created = state == State::Created;
    ui->txtWait->setVisible(state == State::Waiting || state == State::Failed);
    ui->btnRegister->setVisible(state == State::Prepared || state == State::TimedOut);
    ui->btnCopy->setVisible(created);
    ui->btnCopy->setEnabled(created);
    ui->btnLogout->setVisible(created);
    ui->btnLogout->setEnabled(created);
    ui->grpDetails->setVisible(created);
}
