/*
 * Writes through QSaveFile: a failed open, short write or failed flush cancels the temporary file,
 * so the old file stays.
 */
#include "userfile.h"

#include <QSaveFile>

bool writeUserFile(const QString &path, const QByteArray &content, bool ownerOnly)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(content) != content.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
