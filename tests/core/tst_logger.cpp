/*
 * Exercises the Logger singleton through its public calls and the dated file it writes under
 * logFolder(). Each test logs through Logger::instance(), records the logMessage signal with a
 * QSignalSpy, and rereads today's file to see what reached disk. The tests share one day file, so
 * each counts the lines already there before it logs and then checks only the lines it added.
 * main() also serves as a child program: started with kLogOnce it logs one line and exits, so the
 * fallback test can run it in a fresh temporary folder with its own data-folder environment and
 * read its stderr and files.
 */
#include "logger.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Started with this argument, the test program is a run of the terminal in
// its working folder: it logs one line and ends.
const char kLogOnce[] = "--log-once";
// The child's single line; the fallback test expects it as the last line of the day file, after
// any note saying where the files went.
const QString kChildLine = QStringLiteral("one line of a run");

// Builds its own QCoreApplication and never calls flush() by hand, so when the fallback test finds
// this line in the file, that also shows the line was written on the way out.
int logOnce(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Logger::instance()->log(QStringLiteral("Terminal"), kChildLine);
    return 0; // the exit flush writes the line
}

// Built from the local date at the moment of the call, so the name always matches the date on
// which it is read.
QString dayFileName()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1String(".log");
}

// Reads the whole file as UTF-8 and splits it on newlines, dropping empty pieces. A missing or
// unreadable file gives an empty list, which callers treat as zero lines before they log.
QStringList linesOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A character that acts on the line that shows it: a control character, a
// line or paragraph separator, a bidi embedding, override or isolate.
bool hasActingCharacter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            break;
        }
        // The marks U+200E, U+200F and U+061C have classes L, R and AL, which this list leaves
        // out. The bidi marks row therefore checks their escaping through the expected text
        // instead.
        switch (c.direction()) {
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            return false;
        }
    });
}

} // namespace

class tst_Logger : public QObject
{
    Q_OBJECT

private:
    // Follows whatever folder the logger reports, so these helpers read the file the logger
    // actually chose.
    static QString todaysFile() { return QDir(Logger::instance()->logFolder()).absoluteFilePath(dayFileName()); }
    static QStringList fileLines() { return linesOf(todaysFile()); }

private slots:
    // QSignalSpy can store only signal arguments whose types are registered. Removing today's file
    // gives a short file, but every test still counts the lines that were there before it logged.
    void initTestCase()
    {
        qRegisterMetaType<QDateTime>();
        QFile::remove(todaysFile());
    }

    // Run from the test's own working folder, the logger is expected to use Logs there. The spy
    // counts the three emissions at once, while file lines may appear later.
    void linesReachTheDayFileInCallOrder()
    {
        Logger *logger = Logger::instance();
        QCOMPARE(logger->logFolder(), QDir::current().absoluteFilePath(QStringLiteral("Logs")));
        QSignalSpy spy(logger, &Logger::logMessage);
        const int before = fileLines().size();
        logger->log(QStringLiteral("Network"), QStringLiteral("one"));
        // An empty title is still logged: the signal carries it empty, and the line keeps both of
        // the tabs around it.
        logger->log(QString(), QStringLiteral("two"));
        logger->log(QStringLiteral("Terminal"), QStringLiteral("three"));
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(1).at(1).toString(), QString());
        // Writing to the file can lag behind log(), so the count is polled until the three lines
        // appear or the default timeout ends.
        QTRY_COMPARE(fileLines().size(), before + 3);
        const QStringList lines = fileLines().mid(before);
        QVERIFY(lines.at(0).endsWith(QLatin1String("\tNetwork\tone")));
        QVERIFY2(lines.at(1).endsWith(QLatin1String("\t\ttwo")), qPrintable(lines.at(1)));
        QVERIFY(lines.at(2).endsWith(QLatin1String("\tTerminal\tthree")));
        // Every line starts with the date, the time to the millisecond and a tab, followed by the
        // title, a tab and the message.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\t"))
                    .match(lines.at(0)).hasMatch());
    }

    // Unlike an empty title, an empty message emits no signal at all.
    void emptyMessageIsNotLogged()
    {
        QSignalSpy spy(Logger::instance(), &Logger::logMessage);
        Logger::instance()->log(QStringLiteral("Terminal"), QString());
        QCOMPARE(spy.count(), 0);
    }

    // A server's text lands in the file as one line that does nothing to the
    // terminal or viewer that shows it; the journal shows it as it came.
    void serverTextReachesTheFileOnOneLineAndInert_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("written");
        QTest::newRow("line breaks and a tab")
            << QStringLiteral("Trade\tResponse") << QStringLiteral("first\r\nsecond")
            << QStringLiteral("Trade\\tResponse\tfirst\\r\\nsecond");
        QTest::newRow("a title and a cleared screen")
            << QStringLiteral("Trade Response") << QStringLiteral("\x1b]0;owned\x07\x1b[2J\x1b[3Jdone")
            << QStringLiteral("Trade Response\t\\x1b]0;owned\\x07\\x1b[2J\\x1b[3Jdone");
        // The single-unit CSI U+009B, DEL and NUL are all escaped with two hex digits after \x.
        QTest::newRow("the one-character CSI, DEL and NUL")
            << QStringLiteral("Network") << QString::fromUtf8("a\xc2\x9b" "6n\x7f") + QChar(0) + QStringLiteral("b")
            << QStringLiteral("Network\ta\\x9b6n\\x7f\\x00b");
        // A backslash already in the text is written unchanged, not doubled, and accented and CJK
        // letters pass as they are.
        QTest::newRow("a backslash and accents stay")
            << QStringLiteral("Terminal") << QStringLiteral("C:\\x1b \u00e9\u4e2d")
            << QStringLiteral("Terminal\tC:\\x1b \u00e9\u4e2d");
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("Network") << QStringLiteral("one\u2028two\u2029three")
            << QStringLiteral("Network\tone\\u2028two\\u2029three");
        // "Deposit of 100 done" shown as a deposit of 001.
        QTest::newRow("bidi embeddings and overrides")
            << QStringLiteral("Trade Response")
            << QStringLiteral("Deposit of \u202e100\u202c done \u202a\u202b\u202d")
            << QStringLiteral("Trade Response\tDeposit of \\u202e100\\u202c done \\u202a\\u202b\\u202d");
        QTest::newRow("bidi isolates in the title")
            << QStringLiteral("Net\u2067work\u2069") << QStringLiteral("\u2066a\u2068b\u2069")
            << QStringLiteral("Net\\u2067work\\u2069\t\\u2066a\\u2068b\\u2069");
        // The marks are escaped even though hasActingCharacter would let them through.
        QTest::newRow("bidi marks")
            << QStringLiteral("Network") << QStringLiteral("1.5\u200f \u200e2\u061c")
            << QStringLiteral("Network\t1.5\\u200f \\u200e2\\u061c");
        // Scripts need them: a Persian word's non-joiner, an emoji's joiner,
        // a soft hyphen, Arabic letters.
        QTest::newRow("joiners, a soft hyphen and Arabic stay")
            << QStringLiteral("Terminal")
            << QStringLiteral("\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645 \U0001F468\u200d\U0001F4BB co\u00adde")
            << QStringLiteral("Terminal\t\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645 \U0001F468\u200d\U0001F4BB co\u00adde");
    }
    // The spy shows the signal carries the title and message exactly as given, while the file gets
    // the escaped form. The last check takes everything after the line's first tab, which ends the
    // timestamp, strips the separating tab, and requires that no acting character is left.
    void serverTextReachesTheFileOnOneLineAndInert()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, written);
        QSignalSpy spy(Logger::instance(), &Logger::logMessage);
        const int before = fileLines().size();
        Logger::instance()->log(title, message);
        // Argument 1 is the title and argument 2 the message, as the first test also relies on.
        QCOMPARE(spy.at(0).at(1).toString(), title);
        QCOMPARE(spy.at(0).at(2).toString(), message);
        QTRY_COMPARE(fileLines().size(), before + 1);
        const QString line = fileLines().last();
        QVERIFY2(line.endsWith(QLatin1Char('\t') + written), qPrintable(line));
        QVERIFY(!hasActingCharacter(line.mid(line.indexOf(QLatin1Char('\t')) + 1).remove(QLatin1Char('\t'))));
    }

    // flush() writes everything still waiting, so all 50 lines are counted without polling. The
    // last line ending in "burst 49" shows the order held to the end.
    void lastLinesAreWrittenAtExit()
    {
        const int before = fileLines().size();
        for (int i = 0; i < 50; ++i)
            Logger::instance()->log(QStringLiteral("Terminal"), QStringLiteral("burst %1").arg(i));
        Logger::instance()->flush();
        QCOMPARE(fileLines().size(), before + 50);
        QVERIFY(fileLines().last().endsWith(QLatin1String("burst 49")));
    }

    // Where the program's folder cannot take "Logs" (a system install run by
    // an ordinary user) the files go to the user's data folder, and the
    // run says so once. A regular file named "Logs" stands in for the
    // folder that cannot be made: permissions stop no one running as root.
    void theLogsFolderFallsBackToTheUsersDataFolder_data()
    {
        // Each row says whether run/Logs and the data folder are blocked by regular files. An
        // empty expectedFolder means no log file is kept anywhere. In the note, %1 is replaced by
        // the canonical temporary root.
        QTest::addColumn<bool>("logsIsAFile");
        QTest::addColumn<bool>("dataFolderIsAFile");
        QTest::addColumn<QString>("expectedFolder"); // relative to the run's temporary folder
        QTest::addColumn<QString>("note");           // said once on stderr and first in the file
        QTest::newRow("the program's folder takes it") << false << false << "run/Logs" << QString();
        QTest::newRow("a file named Logs is in the way")
            << true << false << "data/Quolbin/Logs" << "The folder \"%1/run/Logs\" cannot be written: the log files "
                                                       "go to \"%1/data/Quolbin/Logs\"";
        QTest::newRow("neither folder can be made")
            << true << true << QString() << "Neither \"%1/run/Logs\" nor \"%1/data/Quolbin/Logs\" can be written: "
                                            "no log file is kept";
    }
    void theLogsFolderFallsBackToTheUsersDataFolder()
    {
        QFETCH(bool, logsIsAFile);
        QFETCH(bool, dataFolderIsAFile);
        QFETCH(QString, expectedFolder);
        QFETCH(QString, note);
        QTemporaryDir temporary;
        // The note is built from the canonical root, so the child must report its folders in that
        // same resolved form for the count on stderr to match.
        const QString root = QFileInfo(temporary.path()).canonicalFilePath();
        note = note.arg(root);
        QVERIFY(QDir(root).mkpath(QStringLiteral("run")));
        // Gives the file content so it can be checked after the run, showing the logger left it
        // untouched.
        const auto makeFile = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write("not a folder\n") > 0;
        };
        if (logsIsAFile)
            QVERIFY(makeFile(root + QLatin1String("/run/Logs")));
        if (dataFolderIsAFile)
            QVERIFY(makeFile(root + QLatin1String("/data")));
        else
            QVERIFY(QDir(root).mkpath(QStringLiteral("data")));

        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // XDG_DATA_HOME moves the user's data folder into the temporary root, so the fallback
        // lands under data. When data is a regular file, that folder cannot be made.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QLatin1String("/data"));
        run.setProcessEnvironment(environment);
        run.setWorkingDirectory(root + QLatin1String("/run"));
        // Starts this same test binary with kLogOnce, so main() in the child branches to logOnce.
        run.start(QCoreApplication::applicationFilePath(), { QLatin1String(kLogOnce) });
        QVERIFY(run.waitForStarted());
        // Polls for up to 30 seconds for the child to end; the status and code checks that follow
        // reject a crash or a non-zero exit.
        QTRY_COMPARE_WITH_TIMEOUT(run.state(), QProcess::NotRunning, 30000);
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);

        const QString errors = QString::fromUtf8(run.readAllStandardError());
        // Both notes contain "be written", so without a note stderr must not mention either one;
        // with a note, it must appear exactly once.
        if (note.isEmpty())
            QVERIFY2(!errors.contains(QStringLiteral("be written")), qPrintable(errors));
        else
            QVERIFY2(errors.count(note) == 1, qPrintable(errors));
        if (logsIsAFile)
            QCOMPARE(linesOf(root + QLatin1String("/run/Logs")), QStringList{ "not a folder" });
        if (expectedFolder.isEmpty()) {
            // When no folder can be made, the test checks only that the data fallback folder was
            // not created.
            QVERIFY(!QFileInfo::exists(root + QLatin1String("/data/Quolbin")));
            return;
        }
        const QStringList lines = linesOf(QStringLiteral("%1/%2/%3").arg(root, expectedFolder, dayFileName()));
        QStringList expected;
        // The note, when present, comes first in the file, followed by the child's line. Each line
        // is matched by its ending because the timestamp varies.
        if (!note.isEmpty())
            expected << QStringLiteral("\tTerminal\t") + note;
        expected << QStringLiteral("\tTerminal\t") + kChildLine;
        QCOMPARE(lines.size(), expected.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(lines.at(i).endsWith(expected.at(i)), qPrintable(lines.at(i)));
        // The other place stays as it was.
        if (note.isEmpty())
            QVERIFY(!QFileInfo::exists(root + QLatin1String("/data/Quolbin")));
    }
};

int main(int argc, char *argv[])
{
    // Only a single argument equal to kLogOnce selects the child run. Any other arguments go to
    // QTest, so test-function names and options still work.
    if (argc == 2 && qstrcmp(argv[1], kLogOnce) == 0)
        return logOnce(argc, argv);
    QCoreApplication app(argc, argv);
    tst_Logger tc;
    // A custom main replaces QTEST_MAIN, so this sets the source path that QTest uses to locate
    // test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_logger.moc"
