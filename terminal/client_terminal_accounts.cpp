// Saved accounts: the "ACCOUNTS" records written at login and the account
// tree of saved logins with its double click and Delete.

#include "client_terminal.h"
#include "ui_client_terminal.h"

#include "accountsfile.h"
#include "chartmanager.h"
#include "configroot.h"
#include "jsonread.h"
#include "logindialog.h"
#include "plainmessagebox.h"
#include "tradeclient.h"
#include "workspacefiles.h"

#include <QDebug>
#include <QDir>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The tree keeps what identifies a saved login beside its text, so nothing
// has to be parsed back from what is shown (a name may hold " - ").
constexpr int kServerRole = Qt::UserRole;
constexpr int kLoginRole = Qt::UserRole + 1;

QString accountKey(const QString &account, const QString &server)
{
    return account + QLatin1Char('@') + server;
}

QIcon greenDot()
{
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(Qt::green);
    // With the default one-pixel pen this covers (3, 3) to (9, 9).
    painter.drawEllipse(3, 3, 6, 6);
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

QTreeWidget *accountTree(const QObject *window)
{
    return window->findChild<QTreeWidget *>(QStringLiteral("accountTreeWidget"));
}

QTreeWidgetItem *findSavedLoginItem(QTreeWidget *tree, const QString &server, qint64 login)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *serverItem = tree->topLevelItem(i);
        for (int j = 0; j < serverItem->childCount(); ++j) {
            QTreeWidgetItem *child = serverItem->child(j);
            if (child->data(0, kServerRole).toString() == server && child->data(0, kLoginRole).toLongLong() == login)
                return child;
        }
    }
    return nullptr;
}

QTreeWidgetItem *serverItemFor(QTreeWidget *tree, const QString &server)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        if (item->text(0) == server)
            return item;
    }
    return new QTreeWidgetItem(tree, { server });
}

} // namespace

void Client_Terminal::saveAccountRecord(const QJsonObject &record)
{
    const QString path = accountsFilePath();
    QJsonArray accounts = readAccountsFile(path);
    mergeAccountRecord(accounts, record, readOnlyMode);
    writeAccountsFile(path, accounts);
}

void Client_Terminal::saveOnlineAccountRecord(const QJsonObject &record)
{
    // One read and one write for the login: its record, then every other
    // record offline.
    const QString path = accountsFilePath();
    QJsonArray accounts = readAccountsFile(path);
    mergeAccountRecord(accounts, record, readOnlyMode);
    setOnlineAccount(accounts, accountRecordKey(record));
    writeAccountsFile(path, accounts);
}

void Client_Terminal::forgetAccountRecord(qint64 login, const QString &server)
{
    // Kept, even without its passwords, the record would offer the account
    // again in the login list of every later start.
    const QString path = accountsFilePath();
    QJsonArray accounts = readAccountsFile(path);
    if (removeAccountRecords(accounts, accountKey(QString::number(login), server)))
        writeAccountsFile(path, accounts);
    login_dlg->loadAccountList();
}

void Client_Terminal::saveLoginFile()
{
    if (savedPassword.isEmpty() || loadedWorkspace != workspaceKey(accountLogin, serverName))
        return;
    const QString folder = accountFolderPath(serverName, accountLogin);
    if (QDir().mkpath(folder))
        writeLoginFile(folder, accountLogin, savedPassword, tradeClient->url().toString());
}

void Client_Terminal::loadAccountTree()
{
    login_dlg->loadSavedLogins();
    login_dlg->loadAccountList();
    QTreeWidget *tree = accountTree(this);
    if (!tree)
        return;
    tree->clear();
    tree->setColumnCount(1);
    tree->setHeaderLabels({ tr("Logins") });
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &Client_Terminal::onAccountTreeItemDoubleClicked,
            Qt::UniqueConnection);

    QHash<QString, QString> names;
    for (const QJsonValue &value : readAccountsFile()) {
        const QJsonObject record = value.toObject();
        names.insert(accountRecordKey(record), JsonRead::string(record, QLatin1String("name")));
    }

    // The mark follows the account actually logged in, whatever the login
    // dialog's fields show.
    const qint64 currentLogin = accountLoggedIn ? accountLogin : 0;
    const QString currentServer = serverName;
    const QIcon dot = greenDot();
    QFont normal = tree->font();
    normal.setWeight(QFont::Normal);

    for (const SavedLogin &saved : login_dlg->savedLogins()) {
        QTreeWidgetItem *serverItem = serverItemFor(tree, saved.server);
        const bool current = saved.login == currentLogin && saved.server == currentServer;
        QString name = names.value(accountKey(QString::number(saved.login), saved.server));
        if (name.isEmpty() && current)
            name = clientName;
        auto *child = new QTreeWidgetItem(serverItem, { QStringLiteral("%1 - %2").arg(saved.login).arg(name) });
        child->setData(0, kServerRole, saved.server);
        child->setData(0, kLoginRole, saved.login);
        if (current) {
            child->setIcon(0, dot);
        } else {
            child->setFont(0, normal);
            child->setForeground(0, QBrush(Qt::lightGray));
        }
    }
    tree->expandAll();
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, &Client_Terminal::accountTreeContextMenu,
            Qt::UniqueConnection);
}

void Client_Terminal::onAccountTreeItemDoubleClicked(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column)
    if (!item || !item->parent())
        return;
    loginSavedAccount(item->data(0, kServerRole).toString(), item->data(0, kLoginRole).toLongLong());
}

void Client_Terminal::loginSavedAccount(const QString &server, qint64 login)
{
    if (server.isEmpty() || login < 1)
        return;
    if (!login_dlg) {
        qCritical() << "login_dlg is null. Cannot proceed.";
        return;
    }
    login_dlg->selectServer(server);
    login_dlg->setLogin(login);
    SavedLogin match;
    for (const SavedLogin &saved : login_dlg->savedLogins()) {
        if (saved.login == login && saved.server == server) {
            match = saved;
            break;
        }
    }
    if (match.login == 0 || match.password.isEmpty())
        return;
    login_dlg->setPassword(match.password);
    if (match.url.isEmpty())
        return;
    login_dlg->setServerAddress(match.url);
    // An open dialog now shows the filled fields; the trader goes on there.
    if (login_dlg->isVisible())
        return;
    login_dlg->exec();
}

void Client_Terminal::accountTreeContextMenu(const QPoint &pos)
{
    QTreeWidget *tree = accountTree(this);
    if (!tree)
        return;
    QMenu menu(this);
    QAction *deleteAction = menu.addAction(tr("Delete"));
    if (menu.exec(tree->viewport()->mapToGlobal(pos)) != deleteAction)
        return;
    if (QTreeWidgetItem *item = tree->itemAt(pos))
        deleteSavedAccount(item);
}

void Client_Terminal::deleteSavedAccount(QTreeWidgetItem *item)
{
    if (!item || !item->parent())
        return;
    const QString server = item->data(0, kServerRole).toString();
    const qint64 login = item->data(0, kLoginRole).toLongLong();
    if (server.isEmpty() || login < 1)
        return;
    const auto answer = PlainMessageBox::question(this, tr("Delete Account"),
                                                  tr("Are you sure you want to delete this account?"),
                                                  QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // The charts first: a bar or a reply of theirs, already queued for the
    // disk or still to come, would make the folder again.
    chartManager->forgetAccountFiles(login, server);
    if (!login_dlg->removeAccountFolder(server, login))
        return;
    // Deleted while online, it must not be logged in to again at the next
    // start, and no password of it stays on disk to be offered again.
    forgetAccountRecord(login, server);
    if (login_dlg->login() == login && login_dlg->serverName() == server)
        login_dlg->setPassword(QString());
    // Nor may this session write it back: neither now nor at the login the
    // terminal makes by itself after a dropped line.
    if (tradeClient->login() == login && tradeClient->serverName() == server)
        deletedAccount = workspaceKey(login, server);
    if (loadedWorkspace == workspaceKey(login, server)) {
        loadedWorkspace.clear();
        savedPassword.clear();
    }
    // The tree may have been rebuilt while the question was open: the item
    // given may be gone, its successor is found again.
    if (QTreeWidget *tree = accountTree(this))
        delete findSavedLoginItem(tree, server, login);
}

void Client_Terminal::onPasswordChanged(qint64 login, QString server, bool readOnlyPassword, QString password)
{
    if (login <= 0 || !isSafePathComponent(server))
        return;
    const QLatin1String passwordKey = passwordKeyForMode(readOnlyPassword);
    // The old password as the copies hold it: the saved records' own, and the
    // session's when it logged in with this kind of password.
    QStringList oldPasswords;

    const QString path = accountsFilePath();
    QJsonArray accounts = readAccountsFile(path);
    const QString key = accountKey(QString::number(login), server);
    bool recordsChanged = false;
    for (int i = 0; i < accounts.size(); ++i) {
        QJsonObject record = accounts.at(i).toObject();
        // A record that kept no password of this kind gets none now.
        if (accountRecordKey(record) != key || !record.contains(passwordKey))
            continue;
        oldPasswords.append(JsonRead::string(record, passwordKey));
        record.insert(passwordKey, password);
        accounts.replace(i, record);
        recordsChanged = true;
    }
    if (recordsChanged)
        writeAccountsFile(path, accounts);

    const bool sessionUsesIt = tradeClient->login() == login && tradeClient->serverName() == server
        && readOnlyMode == readOnlyPassword;
    if (sessionUsesIt)
        oldPasswords.append(tradeClient->password());
    oldPasswords.removeAll(QString());
    if (oldPasswords.isEmpty())
        return;

    const QString folder = accountFolderPath(server, login);
    const std::optional<LoginFileLine> saved = readLoginFile(folder);
    if (saved && oldPasswords.contains(saved->password))
        writeLoginFile(folder, login, password, saved->url);
    if (accountLogin == login && serverName == server && oldPasswords.contains(savedPassword))
        savedPassword = password;
    if (login_dlg->login() == login && oldPasswords.contains(login_dlg->password()))
        login_dlg->setPassword(password);

    // The client keeps its password only as part of its settings: it takes
    // the new one by logging in again with it, or every later reconnection
    // would be refused.
    if (sessionUsesIt && tradeClient->isRunning() && tradeClient->autoReconnect()) {
        awaitingLoginReply = true;
        disconnectTimer->stop();
        tradeClient->connectToServer(tradeClient->url().toString(), login, password, server);
    }
    loadAccountTree();
}
