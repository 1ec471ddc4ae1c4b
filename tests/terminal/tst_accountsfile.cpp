#include "accountsfile.h"

#include "configroot.h"
#include "filesizelimit.h"
#include "loggedlines.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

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
        if (geteuid() == 0)
            QSKIP("root reads every file, so no file here is unreadable: run this test as another user");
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
