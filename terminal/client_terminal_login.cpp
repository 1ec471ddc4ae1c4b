// The login flow: the broker list, logging in and out, the login reply, a
// lost connection and the automatic login at start.

#include "client_terminal.h"
#include "ui_client_terminal.h"

#include "accountsfile.h"
#include "chartmanager.h"
#include "configroot.h"
#include "endpoints.h"
#include "jsonread.h"
#include "logindialog.h"
#include "new_order.h"
#include "opendemodlg.h"
#include "sound.h"
#include "tradeclient.h"

#include <QJsonDocument>
#include <QMdiArea>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTableWidget>
#include <QTimer>

namespace {
constexpr int kDisconnectAlarmMs = 5000;
const char *const kReadOnlySuffix = " [READ-ONLY MODE]";
} // namespace

void Client_Terminal::requestBrokerList()
{
    networkManager->get(QNetworkRequest(Endpoints::brokerListUrl()));
}

void Client_Terminal::on_actionLogin_to_Trade_Account_triggered()
{
    requestBrokerList();
    login_dlg->show();
}

void Client_Terminal::onBrokerListReceived(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    serverList.clear();
    if (!document.isArray())
        return;
    login_dlg->clearServers();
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
            // The name becomes a folder of the account's files: an unusable one
            // would lead them outside the configuration root.
            if (!isSafePathComponent(server.name))
                continue;
            login_dlg->addServer(server.name, server.ipaddr);
            serverList.append(server);
        }
    }
}

void Client_Terminal::connectToBroker()
{
    const qint64 login = login_dlg->login();
    const QString password = login_dlg->password();
    const QString address = login_dlg->serverAddress();
    const QString server = login_dlg->serverName();
    if (login == 0 || password.isEmpty() || address.isEmpty())
        return;
    if (!isSafePathComponent(server))
        return;
    // Saving after the switch would file the old account's charts under the new one.
    saveCurrentWorkspace();
    startConnection(TradeClient::webSocketUrl(address), login, password, server);
}

void Client_Terminal::startConnection(const QString &url, qint64 login, const QString &password,
                                      const QString &server)
{
    const bool wasLoggedIn = tradeClient->isRunning() && tradeClient->autoReconnect();
    const bool changed = tradeClient->connectToServer(url, login, password, server);
    if (changed || !wasLoggedIn) {
        // A new connection: the old one's alarm is over.
        awaitingLoginReply = true;
        disconnectTimer->stop();
    }
    if (changed)
        clearUI();
}

void Client_Terminal::clearUI()
{
    ui->graphArea->closeAllSubWindows();
    for (QTableWidget *table : { ui->tradeTableWidget, ui->positionTableWidget, ui->dealTableWidget,
                                 ui->orderTableWidget, ui->netTableWidget })
        table->setRowCount(0);
    positionStore.clear();
    loadAccountTree();
}

void Client_Terminal::disconnectToBroker()
{
    awaitingLoginReply = false;
    tradeClient->logout();
    disconnectTimer->stop();
    updateComponents(false);
    if (!tradeClient->connected())
        loadAccountTree();
}

void Client_Terminal::relogin(qint64 login, QString password, QString server)
{
    disconnectToBroker();
    login_dlg->setLogin(login);
    login_dlg->setPassword(password);
    login_dlg->selectServer(server);
    connectToBroker();
}

void Client_Terminal::onLogin(QJsonObject obj)
{
    connectedSound->play();
    disconnectTimer->stop();
    awaitingLoginReply = false;
    tradeClient->requestTradeHistory(-1);
    selectedSymbol.clear();
    positionStore.clear();
    symbolStorage.clear();

    accountLogin = JsonRead::int64(obj, QLatin1String("login"));
    clientName = JsonRead::string(obj, QLatin1String("name"));
    clientGroup = JsonRead::string(obj, QLatin1String("group"));
    const QString password = tradeClient->password();
    serverName = tradeClient->serverName();

    chartManager->setAccount(accountLogin, serverName);
    newOrderDlg->setAccountLabels(serverName, clientName);

    QJsonObject record;
    record.insert(QStringLiteral("account"), QString::number(accountLogin));
    record.insert(QStringLiteral("server"), tradeClient->url().toString());
    record.insert(QStringLiteral("server_name"), serverName);
    record.insert(QStringLiteral("name"), clientName);
    if (accountLogin == login_dlg->login() && login_dlg->isSavePasswordChecked()) {
        record.insert(readOnlyMode ? QStringLiteral("investor_password") : QStringLiteral("master_password"), password);
        savedPassword = password;
    } else {
        savedPassword.clear();
    }
    record.insert(QStringLiteral("status"), QStringLiteral("online"));
    saveAccountRecord(record);
    markOnlineAccount(accountLogin, serverName);

    loadWorkspace(accountLogin, serverName);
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
    if (accountLogin <= 0) {
        setWindowTitle(tr("Client Terminal"));
        return;
    }
    QString title = QStringLiteral("%1 (%2, %3)").arg(clientName, QString::number(accountLogin), serverName);
    if (readOnlyMode)
        title += QLatin1String(kReadOnlySuffix);
    setWindowTitle(title);
}

void Client_Terminal::showLoginFailed()
{
    // One box is enough however often the server refuses while it is open.
    if (loginFailBoxOpen)
        return;
    loginFailBoxOpen = true;
    const QMessageBox::StandardButton answer =
        QMessageBox::critical(this, tr("Login fail"), tr("Connecting to trade server failed. Try again your login."),
                              QMessageBox::Ok);
    loginFailBoxOpen = false;
    if (answer == QMessageBox::Ok)
        on_actionLogin_to_Trade_Account_triggered();
    loadAccountTree();
}

void Client_Terminal::onLoginFailed()
{
    awaitingLoginReply = false;
    disconnectedSound->play();
    showLoginFailed();
}

void Client_Terminal::onWebsocketClosed()
{
    const bool reconnecting = tradeClient->isRunning() && tradeClient->autoReconnect();
    if (reconnecting && !disconnectTimer->isActive()) {
        disconnectTimer->start(kDisconnectAlarmMs);
        disconnectedSound->play();
    } else if (!reconnecting) {
        disconnectTimer->stop();
    }
    updateComponents(false);
    saveCurrentWorkspace();
    // A first connection that ends before any login reply is not retried: say so.
    if (awaitingLoginReply && !reconnecting) {
        awaitingLoginReply = false;
        disconnectedSound->play();
        showLoginFailed();
    }
}

void Client_Terminal::autoLoginSavedAccount()
{
    const QJsonArray accounts = readAccountsFile(accountsFilePath());
    for (const QJsonValue &value : accounts) {
        const QJsonObject record = value.toObject();
        if (record.value(QLatin1String("status")).toString() != QLatin1String("online"))
            continue;
        // Only the first online record counts, usable or not.
        const QString password = record.contains(QLatin1String("master_password"))
            ? record.value(QLatin1String("master_password")).toString()
            : record.value(QLatin1String("investor_password")).toString();
        const QString url = record.value(QLatin1String("server")).toString();
        const QString server = record.value(QLatin1String("server_name")).toString();
        bool ok = false;
        const qint64 login = record.value(QLatin1String("account")).toString().toLongLong(&ok, 10);
        if (!ok || login == 0 || url.isEmpty() || password.isEmpty() || !isSafePathComponent(server))
            return;
        clientName = record.value(QLatin1String("name")).toString();
        accountLogin = login;
        serverName = server;
        startConnection(url, login, password, server);
        updateWindowTitle();
        return;
    }
}
