// The chart files as read from disk: the candle history records, the
// history file names, and the ".csf" chart settings. Each reader must take
// any bytes, and what it read must be written back to bytes that read the
// same again.

#include "chartsettingsfile.h"
#include "fuzzsupport.h"
#include "historyfile.h"

namespace {

void checkHistory(const QByteArray &bytes)
{
    const QVector<CandleStick> bars = HistoryFile::decode(bytes);
    if (bars.size() > bytes.size() / HistoryFile::kRecordSize)
        FuzzSupport::fail("more bars than whole records");
    for (int i = 1; i < bars.size(); ++i) {
        if (bars.at(i - 1).timestamp >= bars.at(i).timestamp)
            FuzzSupport::fail("bars not in ascending time, one per time");
    }
    // Compared as bytes: a NaN price is a price the file holds too.
    const QByteArray written = HistoryFile::encode(bars);
    if (HistoryFile::encode(HistoryFile::decode(written)) != written)
        FuzzSupport::fail("history bars read back differently");
}

void checkFileName(const QByteArray &bytes)
{
    const QString name = QString::fromUtf8(bytes);
    QString symbol;
    int period = 0;
    if (!HistoryFile::parseFileName(name, &symbol, &period))
        return;
    QString again;
    int againPeriod = 0;
    if (!HistoryFile::parseFileName(HistoryFile::fileName(symbol, period), &again, &againPeriod) || again != symbol
        || againPeriod != period)
        FuzzSupport::fail("a history file name does not name its symbol and period again");
}

void checkSettings(const QByteArray &bytes)
{
    ChartSettings settings;
    if (!ChartSettingsFile::decode(bytes, &settings))
        return;
    const QByteArray written = ChartSettingsFile::encode(settings);
    ChartSettings again;
    if (!ChartSettingsFile::decode(written, &again))
        FuzzSupport::fail("written chart settings do not read");
    if (again.colors.size() != settings.colors.size() || again.objects.size() != settings.objects.size()
        || again.tags.size() != settings.tags.size())
        FuzzSupport::fail("chart settings read back with other counts");
    if (ChartSettingsFile::encode(again) != written)
        FuzzSupport::fail("chart settings read back differently");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApplication();
    FuzzSupport::silenceDiagnostics();
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    checkHistory(bytes);
    checkFileName(bytes);
    checkSettings(bytes);
    return 0;
}
