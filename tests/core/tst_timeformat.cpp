#include "timeformat.h"

#include <QtTest>

#include <limits>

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
        QTest::newRow("+05:30") << QStringLiteral("+05:30") << 19800;
        QTest::newRow("-05:00") << QStringLiteral("-05:00") << -18000;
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
        QVERIFY(zone.isValid());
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
        QCOMPARE(formatTime(seconds, timeZoneFromString(zone)), time);
    }

    void absurdTimesShowEmpty_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("past year 9999") << qint64(253402300800LL);
        QTest::newRow("before year 1") << qint64(-62135596801LL);
        QTest::newRow("largest 64-bit") << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest 64-bit") << std::numeric_limits<qint64>::min();
    }
    void absurdTimesShowEmpty()
    {
        QFETCH(qint64, seconds);
        QCOMPARE(formatDateTime(seconds, QStringLiteral("+02:00")), QString());
        QCOMPARE(formatTime(seconds, QStringLiteral("+02:00")), QString());
    }

    void lastShownSecond()
    {
        QCOMPARE(formatDateTime(253402300799LL, QStringLiteral("+00:00")), QStringLiteral("9999-12-31 23:59:59"));
    }

    void invalidZoneNeverGivesEmptyText()
    {
        QCOMPARE(formatDateTime(0, QTimeZone()), QStringLiteral("1970-01-01 00:00:00"));
    }
};

QTEST_GUILESS_MAIN(tst_TimeFormat)
#include "tst_timeformat.moc"
