#include "loggedlines.h"

#include "logger.h"

namespace TestSupport {

LoggedLines::LoggedLines(const QString &title)
    : spy(Logger::instance(), &Logger::logMessage)
    , title(title)
{
}

QStringList LoggedLines::lines() const
{
    QStringList found;
    for (const QList<QVariant> &line : spy) {
        if (line.at(1).toString() == title)
            found.append(line.at(2).toString());
    }
    return found;
}

} // namespace TestSupport
