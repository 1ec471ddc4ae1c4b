// Differential: for any frame, the tick reader and the Qt path it stands in
// for give the same TickData, or both drop the frame. A frame the reader
// leaves to Qt (NotRead) is the Qt path's alone and needs no comparison.

#include "fuzzsupport.h"
#include "jsonduplicates.h"
#include "jsonread.h"
#include "marketdata.h"
#include "protocol.h"
#include "tickreader.h"

#include <QJsonDocument>
#include <QString>

#include <cstring>

namespace {

enum class Outcome { Tick, Dropped, Ignored };

// The client's Qt path, as every frame was read before the tick reader.
Outcome qtPath(const QByteArray &utf8, TickData &tick)
{
    if (JsonDuplicates::hasLeakingDuplicate(utf8))
        return Outcome::Ignored;
    const QJsonObject message = QJsonDocument::fromJson(utf8).object();
    if (JsonRead::int32(message, QLatin1String("res_code")) != ResponseCode::Tick)
        return Outcome::Ignored;
    if (!JsonRead::isNumber(message, QLatin1String("bid")) || !JsonRead::isNumber(message, QLatin1String("ask")))
        return Outcome::Dropped;
    tick = tickFromJson(message);
    return Outcome::Tick;
}

// Bit for bit: -0 and +0 are different results here.
bool same(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same(const TickData &a, const TickData &b)
{
    return a.symbol == b.symbol && a.timestamp == b.timestamp && a.server_time == b.server_time
        && same(a.bid, b.bid) && same(a.ask, b.ask) && same(a.volume, b.volume) && a.tm_ms == b.tm_ms
        && a.digits == b.digits && same(a.min_vol, b.min_vol) && same(a.max_vol, b.max_vol)
        && same(a.step_vol, b.step_vol) && same(a.bid_high, b.bid_high) && same(a.bid_low, b.bid_low)
        && same(a.ask_high, b.ask_high) && same(a.ask_low, b.ask_low);
}

void print(const char *who, const TickData &t)
{
    std::fprintf(stderr, "%s: symbol=%s timestamp=%lld server_time=%lld tm_ms=%lld digits=%d bid=%a ask=%a "
                         "volume=%a min_vol=%a max_vol=%a step_vol=%a bid_high=%a bid_low=%a ask_high=%a ask_low=%a\n",
                 who, qPrintable(t.symbol.toUtf8().toHex()), static_cast<long long>(t.timestamp),
                 static_cast<long long>(t.server_time), static_cast<long long>(t.tm_ms), t.digits, t.bid, t.ask,
                 t.volume, t.min_vol, t.max_vol, t.step_vol, t.bid_high, t.bid_low, t.ask_high, t.ask_low);
}

void compare(TickReader::Result read, const TickData &fast, const QByteArray &utf8)
{
    if (read == TickReader::Result::NotRead)
        return;
    TickData slow;
    const Outcome expected = qtPath(utf8, slow);
    if (read == TickReader::Result::Dropped) {
        if (expected != Outcome::Dropped)
            FuzzSupport::fail("the tick reader dropped a frame the Qt path does not drop");
        return;
    }
    if (expected != Outcome::Tick)
        FuzzSupport::fail("the tick reader read a tick from a frame the Qt path does not take as one");
    if (!same(fast, slow)) {
        print("tick reader", fast);
        print("Qt path    ", slow);
        FuzzSupport::fail("the tick reader and the Qt path read different ticks");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TickReader reader;
    const QByteArray utf8 = FuzzSupport::bytes(data, size);

    // The bytes as they are, invalid UTF-8 included.
    TickData fromBytes;
    compare(reader.read(utf8.constData(), size_t(utf8.size()), fromBytes), fromBytes, utf8);

    // The bytes as the socket hands a frame over: decoded text, encoded again
    // by the reader (or Qt) before reading.
    const QString text = QString::fromUtf8(utf8);
    TickData fromText;
    compare(reader.read(text, fromText), fromText, text.toUtf8());
    return 0;
}
