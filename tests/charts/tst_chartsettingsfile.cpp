// The ".csf" chart settings file: three counted sections in the default form
// of a Qt data stream, read from bytes that are not trusted.

#include "chartsettingsfile.h"

#include <QtTest>

#include <cstring>

namespace {

// Writes a 32-bit integer big-endian, as a QDataStream does by default.
QByteArray int32(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// Copies the double's bits with memcpy and writes them big-endian: the 8 bytes a QDataStream
// writes for a double at its default precision.
QByteArray real(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(8, '\0');
    qToBigEndian(bits, bytes.data());
    return bytes;
}

// A data-stream string: byte length, then UTF-16 big-endian.
QByteArray string(const QString &text)
{
    // The prefix is a length in bytes, not characters: "red" gets 6 followed by six bytes.
    QByteArray bytes = int32(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    return bytes;
}

// Eight colours, two objects, no tag: as the chart writes it.
QByteArray goldenFile()
{
    // The layout is a colour count and eight colour strings, an object count of 2 and two objects
    // of bar, price, bar, price and name, then a tag count of 0.
    QByteArray bytes = int32(8);
    for (const char *color : { "#ff000000", "#ffffffff", "#ffffffff", "#ff00c8c8", "#ffdc2626", "#ff464646",
                               "#ff00c8c8", "#ffdc2626" })
        bytes += string(QLatin1String(color));
    bytes += int32(2);
    bytes += int32(0) + real(1.2345) + int32(120) + real(1.2345) + string(QStringLiteral("Horizontal Line 7"));
    // A bar left of bar 0 is stored as a negative integer, here -3.
    bytes += int32(10) + real(1.1) + int32(-3) + real(1.3) + string(QStringLiteral("Trend Line 8"));
    bytes += int32(0);
    return bytes;
}

ChartSettings goldenSettings()
{
    ChartSettings settings;
    settings.colors = defaultChartColors();
    settings.objects = { ChartObject{ 0, 1.2345, 120, 1.2345, QStringLiteral("Horizontal Line 7") },
                         ChartObject{ 10, 1.1, -3, 1.3, QStringLiteral("Trend Line 8") } };
    return settings;
}

} // namespace

class tst_ChartSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void theChartsSettingsAreWrittenInTheDataStreamForm();
    void aFileReadsBackToTheSameSettingsAndBytes();
    void aDamagedFileIsRefusedAndChangesNothing_data();
    void aDamagedFileIsRefusedAndChangesNothing();
    void colourTextsThatNameNoColourReadAsInvalid();
    void nullNamesAndTrailingBytesAreAccepted();
};

void tst_ChartSettingsFile::theChartsSettingsAreWrittenInTheDataStreamForm()
{
    QCOMPARE(ChartSettingsFile::encode(goldenSettings()), goldenFile());
    QCOMPARE(ChartSettingsFile::fileName(QStringLiteral("EURUSD"), 60), QStringLiteral("EURUSD_60.csf"));
    // The symbol is copied as it is into the name; "%1" and "%0" are not replaced as arguments.
    QCOMPARE(ChartSettingsFile::fileName(QStringLiteral("EUR%1%0"), 60), QStringLiteral("EUR%1%0_60.csf"));
}

void tst_ChartSettingsFile::aFileReadsBackToTheSameSettingsAndBytes()
{
    ChartSettings settings = goldenSettings();
    // A negative tag is added so that all three sections hold data and signs survive the round
    // trip.
    settings.tags = { 1.2345, -0.0001 };
    const QByteArray bytes = ChartSettingsFile::encode(settings);
    ChartSettings read;
    QVERIFY(ChartSettingsFile::decode(bytes, &read));
    QCOMPARE(read.colors, settings.colors);
    QCOMPARE(read.objects, settings.objects);
    QCOMPARE(read.objects.at(1).name, QStringLiteral("Trend Line 8"));
    QCOMPARE(read.tags, settings.tags);
    // Encoding the decoded settings again gives the same bytes as before.
    QCOMPARE(ChartSettingsFile::encode(read), bytes);
}

void tst_ChartSettingsFile::aDamagedFileIsRefusedAndChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray golden = goldenFile();
    QTest::newRow("empty") << QByteArray();
    // Two bytes cut into the 4-byte colour count. Ten bytes keep the count, the first string's
    // 4-byte length and 2 of its 18 bytes.
    QTest::newRow("cut inside the colour count") << golden.left(2);
    QTest::newRow("cut inside a colour") << golden.left(10);
    QTest::newRow("cut inside the objects") << golden.left(golden.size() - 20);
    QTest::newRow("no tag count") << golden.left(golden.size() - 4);
    QTest::newRow("negative colour count") << int32(-1) + golden.mid(4);
    QTest::newRow("huge colour count") << int32(0x7fffffff) + golden.mid(4);
    // A count of 1000 objects is followed by only 4 bytes, far too few for them.
    QTest::newRow("count of objects beyond the bytes left") << int32(0) + int32(1000) + int32(0);
    QTest::newRow("negative tag count") << int32(0) + int32(0) + int32(-5);
    QTest::newRow("tags beyond the bytes left") << int32(0) + int32(0) + int32(3) + real(1) + real(2);
    // The string's byte length is even but far larger than the 8 bytes that follow. The next row's
    // length of 3 fits the bytes but cannot be UTF-16.
    QTest::newRow("string longer than the file") << int32(1) + int32(0x7ffffffe) + QByteArray(8, 'a');
    QTest::newRow("string of an odd byte length") << int32(1) + int32(3) + QByteArray(3, 'a') + int32(0) + int32(0);
}

void tst_ChartSettingsFile::aDamagedFileIsRefusedAndChangesNothing()
{
    QFETCH(QByteArray, bytes);
    // The settings are filled with values no decode would give, so any partial write on failure
    // would show in the checks below.
    ChartSettings settings = goldenSettings();
    settings.tags = { 9.0 };
    QVERIFY(!ChartSettingsFile::decode(bytes, &settings));
    QCOMPARE(settings.colors, goldenSettings().colors);
    QCOMPARE(settings.objects, goldenSettings().objects);
    QCOMPARE(settings.tags, QList<double>({ 9.0 }));
}

void tst_ChartSettingsFile::colourTextsThatNameNoColourReadAsInvalid()
{
    // A text that no colour parses from does not fail the decode. It reads as an invalid QColor,
    // while a colour name such as "red" parses.
    const QByteArray bytes = int32(3) + string(QStringLiteral("#ffzzzzzz")) + string(QStringLiteral("#ff336699"))
        + string(QStringLiteral("red")) + int32(0) + int32(0);
    ChartSettings settings;
    QVERIFY(ChartSettingsFile::decode(bytes, &settings));
    // The decoder keeps the count as written, three, and does not pad it; padding to eight happens
    // in the chart manager.
    QCOMPARE(settings.colors.size(), 3);
    QVERIFY(!settings.colors.at(0).isValid());
    QCOMPARE(settings.colors.at(1), QColor(0x33, 0x66, 0x99));
    QCOMPARE(settings.colors.at(2), QColor(Qt::red));
}

void tst_ChartSettingsFile::nullNamesAndTrailingBytesAreAccepted()
{
    // A string length of -1 (all bits set) is the QDataStream form of a null QString. The bytes
    // after the tag section are ignored.
    const QByteArray bytes = int32(0) + int32(1) + int32(1) + real(2) + int32(3) + real(4) + int32(-1) // null name
        + int32(1) + real(5) + QByteArray("later");
    ChartSettings settings;
    QVERIFY(ChartSettingsFile::decode(bytes, &settings));
    // A colour count of 0 reads as an empty list, not as the defaults.
    QVERIFY(settings.colors.isEmpty());
    QCOMPARE(settings.objects.size(), 1);
    QVERIFY(settings.objects.first().name.isNull());
    QCOMPARE(settings.tags, QList<double>({ 5.0 }));
}

QTEST_GUILESS_MAIN(tst_ChartSettingsFile)
#include "tst_chartsettingsfile.moc"
