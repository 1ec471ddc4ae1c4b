/*
 * Tests NumberFormat's conversions of prices, money, volumes and percentages to text, of lots to
 * wire integers, and of bid and ask to spread points. Most cases hold the formatters to
 * QString::number with 'f' and the given digit count. They do so on fixed rows and on 200000
 * seeded random values, so any difference in rounding at or near a tie fails. Other rows feed
 * input no valid quote carries. NaN and infinities give empty text, digit counts are clamped
 * between 0 and ten, magnitudes from 1e15 up switch to exponent form, and conversions to integers
 * clamp at the type's limits.
 */
#include "numberformat.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

#include <limits>

class tst_NumberFormat : public QObject
{
    Q_OBJECT

private slots:
    // A digit count of -3 is treated as 0, so 1.5 rounds to 2; the largest int is clamped to the
    // ten-digit maximum.
    void hostilePricesNeverBreakFormatting_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("five digits") << 1.123456 << 5 << QStringLiteral("1.12346");
        QTest::newRow("negative digits show none") << 1.5 << -3 << QStringLiteral("2");
        QTest::newRow("2^31 digits clamp to ten") << 1.0 << std::numeric_limits<int>::max() << QStringLiteral("1.0000000000");
        QTest::newRow("NaN is empty") << std::numeric_limits<double>::quiet_NaN() << 5 << QString();
        QTest::newRow("infinity is empty") << inf << 5 << QString();
        QTest::newRow("minus infinity is empty") << -inf << 2 << QString();
    }
    void hostilePricesNeverBreakFormatting()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(QString, text);
        QCOMPARE(NumberFormat::price(value, digits), text);
    }

    // 0.125 and 1.015625 are exact in binary, so they are true ties and round away from zero,
    // while 0.12499999999 stays just below and rounds down.
    void pricesReadAsQtWritesThem_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        QTest::newRow("a tie rounds away from zero") << 0.125 << 2 << QStringLiteral("0.13");
        QTest::newRow("a tie at five digits") << 1.015625 << 5 << QStringLiteral("1.01563");
        QTest::newRow("a tie without decimals") << 2.5 << 0 << QStringLiteral("3");
        QTest::newRow("just below a tie") << 0.12499999999 << 2 << QStringLiteral("0.12");
        QTest::newRow("rounds up into a new digit") << 9.999996 << 5 << QStringLiteral("10.00000");
        QTest::newRow("below one") << 0.00012 << 5 << QStringLiteral("0.00012");
        QTest::newRow("below the last digit") << 1e-300 << 5 << QStringLiteral("0.00000");
        QTest::newRow("zero") << 0.0 << 3 << QStringLiteral("0.000");
        QTest::newRow("negative") << -1.23456 << 4 << QStringLiteral("-1.2346");
        QTest::newRow("a negative tie rounds away from zero") << -0.125 << 2 << QStringLiteral("-0.13");
        // A tiny loss keeps its minus sign after rounding to -0.00, but negative zero itself
        // prints without one.
        QTest::newRow("a loss below a cent keeps its sign") << -0.001 << 2 << QStringLiteral("-0.00");
        QTest::newRow("negative zero has no sign") << -0.0 << 2 << QStringLiteral("0.00");
        QTest::newRow("a loss that rounds up into a new digit") << -99.996 << 2 << QStringLiteral("-100.00");
        QTest::newRow("an index price") << 38123.45 << 2 << QStringLiteral("38123.45");
        QTest::newRow("ten decimals") << 1.5 << 10 << QStringLiteral("1.5000000000");
        QTest::newRow("beyond 2^40 units") << 123456789012.34567 << 5 << QStringLiteral("123456789012.34567");
        // Beyond 1e15 a number shows with an exponent (numbersNoAccountHoldsStayShort).
        QTest::newRow("huge") << 9e14 << 2 << QStringLiteral("900000000000000.00");
    }
    void pricesReadAsQtWritesThem()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(QString, text);
        QCOMPARE(NumberFormat::price(value, digits), text);
        // Ties every row to Qt's own output, so each row's text also records what QString::number
        // gives.
        QCOMPARE(NumberFormat::price(value, digits), QString::number(value, 'f', digits));
    }

    void everyPriceReadsAsQtWritesIt()
    {
        // Prices, profits and lots of every size and sign at every
        // precision, many close to a tie.
        QRandomGenerator random(20261213);
        // The fixed seed yields the same 200000 values on every run, so any failure can be
        // reproduced.
        for (int i = 0; i < 200000; ++i) {
            // Covers every digit count from 0 up to kMaxDigits inclusive.
            const int digits = int(random.bounded(NumberFormat::kMaxDigits + 1));
            // The exponent falls in [-6, 8), so values run from near 0 up to just under 1e8.
            const double magnitude = std::pow(10.0, random.bounded(14.0) - 6);
            double value = random.generateDouble() * magnitude;
            // Every fourth value is moved to the midpoint of its last digit and then shifted by
            // -1, 0 or +1 epsilon times the value. For example, 0.123 at two digits gives 12.3,
            // then 12, then 12.5, then 0.125.
            if (i % 4 == 0) // on or next to a half of the last digit
                value = (std::floor(value * std::pow(10.0, digits)) + 0.5) / std::pow(10.0, digits)
                    + (int(random.bounded(3)) - 1) * std::numeric_limits<double>::epsilon() * value;
            // Every third value is negated, so ties and their neighbours are tried with both
            // signs.
            if (i % 3 == 0)
                value = -value;
            const QString expected = QString::number(value, 'f', digits);
            if (NumberFormat::price(value, digits) != expected)
                QFAIL(qPrintable(QStringLiteral("%1 with %2 digits: %3, not %4")
                                     .arg(value, 0, 'g', 17).arg(digits)
                                     .arg(NumberFormat::price(value, digits), expected)));
            // money and volume must both give the same two-decimal text as Qt for the same value.
            const QString cents = QString::number(value, 'f', 2);
            if (NumberFormat::money(value) != cents || NumberFormat::volume(value) != cents)
                QFAIL(qPrintable(QStringLiteral("%1 in cents: %2, not %3")
                                     .arg(value, 0, 'g', 17).arg(NumberFormat::money(value), cents)));
        }
    }

    // percent formats with two decimals and appends %. money and percent give empty text for NaN
    // and infinity, as price does.
    void moneyKeepsItsCents()
    {
        QCOMPARE(NumberFormat::money(12345.67), QStringLiteral("12345.67"));
        QCOMPARE(NumberFormat::money(-0.005), QStringLiteral("-0.01"));
        QCOMPARE(NumberFormat::money(std::numeric_limits<double>::quiet_NaN()), QString());
        QCOMPARE(NumberFormat::volume(0.57), QStringLiteral("0.57"));
        QCOMPARE(NumberFormat::percent(-0.126), QStringLiteral("-0.13%"));
        QCOMPARE(NumberFormat::percent(std::numeric_limits<double>::infinity()), QString());
    }

    // Exponent form keeps two decimals after the first digit, except for price, which keeps its
    // clamped digit count, so 99 digits becomes ten decimals.
    void numbersNoAccountHoldsStayShort_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const double max = std::numeric_limits<double>::max();
        QTest::newRow("a balance of 1e308") << NumberFormat::money(1e308) << "1.00e+308";
        QTest::newRow("the largest double, negative") << NumberFormat::money(-max) << "-1.80e+308";
        QTest::newRow("just below the bound stays fixed") << NumberFormat::money(999999999999999.0)
                                                           << "999999999999999.00";
        QTest::newRow("the bound itself") << NumberFormat::money(1e15) << "1.00e+15";
        QTest::newRow("a price with ten digits") << NumberFormat::price(-1.5e300, 99) << "-1.5000000000e+300";
        QTest::newRow("lots") << NumberFormat::volume(2e20) << "2.00e+20";
        QTest::newRow("a percentage") << NumberFormat::percent(3e17) << "3.00e+17%";
    }
    void numbersNoAccountHoldsStayShort()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // Lots are multiplied by 10000 and rounded to nearest, where truncating 0.57 would give 5699.
    // NaN sends 0, and values beyond the qint64 range clamp to its limits.
    void wireVolumeRoundsToNearest_data()
    {
        QTest::addColumn<double>("lots");
        QTest::addColumn<qint64>("wire");
        QTest::newRow("0.57 lot is 5700, not 5699") << 0.57 << qint64(5700);
        QTest::newRow("0.01 lot") << 0.01 << qint64(100);
        QTest::newRow("1.15 lot") << 1.15 << qint64(11500);
        QTest::newRow("NaN sends 0") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
        QTest::newRow("1e308 clamps") << 1e308 << std::numeric_limits<qint64>::max();
        QTest::newRow("-1e308 clamps") << -1e308 << std::numeric_limits<qint64>::min();
    }
    void wireVolumeRoundsToNearest()
    {
        QFETCH(double, lots);
        QFETCH(qint64, wire);
        QCOMPARE(NumberFormat::volumeToWire(lots), wire);
    }

    // The spread is ask minus bid in units of the last digit, rounded, so 0.0002 at five digits is
    // 20. From -1e308 to 1e308 the difference overflows to infinity and gives 0. A finite result
    // beyond int clamps, as 0.5 times 10^10 does once the digits are clamped to ten.
    void spreadInPoints_data()
    {
        QTest::addColumn<double>("bid");
        QTest::addColumn<double>("ask");
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("points");
        QTest::newRow("20 points, not 19") << 1.10000 << 1.10020 << 5 << 20;
        QTest::newRow("three digits") << 150.100 << 150.117 << 3 << 17;
        QTest::newRow("near the double limits") << -1e308 << 1e308 << 5 << 0;
        QTest::newRow("beyond int clamps") << 0.0 << 1e12 << 5 << std::numeric_limits<int>::max();
        QTest::newRow("huge digits clamp to ten") << 1.0 << 1.5 << 1000000 << 2147483647;
    }
    void spreadInPoints()
    {
        QFETCH(double, bid);
        QFETCH(double, ask);
        QFETCH(int, digits);
        QFETCH(int, points);
        QCOMPARE(NumberFormat::points(bid, ask, digits), points);
    }
};

QTEST_GUILESS_MAIN(tst_NumberFormat)
#include "tst_numberformat.moc"
