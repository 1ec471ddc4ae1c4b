#include "logger.h"

#include "configroot.h"
#include "printabletext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

namespace {

constexpr int kFlushIntervalMs = 10;
const QString kFolderName = QStringLiteral("Logs");
const QString kTitle = QStringLiteral("Terminal");
Logger *theLogger = nullptr;

// Runs as the application object goes: the thread is ended first, since a
// thread still starting its event loop while the process exits reaches into
// what is being torn down; what it had not written is written here.
void flushAtExit()
{
    if (!theLogger)
        return;
    theLogger->quit();
    theLogger->wait();
    theLogger->flush();
}

// A folder exists that the files can be added to. An existing one may still
// refuse them: a system install run by an ordinary user.
bool usableFolder(const QString &path)
{
    return QDir().mkpath(path) && QFileInfo(path).isWritable();
}

} // namespace

Logger::Logger()
{
    const QString preferred = QDir::current().absoluteFilePath(kFolderName);
    if (usableFolder(preferred)) {
        folder = preferred;
        return;
    }
    // Without a data folder the path would start at the file system's root.
    const QString fallback = QDir::cleanPath(userLogFolderPath());
    if (!appDataDir.isEmpty() && usableFolder(fallback)) {
        folder = fallback;
        fallbackNote = QStringLiteral("The folder \"%1\" cannot be written: the log files go to \"%2\"")
                           .arg(QDir::toNativeSeparators(preferred), QDir::toNativeSeparators(fallback));
    } else {
        fallbackNote = QStringLiteral("Neither \"%1\" nor \"%2\" can be written: no log file is kept")
                           .arg(QDir::toNativeSeparators(preferred), QDir::toNativeSeparators(fallback));
    }
}

Logger *Logger::instance()
{
    if (!theLogger) {
        theLogger = new Logger;
        theLogger->start(QThread::InheritPriority);
        qAddPostRoutine(flushAtExit);
        // Said once: on stderr, and as the first line in the folder the
        // files went to instead.
        if (!theLogger->fallbackNote.isEmpty()) {
            qWarning().noquote() << PrintableText::escaped(theLogger->fallbackNote);
            theLogger->log(kTitle, theLogger->fallbackNote);
        }
    }
    return theLogger;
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
    if (folder.isEmpty())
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
    if (lines.isEmpty() || folder.isEmpty())
        return;

    // The day is the day of writing, so a line queued just before midnight
    // lands in the new day's file with its own, older time stamp.
    const QString name = QDir(folder).absoluteFilePath(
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
