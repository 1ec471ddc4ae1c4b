/*
 * Saves the account statement through the history menu and checks the written HTML page, the boxes
 * shown, the log and whether the file is opened. HistoryMenu::saveStatement drives the save dialog
 * with a path and a button, and returns every modal box it met. StatementPage parses the saved
 * file into header lines, table sections and summary boxes, which are compared cell by cell with
 * the window's tables. LocalFileOpener records the URLs opened while it exists. FileSizeLimit,
 * while in scope, caps how far a file may grow, so that a write fails part way.
 */
#include "client_terminal.h"

#include "filesizelimit.h"
#include "historyfixture.h"
#include "orderdialogfixture.h"
#include "statementpage.h"
#include "testsupport.h"
#include "tradeviewsfixture.h"

#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace TestSupport;

namespace {

// Log title under which the statement's save messages are collected.
const QString kReportTitle = QStringLiteral("Report Request");

// cellTexts marks a cell with no item as <no item>, while the page writes such a cell as empty
// text, so the marker is blanked before comparing.
QStringList shownTexts(QStringList cells)
{
    for (QString &cell : cells) {
        if (cell == QLatin1String("<no item>"))
            cell.clear();
    }
    return cells;
}

// Returns the first box with this title, or a default-constructed Box when none matches.
ModalBoxCloser::Box boxTitled(const QList<ModalBoxCloser::Box> &boxes, const QString &title)
{
    for (const ModalBoxCloser::Box &box : boxes) {
        if (box.title == title)
            return box;
    }
    return {};
}

} // namespace

// The account statement as the trader saves it from the history menu: the
// page shows what the window shows, and a save that fails or is cancelled
// opens nothing and loses no earlier statement.
class tst_HistoryStatement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", "127.0.0.184"); }
    void init() { TestSupport::resetConfigRoot(); }

    void theStatementFromTheMenuShowsTheWindowsFiguresAndOpens()
    {
        HistoryTerminal t;
        QVERIFY(t.loadSample());
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("statement.html"));
        LocalFileOpener opener;
        LoggedLines log(kReportTitle);
        QStringList dialogSaw;
        // Answers Ok in the save dialog for this path, and fills dialogSaw with the file name the
        // dialog suggested and its filter.
        const QList<ModalBoxCloser::Box> boxes = HistoryMenu::saveStatement(t.window.get(), path, QMessageBox::Ok, &dialogSaw);

        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0).title, QStringLiteral("Save File"));
        // The suggested name adds the account number to ReportHistory and places it in the current
        // directory.
        QCOMPARE(dialogSaw, (QStringList{ QDir::current().absoluteFilePath("ReportHistory-1001.html"),
                                          "HTML Files(*.html)" }));
        QCOMPARE(log.lines(), QStringList{ "Requested HTML report saved as: " + path });
        QCOMPARE(opener.opened, QList<QUrl>{ QUrl::fromLocalFile(path) });

        const StatementPage page = StatementPage::readFile(path);
        QVERIFY2(page.wellFormed, qPrintable(page.error));
        QCOMPARE(page.line("Client Name: "), QStringLiteral("Client Name: Test Trader"));
        QCOMPARE(page.line("Account Number: "), QStringLiteral("Account Number: 1001, demo"));
        QCOMPARE(page.line("Broker Name: "), QStringLiteral("Broker Name: Local"));

        QList<QStringList> closed;
        for (const QStringList &row : cellTexts(t.positionsTable()))
            closed.append(shownTexts(row));
        QCOMPARE(page.section("Closed Positions"), closed);
        // One closed position and the footer row; the page's section lists both.
        QCOMPARE(closed.size(), 2);
        QList<QStringList> open;
        for (const QStringList &row : cellTexts(tradeTable(t.window.get())))
            open.append(shownTexts(row) << QString());
        QCOMPARE(page.section("Open Positions"), open);
        QCOMPARE(open.size(), 2);

        // Balance of the positions message; equity of the account line
        // (12345.67 - 30 - 1.25); the rest from the deals footer.
        const QMap<QString, QString> expected{ { "Balance", "12345.67" }, { "Deposit", "1000.00" },
                                               { "Withdraw", "-200.00" }, { "Equity", "12314.42" },
                                               { "Profit", "0.00" },      { "Loss", "-120.50" },
                                               { "Swap", "-3.25" } };
        QCOMPARE(page.boxes, expected);
    }

    void withoutHistoryOrAccountLineTheBoxesStayEmpty()
    {
        HistoryTerminal t;
        QVERIFY(t.start());
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("empty.html"));
        LocalFileOpener opener;
        // Only the window's start state: no history and no account line have arrived.
        HistoryMenu::saveStatement(t.window.get(), path, QMessageBox::Ok);
        const StatementPage page = StatementPage::readFile(path);
        QVERIFY2(page.wellFormed, qPrintable(page.error));
        // Balance reads 0.00 even with nothing received, while every other box stays empty.
        const QMap<QString, QString> expected{ { "Balance", "0.00" }, { "Deposit", "" }, { "Withdraw", "" },
                                               { "Equity", "" },      { "Profit", "" },  { "Loss", "" },
                                               { "Swap", "" } };
        QCOMPARE(page.boxes, expected);
        QCOMPARE(page.section("Closed Positions"), QList<QStringList>());
        // Even an empty statement is opened after it is saved.
        QCOMPARE(opener.opened.size(), 1);
    }

    void aCancelledSaveWritesNothingAndOpensNothing()
    {
        HistoryTerminal t;
        QVERIFY(t.loadSample());
        QTemporaryDir folder;
        LocalFileOpener opener;
        LoggedLines log(kReportTitle);
        const QList<ModalBoxCloser::Box> boxes =
            HistoryMenu::saveStatement(t.window.get(), folder.filePath(QStringLiteral("statement.html")), QMessageBox::Cancel);
        QCOMPARE(boxes.size(), 1); // the dialog, no message after it
        // Nothing was written into the folder, not even part of a file.
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
        QCOMPARE(log.lines(), QStringList());
        QVERIFY(opener.opened.isEmpty());
    }

    void aStatementThatCannotBeWrittenIsReportedAndNotOpened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<qint64>("room"); // bytes a file may grow to; 0: as the disk allows
        // The save dialog cannot enter the missing folder, and there is no earlier file to keep.
        QTest::newRow("a folder that does not exist") << "missing/statement.html" << false << qint64(0);
        // 250 characters: an earlier statement fits, a temporary file beside
        // it (the name and ".XXXXXX") does not, so the save fails after the
        // trader agreed to replace it.
        QTest::newRow("an earlier statement that cannot be replaced")
            << QString(245, QLatin1Char('s')) + QStringLiteral(".html") << true << qint64(0);
        // Room for a kilobyte of a page of several.
        QTest::newRow("an earlier statement, the disk cuts the new one short")
            << QStringLiteral("statement.html") << true << qint64(1024);
    }

    void aStatementThatCannotBeWrittenIsReportedAndNotOpened()
    {
        QFETCH(QString, name);
        QFETCH(bool, earlier);
        QFETCH(qint64, room);
        HistoryTerminal t;
        QVERIFY(t.loadSample());
        QTemporaryDir folder;
        const QString path = folder.filePath(name); // an absolute name stays as it is
        const QByteArray before = "an earlier statement";
        if (earlier)
            QVERIFY(writeFile(path, before));
        LocalFileOpener opener;
        LoggedLines log(kReportTitle);
        QList<ModalBoxCloser::Box> boxes;
        {
            // The limit exists only for the save; the block ends its lifetime before the checks
            // read any file.
            std::optional<FileSizeLimit> fullDisk;
            if (room > 0) {
                fullDisk.emplace(room);
                QVERIFY(fullDisk->active());
            }
            // Yes answers both the dialog and the question whether to replace an earlier
            // statement.
            boxes = HistoryMenu::saveStatement(t.window.get(), path, QMessageBox::Yes);
        }

        // The dialog, its question whether to replace, then the error.
        QCOMPARE(boxes.size(), earlier ? 3 : 2);
        const ModalBoxCloser::Box error = boxTitled(boxes, QStringLiteral("Error"));
        QCOMPARE(error.icon, QMessageBox::Critical);
        // The dialog makes its own absolute name of a folder it cannot enter.
        const QString shown = earlier ? path : name;
        QVERIFY2(error.text.startsWith("The statement could not be saved as "), qPrintable(error.text));
        // The error names the file, followed by a colon and the reason.
        QVERIFY2(error.text.contains(shown + ": "), qPrintable(error.text));
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().at(0).startsWith("HTML report could not be saved as "));
        QVERIFY(log.lines().at(0).contains(shown + ": "));
        // With an earlier file, the shown path is the one passed in, so the log line can be
        // matched from its start.
        if (earlier) {
            QVERIFY2(log.lines().at(0).startsWith("HTML report could not be saved as " + path + ": "),
                     qPrintable(log.lines().at(0)));
        }
        QVERIFY(opener.opened.isEmpty());
        if (earlier) {
            QCOMPARE(fileContent(path), before);
            // Hidden entries are listed too: only the earlier statement remains, with no temporary
            // file left beside it.
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{ QFileInfo(path).fileName() });
        } else {
            QVERIFY(!QFileInfo::exists(path));
        }
    }
};

QTEST_MAIN(tst_HistoryStatement)
#include "tst_historystatement.moc"
