/*
 * Loads, edits and saves the saved-accounts list, a JSON array of objects in a file under the
 * config root. Records are matched by an "account@server_name" key. The merge, status and removal
 * functions edit the array in memory, and writeAccountsFile stores it. Reading gives an empty
 * array for a file that is missing, oversized, holds a duplicate key or is not an array. Writing
 * first backs up an existing file that reads so, and refuses to write when no backup can be made.
 */
#include "accountsfile.h"

#include "configroot.h"
#include "jsonduplicates.h"
#include "jsonread.h"
#include "logger.h"
#include "filewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

QString accountsFilePath()
{
    return configRootPath() + QLatin1String("/ACCOUNTS");
}

namespace {

const QLatin1String kAccountKey("account");
const QLatin1String kServerNameKey("server_name");
const QLatin1String kStatusKey("status");
const QLatin1String kLastLoginPasswordKey(AccountRecordKey::kLastLoginPassword);

// The file is a few records; one far beyond is damaged and is not read into
// memory (and is kept as a backup before it is replaced).
constexpr qint64 kMaxFileBytes = qint64(16) * 1024 * 1024;

} // namespace

QJsonArray decodeAccounts(const QByteArray &bytes, bool *ok)
{
    // Bytes with a duplicate key that hasLeakingDuplicate flags parse as nothing. A document that
    // is not an array, such as an object, gives ok false and an empty array.
    const QJsonDocument document =
        JsonDuplicates::hasLeakingDuplicate(bytes) ? QJsonDocument() : QJsonDocument::fromJson(bytes);
    if (ok)
        *ok = document.isArray();
    return document.array();
}

QByteArray encodeAccounts(const QJsonArray &accounts)
{
    return QJsonDocument(accounts).toJson(QJsonDocument::Indented);
}

QJsonArray readAccountsFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened or is over the size bound reads as an empty array, just like a
    // file holding [].
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return QJsonArray();
    return decodeAccounts(file.readAll());
}

QJsonArray readAccountsFile()
{
    return readAccountsFile(accountsFilePath());
}

QLatin1String passwordKeyForMode(bool readOnly)
{
    return QLatin1String(readOnly ? AccountRecordKey::kInvestorPassword : AccountRecordKey::kMasterPassword);
}

QString accountRecordKey(const QJsonObject &record)
{
    // For example, {"account":"123","server_name":"Demo"} gives "123@Demo".
    return JsonRead::string(record, kAccountKey) + QLatin1Char('@') + JsonRead::string(record, kServerNameKey);
}

void mergeAccountRecord(QJsonArray &accounts, const QJsonObject &record, bool readOnly)
{
    const QString key = accountRecordKey(record);
    const QLatin1String passwordKey = passwordKeyForMode(readOnly);
    // Only the first object with the same key is updated, and only with the password of the given
    // mode and the last-login password when the record has them; other stored fields stay. Status
    // is always copied: if the record has none, the undefined value makes insert remove the stored
    // status.
    for (int i = 0; i < accounts.size(); ++i) {
        if (!accounts.at(i).isObject())
            continue;
        QJsonObject stored = accounts.at(i).toObject();
        if (accountRecordKey(stored) != key)
            continue;
        if (record.contains(passwordKey))
            stored.insert(passwordKey, record.value(passwordKey));
        if (record.contains(kLastLoginPasswordKey))
            stored.insert(kLastLoginPasswordKey, record.value(kLastLoginPasswordKey));
        stored.insert(kStatusKey, record.value(kStatusKey));
        accounts.replace(i, stored);
        return;
    }
    // With no match, the whole record is added as it is.
    accounts.append(record);
}

void setOnlineAccount(QJsonArray &accounts, const QString &key)
{
    for (int i = 0; i < accounts.size(); ++i) {
        if (!accounts.at(i).isObject())
            continue;
        QJsonObject stored = accounts.at(i).toObject();
        // Every object record gets a status. Only records with the given key are online, and all
        // duplicates of it are; an unknown key leaves every record offline.
        stored.insert(kStatusKey, accountRecordKey(stored) == key ? QStringLiteral("online") : QStringLiteral("offline"));
        accounts.replace(i, stored);
    }
}

bool removeAccountRecords(QJsonArray &accounts, const QString &key)
{
    bool removed = false;
    // Walking backwards keeps removeAt from shifting records not yet visited, so every duplicate
    // of the key is removed.
    for (int i = accounts.size() - 1; i >= 0; --i) {
        if (accounts.at(i).isObject() && accountRecordKey(accounts.at(i).toObject()) == key) {
            accounts.removeAt(i);
            removed = true;
        }
    }
    return removed;
}

QString accountRecordPassword(const QJsonObject &record)
{
    const QLatin1String master(AccountRecordKey::kMasterPassword);
    const QLatin1String investor(AccountRecordKey::kInvestorPassword);
    const QString last = JsonRead::string(record, QLatin1String(AccountRecordKey::kLastLoginPassword));
    // The last-login field names which password key was used, and that password is returned.
    // Without a recognised name, the master password wins when the record has one, and otherwise
    // the investor one is taken.
    if (last == master)
        return JsonRead::string(record, master);
    if (last == investor)
        return JsonRead::string(record, investor);
    if (record.contains(master))
        return JsonRead::string(record, master);
    return JsonRead::string(record, investor);
}

namespace {

bool readsAsArray(const QString &path)
{
    QFile file(path);
    // An oversized file counts as unreadable here too, so it is backed up before it is replaced.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return false;
    bool ok = false;
    decodeAccounts(file.readAll(), &ok);
    return ok;
}

} // namespace

bool writeAccountsFile(const QString &path, const QJsonArray &accounts)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // A missing file needs no backup, and a readable one is replaced without one; only an
    // unreadable file is kept.
    if (info.exists() && !readsAsArray(path)) {
        // What cannot be read may still be the user's only copy of the
        // accounts: without a backup it is not replaced.
        const QString backup = FileWriter::keepBackup(path);
        if (backup.isEmpty()) {
            Logger::instance()->log(QStringLiteral("Terminal"),
                                    QStringLiteral("Saved accounts not written: %1 cannot be read or kept as a backup")
                                        .arg(QDir::toNativeSeparators(path)));
            return false;
        }
        Logger::instance()->log(QStringLiteral("Terminal"),
                                QStringLiteral("Saved accounts could not be read; kept as %1")
                                    .arg(QDir::toNativeSeparators(backup)));
    }
    // The file holds passwords: the user's alone.
    return FileWriter::replace(path, encodeAccounts(accounts), FileWriter::Access::OwnerOnly);
}
