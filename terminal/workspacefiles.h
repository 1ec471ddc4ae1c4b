#ifndef WORKSPACEFILES_H
#define WORKSPACEFILES_H

#include <QString>
#include <QVector>

#include <optional>

// One saved login found on disk: an account folder
// "<config root>/<server name>/<login>" whose "login" file could be read.
struct SavedLogin
{
    qint64 login = 0;  // from the folder's name
    QString password;  // empty when the file's line could not be split
    QString server;    // the server folder's name, the server's shown name
    QString url;       // the trade server's WebSocket URL, "ws://host:port"
    QString folder;    // the folder it was found in, which the login may not spell ("007")
};

// The first line of a "login" file: the login, ";", the password, ";", the
// URL. A password may itself hold ";": the first field is the login and the
// last the URL, everything between is the password. A line of fewer than
// three fields gives neither.
struct LoginFileLine
{
    QString password;
    QString url;
};
LoginFileLine parseLoginFileLine(const QString &line);

// The "login" file of an account folder; nothing when it cannot be read.
std::optional<LoginFileLine> readLoginFile(const QString &folder);
// Replaces it whole, readable by the user alone since it holds a password.
bool writeLoginFile(const QString &folder, qint64 login, const QString &password, const QString &url);

// The workspace folder of one account.
QString accountFolderPath(const QString &serverName, qint64 login);

// Every account folder with a readable "login" file, server folder by server
// folder in the order the listing gives them.
QVector<SavedLogin> scanSavedLogins();

#endif // WORKSPACEFILES_H
