#include "loggedlines.h"

#include "logger.h"

namespace TestSupport {

LoggedLines::LoggedLines(const QString &title)
{
    QObject::connect(Logger::instance(), &Logger::logMessage, &receiver,
                     [this, title](const QDateTime &, const QString &lineTitle, const QString &message) {
                         if (lineTitle == title)
                             found.append(message);
                     });
}

} // namespace TestSupport
