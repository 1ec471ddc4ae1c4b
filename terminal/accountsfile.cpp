#include "accountsfile.h"

#include "configroot.h"
#include "jsonread.h"
#include "logger.h"
#include "userfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

QLatin1String passwordKeyForMode(bool readOnly)
{
    return QLatin1String(readOnly ? AccountRecordKey::kInvestorPassword : AccountRecordKey::kMasterPassword);
}

QString accountRecordPassword(const QJsonObject &record)
{
    const QLatin1String master(AccountRecordKey::kMasterPassword);
    const QLatin1String investor(AccountRecordKey::kInvestorPassword);
    const QString last = JsonRead::string(record, QLatin1String(AccountRecordKey::kLastLoginPassword));
    if (last == master)
        return JsonRead::string(record, master);
    if (last == investor)
        return JsonRead::string(record, investor);
    if (record.contains(master))
        return JsonRead::string(record, master);
    return JsonRead::string(record, investor);
}

namespace {

constexpr int kMaxBackups = 100;

// The first backup name not yet taken, so that an older backup is never
// overwritten by a newer one.
QString freeBackupPath(const QString &path)
{
    const QString first = path + QLatin1String(".bak");
    if (!QFileInfo::exists(first))
        return first;
    for (int i = 1; i < kMaxBackups; ++i) {
        const QString numbered = first + QLatin1Char('.') + QString::number(i);
        if (!QFileInfo::exists(numbered))
            return numbered;
    }
    return QString();
}

bool readsAsArray(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && QJsonDocument::fromJson(file.readAll()).isArray();
}

} // namespace

bool writeAccountsFile(const QString &path, const QJsonArray &accounts)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    if (info.exists() && !readsAsArray(path)) {
        // What cannot be read may still be the user's only copy of the
        // accounts: without a backup it is not replaced.
        const QString backup = freeBackupPath(path);
        if (backup.isEmpty() || !QFile::copy(path, backup)) {
            Logger::instance()->log(QStringLiteral("Terminal"),
                                    QStringLiteral("Saved accounts not written: %1 cannot be read or kept as a backup")
                                        .arg(QDir::toNativeSeparators(path)));
            return false;
        }
        QFile::setPermissions(backup, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Logger::instance()->log(QStringLiteral("Terminal"),
                                QStringLiteral("Saved accounts could not be read; kept as %1")
                                    .arg(QDir::toNativeSeparators(backup)));
    }
    // The file holds passwords: the user's alone.
    return writeUserFile(path, QJsonDocument(accounts).toJson(QJsonDocument::Indented), true);
}
