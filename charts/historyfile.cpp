/*
 * Converts candle bars to and from the fixed 40-byte big-endian records of a history file, and
 * reads, replaces, appends to and inspects such files. putRecord and takeDouble fix the byte
 * layout that encode, encodeRecord and decode share. read checks the file before it hands the
 * bytes to decode, and write and append pass encode's bytes to FileWriter. lastRecordTime reads
 * only the time field of the last whole record, not the whole file.
 */
#include "historyfile.h"

#include "filewriter.h"

#include <QDebug>
#include <QFile>
#include <QtEndian>

#include <cstring>

namespace HistoryFile {

namespace {

void putDouble(uchar *out, double value)
{
    // memcpy copies the double's exact IEEE bit pattern into an integer without breaking aliasing
    // rules, so the byte order can then be swapped on that integer.
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToBigEndian(bits, out);
}

double takeDouble(const uchar *in)
{
    const quint64 bits = qFromBigEndian<quint64>(in);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void putRecord(uchar *out, const CandleStick &bar)
{
    // Offsets 0, 8, 16, 24 and 32 hold time, open, high, low and close, which fills the 40 bytes;
    // decode reads them back at the same offsets.
    qToBigEndian(bar.timestamp, out);
    putDouble(out + 8, bar.open);
    putDouble(out + 16, bar.high);
    putDouble(out + 24, bar.low);
    putDouble(out + 32, bar.close);
}

} // namespace

QByteArray encodeRecord(const CandleStick &bar)
{
    uchar record[kRecordSize];
    putRecord(record, bar);
    return QByteArray(reinterpret_cast<const char *>(record), kRecordSize);
}

QByteArray encode(const QVector<CandleStick> &bars)
{
    QByteArray bytes(bars.size() * kRecordSize, Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(bytes.data());
    for (const CandleStick &bar : bars) {
        putRecord(out, bar);
        out += kRecordSize;
    }
    return bytes;
}

QVector<CandleStick> decode(const QByteArray &bytes)
{
    // Only whole records count: 85 bytes give 2 bars and the 5 trailing bytes are ignored.
    const int count = bytes.size() / kRecordSize;
    QVector<CandleStick> bars(count);
    const auto *in = reinterpret_cast<const uchar *>(bytes.constData());
    for (CandleStick &bar : bars) {
        bar.timestamp = qFromBigEndian<qint64>(in);
        bar.open = takeDouble(in + 8);
        bar.high = takeDouble(in + 16);
        bar.low = takeDouble(in + 24);
        bar.close = takeDouble(in + 32);
        in += kRecordSize;
    }
    return sortedCandles(bars);
}

QString fileName(const QString &symbol, int period)
{
    // One pass: a symbol holding "%1" must not take the period's place.
    return QStringLiteral("%1_%2").arg(symbol, QString::number(period));
}

bool parseFileName(const QString &name, QString *symbol, int *period)
{
    const int split = name.lastIndexOf(QLatin1Char('_'));
    // A split of -1 means there is no "_" and 0 means an empty symbol. For "AB_C_15" the split is
    // at 4, which gives "AB_C" and 15.
    if (split <= 0)
        return false;
    *symbol = name.left(split);
    *period = name.mid(split + 1).toInt(); // 0 when not a number
    return true;
}

QVector<CandleStick> read(const QString &path, bool *ok)
{
    QFile file(path);
    // This is set before opening. A missing file leaves ok true, while one that exists but fails
    // to open or is too large leaves it false.
    if (ok)
        *ok = !file.exists();
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() > kMaxFileBytes) {
        qWarning() << "Candle history file too large, not read:" << path << file.size() << "bytes";
        return {};
    }
    if (ok)
        *ok = true;
    const QByteArray bytes = file.readAll();
    if (bytes.size() % kRecordSize != 0)
        qWarning() << "Candle history file ends in a partial record, which is left out:" << path;
    return decode(bytes);
}

bool write(const QString &path, const QVector<CandleStick> &bars)
{
    // An empty list returns success without touching the file, so an existing file is never
    // replaced by an empty one.
    if (bars.isEmpty())
        return true;
    return FileWriter::replace(path, encode(bars));
}

bool append(const QString &path, const QVector<CandleStick> &bars)
{
    // A file that ends in a partial record would shift every record after it.
    return FileWriter::append(path, encode(bars), kRecordSize);
}

std::optional<qint64> lastRecordTime(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A partial record at the end is no bar: the next append cuts it off.
    const qint64 last = file.size() / kRecordSize * kRecordSize - kRecordSize;
    if (last < 0 || !file.seek(last))
        return std::nullopt;
    uchar time[8];
    if (file.read(reinterpret_cast<char *>(time), sizeof time) != qint64(sizeof time))
        return std::nullopt;
    return qFromBigEndian<qint64>(time);
}

} // namespace HistoryFile
