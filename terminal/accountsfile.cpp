#include "accountsfile.h"

#include "configroot.h"
#include "jsonread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QJsonDocument>

QString accountsFilePath()
{
    return configRootPath() + QLatin1String("/ACCOUNTS");
}

QJsonArray readAccountsFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonArray();
    return QJsonDocument::fromJson(file.readAll()).array();
}

QJsonArray readAccountsFile()
{
    return readAccountsFile(accountsFilePath());
}

QString accountRecordPassword(const QJsonObject &record)
{
    const QLatin1String master("master_password");
    if (record.contains(master))
        return JsonRead::string(record, master);
    return JsonRead::string(record, QLatin1String("investor_password"));
}

bool writeAccountsFile(const QString &path, const QJsonArray &accounts)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    if (info.exists()) {
        QFile current(path);
        const bool readable = current.open(QIODevice::ReadOnly)
            && QJsonDocument::fromJson(current.readAll()).isArray();
        current.close();
        if (!readable) {
            const QString backup = path + QLatin1String(".bak");
            QFile::remove(backup);
            QFile::copy(path, backup);
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(accounts).toJson(QJsonDocument::Indented));
    if (!file.commit())
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
