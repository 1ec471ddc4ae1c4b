#include "logindialog.h"
#include "ui_logindialog.h"

#include "accountsfile.h"
#include "jsonread.h"
#include "logger.h"
#include "servername.h"
#include "startup.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <QScreen>
#include <QSignalBlocker>

namespace {
const char kWindowTitle[] = "Trade account login";
// Selected while the saved server of the login is not (yet) in the list. Its
// capitals differ between broker lists, so it is matched without case.
const char kDefaultServer[] = "Brovane demo server 2";
const QLatin1String kWebSocketScheme("ws://");
// A login is a number of at most 19 digits; a saved one is text of any length.
constexpr int kShownLoginCharacters = 20;

constexpr int kWideScreenWidth = 1920;
const QSize kSizeOnScreen(500, 300);
const QSize kSizeOnWideScreen(600, 500);

enum class Refusals { Tell, KeepQuiet };

// The saved accounts whose server name may be an account's: the others could
// not be logged in to, and a name without bound would go wherever the name
// goes. The file is read again at every login, so a refusal is told once,
// when the dialog is built.
QJsonArray usableAccounts(const QJsonArray &accounts, Refusals refusals)
{
    QJsonArray usable;
    for (const QJsonValue &value : accounts) {
        const QJsonObject record = value.toObject();
        const QString account = JsonRead::string(record, QLatin1String("account"));
        const QString server = JsonRead::string(record, QLatin1String("server_name"));
        const QString fault = ServerName::fault(server);
        if (fault.isEmpty()) {
            usable.append(value);
        } else if (refusals == Refusals::Tell && !account.isEmpty()) {
            Logger::instance()->log(QStringLiteral("Terminal"),
                                    QStringLiteral("Saved account %1 not offered for login: the server name \"%2\" %3")
                                        .arg(account.left(kShownLoginCharacters), ServerName::shown(server), fault));
        }
    }
    return usable;
}
} // namespace

LoginDialog::LoginDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_LoginDialog)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &LoginDialog::onOk);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->loginBox, &QComboBox::editTextChanged, this, &LoginDialog::onLoginTextChanged);
    connect(ui->passwordLineEdit, &QLineEdit::textEdited, this, [this] { passwordOwner = 0; });

    loadSavedLogins();

    const QJsonArray accounts = usableAccounts(readAccountsFile(), Refusals::Tell);
    addAccountItems(accounts);

    // The account used last is offered in the field; the current entry stays the first.
    if (!accounts.isEmpty()) {
        const QJsonObject last = accounts.last().toObject();
        const QString account = JsonRead::string(last, QLatin1String("account"));
        const QString password = accountRecordPassword(last);
        if (!account.isEmpty() && !password.isEmpty()) {
            loginServer = JsonRead::string(last, QLatin1String("server_name"));
            ui->loginBox->setEditText(account);
            fillPassword(password);
        }
    }

    setWindowTitle(QString::fromLatin1(kWindowTitle));
    fitToScreen(QGuiApplication::primaryScreen());
}

LoginDialog::~LoginDialog()
{
    delete ui;
}

QSize LoginDialog::fixedSizeForScreenWidth(int width)
{
    return width <= kWideScreenWidth ? kSizeOnScreen : kSizeOnWideScreen;
}

void LoginDialog::fitToScreen(const QScreen *screen)
{
    // A start without any screen keeps the form's size.
    if (!screen)
        return;
    // The sizes hold the texts at the forms' own font only: a larger one (a
    // desktop at 150 %) gets a dialog as much larger, or "Save Password" is
    // cut short, though never larger than the screen has room for.
    const QSize size = fixedSizeForScreenWidth(screen->size().width()) * fontScale(this);
    setFixedSize(size.boundedTo(screen->availableSize()));
}

qint64 LoginDialog::login() const
{
    bool ok = false;
    const qint64 number = ui->loginBox->currentText().trimmed().toLongLong(&ok, 10);
    return ok && number > 0 ? number : 0;
}

void LoginDialog::setLogin(qint64 login)
{
    ui->loginBox->setEditText(QString::number(login));
}

QString LoginDialog::password() const
{
    return ui->passwordLineEdit->text();
}

void LoginDialog::setPassword(const QString &password)
{
    fillPassword(password);
}

void LoginDialog::fillPassword(const QString &password)
{
    ui->passwordLineEdit->setText(password);
    passwordOwner = login();
}

void LoginDialog::onLoginTextChanged()
{
    // A password filled in for one account never stays beside another login,
    // where OK would hand it to that login's server.
    if (passwordOwner != 0 && login() != passwordOwner) {
        ui->passwordLineEdit->clear();
        passwordOwner = 0;
    }
}

void LoginDialog::selectServer(const QString &name)
{
    if (name.isEmpty())
        return;
    loginServer = name;
    const int index = ui->serverBox->findText(name);
    if (index >= 0)
        ui->serverBox->setCurrentIndex(index);
}

void LoginDialog::setServerAddress(const QString &address)
{
    fallbackAddress = address;
}

QString LoginDialog::serverAddress() const
{
    QString address = ui->serverBox->currentData().toString();
    if (address.isEmpty())
        address = fallbackAddress;
    // A saved login keeps the whole WebSocket URL; the caller adds the scheme.
    if (address.startsWith(kWebSocketScheme, Qt::CaseInsensitive))
        address.remove(0, kWebSocketScheme.size());
    return address;
}

QString LoginDialog::serverName() const
{
    return ui->serverBox->currentText();
}

void LoginDialog::clearServers()
{
    ui->serverBox->clear();
}

void LoginDialog::addServer(const QString &name, const QString &address)
{
    ui->serverBox->addItem(name, address);

    const SavedLogin *savedLogin = savedLoginForField();
    const QString wanted = savedLogin ? savedLogin->server : loginServer;
    if (wanted.isEmpty())
        return;
    const int index = ui->serverBox->findText(wanted);
    if (index >= 0) {
        ui->serverBox->setCurrentIndex(index);
        return;
    }
    ui->serverBox->setCurrentIndex(
        ui->serverBox->findText(QLatin1String(kDefaultServer), Qt::MatchFixedString));
}

void LoginDialog::addAccountItems(const QJsonArray &accounts)
{
    for (const QJsonValue &value : accounts) {
        const QJsonObject record = value.toObject();
        const QString account = JsonRead::string(record, QLatin1String("account"));
        if (account.isEmpty())
            continue;
        // The server name tells which saved login the entry means when one
        // number is saved under two servers.
        ui->loginBox->addItem(account, JsonRead::string(record, QLatin1String("server_name")));
    }
}

void LoginDialog::loadAccountList()
{
    // What the trader sees in the fields stays as it is: no entry is chosen
    // again, so no password or server is filled in anew.
    const QString shown = ui->loginBox->currentText();
    const QSignalBlocker blocker(ui->loginBox);
    ui->loginBox->clear();
    addAccountItems(usableAccounts(readAccountsFile(), Refusals::KeepQuiet));
    ui->loginBox->setEditText(shown);
}

bool LoginDialog::isSavePasswordChecked() const
{
    return ui->saveCheckBox->isChecked();
}

void LoginDialog::loadSavedLogins()
{
    saved = scanSavedLogins();
}

const SavedLogin *LoginDialog::savedLoginForField() const
{
    const qint64 number = login();
    if (number == 0)
        return nullptr;
    const SavedLogin *sameNumber = nullptr;
    for (const SavedLogin &entry : saved) {
        if (entry.login != number)
            continue;
        if (entry.server == loginServer)
            return &entry;
        if (!sameNumber)
            sameNumber = &entry;
    }
    return sameNumber;
}

bool LoginDialog::removeAccountFolder(const QString &serverName, qint64 login)
{
    QStringList folders;
    for (auto it = saved.begin(); it != saved.end();) {
        if (it->server == serverName && it->login == login) {
            folders.append(it->folder);
            it = saved.erase(it);
        } else {
            ++it;
        }
    }
    if (folders.isEmpty())
        return false;
    for (const QString &folder : qAsConst(folders))
        QDir(folder).removeRecursively();
    loadSavedLogins();
    return true;
}

void LoginDialog::onOk()
{
    if (login() == 0 || password().isEmpty() || serverName().isEmpty() || serverAddress().isEmpty())
        return;
    accept();
}

void LoginDialog::on_loginBox_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    // The field already shows the entry's number; its saved login is found by
    // that number, never by its place in the list.
    loginServer = ui->loginBox->itemData(index).toString();
    const SavedLogin *savedLogin = savedLoginForField();
    if (!savedLogin)
        return;
    fillPassword(savedLogin->password);
    ui->serverBox->setCurrentIndex(ui->serverBox->findText(savedLogin->server));
}
