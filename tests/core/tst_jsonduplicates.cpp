#include "jsonduplicates.h"
#include "pricedatabuffer.h"
#include "tradeclient.h"

#include <QtTest>

namespace {

template<int N>
QByteArray withNul(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

} // namespace

// Qt 5.15 never frees the earlier value of a repeated key when it is a list
// or an object; the client refuses such frames before Qt parses them. The
// test run's LeakSanitizer fails this test if one slips through.
class tst_JsonDuplicates : public QObject
{
    Q_OBJECT

private slots:
    void repeatedKeysThatWouldLeak_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("leaks");
        QTest::newRow("list then number") << QByteArray("{\"a\":[1,2],\"a\":1}") << true;
        QTest::newRow("object then list") << QByteArray("{\"a\":{\"x\":1},\"a\":[]}") << true;
        QTest::newRow("escaped spelling of the same key") << QByteArray("{\"array\":[1],\"arr\\u0061y\":2}") << true;
        QTest::newRow("deep inside a list of objects")
            << QByteArray("{\"res_code\":4,\"array\":[{\"t\":1},{\"sl\":[1],\"tp\":2,\"sl\":3}]}") << true;
        QTest::newRow("keys alike up to a NUL byte") << withNul("{\"a\0x\":[1],\"a\0y\":1}") << true;
        QTest::newRow("any key holding a NUL byte") << withNul("{\"a\":[1],\"a\0@\":1}") << true;
        QTest::newRow("an escaped NUL in a key") << QByteArray("{\"a\\u0000b\":1}") << true;
        QTest::newRow("a third time after a number") << QByteArray("{\"a\":1,\"a\":[1],\"a\":2}") << true;
        QTest::newRow("numbers repeated") << QByteArray("{\"a\":1,\"a\":2}") << false;
        QTest::newRow("texts repeated in a large object")
            << QByteArray("{\"a\":\"x\",\"b\":1,\"c\":2,\"d\":3,\"e\":4,\"f\":5,\"g\":6,\"h\":7,\"i\":8,\"j\":9,\"k\":10,"
                          "\"l\":11,\"m\":12,\"n\":13,\"o\":14,\"p\":15,\"q\":16,\"r\":17,\"a\":\"y\"}")
            << false;
        QTest::newRow("list repeated in a large object")
            << QByteArray("{\"a\":1,\"b\":1,\"c\":2,\"d\":3,\"e\":4,\"f\":5,\"g\":6,\"h\":7,\"i\":8,\"j\":9,\"k\":10,"
                          "\"l\":11,\"m\":12,\"n\":13,\"o\":14,\"p\":15,\"q\":16,\"r\":17,\"a\":[1]}")
            << true;
        // In an object of more than 16 members Qt may drop either value.
        QTest::newRow("number then list") << QByteArray("{\"a\":1,\"a\":[1]}") << true;
        QTest::newRow("same key in sibling objects") << QByteArray("[{\"a\":[1]},{\"a\":[2]}]") << false;
        QTest::newRow("same key in parent and child") << QByteArray("{\"a\":{\"a\":[1]}}") << false;
        QTest::newRow("key text inside a string value") << QByteArray("{\"a\":[1],\"b\":\"\\\"a\\\":1\"}") << false;
        QTest::newRow("a NUL in a string value") << QByteArray("{\"a\":[1],\"b\":\"\\u0000\"}") << false;
        QTest::newRow("not JSON") << QByteArray("{\"a\":[1}]\"") << false;
    }
    void repeatedKeysThatWouldLeak()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, leaks);
        QCOMPARE(JsonDuplicates::hasLeakingDuplicate(json), leaks);
    }

    void deepNestingIsLeftToTheParser()
    {
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        QVERIFY(!JsonDuplicates::hasLeakingDuplicate(deep));
    }

    // A hostile server repeating a key that holds the position list gets its
    // frame ignored; the real list that follows is taken.
    void theClientIgnoresSuchAFrameAndTakesTheNext()
    {
        PriceDataBuffer buffer;
        TradeClient client;
        client.setBuffer(&buffer);
        QSignalSpy positions(&client, &TradeClient::openPositionsReceived);
        client.handleTextFrame(QStringLiteral("{\"res_code\":4,\"is_last\":1,\"array\":[{\"ticket\":1}],\"array\":[]}"));
        client.handleTextFrame(QStringLiteral("{\"res_code\":2,\"symbol\":\"X\",\"bid\":1,\"ask\":2,\"a\":[1],\"a\":1}"));
        QCOMPARE(positions.count(), 0);
        client.handleTextFrame(QStringLiteral("{\"res_code\":4,\"is_last\":1,\"array\":[{\"ticket\":1}]}"));
        QCOMPARE(positions.count(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_JsonDuplicates)
#include "tst_jsonduplicates.moc"
