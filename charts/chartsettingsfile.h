#ifndef CHARTSETTINGSFILE_H
#define CHARTSETTINGSFILE_H

#include "chartsettings.h"

#include <QByteArray>
#include <QString>

// The ".csf" settings file of one chart: three counted sections in the
// default form of a Qt data stream (big-endian, doubles in double precision),
// no header:
//   qint32 c, c colours (each a data-stream string "#aarrggbb"),
//   qint32 m, m objects (qint32 x1, double y1, qint32 x2, double y2, string name),
//   qint32 k, k doubles (the price tags).
// A data-stream string is a quint32 byte length (0xffffffff: null) and UTF-16BE.
namespace ChartSettingsFile {

// "<symbol>_<period>.csf".
QString fileName(const QString &symbol, int period);

QByteArray encode(const ChartSettings &settings);

// False for a damaged file (a section cut short, a negative count, a count
// or a string longer than the bytes left, an odd string length); `settings`
// is then left as it was. A colour text that names no colour gives an
// invalid QColor. Bytes after the last section are ignored.
bool decode(const QByteArray &bytes, ChartSettings *settings);

} // namespace ChartSettingsFile

#endif // CHARTSETTINGSFILE_H
