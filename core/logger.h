#ifndef LOGGER_H
#define LOGGER_H

#include <QDateTime>
#include <QMutex>
#include <QStringList>
#include <QThread>

// The process-wide log. Any thread may call log(): the line is published at
// once through logMessage (the journal shows it) and appended to the day's
// file in "Logs" under the current folder, from the logger's own thread.
class Logger : public QThread
{
    Q_OBJECT

public:
    static Logger *instance();

    // Returns at once; never waits on the file.
    void log(const QString &title, const QString &message);

    // Writes every queued line now, in the calling thread. Runs at exit so
    // that the last lines (the terminal's "Closed") reach the file.
    void flush();

    // The folder the day files go to, relative to the current folder.
    static QString logFolder();

signals:
    void logMessage(QDateTime logTime, QString title, QString message);

protected:
    void run() override;

private:
    Logger();
    void flushPendingLines();

    QStringList pendingLines;
    QMutex mutex;     // guards pendingLines only
    QMutex fileMutex; // keeps the timer's and the exit flush's writes in order
};

#endif // LOGGER_H
