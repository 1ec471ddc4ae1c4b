// Soak: the terminal's core and its main window (offscreen) against the real
// quolbin-refserver with its faults, for a set time. The broker is restarted
// on the same trade port in phases that take turns:
//   drops        every connection aborted a few seconds after it opened, malformed frames
//   silent peer  every connection stalls (no reads, no writes, no pongs) a few seconds in
//   burst        50,000 ticks/s, malformed frames
// The window logs in once and then stays logged in by itself. Every half
// second while logged in the soak asks one chart history of a period of its
// own (a monthly period 40000 + n), so that each answer names its request.
//
// Reports: re-logins against drops (equal, and never two connections at
// once), resident memory at the start and the end, ticks the window took,
// requests answered (and how many late), lost (never answered on a
// connection that stayed up) or duplicated, and whether the broker ended without a sanitizer report (the
// soak's own reports end it, when built with the sanitizers).
//
//   bench_soak [--seconds 600] [--phase-seconds 60]
//
// Runs in a data folder of its own (a fresh temporary folder), offscreen.

#include "client_terminal.h"
#include "pricedatabuffer.h"
#include "protocol.h"
#include "refserverprocess.h"
#include "tradeclient.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr qint64 kDemoLogin = 100001;
const char kDemoPassword[] = "Main123";
const char kServerName[] = "Quolbin Reference";
constexpr int kRequestEveryMs = 500;
// An answer later than this is late. Longer than a stalled peer takes to be
// found silent (3 s, then 1.5 s for a pong).
constexpr qint64 kAnswerWithinMs = 6000;
constexpr int kFirstPeriod = 40000;
constexpr int kStartAttempts = 5;
constexpr int kLowestTradePort = 20000;

struct Phase
{
    const char *name;
    QStringList arguments;
};

const QList<Phase> &phases()
{
    static const QList<Phase> list = {
        { "drops", { "--drop-after", "4", "--malformed-every", "25", "--tick-rate", "2000" } },
        { "silent peer", { "--stall-after", "4", "--tick-rate", "2000" } },
        { "burst", { "--tick-rate", "50000", "--malformed-every", "200" } },
    };
    return list;
}

qint64 residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Established TCP connections of this machine to the trade port: the
// terminal's, since nothing else here speaks to that port.
int connectionsTo(quint16 port)
{
    int count = 0;
    for (const char *table : { "/proc/self/net/tcp", "/proc/self/net/tcp6" }) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine();
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() < 4 || fields.at(3) != "01")
                continue;
            const QByteArray remote = fields.at(2);
            if (remote.mid(remote.indexOf(':') + 1).toUInt(nullptr, 16) == port)
                ++count;
        }
    }
    return count;
}

class Soak : public QObject
{
public:
    Soak(int seconds, int phaseSeconds)
        : seconds(seconds)
        , phaseSeconds(phaseSeconds)
    {
        window = new Client_Terminal(&client);
        window->resize(1600, 1000);
        window->show();
        auto *buffer = window->findChild<PriceDataBuffer *>();
        connect(buffer, &PriceDataBuffer::tickUpdated, this, [this](const QList<TickData> &ticks) {
            ticksTaken += ticks.size();
        });
        connect(&client, &TradeClient::loginSuccess, this, [this] {
            ++logins;
            ++connection;
            loggedIn = true;
        });
        connect(&client, &TradeClient::websocketDisconnected, this, [this] {
            if (loggedIn) {
                ++drops;
                ++connection;
            }
            loggedIn = false;
        });
        connect(&client, &TradeClient::chartHistoryReceived, this, [this](const QJsonObject &reply) {
            const int period = reply.value(QLatin1String("interval")).toInt();
            if (!requests.contains(period))
                return;
            Request &request = requests[period];
            if (++request.answers > 1)
                ++duplicated;
            else
                request.answeredMs = clock.elapsed();
        });
        connect(&requestTimer, &QTimer::timeout, this, &Soak::request);
        connect(&pollTimer, &QTimer::timeout, this, [this] {
            maxConnections = qMax(maxConnections, connectionsTo(tradePort));
        });
    }

    int run()
    {
        clock.start();
        if (!startPhase(0))
            return 1;
        client.connectToServer(QStringLiteral("ws://127.0.0.1:%1").arg(tradePort), kDemoLogin,
                               QLatin1String(kDemoPassword), QLatin1String(kServerName));
        requestTimer.start(kRequestEveryMs);
        pollTimer.start(20);
        // Memory at the start: once the first login's window is built.
        while (logins == 0 && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        startKb = residentKb();
        int phase = 0;
        while (clock.elapsed() < qint64(seconds) * 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (phaseClock.elapsed() >= qint64(phaseSeconds) * 1000) {
                phase = (phase + 1) % phases().size();
                if (!startPhase(phase))
                    return 1;
            }
            checkAnswers();
        }
        // A broker without faults for the end: the last drop gets its
        // re-login and every request its answer before the count is made.
        if (!startPhase(-1))
            return 1;
        QElapsedTimer settle;
        settle.start();
        while ((!loggedIn || logins - 1 < drops) && settle.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QElapsedTimer answers;
        answers.start();
        while (answers.elapsed() < kAnswerWithinMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        requestTimer.stop();
        while (answers.elapsed() < 2 * kAnswerWithinMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        checkAnswers(true);
        const qint64 endKb = residentKb();
        const bool brokerClean = stopBroker();
        window->close();

        const int relogins = logins - 1;
        std::printf("soak: %d s in phases of %d s (drops, silent peer, burst), broker restarted %d times\n", seconds,
                    phaseSeconds, restarts - 1);
        std::printf("  connections lost %d   re-logins %d   most connections at once %d\n", drops, relogins,
                    maxConnections);
        std::printf("  resident memory  start %lld kB   end %lld kB\n", startKb, endKb);
        std::printf("  ticks taken by the window %lld (newest per symbol per flush)\n", ticksTaken);
        std::printf("  requests %d   answered %d (later than %lld s: %d, slowest %.1f s)   lost %d   duplicated %d   "
                    "unanswered across a drop %d   not sent (no connection) %d\n",
                    int(requests.size()), answered, kAnswerWithinMs / 1000, late, slowestMs / 1000.0, lost, duplicated,
                    acrossDrop, notSent);
        std::printf("  broker stopped cleanly (no sanitizer report) %s\n", brokerClean ? "yes" : "NO");
        const bool ok = relogins == drops && maxConnections <= 1 && lost == 0 && duplicated == 0 && brokerClean;
        std::printf("%s\n", ok ? "PASS" : "FAIL");
        // A leak report at exit ends the process without flushing.
        std::fflush(stdout);
        return ok ? 0 : 1;
    }

private:
    struct Request
    {
        qint64 sentMs = 0;
        qint64 answeredMs = 0;
        quint64 connection = 0;
        int answers = 0;
        bool judged = false;
    };

    bool startPhase(int phase)
    {
        if (!stopBroker())
            std::printf("broker of the last phase ended with a sanitizer report or an error\n");
        QStringList arguments = phase < 0 ? QStringList{ "--tick-rate", "60" } : phases().at(phase).arguments;
        arguments << QStringLiteral("--seed") << QString::number(restarts + 1);
        // Below the system's ephemeral ports: the terminal's own attempts to
        // reach a broker that is restarting could otherwise take the port
        // (a socket connected to itself). A port another program holds at
        // the first start is passed over.
        const bool first = tradePort == 0;
        for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
            const quint16 port = first ? quint16(kLowestTradePort + QRandomGenerator::global()->bounded(10000))
                                       : tradePort;
            broker = std::make_unique<RefServerProcess>();
            if (broker->start(arguments + QStringList{ "--trade-port", QString::number(port) })) {
                tradePort = port;
                ++restarts;
                phaseClock.start();
                std::printf("%6.1f s  phase %-12s resident memory %lld kB\n", clock.elapsed() / 1000.0,
                            phase < 0 ? "calm (end)" : phases().at(phase).name, residentKb());
                std::fflush(stdout);
                return true;
            }
            std::printf("quolbin-refserver did not start on port %d: %s\n", port,
                        broker->process.readAllStandardError().trimmed().constData());
            broker.reset();
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < 1000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return false;
    }

    bool stopBroker()
    {
        if (!broker)
            return true;
        const bool clean = broker->stop();
        brokerClean = brokerClean && clean;
        broker.reset();
        return clean;
    }

    void request()
    {
        if (!loggedIn || !client.connected()) {
            ++notSent;
            return;
        }
        const int period = kFirstPeriod + nextRequest++;
        const QDate today = QDateTime::currentDateTimeUtc().date();
        QJsonObject body;
        body.insert(QStringLiteral("req_code"), RequestCode::ChartHistory);
        body.insert(QStringLiteral("symbol"), QStringLiteral("EURUSD"));
        body.insert(QStringLiteral("interval"), period);
        body.insert(QStringLiteral("from"), QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0), Qt::UTC)
                                                .toSecsSinceEpoch());
        body.insert(QStringLiteral("to"), -1);
        // Set by member: a positional list shifts silently when a member is added.
        Request request;
        request.sentMs = clock.elapsed();
        request.connection = connection;
        requests.insert(period, request);
        client.sendRequest(body);
    }

    // An answer is late after kAnswerWithinMs; a request is lost only when
    // its connection stayed up to the end and it never had one.
    void checkAnswers(bool atEnd = false)
    {
        for (auto it = requests.begin(); it != requests.end(); ++it) {
            Request &r = it.value();
            if (r.judged)
                continue;
            if (r.answers > 0) {
                r.judged = true;
                ++answered;
                const qint64 latency = r.answeredMs - r.sentMs;
                slowestMs = qMax(slowestMs, latency);
                if (latency > kAnswerWithinMs)
                    ++late;
            } else if (r.connection != connection) {
                r.judged = true;
                ++acrossDrop;
            } else if (atEnd) {
                r.judged = true;
                ++lost;
            }
        }
    }

    const int seconds;
    const int phaseSeconds;
    TradeClient client;
    Client_Terminal *window = nullptr;
    std::unique_ptr<RefServerProcess> broker;
    quint16 tradePort = 0;
    int restarts = 0;
    bool brokerClean = true;
    QElapsedTimer clock;
    QElapsedTimer phaseClock;
    QTimer requestTimer;
    QTimer pollTimer;
    bool loggedIn = false;
    quint64 connection = 0;
    int logins = 0;
    int drops = 0;
    int maxConnections = 0;
    qint64 ticksTaken = 0;
    qint64 startKb = 0;
    QHash<int, Request> requests;
    int nextRequest = 0;
    int answered = 0;
    int lost = 0;
    int late = 0;
    qint64 slowestMs = 0;
    int duplicated = 0;
    int acrossDrop = 0;
    int notSent = 0;
};

} // namespace

int main(int argc, char **argv)
{
    // Its own data folder, so that the soak's logins never touch the user's
    // saved accounts: the folder is taken when the program starts, so the
    // soak starts itself again with it set.
    if (qEnvironmentVariableIsEmpty("QUOLBIN_SOAK_HOME")) {
        char folder[] = "/tmp/quolbin-soak-XXXXXX";
        if (!mkdtemp(folder))
            return 1;
        const QByteArray home(folder);
        qputenv("QUOLBIN_SOAK_HOME", home);
        qputenv("XDG_DATA_HOME", home + "/data");
        qputenv("XDG_CONFIG_HOME", home + "/config");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QUOLBIN_BROKER_HOST", "-");
        // Leaks inside the system's libraries are not ours to report.
        if (qEnvironmentVariableIsEmpty("LSAN_OPTIONS"))
            qputenv("LSAN_OPTIONS", "suppressions=" QUOLBIN_LSAN_SUPPRESSIONS ":print_suppressions=0");
        execv("/proc/self/exe", argv);
        return 1;
    }
    QApplication app(argc, argv);
    int seconds = 600;
    int phaseSeconds = 60;
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--seconds"))
            seconds = qMax(1, arguments.at(i + 1).toInt());
        else if (arguments.at(i) == QLatin1String("--phase-seconds"))
            phaseSeconds = qMax(5, arguments.at(i + 1).toInt());
    }
    std::printf("soak: data folder %s\n", qgetenv("QUOLBIN_SOAK_HOME").constData());
    Soak soak(seconds, phaseSeconds);
    return soak.run();
}
