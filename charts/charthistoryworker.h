#ifndef CHARTHISTORYWORKER_H
#define CHARTHISTORYWORKER_H

#include "candlestick.h"

#include <QObject>
#include <QString>

// The file side of the candle cache, on the chart manager's one worker
// thread. Jobs run one after another in the order they were queued, so a
// rewrite and a later append of the same file never cross. Every job carries
// the folder it was queued for; the worker knows nothing of accounts.
class ChartHistoryWorker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Reads every history file of the folder and reports each one that
    // holds bars, then the end of the folder, tagged with the caller's
    // generation. Bars from the future (dropFutureCandles) are left out,
    // with a line in the journal per file, and the file is rewritten
    // without them at once.
    void loadFolder(const QString &folder, quint64 generation);
    // Merges the bars into the file (they win over the file's bars of the
    // same times) and rewrites it atomically, without bars from the future.
    void saveBars(const QString &folder, const QString &symbol, int period, const QVector<CandleStick> &bars);
    // Bars in ascending time, newer than the file's: appended. A bar whose
    // time the file has already takes its place in a rewrite instead, so
    // that no time is in the file twice.
    void appendBars(const QString &folder, const QString &symbol, int period, const QVector<CandleStick> &bars);

signals:
    void historyLoaded(quint64 generation, QString symbol, int period, QVector<CandleStick> bars);
    void folderLoaded(quint64 generation);
};

#endif // CHARTHISTORYWORKER_H
