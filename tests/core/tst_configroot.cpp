/*
 * Checks that the config root lies in the folder named by XDG_DATA_HOME, with a fixed subfolder
 * added. It also checks that isSafePathComponent accepts ordinary names, including non-Latin
 * letters, a character past the BMP and a no-break space. It rejects empty, dot, separator,
 * control, invisible formatting and unpaired surrogate names. The rows from the _data slot run one
 * by one through the matching test slot.
 */
#include "configroot.h"

#include <QtTest>

class tst_ConfigRoot : public QObject
{
    Q_OBJECT

private slots:
    void rootIsTheUsersDataFolder()
    {
        // Taken before the application object existed, so no product or
        // organisation folder is inserted.
        QCOMPARE(appDataDir, qEnvironmentVariable("XDG_DATA_HOME"));
        // The expected path is built from the environment variable, so it follows whatever value
        // the test runner sets.
        QCOMPARE(configRootPath(), qEnvironmentVariable("XDG_DATA_HOME") + QLatin1String("/Quolbin/config"));
    }

    void outsideNamesCannotLeaveTheirFolder_data()
    {
        // QFETCH looks up columns by name and type, so these must match the fetches below or the
        // row fails at run time.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("server name") << QStringLiteral("Broker-Demo Server 1") << true;
        QTest::newRow("symbol with dot") << QStringLiteral("US30.cash") << true;
        QTest::newRow("leading zeros") << QStringLiteral("007") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("slash") << QStringLiteral("../../etc") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
        QTest::newRow("newline") << QStringLiteral("a\nb") << false;
        // Builds a one-character string holding U+0000, which a plain C string literal would end
        // on.
        QTest::newRow("nul") << QString(QChar(0)) << false;
        QTest::newRow("delete") << QStringLiteral("a\x7f") << false;
        QTest::newRow("C1 next line") << QStringLiteral("a\u0085b") << false;
        // Shown otherwise than written: "Live\u202Erevres" reads "Liveserver".
        QTest::newRow("right-to-left override") << QStringLiteral("Live\u202Erevres") << false;
        QTest::newRow("pop directional formatting") << QStringLiteral("Live\u202C") << false;
        QTest::newRow("left-to-right mark") << QStringLiteral("\u200ELive") << false;
        QTest::newRow("first strong isolate") << QStringLiteral("Live\u2068") << false;
        QTest::newRow("Arabic letter mark") << QStringLiteral("Live\u061C") << false;
        QTest::newRow("zero width space") << QStringLiteral("Li\u200Bve") << false;
        QTest::newRow("soft hyphen") << QStringLiteral("Li\u00ADve") << false;
        QTest::newRow("byte order mark") << QStringLiteral("\uFEFFLive") << false;
        // QString stores this as a surrogate pair, so the check must judge the pair as one
        // character to see its category.
        QTest::newRow("format character past the BMP (language tag)") << QStringLiteral("Live\U000E0001") << false;
        QTest::newRow("line separator") << QStringLiteral("Live\u2028Demo") << false;
        QTest::newRow("paragraph separator") << QStringLiteral("Live\u2029") << false;
        // A lone surrogate cannot be written as a literal escape, so it is joined on as a raw
        // QChar.
        QTest::newRow("unpaired high surrogate") << QStringLiteral("Live") + QChar(0xD83D) << false;
        QTest::newRow("unpaired low surrogate") << QChar(0xDE00) + QStringLiteral("Live") << false;
        QTest::newRow("Turkish letters") << QStringLiteral("\u0130stanbul Sunucu") << true;
        QTest::newRow("Arabic letters") << QStringLiteral("\u062E\u0627\u062F\u0645 1") << true;
        // Must pass, so surrogates are rejected only when unpaired.
        QTest::newRow("a character past the BMP") << QStringLiteral("Live \U0001F680") << true;
        QTest::newRow("no-break space") << QStringLiteral("Live\u00A0Demo") << true;
    }
    void outsideNamesCannotLeaveTheirFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(isSafePathComponent(name), safe);
    }
};

// Builds a QCoreApplication, with no GUI, before the slots run.
QTEST_GUILESS_MAIN(tst_ConfigRoot)
#include "tst_configroot.moc"
