#ifndef LOGGEDLINES_H
#define LOGGEDLINES_H

#include <QObject>
#include <QString>
#include <QStringList>

namespace TestSupport {

// The log lines of one title written while it lives. A line logged in this
// thread is there at once; one logged in another thread (the trade client,
// the chart files' worker) arrives through this thread's event loop. It may
// go while another thread still logs.
class LoggedLines
{
public:
    explicit LoggedLines(const QString &title);
    // Of any of these titles, in the order logged.
    explicit LoggedLines(const QStringList &titles);
    ~LoggedLines();
    QStringList lines() const { return found; }

private:
    QObject receiver;
    QStringList found;
    QMetaObject::Connection logged;
};

} // namespace TestSupport

#endif // LOGGEDLINES_H
