// Saved accounts: the "ACCOUNTS" records written at login and the account
// tree of saved logins with its double click and Delete.

#include "client_terminal.h"
#include "ui_client_terminal.h"

#include "accountsfile.h"
#include "logindialog.h"
#include "tradeclient.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTreeWidget>

namespace {

// The tree keeps what identifies a saved login beside its text, so nothing
// has to be parsed back from what is shown.
constexpr int kServerRole = Qt::UserRole;
constexpr int kLoginRole = Qt::UserRole + 1;

QString accountKey(const QString &account, const QString &server)
{
    return account + QLatin1Char('@') + server;
}

QString recordKey(const QJsonObject &record)
{
    return accountKey(record.value(QLatin1String("account")).toString(),
                      record.value(QLatin1String("server_name")).toString());
}

QIcon greenDot()
{
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(Qt::green);
    painter.drawEllipse(3, 3, 6, 6);
    painter.end();
    return QIcon(QPixmap::fromImage(image));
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

} // namespace

void Client_Terminal::saveAccountRecord(const QJsonObject &record)
{
    const QString path = accountsFilePath();
    QJsonArray accounts = readAccountsFile(path);
    const QString key = recordKey(record);
    const QString passwordKey = readOnlyMode ? QStringLiteral("investor_password") : QStringLiteral("master_password");
    bool found = false;
    for (int i = 0; i < accounts.size(); ++i) {
        QJsonObject stored = accounts.at(i).toObject();
        if (recordKey(stored) != key)
            continue;
        if (record.contains(QLatin1String("investor_password")) || record.contains(QLatin1String("master_password")))
            stored.insert(passwordKey, record.value(passwordKey));
        stored.insert(QStringLiteral("status"), record.value(QLatin1String("status")));
        accounts.replace(i, stored);
        found = true;
        break;
    }
    if (!found)
        accounts.append(record);
    writeAccountsFile(path, accounts);
}

void Client_Terminal::markOnlineAccount(qint64 login, const QString &server)
{
    const QString path = accountsFilePath();
    if (!QFile::exists(path))
        return;
    QJsonArray accounts = readAccountsFile(path);
    const QString online = accountKey(QString::number(login), server);
    for (int i = 0; i < accounts.size(); ++i) {
        QJsonObject record = accounts.at(i).toObject();
        record.insert(QStringLiteral("status"),
                      recordKey(record) == online ? QStringLiteral("online") : QStringLiteral("offline"));
        accounts.replace(i, record);
    }
    writeAccountsFile(path, accounts);
}

void Client_Terminal::loadAccountTree()
{
    login_dlg->loadSavedLogins();
    auto *tree = findChild<QTreeWidget *>(QStringLiteral("accountTreeWidget"));
    if (!tree)
        return;
    tree->clear();
    tree->setColumnCount(1);
    tree->setHeaderLabels({ tr("Logins") });
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &Client_Terminal::onAccountTreeItemDoubleClicked,
            Qt::UniqueConnection);

    QHash<QString, QString> names;
    for (const QJsonValue &value : readAccountsFile(accountsFilePath())) {
        const QJsonObject record = value.toObject();
        names.insert(recordKey(record), record.value(QLatin1String("name")).toString());
    }

    const qint64 currentLogin = login_dlg->login();
    const QString currentServer = login_dlg->serverName();
    const QIcon dot = greenDot();
    QFont normal = tree->font();
    normal.setWeight(QFont::Normal);

    for (const SavedLogin &saved : login_dlg->savedLogins()) {
        QTreeWidgetItem *serverItem = nullptr;
        const QList<QTreeWidgetItem *> matches = tree->findItems(saved.server, Qt::MatchExactly, 0);
        for (QTreeWidgetItem *item : matches) {
            if (!item->parent()) {
                serverItem = item;
                break;
            }
        }
        if (!serverItem) {
            serverItem = new QTreeWidgetItem(tree, { saved.server });
        }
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
    const SavedLogin *match = nullptr;
    for (const SavedLogin &saved : login_dlg->savedLogins()) {
        if (saved.login == login && saved.server == server) {
            match = &saved;
            break;
        }
    }
    if (!match || match->password.isEmpty())
        return;
    login_dlg->setPassword(match->password);
    if (match->url.isEmpty())
        return;
    login_dlg->setServerAddress(match->url);
    if (login_dlg->isVisible())
        return;
    login_dlg->exec();
}

void Client_Terminal::accountTreeContextMenu(const QPoint &pos)
{
    auto *tree = findChild<QTreeWidget *>(QStringLiteral("accountTreeWidget"));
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
    const auto answer = QMessageBox::question(this, tr("Delete Account"),
                                              tr("Are you sure you want to delete this account?"),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes || !login_dlg->removeAccountFolder(server, login))
        return;
    // An account deleted while it was the online one must not be logged in
    // to again at the next start.
    const QString path = accountsFilePath();
    QJsonArray accounts = readAccountsFile(path);
    const QString key = accountKey(QString::number(login), server);
    bool changed = false;
    for (int i = 0; i < accounts.size(); ++i) {
        QJsonObject record = accounts.at(i).toObject();
        if (recordKey(record) == key && record.value(QLatin1String("status")).toString() == QLatin1String("online")) {
            record.insert(QStringLiteral("status"), QStringLiteral("offline"));
            accounts.replace(i, record);
            changed = true;
        }
    }
    if (changed)
        writeAccountsFile(path, accounts);
    // The tree may have been rebuilt while the question was open.
    auto *tree = findChild<QTreeWidget *>(QStringLiteral("accountTreeWidget"));
    if (tree)
        delete findSavedLoginItem(tree, server, login);
}
