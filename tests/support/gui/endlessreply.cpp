/*
 * Provides the rows of a data-driven test and sets up a LocalHttpService to match the current row.
 * Because QFETCH reads the current row, the object must be made inside the test function that
 * addRows fed. The ReplyGuard limits are set from the row and reset to their defaults on
 * destruction.
 */
#include "endlessreply.h"

#include "localhttpservice.h"
#include "replyguard.h"

#include <QtTest>

namespace TestSupport {

namespace {
constexpr int kNoAnswer = -1;
constexpr int kShortTimeoutMs = 300;
} // namespace

void EndlessReply::addRows()
{
    QTest::addColumn<int>("byteIntervalMs"); // kNoAnswer, or 0: as fast as it goes
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QString>("reason");
    const ReplyGuard::Limits bounds;
    QTest::newRow("a body that streams without end")
        << 0 << bounds.timeoutMs << QStringLiteral("the reply is larger than %1 bytes").arg(bounds.maxBytes);
    // 300 ms formats as "0.3", giving "no complete reply within 0.3 s".
    const QString late = QStringLiteral("no complete reply within %1 s").arg(kShortTimeoutMs / 1000.0);
    QTest::newRow("no answer at all") << kNoAnswer << kShortTimeoutMs << late;
    QTest::newRow("an answer a byte at a time") << 20 << kShortTimeoutMs << late;
}

EndlessReply::EndlessReply(LocalHttpService &service)
{
    QFETCH(int, byteIntervalMs);
    QFETCH(int, timeoutMs);
    QFETCH(QString, reason);
    givenUp = reason;
    ReplyGuard::Limits bounds;
    // Only the time limit changes; maxBytes stays at its default.
    bounds.timeoutMs = timeoutMs;
    ReplyGuard::setLimits(bounds);
    if (byteIntervalMs == kNoAnswer)
        service.holdAnswers();
    else
        service.streamWithoutEnd(byteIntervalMs);
}

EndlessReply::~EndlessReply()
{
    ReplyGuard::setLimits(ReplyGuard::Limits());
}

} // namespace TestSupport
