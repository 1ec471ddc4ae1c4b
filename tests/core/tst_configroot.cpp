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
        QCOMPARE(configRootPath(), qEnvironmentVariable("XDG_DATA_HOME") + QLatin1String("/Quolbin/config"));
    }

    void outsideNamesCannotLeaveTheirFolder_data()
    {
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
        QTest::newRow("nul") << QString(QChar(0)) << false;
    }
    void outsideNamesCannotLeaveTheirFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(isSafePathComponent(name), safe);
    }
};

QTEST_GUILESS_MAIN(tst_ConfigRoot)
#include "tst_configroot.moc"
