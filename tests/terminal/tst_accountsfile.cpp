#include "accountsfile.h"

#include "configroot.h"
#include "filesizelimit.h"
#include "loggedlines.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

QJsonArray someAccounts(int count)
{
    QJsonArray accounts;
    for (int i = 0; i < count; ++i) {
        accounts.append(QJsonObject{ { "account", QString::number(1000 + i) },
                                     { "server", "ws://127.0.0.1:9001" },
                                     { "server_name", "Local" },
                                     { "name", QStringLiteral("Holder %1").arg(i) },
                                     { "master_password", "secret" },
                                     { "status", "offline" } });
    }
    return accounts;
}

// Root reads every file, so a case about an unreadable one runs this
// executable's test function again as the user "nobody", in a folder of that
// user's own, and reports the child's verdict. Fails, never skips, when the
// child cannot be started that way.
void runAsNobody(const char *function)
{
    const passwd *nobody = getpwnam("nobody");
    QVERIFY2(nobody && nobody->pw_uid != 0, "no unprivileged user \"nobody\" to run the case as");
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;

    QTemporaryDir home;
    QVERIFY(home.isValid());
    for (const char *folder : { "", "/data", "/config", "/runtime", "/run" }) {
        const QByteArray path = QFile::encodeName(home.path() + QLatin1String(folder));
        QVERIFY(QDir().mkpath(QFile::decodeName(path)));
        QVERIFY2(chown(path.constData(), uid, gid) == 0, strerror(errno));
        QVERIFY2(chmod(path.constData(), S_IRWXU) == 0, strerror(errno));
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    // The leak checker stops the child when it cannot read its suppressions,
    // which may lie where only root may go: the child gets a copy.
    QStringList leakOptions =
        environment.value(QStringLiteral("LSAN_OPTIONS")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QLatin1String suppressions("suppressions=");
    for (QString &option : leakOptions) {
        if (!option.startsWith(suppressions))
            continue;
        const QString copy = home.filePath(QStringLiteral("lsan.supp"));
        QVERIFY(QFile::copy(option.mid(suppressions.size()), copy));
        QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ReadOther));
        option = suppressions + copy;
    }
    if (!leakOptions.isEmpty())
        environment.insert(QStringLiteral("LSAN_OPTIONS"), leakOptions.join(QLatin1Char(':')));

    // Everything the child needs is made before the fork: between fork and
    // exec it may only make system calls.
    std::vector<QByteArray> texts;
    for (const QString &entry : environment.toStringList())
        texts.push_back(entry.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &text : texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    QByteArray name(function);
    char *argv[] = { program.data(), name.data(), nullptr };
    const QByteArray runFolder = QFile::encodeName(home.filePath(QStringLiteral("run")));
    const QString outputPath = home.filePath(QStringLiteral("output.txt"));
    const int output = open(QFile::encodeName(outputPath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    QVERIFY2(output >= 0, strerror(errno));
    // Executed through a descriptor opened now: the build folder may lie
    // where "nobody" cannot go.
    const int executable = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    QVERIFY2(executable >= 0, strerror(errno));

    constexpr int kNotDropped = 125;
    constexpr int kNotExecuted = 126;
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || setuid(0) == 0 || geteuid() != uid)
            _exit(kNotDropped);
        if (chdir(runFolder.constData()) != 0 || dup2(output, STDOUT_FILENO) < 0 || dup2(output, STDERR_FILENO) < 0)
            _exit(kNotExecuted);
        fexecve(executable, argv, envp.data());
        _exit(kNotExecuted);
    }
    close(executable);
    close(output);
    QVERIFY2(child > 0, strerror(errno));
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);

    QFile file(outputPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray said = file.readAll();
    QVERIFY2(WIFEXITED(status), qPrintable(QStringLiteral("the child ended by signal %1:\n%2")
                                               .arg(WTERMSIG(status))
                                               .arg(QString::fromLocal8Bit(said))));
    QVERIFY2(WEXITSTATUS(status) != kNotDropped, "could not drop to the user \"nobody\"");
    QVERIFY2(WEXITSTATUS(status) != kNotExecuted, "could not run the test as the user \"nobody\"");
    QVERIFY2(WEXITSTATUS(status) == 0, said.constData());
    // Passed, not skipped.
    QVERIFY2(said.contains("PASS   : tst_AccountsFile::" + QByteArray(function) + "()"), said.constData());
}

} // namespace

// The saved-accounts file as the disk treats it: a write that fails, a file
// that cannot be read. Whatever goes wrong, the accounts the trader had stay.
class tst_AccountsFile : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestSupport::resetConfigRoot();
        QVERIFY(QDir().mkpath(configRootPath()));
    }

    void writeThatFailsPartWayKeepsTheOldFileWhole()
    {
        const QString path = accountsFilePath();
        QVERIFY(writeAccountsFile(path, someAccounts(1)));
        const QByteArray before = TestSupport::fileContent(path);
        TestSupport::LoggedLines journal(QStringLiteral("Terminal"));
        bool written = true;
        {
            // Files may not grow much past the old one: the system refuses
            // the rest, as a full disk would.
            TestSupport::FileSizeLimit fullDisk(before.size() + 64);
            QVERIFY(fullDisk.active());
            written = writeAccountsFile(path, someAccounts(100));
        }
        QVERIFY(!written); // told as a failure
        QCOMPARE(TestSupport::fileContent(path), before);
        // Nothing half-written is left beside it either.
        QCOMPARE(QDir(configRootPath()).entryList(QDir::Files | QDir::Hidden), QStringList({ "ACCOUNTS" }));
        QCOMPARE(journal.lines().size(), 1);
        QVERIFY2(journal.lines().at(0).startsWith("Not written: " + QDir::toNativeSeparators(path)),
                 qPrintable(journal.lines().at(0)));
    }

    void aLinkInTheFilesPlaceIsReplacedAndItsTargetLeftAlone()
    {
        // Someone who may write to the configuration folder links ACCOUNTS to
        // a file of the trader's: the accounts and their passwords must not
        // land there.
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("notes.txt"));
        const QByteArray notes = "the trader's own notes\n";
        QVERIFY(TestSupport::writeFile(target, notes));
        const QString path = accountsFilePath();
        QVERIFY(QFile::link(target, path));
        TestSupport::LoggedLines journal(QStringLiteral("Terminal"));

        QVERIFY(writeAccountsFile(path, someAccounts(2)));
        QCOMPARE(TestSupport::fileContent(target), notes);
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(readAccountsFile(path), someAccounts(2));
        // It holds passwords: the trader's alone, as ever.
        QVERIFY(!(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        QVERIFY(journal.lines().join('\n').contains(QDir::toNativeSeparators(path) + " was a symbolic link to "
                                                        + QDir::toNativeSeparators(target)));
    }

    void aFileThatWouldLeakInTheJsonReaderIsKeptAsABackup()
    {
        // Qt's reader never frees the first list of a repeated key.
        const QString path = accountsFilePath();
        const QByteArray leaking = R"([{"account":"1001","server_name":"Local","a":[1,2],"a":[3]}])";
        QVERIFY(TestSupport::writeFile(path, leaking));
        QVERIFY(readAccountsFile(path).isEmpty());
        QVERIFY(writeAccountsFile(path, someAccounts(1)));
        QCOMPARE(TestSupport::fileContent(path + QLatin1String(".bak")), leaking);
        QCOMPARE(readAccountsFile(path), someAccounts(1));
    }

    void unreadableFileIsNeverReplaced()
    {
        if (geteuid() == 0) {
            runAsNobody(QTest::currentTestFunction());
            return;
        }
        const QString path = accountsFilePath();
        QVERIFY(writeAccountsFile(path, someAccounts(1)));
        const QByteArray before = TestSupport::fileContent(path);
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        // It cannot be read, so it cannot be kept as a backup either.
        QVERIFY(!writeAccountsFile(path, someAccounts(2)));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(TestSupport::fileContent(path), before);
    }
};

QTEST_GUILESS_MAIN(tst_AccountsFile)
#include "tst_accountsfile.moc"
