// The login flow: the broker list, logging in and out, the login reply, a
// lost connection and the automatic login at start.

#include "client_terminal.h"
#include "ui_client_terminal.h"

#include "accountsfile.h"
#include "chartmanager.h"
#include "configroot.h"
#include "endpoints.h"
#include "jsonread.h"
#include "logger.h"
#include "logindialog.h"
#include "new_order.h"
#include "opendemodlg.h"
#include "plainmessagebox.h"
#include "printabletext.h"
#include "replyguard.h"
#include "servername.h"
#include "sound.h"
#include "tradeclient.h"
#include "workspacefiles.h"

#include <QDir>
#include <QDockWidget>
#include <QJsonDocument>
#include <QLabel>
#include <QMdiArea>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTableWidget>
#include <QTimer>

namespace {

const char *const kReadOnlySuffix = " [READ-ONLY MODE]";
// Of the account's and the server's names, what the title shows: as long as
// a server's name may be.
constexpr int kMostTitleNameCharacters = 64;
// Refused servers of one broker list told a line each; the rest in one line.
constexpr int kToldRefusedServers = 10;

void logTerminal(const QString &message)
{
    Logger::instance()->log(QStringLiteral("Terminal"), message);
}

} // namespace

void Client_Terminal::requestBrokerList()
{
    // Asked at every start, before any login: a list server must not be able
    // to hold or fill the terminal.
    ReplyGuard::get(networkManager, Endpoints::brokerListUrl(), QStringLiteral("Broker list"));
}

void Client_Terminal::on_actionLogin_to_Trade_Account_triggered()
{
    requestBrokerList();
    login_dlg->show();
}

void Client_Terminal::onBrokerListReceived(QNetworkReply *reply)
{
    if (!reply)
        return;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    serverList.clear();
    if (!document.isArray())
        return;
    login_dlg->clearServers();
    int refused = 0;
    for (const QJsonValue &broker : document.array()) {
        const auto servers = JsonRead::array(broker.toObject(), QLatin1String("servers"));
        if (!servers)
            continue;
        for (const QJsonValue &value : *servers) {
            const QJsonObject object = value.toObject();
            ServerInfo server;
            server.name = JsonRead::string(object, QLatin1String("name"));
            server.ipaddr = JsonRead::string(object, QLatin1String("ipaddr"));
            server.brokerId = JsonRead::int64(object, QLatin1String("brokerId"));
            // The name becomes the folder of the account's files: one that is
            // no plain folder name would lead them outside the configuration root.
            const QString fault = ServerName::fault(server.name);
            if (!fault.isEmpty()) {
                // A list of a few megabytes holds many thousands of names:
                // the journal keeps every line for the session.
                if (++refused <= kToldRefusedServers)
                    logTerminal(QStringLiteral("Server \"%1\" of the broker list ignored: its name %2")
                                    .arg(ServerName::shown(server.name), fault));
                continue;
            }
            login_dlg->addServer(server.name, server.ipaddr);
            serverList.append(server);
        }
    }
    if (refused > kToldRefusedServers)
        logTerminal(QStringLiteral("%1 more servers of the broker list ignored: their names are too long or cannot name a folder")
                        .arg(refused - kToldRefusedServers));
}

void Client_Terminal::connectToBroker()
{
    const qint64 login = login_dlg->login();
    const QString password = login_dlg->password();
    const QString address = login_dlg->serverAddress();
    const QString server = login_dlg->serverName();
    if (login == 0 || password.isEmpty() || address.isEmpty())
        return;
    const QString fault = ServerName::fault(server);
    if (!fault.isEmpty()) {
        logTerminal(QStringLiteral("Login to %1 not started: the server name \"%2\" %3")
                        .arg(QString::number(login), ServerName::shown(server), fault));
        return;
    }
    // The charts about to close belong to the account logged in so far.
    saveCurrentWorkspace();
    if (startConnection(TradeClient::webSocketUrl(address), login, password, server))
        clearUI();
}

bool Client_Terminal::startConnection(const QString &url, qint64 login, const QString &password,
                                      const QString &server)
{
    // A login asked for again: the account is the trader's to save once more.
    deletedAccount.clear();
    const bool keptUp = tradeClient->isRunning() && tradeClient->autoReconnect();
    const bool changed = tradeClient->connectToServer(url, login, password, server);
    if (changed) {
        // Saved just before; from here on the views no longer show that account.
        loadedWorkspace.clear();
    }
    if (changed || !keptUp) {
        // A new connection: the old one's alarm is over.
        awaitingLoginReply = true;
        accountLoggedIn = false;
        disconnectTimer->stop();
    }
    return changed;
}

void Client_Terminal::onClientThreadEnded()
{
    if (clientThreadEnds > 0)
        --clientThreadEnds;
}

void Client_Terminal::clearUI()
{
    ui->graphArea->closeAllSubWindows();
    // Their net-volume labels go with the charts: removing them again when
    // the next account's charts are labelled would remove them twice.
    m_chartLabels.clear();
    for (QTableWidget *table : { ui->tradeTableWidget, ui->positionTableWidget, ui->dealTableWidget,
                                 ui->orderTableWidget, ui->netTableWidget })
        table->setRowCount(0);
    positionStore.clear();
    forgetShownAccount();
    loadAccountTree();
}

void Client_Terminal::forgetShownAccount()
{
    // The account shown so far is no longer logged in: until a login reply
    // names the next one, neither the title nor the account line may show
    // its figures, and closing saves nothing under its name (its workspace
    // was saved before the switch).
    accountLogin = 0;
    clientName.clear();
    clientGroup.clear();
    serverName.clear();
    savedPassword.clear();
    balance = 0;
    margin = 0;
    credit = 0;
    swapTotal = 0;
    if (auto *accountLine = qobject_cast<QLabel *>(ui->toolboxDockWidget->titleBarWidget()))
        accountLine->clear();
    newOrderDlg->setAccountLabels(QString(), QString());
    newOrderDlg->forgetAccount();
    updateWindowTitle();
}

void Client_Terminal::disconnectToBroker()
{
    awaitingLoginReply = false;
    accountLoggedIn = false;
    tradeClient->logout();
    disconnectTimer->stop();
    updateComponents(false);
    if (!tradeClient->connected())
        loadAccountTree();
}

void Client_Terminal::relogin(qint64 login, QString password, QString server)
{
    // Selecting first: without that server the login would go to whichever
    // one the dialog shows, under that one's name.
    login_dlg->selectServer(server);
    if (login_dlg->serverName() != server) {
        logTerminal(QStringLiteral("Login to %1 not started: server \"%2\" is not in the server list")
                        .arg(login)
                        .arg(server));
        return;
    }
    disconnectToBroker();
    login_dlg->setLogin(login);
    login_dlg->setPassword(password);
    connectToBroker();
}

void Client_Terminal::onLogin(QJsonObject obj)
{
    connectedSound->play();
    disconnectTimer->stop();
    awaitingLoginReply = false;
    accountLoggedIn = true;
    tradeClient->requestTradeHistory(-1);
    selectedSymbol.clear();
    positionStore.clear();
    symbolStorage.clear();

    // The account the client logged in with: the client takes a reply only
    // for it, and a server's other number must not file this login elsewhere.
    accountLogin = tradeClient->login();
    clientName = JsonRead::string(obj, QLatin1String("name"));
    clientGroup = JsonRead::string(obj, QLatin1String("group"));
    const QString password = tradeClient->password();
    serverName = tradeClient->serverName();

    chartManager->setAccount(accountLogin, serverName);
    newOrderDlg->setAccountLabels(serverName, clientName);

    // Deleted by the trader while logged in: a login the terminal made by
    // itself after a dropped line brings back no record, password or folder.
    const bool deleted = deletedAccount == workspaceKey(accountLogin, serverName);
    savedPassword.clear();
    if (!deleted) {
        QJsonObject record;
        record.insert(QStringLiteral("account"), QString::number(accountLogin));
        record.insert(QStringLiteral("server"), tradeClient->url().toString());
        record.insert(QStringLiteral("server_name"), serverName);
        record.insert(QStringLiteral("name"), clientName);
        const QLatin1String passwordKey = passwordKeyForMode(readOnlyMode);
        if (accountLogin == login_dlg->login() && login_dlg->isSavePasswordChecked()) {
            record.insert(passwordKey, password);
            savedPassword = password;
        }
        // So that the next start logs in the same way, read-only or not.
        record.insert(QLatin1String(AccountRecordKey::kLastLoginPassword), passwordKey);
        record.insert(QStringLiteral("status"), QStringLiteral("online"));
        saveOnlineAccountRecord(record);
        loadWorkspace(accountLogin, serverName);
        // The account's folder is there from its login on, a password saved
        // or not: the charts keep no file of an account whose folder the
        // trader deleted in this session until the folder is back.
        if (isSafePathComponent(serverName))
            QDir().mkpath(accountFolderPath(serverName, accountLogin));
        // A saved login is in the account tree from its first login on, not
        // only once its workspace was saved.
        saveLoginFile();
    }
    if (ui->graphArea->subWindowList().isEmpty())
        openDefaultCharts();
    updateWindowTitle();
    requestOpenTrades(accountLogin);
    updateComponents(true);
    openDemoDlg->hide();
    loadAccountTree();
}

void Client_Terminal::updateWindowTitle()
{
    // Before any account is known the frame's own title stays.
    if (accountLogin <= 0) {
        setWindowTitle(tr("Client Terminal"));
        return;
    }
    // The name comes from the login reply, the server's name from the broker
    // list or a saved file: shown as the journal's file shows them, so that
    // no line break or bidi control of theirs acts in the title bar.
    QString title = QStringLiteral("%1 (%2, %3)")
                        .arg(PrintableText::shortened(clientName, kMostTitleNameCharacters),
                             QString::number(accountLogin),
                             PrintableText::shortened(serverName, kMostTitleNameCharacters));
    if (readOnlyMode)
        title += QLatin1String(kReadOnlySuffix);
    setWindowTitle(title);
}

void Client_Terminal::showLoginFailed()
{
    // One box is enough however often the connection fails while it is open.
    if (loginFailBoxOpen)
        return;
    loginFailBoxOpen = true;
    const QMessageBox::StandardButton answer = PlainMessageBox::critical(
        this, tr("Login fail"), tr("Connecting to trade server failed. Try again your login."), QMessageBox::Ok);
    loginFailBoxOpen = false;
    if (answer == QMessageBox::Ok)
        on_actionLogin_to_Trade_Account_triggered();
    loadAccountTree();
}

void Client_Terminal::onLoginFailed()
{
    awaitingLoginReply = false;
    accountLoggedIn = false;
    // A refused login is not retried, so an alarm of an earlier drop ends.
    disconnectTimer->stop();
    disconnectedSound->play();
    showLoginFailed();
}

void Client_Terminal::onWebsocketClosed()
{
    // The end of a run the window itself ended (a logout, a switch of
    // account) is no loss: neither alarm nor failure.
    const bool endedByWindow = clientThreadEnds > 0;
    const bool reconnecting = !endedByWindow && tradeClient->isRunning() && tradeClient->autoReconnect();
    if (!reconnecting) {
        accountLoggedIn = false;
        disconnectTimer->stop();
    } else if (!disconnectTimer->isActive()) {
        disconnectTimer->start(disconnectAlarmMs);
        disconnectedSound->play();
    }
    updateComponents(false);
    // Logging out is how the trader stops the retries and their alarm.
    ui->actionDisconnect->setEnabled(reconnecting);
    saveCurrentWorkspace();
    // A first connection that ends before any login reply is not retried: say so.
    if (awaitingLoginReply && !endedByWindow && !reconnecting) {
        awaitingLoginReply = false;
        disconnectedSound->play();
        showLoginFailed();
    }
}

void Client_Terminal::autoLoginSavedAccount()
{
    const QJsonArray accounts = readAccountsFile();
    for (const QJsonValue &value : accounts) {
        const QJsonObject record = value.toObject();
        if (JsonRead::string(record, QLatin1String("status")) != QLatin1String("online"))
            continue;
        // Only the first online record counts, usable or not.
        bool ok = false;
        const qint64 login = JsonRead::string(record, QLatin1String("account")).toLongLong(&ok, 10);
        const QString url = JsonRead::string(record, QLatin1String("server"));
        const QString server = JsonRead::string(record, QLatin1String("server_name"));
        const QString password = accountRecordPassword(record);
        if (!ok || login <= 0 || url.isEmpty())
            return;
        const QString fault = ServerName::fault(server);
        if (!fault.isEmpty()) {
            logTerminal(QStringLiteral("Saved account %1 not logged in to: the server name \"%2\" %3")
                            .arg(QString::number(login), ServerName::shown(server), fault));
            return;
        }
        if (password.isEmpty()) {
            logTerminal(QStringLiteral("Saved account %1 on %2 not logged in to: no password saved").arg(login).arg(server));
            return;
        }
        clientName = JsonRead::string(record, QLatin1String("name"));
        accountLogin = login;
        serverName = server;
        startConnection(url, login, password, server);
        updateWindowTitle();
        return;
    }
}
