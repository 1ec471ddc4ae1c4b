#include "accountsfile.h"

#include "configroot.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeRaw(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
}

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
        const QByteArray before = contentOf(path);
        // The write runs in a child whose files may not grow much past the
        // old one: the system refuses the rest, as a full disk would.
        const rlim_t limit = rlim_t(before.size()) + 64;
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit fileSize{ limit, limit };
            if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
                _exit(2);
            _exit(writeAccountsFile(path, someAccounts(100)) ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QCOMPARE(contentOf(path), before);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 1); // told as a failure
        // Nothing half-written is left beside it either.
        QCOMPARE(QDir(configRootPath()).entryList(QDir::Files | QDir::Hidden), QStringList({ "ACCOUNTS" }));
    }

    void aFileThatWouldLeakInTheJsonReaderIsKeptAsABackup()
    {
        // Qt's reader never frees the first list of a repeated key.
        const QString path = accountsFilePath();
        const QByteArray leaking = R"([{"account":"1001","server_name":"Local","a":[1,2],"a":[3]}])";
        writeRaw(path, leaking);
        QVERIFY(readAccountsFile(path).isEmpty());
        QVERIFY(writeAccountsFile(path, someAccounts(1)));
        QCOMPARE(contentOf(path + QLatin1String(".bak")), leaking);
        QCOMPARE(readAccountsFile(path), someAccounts(1));
    }

    void unreadableFileIsNeverReplaced()
    {
        if (geteuid() == 0)
            QSKIP("root reads every file, so no file here is unreadable: run this test as another user");
        const QString path = accountsFilePath();
        QVERIFY(writeAccountsFile(path, someAccounts(1)));
        const QByteArray before = contentOf(path);
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        // It cannot be read, so it cannot be kept as a backup either.
        QVERIFY(!writeAccountsFile(path, someAccounts(2)));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(contentOf(path), before);
    }
};

QTEST_GUILESS_MAIN(tst_AccountsFile)
#include "tst_accountsfile.moc"
