// The chart settings the chart manager keeps: colours per symbol, drawn
// objects and tag values per chart, and their ".csf" files per account.

#include "chartmanager.h"

#include "chartsettingsfile.h"
#include "filesizelimit.h"
#include "loggedlines.h"
#include "testsupport.h"
#include "workspacefiles.h"

#include <QtTest>

namespace {

// The server name goes into every setAccount and accountFolderPath call, while the two logins let
// the tests check that one account's held drawings never reach another account's files.
const QString kServer = QStringLiteral("Main");
constexpr qint64 kAccountA = 1001;
constexpr qint64 kAccountB = 2002;
const QString kSymbol = QStringLiteral("EURUSD");

// Builds the same path the manager writes to, under the account folder's ChartSettings subfolder,
// so that tests can plant or inspect files directly; for "EURUSD" at period 60 the name part is
// "EURUSD_60.csf".
QString settingsPath(qint64 login, const QString &symbol, int period)
{
    return accountFolderPath(kServer, login) + QStringLiteral("/ChartSettings/")
        + ChartSettingsFile::fileName(symbol, period);
}

// Creates the folder first, because init() resets the config root and the account folder may not
// exist yet. A failing QVERIFY here returns from this helper only, not from the calling test. The
// file is closed and flushed when the QFile goes out of scope.
void writeSettings(qint64 login, const QString &symbol, int period, const QByteArray &bytes)
{
    const QString path = settingsPath(login, symbol, period);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readSettings(qint64 login, const QString &symbol, int period)
{
    return TestSupport::fileContent(settingsPath(login, symbol, period));
}

// The result of decode is not checked: a file that cannot be decoded leaves a default
// ChartSettings, and the callers' comparisons then fail on it.
ChartSettings decoded(qint64 login, const QString &symbol, int period)
{
    ChartSettings settings;
    ChartSettingsFile::decode(readSettings(login, symbol, period), &settings);
    return settings;
}

// Each object is a bar, a price, a second bar, a second price and a name, in the order that
// objectRecords() in the drawing tests builds them.
const QList<ChartObject> kTwoObjects = { ChartObject{ 0, 1.2345, 120, 1.2345, QStringLiteral("Horizontal Line 7") },
                                         ChartObject{ 10, 1.1, 30, 1.3, QStringLiteral("Trend Line 8") } };

// Every object gets a different price (1.1 + i × 1e-4), so no two are equal. Each one takes 24
// bytes of numbers plus a name of 12 to 15 UTF-16 characters, so 4000 of them encode to more than
// 200,000 bytes.
QList<ChartObject> manyObjects(int count)
{
    QList<ChartObject> objects;
    for (int i = 0; i < count; ++i)
        objects.append(ChartObject{ i, 1.1 + i * 1e-4, i + 20, 1.2, QStringLiteral("Trend Line %1").arg(i) });
    return objects;
}

// Starts from the defaults and changes two entries, so the list still holds eight colours but
// differs from the defaults in a way every comparison can detect.
ChartColors customColors()
{
    ChartColors colors = defaultChartColors();
    colors[BackgroundColor] = QColor(0x10, 0x20, 0x30);
    colors[GridColor] = QColor(0x33, 0x66, 0x99);
    return colors;
}

} // namespace

class tst_ChartSettings : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts from an empty config root, so no settings file from an earlier test is
    // read.
    void init() { TestSupport::resetConfigRoot(); }

    void aChartWithoutAFileGetsTheDefaults();
    void colourListsArePaddedAndMendedFromTheDefaults_data();
    void colourListsArePaddedAndMendedFromTheDefaults();
    void coloursAreHeldPerSymbolAndObjectsPerChart();
    void savingWritesOnlyWhatIsHeldAndOnlyWhenItChanged();
    void aSavedFileReadsBackAndSavesByteForByte();
    void aDamagedFileIsALoadFailureThatChangesNothing();
    void aSaveKeepsTheSectionsItHoldsNothingFor();
    void drawingsOfOneAccountNeverReachAnothersFiles();
    void aSaveTheDiskCutsShortKeepsTheFileAsItWas();
    void aDamagedFileIsKeptBesideBeforeItIsReplaced_data();
    void aDamagedFileIsKeptBesideBeforeItIsReplaced();
};

void tst_ChartSettings::aChartWithoutAFileGetsTheDefaults()
{
    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    // With no file on disk, the symbol's colours come back as the defaults, and the next check
    // pins down those eight values.
    QCOMPARE(manager.chartColors(kSymbol, 60), ChartManager::defaultColors());
    QCOMPARE(ChartManager::defaultColors(),
             ChartColors({ QColor(0, 0, 0), QColor(255, 255, 255), QColor(255, 255, 255), QColor(0, 200, 200),
                           QColor(220, 38, 38), QColor(70, 70, 70), QColor(0, 200, 200), QColor(220, 38, 38) }));
    QVERIFY(manager.chartObjects(kSymbol, 60).isEmpty());
    // Before any account there are no files, and nothing fails.
    ChartManager noAccount(nullptr);
    // Even without an account and without a folder, the manager hands out a full list of eight
    // colours.
    QCOMPARE(noAccount.chartColors(kSymbol, 60).size(), 8);
}

// Three rows are built here. A file with five colours is padded to eight from the defaults. A file
// with a text that names no colour has that entry replaced by the default, with a warning. A file
// with no colours at all gives the defaults.
void tst_ChartSettings::colourListsArePaddedAndMendedFromTheDefaults_data()
{
    QTest::addColumn<QStringList>("colours");
    QTest::addColumn<ChartColors>("expected");
    QTest::addColumn<QString>("warning");
    // Only indices 0 and 4 differ from the defaults: the texts at 1 to 3 match the defaults
    // already, and 5 to 7 are padding.
    ChartColors five = defaultChartColors();
    five[0] = QColor(1, 2, 3);
    five[4] = QColor(4, 5, 6);
    // Index 3 in this row cannot be parsed, so it falls back to its default, and only index 0
    // stays custom.
    ChartColors mended = defaultChartColors();
    mended[0] = QColor(1, 2, 3);
    QTest::newRow("five colours")
        << QStringList({ "#ff010203", "#ffffffff", "#ffffffff", "#ff00c8c8", "#ff040506" }) << five << QString();
    QTest::newRow("not a colour at index 3")
        << QStringList({ "#ff010203", "#ffffffff", "#ffffffff", "#xyzxyz", "#ffdc2626", "#ff464646", "#ff00c8c8",
                         "#ffdc2626" })
        << mended << QStringLiteral("Invalid color in chart settings for symbol \"EURUSD\" at index 3 . "
                                    "Replacing with default.");
    QTest::newRow("none") << QStringList() << defaultChartColors() << QString();
}

void tst_ChartSettings::colourListsArePaddedAndMendedFromTheDefaults()
{
    QFETCH(QStringList, colours);
    QFETCH(ChartColors, expected);
    QFETCH(QString, warning);
    // The colour texts as a file holds them, then no objects and no tags.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(colours.size());
    for (const QString &name : colours)
        out << name;
    out << qint32(0) << qint32(0);
    writeSettings(kAccountA, kSymbol, 60, bytes);
    // The expected warning must be registered before the load that emits it, and here that load
    // happens in chartColors below.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));

    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    QCOMPARE(manager.chartColors(kSymbol, 60), expected);
}

// Files for periods 60 and 240 are given different backgrounds, so the test can tell which file
// supplied the symbol's colours.
void tst_ChartSettings::coloursAreHeldPerSymbolAndObjectsPerChart()
{
    ChartSettings h1;
    h1.colors = customColors();
    h1.objects = kTwoObjects;
    ChartSettings h4;
    h4.colors = defaultChartColors();
    h4.colors[BackgroundColor] = QColor(Qt::darkBlue);
    h4.objects = { ChartObject{ 5, 1.0, 6, 1.0, QStringLiteral("Vertical Line 9") } };
    writeSettings(kAccountA, kSymbol, 60, ChartSettingsFile::encode(h1));
    writeSettings(kAccountA, kSymbol, 240, ChartSettingsFile::encode(h4));

    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    // Whichever chart of the symbol loads first sets the symbol's colours.
    QCOMPARE(manager.chartColors(kSymbol, 60), customColors());
    // Period 240 reports the colours from the period-60 file, not its own dark blue background,
    // because period 60 was asked for first and colours are held per symbol.
    QCOMPARE(manager.chartColors(kSymbol, 240), customColors());
    QCOMPARE(manager.chartObjects(kSymbol, 60), kTwoObjects);
    // Drawings stay per period: each chart gets the objects from its own file.
    QCOMPARE(manager.chartObjects(kSymbol, 240), h4.objects);
    QCOMPARE(manager.chartObjects(kSymbol, 240).first().name, QStringLiteral("Vertical Line 9"));
    // A symbol that has no file gets the defaults, whatever other symbols hold.
    QCOMPARE(manager.chartColors(QStringLiteral("GBPUSD"), 60), ChartManager::defaultColors());
}

void tst_ChartSettings::savingWritesOnlyWhatIsHeldAndOnlyWhenItChanged()
{
    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    // Nothing held for the chart: nothing to write, and that is no failure.
    QVERIFY(manager.saveChartSettings(kSymbol, 60));
    QVERIFY(!QFile::exists(settingsPath(kAccountA, kSymbol, 60)));

    // With the last argument true, the call also saves: the file can be decoded right away without
    // any saveChartSettings call. With false, as further down, the values are only held in memory.
    manager.setChartColors(kSymbol, 60, customColors(), true);
    QCOMPARE(decoded(kAccountA, kSymbol, 60).colors, customColors());
    // The file is removed so that the next steps show whether a write happens at all.
    QVERIFY(QFile::remove(settingsPath(kAccountA, kSymbol, 60)));
    // The same colours again: no write.
    manager.setChartColors(kSymbol, 60, customColors(), true);
    QVERIFY(!QFile::exists(settingsPath(kAccountA, kSymbol, 60)));
    // Objects that differ only in names are the same drawing.
    manager.setChartObjects(kSymbol, 60, kTwoObjects, false);
    QList<ChartObject> renamed = kTwoObjects;
    renamed[0].name = QStringLiteral("Horizontal Line 99");
    // The renamed list counts as unchanged, so even with true nothing is written.
    manager.setChartObjects(kSymbol, 60, renamed, true);
    QVERIFY(!QFile::exists(settingsPath(kAccountA, kSymbol, 60)));
    manager.setChartTags(kSymbol, 60, { 1.2345 }, true);
    const ChartSettings written = decoded(kAccountA, kSymbol, 60);
    QCOMPARE(written.objects.first().name, QStringLiteral("Horizontal Line 7"));
    QCOMPARE(written.tags, QList<double>({ 1.2345 }));
}

void tst_ChartSettings::aSavedFileReadsBackAndSavesByteForByte()
{
    {
        // The manager is destroyed before the file is read, so the bytes compared below are the
        // ones left after it is gone.
        ChartManager manager(nullptr);
        manager.setAccount(kAccountA, kServer);
        manager.setChartColors(kSymbol, 60, customColors(), false);
        manager.setChartObjects(kSymbol, 60, kTwoObjects, false);
        QVERIFY(manager.saveChartSettings(kSymbol, 60));
    }
    const QByteArray first = readSettings(kAccountA, kSymbol, 60);
    ChartSettings expected;
    expected.colors = customColors();
    expected.objects = kTwoObjects;
    QCOMPARE(first, ChartSettingsFile::encode(expected));
    // The colour text is stored as UTF-16 big-endian, two bytes per character, so nine characters
    // make the 18 bytes searched for here.
    QVERIFY(first.contains(QByteArray("\0#\0f\0f\0\x31\0\x30\0\x32\0\x30\0\x33\0\x30", 18))); // #ff102030

    ChartManager reader(nullptr);
    reader.setAccount(kAccountA, kServer);
    QCOMPARE(reader.chartColors(kSymbol, 60), customColors());
    QCOMPARE(reader.chartObjects(kSymbol, 60), kTwoObjects);
    // An explicit saveChartSettings writes whatever is held even when nothing changed, and the
    // result matches the first file byte for byte.
    QVERIFY(QFile::remove(settingsPath(kAccountA, kSymbol, 60)));
    QVERIFY(reader.saveChartSettings(kSymbol, 60));
    QCOMPARE(readSettings(kAccountA, kSymbol, 60), first);
}

void tst_ChartSettings::aDamagedFileIsALoadFailureThatChangesNothing()
{
    ChartSettings settings;
    settings.colors = customColors();
    settings.objects = kTwoObjects;
    // Each colour takes 4 + 9 × 2 = 22 bytes, so the colour section ends at byte 4 + 8 × 22 = 180.
    // Cutting at 150 stops inside the seventh colour, 14 bytes past its start at 136.
    const QByteArray damaged = ChartSettingsFile::encode(settings).left(150);
    writeSettings(kAccountA, kSymbol, 60, damaged);

    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    // Each of the two calls below reads the damaged file again and warns again, so each call needs
    // its own ignoreMessage. An unmatched ignoreMessage would fail the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("damaged")));
    QCOMPARE(manager.chartColors(kSymbol, 60), ChartManager::defaultColors());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("damaged")));
    QVERIFY(manager.chartObjects(kSymbol, 60).isEmpty());
    // The failed load leaves the damaged file untouched on disk.
    QCOMPARE(readSettings(kAccountA, kSymbol, 60), damaged);
}

void tst_ChartSettings::aSaveKeepsTheSectionsItHoldsNothingFor()
{
    ChartSettings onDisk;
    onDisk.colors = defaultChartColors();
    onDisk.objects = kTwoObjects;
    onDisk.tags = { 1.2345 };
    writeSettings(kAccountA, kSymbol, 60, ChartSettingsFile::encode(onDisk));

    // A chart that only ever handed over its colours (its drawings were never
    // read back, its history never came) saves: the drawings stay.
    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    // The manager never loaded this chart's objects or tags, yet the save keeps the file's
    // drawings and tags next to the new colours.
    manager.setChartColors(kSymbol, 60, customColors(), true);
    const ChartSettings written = decoded(kAccountA, kSymbol, 60);
    QCOMPARE(written.colors, customColors());
    QCOMPARE(written.objects, kTwoObjects);
    QCOMPARE(written.tags, onDisk.tags);
}

void tst_ChartSettings::drawingsOfOneAccountNeverReachAnothersFiles()
{
    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    // Account A's objects and tags are only held in memory, not written.
    manager.setChartObjects(kSymbol, 60, kTwoObjects, false);
    manager.setChartTags(kSymbol, 60, { 1.2345 }, false);

    // After the switch, nothing held for account A is visible, and account B's file gets the new
    // colours with empty drawing and tag sections.
    manager.setAccount(kAccountB, kServer);
    QVERIFY(manager.chartObjects(kSymbol, 60).isEmpty());
    QVERIFY(manager.chartTags(kSymbol, 60).isEmpty());
    manager.setChartColors(kSymbol, 60, customColors(), true);
    const ChartSettings written = decoded(kAccountB, kSymbol, 60);
    QCOMPARE(written.colors, customColors());
    QVERIFY(written.objects.isEmpty());
    QVERIFY(written.tags.isEmpty());
}

void tst_ChartSettings::aSaveTheDiskCutsShortKeepsTheFileAsItWas()
{
    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    // With true, this call writes the first small file whose bytes are compared after the failed
    // save.
    manager.setChartObjects(kSymbol, 60, kTwoObjects, true);
    const QByteArray before = readSettings(kAccountA, kSymbol, 60);
    QVERIFY(!before.isEmpty());

    // The trader drew a lot; the disk has room for little of it.
    TestSupport::LoggedLines journal(QStringLiteral("Terminal"));
    // The 4000 objects are held without writing, so only the explicit save below tries to store
    // them.
    manager.setChartObjects(kSymbol, 60, manyObjects(4000), false);
    bool saved = true;
    {
        // The size limit applies only inside this block. Checking active() makes sure the failure
        // below comes from the limit rather than passing by accident.
        TestSupport::FileSizeLimit fullDisk(before.size() + 1024);
        QVERIFY(fullDisk.active());
        saved = manager.saveChartSettings(kSymbol, 60);
    }
    QVERIFY(!saved);
    // A failed save leaves the old file byte for byte as it was.
    QCOMPARE(readSettings(kAccountA, kSymbol, 60), before);
    const QString folder = QFileInfo(settingsPath(kAccountA, kSymbol, 60)).path();
    // Hidden files are listed too, so any temporary or partial file left beside the settings file
    // would show up here.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{ "EURUSD_60.csf" });
    // Exactly one journal line is logged for the failed save, and it names the file with native
    // separators.
    QCOMPARE(journal.lines().size(), 1);
    QVERIFY2(journal.lines().at(0).startsWith(
                 "Not written: " + QDir::toNativeSeparators(settingsPath(kAccountA, kSymbol, 60))),
             qPrintable(journal.lines().at(0)));

    // With room again the drawings are saved whole.
    QVERIFY(manager.saveChartSettings(kSymbol, 60));
    QCOMPARE(decoded(kAccountA, kSymbol, 60).objects.size(), 4000);
}

void tst_ChartSettings::aDamagedFileIsKeptBesideBeforeItIsReplaced_data()
{
    // One row saves an empty chart over the damaged file; the other saves one new horizontal line
    // with its tag.
    QTest::addColumn<bool>("lineDrawnSince");
    QTest::newRow("nothing drawn since") << false;
    QTest::newRow("a horizontal line drawn since") << true;
}

void tst_ChartSettings::aDamagedFileIsKeptBesideBeforeItIsReplaced()
{
    QFETCH(bool, lineDrawnSince);
    QList<ChartObject> drawn;
    QList<double> tags;
    if (lineDrawnSince) {
        drawn.append(ChartObject{ 0, 1.25, 120, 1.25, QStringLiteral("Horizontal Line 1") });
        tags.append(1.25);
    }
    // A file of 4,000 drawings cut short: the chart cannot read them, and
    // saves what it has at its close.
    ChartSettings settings;
    settings.colors = customColors();
    settings.objects = manyObjects(4000);
    // A 4000-object file is far larger than 40960 bytes, so this cut leaves a file that cannot be
    // decoded.
    const QByteArray cutShort = ChartSettingsFile::encode(settings).left(40960);
    writeSettings(kAccountA, kSymbol, 60, cutShort);
    const QString path = settingsPath(kAccountA, kSymbol, 60);
    const QString backup = path + QStringLiteral(".bak");
    TestSupport::LoggedLines journal(QStringLiteral("Terminal"));

    ChartManager manager(nullptr);
    manager.setAccount(kAccountA, kServer);
    // The load fails, so nothing is held for the chart's drawings.
    QVERIFY(manager.chartObjects(kSymbol, 60).isEmpty());
    // As a chart saves its state: colours, drawings and price tags, then the file.
    manager.setChartColors(kSymbol, 60, manager.chartColors(kSymbol, 60), false);
    manager.setChartObjects(kSymbol, 60, drawn, false);
    manager.setChartTags(kSymbol, 60, tags, false);
    // The save succeeds and replaces the file, but first the damaged bytes are copied unchanged to
    // the ".bak" file beside it.
    QVERIFY(manager.saveChartSettings(kSymbol, 60));

    QCOMPARE(TestSupport::fileContent(backup), cutShort);
    QCOMPARE(decoded(kAccountA, kSymbol, 60).objects, drawn);
    QCOMPARE(decoded(kAccountA, kSymbol, 60).tags, tags);
    // Exactly one journal line is logged, naming both the damaged file and its backup.
    QCOMPARE(journal.lines(), QStringList{ QStringLiteral("Chart settings %1 could not be read; kept as %2")
                                               .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(backup)) });

    // A later damaged file never replaces the earlier backup.
    writeSettings(kAccountA, kSymbol, 60, "damaged again");
    QVERIFY(manager.saveChartSettings(kSymbol, 60));
    QCOMPARE(TestSupport::fileContent(backup), cutShort);
    QCOMPARE(TestSupport::fileContent(backup + QStringLiteral(".1")), QByteArray("damaged again"));
}

// No widgets are used, so the test runs with a core application only.
QTEST_GUILESS_MAIN(tst_ChartSettings)
#include "tst_chartsettings.moc"
