#include "filewriter.h"

#include "logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace FileWriter {

namespace {

const QString kTitle = QStringLiteral("Terminal");
constexpr int kMaxBackups = 100;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void logNotWritten(const QString &path, const QString &reason)
{
    Logger::instance()->log(kTitle, QStringLiteral("Not written: %1 (%2); what was on disk is kept as it was")
                                        .arg(shown(path), reason));
}

// A write may take fewer bytes than it was given without reporting an error
// (a full disk, a file size limit): that is a failure too.
bool writeAll(QFileDevice &file, const QByteArray &bytes, QString *reason)
{
    const qint64 written = file.write(bytes);
    if (written == bytes.size() && file.flush())
        return true;
    if (file.error() != QFileDevice::NoError)
        *reason = file.errorString();
    else
        *reason = QStringLiteral("only %1 of %2 bytes could be written").arg(qMax<qint64>(written, 0)).arg(bytes.size());
    return false;
}

// The link's own name gets a file of its own with the content; the link's
// target is never opened. The content is written in full beside the link
// before the link goes, so that a failed write leaves the link as it was.
bool replaceLink(const QString &path, const QByteArray &content, QString *reason)
{
    const QString target = QFileInfo(path).symLinkTarget();
    QTemporaryFile file(path + QLatin1String(".XXXXXX")); // the user's alone, like every replaced link
    if (!file.open()) {
        *reason = file.errorString();
        return false;
    }
    if (!writeAll(file, content, reason))
        return false;
    if (!QFile::remove(path)) {
        *reason = QStringLiteral("the symbolic link could not be removed");
        return false;
    }
    if (!file.rename(path)) {
        *reason = file.errorString();
        return false;
    }
    file.setAutoRemove(false);
    Logger::instance()->log(kTitle, QStringLiteral("%1 was a symbolic link to %2; it is now a file of its own and %2 "
                                                   "is left as it was")
                                        .arg(shown(path), shown(target)));
    return true;
}

bool replaceFile(const QString &path, const QByteArray &content, Access access, QString *reason)
{
    if (QFileInfo(path).isSymLink())
        return replaceLink(path, content, reason);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *reason = file.errorString();
        return false;
    }
    if (access == Access::OwnerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!writeAll(file, content, reason)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

bool appendToFile(const QString &path, const QByteArray &bytes, int recordSize, QString *reason)
{
    if (QFileInfo(path).isSymLink())
        return replaceLink(path, bytes, reason);
    // Unbuffered: what the disk refused must not be written later, at close,
    // behind the cut below.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        *reason = file.errorString();
        return false;
    }
    qint64 size = file.size();
    if (recordSize > 1 && size % recordSize != 0) {
        size -= size % recordSize;
        if (!file.resize(size)) {
            *reason = file.errorString();
            return false;
        }
    }
    if (writeAll(file, bytes, reason))
        return true;
    file.resize(size); // takes back the part that went in
    return false;
}

} // namespace

bool replace(const QString &path, const QByteArray &content, Access access, QString *error)
{
    QString reason;
    if (replaceFile(path, content, access, &reason))
        return true;
    if (error)
        *error = reason;
    else
        logNotWritten(path, reason);
    return false;
}

bool append(const QString &path, const QByteArray &bytes, int recordSize)
{
    QString reason;
    if (appendToFile(path, bytes, recordSize, &reason))
        return true;
    logNotWritten(path, reason);
    return false;
}

QString keepBackup(const QString &path)
{
    const QString first = path + QLatin1String(".bak");
    QString backup;
    for (int i = 0; i < kMaxBackups && backup.isEmpty(); ++i) {
        const QString candidate = i == 0 ? first : first + QLatin1Char('.') + QString::number(i);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            backup = candidate;
    }
    if (backup.isEmpty() || !QFile::copy(path, backup))
        return QString();
    // It may hold what the file held: passwords, the trader's drawings.
    QFile::setPermissions(backup, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return backup;
}

} // namespace FileWriter
