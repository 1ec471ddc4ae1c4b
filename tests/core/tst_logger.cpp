#include "logger.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

bool hasControlCharacter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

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

    // A server's text lands in the file as one line that does nothing to the
    // terminal or viewer that shows it; the journal shows it as it came.
    void serverTextReachesTheFileOnOneLineAndInert_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("written");
        QTest::newRow("line breaks and a tab")
            << QStringLiteral("Trade\tResponse") << QStringLiteral("first\r\nsecond")
            << QStringLiteral("Trade\\tResponse\tfirst\\r\\nsecond");
        QTest::newRow("a title and a cleared screen")
            << QStringLiteral("Trade Response") << QStringLiteral("\x1b]0;owned\x07\x1b[2J\x1b[3Jdone")
            << QStringLiteral("Trade Response\t\\x1b]0;owned\\x07\\x1b[2J\\x1b[3Jdone");
        QTest::newRow("the one-character CSI, DEL and NUL")
            << QStringLiteral("Network") << QString::fromUtf8("a\xc2\x9b" "6n\x7f") + QChar(0) + QStringLiteral("b")
            << QStringLiteral("Network\ta\\x9b6n\\x7f\\x00b");
        QTest::newRow("a backslash and accents stay")
            << QStringLiteral("Terminal") << QStringLiteral("C:\\x1b \u00e9\u4e2d")
            << QStringLiteral("Terminal\tC:\\x1b \u00e9\u4e2d");
    }
    void serverTextReachesTheFileOnOneLineAndInert()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, written);
        QSignalSpy spy(Logger::instance(), &Logger::logMessage);
        const int before = fileLines().size();
        Logger::instance()->log(title, message);
        QCOMPARE(spy.at(0).at(1).toString(), title);
        QCOMPARE(spy.at(0).at(2).toString(), message);
        QTRY_COMPARE(fileLines().size(), before + 1);
        const QString line = fileLines().last();
        QVERIFY2(line.endsWith(QLatin1Char('\t') + written), qPrintable(line));
        QVERIFY(!hasControlCharacter(line.mid(line.indexOf(QLatin1Char('\t')) + 1).remove(QLatin1Char('\t'))));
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
