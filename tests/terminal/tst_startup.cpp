// The program's start, run as the terminal runs it: in a process of its own,
// under the limits the shell that starts it sets.

#include "filewriter.h"
#include "logger.h"
#include "startup.h"
#include "testsupport.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include <sys/resource.h>

namespace {

// Started with this argument and a path, the test program starts as the
// terminal does, then saves a file larger than its file size limit there
// and writes on stdout what the journal says.
const char kSaveUnderLimit[] = "--save-under-file-size-limit";
constexpr rlim_t kFileSizeLimit = 64 * 1024;

int saveUnderLimit(int argc, char *argv[])
{
    const QString path = QString::fromLocal8Bit(argv[2]);
    QApplication app(argc, argv);
    prepareApplication();
    QObject::connect(Logger::instance(), &Logger::logMessage, &app,
                     [](const QDateTime &, const QString &, const QString &message) {
                         std::fputs(qPrintable(message + QLatin1Char('\n')), stdout);
                         std::fflush(stdout);
                     });
    const bool written = FileWriter::replace(path, QByteArray(int(4 * kFileSizeLimit), 'x'));
    return written ? 1 : 0;
}

// Starts its program under a file size limit, as `ulimit -f` does in the
// shell that starts the terminal.
class LimitedProcess : public QProcess
{
protected:
    void setupChildProcess() override
    {
        rlimit limit{};
        if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
            limit.rlim_cur = qMin(limit.rlim_max, kFileSizeLimit);
            setrlimit(RLIMIT_FSIZE, &limit);
        }
    }
};

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void aWritePastTheFileSizeLimitFailsAsOnAFullDisk()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("ACCOUNTS"));
        QVERIFY(TestSupport::writeFile(path, "saved before\n"));

        LimitedProcess run;
        run.start(QCoreApplication::applicationFilePath(), { QLatin1String(kSaveUnderLimit), path });
        QVERIFY(run.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(run.state(), QProcess::NotRunning, 60000);
        // Not ended by the system at the write: it failed, and the run went on.
        QVERIFY2(run.exitStatus() == QProcess::NormalExit, qPrintable(run.errorString()));
        QCOMPARE(run.exitCode(), 0);
        const QString journal = QString::fromUtf8(run.readAllStandardOutput());
        QVERIFY2(journal.contains(QStringLiteral("Not written: %1 (").arg(QDir::toNativeSeparators(path))),
                 qPrintable(journal));
        QCOMPARE(TestSupport::fileContent(path), QByteArray("saved before\n"));
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], kSaveUnderLimit) == 0)
        return saveUnderLimit(argc, argv);
    QCoreApplication app(argc, argv);
    tst_Startup tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_startup.moc"
