/*
 * Gives the tests helpers: emptying the test's own data folder, reading and writing whole files,
 * picking lines by prefix, collecting matching log messages through Qt's process-wide message
 * handler, and tallying throttled diagnostic lines. The collector's state lives in file-level
 * variables behind one mutex, holding one set of patterns at a time; a WarningCollector's
 * constructor installs the handler and its destructor restores the one before it.
 */
#include "testsupport.h"

#include "configroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QtGlobal>

namespace TestSupport {

void resetConfigRoot()
{
    // Never remove anything outside the folders CTest gave this test.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // qFatal ends the process when XDG_DATA_HOME is unset or appDataDir lies elsewhere, before
    // anything is removed.
    if (dataHome.isEmpty() || QDir(appDataDir).absolutePath() != QDir(dataHome).absolutePath())
        qFatal("The per-user data folder \"%s\" is not this test's own", qPrintable(appDataDir));
    // The whole data folder, not only the configuration root in it: a file
    // that a failed run left beside the root would fail every later run.
    const QFileInfoList entries = QDir(appDataDir).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // A link to a folder is removed as a link and not followed, so nothing outside the data
        // folder is emptied.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // False when the folder cannot be made, the file cannot be opened, or fewer bytes than given
    // were written.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size();
}

namespace {
QMutex collectorMutex;
// Null while no collector lives; messages are then passed on without matching.
QStringList *activePatterns = nullptr;
bool debugCollected = false;
QStringList collected;
QtMessageHandler previousHandler = nullptr;

void collectingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&collectorMutex);
        // Debug and info messages are matched only when asked for; warnings and worse always are.
        if (activePatterns && (debugCollected || (type != QtDebugMsg && type != QtInfoMsg))) {
            for (const QString &p : qAsConst(*activePatterns)) {
                // A plain substring test; the first matching pattern stores the message, so each
                // is stored at most once.
                if (message.contains(p)) {
                    collected.append(message);
                    break;
                }
            }
        }
    }
    // Called after the lock is released, so the previous handler runs without collectorMutex held.
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

WarningCollector::WarningCollector(QStringList patterns, bool withDebug)
    : patterns(std::move(patterns))
{
    QMutexLocker locker(&collectorMutex);
    // Messages collected before this collector are dropped.
    collected.clear();
    // Points at this object's member, so the patterns stay valid for exactly as long as the
    // collector lives.
    activePatterns = &this->patterns;
    debugCollected = withDebug;
    previousHandler = qInstallMessageHandler(collectingHandler);
}

WarningCollector::~WarningCollector()
{
    // The handler is put back before the patterns are cleared.
    qInstallMessageHandler(previousHandler);
    QMutexLocker locker(&collectorMutex);
    activePatterns = nullptr;
}

QStringList WarningCollector::warnings() const
{
    QMutexLocker locker(&collectorMutex);
    // A copy taken under the lock, safe from messages logged meanwhile on other threads.
    return collected;
}

QStringList startingWith(const QStringList &lines, const QString &prefix)
{
    QStringList found;
    for (const QString &line : lines) {
        if (line.startsWith(prefix))
            found.append(line);
    }
    return found;
}

DiagnosticTally::DiagnosticTally(const QStringList &lines)
{
    // For example '3 more "timeout" left out' adds 3 to counted["timeout"].
    static const QRegularExpression leftOut(QStringLiteral("^(\\d+) more \"(.+)\" left out$"));
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = leftOut.match(line);
        if (match.hasMatch())
            counted[match.captured(2)] += match.captured(1).toInt();
        else
            ++written[line.section(QLatin1Char('\n'), 0, 0)];
    }
}

} // namespace TestSupport
