// The tick path of the client thread, from a text frame to the TickData in the
// tick buffer, beside the bare JSON parse of the same frames; and the window
// thread's flush of the changed symbols.

#include "marketdata.h"
#include "pricedatabuffer.h"
#include "tradeclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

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
    const double bid = 1.0 + symbol * 0.001 + sequence * 0.00001;
    const qint64 ms = 1700000000000LL + sequence * 250;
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
    std::printf("  %-44s %10.0f frames/s %8.0f ns/frame %6.2fx\n", label, frames * 1e9 / ns,
                double(ns) / frames, double(ns) / floorNs);
}

void flushOf(int symbols)
{
    PriceDataBuffer buffer;
    buffer.beginTimer();
    int received = 0;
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
    for (int run = 0; run < kRuns * 4; ++run) {
        for (const TickData &t : ticks)
            buffer.addTick(t);
        QElapsedTimer timer;
        timer.start();
        QMetaObject::invokeMethod(&buffer, "onTimerTriggered", Qt::DirectConnection);
        fastest = std::min(fastest, timer.nsecsElapsed());
    }
    if (received != symbols * kRuns * 4)
        std::printf("  (flush lost ticks: %d)\n", received);
    std::printf("  %6d changed symbols %12.1f us per flush %8.0f ns/symbol\n", symbols, fastest / 1e3,
                double(fastest) / symbols);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    QStringList frames;
    std::vector<QByteArray> utf8;
    const int total = kSymbols * kFramesPerSymbol;
    frames.reserve(total);
    utf8.reserve(total);
    for (int sequence = 0; sequence < kFramesPerSymbol; ++sequence) {
        for (int symbol = 0; symbol < kSymbols; ++symbol) {
            frames.append(tickFrame(symbol, sequence));
            utf8.push_back(frames.last().toUtf8());
        }
    }

    std::printf("bench_tradeclient: %d tick frames over %d symbols (%d bytes each), best of %d runs\n",
                total, kSymbols, int(utf8.front().size()), kRuns);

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
    buffer.beginTimer();
    TradeClient client;
    client.setBuffer(&buffer);
    const qint64 pathNs = best([&] {
        for (const QString &frame : qAsConst(frames))
            client.handleTextFrame(frame);
    });

    printRate("QJsonDocument::fromJson (UTF-8 bytes)", parseNs, total, parseNs);
    printRate("QString::toUtf8 + fromJson", convertParseNs, total, parseNs);
    printRate("toUtf8 + fromJson + tickFromJson", recordNs, total, parseNs);
    printRate("handleTextFrame to the tick buffer", pathNs, total, parseNs);

    std::printf("flush (window thread, one tickUpdated list):\n");
    for (int symbols : {100, 1000, 10000})
        flushOf(symbols);
    return sink < 0;
}
