#include "workspacefiles.h"

#include "configroot.h"
#include "userfile.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {
const QLatin1Char kFieldSeparator(';');
const QLatin1String kLoginFileName("login");

QStringList subfolders(const QString &path)
{
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
}
} // namespace

LoginFileLine parseLoginFileLine(const QString &line)
{
    const QStringList fields = line.split(kFieldSeparator);
    if (fields.size() < 3)
        return {};
    return {fields.mid(1, fields.size() - 2).join(kFieldSeparator), fields.last()};
}

std::optional<LoginFileLine> readLoginFile(const QString &folder)
{
    QFile file(folder + QLatin1Char('/') + kLoginFileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    return parseLoginFileLine(QTextStream(&file).readLine());
}

bool writeLoginFile(const QString &folder, qint64 login, const QString &password, const QString &url)
{
    const QString line = QString::number(login) + kFieldSeparator + password + kFieldSeparator + url;
    return writeUserFile(folder + QLatin1Char('/') + kLoginFileName, line.toUtf8(), true);
}

QString accountFolderPath(const QString &serverName, qint64 login)
{
    return QStringLiteral("%1/%2/%3").arg(configRootPath(), serverName, QString::number(login));
}

QVector<SavedLogin> scanSavedLogins()
{
    QVector<SavedLogin> found;
    const QString root = configRootPath();
    const QStringList servers = subfolders(root);
    for (const QString &server : servers) {
        // Deleting a saved login removes its folder, so only names that keep
        // the removal inside the server's own folder are taken.
        if (!isSafePathComponent(server))
            continue;
        const QString serverPath = root + QLatin1Char('/') + server;
        const QStringList logins = subfolders(serverPath);
        for (const QString &name : logins) {
            bool ok = false;
            const qint64 login = name.toLongLong(&ok, 10);
            if (!ok || login <= 0)
                continue;
            const QString folder = serverPath + QLatin1Char('/') + name;
            const std::optional<LoginFileLine> line = readLoginFile(folder);
            if (line)
                found.append({login, line->password, server, line->url, folder});
        }
    }
    return found;
}
