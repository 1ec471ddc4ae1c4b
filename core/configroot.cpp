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
    for (int i = 0; i < name.size(); ++i) {
        uint code = name.at(i).unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        }
        if (code == '/' || code == '\\')
            return false;
        switch (QChar::category(code)) {
        // Controls, and what shows a name otherwise than it is written or
        // breaks its line without being one: bidi controls and the other
        // invisible format characters, the line and paragraph separators.
        // Half a character names no file the same way on every system.
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Surrogate:
            return false;
        default:
            break;
        }
    }
    return true;
}
