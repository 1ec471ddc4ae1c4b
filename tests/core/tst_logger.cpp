#include "logger.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

class tst_Logger : public QObject
{
    Q_OBJECT

private:
    static QString todaysFile()
    {
        return QDir(Logger::logFolder()).absoluteFilePath(
            QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1String(".log"));
    }
    static QStringList fileLines()
    {
        QFile f(todaysFile());
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QDateTime>();
        QFile::remove(todaysFile());
        Logger::instance();
    }

    void linesReachTheDayFileInCallOrder()
    {
        Logger *logger = Logger::instance();
        QSignalSpy spy(logger, &Logger::logMessage);
        const int before = fileLines().size();
        logger->log(QStringLiteral("Network"), QStringLiteral("one"));
        logger->log(QString(), QStringLiteral("two"));
        logger->log(QStringLiteral("Terminal"), QStringLiteral("three"));
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(1).at(1).toString(), QString());
        QTRY_COMPARE(fileLines().size(), before + 3);
        const QStringList lines = fileLines().mid(before);
        QVERIFY(lines.at(0).endsWith(QLatin1String("\tNetwork\tone")));
        QVERIFY2(lines.at(1).endsWith(QLatin1String("\t\ttwo")), qPrintable(lines.at(1)));
        QVERIFY(lines.at(2).endsWith(QLatin1String("\tTerminal\tthree")));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\t"))
                    .match(lines.at(0)).hasMatch());
    }

    void emptyMessageIsNotLogged()
    {
        QSignalSpy spy(Logger::instance(), &Logger::logMessage);
        Logger::instance()->log(QStringLiteral("Terminal"), QString());
        QCOMPARE(spy.count(), 0);
    }

    void lineBreaksFromTheServerStayOnOneLine()
    {
        QSignalSpy spy(Logger::instance(), &Logger::logMessage);
        const int before = fileLines().size();
        Logger::instance()->log(QStringLiteral("Trade\tResponse"), QStringLiteral("first\r\nsecond"));
        // The journal shows the text as it came.
        QCOMPARE(spy.at(0).at(2).toString(), QStringLiteral("first\r\nsecond"));
        QTRY_COMPARE(fileLines().size(), before + 1);
        QVERIFY(fileLines().last().endsWith(QLatin1String("\tTrade\\tResponse\tfirst\\r\\nsecond")));
    }

    void lastLinesAreWrittenAtExit()
    {
        const int before = fileLines().size();
        for (int i = 0; i < 50; ++i)
            Logger::instance()->log(QStringLiteral("Terminal"), QStringLiteral("burst %1").arg(i));
        Logger::instance()->flush();
        QCOMPARE(fileLines().size(), before + 50);
        QVERIFY(fileLines().last().endsWith(QLatin1String("burst 49")));
    }
};

QTEST_GUILESS_MAIN(tst_Logger)
#include "tst_logger.moc"
