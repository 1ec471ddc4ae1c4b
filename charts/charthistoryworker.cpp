#include "charthistoryworker.h"

#include "filewriter.h"
#include "historyfile.h"
#include "logger.h"
#include "printabletext.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>

namespace {

const char *const kTerminalTitle = "Terminal";

// "1 bar", "2 bars".
QString barCount(int count)
{
    return count == 1 ? QStringLiteral("1 bar") : QStringLiteral("%1 bars").arg(count);
}

} // namespace

void ChartHistoryWorker::loadFolder(const QString &folder, quint64 generation)
{
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files) {
        QString symbol;
        int period = 0;
        if (!HistoryFile::parseFileName(file.fileName(), &symbol, &period))
            continue;
        QVector<CandleStick> bars = HistoryFile::read(file.filePath());
        const int future = dropFutureCandles(&bars, QDateTime::currentSecsSinceEpoch());
        if (future > 0) {
            Logger::instance()->log(QLatin1String(kTerminalTitle),
                                    QStringLiteral("Chart history of %1, period %2 in its file: %3 dated more than a "
                                                   "day ahead of this computer's clock left out")
                                        .arg(PrintableText::escaped(symbol))
                                        .arg(period)
                                        .arg(barCount(future)));
            // Now, not at the chart's next answer, which may never come: the
            // line would be back at every login.
            FileWriter::replace(file.filePath(), HistoryFile::encode(bars));
        }
        if (!bars.isEmpty())
            emit historyLoaded(generation, symbol, period, bars);
    }
    emit folderLoaded(generation);
}

void ChartHistoryWorker::saveBars(const QString &folder, const QString &symbol, int period,
                                  const QVector<CandleStick> &bars)
{
    if (bars.isEmpty() || !QDir().mkpath(folder))
        return;
    const QString path = QDir(folder).filePath(HistoryFile::fileName(symbol, period));
    // Bars on disk that the cache has not seen yet stay; a file that is there
    // but cannot be read is left alone rather than replaced by fewer bars.
    bool readable = false;
    const QVector<CandleStick> onDisk = HistoryFile::read(path, &readable);
    if (!readable) {
        qWarning() << "Candle history not rewritten, the file cannot be read:" << path;
        return;
    }
    // A bar from the future was told of when the folder was read.
    QVector<CandleStick> merged = mergeCandles(onDisk, bars);
    dropFutureCandles(&merged, QDateTime::currentSecsSinceEpoch());
    HistoryFile::write(path, merged);
}

void ChartHistoryWorker::appendBars(const QString &folder, const QString &symbol, int period,
                                    const QVector<CandleStick> &bars)
{
    if (bars.isEmpty() || !QDir().mkpath(folder))
        return;
    const QString path = QDir(folder).filePath(HistoryFile::fileName(symbol, period));
    const std::optional<qint64> fileNewest = HistoryFile::lastRecordTime(path);
    if (fileNewest && *fileNewest >= bars.constFirst().timestamp) {
        saveBars(folder, symbol, period, bars);
        return;
    }
    HistoryFile::append(path, bars);
}
