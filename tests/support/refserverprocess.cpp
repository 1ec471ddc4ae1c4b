/*
 * Launches the reference server binary with free-port arguments filled in and reads its standard
 * output line by line until a demo login appears, giving up after ten seconds or when the process
 * exits. parse takes the three service URLs and the demo account from those lines. stop terminates
 * the process and judges the exit by status, code and everything written to stderr, including what
 * standardErrorSoFar already collected.
 */
#include "refserverprocess.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {
constexpr int kWaitMs = 10000;
}

RefServerProcess::~RefServerProcess()
{
    stop();
}

bool RefServerProcess::start(const QStringList &extraArguments)
{
    process.setProgram(QStringLiteral(QUOLBIN_REFSERVER_PATH));
    QStringList arguments = extraArguments;
    // Any port option the caller did not give is added with 0. Example: {"--trade-port", "9000"}
    // becomes "--trade-port 9000 --broker-port 0 --account-port 0".
    for (const char *port : {"--broker-port", "--trade-port", "--account-port"}) {
        if (!arguments.contains(QLatin1String(port)))
            arguments << QLatin1String(port) << QStringLiteral("0");
    }
    process.setArguments(arguments);
    process.start();
    if (!process.waitForStarted(kWaitMs))
        return false;
    QElapsedTimer clock;
    clock.start();
    // Created before the loop, so output arriving between checks is counted; each wait returns on
    // new output or after 200 ms.
    QSignalSpy output(&process, &QProcess::readyReadStandardOutput);
    while (demoLogin == 0 && clock.elapsed() < kWaitMs && process.state() == QProcess::Running) {
        while (process.canReadLine())
            parse(QString::fromUtf8(process.readLine()).trimmed());
        if (demoLogin == 0 && !process.canReadLine())
            output.wait(200);
    }
    // The loop stops at the demo line, so the three URLs count only if they were printed before
    // it.
    if (demoLogin != 0 && tradeUrl.isValid() && brokerUrl.isValid() && accountUrl.isValid())
        return true;
    // Why it did not come up (a fixed port another run holds, most often).
    errors = process.readAllStandardError();
    return false;
}

bool RefServerProcess::stop()
{
    if (process.state() == QProcess::NotRunning)
        return false;
    process.terminate();
    // A process that ignores SIGTERM for ten seconds is killed, and the result is false.
    if (!process.waitForFinished(kWaitMs)) {
        process.kill();
        process.waitForFinished(kWaitMs);
        return false;
    }
    errors = m_stderrSoFar + process.readAllStandardError();
    // Clean only with a normal exit, code 0 and neither sanitizer marker anywhere in stderr.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
        && !errors.contains("Sanitizer") && !errors.contains("runtime error");
}

QByteArray RefServerProcess::standardErrorSoFar()
{
    // Reading drains the pipe, so the text is kept here and stop() puts it in front of what
    // remains.
    m_stderrSoFar += process.readAllStandardError();
    return m_stderrSoFar;
}

void RefServerProcess::parse(const QString &line)
{
    // Each mid offset equals its prefix's length: 13, 14 and 17.
    if (line.startsWith(QLatin1String("broker list: ")))
        brokerUrl = QUrl(line.mid(13));
    else if (line.startsWith(QLatin1String("trade server: ")))
        tradeUrl = QUrl(line.mid(14));
    else if (line.startsWith(QLatin1String("account service: ")))
        accountUrl = QUrl(line.mid(17));
    // Static so it is compiled once; anchored, so the whole line must match.
    static const QRegularExpression demo(QStringLiteral("^demo account: login (\\d+) password (\\S+) investor (\\S+)$"));
    const QRegularExpressionMatch match = demo.match(line);
    if (match.hasMatch()) {
        demoLogin = match.captured(1).toLongLong();
        demoPassword = match.captured(2);
        demoInvestorPassword = match.captured(3);
    }
}
