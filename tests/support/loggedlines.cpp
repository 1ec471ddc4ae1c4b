#include "loggedlines.h"

#include "logger.h"

namespace TestSupport {

LoggedLines::LoggedLines(const QString &title)
    : LoggedLines(QStringList{ title })
{
}

LoggedLines::LoggedLines(const QStringList &titles)
{
    logged = QObject::connect(Logger::instance(), &Logger::logMessage, &receiver,
                              [this, titles](const QDateTime &, const QString &lineTitle, const QString &message) {
                                  if (titles.contains(lineTitle))
                                      found.append(message);
                              });
}

LoggedLines::~LoggedLines()
{
    // Taken off before the receiver goes, as TradeClientRecorder does: the
    // receiver's own sweep leaks the slot of a line another thread is
    // logging at that moment.
    QObject::disconnect(logged);
}

} // namespace TestSupport
