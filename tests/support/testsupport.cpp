#include "testsupport.h"

#include "configroot.h"

#include <QDir>
#include <QMutex>
#include <QtGlobal>

namespace TestSupport {

void resetConfigRoot()
{
    // Never remove anything outside the folders CTest gave this test.
    Q_ASSERT(!qEnvironmentVariableIsEmpty("XDG_DATA_HOME"));
    QDir(configRootPath()).removeRecursively();
}

namespace {
QMutex collectorMutex;
QStringList *activePatterns = nullptr;
QStringList collected;
QtMessageHandler previousHandler = nullptr;

void collectingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&collectorMutex);
        if (activePatterns && type != QtDebugMsg && type != QtInfoMsg) {
            for (const QString &p : qAsConst(*activePatterns)) {
                if (message.contains(p)) {
                    collected.append(message);
                    break;
                }
            }
        }
    }
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

WarningCollector::WarningCollector(QStringList patterns)
    : patterns(std::move(patterns))
{
    QMutexLocker locker(&collectorMutex);
    collected.clear();
    activePatterns = &this->patterns;
    previousHandler = qInstallMessageHandler(collectingHandler);
}

WarningCollector::~WarningCollector()
{
    qInstallMessageHandler(previousHandler);
    QMutexLocker locker(&collectorMutex);
    activePatterns = nullptr;
}

QStringList WarningCollector::warnings() const
{
    QMutexLocker locker(&collectorMutex);
    return collected;
}

} // namespace TestSupport
