// The one writer of the terminal's files, where its callers do not show it:
// an append that the disk cuts short, and a symbolic link in a file's place.

#include "filewriter.h"

#include "filesizelimit.h"
#include "loggedlines.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::fileContent;
using TestSupport::writeFile;

// Covers FileWriter::append and FileWriter::replace; each row builds its files in fresh
// QTemporaryDir folders, so no row sees another's files.
class tst_FileWriter : public QObject
{
    Q_OBJECT

private slots:
    void anAppendGoesInWholeOrNotAtAll_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("appended");
        // Two 10-byte records make 20 bytes; the appended "KLMNOPQRST" is 10 more, so a whole
        // append leaves 30 bytes.
        const QByteArray records = "0123456789abcdefghij"; // two records of 10
        QTest::newRow("room for the record") << records << qint64(100) << records + "KLMNOPQRST" << true;
        // The disk takes half of it: that half must not stay and shift the
        // next record by five bytes.
        QTest::newRow("room for half the record") << records << qint64(25) << records << false;
        // The 3-byte "xyz" tail past byte 20 goes before the append, so the result is 30 bytes,
        // not 33.
        QTest::newRow("a partial record at the end is cut first")
            << records + "xyz" << qint64(100) << records + "KLMNOPQRST" << true;
    }
    void anAppendGoesInWholeOrNotAtAll()
    {
        QFETCH(QByteArray, before);
        QFETCH(qint64, room);
        QFETCH(QByteArray, after);
        QFETCH(bool, appended);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("EURUSD_60"));
        QVERIFY(writeFile(path, before));
        TestSupport::LoggedLines journal(QStringLiteral("Terminal"));
        bool result = false;
        {
            // The limit is a local of this block, so it is destroyed before the file is read back
            // below.
            TestSupport::FileSizeLimit disk(room);
            // Fails the row if no limit was set, rather than letting an unlimited disk pass it.
            QVERIFY(disk.active());
            result = FileWriter::append(path, "KLMNOPQRST", 10);
        }
        QCOMPARE(result, appended);
        QCOMPARE(fileContent(path), after);
        // A refused append writes exactly one journal line; a whole one writes none.
        QCOMPARE(journal.lines().size(), appended ? 0 : 1);
    }

    void aFileInPlaceOfALinkIsWrittenAndTheTargetLeftAlone_data()
    {
        QTest::addColumn<bool>("append");
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("replaced, a link to a file") << false << true;
        QTest::newRow("replaced, a link to no file yet") << false << false;
        QTest::newRow("appended to, a link to a file") << true << true;
        QTest::newRow("appended to, a link to no file yet") << true << false;
    }
    void aFileInPlaceOfALinkIsWrittenAndTheTargetLeftAlone()
    {
        QFETCH(bool, append);
        QFETCH(bool, targetExists);
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        // The target sits in a second folder, so the listing of folder below holds only what the
        // writer left there.
        const QString target = elsewhere.filePath(QStringLiteral("someone-elses"));
        if (targetExists)
            QVERIFY(writeFile(target, "not the terminal's"));
        const QString path = folder.filePath(QStringLiteral("saved"));
        // The link may point at a file that does not exist yet.
        QVERIFY(QFile::link(target, path));
        TestSupport::LoggedLines journal(QStringLiteral("Terminal"));

        QVERIFY(append ? FileWriter::append(path, "record", 6) : FileWriter::replace(path, "content"));
        if (targetExists)
            QCOMPARE(fileContent(target), QByteArray("not the terminal's"));
        else
            QVERIFY2(!QFileInfo::exists(target), "the link's target was made");
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(fileContent(path), append ? QByteArray("record") : QByteArray("content"));
        // Hidden and system entries are listed too, so a leftover file beside "saved" fails the
        // row.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{ "saved" });
        QCOMPARE(journal.lines().size(), 1);
        // The line must name the target with native separators; on failure the line itself is
        // printed.
        QVERIFY2(journal.lines().at(0).contains(" was a symbolic link to " + QDir::toNativeSeparators(target)),
                 qPrintable(journal.lines().at(0)));
    }
};

QTEST_GUILESS_MAIN(tst_FileWriter)
#include "tst_filewriter.moc"
