#ifndef LOGGER_H
#define LOGGER_H

#include <QDateTime>
#include <QMutex>
#include <QStringList>
#include <QThread>

// The process-wide log. Any thread may call log(): the line is published at
// once through logMessage (the journal shows it) and appended to the day's
// file in "Logs" under the current folder (see logFolder), from the logger's
// own thread.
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

    // The absolute folder the day files go to: "Logs" under the current
    // folder, or under the user's data folder where that one cannot be
    // written. Empty when neither can: then no file is written.
    QString logFolder() const { return folder; }

signals:
    void logMessage(QDateTime logTime, QString title, QString message);

protected:
    void run() override;

private:
    Logger();
    void flushPendingLines();

    QString folder;       // chosen once, before the thread starts
    QString fallbackNote; // why it is not "Logs" under the current folder
    QStringList pendingLines;
    QMutex mutex;     // guards pendingLines only
    QMutex fileMutex; // keeps the timer's and the exit flush's writes in order
};

#endif // LOGGER_H
