/*
 * Tests timeZoneFromString and the formatDateTime and formatTime overloads against Qt's own
 * QDateTime conversion, which supplies the reference text. Zone texts in "+HH:MM" form must give
 * their fixed offset, and any malformed or out-of-range text must give UTC. Formatting is checked
 * at hand-picked calendar edges and across 100000 seeded random seconds in six offsets, each
 * compared with what qtDateTime and qtTime write. Seconds outside years 1 to 9999 in UTC must
 * format as empty text, and an invalid zone still formats as UTC.
 */
#include "timeformat.h"

#include <QRandomGenerator>
#include <QtTest>

#include <limits>

namespace {

// The zones a server may name, from the furthest west to the furthest east.
const QList<int> kOffsets = { -14 * 3600, -3 * 3600 - 1800, -1800, 0, 5 * 3600 + 2700, 14 * 3600 };

// What Qt's own date-time writes: the texts the formatters must give.
QString qtDateTime(qint64 seconds, int offset)
{
    // Starts from UTC and converts to a fixed-offset QTimeZone, so the reference does not depend
    // on the machine's local zone.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
        .toTimeZone(QTimeZone(offset))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString qtTime(qint64 seconds, int offset)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toTimeZone(QTimeZone(offset)).toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

class tst_TimeFormat : public QObject
{
    Q_OBJECT

private slots:
    void serverZoneText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::newRow("empty is UTC") << QString() << 0;
        QTest::newRow("+02:00") << QStringLiteral("+02:00") << 7200;
        // Worked: 5 * 3600 + 30 * 60 = 19800 seconds.
        QTest::newRow("+05:30") << QStringLiteral("+05:30") << 19800;
        QTest::newRow("-05:00") << QStringLiteral("-05:00") << -18000;
        // The sign covers the whole offset: -(3 * 3600 + 30 * 60) = -12600, not -3 * 3600 + 30 *
        // 60 = -9000.
        QTest::newRow("sign applies to minutes") << QStringLiteral("-03:30") << -12600;
        QTest::newRow("minus half an hour") << QStringLiteral("-00:30") << -1800;
        QTest::newRow("+14:00 is the furthest") << QStringLiteral("+14:00") << 50400;
        QTest::newRow("beyond 14 hours is UTC") << QStringLiteral("+15:00") << 0;
        QTest::newRow("no digits is UTC") << QStringLiteral("abc") << 0;
        QTest::newRow("minutes past 59 is UTC") << QStringLiteral("+01:75") << 0;
        QTest::newRow("trailing text is UTC") << QStringLiteral("+02:00x") << 0;
    }
    void serverZoneText()
    {
        QFETCH(QString, text);
        QFETCH(int, offset);
        const QTimeZone zone = timeZoneFromString(text);
        // Even the rows that fall back to UTC must give a valid zone, never a default-constructed
        // QTimeZone.
        QVERIFY(zone.isValid());
        // A fixed offset is the same at every instant, so the current time serves as well as any
        // other.
        QCOMPARE(zone.offsetFromUtc(QDateTime::currentDateTimeUtc()), offset);
    }

    void formatsInServerZone_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("time");
        QTest::newRow("epoch two hours east") << qint64(0) << QStringLiteral("+02:00")
                                              << QStringLiteral("1970-01-01 02:00:00") << QStringLiteral("02:00:00");
        QTest::newRow("last second of the first day") << qint64(86399) << QStringLiteral("+00:00")
                                                      << QStringLiteral("1970-01-01 23:59:59") << QStringLiteral("23:59:59");
        QTest::newRow("epoch west goes back a day") << qint64(0) << QStringLiteral("-03:30")
                                                    << QStringLiteral("1969-12-31 20:30:00") << QStringLiteral("20:30:00");
        // The zone text is refused and falls back to UTC: 60 seconds after the epoch reads
        // 00:01:00.
        QTest::newRow("bad zone still formats") << qint64(60) << QStringLiteral("+99:99")
                                                << QStringLiteral("1970-01-01 00:01:00") << QStringLiteral("00:01:00");
    }
    void formatsInServerZone()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, zone);
        QFETCH(QString, dateTime);
        QFETCH(QString, time);
        QCOMPARE(formatDateTime(seconds, zone), dateTime);
        QCOMPARE(formatTime(seconds, zone), time);
        // The QTimeZone overload must agree with the text overload once the text is parsed.
        QCOMPARE(formatTime(seconds, timeZoneFromString(zone)), time);
    }

    // Every text is Qt's own, however the formatters get there.
    void timesReadAsQtWritesThem_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("the epoch") << qint64(0);
        QTest::newRow("the second before it") << qint64(-1);
        QTest::newRow("a trade of 2023") << qint64(1700000000);
        QTest::newRow("2000-02-29, a leap day of a century") << qint64(951782400);
        QTest::newRow("1900-03-01, after a century without one") << qint64(-2203891200LL);
        QTest::newRow("2100-03-01 00:00:01") << qint64(4107542401LL);
        QTest::newRow("2400-02-29 12:00") << qint64(13574606400LL);
        QTest::newRow("the last second of 1999") << qint64(946684799);
        QTest::newRow("1600-01-01, an era begins") << qint64(-11676096000LL);
        QTest::newRow("the year 100") << qint64(-59011459200LL);
        QTest::newRow("the first shown second") << qint64(-62135596800LL);
        // One hour after the first shown second: at the -14 h offset the local time falls before
        // year 1, and the formatter must still write what Qt writes.
        QTest::newRow("its last hours in the year 0 to the west") << qint64(-62135596800LL + 3600);
        QTest::newRow("the last shown second") << qint64(253402300799LL);
        QTest::newRow("its last hours in the year 10000 to the east") << qint64(253402300799LL - 3600);
    }
    void timesReadAsQtWritesThem()
    {
        QFETCH(qint64, seconds);
        // Each row is checked in all six offsets, so a second near a day or year boundary crosses
        // it in some of them.
        for (const int offset : kOffsets) {
            const QTimeZone zone(offset);
            QCOMPARE(formatDateTime(seconds, zone), qtDateTime(seconds, offset));
            QCOMPARE(formatTime(seconds, zone), qtTime(seconds, offset));
        }
    }

    void everyShownTimeReadsAsQtWritesIt()
    {
        // A fixed seed makes the 100000 draws the same on every run, so a failure can be repeated.
        QRandomGenerator random(20261214);
        for (int i = 0; i < 100000; ++i) {
            // Every year shown, and many near today.
            const qint64 seconds = i % 2 ? qint64(random.bounded(4102444800.0))
                                         : -62135596800LL + qint64(random.bounded(315537897600.0));
            const int offset = kOffsets.at(i % kOffsets.size());
            const QTimeZone zone(offset);
            // QFAIL rather than QCOMPARE, so the message names the second and the offset along
            // with both texts.
            if (formatDateTime(seconds, zone) != qtDateTime(seconds, offset) || formatTime(seconds, zone) != qtTime(seconds, offset))
                QFAIL(qPrintable(QStringLiteral("%1 at %2: %3, not %4").arg(seconds).arg(offset)
                                     .arg(formatDateTime(seconds, zone), qtDateTime(seconds, offset))));
        }
    }

    void absurdTimesShowEmpty_data()
    {
        QTest::addColumn<qint64>("seconds");
        // One second past 9999-12-31 23:59:59 UTC, the second lastShownSecond checks.
        QTest::newRow("past year 9999") << qint64(253402300800LL);
        // One second before the first shown second used in the rows above.
        QTest::newRow("before year 1") << qint64(-62135596801LL);
        QTest::newRow("largest 64-bit") << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest 64-bit") << std::numeric_limits<qint64>::min();
    }
    void absurdTimesShowEmpty()
    {
        QFETCH(qint64, seconds);
        // At +02:00 the second row would land in year 1 locally, yet the text must be empty, so
        // the range is judged on the UTC second.
        QCOMPARE(formatDateTime(seconds, QStringLiteral("+02:00")), QString());
        QCOMPARE(formatTime(seconds, QStringLiteral("+02:00")), QString());
    }

    void lastShownSecond()
    {
        // The upper bound itself formats in full; one second more gives empty text, as
        // absurdTimesShowEmpty checks.
        QCOMPARE(formatDateTime(253402300799LL, QStringLiteral("+00:00")), QStringLiteral("9999-12-31 23:59:59"));
    }

    void invalidZoneNeverGivesEmptyText()
    {
        // A default-constructed, invalid QTimeZone formats as UTC, so the epoch reads as midnight
        // of 1970-01-01.
        QCOMPARE(formatDateTime(0, QTimeZone()), QStringLiteral("1970-01-01 00:00:00"));
    }
};

QTEST_GUILESS_MAIN(tst_TimeFormat)
#include "tst_timeformat.moc"
