#ifndef ACCOUNTSFILE_H
#define ACCOUNTSFILE_H

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The saved-accounts file "ACCOUNTS" under the configuration root: one JSON
// array of account records ("account", "server", "server_name", "name",
// "master_password" and/or "investor_password", "last_login_password",
// "status"). Every reader of the file goes through here.

namespace AccountRecordKey {
constexpr char kMasterPassword[] = "master_password";
constexpr char kInvestorPassword[] = "investor_password";
// Which password the account last logged in with: the value is one of the
// two keys above. Records saved before it was kept have none.
constexpr char kLastLoginPassword[] = "last_login_password";
} // namespace AccountRecordKey

// The key under which a login in that mode keeps its password.
QLatin1String passwordKeyForMode(bool readOnly);

QString accountsFilePath();

// The file's content as accounts; none for a top level that is not an array,
// and none for text that repeats a key holding a list or an object (Qt's
// parser would leak it). `ok` tells whether the bytes read as an array.
QJsonArray decodeAccounts(const QByteArray &bytes, bool *ok = nullptr);
// Indented JSON; decodeAccounts gives back an equal array.
QByteArray encodeAccounts(const QJsonArray &accounts);

// A missing, unreadable or damaged file, or one whose top level is not an
// array, reads as no accounts.
QJsonArray readAccountsFile(const QString &path);
QJsonArray readAccountsFile();
// Replaces the file whole (never half-written) and leaves it readable by the
// user alone, since it holds passwords. A file that exists but does not read
// as an array is kept beside it as "ACCOUNTS.bak" (".bak.1" and on when that
// is taken) before it is replaced; when it cannot be kept, nothing is written.
// Returns whether the file was written.
bool writeAccountsFile(const QString &path, const QJsonArray &accounts);

// "<account>@<server_name>": what tells one saved account from another.
QString accountRecordKey(const QJsonObject &record);

// Entries of the array that are not objects are neither changed nor dropped
// by the two rules below: they may be what another version wrote.
//
// The stored record of the same login and server name takes the new status,
// the password of the login's mode (the other mode's stays) and which of the
// two the login used; anything else of it stays as first saved. A new pair is
// appended whole.
void mergeAccountRecord(QJsonArray &accounts, const QJsonObject &record, bool readOnly);
// The records of `key` "online", every other record "offline".
void setOnlineAccount(QJsonArray &accounts, const QString &key);
// Drops every record of `key`; returns whether there was one.
bool removeAccountRecords(QJsonArray &accounts, const QString &key);

// The password to log in with again: the one the last login used, so that a
// read-only account comes back read-only (none when that one was not kept).
// A record that does not say which: its main password when the key is there
// (even empty), otherwise its read-only password, otherwise none.
QString accountRecordPassword(const QJsonObject &record);

#endif // ACCOUNTSFILE_H
