#include "logger.h"

#include "printabletext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QTimer>

namespace {

constexpr int kFlushIntervalMs = 10;
Logger *theLogger = nullptr;

void flushAtExit()
{
    if (theLogger)
        theLogger->flush();
}

} // namespace

Logger::Logger() = default;

Logger *Logger::instance()
{
    if (!theLogger) {
        theLogger = new Logger;
        theLogger->start(QThread::InheritPriority);
        qAddPostRoutine(flushAtExit);
    }
    return theLogger;
}

QString Logger::logFolder()
{
    return QStringLiteral("Logs");
}

void Logger::log(const QString &title, const QString &message)
{
    if (message.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // One event is one line in the file, and no server's bytes act on whatever shows it.
    const QString line = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('\t')
        + PrintableText::escaped(title) + QLatin1Char('\t') + PrintableText::escaped(message);
    emit logMessage(now, title, message);
    if (!isRunning())
        return;
    QMutexLocker locker(&mutex);
    pendingLines.append(line);
}

void Logger::run()
{
    if (!QDir().mkpath(logFolder()))
        return;
    QTimer timer;
    connect(&timer, &QTimer::timeout, &timer, [this] { flushPendingLines(); }, Qt::DirectConnection);
    timer.start(kFlushIntervalMs);
    exec();
}

void Logger::flush()
{
    flushPendingLines();
}

void Logger::flushPendingLines()
{
    QMutexLocker fileLocker(&fileMutex);
    QStringList lines;
    {
        QMutexLocker locker(&mutex);
        lines.swap(pendingLines);
    }
    if (lines.isEmpty())
        return;

    // The day is the day of writing, so a line queued just before midnight
    // lands in the new day's file with its own, older time stamp.
    const QString name = QDir(logFolder()).absoluteFilePath(
        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1String(".log"));
    QFile file(name);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&file);
    for (const QString &line : qAsConst(lines)) {
        if (!line.isEmpty())
            out << line << '\n';
    }
    out.flush();
}
