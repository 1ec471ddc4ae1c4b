#ifndef HISTORYFILE_H
#define HISTORYFILE_H

#include "candlestick.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The candle history file of one symbol and period: 40-byte big-endian
// records one after the other (time as a signed 64-bit integer, then open,
// high, low and close as doubles), no header, no count. Records need not be
// in time order; of equal times the later record wins.
namespace HistoryFile {

constexpr int kRecordSize = 40;
// A file beyond this is refused rather than read whole into memory
// (6.7 million bars, years of one-minute bars).
constexpr qint64 kMaxFileBytes = qint64(256) * 1024 * 1024;

QByteArray encodeRecord(const CandleStick &bar);
QByteArray encode(const QVector<CandleStick> &bars);
// The bars of whole records in ascending time, one per time; a trailing
// partial record is no bar and is left out.
QVector<CandleStick> decode(const QByteArray &bytes);

// "<symbol>_<period>", no extension.
QString fileName(const QString &symbol, int period);
// Splits a file name at its last "_", so that a symbol holding "_" is found
// again. False for a name without "_" or with an empty symbol; a period part
// that is not a number reads as 0.
bool parseFileName(const QString &name, QString *symbol, int *period);

// The bars of a file; none when it is missing, unreadable or too large.
// `ok` tells a missing file (true) from one that is there and cannot be
// read (false), which must then not be replaced.
QVector<CandleStick> read(const QString &path, bool *ok = nullptr);
// Replaces the file whole, or leaves it as it was: never half a file. An
// empty list writes nothing. A failure is in the journal.
bool write(const QString &path, const QVector<CandleStick> &bars);
// Whole records at the end, all of them or none, the file made when
// missing. A failure is in the journal.
bool append(const QString &path, const QVector<CandleStick> &bars);
// The time of the file's last whole record; none for a file that is missing,
// empty or cannot be read. A file this terminal wrote ends with its newest bar.
std::optional<qint64> lastRecordTime(const QString &path);

} // namespace HistoryFile

#endif // HISTORYFILE_H
