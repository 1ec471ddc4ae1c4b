// The candle cache's files and merges: reading history files (bars per
// second, beside a plain copy of the same bytes as the floor), merging a
// reply into a large cache, a whole reply as the chart manager takes it, and
// the worker's rewrite of a large file.

#include "benchtiming.h"
#include "candlestick.h"
#include "chartmanager.h"
#include "historyfile.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

namespace {

constexpr qint64 kFirstBar = 1500000000 / 60 * 60;

QVector<CandleStick> minuteBars(int count, qint64 first = kFirstBar)
{
    QVector<CandleStick> bars;
    bars.reserve(count);
    double price = 1.1;
    for (int i = 0; i < count; ++i) {
        const double next = price + ((i * 7919) % 21 - 10) * 1e-5;
        bars.append(CandleStick{ first + qint64(i) * 60, price, qMax(price, next) + 2e-5, qMin(price, next) - 2e-5,
                                 next });
        price = next;
    }
    return bars;
}


} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;

    out << "bench_chartsfiles: best of 5 batches of at least 100 ms\n";
    out << "history file read (40-byte records):\n";
    for (int count : { 2000, 100000, 1000000 }) {
        const QByteArray bytes = HistoryFile::encode(minuteBars(count));
        const QString path = dir.filePath(QStringLiteral("EURUSD_1"));
        HistoryFile::write(path, minuteBars(count));
        volatile int sink = 0;
        const double copy = bestMeanNs([&] {
            QByteArray copied(bytes.constData(), bytes.size());
            sink += copied.at(0);
        });
        const double decode = bestMeanNs([&] { sink += HistoryFile::decode(bytes).size(); });
        const double read = bestMeanNs([&] { sink += HistoryFile::read(path).size(); });
        out << QStringLiteral("  %1 bars  copy of the bytes %2 us   decode %3 us (%4 M bars/s)   "
                              "file read %5 us (%6 M bars/s)\n")
                   .arg(count, 8)
                   .arg(copy / 1000, 8, 'f', 1)
                   .arg(decode / 1000, 8, 'f', 1)
                   .arg(count / decode * 1000, 6, 'f', 1)
                   .arg(read / 1000, 8, 'f', 1)
                   .arg(count / read * 1000, 6, 'f', 1);
    }

    out << "a 2,000-bar reply into 100,000 cached bars (the reply starts at the newest cached bar):\n";
    const QVector<CandleStick> cache = minuteBars(100000);
    const QVector<CandleStick> reply = minuteBars(2000, cache.last().timestamp);
    volatile int sink = 0;
    const double merge = bestMeanNs([&] { sink += mergeCandles(cache, reply).size(); });
    out << QStringLiteral("  mergeCandles                              %1 us\n").arg(merge / 1000, 8, 'f', 1);

    QJsonArray array;
    for (const CandleStick &bar : reply)
        array.append(QJsonObject{ { "datetime", bar.timestamp }, { "open", bar.open }, { "high", bar.high },
                                  { "low", bar.low }, { "close", bar.close } });
    const QJsonObject message{ { "res_code", 3 }, { "symbol", "EURUSD" }, { "interval", 1 }, { "array", array } };
    const double parse = bestMeanNs([&] { sink += candlesFromJson(array).size(); });
    out << QStringLiteral("  candlesFromJson of the reply              %1 us\n").arg(parse / 1000, 8, 'f', 1);

    // The window thread's share of a reply: parse, merge, signal, queue the
    // rewrite. No account is set, so no file is written meanwhile. Each reply
    // answers a request of the chart, as in the terminal.
    ChartManager manager(nullptr);
    const auto answer = [&manager](const QJsonObject &history) {
        manager.requestChartHistory(QStringLiteral("EURUSD"), 1, 0, -1);
        manager.updateChartHistoryFromServer(history);
    };
    {
        QJsonArray full;
        for (const CandleStick &bar : cache)
            full.append(QJsonObject{ { "datetime", bar.timestamp }, { "open", bar.open }, { "high", bar.high },
                                     { "low", bar.low }, { "close", bar.close } });
        answer(QJsonObject{ { "symbol", "EURUSD" }, { "interval", 1 }, { "array", full } });
    }
    const double whole = bestMeanNs([&] { answer(message); });
    out << QStringLiteral("  updateChartHistoryFromServer (window)     %1 us\n").arg(whole / 1000, 8, 'f', 1);

    // The worker's share: read the file, merge, write it atomically.
    const QString path = dir.filePath(QStringLiteral("EURUSD_1"));
    HistoryFile::write(path, cache);
    const QVector<CandleStick> merged = mergeCandles(cache, reply);
    const double rewrite = bestMeanNs([&] { HistoryFile::write(path, mergeCandles(HistoryFile::read(path), merged)); });
    out << QStringLiteral("  worker: read + merge + rewrite the file   %1 us\n").arg(rewrite / 1000, 8, 'f', 1);
    return 0;
}
