// The tick path of the client thread, from a text frame to the TickData in the
// tick buffer, beside the Qt path it replaced and the bare JSON parse of the
// same frames; the window thread's flush of the changed symbols; and, with
// --end-to-end, the client against the reference broker at its top rate.

#include "jsonread.h"
#include "marketdata.h"
#include "pricedatabuffer.h"
#include "protocol.h"
#include "tickreader.h"
#include "tradeclient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

// In the parse benchmarks main builds kSymbols * kFramesPerSymbol = 100,000 frames, each timed
// loop walks all of them, and best keeps the fastest of kRuns passes.
constexpr int kSymbols = 1000;
constexpr int kFramesPerSymbol = 100;
constexpr int kRuns = 5;

QString symbolName(int i)
{
    return QStringLiteral("SYM%1").arg(i, 5, 10, QLatin1Char('0'));
}

// A tick as the server sends it: every key of TickData, compact JSON.
QString tickFrame(int symbol, int sequence)
{
    // The bid rises with both the symbol and the sequence, so no two frames repeat a quote: symbol
    // 3 at sequence 2 gives 1.0 + 0.003 + 0.00002 = 1.00302. The time steps 250 ms per sequence.
    const double bid = 1.0 + symbol * 0.001 + sequence * 0.00001;
    const qint64 ms = 1700000000000LL + sequence * 250;
    // %2 appears twice, once for timestamp and once for server_time, and one arg fills both with
    // the time in whole seconds. tm_ms (%5) carries the same instant in milliseconds.
    return QStringLiteral("{\"res_code\":2,\"symbol\":\"%1\",\"timestamp\":%2,\"server_time\":%2,"
                          "\"bid\":%3,\"ask\":%4,\"volume\":1500,\"tm_ms\":%5,\"digits\":5,"
                          "\"min_vol\":100,\"max_vol\":1000000,\"step_vol\":100,"
                          "\"bid_high\":%6,\"bid_low\":%7,\"ask_high\":%8,\"ask_low\":%9}")
        .arg(symbolName(symbol))
        .arg(ms / 1000)
        .arg(bid, 0, 'f', 5)
        .arg(bid + 0.00008, 0, 'f', 5)
        .arg(ms)
        .arg(bid + 0.01, 0, 'f', 5)
        .arg(bid - 0.01, 0, 'f', 5)
        .arg(bid + 0.01008, 0, 'f', 5)
        .arg(bid - 0.00992, 0, 'f', 5);
}

// Best of kRuns, in nanoseconds.
qint64 best(const std::function<void()> &work)
{
    // Each run times the whole of work, so the figure is the fastest full pass and not a per-call
    // minimum.
    qint64 fastest = std::numeric_limits<qint64>::max();
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        fastest = std::min(fastest, timer.nsecsElapsed());
    }
    return fastest;
}

void printRate(const char *label, qint64 ns, int frames, qint64 floorNs)
{
    // The last column divides by floorNs, and main passes the bare UTF-8 parse as the floor, so
    // that row prints 1.00x and every other row reads as a multiple of it.
    std::printf("  %-44s %10.0f frames/s %8.0f ns/frame %6.2fx\n", label, frames * 1e9 / ns,
                double(ns) / frames, double(ns) / floorNs);
}

void flushOf(int symbols)
{
    PriceDataBuffer buffer;
    buffer.beginTimer();
    int received = 0;
    // With no context object this is a direct connection, so received grows inside the flush call,
    // and the check below can compare it with what each flush should deliver.
    QObject::connect(&buffer, &PriceDataBuffer::tickUpdated,
                     [&](const QList<TickData> &ticks) { received += ticks.size(); });
    std::vector<TickData> ticks;
    ticks.reserve(symbols);
    for (int i = 0; i < symbols; ++i) {
        TickData t;
        t.symbol = symbolName(i);
        t.bid = 1.0;
        ticks.push_back(t);
    }
    // Each round: every symbol changes, then one flush; only the flush is timed.
    qint64 fastest = std::numeric_limits<qint64>::max();
    // 20 rounds; only the flush is timed, and the refilling of the buffer through addTick is not.
    for (int run = 0; run < kRuns * 4; ++run) {
        for (const TickData &t : ticks)
            buffer.addTick(t);
        QElapsedTimer timer;
        timer.start();
        // The flush slot is called by name, directly on this thread, so no event loop is needed.
        QMetaObject::invokeMethod(&buffer, "onTimerTriggered", Qt::DirectConnection);
        fastest = std::min(fastest, timer.nsecsElapsed());
    }
    // Every round changes all symbols, so each flush should deliver them all: symbols * 20 in
    // total.
    if (received != symbols * kRuns * 4)
        std::printf("  (flush lost ticks: %d)\n", received);
    std::printf("  %6d changed symbols %12.1f us per flush %8.0f ns/symbol\n", symbols, fastest / 1e3,
                double(fastest) / symbols);
}

// The client's tick path before the tick reader: Qt's document, then the record.
void qtTickPath(const QString &frame, PriceDataBuffer &buffer)
{
    const QJsonObject message = QJsonDocument::fromJson(frame.toUtf8()).object();
    // Frames that are not ticks, or lack a numeric bid or ask, are dropped before any record is
    // built.
    if (JsonRead::int32(message, QLatin1String("res_code")) != ResponseCode::Tick
        || !JsonRead::isNumber(message, QLatin1String("bid"))
        || !JsonRead::isNumber(message, QLatin1String("ask")))
        return;
    buffer.addTick(tickFromJson(message));
}

// ---- End to end: the client against quolbin-refserver at its top rate ----

constexpr int kDefaultRate = 1000000; // the broker's ceiling; it delivers what it can
const QString kThreadName = QStringLiteral("TradeClient");

qint64 clockTicksOfThread(const QString &name)
{
    // Linux only: finds the thread whose comm equals name among this process's tasks. Returns -1
    // if none matches or its stat cannot be read.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || QString::fromUtf8(comm.readAll()).trimmed() != name)
            continue;
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray text = stat.readAll();
        // Fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        return fields.value(11).toLongLong() + fields.value(12).toLongLong();
    }
    return -1;
}

qint64 residentKb(qint64 pid)
{
    // The line reads like "VmRSS:   12345 kB"; the first token after the label is the size in kB.
    // Returns -1 if the file or the line is missing.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Owns the reference broker process. start reads the trade URL and the demo credentials from its
// output, and the destructor stops it.
struct Broker
{
    QProcess process;
    QString tradeUrl;
    qint64 login = 0;
    QString password;

    bool start(const QString &program, int rate)
    {
        // Port 0 for every listener lets the server choose, which is why the trade URL has to be
        // read from its output.
        process.start(program, {QStringLiteral("--broker-port"), QStringLiteral("0"), QStringLiteral("--trade-port"),
                                QStringLiteral("0"), QStringLiteral("--account-port"), QStringLiteral("0"),
                                QStringLiteral("--tick-rate"), QString::number(rate)});
        if (!process.waitForStarted(10000))
            return false;
        static const QRegularExpression demo(QStringLiteral("^demo account: login (\\d+) password (\\S+)"));
        QElapsedTimer clock;
        clock.start();
        // Reads output lines for at most 10 s, and stops as soon as a login has been parsed.
        while (login == 0 && clock.elapsed() < 10000) {
            // Waits at most a second for output, then rechecks the deadline.
            if (!process.canReadLine() && !process.waitForReadyRead(1000))
                continue;
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            if (line.startsWith(QLatin1String("trade server: ")))
                tradeUrl = line.mid(14);
            const QRegularExpressionMatch match = demo.match(line);
            if (match.hasMatch()) {
                login = match.captured(1).toLongLong();
                password = match.captured(2);
            }
        }
        return login != 0 && !tradeUrl.isEmpty();
    }

    ~Broker()
    {
        // A 10 s grace to exit after terminate, then kill.
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
    }
};

// What the broker delivers to a reader that does nothing but count.
double rawDeliveryRate(const Broker &broker, int seconds)
{
    QWebSocket socket;
    qint64 frames = 0;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString &) { ++frames; });
    // Logs in with the broker's demo credentials once the socket connects; frames are counted from
    // then on.
    QObject::connect(&socket, &QWebSocket::connected, [&] {
        socket.sendTextMessage(QStringLiteral("{\"req_code\":1,\"id\":%1,\"password\":\"%2\",\"type\":3}")
                                   .arg(broker.login)
                                   .arg(broker.password));
    });
    socket.open(QUrl(broker.tradeUrl));
    QElapsedTimer clock;
    clock.start();
    // A second to settle, then count.
    while (clock.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const qint64 startFrames = frames;
    clock.restart();
    while (clock.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Divides by the measured time, which can exceed the nominal seconds by up to one 50 ms
    // processEvents slice.
    const double rate = (frames - startFrames) * 1000.0 / clock.elapsed();
    socket.close();
    return rate;
}

int endToEnd(const QString &brokerProgram, int rate, int seconds)
{
    Broker broker;
    if (!broker.start(brokerProgram, rate)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(brokerProgram));
        return 1;
    }
    std::printf("end to end: quolbin-refserver --tick-rate %d (21 symbols), %d s per phase\n", rate, seconds);
    std::printf("  broker's delivery to a counting reader      %10.0f ticks/s\n", rawDeliveryRate(broker, seconds));

    PriceDataBuffer buffer;
    TradeClient client;
    client.setObjectName(kThreadName);
    client.setBuffer(&buffer);
    // The lag of what the window is shown: now minus the newest quote's time, at every flush.
    std::vector<qint64> lags;
    qint64 flushedTicks = 0;
    // One lag per flush: the wall clock minus the newest tm_ms in the list. A flush at ...500 ms
    // whose newest quote is stamped ...480 records 20 ms. Flushes with no positive tm_ms add none.
    QObject::connect(&buffer, &PriceDataBuffer::tickUpdated, [&](const QList<TickData> &ticks) {
        qint64 newest = 0;
        for (const TickData &t : ticks)
            newest = std::max(newest, t.tm_ms);
        flushedTicks += ticks.size();
        if (newest > 0)
            lags.push_back(QDateTime::currentMSecsSinceEpoch() - newest);
    });
    // The buffer's timer starts only once the login succeeds.
    QObject::connect(&client, &TradeClient::loginSuccess, &buffer, &PriceDataBuffer::beginTimer);
    client.connectToServer(broker.tradeUrl, broker.login, broker.password, QStringLiteral("Quolbin Reference"));

    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Lags from the warm-up second are discarded, so they match the measured window.
    lags.clear();
    const qint64 ownRssStart = residentKb(QCoreApplication::applicationPid());
    const qint64 brokerRssStart = residentKb(broker.process.processId());
    const qint64 cpuStart = clockTicksOfThread(kThreadName);
    clock.restart();
    // Resident memory every tenth of the run, so that growth shows from noise.
    QList<qint64> rssSamples;
    while (clock.elapsed() < seconds * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Samples when the elapsed time passes each tenth of the run: with 20 s, at 2000 ms, 4000
        // ms and so on. A final sample can be missed if the loop ends first.
        if (clock.elapsed() >= (rssSamples.size() + 1) * seconds * 100LL)
            rssSamples.append(residentKb(QCoreApplication::applicationPid()));
    }
    // Ticks are accumulated per thread, so this is only the client thread's CPU time.
    const qint64 cpuTicks = clockTicksOfThread(kThreadName) - cpuStart;
    const double elapsedS = clock.elapsed() / 1000.0;
    const qint64 ownRssEnd = residentKb(QCoreApplication::applicationPid());
    const qint64 brokerRssEnd = residentKb(broker.process.processId());
    client.stop();

    std::sort(lags.begin(), lags.end());
    // Nearest-rank on the sorted lags, truncating the index: with 101 lags the median is index 50,
    // p99 index 99 and max index 100. With no lags it is -1.
    const auto lagAt = [&](double q) { return lags.empty() ? -1 : lags[size_t(q * (lags.size() - 1))]; };
    // Ticks divided by the ticks per second give CPU seconds: 1500 ticks at 100 Hz over 20 s is 75
    // %.
    std::printf("  client thread CPU                           %10.0f %% of one core\n",
                100.0 * cpuTicks / sysconf(_SC_CLK_TCK) / elapsedS);
    std::printf("  lag of the newest quote at a flush          %10lld ms median, %lld ms p99, %lld ms max (%zu flushes)\n",
                static_cast<long long>(lagAt(0.5)), static_cast<long long>(lagAt(0.99)),
                static_cast<long long>(lagAt(1.0)), lags.size());
    std::printf("  resident memory, terminal side              %10lld kB -> %lld kB (every tenth:",
                static_cast<long long>(ownRssStart), static_cast<long long>(ownRssEnd));
    for (qint64 kb : qAsConst(rssSamples))
        std::printf(" %lld", static_cast<long long>(kb));
    std::printf(")\n");
    std::printf("  resident memory, broker (its send queue)    %10lld kB -> %lld kB\n",
                static_cast<long long>(brokerRssStart), static_cast<long long>(brokerRssEnd));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.contains(QLatin1String("--end-to-end"))) {
        QLoggingCategory::setFilterRules(QStringLiteral("quolbin.*.debug=false"));
        // Index 0 is the program itself, so only a later match counts. The value is clamped to
        // 1..most, and a missing or non-numeric value reads as 0 and becomes 1; "--rate 2000000"
        // gives 1000000.
        const auto option = [&](const char *name, int fallback, int most) {
            const int at = arguments.indexOf(QLatin1String(name));
            return at > 0 ? qBound(1, arguments.value(at + 1).toInt(), most) : fallback;
        };
        // The broker is looked for relative to this executable's directory.
        return endToEnd(app.applicationDirPath() + QStringLiteral("/../tools/refserver/quolbin-refserver"),
                        option("--rate", kDefaultRate, kDefaultRate), option("--seconds", 20, 600));
    }

    QStringList frames;
    std::vector<QByteArray> utf8;
    const int total = kSymbols * kFramesPerSymbol;
    frames.reserve(total);
    utf8.reserve(total);
    // Sequence is the outer loop, so consecutive frames cycle through all 1000 symbols before any
    // symbol repeats.
    for (int sequence = 0; sequence < kFramesPerSymbol; ++sequence) {
        for (int symbol = 0; symbol < kSymbols; ++symbol) {
            frames.append(tickFrame(symbol, sequence));
            // Encoded once here so that the floor times the parse alone, without the QString
            // conversion.
            utf8.push_back(frames.last().toUtf8());
        }
    }

    std::printf("bench_tradeclient: %d tick frames over %d symbols (%d bytes each), best of %d runs\n",
                total, kSymbols, int(utf8.front().size()), kRuns);

    // volatile keeps every result in use, so the timed loops are not optimized away. Since sink
    // never goes negative, main returns 0.
    volatile int sink = 0;
    const qint64 parseNs = best([&] {
        for (const QByteArray &bytes : utf8)
            sink += QJsonDocument::fromJson(bytes).isObject();
    });
    const qint64 convertParseNs = best([&] {
        for (const QString &frame : qAsConst(frames))
            sink += QJsonDocument::fromJson(frame.toUtf8()).isObject();
    });

    const qint64 recordNs = best([&] {
        for (const QString &frame : qAsConst(frames))
            sink += tickFromJson(QJsonDocument::fromJson(frame.toUtf8()).object()).digits;
    });

    PriceDataBuffer buffer;
    // No events are processed during the timed loops, so the buffer's timer cannot fire inside
    // them; the Qt path and the client path fill the same buffer.
    buffer.beginTimer();
    const qint64 qtPathNs = best([&] {
        for (const QString &frame : qAsConst(frames))
            qtTickPath(frame, buffer);
    });

    TickReader reader;
    const qint64 readerNs = best([&] {
        // One TickData is reused for every frame, and only reads that yield a tick count toward
        // sink.
        TickData tick;
        for (const QString &frame : qAsConst(frames))
            sink += reader.read(frame, tick) == TickReader::Result::Tick;
    });

    // The client is never connected; its frame handler is fed the same frames directly and writes
    // to the same buffer.
    TradeClient client;
    client.setBuffer(&buffer);
    const qint64 pathNs = best([&] {
        for (const QString &frame : qAsConst(frames))
            client.handleTextFrame(frame);
    });

    printRate("QJsonDocument::fromJson (UTF-8 bytes)", parseNs, total, parseNs);
    printRate("QString::toUtf8 + fromJson", convertParseNs, total, parseNs);
    printRate("toUtf8 + fromJson + tickFromJson", recordNs, total, parseNs);
    printRate("Qt tick path to the tick buffer (before)", qtPathNs, total, parseNs);
    printRate("TickReader::read, QString to TickData", readerNs, total, parseNs);
    printRate("handleTextFrame to the tick buffer (now)", pathNs, total, parseNs);

    std::printf("flush (window thread, one tickUpdated list):\n");
    // Each size builds its own buffer, so the flushes do not share state.
    for (int symbols : {100, 1000, 10000})
        flushOf(symbols);
    return sink < 0;
}
