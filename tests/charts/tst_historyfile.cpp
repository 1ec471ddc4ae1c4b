// The candle history file (40-byte big-endian records) and the bar lists the
// cache keeps: sorting, merging, and the bars of a server reply.

#include "candlestick.h"
#include "historyfile.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One record written out by hand: 2024-01-02 03:00:00 UTC (1704164400,
// 0x65937C30), open 1.5, high 2.0, low 1.25, close -0.5.
QByteArray goldenRecord()
{
    // Five big-endian fields of 8 bytes each, the timestamp first and then open, high, low and
    // close, make up the 40 bytes.
    return QByteArray::fromHex("0000000065937c30"   // timestamp
                               "3ff8000000000000"   // 1.5
                               "4000000000000000"   // 2.0
                               "3ff4000000000000"   // 1.25
                               "bfe0000000000000"); // -0.5
}

// Only the time and close are chosen; the other prices follow from the close, e.g. bar(100, 1.0)
// has open 0.9, high 1.2, low 0.8 and close 1.0.
CandleStick bar(qint64 time, double close)
{
    return CandleStick{ time, close - 0.1, close + 0.2, close - 0.2, close };
}

QVector<qint64> timesOf(const QVector<CandleStick> &bars)
{
    QVector<qint64> times;
    for (const CandleStick &b : bars)
        times.append(b.timestamp);
    return times;
}

// A file that cannot be opened reads as an empty array, so a missing file has size 0.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The whole file is overwritten with the bytes; a failed open ends only this helper, through
// QVERIFY.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class tst_HistoryFile : public QObject
{
    Q_OBJECT

private slots:
    void aRecordIsFortyBigEndianBytes();
    void wholeRecordsAreReadAndAPartialOneIsNoBar_data();
    void wholeRecordsAreReadAndAPartialOneIsNoBar();
    void ofEqualTimesTheLaterRecordWins();
    void fileNamesSplitAtTheLastUnderscore_data();
    void fileNamesSplitAtTheLastUnderscore();
    void aRewriteReplacesTheFileWholeAndAnEmptyListLeavesItAlone();
    void anAppendAfterAPartialRecordStaysAligned();
    void aFileTooLargeToReadIsNotReadable();
    void mergeKeepsOlderBarsAndTakesEveryNewerOne_data();
    void mergeKeepsOlderBarsAndTakesEveryNewerOne();
    void replyBarsSkipElementsWithoutATime();
    void barsMoreThanADayAheadOfTheClockAreDropped_data();
    void barsMoreThanADayAheadOfTheClockAreDropped();
};

// Encoding two records concatenates them, and decoding gives back the same bar.
void tst_HistoryFile::aRecordIsFortyBigEndianBytes()
{
    const CandleStick golden{ 1704164400, 1.5, 2.0, 1.25, -0.5 };
    QCOMPARE(HistoryFile::encodeRecord(golden), goldenRecord());
    QCOMPARE(HistoryFile::encode({ golden, golden }), goldenRecord() + goldenRecord());
    QCOMPARE(HistoryFile::decode(goldenRecord()), QVector<CandleStick>{ golden });
}

void tst_HistoryFile::wholeRecordsAreReadAndAPartialOneIsNoBar_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("bars");
    // A second whole record, so the cut row below is one byte (39 of 40) short of a second bar.
    const QByteArray second = HistoryFile::encodeRecord(bar(1704168000, 1.1));
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("one record") << goldenRecord() << 1;
    QTest::newRow("two records") << goldenRecord() + second << 2;
    QTest::newRow("a record and a cut one") << goldenRecord() + second.left(39) << 1;
    QTest::newRow("a lone cut record") << goldenRecord().left(8) << 0;
}

void tst_HistoryFile::wholeRecordsAreReadAndAPartialOneIsNoBar()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, bars);
    // Trailing bytes that fill no whole record are ignored rather than read as a bar.
    const QVector<CandleStick> decoded = HistoryFile::decode(bytes);
    QCOMPARE(decoded.size(), bars);
    // Never a bar of zeros from a partial record.
    for (const CandleStick &b : decoded)
        QVERIFY(b.timestamp != 0);
}

// Decoding also sorts by time and, of the three bars at time 200, keeps the last one written
// (close 2.2), not the first.
void tst_HistoryFile::ofEqualTimesTheLaterRecordWins()
{
    // Out of order, with the time 200 three times.
    const QVector<CandleStick> records = { bar(300, 3.0), bar(200, 2.0), bar(100, 1.0), bar(200, 2.1), bar(200, 2.2) };
    const QVector<CandleStick> decoded = HistoryFile::decode(HistoryFile::encode(records));
    QCOMPARE(timesOf(decoded), QVector<qint64>({ 100, 200, 300 }));
    QCOMPARE(decoded.at(1).close, 2.2);
}

void tst_HistoryFile::fileNamesSplitAtTheLastUnderscore_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("period");
    QTest::newRow("plain") << "EURUSD_60" << true << "EURUSD" << 60;
    QTest::newRow("symbol with underscores") << "US_TECH_100_1440" << true << "US_TECH_100" << 1440;
    QTest::newRow("monthly") << "XAUUSD_40000" << true << "XAUUSD" << 40000;
    QTest::newRow("symbol holding a placeholder") << "EUR%1_%0_15" << true << "EUR%1_%0" << 15;
    QTest::newRow("period not a number reads 0") << "EURUSD_H1" << true << "EURUSD" << 0;
    QTest::newRow("no underscore") << "EURUSD" << false << "" << 0;
    QTest::newRow("no symbol") << "_60" << false << "" << 0;
}

// The name is split at its last underscore, so a symbol may hold underscores; a period that is not
// a number still parses but reads 0, while no underscore or an empty symbol fails.
void tst_HistoryFile::fileNamesSplitAtTheLastUnderscore()
{
    QFETCH(QString, name);
    QFETCH(bool, parsed);
    QFETCH(QString, symbol);
    QFETCH(int, period);
    QString readSymbol;
    int readPeriod = 0;
    QCOMPARE(HistoryFile::parseFileName(name, &readSymbol, &readPeriod), parsed);
    if (!parsed)
        return;
    QCOMPARE(readSymbol, symbol);
    QCOMPARE(readPeriod, period);
    // The round trip back to the name is checked only for a positive period, since "EURUSD_H1"
    // cannot be rebuilt from 0.
    if (period > 0)
        QCOMPARE(HistoryFile::fileName(symbol, period), name);
}

// Two records make 80 bytes; a second write replaces them whole, and a write of an empty list
// reports success but leaves the earlier record in place.
void tst_HistoryFile::aRewriteReplacesTheFileWholeAndAnEmptyListLeavesItAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("EURUSD_60"));
    QVERIFY(HistoryFile::write(path, { bar(100, 1.0), bar(200, 2.0) }));
    QCOMPARE(readAll(path).size(), 80);
    QVERIFY(HistoryFile::write(path, { bar(300, 3.0) }));
    QCOMPARE(timesOf(HistoryFile::read(path)), QVector<qint64>({ 300 }));
    QVERIFY(HistoryFile::write(path, {}));
    QCOMPARE(timesOf(HistoryFile::read(path)), QVector<qint64>({ 300 }));
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({ QStringLiteral("EURUSD_60") }));

    // A folder that is not there: the write fails and says so.
    QVERIFY(!HistoryFile::write(dir.filePath(QStringLiteral("missing/EURUSD_60")), { bar(1, 1) }));
}

// Thirteen stray bytes after one record must not shift what is appended next.
void tst_HistoryFile::anAppendAfterAPartialRecordStaysAligned()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("EURUSD_5"));
    QVERIFY(!HistoryFile::lastRecordTime(path));
    QVERIFY(HistoryFile::append(path, { bar(100, 1.0) })); // made when missing
    // After this the file holds 53 bytes: one record and a tail of 13.
    writeAll(path, readAll(path) + QByteArray(13, '\x7f'));
    // What the next append follows: the last whole record.
    QCOMPARE(HistoryFile::lastRecordTime(path), std::optional<qint64>(100));
    QVERIFY(HistoryFile::append(path, { bar(400, 4.0), bar(500, 5.0) }));
    // Three whole records are 120 bytes, so the 13-byte tail was dropped rather than kept between
    // records.
    QCOMPARE(readAll(path).size(), 120);
    QCOMPARE(HistoryFile::read(path), QVector<CandleStick>({ bar(100, 1.0), bar(400, 4.0), bar(500, 5.0) }));
    QCOMPARE(HistoryFile::lastRecordTime(path), std::optional<qint64>(500));
    // Thirty-nine zero bytes hold no whole record, so no last time is found.
    writeAll(path, QByteArray(39, '\0'));
    QVERIFY(!HistoryFile::lastRecordTime(path));
}

// A missing file and a file over the size limit both read as no bars; only the ok flag tells them
// apart (true for missing, false for too large).
void tst_HistoryFile::aFileTooLargeToReadIsNotReadable()
{
    QTemporaryDir dir;
    bool ok = false;
    QVERIFY(HistoryFile::read(dir.filePath(QStringLiteral("missing_60")), &ok).isEmpty());
    QVERIFY2(ok, "a missing file is simply empty");

    // Sparse: no disk space is taken.
    const QString path = dir.filePath(QStringLiteral("HUGE_1"));
    QFile huge(path);
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // The file is made one record larger than the limit allows.
    QVERIFY(huge.resize(HistoryFile::kMaxFileBytes + HistoryFile::kRecordSize));
    huge.close();
    // A warning containing "too large" is expected from the read below.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("too large")));
    QVERIFY(HistoryFile::read(path, &ok).isEmpty());
    QVERIFY(!ok);
}

// Bars of the reply replace cached bars of the same time, e.g. time 300 goes from close 3.0 to
// 3.5; cached bars at other times stay, and the result is in time order.
void tst_HistoryFile::mergeKeepsOlderBarsAndTakesEveryNewerOne_data()
{
    QTest::addColumn<QVector<CandleStick>>("older");
    QTest::addColumn<QVector<CandleStick>>("newer");
    QTest::addColumn<QVector<CandleStick>>("merged");
    const QVector<CandleStick> cache = { bar(100, 1.0), bar(200, 2.0), bar(300, 3.0) };
    QTest::newRow("reply from the newest cached bar on")
        << cache << QVector<CandleStick>{ bar(300, 3.5), bar(400, 4.0) }
        << QVector<CandleStick>{ bar(100, 1.0), bar(200, 2.0), bar(300, 3.5), bar(400, 4.0) };
    QTest::newRow("reply inside the cache, with gaps")
        << cache << QVector<CandleStick>{ bar(150, 1.5), bar(200, 2.5) }
        << QVector<CandleStick>{ bar(100, 1.0), bar(150, 1.5), bar(200, 2.5), bar(300, 3.0) };
    QTest::newRow("reply older than the cache")
        << cache << QVector<CandleStick>{ bar(10, 0.1) }
        << QVector<CandleStick>{ bar(10, 0.1), bar(100, 1.0), bar(200, 2.0), bar(300, 3.0) };
    QTest::newRow("nothing cached") << QVector<CandleStick>() << cache << cache;
    QTest::newRow("empty reply") << cache << QVector<CandleStick>() << cache;
}

void tst_HistoryFile::mergeKeepsOlderBarsAndTakesEveryNewerOne()
{
    QFETCH(QVector<CandleStick>, older);
    QFETCH(QVector<CandleStick>, newer);
    QFETCH(QVector<CandleStick>, merged);
    QCOMPARE(mergeCandles(older, newer), merged);
}

// Elements without a datetime are skipped and counted; here these are the object lacking one and
// the plain string, which makes 2.
void tst_HistoryFile::replyBarsSkipElementsWithoutATime()
{
    const QJsonArray array = QJsonDocument::fromJson(R"([
        {"datetime": 7200, "open": 1.2, "high": 1.3, "low": 1.1, "close": 1.25},
        {"datetime": "3600", "open": 1.0, "high": 1.1, "low": 0.9, "close": 1.05},
        {"open": 9, "high": 9, "low": 9, "close": 9},
        "not a bar",
        {"datetime": 10800, "open": "1.4", "high": 1.5, "low": 1.3}
    ])").array();
    int skipped = 0;
    const QVector<CandleStick> bars = candlesFromJson(array, &skipped);
    QCOMPARE(skipped, 2);
    // The datetime given as the string "3600" is still read, and the bars come back sorted, so it
    // comes first.
    QCOMPARE(timesOf(bars), QVector<qint64>({ 3600, 7200, 10800 }));
    QCOMPARE(bars.at(1), (CandleStick{ 7200, 1.2, 1.3, 1.1, 1.25 }));
    // A price that is not a number reads as 0.
    QCOMPARE(bars.at(2), (CandleStick{ 10800, 0, 1.5, 1.3, 0 }));
}

// A day is 86400 seconds: a bar exactly that far ahead is kept and one a second later is dropped.
void tst_HistoryFile::barsMoreThanADayAheadOfTheClockAreDropped_data()
{
    QTest::addColumn<QVector<qint64>>("ahead"); // seconds after the clock
    QTest::addColumn<int>("dropped");
    QTest::newRow("exactly a day ahead") << QVector<qint64>{ -60, 86400 } << 0;
    QTest::newRow("a second more") << QVector<qint64>{ -60, 86401 } << 1;
    QTest::newRow("a month ahead after good bars") << QVector<qint64>{ -120, -60, 0, 30 * 86400 } << 1;
    QTest::newRow("every bar ahead") << QVector<qint64>{ 86401, 90000 } << 2;
    QTest::newRow("no bars") << QVector<qint64>{} << 0;
}

void tst_HistoryFile::barsMoreThanADayAheadOfTheClockAreDropped()
{
    QFETCH(QVector<qint64>, ahead);
    QFETCH(int, dropped);
    constexpr qint64 kNow = 1700000000;
    QVector<CandleStick> bars;
    for (qint64 seconds : ahead)
        bars.append(bar(kNow + seconds, 1.0));
    // In each row the bars too far ahead come last, so the kept ones are the first size minus
    // dropped; e.g. for {-60, 86401} only the first bar remains.
    const QVector<CandleStick> kept = bars.mid(0, bars.size() - dropped);
    // The bars are dropped in place from the vector passed in, and the count of bars removed is
    // returned.
    QCOMPARE(dropFutureCandles(&bars, kNow), dropped);
    QCOMPARE(bars, kept);
}

QTEST_GUILESS_MAIN(tst_HistoryFile)
#include "tst_historyfile.moc"
