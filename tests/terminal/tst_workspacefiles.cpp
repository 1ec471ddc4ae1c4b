/*
 * Tests the account workspace's readers against hand-made input: chart and symbol lists parsed
 * from text, files read up to a byte limit, main-window state and geometry blobs that must be
 * refused when damaged, and saved logins found under server folder names. init calls
 * TestSupport::resetConfigRoot before every test function, and the login scan relies on that to
 * find exactly one file. Damaged window states are built with stateWith, which writes the shared
 * header so each row appends only the bytes it damages; geometries come from a similar local
 * lambda. Restores go through a real Client_Terminal, so dock names are matched against actual
 * widgets.
 */
#include "workspacefiles.h"

#include "client_terminal.h"
#include "configroot.h"
#include "testsupport.h"
#include "tradeclient.h"
#include "windowrestore.h"

#include <QDataStream>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QtTest>

namespace {

// A window-state section as Qt writes it, with the numbers a test wants.
QByteArray stateWith(const std::function<void(QDataStream &)> &body)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Every test state begins with these two integers and rows change only what follows, so a
    // refusal comes from the damaged section and not from the header.
    out << qint32(0xff) << qint32(0);
    body(out);
    return bytes;
}

} // namespace

// The account workspace's files as the reader takes them from disk, damaged
// or written by the terminal: nothing in them may take the window down or
// flood it.
class tst_WorkspaceFiles : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, so folders and files an earlier test wrote, such as a login
    // file, are not found by a later scan.
    void init() { TestSupport::resetConfigRoot(); }

    // The field is the seventh comma-separated value of a chart line, which the test builds around
    // it. Results are clamped to 1..40000: 35791395 minutes times 60 is 2,147,483,700 seconds,
    // just past int's 2,147,483,647, and still comes back as 40000. Zero, negative, unparsable and
    // empty fields all fall to 1.
    void savedPeriodsAreMinutesUpToTheMonthlyOne_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("period");
        QTest::newRow("hour") << "60" << 60;
        QTest::newRow("week") << "10080" << 10080;
        QTest::newRow("monthly") << "40000" << 40000;
        QTest::newRow("above the monthly one") << "43200" << 40000;
        QTest::newRow("seconds of an int overflow") << "35791395" << 40000;
        QTest::newRow("int's largest") << "2147483647" << 40000;
        QTest::newRow("beyond an int") << "2147483648" << 40000;
        QTest::newRow("beyond 64 bits") << "99999999999999999999999" << 40000;
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("negative") << "-5" << 1;
        QTest::newRow("far negative") << "-99999999999999999999999" << 1;
        QTest::newRow("not a number") << "H1" << 1;
        QTest::newRow("empty") << "" << 1;
    }
    void savedPeriodsAreMinutesUpToTheMonthlyOne()
    {
        QFETCH(QString, field);
        QFETCH(int, period);
        QCOMPARE(parseSavedPeriod(field), period);
        // Parsed inside a whole chart line, the field must give the same period as the direct
        // call, and the line must not be dropped for its odd field.
        const SavedCharts saved = parseChartsText("EURUSD,0,0,0,1,1," + field.toUtf8() + '\n');
        QCOMPARE(saved.charts.size(), 1);
        QCOMPARE(saved.charts.first().period, period);
    }

    void aChartListOfAMillionLinesRestoresABoundedNumberOfCharts()
    {
        // Every symbol many times over, and more symbols than are restored.
        QByteArray text;
        // A line is at most 22 bytes ("S999,1,0,0,640,480,60" plus its newline), so 40 MB holds
        // all million lines without the array regrowing.
        text.reserve(40 * 1000 * 1000);
        for (int i = 0; i < 1000 * 1000; ++i)
            text += "S" + QByteArray::number(i % 1000) + ",1,0,0,640,480,60\n";
        const SavedCharts saved = parseChartsText(text);
        // Only the first kMaxRestoredCharts distinct symbols are kept, in first-seen order: the
        // list runs from S0 to S(limit - 1). Each of the other 1000 - limit symbols accounts for
        // 1000 skipped lines.
        QCOMPARE(saved.charts.size(), kMaxRestoredCharts);
        QCOMPARE(saved.charts.first().symbol, QStringLiteral("S0"));
        QCOMPARE(saved.charts.last().symbol, QStringLiteral("S%1").arg(kMaxRestoredCharts - 1));
        // Lines of the symbols left out; repeats of restored ones are no loss.
        QCOMPARE(saved.skipped, (1000 - kMaxRestoredCharts) * 1000);
    }

    void symbolsAreTheWordsOfTheFile()
    {
        // Symbols split on any whitespace, including \r and tabs, and empty words are dropped. An
        // empty file gives an empty list, not one empty symbol.
        QCOMPARE(parseSymbolsText("XAUUSD\nEURUSD GBPUSD\r\n\t US500  \n\n"),
                 QStringList({ "XAUUSD", "EURUSD", "GBPUSD", "US500" }));
        QCOMPARE(parseSymbolsText(""), QStringList());
    }

    void aFileIsReadOnlyUpToItsLimit()
    {
        const QString path = configRootPath() + QLatin1String("/file");
        QVERIFY(TestSupport::writeFile(path, "0123456789"));
        // Starts true so the first call must clear it. A file exactly at the limit (10 bytes of
        // 10) is not truncated, while a limit of 4 returns the first four bytes and sets the flag.
        bool truncated = true;
        QCOMPARE(readWorkspaceFile(path, 10, &truncated).value(), QByteArray("0123456789"));
        QVERIFY(!truncated);
        QCOMPARE(readWorkspaceFile(path, 4, &truncated).value(), QByteArray("0123"));
        QVERIFY(truncated);
        // A missing file yields a result that tests false.
        QVERIFY(!readWorkspaceFile(path + QLatin1String("-missing"), 10));
    }

    void theWindowsOwnStateIsRestorable()
    {
        TradeClient client;
        Client_Terminal window(&client);
        auto *dock = window.findChild<QDockWidget *>(QStringLiteral("marketDockWidget"));
        QVERIFY(dock);
        // Hiding the market dock makes the saved state differ from a fresh window's, so the
        // restore below has a visible effect to check.
        dock->hide();
        const QByteArray state = window.saveState(0);

        Client_Terminal other(&client);
        auto *otherDock = other.findChild<QDockWidget *>(QStringLiteral("marketDockWidget"));
        QVERIFY(!otherDock->isHidden());
        QVERIFY(restoreWindowState(&other, state, 0));
        QVERIFY(otherDock->isHidden());
        // Another version number is not this window's state.
        QVERIFY(!restoreWindowState(&other, state, 1));

        // A floating tool bar as Qt saves it, 321 x 43 at (100, 200).
        QByteArray floatingToolBar = stateWith([](QDataStream &out) {
            out << quint8(0xfc) << qint32(1) << qint32(2) << qint32(1) << QStringLiteral("tools") << quint8(1)
                << qint32(0) << qint32(-1) << qint32(0x028300c7) << qint32(0x002b80c7);
        });
        // The check without a window accepts a floating tool bar of ordinary size, the counterpart
        // of the oversized one refused in the table below.
        QVERIFY(isRestorableWindowState(floatingToolBar, 0, {}));

        auto *toolbox = window.findChild<QDockWidget *>(QStringLiteral("toolboxDockWidget"));
        // A floating dock of 640 x 300 must survive the round trip: the size limits refuse only
        // outsized floaters, not floating itself.
        toolbox->setFloating(true);
        toolbox->resize(640, 300);
        QVERIFY(restoreWindowState(&other, window.saveState(0), 0));
        auto *otherToolbox = other.findChild<QDockWidget *>(QStringLiteral("toolboxDockWidget"));
        QVERIFY(otherToolbox->isFloating());
    }

    // Each row is a state restoreWindowState must reject on a fresh window: structures claiming
    // more data than follows, a dock the window does not have, nesting a hundred deep, sizes Qt
    // would turn into huge windows, and an unknown section marker.
    void damagedStatesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a state") << QByteArray("windowState");
        QTest::newRow("a dock area beyond the four") << stateWith([](QDataStream &out) {
            out << quint8(0xfd) << qint32(1) << qint32(1000000) << qint32(100) << qint32(100);
        });
        QTest::newRow("a count of dock areas beyond the bytes") << stateWith([](QDataStream &out) {
            // The count is far larger than the few bytes behind it, and the state must be refused
            // without trusting it.
            out << quint8(0xfd) << qint32(0x51537472);
        });
        QTest::newRow("tool-bar lines beyond the bytes") << stateWith([](QDataStream &out) {
            out << quint8(0xfe) << qint32(1) << qint32(0) << qint32(0x7fffffff);
        });
        QTest::newRow("a dock the window lacks") << stateWith([](QDataStream &out) {
            out << quint8(0xfd) << qint32(1) << qint32(1) << qint32(100) << qint32(100) << quint8(0xfc) << quint8(2)
                << qint32(1) << quint8(0xfb) << QStringLiteral("noSuchDock") << quint8(1) << qint32(0) << qint32(0)
                << qint32(0) << qint32(0) << qint32(0) << qint32(0) << qint32(0) << qint32(0) << qint32(0);
        });
        QTest::newRow("docks nested a hundred deep") << stateWith([](QDataStream &out) {
            out << quint8(0xfd) << qint32(1) << qint32(1) << qint32(100) << qint32(100);
            // The loop opens 100 nested levels before the innermost one ends with six zero
            // integers.
            for (int i = 0; i < 100; ++i)
                out << quint8(0xfc) << quint8(2) << qint32(1) << quint8(0xfc) << qint32(0) << qint32(0) << qint32(0)
                    << qint32(0);
            out << quint8(0xfc) << quint8(2) << qint32(0);
            for (int i = 0; i < 6; ++i)
                out << qint32(0);
        });
        // Qt would size the floating dock's window to it: gigabytes of backing store.
        QTest::newRow("a floating dock a million pixels wide") << stateWith([](QDataStream &out) {
            out << quint8(0xfd) << qint32(1) << qint32(1) << qint32(100) << qint32(100) << quint8(0xfc) << quint8(2)
                << qint32(1) << quint8(0xfb) << QStringLiteral("marketDockWidget") << quint8(3) << qint32(0)
                << qint32(0) << qint32(1000000) << qint32(300) << qint32(0) << qint32(0) << qint32(0) << qint32(0)
                << qint32(0) << qint32(0);
        });
        // Docked at that size, then made floating by a later state: the same.
        QTest::newRow("a dock area two billion pixels wide") << stateWith([](QDataStream &out) {
            out << quint8(0xfd) << qint32(1) << qint32(1) << qint32(0x7e000123) << qint32(300) << quint8(0xfc)
                << quint8(2) << qint32(0) << qint32(0) << qint32(0) << qint32(0) << qint32(0) << qint32(0)
                << qint32(0);
        });
        QTest::newRow("a docked dock two billion pixels high") << stateWith([](QDataStream &out) {
            out << quint8(0xfd) << qint32(1) << qint32(1) << qint32(100) << qint32(100) << quint8(0xfc) << quint8(2)
                << qint32(1) << quint8(0xfb) << QStringLiteral("marketDockWidget") << quint8(1) << qint32(0)
                << qint32(0x7e000123) << qint32(-1) << qint32(-1) << qint32(0) << qint32(0) << qint32(0) << qint32(0)
                << qint32(0) << qint32(0);
        });
        QTest::newRow("a floating tool bar 32767 pixels wide and 65535 high") << stateWith([](QDataStream &out) {
            out << quint8(0xfc) << qint32(1) << qint32(2) << qint32(1) << QStringLiteral("tools") << quint8(1)
                << qint32(0) << qint32(-1) << qint32(0xfffe80c7u) << qint32(0xffff80c7u);
        });
        QTest::newRow("floating tabs of a negative height") << stateWith([](QDataStream &out) {
            // A negative height must be refused even though it would allocate nothing.
            out << quint8(0xf9) << qint32(0) << qint32(0) << qint32(300) << qint32(-5) << quint8(0xfc) << quint8(2)
                << qint32(0);
        });
        QTest::newRow("an unknown section") << stateWith([](QDataStream &out) { out << quint8(0x01); });
    }
    void damagedStatesAreRefused()
    {
        QFETCH(QByteArray, state);
        TradeClient client;
        Client_Terminal window(&client);
        // Every row is refused with version 0, the version the rows are written for.
        QVERIFY(!restoreWindowState(&window, state, 0));
    }

    void theWindowsOwnGeometryIsRestorable()
    {
        TradeClient client;
        Client_Terminal window(&client);
        // Shown and exposed first, so saveGeometry records a real on-screen frame.
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QByteArray geometry = window.saveGeometry();

        Client_Terminal other(&client);
        QVERIFY(restoreWindowGeometry(&other, geometry));
        QCOMPARE(other.size(), window.size());
    }

    void damagedGeometriesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("geometry");
        // Writes a geometry blob with the given major version and the same bottom edge on all
        // three rectangles, so one argument changes every height at once. With tops of 0 and 20, a
        // bottom of 799 gives an ordinary window.
        const auto geometry = [](quint16 major, qint32 bottom) {
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << quint32(0x1D9D0CB) << major << quint16(0);
            out << qint32(0) << qint32(0) << qint32(1279) << bottom; // frame
            out << qint32(0) << qint32(20) << qint32(1279) << bottom; // normal
            out << qint32(0) << quint8(0) << quint8(0) << qint32(1920);
            out << qint32(0) << qint32(20) << qint32(1279) << bottom; // restored
            return bytes;
        };
        QVERIFY(isRestorableGeometry(geometry(3, 799))); // the rows below differ from a sane one in one place
        QTest::newRow("empty") << QByteArray();
        // Changing the first byte breaks the magic number the check reads first.
        QTest::newRow("another magic") << QByteArray(geometry(3, 799)).replace(0, 1, "\x02");
        QTest::newRow("a version to come") << geometry(4, 799);
        // Qt adds the title bar to it and overflows past its screen check.
        QTest::newRow("a height near 2^31") << geometry(3, 0x7ffffff0);
        QTest::newRow("a negative height") << geometry(3, -5);
        // 24 bytes are the 8 of magic and versions plus the 16 of the frame rectangle, so the
        // stream ends before the normal rectangle.
        QTest::newRow("cut after the first rectangle") << geometry(3, 799).left(24);
    }
    void damagedGeometriesAreRefused()
    {
        QFETCH(QByteArray, geometry);
        QVERIFY(!isRestorableGeometry(geometry));
    }

    // Server names become folder names. A leading dot, or a name of only dots, must still pass
    // isSafePathComponent and be found by the scan.
    void savedLoginsOfEveryServerNameAreFound_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("plain") << "Quolbin Reference";
        QTest::newRow("beginning with a dot") << ".hidden";
        QTest::newRow("only dots") << "...";
    }
    void savedLoginsOfEveryServerNameAreFound()
    {
        QFETCH(QString, server);
        QVERIFY(isSafePathComponent(server));
        const QString folder = accountFolderPath(server, 1001);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeLoginFile(folder, 1001, QStringLiteral("secret"), QStringLiteral("ws://127.0.0.1:9001")));
        // Exactly one login is expected because init reset the config root, so the scan sees only
        // this folder.
        const QVector<SavedLogin> found = scanSavedLogins();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().server, server);
        QCOMPARE(found.first().login, qint64(1001));
        QCOMPARE(found.first().password, QStringLiteral("secret"));
    }
};

QTEST_MAIN(tst_WorkspaceFiles)
#include "tst_workspacefiles.moc"
