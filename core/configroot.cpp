#include "configroot.h"

#include <QStandardPaths>

// No organisation or application name is set, so this is the platform's
// per-user data folder itself.
const QString appDataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
const QString appName = QStringLiteral("Quolbin");

QString configRootPath()
{
    return QStringLiteral("%1/%2/config").arg(appDataDir, appName);
}

QString userLogFolderPath()
{
    return QStringLiteral("%1/%2/Logs").arg(appDataDir, appName);
}

bool isSafePathComponent(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}
