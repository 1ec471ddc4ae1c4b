#include "charthistoryworker.h"

#include "historyfile.h"

#include <QDebug>
#include <QDir>

void ChartHistoryWorker::loadFolder(const QString &folder, quint64 generation)
{
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files) {
        QString symbol;
        int period = 0;
        if (!HistoryFile::parseFileName(file.fileName(), &symbol, &period))
            continue;
        const QVector<CandleStick> bars = HistoryFile::read(file.filePath());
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
    HistoryFile::write(path, mergeCandles(onDisk, bars));
}

void ChartHistoryWorker::appendBar(const QString &folder, const QString &symbol, int period, const CandleStick &bar)
{
    if (!QDir().mkpath(folder))
        return;
    const QString path = QDir(folder).filePath(HistoryFile::fileName(symbol, period));
    HistoryFile::append(path, bar);
}
