#ifndef LOGGEDLINES_H
#define LOGGEDLINES_H

#include <QSignalSpy>
#include <QString>
#include <QStringList>

namespace TestSupport {

// The log lines of one title written while it lives.
class LoggedLines
{
public:
    explicit LoggedLines(const QString &title);
    QStringList lines() const;

private:
    QSignalSpy spy;
    QString title;
};

} // namespace TestSupport

#endif // LOGGEDLINES_H
